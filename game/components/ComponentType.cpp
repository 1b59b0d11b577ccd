/*
 * Maps component type ids to their data keys, their order keys and the base type of their family.
 * Both tables are indexed by the type id itself, so their rows must follow the order of the enum.
 * A new type needs a row in each table, and a case in ComponentFamilyBaseType if it belongs to the
 * BRAIN or USABLE family. Ids and names that are not known get a fallback value rather than an
 * error.
 */
#include "game/components/ComponentType.h"
#include "game/components/ComponentTypeName.h"

#include <cstring>

namespace {

// Names are matched letter for letter, so a key must keep the exact spelling the data uses. A row
// too few would still compile but leave a null pointer at the end, which the strcmp in
// ComponentTypeFromName would then read.
constexpr const char* kComponentKeys[COMPONENT_TYPE_COUNT] = {
    "NULL",
    "LIFE_TIME",
    "VISUALIZATION",
    "VISUALIZATION_EDITOR",
    "FOCUS_POINT",
    "BRAIN",
    "BRAIN_COMPOUND",
    "BRAIN_PLAYER",
    "BRAIN_CHASE_ENEMY",
    "BRAIN_SHOOT_ENEMY",
    "BRAIN_LASER_TOWER",
    "BRAIN_ROTATIVE_TOWER",
    "BRAIN_CANNON",
    "BRAIN_SPIKES_BLOCK",
    "BRAIN_SPIKES",
    "BRAIN_DAMAGERAY",
    "BRAIN_TOTEMSLOW",
    "PHYSIC",
    "RAY",
    "ACTION_ON_COLLISION",
    "ACTION_ON_EVENT",
    "SPAWN_ON_DEATH",
    "SPAWN_ON_DESTROY",
    "SPAWN_ON_CREATE",
    "DAMAGE",
    "TAKE_DAMAGE",
    "ANIMATION",
    "LIGHT",
    "DOOR",
    "NAVIGATION",
    "SHOOT",
    "ATTACK",
    "INVENTORY",
    "PICKUP",
    "STATS",
    "SHOOTINFO",
    "BRAIN_SHOOTSEEK",
    "BRAIN_ORBIT",
    "BRAIN_SHOOTBOOMERANG",
    "BRAIN_CIRCLE",
    "BRAIN_FOLLOWER",
    "FX",
    "PLAYER_CIRCLE",
    "OFFSCREEN_ARROW",
    "QUESTGIVER",
    "CAST",
    "LEVEL",
    "BRAIN_GOTOENTITY",
    "BRAIN_WALL_BOUNCE",
    "EFFECTAREA",
    "AMBUSH",
    "USABLE",
    "USABLE_COMPOUND",
    "USABLE_DROP",
    "USABLE_ANIM",
    "USABLE_DRAG",
    "BRAIN_ATTACK_ENEMY",
    "BRAIN_COMPOUND_BASICENEMY",
    "BRAIN_BEHAVIOUR_TREE",
    "BRAIN_ACTION_TREE",
    "DIALOG",
    "UPDATEMINIMAP",
    "BRAIN_IDLE",
    "TRIGGER",
    "SHOCKWAVE",
    "TRAIL",
    "INVULNERABLE_AURA",
    "PLAYER_GUI",
    "VAMPIRISM",
    "USABLE_BUFF",
    "USABLE_SKILL",
    "USABLE_VENDOR",
    "CUSTOMIZATION",
    "PLAYERSPAWN",
    "SPAWNER",
    "BUFFS",
    "BRAIN_FLAG",
    "BRAIN_KOHTOKEN",
    "LAG_COMPESATION",
    "USABLE_PHYSIC_DISABLE",
    "AUDIO",
    "USABLE_EVENT",
    "ELECTRIC_FENCE",
    "USABLE_WORLD_EVENT",
    "USABLE_DOOR",
    "AUTOMATIC_DOOR",
    "USABLE_LIGHT",
    "USABLE_ALTAR_GOD",
    "USABLE_RESURRECT",
    "SHOP",
    "TAVORAK",
    "SNAKE",
    "BUMPER",
    "ACCELERATOR",
    "MAGNET",
    "SYNCHRONIZATION",
    "ENERGYBALL",
    "LEVEL_STATS",
    "LOA",
    "SPECIAL_ENEMY",
    "ACTION_IF_PERSISTENT_EVENT",
    "INCREASING_AREA",
};

// Holds each number from 1 to 102 once, so no two types tie. Row and column give the id: STATS is
// id 34, the fifth entry of the row 30..39, and has key 10. A new type needs a number not yet
// taken.
constexpr std::int32_t kComponentOrderKeys[COMPONENT_TYPE_COUNT] = {
    102, 1, 42, 43, 44, 21, 22, 23, 26, 27, // 0..9
    28, 29, 30, 31, 32, 33, 34, 3, 4, 15, // 10..19
    11, 38, 39, 40, 16, 17, 20, 45, 18, 35, // 20..29
    37, 36, 14, 41, 10, 49, 50, 51, 52, 53, // 30..39
    54, 46, 47, 48, 55, 56, 57, 58, 59, 60, // 40..49
    61, 62, 63, 64, 65, 66, 67, 68, 24, 25, // 50..59
    69, 70, 71, 72, 73, 74, 75, 76, 77, 78, // 60..69
    79, 80, 81, 82, 83, 84, 85, 86, 101, 87, // 70..79
    88, 89, 90, 91, 92, 19, 93, 94, 95, 96, // 80..89
    97, 13, 5, 6, 7, 2, 9, 98, 99, 12, // 90..99
    100, 8, // 100..101
};

} // namespace

EComponentType ComponentTypeFromName(const char* name)
{
    if (!name)
        return COMPONENT_NULL;
    for (std::int32_t i = 0; i < COMPONENT_TYPE_COUNT; ++i) {
        if (std::strcmp(name, kComponentKeys[i]) == 0)
            return static_cast<EComponentType>(i);
    }
    // An unknown name gives the same result as the key "NULL" itself, so a caller cannot tell the
    // two apart.
    return COMPONENT_NULL;
}

const char* ComponentTypeName(std::int32_t type)
{
    return type >= 0 && type < COMPONENT_TYPE_COUNT ? kComponentKeys[type] : kComponentKeys[COMPONENT_NULL];
}

std::int32_t ComponentTypeOrderKey(std::int32_t type)
{
    // An id outside the table gets 103, one above the largest key in it, which belongs to
    // COMPONENT_NULL.
    return type >= 0 && type < COMPONENT_TYPE_COUNT ? kComponentOrderKeys[type] : COMPONENT_TYPE_COUNT + 1;
}

// The members are listed one by one because their ids are not contiguous: BRAIN_TOTEMSLOW is 16
// and BRAIN_SHOOTSEEK is 36, with other types between them. A range test would therefore take in
// strangers.
EComponentType ComponentFamilyBaseType(std::int32_t type)
{
    switch (type) {
    case COMPONENT_BRAIN:
    case COMPONENT_BRAIN_COMPOUND:
    case COMPONENT_BRAIN_PLAYER:
    case COMPONENT_BRAIN_CHASE_ENEMY:
    case COMPONENT_BRAIN_SHOOT_ENEMY:
    case COMPONENT_BRAIN_LASER_TOWER:
    case COMPONENT_BRAIN_ROTATIVE_TOWER:
    case COMPONENT_BRAIN_CANNON:
    case COMPONENT_BRAIN_SPIKES_BLOCK:
    case COMPONENT_BRAIN_SPIKES:
    case COMPONENT_BRAIN_DAMAGERAY:
    case COMPONENT_BRAIN_TOTEMSLOW:
    case COMPONENT_BRAIN_SHOOTSEEK:
    case COMPONENT_BRAIN_ORBIT:
    case COMPONENT_BRAIN_SHOOTBOOMERANG:
    case COMPONENT_BRAIN_CIRCLE:
    case COMPONENT_BRAIN_FOLLOWER:
    case COMPONENT_BRAIN_GOTOENTITY:
    case COMPONENT_BRAIN_WALL_BOUNCE:
    case COMPONENT_BRAIN_ATTACK_ENEMY:
    case COMPONENT_BRAIN_COMPOUND_BASICENEMY:
    case COMPONENT_BRAIN_BEHAVIOUR_TREE:
    case COMPONENT_BRAIN_ACTION_TREE:
    case COMPONENT_BRAIN_IDLE:
    case COMPONENT_BRAIN_FLAG:
    case COMPONENT_BRAIN_KOHTOKEN:
        return COMPONENT_BRAIN;
    case COMPONENT_USABLE:
    case COMPONENT_USABLE_COMPOUND:
    case COMPONENT_USABLE_DROP:
    case COMPONENT_USABLE_ANIM:
    case COMPONENT_USABLE_DRAG:
    case COMPONENT_USABLE_BUFF:
    case COMPONENT_USABLE_SKILL:
    case COMPONENT_USABLE_VENDOR:
    case COMPONENT_USABLE_PHYSIC_DISABLE:
    case COMPONENT_USABLE_EVENT:
    case COMPONENT_USABLE_WORLD_EVENT:
    case COMPONENT_USABLE_DOOR:
    case COMPONENT_USABLE_LIGHT:
    case COMPONENT_USABLE_ALTAR_GOD:
    case COMPONENT_USABLE_RESURRECT:
        return COMPONENT_USABLE;
    default:
        // A type outside both families is its own base. An id outside the enum also comes back
        // unchanged, unlike in ComponentTypeName, so the caller must check the range if it
        // matters.
        return static_cast<EComponentType>(type);
    }
}
