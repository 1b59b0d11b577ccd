#pragma once
// BRAIN_FLAG: a team's flag, with its base.

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"

#include <cstdint>

class CComponentBrainFlagDef : public CComponentBrainDef {
public:
    explicit CComponentBrainFlagDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_FLAG; }
    // The brain base's, then the flag's base archetype FLAGBASE.
    bool AcquireResources() override;
    void ReleaseResources() override;

    std::uint8_t GetTeam() const { return team; }

private:
    std::uint8_t team = 0;

    static std::span<const ComponentKeys::SKey<CComponentBrainFlagDef>> Keys();
};

class CComponentBrainFlag : public CComponentBrain {
public:
    CComponentBrainFlag(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentBrainFlag() override { CComponentBrainFlag::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_FLAG; }
    // Destroys the flag's base.
    void Deinit() override;

private:
    CHandle<CEntity> carrier;
    CHandle<CEntity> base; // spawned at the home position
    CVector3 homePosition;
};
