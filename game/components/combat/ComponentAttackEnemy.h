#pragma once
// BRAIN_ATTACK_ENEMY: an enemy that closes in and attacks, with optional
// special attacks and blasts. A minimum distance of 5 or more marks a
// ranged attacker.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>

class CComponentAttackEnemyDef : public CComponentBrainDef {
public:
    explicit CComponentAttackEnemyDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    // A lob at 90 degrees or more (or below 0) has no finite launch speed.
    static constexpr float kMaxAngleDegrees = 89.0f;

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_ATTACK_ENEMY; }

    float GetMinDistance() const { return minDistance; }
    float GetAngle() const { return angle; }
    bool GetSpecialAttackShoot() const { return specialAttackShoot; }
    bool GetSpecialAttackExplode() const { return specialAttackExplode; }
    float GetTargetRandRadius() const { return targetRandRadius; }
    bool GetBlast() const { return blast; }
    std::uint32_t GetBlastNum() const { return blastNum; }
    float GetBlastTime() const { return blastTime; }
    bool IsRanged() const { return ranged; }

private:
    float minDistance = 10.0f;
    bool ranged = true; // MIN_DISTANCE at least 5
    float angle = 0.0f; // radians, within [0, kMaxAngleDegrees]
    bool specialAttackShoot = false;
    bool specialAttackExplode = false;
    float targetRandRadius = 0.0f;
    bool blast = false;
    std::uint32_t blastNum = 1u;
    float blastTime = 1.0f;

    static std::span<const ComponentKeys::SKey<CComponentAttackEnemyDef>> Keys();
};

class CComponentAttackEnemy : public CComponentBrain {
public:
    // A target within this angle of the facing on the ground plane is in reach.
    static constexpr float kReachHalfAngleDegrees = 45.0f;
    // The special shot falls from this high above the target.
    static constexpr float kSpecialShotHeight = 20.0f;

    CComponentAttackEnemy(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_ATTACK_ENEMY; }

    void Update(float dt) override;
    bool Init() override;

    // Timer back to 0; cooling down also restarts the burst.
    void SetState(std::int32_t newState);
    bool IsCoolingDown() const { return state == kCoolingDown; }
    float GetMinDistance() const;
    // A live target within MIN_DISTANCE, no wall, hole or obstacle between,
    // and within kReachHalfAngleDegrees of the facing.
    bool IsTargetInReach();
    // One shot from above the target onto a point around it; false without
    // a shoot component or when it refuses.
    bool SpecialAttackShoot();
    void SpecialAttackExplode() { Kamikaze(); }

    std::uint32_t GetBurstCount() const { return burstCount; }

    static constexpr std::int32_t kReady = 0;
    static constexpr std::int32_t kCoolingDown = 1;

private:
    const CComponentAttackEnemyDef* Def() const;
    // The regular attack at the target d away: a shot (straight or lobbed)
    // when ranged, else a strike.
    bool Attack(CVector3 d, float dist, const CComponentAttackEnemyDef& def);

    std::int32_t state = kReady;
    float timer = 0.0f;
    std::uint32_t burstCount = 0;
    float burstTimer = 0.0f;
};
