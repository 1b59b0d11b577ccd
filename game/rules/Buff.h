#pragma once
// A buff running on an entity: its kind, who gave it, how long it has left
// and what it does while active. The BUFFS component owns every buff and
// decides when each one activates, deactivates and goes; the buff only keeps
// handles to the entities involved, so either may die at any time.

#include "core/defs/ParamMap.h"
#include "game/components/BuffType.h"
#include "game/components/StatValue.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <memory>

class CEntity;

class CBuff : public CHandled<CBuff> {
public:
    // Step times sum with rounding: what is due within this margin is due.
    static constexpr float kTimeSlack = 1e-4f;

    CBuff(EBuffType kind, const CHandle<CEntity>& target, std::uint16_t sourceId, const CHandle<CEntity>& source,
          std::uint16_t definition, float duration, const CParamMap& params);
    CBuff(const CBuff&) = delete;
    CBuff& operator=(const CBuff&) = delete;
    ~CBuff() override = default;

    // The special-state word first, then the kind's effect.
    void Activate();
    // The effect undone first, then the special-state word reverted.
    void Deactivate();
    // Counts down while active; a buff of -1 never runs out.
    virtual void Update(float dt);

    // Longer of the two times; -1 (unlimited) wins.
    void Refresh(float duration);
    bool IsExpired() const { return remaining == 0.0f; }
    bool IsActive() const { return active; }
    bool IsExclusive() const { return BuffTypeIsExclusive(kind) != 0; }

    EBuffType GetKind() const { return kind; }
    std::uint16_t GetSourceId() const { return sourceId; }
    const CHandle<CEntity>& GetSource() const { return source; }
    const CHandle<CEntity>& GetTarget() const { return target; }
    std::uint16_t GetDefinition() const { return definition; }
    float GetRemaining() const { return remaining; }
    const CParamMap& GetParams() const { return params; }
    // The owner of the stat modifiers it adds; never 0, never shared.
    std::uint32_t GetModifierOwner() const { return modifierOwner; }
    // The name the owner's HUD knows it by.
    std::uint16_t GetKey() const { return key; }
    void SetKey(std::uint16_t value) { key = value; }

protected:
    // The kind's own work on the living target; none in the base.
    virtual void ApplyEffect(CEntity&) {}
    virtual void RemoveEffect(CEntity&) {}
    float GetModifier() const { return params.GetFloat("MODIFIER", 0.0f); }

private:
    void SendSpecialState(std::int32_t eventType);

    EBuffType kind;
    CHandle<CEntity> target;
    std::uint16_t sourceId;
    CHandle<CEntity> source;
    std::uint16_t definition;
    float remaining;
    CParamMap params;
    bool active = false;
    std::uint32_t modifierOwner;
    std::uint16_t key = 0;
};

// Makes the source the brain's foe while active.
class CBuffTaunt : public CBuff {
public:
    using CBuff::CBuff;

protected:
    void ApplyEffect(CEntity& entity) override;
    void RemoveEffect(CEntity& entity) override;
};

// The brain also fires backwards while active.
class CBuffTwoSidedShoot : public CBuff {
public:
    using CBuff::CBuff;

protected:
    void ApplyEffect(CEntity& entity) override;
    void RemoveEffect(CEntity& entity) override;
};

// Raises the chance of the entity's "TAUNT" actions on a projectile hit by MODIFIER.
class CBuffTauntChance : public CBuff {
public:
    using CBuff::CBuff;

protected:
    void ApplyEffect(CEntity& entity) override;
    void RemoveEffect(CEntity& entity) override;
};

// The frenzy while active.
class CBuffTavorak : public CBuff {
public:
    using CBuff::CBuff;

protected:
    void ApplyEffect(CEntity& entity) override;
    void RemoveEffect(CEntity& entity) override;
};

// A switch of the take-damage component while active: thorns, healing the
// hitter, or no damage at all (invulnerable, and evading on the way home).
class CBuffDamageSwitch : public CBuff {
public:
    using CBuff::CBuff;

protected:
    void ApplyEffect(CEntity& entity) override;
    void RemoveEffect(CEntity& entity) override;
};

// MODIFIER more shots (at least one) fanned out beside every shot of the brain.
class CBuffExtraProjectiles : public CBuff {
public:
    using CBuff::CBuff;
    std::int32_t GetCount() const;

protected:
    void ApplyEffect(CEntity& entity) override;
    void RemoveEffect(CEntity& entity) override;

private:
    std::int32_t applied = 0;
};

// MODIFIER health through the healing rules every DAMAGE_TIME seconds (1 by
// default), the first at once.
class CBuffHeal : public CBuff {
public:
    CBuffHeal(EBuffType kind, const CHandle<CEntity>& target, std::uint16_t sourceId, const CHandle<CEntity>& source,
              std::uint16_t definition, float duration, const CParamMap& params);
    void Update(float dt) override;

protected:
    void ApplyEffect(CEntity& entity) override;

private:
    float interval;
    float elapsed = 0.0f;
};

// One modifier of MODIFIER (times the sign) on one stat of the entity while active.
class CBuffStat : public CBuff {
public:
    CBuffStat(EStatType stat, EStatModifierOp operation, EBuffType kind, const CHandle<CEntity>& target,
              std::uint16_t sourceId, const CHandle<CEntity>& source, std::uint16_t definition, float duration,
              const CParamMap& params, float sign = 1.0f)
        : CBuff(kind, target, sourceId, source, definition, duration, params), stat(stat), operation(operation),
          sign(sign)
    {
    }

protected:
    void ApplyEffect(CEntity& entity) override;
    void RemoveEffect(CEntity& entity) override;

private:
    EStatType stat;
    EStatModifierOp operation;
    float sign;
};

// DAMAGE through the take-damage component every DAMAGE_TIME seconds, the
// source as attacker.
class CBuffDamageOverTime : public CBuff {
public:
    static constexpr float kMinInterval = 0.1f;

    CBuffDamageOverTime(EBuffType kind, const CHandle<CEntity>& target, std::uint16_t sourceId,
                        const CHandle<CEntity>& source, std::uint16_t definition, float duration,
                        const CParamMap& params);
    void Update(float dt) override;
    float GetInterval() const { return interval; }

private:
    float interval;
    float elapsed = 0.0f;
};

// The buff class of the kind, not yet active.
std::unique_ptr<CBuff> CreateBuff(EBuffType kind, const CHandle<CEntity>& target, std::uint16_t sourceId,
                                  const CHandle<CEntity>& source, std::uint16_t definition, float duration,
                                  const CParamMap& params);
