/*
 * Declares six kinds of action, each as a definition class and an action class. The definition
 * holds the settings that Load reads; the action takes them from there and keeps the state of its
 * own run, such as what a later Stop has to remove. The field initialisers repeat the defaults
 * that Load passes, so a changed default belongs in both places. Handles are stored rather than
 * pointers, since an entity or buff can be gone before the action stops.
 */
#pragma once
// The action kinds that change entities directly: BUFF, STAT, HURTSELF,
// DAMAGE_HEAL_ENTITIES, DRAIN_HEALTH and IMPULSE_FORCE.

#include "core/defs/ParamMap.h"
#include "game/actions/ActionList.h"
#include "game/components/StatModifierRegister.h"

#include <cstdint>
#include <string>

class CBuff;

class CActionDefBuff : public IActionDef {
public:
    using IActionDef::IActionDef;
    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    EActionType GetType() const override { return ACTION_BUFF; }

    std::string buffName;
    float time = 1.0f;
    float damageTime = 1.0f;
    float value = 0.0f;
    // Above 0, the strength is counted from entities of other teams within checkRadius instead of
    // taken from value.
    float enemiesPerPoint = 0.0f;
    float checkRadius = 30.0f;
    bool otherEntity = false;
    // Passed on with the buff; it also turns a counted strength into hundredths, so 3 becomes
    // 0.03.
    bool mult = true;
    bool inheritDamage = false;
    float damageFactor = 1.0f;
    bool poison = false;
    bool fire = false;
};

class CActionBuff : public IAction {
public:
    using IAction::IAction;
    EActionType GetType() const override { return ACTION_BUFF; }
    void Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float* angleOverride,
                 const std::uint32_t* level) override;
    // Takes the buff back only while both it and the target live.
    void Stop(CHandle<CEntity> performer, CHandle<CEntity> other) override;

    const CHandle<CBuff>& GetBuff() const { return buff; }
    const CHandle<CEntity>& GetTarget() const { return target; }
    // The parameters built for the last buff given.
    const CParamMap& GetParams() const { return params; }

private:
    CHandle<CBuff> buff;
    // The entity chosen by otherEntity; set even when no buff could be given.
    CHandle<CEntity> target;
    CParamMap params;
};

// The modifiers are the unnamed children of the action's own block.
class CActionDefStat : public IActionDef, public IStatModifierRegister {
public:
    using IActionDef::IActionDef;
    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    void Clear() override;
    EActionType GetType() const override { return ACTION_STAT; }
    // Each entry scaled by the level, summed per stat.
    void CollectStatModifiers(std::map<EStatType, float>& out, std::int32_t level) const override;
};

// Is a register itself: Init takes the modifiers from the definition, Perform applies them to the
// performer, and Stop removes them from the performer passed to it, so both calls need the same
// entity.
class CActionStat : public IAction, public IStatModifierRegister {
public:
    using IAction::IAction;
    bool Init() override;
    void Clear() override;
    EActionType GetType() const override { return ACTION_STAT; }
    void Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float* angleOverride,
                 const std::uint32_t* level) override;
    void Stop(CHandle<CEntity> performer, CHandle<CEntity> other) override;
};

class CActionDefHurtSelf : public IActionDef {
public:
    using IActionDef::IActionDef;
    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    EActionType GetType() const override { return ACTION_HURT_SELF; }

    // A negative amount heals. Its unit depends on percent and current: absolute, a percentage of
    // the health stat, or a factor of the present health.
    float value = 1.0f;
    bool percent = false;
    bool current = false;
    bool otherEntity = false;
    bool canCrit = false;
    // Replaces value by damageFactor times the performer's damage stat; damageFactor has no other
    // use here.
    bool useDamageStat = false;
    bool ignoreInvul = false;
    float damageFactor = 1.0f;
};

class CActionHurtSelf : public IAction {
public:
    using IAction::IAction;
    EActionType GetType() const override { return ACTION_HURT_SELF; }
    void Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float* angleOverride,
                 const std::uint32_t* level) override;
};

// ceil(amount) as a signed amount, held to the 32-bit range (NaN gives 0).
std::int32_t CeilToSaturatedInt(float amount);

class CActionDefDamageHealEntities : public IActionDef {
public:
    using IActionDef::IActionDef;
    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    EActionType GetType() const override { return ACTION_DAMAGE_HEAL_ENTITIES; }

    float radius = 10.0f;
    float minPercentHealth = 0.0f;
    float maxPercentHealth = 100.0f;
    // Above 0 it heals, otherwise it damages by its size; with percentValue it is a percentage of
    // the target's health stat.
    float value = 0.0f;
    bool percentValue = false;
    bool sameTeam = false;
    bool ignoreBoss = true;
};

class CActionDamageHealEntities : public IAction {
public:
    using IAction::IAction;
    EActionType GetType() const override { return ACTION_DAMAGE_HEAL_ENTITIES; }
    void Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float* angleOverride,
                 const std::uint32_t* level) override;
};

class CActionDefDrainHealth : public IActionDef {
public:
    static constexpr const char* kBeam = "PROJ_DRAIN_HEALTH";

    using IActionDef::IActionDef;
    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    EActionType GetType() const override { return ACTION_DRAIN_HEALTH; }
    bool AcquireResources() override;
    void ReleaseResources() override;

    // Swaps the roles, so that the other entity drains the performer.
    bool reverse = false;
    float tickTime = 2.0f;
    // Growth per level above the first: damage and heal are multiplied by 1 + difficultyFactor *
    // (level - 1).
    float difficultyFactor = 2.0f;
    std::uint32_t damage = 1;
    std::uint32_t heal = 1;

private:
    // True from an acquire attempt until its release, so a release without one does nothing.
    bool acquired = false;
};

class CActionDrainHealth : public IAction {
public:
    using IAction::IAction;
    EActionType GetType() const override { return ACTION_DRAIN_HEALTH; }
    void Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float* angleOverride,
                 const std::uint32_t* level) override;
    // The only way the beam goes: an action deleted without a stop leaves it.
    void Stop(CHandle<CEntity> performer, CHandle<CEntity> other) override;
    void Update(float dt) override;

    const CHandle<CEntity>& GetBeam() const { return beam; }
    float GetTimer() const { return timer; }

private:
    // Set by Perform with reverse already applied, and cleared by Stop.
    CHandle<CEntity> drainer;
    CHandle<CEntity> victim;
    CHandle<CEntity> beam;
    // Never reset by Perform or Stop.
    float timer = 0.0f;
};

class CActionDefImpulseForce : public IActionDef {
public:
    using IActionDef::IActionDef;
    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    EActionType GetType() const override { return ACTION_IMPULSE_FORCE; }

    // Strength of the impulse whatever the distance; a negative value pulls instead of pushing.
    float value = 1.0f;
    // When set, the other entity is pushed away from the performer; otherwise the performer is
    // pushed away from the other.
    bool otherEntity = false;
};

class CActionImpulseForce : public IAction {
public:
    using IAction::IAction;
    EActionType GetType() const override { return ACTION_IMPULSE_FORCE; }
    void Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float* angleOverride,
                 const std::uint32_t* level) override;
};
