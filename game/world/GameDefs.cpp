/*
 * Turns team codes, names, direction indices, stick input and push requests into masks, enum
 * values, table entries and velocities. The name lookups share one search whose array positions
 * are the enum values, and the direction getters share one constant table behind a range check.
 * The push helpers first ask whether the collision group can move and write the velocity just
 * before returning true, so a caller must test the result before using it.
 */
#include "game/world/GameDefs.h"

#include "core/math/MathUtils.h"
#include "game/session/PlayerInput.h"
#include "game/world/physics/CollisionGroup.h"

#include <cmath>
#include <cstring>

namespace {

// Movement amounts at or below this are stick noise.
constexpr float kStickDeadZone = 0.25f;

// The index of the match is the result, so each name array must list its names in the order of its
// enum. A match at 0 and a miss both return 0; found alone tells them apart.
template <std::size_t N> std::int32_t FindName(const char* const (&names)[N], const char* name, bool& found)
{
    found = false;
    if (!name)
        return 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (std::strcmp(names[i], name) == 0) {
            found = true;
            return static_cast<std::int32_t>(i);
        }
    }
    return 0;
}

constexpr const char* kTeamRelationNames[] = {"ALL", "SAME", "OPPOSITE"};
constexpr const char* kFactionNames[] = {"NEUTRAL", "PLAYERS", "ENEMIES"};
constexpr const char* kExtrapolationNames[] = {"NORMAL", "ROTATIVE", "NORMAL_ROTATIVE",
                                               "PROJECTILE", "PROJECTILE_NO_COLLISION", "RAY"};

struct SDirectionTables {
    CVector3 vectors[kDirectionCount] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
    CIntVector3 intVectors[kDirectionCount] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
    CQuaternion rotations[kDirectionCount];
    // Not the yaws of the rotations above: the two tables serve different users.
    float yaws[kDirectionCount] = {PI, 0.0f, -HALF_PI, HALF_PI};

    SDirectionTables()
    {
        rotations[1].FromEuler(DegToRad(180.0f), 0.0f, 0.0f);
        rotations[2].FromEuler(DegToRad(90.0f), 0.0f, 0.0f);
        rotations[3].FromEuler(DegToRad(-90.0f), 0.0f, 0.0f);
    }
};

const SDirectionTables& Directions()
{
    static const SDirectionTables tables;
    return tables;
}

std::int32_t DirectionSlot(std::int32_t index) { return index >= 0 && index < kDirectionCount ? index : 0; }

} // namespace

// Example: team 0x21 has kind 1 and player 2, so the mask is 1 << 4, or 16. Bit 1 belongs to no
// single player, since index 0 already gives bit 2.
std::uint32_t GetTeamMask(std::uint8_t team, bool allPlayers)
{
    switch (TeamKindOf(team)) {
    case FACTION_PLAYERS:
        return allPlayers ? ~1u : 1u << (TeamPlayerOf(team) + 2);
    case FACTION_ENEMIES:
        return 1u;
    default:
        return 0u;
    }
}

std::uint32_t GetOpposingTeamMask(std::uint8_t team, bool allPlayers) { return ~GetTeamMask(team, allPlayers); }

ETeamRelation TeamRelationFromName(const char* name, bool& found)
{
    return static_cast<ETeamRelation>(FindName(kTeamRelationNames, name, found));
}

EFaction FactionFromName(const char* name, bool& found)
{
    return static_cast<EFaction>(FindName(kFactionNames, name, found));
}

EExtrapolationMode ProjectileKindFromName(const char* name, bool& found)
{
    return static_cast<EExtrapolationMode>(FindName(kExtrapolationNames, name, found));
}

const CVector3& GetDirectionVector(std::int32_t index) { return Directions().vectors[DirectionSlot(index)]; }
const CIntVector3& GetDirectionIntVector(std::int32_t index) { return Directions().intVectors[DirectionSlot(index)]; }
const CQuaternion& GetDirectionRotation(std::int32_t index) { return Directions().rotations[DirectionSlot(index)]; }
float GetDirectionYaw(std::int32_t index) { return Directions().yaws[DirectionSlot(index)]; }

std::int32_t GetDominantDirection(const CVector3& direction)
{
    // Height is ignored: (2, 9, -1) gives 3 because |x| exceeds |z|.
    if (std::fabs(direction.z) < std::fabs(direction.x))
        return direction.x > 0.0f ? 3 : 2;
    return direction.z > 0.0f ? 1 : 0;
}

const CVector3& GetDominantDirectionVector(const CVector3& direction)
{
    return GetDirectionVector(GetDominantDirection(direction));
}

float GetOneConstant() { return 1.0f; }
float GetYawBlendTime() { return 0.3f; }

void ComputeMoveDirection(const CVector3& direction, float speed, std::int32_t& outIndex, float& outYaw,
                          CVector3& outVelocity)
{
    // Not normalised first: a direction of length 2 at speed 3 gives a velocity of length 6. The
    // yaw keeps the exact angle while the index snaps to an axis.
    outVelocity = direction * speed;
    outIndex = GetDominantDirection(direction);
    outYaw = std::atan2(direction.x, direction.z);
}

bool DirectionIfBeyond(const CVector3& from, const CVector3& to, float threshold, CVector3& out)
{
    // Written before the test, so on false the caller still gets the raw, unnormalised offset.
    out = to - from;
    const float length = out.Length();
    if (CompareFloats(length, threshold, GetEpsilon()) > 0) {
        out.ScaleInPlace(1.0f / length);
        return true;
    }
    return false;
}

bool StickToWorldDirection(const SPlayerInput& input, const CVector3& base, float fallbackYaw, float& outYaw,
                           CVector3& outVector)
{
    const float amount = input.GetMoveAmount();
    if (amount > kStickDeadZone) {
        const CVector3 turned = RotatedAroundY(CVector3::UNIT_Z, DegToRad(input.GetMoveAngle()));
        outYaw = std::atan2(turned.x, turned.z);
        // The vector is scaled by the stick amount, but the yaw comes from the stick alone and
        // ignores base.
        outVector = base + turned * amount;
        return true;
    }
    outYaw = fallbackYaw;
    outVector = base;
    return false;
}

void LimitVectorLength(CVector3& out, const CVector3& delta, const CVector3& base, float minimumLength)
{
    CVector3 sum = base + delta;
    const float length = sum.Length();
    const float baseLength = base.Length();
    // Passing the first test means length is above 0, so the division cannot be by zero. Example:
    // |base| 3, minimum 4 and a sum of length 5 give a factor of 0.8 and a length of 4.
    if (length > baseLength && length > minimumLength)
        sum.ScaleInPlace(MaxFloat(baseLength, minimumLength) / length);
    out = sum;
}

float TurnAngleTowards(float target, float current, float stepFraction)
{
    target = WrapAngle(target);
    current = WrapAngle(current);
    const float step = TWO_PI * stepFraction;
    // Both ways round are measured and the shorter wins. Example: target 0.1 and current 6.2 give
    // a of about 0.18 and b of 6.1, so the turn crosses zero upwards instead of going back 6.1.
    const float a = WrapAngle(target - current);
    const float b = WrapAngle(current - target);
    const float delta = std::fabs(b) < std::fabs(a) ? -b : a;
    if (delta > GetEpsilon())
        current = MinFloat(current + delta, current + step);
    else if (delta < -GetEpsilon())
        current = MaxFloat(current + delta, current - step);
    else
        current = target;
    return WrapAngle(current);
}

bool ComputeHorizontalPush(const CVector3& target, const CVector3& source, float speed, std::int32_t group,
                           CVector3& outVelocity)
{
    if (!IsMovableCollisionGroup(group))
        return false;
    CVector3 d = target - source;
    d.y = 0.0f;
    const float length = d.Length();
    if (CompareFloats(length, 0.0f, GetEpsilon()) == 0)
        return false;
    outVelocity = d * (speed / length);
    return true;
}

bool ComputePushAlongYaw(float yaw, float speed, std::int32_t group, CVector3& outVelocity)
{
    if (!IsMovableCollisionGroup(group))
        return false;
    outVelocity = RotatedAroundY(CVector3::UNIT_Z, yaw) * speed;
    return true;
}

bool ComputeConePush(const CVector3& target, const CVector3& source, float sourceYaw, float speed, float coneAngle,
                     std::int32_t group, CVector3& outVelocity)
{
    if (!IsMovableCollisionGroup(group))
        return false;
    // coneAngle is the full opening in radians: the equivalent of 90 degrees allows 45 to either
    // side, a cosine of about 0.707.
    const bool restricted = CompareFloats(coneAngle, 0.0f, GetEpsilon()) > 0;
    const float halfCosine = restricted ? std::cos(coneAngle * 0.5f) : 0.0f;
    CVector3 d = target - source;
    const float length = d.Length();
    if (CompareFloats(length, 0.0f, GetEpsilon()) == 0)
        return false;
    d.ScaleInPlace(1.0f / length);
    if (restricted) {
        // The facing is flat but d keeps its height, so a target well above or below can fall
        // outside the cone even when straight ahead.
        const CVector3 facing{std::sin(sourceYaw), 0.0f, std::cos(sourceYaw)};
        if (facing.Dot(d) < halfCosine - GetEpsilon())
            return false;
    }
    // d points from source to target, so the negative speed pulls the target back.
    outVelocity = d * -speed;
    return true;
}
