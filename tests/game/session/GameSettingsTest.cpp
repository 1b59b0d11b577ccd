/*
 * Checks the session's settings record, its game mode lookups, the notification name table and the
 * network switches. The first three tests work on local values or pure lookups. The switches are
 * state shared by the whole process, so their test reads the defaults before it calls a setter and
 * puts them back at the end.
 */
#include "game/session/GameSettings.h"
#include "game/session/NetSwitches.h"
#include "tests/game/NameTableCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GameSettings, DefaultsAfterReset)
{
    // Each field gets a value other than its default first, so a field that Reset forgot would
    // show.
    SGameSettings settings;
    settings.gameMode = GAME_MODE_CTF;
    settings.matchParameter = 2;
    settings.hardcore = 1;
    settings.mainQuest = 3;
    settings.level = 9;
    settings.Reset();
    EXPECT_EQ(settings.gameMode, GAME_MODE_COOP);
    EXPECT_EQ(settings.matchParameter, 0);
    EXPECT_EQ(settings.hardcore, 0);
    EXPECT_EQ(settings.mainQuest, 0);
    EXPECT_EQ(settings.level, 1);
}

TEST(GameSettings, ModeTablesAreRangeChecked)
{
    struct SRow {
        std::int32_t mode;
        int players;
        int teams;
        const char* name;
    };
    // Modes outside the table, -1, 6 and 0x7FFFFFFF here, give no players, no teams and an empty
    // name. GAME_MODE_NONE also has an empty name but still counts one player.
    const SRow rows[] = {
        {GAME_MODE_NONE, 1, 0, ""},
        {GAME_MODE_COOP, 4, 0, "COOP"},
        {GAME_MODE_DEATHMATCH, 8, 0, "DEATHMATCH"},
        {GAME_MODE_TEAM_DEATHMATCH, 8, 2, "TEAM DEATHMATCH"},
        {GAME_MODE_KING_OF_JUVO, 8, 0, "KING OF JUVO"},
        {GAME_MODE_CTF, 8, 2, "CTF"},
        {-1, 0, 0, ""},
        {6, 0, 0, ""},
        {0x7FFFFFFF, 0, 0, ""},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mode);
        EXPECT_EQ(GetMaxPlayers(row.mode), row.players);
        EXPECT_EQ(GetTeamCount(row.mode), row.teams);
        EXPECT_EQ(std::string(GetGameModeName(row.mode)), row.name);
    }
}

TEST(GameSettings, NotificationNames)
{
    // The numbers are not contiguous: they go from 17 straight to 23, so a number cannot be taken
    // from a name's place in the list.
    GameTest::ExpectTable(
        {
            {"SECRET_FOUND", 1},     {"QUEST_ITEM_FOUND", 2},  {"HEALTH_INCR", 3},         {"HEALTH_DECR", 4},
            {"DAMAGE_INCR", 5},      {"DAMAGE_DECR", 6},       {"SPEED_INCR", 7},          {"SPEED_DECR", 8},
            {"ATTACK_RATE_INCR", 9}, {"ATTACK_RATE_DECR", 10}, {"ALLSTATS_INCR", 11},      {"EXTRA_LIFE", 12},
            {"INVENTORY_INCR", 13},  {"HEALTH_BUFF", 14},      {"DAMAGE_BUFF", 15},        {"SPEED_BUFF", 16},
            {"CRIT_BUFF", 17},       {"BUY_ITEM", 23},         {"NEWJUVO_UNLOCKED", 24},   {"RESURRECT_BY_ITEM", 25},
            {"RESURRECT_NOT_BY_ITEM", 26},
        },
        NotificationTypeFromName, 0, {"CRIT_DEBUFF", "18"});
}

// All but the online debug drawing start on; each setter reaches its own getter only.
TEST(NetSwitches, DefaultsAndIndependence)
{
    EXPECT_FALSE(IsDrawOnlineDebug());
    EXPECT_TRUE(IsClientPredictionEnabled());
    EXPECT_TRUE(IsClientExtrapolationEnabled());
    EXPECT_TRUE(IsLagCompensationEnabled());

    // Two switches are flipped while the other two must hold their defaults; then the other two
    // are flipped in turn.
    SetLagCompensationEnabled(false);
    SetDrawOnlineDebug(true);
    EXPECT_FALSE(IsLagCompensationEnabled());
    EXPECT_TRUE(IsDrawOnlineDebug());
    EXPECT_TRUE(IsClientPredictionEnabled());
    EXPECT_TRUE(IsClientExtrapolationEnabled());
    SetClientPredictionEnabled(false);
    SetClientExtrapolationEnabled(false);
    EXPECT_FALSE(IsClientPredictionEnabled());
    EXPECT_FALSE(IsClientExtrapolationEnabled());

    // Later tests in the same process, or a repeat of this one, rely on these defaults.
    SetLagCompensationEnabled(true);
    SetDrawOnlineDebug(false);
    SetClientPredictionEnabled(true);
    SetClientExtrapolationEnabled(true);
}

} // namespace
