#pragma once
// BRAIN_CANNON: a cannon that reloads, aims and fires alone or in step with
// others (TYPE: ALIGNED 0, SYNC 1, SYNC_AIM 2, SYNC_BOMB 3; another name is
// ALIGNED).

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <string>

class CEntity;
class CPhysicWorld;

enum ECannonType : std::int32_t {
    CANNON_ALIGNED = 0,
    CANNON_SYNC = 1,
    CANNON_SYNC_AIM = 2,
    CANNON_SYNC_BOMB = 3,
};

// ALIGNED for a name outside the table (null included).
std::int32_t CannonTypeFromName(const char* name);

// The line-of-fire test of traps that strike along a line: three rays of
// kLineOfFireLength from 0.75 above the entity, along the direction, from the
// centre and 0.4 to either side, against characters and snakes of any team
// but the entity's own (sensors skipped), and one wall ray from the centre.
// True when a character is hit nearer than the wall; nearestSquared is the
// smallest squared distance to a hit (the largest float without one). The
// owner's own bodies never block the wall ray.
struct SLineOfFire {
    static constexpr float kLength = 50.0f;
    static constexpr float kMuzzleHeight = 0.75f;
    static constexpr float kSideOffset = 0.4f;

    static bool Test(CPhysicWorld& physics, const CVector3& position, std::uint8_t team, const void* owner,
                     const CVector3& direction, const CVector3& side, float& nearestSquared);
    static bool Test(CPhysicWorld& physics, const CEntity& entity, const CVector3& direction, const CVector3& side,
                     float& nearestSquared);
};

class CComponentBrainCannonDef : public CComponentBrainDef {
public:
    explicit CComponentBrainCannonDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_CANNON; }

    float GetReloadTime() const { return reloadTime; }
    float GetAimAngularSpeed() const { return aimAngularSpeed; }
    float GetAimDistance() const { return aimDistance; }
    const std::string& GetAnim() const { return anim; }
    std::int32_t GetCannonType() const { return cannonType; }
    bool GetCheckRoom() const { return checkRoom; }

private:
    float reloadTime = 2.0f;
    float aimAngularSpeed = 1.0f;
    float aimDistance = -1.0f;
    std::string anim;
    std::int32_t cannonType = 0;
    bool checkRoom = false;

    static std::span<const ComponentKeys::SKey<CComponentBrainCannonDef>> Keys();
};

class CComponentBrainCannon : public CComponentBrain {
public:
    // What SYNC_AIM aims at: the nearest foe at any health.
    static constexpr float kAimHealthCeiling = 100.0f;

    CComponentBrainCannon(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_CANNON; }
    // Nothing at all outside the active zone with CHECK_ROOM; else the
    // brain's update and the kind's own step.
    void Update(float dt) override;
    // Replaces the brain's: only SYNCHRONIZED_ON, which fires.
    void HandleEntityEvent(const SEntityEvent& event) override;

    // The next Update turns the cannon to a random yaw.
    bool WantsRandomFacing() const { return randomFacing; }
    float GetReloadTimer() const { return reloadTimer; }

private:
    const CComponentBrainCannonDef* CannonDef() const;
    bool IsIdle() const;
    void TestLineOfFire(float dt);
    void Aim(float dt);
    void TurnRandomly();
    // Within AIM_DISTANCE of the target, or always without a distance.
    bool IsInReach(const CEntity& target) const;
    // The animation when one plays, else a direct shot along the facing.
    void Fire();

    float reloadTimer = 0.0f;
    bool randomFacing = true;
};
