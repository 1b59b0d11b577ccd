/*
 * Holds one table of collision groups and answers from it: names, filter bits and gameplay
 * properties all come from the group's row. CollisionFilterPass decides on a pair from the bits
 * stored in the two proxies, and then from the bodies behind them. Its tests go from the cheap bit
 * masks through the enabled flags and teams to the history slot of hit volumes, and the first
 * refusal ends it.
 */
#include "game/world/physics/CollisionGroup.h"

#include "game/rules/RuleNames.h"
#include "game/world/physics/PhysicBody.h"

#include <btBulletCollisionCommon.h>

#include <cstring>

namespace {

// The bits say what the group is and the mask what it accepts; the flags and the category play no
// part in the pair test.
struct SGroupRow {
    const char* name;
    std::uint16_t bits;
    std::uint16_t mask;
    bool isStatic;
    bool isBig;
    bool isActor;
    bool isCharacter;
    bool isMovable;
    std::int32_t category;
};

// The row number is the ECollisionGroup value, so the order must match the enum. Bits are not
// unique: STATIC, STATIC_BIG and LOCK_USABLE share 0x0010, so a group cannot be told from its
// filter bits.
const SGroupRow kGroups[COLLISION_GROUP_COUNT] = {
    {"CHARACTERS", 0x0001, 0x17DF, false, false, true, true, true, 1},
    {"STATIC_GROUND", 0x0002, 0x59A1, true, false, false, false, false, 1},
    {"STATIC_WALL", 0x0004, 0x59A1, true, false, false, false, false, 1},
    {"STATIC_HOLE", 0x0008, 0x1981, true, false, false, false, false, 1},
    {"STATIC", 0x0010, 0x5DE1, true, false, false, false, false, 1},
    {"STATIC_BIG", 0x0010, 0x5DE1, true, true, false, false, false, 1},
    {"PROJECTILES", 0x0020, 0x2116, false, false, false, false, false, 2},
    {"ATTACKS", 0x0040, 0x1117, false, false, false, false, false, 4},
    {"DYNAMIC_SMALL", 0x0080, 0x15DF, false, false, false, false, true, 1},
    {"DYNAMIC_BIG", 0x0100, 0xDFFF, false, true, false, false, true, 1},
    {"TRIGGERS", 0x0200, 0x1001, false, false, false, false, false, 1},
    {"EXPLOSION", 0x0400, 0x1191, false, false, false, false, false, 8},
    {"DEBRIS", 0x0800, 0x081E, false, false, false, false, false, 1},
    {"SNAKE", 0x1000, 0x07DF, false, false, true, true, true, 1},
    {"HIT_VOLUME", 0x2000, 0x0020, false, false, false, false, false, 0},
    {"LOCK_USABLE", 0x0010, 0x0001, true, false, false, false, false, 0},
    {"ORBIT_PROJECTILE", 0x0100, 0xDFFF, false, false, false, false, false, 2},
    {"PROJECTILE_DEBRIS", 0x4000, 0x0816, false, false, false, false, false, 1},
    {"PORTAL", 0x0008, 0x1001, true, false, false, false, false, 1},
};

// The only range check of the getters below: a negative number or one from COLLISION_GROUP_COUNT
// up gives null, which each turns into its own empty answer.
const SGroupRow* Row(std::int32_t group)
{
    return group >= 0 && group < COLLISION_GROUP_COUNT ? &kGroups[group] : nullptr;
}

const CPhysicBody* BodyOf(const btBroadphaseProxy* proxy)
{
    if (!proxy || !proxy->m_clientObject)
        return nullptr;
    // Relies on the client object being a btCollisionObject and on its user pointer being a
    // CPhysicBody or null; the casts check neither.
    return static_cast<const CPhysicBody*>(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
}

// A hit volume with a history slot meets a moving body: a body with latency k
// reaches only the copy placed k ticks ago (at most 8), and the newest copy
// only when it moves against the copy's direction.
bool PassesSlotRule(const CPhysicBody& volume, const CPhysicBody& mover)
{
    // Whatever is not a hit volume, or has slot -1, is not bound by the rule. That lets the caller
    // try both orders of a pair.
    if (volume.GetCollisionGroup() != COLLISION_GROUP_HIT_VOLUME || volume.GetHistorySlot() == -1)
        return true;
    const std::uint32_t latency = static_cast<std::uint32_t>(mover.GetLatencyTicks());
    // The unsigned comparison also catches a negative latency, which becomes a huge number and so
    // counts as 8.
    const std::int32_t k = static_cast<std::int32_t>(latency < 8u ? latency : 8u);
    // The slots form a ring of 9, and adding 9 keeps the result from going negative: with current
    // slot 2 and k = 5 the target is (2 + 9 - 5) % 9 = 6.
    const std::int32_t target = (volume.GetCurrentSlot() + 9 - k) % 9;
    if (volume.GetHistorySlot() == volume.GetCurrentSlot() && k > 0) {
        CVector3 velocity = mover.GetLinearVelocity();
        const float length = velocity.Length();
        // A body at rest keeps its zero velocity: nothing is divided by zero, the dot product is 0
        // and the newest copy is refused.
        if (length > 0.0f)
            velocity.DivideInPlace(length);
        // With a hit direction of length 1, below -0.8 means moving within about 37 degrees of
        // straight against it.
        return velocity.Dot(volume.GetHitDirection()) < -0.8f;
    }
    // Without latency the target is the current slot, so the newest copy passes here and needs no
    // direction test.
    return volume.GetHistorySlot() == target;
}

} // namespace

ECollisionGroup CollisionGroupFromName(const char* name, bool& found)
{
    found = false;
    if (name) {
        for (std::int32_t i = 0; i < COLLISION_GROUP_COUNT; ++i) {
            if (std::strcmp(kGroups[i].name, name) == 0) {
                found = true;
                return static_cast<ECollisionGroup>(i);
            }
        }
    }
    // Asking for "DYNAMIC_BIG" gives the same value, so only found tells a match from the
    // fallback.
    return COLLISION_GROUP_DYNAMIC_BIG;
}

const char* GetCollisionGroupName(std::int32_t group)
{
    const SGroupRow* row = Row(group);
    return row ? row->name : nullptr;
}

std::uint16_t CollisionFilterGroupOf(std::int32_t group)
{
    const SGroupRow* row = Row(group);
    return row ? row->bits : 0;
}

std::uint16_t CollisionFilterMaskOf(std::int32_t group)
{
    const SGroupRow* row = Row(group);
    return row ? row->mask : 0;
}

bool IsStaticCollisionGroup(std::int32_t group)
{
    const SGroupRow* row = Row(group);
    return row && row->isStatic;
}

bool IsBigCollisionGroup(std::int32_t group)
{
    const SGroupRow* row = Row(group);
    return row && row->isBig;
}

bool IsActorCollisionGroup(std::int32_t group)
{
    const SGroupRow* row = Row(group);
    return row && row->isActor;
}

bool IsCharacterCollisionGroup(std::int32_t group)
{
    const SGroupRow* row = Row(group);
    return row && row->isCharacter;
}

bool IsMovableCollisionGroup(std::int32_t group)
{
    const SGroupRow* row = Row(group);
    return row && row->isMovable;
}

std::int32_t GetCollisionCategory(std::int32_t group)
{
    const SGroupRow* row = Row(group);
    return row ? row->category : 0;
}

bool CollisionFilterPass(const btBroadphaseProxy* a, const btBroadphaseProxy* b, bool complete)
{
    if (!a || !b)
        return false;
    const auto groupA = static_cast<std::uint16_t>(a->m_collisionFilterGroup);
    const auto maskA = static_cast<std::uint16_t>(a->m_collisionFilterMask);
    const auto groupB = static_cast<std::uint16_t>(b->m_collisionFilterGroup);
    const auto maskB = static_cast<std::uint16_t>(b->m_collisionFilterMask);
    // Both sides must accept each other. DYNAMIC_BIG (0x0100, mask 0xDFFF) accepts TRIGGERS
    // (0x0200), but the mask 0x1001 of TRIGGERS lacks 0x0100, so the pair is refused.
    if ((groupA & maskB) == 0 || (groupB & maskA) == 0)
        return false;
    const CPhysicBody* bodyA = BodyOf(a);
    const CPhysicBody* bodyB = BodyOf(b);
    if (!bodyA || !bodyB || !bodyA->IsCollisionEnabled() || !bodyB->IsCollisionEnabled())
        return false;
    // Each body applies its own team relation, so the two questions can have different answers and
    // both must be yes.
    if (!TestTeamRelation(bodyA->GetTeam(), bodyB->GetTeam(), bodyA->GetTeamRelation()) ||
        !TestTeamRelation(bodyB->GetTeam(), bodyA->GetTeam(), bodyB->GetTeamRelation()))
        return false;
    // Without the slot rule, true can also be given for a hit volume's copy from the wrong tick.
    if (!complete)
        return true;
    return PassesSlotRule(*bodyA, *bodyB) && PassesSlotRule(*bodyB, *bodyA);
}
