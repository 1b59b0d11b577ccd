#pragma once
// BRAIN_ROTATIVE_TOWER: a tower that turns its arms (archetypes of their
// own) around itself.

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <string>

class CComponentBrainRotativeTowerDef : public CComponentBrainDef {
public:
    explicit CComponentBrainRotativeTowerDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_ROTATIVE_TOWER; }
    // The brain base's, then the ARM_ARQ archetype.
    bool AcquireResources() override;
    void ReleaseResources() override;

    float GetMinRotationSpeed() const { return minRotationSpeed; }
    float GetMaxRotationSpeed() const { return maxRotationSpeed; }
    bool GetAllowInvertSpeed() const { return allowInvertSpeed; }
    bool GetDualSideArms() const { return dualSideArms; }
    const std::string& GetArmArchetype() const { return armArchetype; }
    std::uint32_t GetNumArms() const { return numArms; }
    const CVector3& GetOffset() const { return offset; }

private:
    float minRotationSpeed = 0.0f; // radians
    float maxRotationSpeed = 0.0f; // radians
    bool allowInvertSpeed = true;
    bool dualSideArms = true;
    std::string armArchetype;
    std::uint32_t numArms = 1u;
    CVector3 offset;

    static std::span<const ComponentKeys::SKey<CComponentBrainRotativeTowerDef>> Keys();
};
