/*
 * Holds the table of stats and computes a stat's value from its base and modifiers. The lookups
 * read name, kind and default from the table by id. In CStatValue, changes only mark the value as
 * out of date or unsorted; the next GetValue calls Recompute, which sorts the modifiers, sums them
 * by group and passes each sum to ApplyOp. Update has to be called regularly for timed modifiers
 * to age and expire.
 */
#include "game/components/StatValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A stat has exactly one kind, so it is never both integer and percent; kPlain is neither.
enum class EStatKind { kPlain, kInteger, kPercent };

struct SStatInfo {
    const char* name;
    EStatKind kind;
    float defaultValue;
};

// In id order; names are compared in this order too.
constexpr SStatInfo kStats[STAT_COUNT] = {
    {"HEALTH", EStatKind::kInteger, 1.0f},
    {"ATTACK_RATE", EStatKind::kPlain, 1.0f},
    {"DAMAGE", EStatKind::kInteger, 1.0f},
    {"PROJECTILE_SPEED", EStatKind::kPlain, 1.0f},
    {"PROJECTILES_COUNT", EStatKind::kInteger, 1.0f},
    {"MOVEMENT_SPEED", EStatKind::kPlain, 1.0f},
    {"MOVEMENT_FORCE", EStatKind::kPlain, 1.0f},
    {"RANGE", EStatKind::kPlain, 1.0f},
    {"WEAPON_POWER", EStatKind::kPlain, 1.0f},
    {"JUVOMULTIPLIER", EStatKind::kPlain, 0.0f},
    {"HEALTH_REGEN", EStatKind::kPlain, 0.0f},
    {"EXPERIENCE_BONUS", EStatKind::kPlain, 0.0f},
    {"HEALTH_ON_KILL", EStatKind::kPercent, 0.0f},
    {"MAXHEALTH_ON_KILL", EStatKind::kInteger, 0.0f},
    {"COOLDOWN_REDUCTION", EStatKind::kPlain, 0.0f},
    {"GOLDFIND", EStatKind::kPercent, 0.0f},
    {"INVENTORY_SLOTS", EStatKind::kInteger, 1.0f},
    {"RELIC_SLOTS", EStatKind::kInteger, 1.0f},
    {"PLAYER_DAMAGE", EStatKind::kInteger, 1.0f},
    {"SIGHT_RADIUS", EStatKind::kPlain, 5.0f},
    {"SIGHT_FOV", EStatKind::kPlain, -1.0f},
    {"JUMP_HEIGHT", EStatKind::kPlain, 3.0f},
    {"EVADE_SPEED", EStatKind::kPlain, 20.0f},
    {"FOLLOW_RANGE", EStatKind::kPlain, 5.0f},
    {"CRIT_CHANCE", EStatKind::kPercent, 0.0f},
    {"CRIT_DAMAGE", EStatKind::kPercent, 200.0f},
    {"HEAL_ON_CRIT", EStatKind::kPercent, 0.0f},
    {"HEAL_MODIFIER", EStatKind::kPercent, 100.0f},
    {"ORBS_HEAL_MODIFIER", EStatKind::kPercent, 100.0f},
    {"DAMAGE_MODIFIER", EStatKind::kPercent, 100.0f},
    {"XP_MODIFIER", EStatKind::kPercent, 100.0f},
    {"BLOCK_CHANCE", EStatKind::kPercent, 0.0f},
    {"SKILL_FACTOR", EStatKind::kPlain, 1.0f},
    {"HOMING_MISSILE_PROB", EStatKind::kPercent, 0.0f},
};

// The index is the priority's value, so the order must follow EStatModifierPriority.
constexpr const char* kPriorityNames[] = {"VERY_HIGH", "HIGH", "MEDIUM", "LOW", "VERY_LOW"};

// The start of a group's sum: MULTIPLY fractions are added on top of 1, ADD amounts on top of 0.
constexpr float Identity(std::int32_t operation) { return operation == STAT_MODIFIER_MULTIPLY ? 1.0f : 0.0f; }

// The one range check for table access by a caller's id; STAT_COUNT and STAT_INVALID both give
// null, which the callers turn into their fallback values.
const SStatInfo* InfoOf(std::int32_t stat)
{
    return stat >= 0 && stat < STAT_COUNT ? &kStats[stat] : nullptr;
}

} // namespace

EStatType StatTypeFromName(const char* name)
{
    if (!name)
        return STAT_INVALID;
    for (std::int32_t id = 0; id < STAT_COUNT; ++id) {
        if (std::strcmp(name, kStats[id].name) == 0)
            return static_cast<EStatType>(id);
    }
    return STAT_INVALID;
}

const char* StatTypeName(std::int32_t stat)
{
    const SStatInfo* info = InfoOf(stat);
    return info ? info->name : "";
}

bool StatIsInteger(std::int32_t stat)
{
    const SStatInfo* info = InfoOf(stat);
    return info && info->kind == EStatKind::kInteger;
}

bool StatIsPercent(std::int32_t stat)
{
    const SStatInfo* info = InfoOf(stat);
    return info && info->kind == EStatKind::kPercent;
}

bool StatIsScaled(std::int32_t stat) { return stat == STAT_HEALTH; }

float StatDefaultValue(std::int32_t stat)
{
    const SStatInfo* info = InfoOf(stat);
    return info ? info->defaultValue : 0.0f;
}

EStatModifierOp StatModifierOpFromName(const char* name)
{
    if (!name)
        return STAT_MODIFIER_OP_INVALID;
    if (std::strcmp(name, "ADD") == 0)
        return STAT_MODIFIER_ADD;
    if (std::strcmp(name, "MULTIPLY") == 0)
        return STAT_MODIFIER_MULTIPLY;
    return STAT_MODIFIER_OP_INVALID;
}

float StatModifierOpIdentity(std::int32_t operation) { return Identity(operation); }

EStatModifierPriority StatModifierPriorityFromName(const char* name)
{
    if (!name)
        return STAT_PRIORITY_INVALID;
    for (std::int32_t id = 0; id <= STAT_PRIORITY_VERY_LOW; ++id) {
        if (std::strcmp(name, kPriorityNames[id]) == 0)
            return static_cast<EStatModifierPriority>(id);
    }
    return STAT_PRIORITY_INVALID;
}

float ScaleStatByLevel(std::int32_t stat, float value, float scaleFactor, std::uint32_t level)
{
    // Signed: level 0 must not wrap to a huge factor.
    const double steps = static_cast<double>(level) - 1.0;
    // For example, value 5 with factor 0.25 at level 3 gives 5 + 5 x (2 x 0.25) = 7.5, which an
    // integer stat rounds to 8.
    double r = static_cast<double>(value) + static_cast<double>(value) * (steps * static_cast<double>(scaleFactor));
    // Limited while still a double, because converting a double beyond the float range is
    // undefined.
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (r > kLargest)
        r = kLargest;
    else if (r < -kLargest)
        r = -kLargest;
    if (StatIsInteger(stat))
        r = std::floor(r + 0.5);
    return static_cast<float>(r);
}

// Both state flags start false, so the first GetValue recomputes and brings the starting value
// within the limits.
CStatValue::CStatValue(EStatType stat, float value, bool integer, float minimum, float maximum, float scaleFactor)
    : stat(stat), base(value), current(value), minimum(minimum), maximum(maximum), scaleFactor(scaleFactor),
      integer(integer)
{
}

void CStatValue::SetBase(float value)
{
    // The base itself is not held to the minimum and maximum; only the current value is.
    base = value;
    upToDate = false;
}

bool CStatValue::AddModifier(EStatModifierOp operation, float value, std::uint32_t owner, float lifeTime,
                             EStatModifierPriority priority)
{
    // Timed modifiers without an owner may stack. Any other is refused if its owner already has
    // one here, so a second entry for the same stat from one register does not add up.
    const bool always = owner == 0 && lifeTime > 0.0f;
    if (!always) {
        for (const SStatModifierInstance& modifier : modifiers) {
            if (modifier.owner == owner)
                return false;
        }
    }
    SStatModifierInstance added;
    added.lifeTime = lifeTime;
    added.op.operation = operation;
    added.op.priority = priority;
    added.op.value = value;
    added.owner = owner;
    modifiers.push_back(added);
    upToDate = false;
    // The new modifier sits at the end whatever its priority, so the order must be restored before
    // the groups are summed.
    sorted = false;
    return true;
}

void CStatValue::RemoveModifiersOf(std::uint32_t owner)
{
    // One match is enough for a nonzero owner, as AddModifier admits no second. Erasing keeps the
    // rest in order, so sorted stays as it is.
    const auto found = std::find_if(modifiers.begin(), modifiers.end(),
                                    [owner](const SStatModifierInstance& m) { return m.owner == owner; });
    if (found != modifiers.end())
        modifiers.erase(found);
    upToDate = false;
}

void CStatValue::DeleteModifiers()
{
    modifiers.clear();
    upToDate = false;
}

void CStatValue::Update(float dt)
{
    for (auto it = modifiers.begin(); it != modifiers.end();) {
        // The age is tested before the step is added: with life time 1 and steps of 0.5, the
        // modifier reaches its time in the second update and goes in the third.
        if (it->lifeTime > 0.0f && !(it->lifeTime > it->elapsed)) {
            // erase returns the next element, so the iterator is not advanced in this branch.
            it = modifiers.erase(it);
            upToDate = false;
        } else {
            it->elapsed += dt;
            ++it;
        }
    }
}

void CStatValue::AddToBase(EStatModifierOp operation, float value)
{
    // An integer stat's base is rounded up as well: base 10 with MULTIPLY 0.25 becomes 12.5, then
    // 13.
    ApplyOp(operation, Identity(operation) + value, true);
    upToDate = false;
}

// Inline: it runs once per group of every recompute.
inline void CStatValue::ApplyOp(std::int32_t operation, float x, bool toBase)
{
    float& target = toBase ? base : current;
    if (operation == STAT_MODIFIER_ADD)
        target += x;
    else if (operation == STAT_MODIFIER_MULTIPLY)
        target *= x;
    // Runs even for an invalid operation, and rounds both numbers whichever was the target.
    if (integer) {
        base = std::ceil(base);
        current = std::ceil(current);
    }
    // Not std::clamp: data may give a minimum above the maximum.
    if (current < minimum)
        current = minimum;
    // Tested last, so the maximum wins if the limits are crossed: minimum 10 and maximum 5 give 5.
    if (current > maximum)
        current = maximum;
}

void CStatValue::Recompute()
{
    if (!sorted) {
        // ADD sorts before MULTIPLY within a priority, and stability keeps equal entries in the
        // order they were added.
        std::stable_sort(modifiers.begin(), modifiers.end(),
                         [](const SStatModifierInstance& a, const SStatModifierInstance& b) {
                             if (a.op.priority != b.op.priority)
                                 return a.op.priority < b.op.priority;
                             return a.op.operation < b.op.operation;
                         });
        sorted = true;
        upToDate = false;
    }
    if (upToDate)
        return;
    // Always restarts from the base, so removed modifiers leave no trace and repeated recomputes
    // do not pile up.
    current = base;
    std::int32_t groupPriority = STAT_PRIORITY_INVALID;
    std::int32_t groupOperation = STAT_MODIFIER_OP_INVALID;
    float groupSum = 0.0f;
    // With base 100 and, at one priority, ADD 10, ADD 5 and two MULTIPLY 0.25, the groups give 100
    // + 15 = 115, then 115 x 1.5 = 172.5, or 173 for an integer stat. Limits apply after each
    // group, not just at the end.
    for (const SStatModifierInstance& modifier : modifiers) {
        if (modifier.op.priority != groupPriority || modifier.op.operation != groupOperation) {
            // On the first pass the operation is still invalid, so this only rounds and clamps the
            // starting value.
            ApplyOp(groupOperation, groupSum, false);
            groupPriority = modifier.op.priority;
            groupOperation = modifier.op.operation;
            groupSum = Identity(groupOperation);
        }
        groupSum += modifier.op.value;
    }
    // The loop applies a group only when the next one begins, so the last is applied here. With no
    // modifiers, this call still rounds and clamps the base value.
    ApplyOp(groupOperation, groupSum, false);
    upToDate = true;
}
