#pragma once
// ATTACK: an entity's close attack.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string>

class CComponentAttackDef : public IComponentDef {
public:
    explicit CComponentAttackDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_ATTACK; }
    // The ATTACK_ARCHETYPE archetype when named.
    bool AcquireResources() override;
    void ReleaseResources() override;

    const std::string& GetAttackArchetype() const { return attackArchetype; }
    float GetOffset() const { return offset; }
    float GetTimeDelay() const { return timeDelay; }
    bool UsesTargetPos() const { return useTargetPos; }

private:
    std::string attackArchetype;
    float offset = 0.0f;
    float timeDelay = 0.0f;
    bool useTargetPos = false;

    static std::span<const ComponentKeys::SKey<CComponentAttackDef>> Keys();
};

class CComponentAttack : public IComponent {
public:
    static constexpr float kAttackDuration = 2.0f;

    CComponentAttack(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_ATTACK; }

    // Spawns the attack once after TIME_DELAY, then ends it at its duration.
    void Update(float dt) override;

    // Refused by CanAttack unless forced. The attack timer runs on: a start
    // during an attack restarts only the spawn and the rate timer. A
    // character that is not a player is sent ATTACK_START, so that its
    // attack animation plays and its brain knows it attacks; ATTACK_END
    // follows when that animation ends, or at the latest with the attack.
    bool StartAttack(bool force);
    // The same from an attack animation's own event: the animation runs
    // already, nothing is sent.
    bool StartAttackFromAnimation(bool force);
    // The attack animation of the entity reached its end.
    void OnAttackAnimationEnded();
    // False without stats; else once 1 / ATTACK_RATE has passed since the
    // last start.
    bool CanAttack();
    bool IsAttacking() const { return attacking == kAttacking; }
    float GetTimeSinceAttack() const { return timeSinceAttack; }
    float GetAttackDuration() const { return attackDuration; }
    float GetAttackTimer() const { return attackTimer; }
    bool HasSpawned() const { return spawned; }
    // ATTACK_START was sent and its ATTACK_END not yet.
    bool IsAnnounced() const { return announced; }

private:
    static constexpr std::int32_t kIdle = 0;
    static constexpr std::int32_t kAttacking = 1;

    const CComponentAttackDef* Def() const;
    void SpawnAttack();
    void EndAnnouncement();

    float timeSinceAttack = std::numeric_limits<float>::max(); // no attack yet
    std::int32_t attacking = kIdle;
    float attackDuration = kAttackDuration;
    float attackTimer = 0.0f;
    bool spawned = false;
    bool announced = false;
};
