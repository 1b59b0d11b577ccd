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
    float angle = 0.0f; // radians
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
    CComponentAttackEnemy(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_ATTACK_ENEMY; }
};
