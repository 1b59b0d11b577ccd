#pragma once
// Stats: the vocabulary of character numbers (health, damage, speeds, chances,
// slots) and one stat's value, a base with the modifiers that buffs, gods,
// levels, areas and items add and take away again. Modifiers are grouped by
// priority and operation, and the value is recomputed only when read after a
// change.

#include <cstdint>
#include <vector>

enum EStatType : std::int32_t {
    STAT_HEALTH = 0,
    STAT_ATTACK_RATE = 1,
    STAT_DAMAGE = 2,
    STAT_PROJECTILE_SPEED = 3,
    STAT_PROJECTILES_COUNT = 4,
    STAT_MOVEMENT_SPEED = 5,
    STAT_MOVEMENT_FORCE = 6,
    STAT_RANGE = 7,
    STAT_WEAPON_POWER = 8,
    STAT_JUVOMULTIPLIER = 9,
    STAT_HEALTH_REGEN = 10,
    STAT_EXPERIENCE_BONUS = 11,
    STAT_HEALTH_ON_KILL = 12,
    STAT_MAXHEALTH_ON_KILL = 13,
    STAT_COOLDOWN_REDUCTION = 14,
    STAT_GOLDFIND = 15,
    STAT_INVENTORY_SLOTS = 16,
    STAT_RELIC_SLOTS = 17,
    STAT_PLAYER_DAMAGE = 18,
    STAT_SIGHT_RADIUS = 19,
    STAT_SIGHT_FOV = 20,
    STAT_JUMP_HEIGHT = 21,
    STAT_EVADE_SPEED = 22,
    STAT_FOLLOW_RANGE = 23,
    STAT_CRIT_CHANCE = 24,
    STAT_CRIT_DAMAGE = 25,
    STAT_HEAL_ON_CRIT = 26,
    STAT_HEAL_MODIFIER = 27,
    STAT_ORBS_HEAL_MODIFIER = 28,
    STAT_DAMAGE_MODIFIER = 29,
    STAT_XP_MODIFIER = 30,
    STAT_BLOCK_CHANCE = 31,
    STAT_SKILL_FACTOR = 32,
    STAT_HOMING_MISSILE_PROB = 33,
    STAT_COUNT = 34,
    // A name outside the table (34 is not used).
    STAT_INVALID = 35,
};

enum EStatModifierOp : std::int32_t {
    STAT_MODIFIER_ADD = 0,
    STAT_MODIFIER_MULTIPLY = 1,
    STAT_MODIFIER_OP_INVALID = 3,
};

// Lower numbers are applied first.
enum EStatModifierPriority : std::int32_t {
    STAT_PRIORITY_VERY_HIGH = 0,
    STAT_PRIORITY_HIGH = 1,
    STAT_PRIORITY_MEDIUM = 2,
    STAT_PRIORITY_LOW = 3,
    STAT_PRIORITY_VERY_LOW = 4,
    STAT_PRIORITY_INVALID = 6,
};

// Case-sensitive, first to last; STAT_INVALID for a null or unknown name.
EStatType StatTypeFromName(const char* name);
// "" for an id outside 0 to 33.
const char* StatTypeName(std::int32_t stat);
// Ids outside 0 to 33 are plain, unscaled and default to 0.
bool StatIsInteger(std::int32_t stat);
bool StatIsPercent(std::int32_t stat);
// Only HEALTH grows with the number of connected clients.
bool StatIsScaled(std::int32_t stat);
// The value of a stat an entity does not hold.
float StatDefaultValue(std::int32_t stat);

EStatModifierOp StatModifierOpFromName(const char* name);
// The neutral value: 1 for MULTIPLY, 0 for ADD (and for unknown operations,
// which change nothing anyway).
float StatModifierOpIdentity(std::int32_t operation);
EStatModifierPriority StatModifierPriorityFromName(const char* name);

// The value at a dungeon level: value + value x (level - 1) x scale factor,
// in double precision with level - 1 signed (level 0 gives 0 at factor 1),
// limited to the float range on both sides, and rounded half up for integer
// stats. Level 1, or a factor of 0, leaves the value as it is.
float ScaleStatByLevel(std::int32_t stat, float value, float scaleFactor, std::uint32_t level);

struct SStatModifierOp {
    EStatModifierOp operation = STAT_MODIFIER_ADD;
    EStatModifierPriority priority = STAT_PRIORITY_MEDIUM;
    // For MULTIPLY the fraction added: 0.2 means times 1.2.
    float value = 0.0f;
};

struct SStatModifierInstance {
    float elapsed = 0.0f;
    // Above 0 the modifier expires; otherwise it lasts until removed (-1 for
    // modifiers with an owner).
    float lifeTime = -1.0f;
    SStatModifierOp op;
    // Who added it; 0 for no one.
    std::uint32_t owner = 0;
};

class CStatValue {
public:
    CStatValue(EStatType stat, float value, bool integer, float minimum, float maximum, float scaleFactor);

    // Recomputes when something changed since the last read; inline, since
    // most reads find the value up to date.
    float GetValue()
    {
        if (!sorted || !upToDate)
            Recompute();
        return current;
    }
    void SetBase(float value);

    // One modifier per owner on this stat, whatever its operation, priority
    // or life time; only an owner-0 modifier with a life time is always taken.
    // False when refused.
    bool AddModifier(EStatModifierOp operation, float value, std::uint32_t owner, float lifeTime,
                     EStatModifierPriority priority);
    bool AddOwnedModifier(EStatModifierOp operation, float value, std::uint32_t owner,
                          EStatModifierPriority priority)
    {
        return AddModifier(operation, value, owner, -1.0f, priority);
    }
    bool AddTimedModifier(EStatModifierOp operation, float value, float lifeTime, EStatModifierPriority priority)
    {
        return AddModifier(operation, value, 0, lifeTime, priority);
    }
    // The first modifier of the owner only.
    void RemoveModifiersOf(std::uint32_t owner);
    void DeleteModifiers();
    // A timed modifier goes at the first update that finds its time reached;
    // the others age by the step.
    void Update(float dt);
    // A permanent change that nothing records: ADD 5 raises the base by 5,
    // MULTIPLY 0.5 multiplies it by 1.5.
    void AddToBase(EStatModifierOp operation, float value);
    // Sorts when modifiers were added, then, when out of date, applies one
    // group per priority and operation to the base.
    void Recompute();

    EStatType GetType() const { return stat; }
    float GetBase() const { return base; }
    float GetMin() const { return minimum; }
    float GetMax() const { return maximum; }
    float GetScaleFactor() const { return scaleFactor; }
    bool IsInteger() const { return integer; }
    const std::vector<SStatModifierInstance>& GetModifiers() const { return modifiers; }

private:
    // Adds to or multiplies the base or the current value, then rounds both
    // up (integer stats) and clamps the current value.
    void ApplyOp(std::int32_t operation, float x, bool toBase);

    EStatType stat;
    float base;
    float current;
    bool upToDate = false;
    bool sorted = false;
    std::vector<SStatModifierInstance> modifiers;
    float minimum;
    float maximum;
    float scaleFactor;
    bool integer;
};
