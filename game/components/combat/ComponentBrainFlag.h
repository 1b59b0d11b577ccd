#pragma once
// BRAIN_FLAG: a team's flag, with its base.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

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
