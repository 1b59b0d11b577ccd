#pragma once
// Game-wide vocabulary: team codes and their masks, the name tables of team
// relations, factions and extrapolation modes, the four facing directions,
// and the movement helpers that turn directions, stick input and pushes into
// velocities.
//
// Yaw convention: a yaw t faces (sin t, 0, cos t), so yaw 0 faces +z and the
// yaw of a vector is atan2(x, z). Directions are indexed 0 (-z), 1 (+z),
// 2 (-x), 3 (+x); 5 means none.

#include "core/math/IntVector.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

#include <cstdint>

struct SPlayerInput;

// Team code: low four bits the kind (an EFaction), high four bits the player
// index of kind PLAYERS.
inline constexpr std::uint8_t TeamKindOf(std::uint8_t team) { return team & 0x0Fu; }
inline constexpr std::uint8_t TeamPlayerOf(std::uint8_t team) { return team >> 4; }

enum ETeamRelation : std::int32_t {
    TEAM_RELATION_ALL = 0,
    TEAM_RELATION_SAME = 1,
    TEAM_RELATION_OPPOSITE = 2,
};

enum EFaction : std::int32_t {
    FACTION_NEUTRAL = 0,
    FACTION_PLAYERS = 1,
    FACTION_ENEMIES = 2,
};

enum EExtrapolationMode : std::int32_t {
    EXTRAPOLATION_NORMAL = 0,
    EXTRAPOLATION_ROTATIVE = 1,
    EXTRAPOLATION_NORMAL_ROTATIVE = 2,
    EXTRAPOLATION_PROJECTILE = 3,
    EXTRAPOLATION_PROJECTILE_NO_COLLISION = 4,
    EXTRAPOLATION_RAY = 5,
};

inline constexpr std::int32_t kDirectionCount = 4;
inline constexpr std::int32_t kDirectionNone = 5;

// PLAYERS: the player's bit (index + 2), or every bit but bit 0 for all
// players; ENEMIES: bit 0; anything else: no bit.
std::uint32_t GetTeamMask(std::uint8_t team, bool allPlayers);
std::uint32_t GetOpposingTeamMask(std::uint8_t team, bool allPlayers);

// Exact, case-sensitive, first match; 0 with found false for an unknown or
// null name.
ETeamRelation TeamRelationFromName(const char* name, bool& found);
EFaction FactionFromName(const char* name, bool& found);
EExtrapolationMode ProjectileKindFromName(const char* name, bool& found);

// The table entries of a direction index. The index comes from the network
// and from spawn parameters: one outside 0-3 reads as 0.
const CVector3& GetDirectionVector(std::int32_t index);
const CIntVector3& GetDirectionIntVector(std::int32_t index);
const CQuaternion& GetDirectionRotation(std::int32_t index);
float GetDirectionYaw(std::int32_t index);

// The axis direction closest to the vector; ties and the zero vector go to
// the z axis, the zero vector to 0 (-z).
std::int32_t GetDominantDirection(const CVector3& direction);
const CVector3& GetDominantDirectionVector(const CVector3& direction);

// The fallback multiplier where a value is 0 or less.
float GetOneConstant();
// Seconds over which a yaw set with blending turns.
float GetYawBlendTime();

void ComputeMoveDirection(const CVector3& direction, float speed, std::int32_t& outIndex, float& outYaw,
                          CVector3& outVelocity);
// out = to - from; normalised, with true, when its length exceeds the
// threshold beyond the tolerance.
bool DirectionIfBeyond(const CVector3& from, const CVector3& to, float threshold, CVector3& out);
// The move stick beyond its dead zone as a world direction added to base.
bool StickToWorldDirection(const SPlayerInput& input, const CVector3& base, float fallbackYaw, float& outYaw,
                           CVector3& outVector);
// base + delta, shortened to max(|base|, minimum) when it is longer than both.
void LimitVectorLength(CVector3& out, const CVector3& delta, const CVector3& base, float minimumLength);
// The current angle moved towards the target along the shorter arc by at
// most a full turn times the fraction; in [0, 2pi).
float TurnAngleTowards(float target, float current, float stepFraction);

// Before the same bumper may throw the same entity again (server and client).
inline constexpr float BumperRepeatDelay = 0.1f;
// Horizontal push away from the source; false for a group that cannot move
// or a target on top of the source.
bool ComputeHorizontalPush(const CVector3& target, const CVector3& source, float speed, std::int32_t group,
                           CVector3& outVelocity);
bool ComputePushAlongYaw(float yaw, float speed, std::int32_t group, CVector3& outVelocity);
// Pull towards the source of targets inside its cone (any direction for a
// cone angle of 0 or below).
bool ComputeConePush(const CVector3& target, const CVector3& source, float sourceYaw, float speed, float coneAngle,
                     std::int32_t group, CVector3& outVelocity);
