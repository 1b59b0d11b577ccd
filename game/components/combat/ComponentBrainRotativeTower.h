#pragma once
// BRAIN_ROTATIVE_TOWER: a tower that turns its arms (archetypes of their
// own) around itself.

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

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

// An arm spawned around the tower.
struct SRotativeTowerPart {
    float value = 0.0f; // angle offset, radians
    CHandle<CEntity> entity;
};

class CComponentBrainRotativeTower : public CComponentBrain {
public:
    CComponentBrainRotativeTower(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentBrainRotativeTower() override { CComponentBrainRotativeTower::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_ROTATIVE_TOWER; }
    // Turns the base angle and carries the live arms with it.
    void Update(float dt) override;
    // A rotation speed between the two keys (negated at random when
    // allowed), a random base angle and the arms spread over the span.
    bool Init() override;
    // Destroys the parts still alive.
    void Deinit() override;

    float GetRotationSpeed() const { return rotationSpeed; }
    float GetBaseAngle() const { return baseAngle; }
    std::vector<SRotativeTowerPart>& GetParts() { return parts; }

private:
    float rotationSpeed = std::numbers::pi_v<float> / 4.0f; // rad/s
    float baseAngle = 0.0f;
    std::vector<SRotativeTowerPart> parts;
};
