#pragma once
// BRAIN_DAMAGERAY: an object a player carries and puts down; put down, a ray
// joins it to that player while in reach and electrocutes the foes it
// crosses.

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"

#include <cstdint>

class CParamMap;

namespace RayTrap {
// Half the size of the box a ray must cross on a foe.
inline constexpr float kFoeHalfSize = 0.7f;
// Every foe of the team within the radius of the trap whose box the segment
// crosses gets the named buff from the source (refreshed when it has it).
// Returns the number of foes buffed.
int BuffCrossedFoes(const CEntity& trap, float radius, std::uint8_t team, const CVector3& from, const CVector3& to,
                    const char* buff, float duration, std::uint16_t sourceId, const CParamMap& params);
} // namespace RayTrap

class CComponentDamageRayDef : public CComponentBrainDef {
public:
    explicit CComponentDamageRayDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_DAMAGERAY; }
    // The brain base's, then the ray's archetype SKELETONHEAD_RAY.
    bool AcquireResources() override;
    void ReleaseResources() override;

    float GetMaxDistance() const { return maxDistance; }
    float GetDamageTime() const { return damageTime; }
    float GetDamageMod() const { return damageMod; }

private:
    float maxDistance = 10.0f;
    float damageTime = 0.25f;
    float damageMod = 0.3f;

    static std::span<const ComponentKeys::SKey<CComponentDamageRayDef>> Keys();
};

class CComponentDamageRay : public CComponentBrain {
public:
    static constexpr float kBuffTime = 0.5f;

    CComponentDamageRay(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentDamageRay() override { CComponentDamageRay::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_DAMAGERAY; }
    void Update(float dt) override;
    // Destroys a live ray: it would stay behind otherwise.
    void Deinit() override;
    // Picked up and put down.
    void OnWorldEvent(const SWorldEvent& event) override;

    const CHandle<CEntity>& GetCarrier() const { return carrier; }
    const CHandle<CEntity>& GetRay() const { return ray; }
    bool IsPutDown() const { return dropped; }

private:
    const CComponentDamageRayDef* Def() const { return dynamic_cast<const CComponentDamageRayDef*>(GetDef()); }
    void Electrocute(CEntity& holder);
    void Pull(const CEntity& holder, float distance);

    CHandle<CEntity> carrier;
    bool dropped = false; // put down
    CHandle<CEntity> ray;
};
