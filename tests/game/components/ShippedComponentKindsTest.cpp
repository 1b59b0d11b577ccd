// The component kinds the shipped archetypes use: every name is one the game
// knows, and the kinds the levels rely on stay in use; the test's output
// says how many of the kinds that makes.

#include "game/components/ComponentType.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// Every *COMPONENT "NAME" of the shipped archetypes, sub-components included.
std::set<std::string> ShippedComponentNames()
{
    std::set<std::string> names;
    const std::string key = "*COMPONENT \"";
    for (const auto& entry : std::filesystem::directory_iterator(std::string(FJT_SOURCE_DIR) + "/data/Archetypes")) {
        if (entry.path().extension() != ".def")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        for (std::size_t at = all.find(key); at != std::string::npos; at = all.find(key, at + 1)) {
            const std::size_t begin = at + key.size();
            const std::size_t end = all.find('"', begin);
            if (end != std::string::npos)
                names.insert(all.substr(begin, end - begin));
        }
    }
    return names;
}

TEST(ShippedComponentKinds, EveryNameIsAKindAndTheKindsTheLevelsNeedStayUsed)
{
    const std::set<std::string> used = ShippedComponentNames();
    for (const std::string& name : used)
        EXPECT_NE(ComponentTypeFromName(name.c_str()), COMPONENT_NULL) << "\"" << name << "\" is no component kind";
    // What the shipped levels are played with: actors, shots, doors, chests,
    // pickups, spawners, shops, the player's avatar and its HUD.
    for (const char* needed :
         {"ACTION_ON_COLLISION", "ACTION_ON_EVENT", "ANIMATION", "ATTACK", "AUTOMATIC_DOOR", "BRAIN_ACTION_TREE",
          "BRAIN_ATTACK_ENEMY", "BRAIN_BEHAVIOUR_TREE", "BRAIN_CHASE_ENEMY", "BRAIN_COMPOUND_BASICENEMY",
          "BRAIN_GOTOENTITY", "BRAIN_IDLE", "BRAIN_ORBIT", "BRAIN_PLAYER", "BUFFS", "CAST", "CUSTOMIZATION", "DAMAGE",
          "DOOR", "FOCUS_POINT", "INVENTORY", "LAG_COMPESATION", "LEVEL", "LEVEL_STATS", "LIFE_TIME", "LOA",
          "NAVIGATION", "OFFSCREEN_ARROW", "PHYSIC", "PICKUP", "PLAYERSPAWN", "PLAYER_CIRCLE", "PLAYER_GUI", "SHOOT",
          "SHOOTINFO", "SHOP", "SPAWNER", "SPAWN_ON_DEATH", "SPECIAL_ENEMY", "STATS", "TAKE_DAMAGE", "TAVORAK",
          "USABLE_ANIM", "USABLE_COMPOUND", "USABLE_DOOR", "USABLE_DROP", "USABLE_RESURRECT"})
        EXPECT_TRUE(used.contains(needed)) << needed << " is no longer in any shipped archetype";
    ::testing::Test::RecordProperty("kinds_used", static_cast<int>(used.size()));
    std::printf("%zu of %d component kinds are in shipped archetypes\n", used.size(),
                static_cast<int>(COMPONENT_TYPE_COUNT));
}

} // namespace
