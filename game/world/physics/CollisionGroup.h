#pragma once
// Collision groups: their filter bits and masks, the per-group properties that
// gameplay asks about, and the one pair test that decides at every stage of the
// physics pipeline (broadphase, narrowphase, solver, contact reports) whether
// two bodies interact.

#include <cstdint>

struct btBroadphaseProxy;

enum ECollisionGroup : std::int32_t {
    COLLISION_GROUP_CHARACTERS = 0,
    COLLISION_GROUP_STATIC_GROUND = 1,
    COLLISION_GROUP_STATIC_WALL = 2,
    COLLISION_GROUP_STATIC_HOLE = 3,
    COLLISION_GROUP_STATIC = 4,
    COLLISION_GROUP_STATIC_BIG = 5,
    COLLISION_GROUP_PROJECTILES = 6,
    COLLISION_GROUP_ATTACKS = 7,
    COLLISION_GROUP_DYNAMIC_SMALL = 8,
    COLLISION_GROUP_DYNAMIC_BIG = 9,
    COLLISION_GROUP_TRIGGERS = 10,
    COLLISION_GROUP_EXPLOSION = 11,
    COLLISION_GROUP_DEBRIS = 12,
    COLLISION_GROUP_SNAKE = 13,
    COLLISION_GROUP_HIT_VOLUME = 14,
    COLLISION_GROUP_LOCK_USABLE = 15,
    COLLISION_GROUP_ORBIT_PROJECTILE = 16,
    COLLISION_GROUP_PROJECTILE_DEBRIS = 17,
    COLLISION_GROUP_PORTAL = 18,
    COLLISION_GROUP_COUNT = 19,
};

// Exact and case-sensitive, first match wins; DYNAMIC_BIG (9) with found
// false for a null or unknown name.
ECollisionGroup CollisionGroupFromName(const char* name, bool& found);
// Null outside 0-18.
const char* GetCollisionGroupName(std::int32_t group);

// Groups outside 0-18 give 0 bits, an empty mask and false properties.
std::uint16_t CollisionFilterGroupOf(std::int32_t group);
std::uint16_t CollisionFilterMaskOf(std::int32_t group);
bool IsStaticCollisionGroup(std::int32_t group);
bool IsBigCollisionGroup(std::int32_t group);
bool IsActorCollisionGroup(std::int32_t group);
bool IsCharacterCollisionGroup(std::int32_t group);
bool IsMovableCollisionGroup(std::int32_t group);
// The damage-source bit: 1 contact, 2 projectile, 4 attack, 8 explosion, 0 never.
std::int32_t GetCollisionCategory(std::int32_t group);

// Whether the two proxies' bodies may interact: filter bits both ways, both
// bodies present with collision on, the team test both ways and, when
// complete, the lag-compensation slot rule of hit volumes.
bool CollisionFilterPass(const btBroadphaseProxy* a, const btBroadphaseProxy* b, bool complete);
