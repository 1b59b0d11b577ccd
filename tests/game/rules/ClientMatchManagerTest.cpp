/*
 * Feeds hand-built snapshots and byte records to a client match manager and checks what it
 * reports, draws and stores. The fixture wires the manager to fakes: one client supplies the local
 * slot and colour-blind setting, while a drawer and the links object record texts, arrows, minimap
 * markers and profile saves. State enters through Apply, UpdateTimer and Read; Layout then places
 * arrows and markers, and the Hide calls draw when given false. Since arrows come into being in
 * Layout, a test that looks at them must apply an arena snapshot and lay it out first. The last
 * test runs the same steps with no links at all.
 */
#include "game/rules/ClientMatchManager.h"

#include "engine/resources/RecordIo.h"
#include "game/rules/RecordingMatchLinks.h"
#include "game/rules/MatchManager.h"
#include "game/rules/RulesWorldLinks.h"
#include "game/session/Client.h"
#include "game/session/GameSettings.h"
#include "game/session/TeamColours.h"
#include "game/session/VectorPacking.h"
#include "tests/support/NullDbgDraw.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Stands in for the game session. Only the two public fields vary between tests; the other answers
// are fixed at running, in game and not typing, so they cannot change a result.
class CFakeClient final : public IClient {
public:
    std::uint8_t GetLocalPlayerIndex() const override { return localIndex; }
    bool IsPaused() const override { return false; }
    bool IsInGame() const override { return true; }
    bool IsConsoleTyping() const override { return false; }
    bool IsColorBlindMode() const override { return colourBlind; }
    void FinishLevelLoad() override {}
    void FinishLevelLoadAlt() override {}
    void HandleDialogAction(std::int32_t, std::int32_t) override {}

    // Slot of the local player, 0 to 7. Tests also use 255 for a client that has no slot of its
    // own.
    std::uint8_t localIndex = 0;
    bool colourBlind = false;
};

// Keeps the text of each DrawText call in call order, so a test can check both the wording and the
// sequence of HUD lines. Position, size and colour are dropped.
class CRecordingDrawer final : public TestSupport::CNullDbgDraw {
public:
    void DrawText(const CVector2&, float, const CColor&, int, const char* format, ...) override
    {
        va_list arguments;
        va_start(arguments, format);
        // The text is formatted here and stored as a string because the variable arguments are
        // valid only during this call. va_end must still follow before the function returns.
        texts.push_back(TestSupport::FormatDbgText(format, arguments));
        va_end(arguments);
    }

    std::vector<std::string> texts;
};

// Exact comparison of all four channels, alpha included, with no tolerance. It suits colours that
// come from the same table or function, not blended ones.
bool SameColour(const CColor& a, const CColor& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Appends the low byte first: 0x1234 becomes 34 12. Negative scores arrive here already cast to
// unsigned, so -3 is 0xFFFD and goes out as FD FF, which reads back as -3 in 16 signed bits.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

class ClientMatchTest : public ::testing::Test {
protected:
    ClientMatchTest()
    {
        // The manager already holds the address of links when this body runs, so it sees these
        // pointers through links on later calls. A test may change or null them at any time.
        links.client = &client;
        links.drawer = &drawer;
    }

    // A snapshot of the given mode; each player gets an avatar, a team and a position.
    struct SPlayer {
        // Slot 0 to 7. It also sets the position and scores in Apply, so values seen in a test can
        // be traced back to their player.
        int slot;
        std::uint8_t team;
        // Entity id of the player's avatar. 0xFFFF means no avatar, while 0 is an ordinary id.
        std::uint16_t avatar;
        std::uint8_t flags;
    };
    // Builds a complete new snapshot on each call, so players left out of the list are gone from
    // the match afterwards. Slot 5 gets score1 15, score3 105 and position (10, 0, -4). The ASSERT
    // inside leaves only this helper when it fails: the snapshot is then not applied, but the
    // calling test carries on.
    void Apply(std::uint8_t mode, const std::vector<SPlayer>& players)
    {
        CSnapshot snapshot;
        SSnapshotHeader header;
        header.gameMode = mode;
        header.matchPhase = MATCH_PHASE_RUNNING;
        snapshot.SetHeader(header);
        for (const SPlayer& player : players) {
            SNetOwnerEntry owner;
            owner.team = player.team;
            owner.entityId = player.avatar;
            owner.flags = player.flags;
            owner.score1 = static_cast<std::int16_t>(10 + player.slot);
            owner.score3 = static_cast<std::int16_t>(100 + player.slot);
            PackVector3Short(CVector3(2.0f * player.slot, 0.0f, -4.0f), owner.position);
            ASSERT_TRUE(snapshot.SetPlayerEntry(player.slot, u"Player", owner));
        }
        match.ApplySnapshot(snapshot);
    }

    // Each call starts a fresh reader at the first byte, the record type. The result is the
    // manager's own verdict on the record, so tests can expect either true or false.
    bool Read(const std::vector<std::uint8_t>& bytes)
    {
        Engine::CRecordReader reader(bytes.data(), bytes.size());
        return match.ReadMatchState(reader);
    }

    CFakeClient client;
    CRecordingDrawer drawer;
    // Declared before match because match takes its address. Members are destroyed in reverse
    // order, so the links, client and drawer all outlive the manager.
    CRecordingClientMatchLinks links;
    CClientMatchManager match{&links};
};

std::vector<std::uint8_t> ScoresRecord(std::int16_t base)
{
    // The braces make a vector of one byte holding the record type, not a vector of that length.
    // The scores follow grouped by value, with all slots of the first value before the second.
    // With base -3, the second value of slot 0 is -3 + 1 * 8 + 0 = 5, so each cell has its own
    // number and a swapped row or column shows up.
    std::vector<std::uint8_t> bytes{MATCH_STATE_SCORES};
    for (int value = 0; value < CClientMatchManager::kScoreValues; ++value)
        for (int slot = 0; slot < CClientMatchManager::kSlots; ++slot)
            Put16(bytes, static_cast<std::uint16_t>(base + value * 8 + slot));
    return bytes;
}

// Written with the server's own record writer.
std::vector<std::uint8_t> StatisticsRecord(const std::uint32_t (&scores)[CClientMatchManager::kSlots])
{
    // The buffer has the full message size from the start, and each slot's counters are written in
    // place at 1 + slot * kSize, past the type byte. Shots and distance are filler, the same for
    // all slots; only the score differs.
    std::vector<std::uint8_t> bytes(CMatchManager::kStatisticsMessageSize);
    bytes[0] = MATCH_STATE_LEVEL_STATISTICS;
    for (int slot = 0; slot < CClientMatchManager::kSlots; ++slot) {
        SScoreCounters counters;
        counters.shots = 7;
        counters.distance = 3.5f;
        counters.score = scores[slot];
        counters.Write(bytes.data() + 1 + slot * SScoreCounters::kSize);
    }
    return bytes;
}

// The table pins the order of the decisions. In coop the team is ignored and a valid index gets
// its slot colour. In arena modes the index is compared with the local slot before teams are: the
// "own" case passes team 2 although the local player is in team 1, and still gets the slot colour.
// Indices outside 0 to 7 are neutral and not friendly in both kinds of mode.
TEST_F(ClientMatchTest, PlayerColoursByModeRelationAndIndex)
{
    enum class E { Slot, Ally, Enemy, Neutral };
    struct SCase {
        const char* name;
        std::uint8_t mode;
        bool colourBlind;
        int index;
        std::uint8_t team;
        E expected;
        bool friendly;
    };
    // The local player is slot 2 of team 1.
    const SCase cases[] = {
        {"coop own table", GAME_MODE_COOP, false, 3, 2, E::Slot, true},
        {"coop last slot", GAME_MODE_COOP, true, 7, 9, E::Slot, true},
        {"coop index 8", GAME_MODE_COOP, false, 8, 1, E::Neutral, false},
        {"coop none", GAME_MODE_COOP, false, 255, 1, E::Neutral, false},
        {"negative", GAME_MODE_TEAM_DEATHMATCH, false, -1, 1, E::Neutral, false},
        {"own", GAME_MODE_TEAM_DEATHMATCH, false, 2, 2, E::Slot, true},
        {"ally", GAME_MODE_TEAM_DEATHMATCH, false, 5, 1, E::Ally, true},
        {"enemy", GAME_MODE_TEAM_DEATHMATCH, false, 7, 2, E::Enemy, false},
        {"teamless is a friend", GAME_MODE_TEAM_DEATHMATCH, false, 4, 0, E::Ally, true},
        {"ally colour-blind", GAME_MODE_TEAM_DEATHMATCH, true, 5, 1, E::Ally, true},
        {"enemy colour-blind", GAME_MODE_DEATHMATCH, true, 7, 3, E::Enemy, false},
        {"arena index 8", GAME_MODE_DEATHMATCH, false, 8, 3, E::Neutral, false},
        {"arena none", GAME_MODE_DEATHMATCH, false, 255, 3, E::Neutral, false},
    };
    client.localIndex = 2;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        client.colourBlind = c.colourBlind;
        // Only the local player is in the snapshot. The index and team being coloured come from
        // the arguments, so the other slots need no entry.
        Apply(c.mode, {{2, 1, 40, 0}});
        CColor expected = CClientMatchManager::GetNeutralColour();
        if (c.expected == E::Slot)
            expected = CClientMatchManager::GetSlotColour(c.index);
        else if (c.expected == E::Ally)
            expected = GetAllyColour(c.colourBlind);
        else if (c.expected == E::Enemy)
            expected = GetEnemyColour(c.colourBlind);
        // Starts as the opposite of the expected answer, so the check fails if the call leaves the
        // flag untouched.
        bool friendly = !c.friendly;
        EXPECT_TRUE(SameColour(match.GetPlayerColour(c.index, c.team, &friendly), expected));
        EXPECT_EQ(friendly, c.friendly);
        EXPECT_TRUE(SameColour(match.GetPlayerColour(c.index, c.team), expected));
    }
}

// Colours are compared by their dominant channel rather than by exact values, so shades can be
// tuned as long as ally and enemy stay apart and the colour-blind setting changes both.
TEST(TeamColoursTest, ColourBlindPairDiffersAndEachPairIsDistinct)
{
    for (const bool blind : {false, true})
        EXPECT_FALSE(SameColour(GetAllyColour(blind), GetEnemyColour(blind)));
    EXPECT_FALSE(SameColour(GetAllyColour(false), GetAllyColour(true)));
    EXPECT_FALSE(SameColour(GetEnemyColour(false), GetEnemyColour(true)));
    // Green against red; blue against orange.
    EXPECT_GT(GetAllyColour(false).g, GetAllyColour(false).r);
    EXPECT_GT(GetEnemyColour(false).r, GetEnemyColour(false).g);
    EXPECT_GT(GetAllyColour(true).b, GetAllyColour(true).r);
    EXPECT_GT(GetEnemyColour(true).r, GetEnemyColour(true).b);
}

TEST_F(ClientMatchTest, PlayerCountTakesOnlyEntriesWithAnAvatar)
{
    EXPECT_EQ(match.GetPlayerCount(), 0);
    Apply(GAME_MODE_COOP, {});
    EXPECT_EQ(match.GetPlayerCount(), 0);
    // Slot 0 has an entry but no avatar, so only slot 3 counts.
    Apply(GAME_MODE_COOP, {{0, 0, 0xFFFF, 0}, {3, 0, 12, 0}});
    EXPECT_EQ(match.GetPlayerCount(), 1);
    // Slot 7 is dead and has entity id 0, yet it counts: neither the dead flag nor a zero id means
    // the player is absent.
    Apply(GAME_MODE_COOP, {{0, 0, 11, 0}, {3, 0, 12, 0}, {7, 0, 0, SNetOwnerEntry::kFlagDead}});
    EXPECT_EQ(match.GetPlayerCount(), 3);
    // A later snapshot without a player drops it.
    Apply(GAME_MODE_COOP, {{3, 0, 12, 0}});
    EXPECT_EQ(match.GetPlayerCount(), 1);
    match.Clear();
    EXPECT_EQ(match.GetPlayerCount(), 0);
}

TEST_F(ClientMatchTest, HeaderGivesModePhaseAndEntriesTheScores)
{
    Apply(GAME_MODE_CTF, {{4, 2, 30, 0}});
    EXPECT_EQ(match.GetMatchMode(), GAME_MODE_CTF);
    EXPECT_EQ(match.GetMatchPhase(), MATCH_PHASE_RUNNING);
    EXPECT_TRUE(match.IsArenaMode());
    // Apply gives slot 4 a score1 of 10 + 4 and a score3 of 100 + 4, which come back as kills and
    // points.
    EXPECT_EQ(match.GetScore(MATCH_SCORE_KILLS, 4), 14);
    EXPECT_EQ(match.GetScore(MATCH_SCORE_POINTS, 4), 104);
    // Score selectors start at 1, so 0 and 5 lie just outside the range, as slots -1 and 8 do.
    // Such reads give 0 instead of touching the table. The first element spells out std::pair so
    // that the braced ones after it take the same type.
    for (const auto& [value, slot] : {std::pair{0, 4}, {5, 4}, {1, -1}, {1, 8}})
        EXPECT_EQ(match.GetScore(value, slot), 0);
    Apply(GAME_MODE_COOP, {});
    EXPECT_FALSE(match.IsArenaMode());
}

TEST_F(ClientMatchTest, CountdownRunsOnlyWhileTheHeaderFlagIsSet)
{
    SSnapshotHeader header;
    // A time without the flag must have no effect: the timer stays stopped and reports 0 seconds,
    // not 3.
    header.countdownMs = 2500;
    match.UpdateTimer(header);
    EXPECT_FALSE(match.IsTimerRunning());
    EXPECT_EQ(match.GetTimerSecondsLeft(), 0u);

    // A second flag is set as well, so the countdown bit has to be tested by mask and not by
    // comparing the whole field.
    header.flags = SSnapshotHeader::kFlagCountdown | SSnapshotHeader::kFlagPause;
    match.UpdateTimer(header);
    EXPECT_TRUE(match.IsTimerRunning());
    // Seconds are rounded up: 2500 ms shows 3, and after one second the remaining 1500 ms shows 2.
    EXPECT_EQ(match.GetTimerSecondsLeft(), 3u);
    match.Update(1.0f);
    EXPECT_EQ(match.GetTimerSecondsLeft(), 2u);
    // Five seconds are more than what is left, so the time stops at 0 instead of wrapping. The
    // timer still counts as running, because only a header without the flag ends it.
    match.Update(5.0f);
    EXPECT_EQ(match.GetTimerSecondsLeft(), 0u);
    EXPECT_TRUE(match.IsTimerRunning());

    header.flags = 0;
    match.UpdateTimer(header);
    EXPECT_FALSE(match.IsTimerRunning());
}

TEST_F(ClientMatchTest, RenderStepsDrawOnlyInArenaModesAndNeverWhileRogueLike)
{
    struct SCase {
        std::uint8_t mode;
        bool rogueLike;
        bool draws;
    };
    const SCase cases[] = {
        {GAME_MODE_TEAM_DEATHMATCH, false, true}, {GAME_MODE_TEAM_DEATHMATCH, true, false},
        {GAME_MODE_DEATHMATCH, true, false},      {GAME_MODE_COOP, false, false},
        {GAME_MODE_COOP, true, false},            {GAME_MODE_NONE, false, false},
    };
    SSnapshotHeader header;
    header.flags = SSnapshotHeader::kFlagCountdown;
    header.countdownMs = 4000;
    for (const SCase& c : cases) {
        // The mode is widened to int because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << int{c.mode} << " rogue-like " << c.rogueLike);
        Apply(c.mode, {{0, 1, 10, 0}, {1, 2, 11, 0}, {5, 1, 12, 0}});
        match.UpdateTimer(header);
        match.Layout(1.0f / 30.0f, 0.5f);
        // Drops the lines of the previous case, so the counts below belong to this one alone.
        drawer.texts.clear();
        int arrowDraws = 0;
        // Arrows live on from case to case and their draw counters keep growing. Subtracting the
        // totals before the calls and adding them afterwards leaves only the draws of this case.
        for (const CRecordingMatchArrow* arrow : links.arrows)
            arrowDraws -= arrow->draws;
        // Despite their names these calls draw when given false, and true suppresses the drawing.
        // Their order fixes the order of the texts: the countdown comes from HideTimer, ahead of
        // the rows from HideHUD.
        match.HideRows(c.rogueLike);
        match.HideTimer(c.rogueLike);
        match.HideHUD(c.rogueLike);
        for (const CRecordingMatchArrow* arrow : links.arrows)
            arrowDraws += arrow->draws;
        if (!c.draws) {
            EXPECT_TRUE(drawer.texts.empty());
            EXPECT_EQ(arrowDraws, 0);
            continue;
        }
        // The total equals the number of slots although only three players are present, so draw
        // calls are not limited to arrows with a target.
        EXPECT_EQ(arrowDraws, CClientMatchManager::kSlots);
        // The countdown, three player rows, then the two teams.
        ASSERT_EQ(drawer.texts.size(), 6u);
        EXPECT_EQ(drawer.texts[0], "4");
        // A row holds the name, kills / deaths and points. Slot 0 has 10 kills and 100 points;
        // deaths were never set and stay 0.
        EXPECT_EQ(drawer.texts[1], "Player  10 / 0  100");
        EXPECT_EQ(drawer.texts[3], "Player  15 / 0  105");
        // Team rows add up the points of their members: slots 0 and 5 give 100 + 105 = 205, and
        // slot 1 alone gives 101.
        EXPECT_EQ(drawer.texts[4], "TEAM 1  205");
        EXPECT_EQ(drawer.texts[5], "TEAM 2  101");
    }
}

TEST_F(ClientMatchTest, DeathmatchShowsNoTeamRowsAndNoTimerWithoutCountdown)
{
    Apply(GAME_MODE_DEATHMATCH, {{0, 1, 10, 0}, {1, 2, 11, 0}});
    match.HideTimer(false);
    match.HideHUD(false);
    // One row for each of the two players. Their teams differ, but deathmatch adds no team totals,
    // and without a countdown HideTimer adds no line.
    EXPECT_EQ(drawer.texts.size(), 2u);
    links.drawer = nullptr; // no HUD: nothing to draw on, nothing breaks
    match.HideHUD(false);
    match.HideTimer(false);
    match.HideRows(false);
}

TEST_F(ClientMatchTest, ArenaMarkersAndArrowsFollowOtherLivingPlayers)
{
    client.localIndex = 0;
    // Each entry but slot 1 has one reason to be left out: slot 0 is the local player, 2 is dead,
    // 3 has no avatar and 6 is hidden.
    Apply(GAME_MODE_DEATHMATCH, {{0, 1, 10, 0},
                                 {1, 2, 11, 0},
                                 {2, 3, 12, SNetOwnerEntry::kFlagDead},
                                 {3, 4, 0xFFFF, 0},
                                 {6, 7, 13, SNetOwnerEntry::kFlagHidden}});
    match.Layout(0.01f, 0.25f);
    ASSERT_EQ(links.arrows.size(), static_cast<std::size_t>(CClientMatchManager::kSlots));
    for (int slot = 0; slot < CClientMatchManager::kSlots; ++slot) {
        const CRecordingMatchArrow& arrow = *links.arrows[slot];
        EXPECT_EQ(arrow.ownerData, slot);
        EXPECT_EQ(arrow.computations, 1);
        EXPECT_EQ(arrow.interpolations, 1);
        // All eight arrows are computed and interpolated once, even those of empty slots; having a
        // target is what sets slot 1 apart.
        EXPECT_EQ(arrow.hasTarget, slot == 1) << slot;
    }
    // The position survives packing into the snapshot and back: Apply placed slot 1 at x = 2 * 1
    // and z = -4.
    EXPECT_FLOAT_EQ(links.arrows[1]->target.x, 2.0f);
    EXPECT_FLOAT_EQ(links.arrows[1]->target.z, -4.0f);
    EXPECT_TRUE(SameColour(links.arrows[1]->colour, GetEnemyColour(false)));
    ASSERT_EQ(links.minimap.markers.size(), 1u);
    EXPECT_FLOAT_EQ(links.minimap.markers[0].position.x, 2.0f);
    EXPECT_TRUE(SameColour(links.minimap.markers[0].colour, GetEnemyColour(false)));
    EXPECT_EQ(links.minimap.markers[0].textureHandle, -1);

    // Arrows are made once and kept; the minimap takes this frame's markers.
    match.Layout(0.01f, 0.5f);
    EXPECT_EQ(links.arrows.size(), static_cast<std::size_t>(CClientMatchManager::kSlots));
    // The recording minimap collects markers over both Layout calls, one from each, so 2 does not
    // mean that a second player was marked.
    EXPECT_EQ(links.minimap.markers.size(), 2u);

    CVector3 out;
    EXPECT_FALSE(match.GetArrowTarget(out, -1));
    EXPECT_FALSE(match.GetArrowTarget(out, 8));
}

TEST_F(ClientMatchTest, NoMarkersOrArrowsInCoopOrWithoutArrowTexture)
{
    Apply(GAME_MODE_COOP, {{0, 0, 10, 0}, {1, 0, 11, 0}});
    match.Layout(0.01f, 0.5f);
    EXPECT_TRUE(links.arrows.empty());
    EXPECT_TRUE(links.minimap.markers.empty());

    // Set before the first arena Layout, the point at which arrows would be made. The marker for
    // slot 1 must still appear, since it does not depend on the arrow texture.
    links.arrowTextureMissing = true;
    Apply(GAME_MODE_DEATHMATCH, {{0, 1, 10, 0}, {1, 2, 11, 0}});
    match.Layout(0.01f, 0.5f);
    match.HideRows(false);
    EXPECT_TRUE(links.arrows.empty());
    EXPECT_EQ(links.minimap.markers.size(), 1u);

    links.withMinimap = false;
    match.Layout(0.01f, 0.5f);
    // The count stays at the 1 left by the previous Layout, because without a minimap no marker is
    // added.
    EXPECT_EQ(links.minimap.markers.size(), 1u);
}

TEST_F(ClientMatchTest, ScoresRecordReplacesTheTable)
{
    ASSERT_TRUE(Read(ScoresRecord(-3)));
    EXPECT_EQ(match.GetScore(MATCH_SCORE_KILLS, 0), -3);
    // Kills are the first value in the record, so slot 7 holds -3 + 7 = 4. Captures are the
    // fourth: -3 + 3 * 8 + 7 = 28.
    EXPECT_EQ(match.GetScore(MATCH_SCORE_KILLS, 7), 4);
    EXPECT_EQ(match.GetScore(MATCH_SCORE_DEATHS, 0), 5);
    EXPECT_EQ(match.GetScore(MATCH_SCORE_CAPTURES, 7), 28);
    EXPECT_EQ(match.GetProtocolErrorCount(), 0u);
}

// Experience grows by the score in the local player's slot and stops at the 32-bit maximum. From
// 100, slot 2 gives 100 + 500 = 600; from max - 10 the same 500 would wrap, so the result is max.
// One save is requested for each record, even when the amount does not change.
TEST_F(ClientMatchTest, StatisticsAddOnlyTheLocalScoreToExperienceAndSaveOnce)
{
    struct SCase {
        std::uint8_t local;
        std::uint32_t before;
        std::uint32_t after;
    };
    const std::uint32_t max = std::numeric_limits<std::uint32_t>::max();
    const std::uint32_t scores[CClientMatchManager::kSlots] = {1, 2, 500, 4, 5, 6, 7, 0xFFFFFFFF};
    const SCase cases[] = {
        {2, 100, 600},
        {2, max - 10, max},
        {7, 1, max},
        {7, 0, max},
        {0, max, max},
        {255, 100, 100}, // no slot of our own: nothing to add
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.local} << " " << c.before);
        client.localIndex = c.local;
        links.profile.profile.experience = c.before;
        // Reset for each case, because the links object lives through the whole loop and would
        // otherwise add up the saves.
        links.profile.saveRequests = 0;
        ASSERT_TRUE(Read(StatisticsRecord(scores)));
        EXPECT_EQ(links.profile.profile.experience, c.after);
        EXPECT_EQ(links.profile.saveRequests, 1);
    }
    // Without a profile the record is still taken.
    links.withProfile = false;
    EXPECT_TRUE(Read(StatisticsRecord(scores)));
    EXPECT_EQ(match.GetProtocolErrorCount(), 0u);
}

TEST_F(ClientMatchTest, MalformedRecordsChangeNothingAndCountAnError)
{
    client.localIndex = 1;
    // A valid table based on 50 goes in first. The bad records are based on 1, so even a partly
    // applied one would show in the score checks.
    ASSERT_TRUE(Read(ScoresRecord(50)));
    links.profile.profile.experience = 10;
    const std::uint32_t scores[CClientMatchManager::kSlots] = {9, 9, 9, 9, 9, 9, 9, 9};

    std::vector<std::vector<std::uint8_t>> bad;
    bad.push_back({});
    bad.push_back({MATCH_STATE_SCORES});
    // The lengths are off by a single byte, one short and one over, for both record types: a
    // record is taken only when its size matches exactly.
    std::vector<std::uint8_t> shortScores = ScoresRecord(1);
    shortScores.pop_back();
    bad.push_back(shortScores);
    std::vector<std::uint8_t> longScores = ScoresRecord(1);
    longScores.push_back(0);
    bad.push_back(longScores);
    std::vector<std::uint8_t> shortStats = StatisticsRecord(scores);
    shortStats.pop_back();
    bad.push_back(shortStats);
    std::vector<std::uint8_t> longStats = StatisticsRecord(scores);
    longStats.push_back(0);
    bad.push_back(longStats);
    std::vector<std::uint8_t> unknown = ScoresRecord(1);
    // The length is still right for a scores record, so only the unknown type byte can cause the
    // refusal.
    unknown[0] = 2;
    bad.push_back(unknown);
    unknown = StatisticsRecord(scores);
    unknown[0] = 0xFF;
    bad.push_back(unknown);

    std::uint32_t errors = 0;
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Read(bad[i]));
        EXPECT_EQ(match.GetProtocolErrorCount(), ++errors);
        EXPECT_EQ(match.GetScore(MATCH_SCORE_KILLS, 0), 50);
        // Captures of slot 7 are the last cell of the table, 3 * 8 + 7 = 31 above the base.
        // Together with kills of slot 0 this checks both ends.
        EXPECT_EQ(match.GetScore(MATCH_SCORE_CAPTURES, 7), 50 + 31);
        EXPECT_EQ(links.profile.profile.experience, 10u);
        EXPECT_EQ(links.profile.saveRequests, 0);
    }
}

TEST_F(ClientMatchTest, LogicCommandsAreNotRead)
{
    const std::uint8_t payload[4] = {1, 2, 3, 4};
    for (const std::uint16_t id : {0, 43, 47, 0xFFFF}) {
        Engine::CRecordReader reader(payload, sizeof payload);
        match.OnLogicCommand(id, reader);
        // The payload must be left whole for whatever id is passed, so all 4 bytes are still
        // waiting in the reader.
        EXPECT_EQ(reader.Remaining(), sizeof payload);
    }
}

TEST_F(ClientMatchTest, ClearForgetsTheMatch)
{
    SSnapshotHeader header;
    header.flags = SSnapshotHeader::kFlagCountdown;
    header.countdownMs = 1000;
    Apply(GAME_MODE_DEATHMATCH, {{0, 1, 10, 0}, {1, 2, 11, 0}});
    match.UpdateTimer(header);
    ASSERT_TRUE(Read(ScoresRecord(7)));
    match.Layout(0.01f, 0.5f);
    match.Clear();
    // Emptied by hand because the list holds plain pointers to arrows the manager owned. It also
    // means that the final count can only come from arrows made after Clear.
    links.arrows.clear(); // the manager let them go
    EXPECT_EQ(match.GetMatchMode(), 0);
    EXPECT_EQ(match.GetPlayerCount(), 0);
    EXPECT_FALSE(match.IsTimerRunning());
    EXPECT_EQ(match.GetScore(MATCH_SCORE_KILLS, 0), 0);
    // A new arena match makes its arrows anew.
    Apply(GAME_MODE_DEATHMATCH, {{0, 1, 10, 0}});
    match.Layout(0.01f, 0.5f);
    EXPECT_EQ(links.arrows.size(), static_cast<std::size_t>(CClientMatchManager::kSlots));
}

TEST(ClientMatchWithoutWorldTest, EveryStepRunsWithoutLinks)
{
    // A null links pointer is allowed, and each step then does without a client, drawer, profile
    // or minimap. Deathmatch is chosen because arena modes are the ones that would otherwise lay
    // out and draw.
    CClientMatchManager alone(nullptr);
    EXPECT_TRUE(alone.Init());
    CSnapshot snapshot;
    SSnapshotHeader header;
    header.gameMode = GAME_MODE_DEATHMATCH;
    snapshot.SetHeader(header);
    alone.ApplySnapshot(snapshot);
    alone.Update(0.1f);
    alone.Layout(0.1f, 0.5f);
    alone.HideRows(false);
    alone.HideTimer(false);
    alone.HideHUD(false);
    const std::uint32_t scores[CClientMatchManager::kSlots] = {};
    const std::vector<std::uint8_t> bytes = StatisticsRecord(scores);
    Engine::CRecordReader reader(bytes.data(), bytes.size());
    EXPECT_TRUE(alone.ReadMatchState(reader));
    // No local player: its team counts as none, which is everyone's friend.
    bool friendly = false;
    // The colour-blind setting comes from the client, so without one the ordinary ally colour is
    // expected.
    EXPECT_TRUE(SameColour(alone.GetPlayerColour(3, 1, &friendly), GetAllyColour(false)));
    EXPECT_TRUE(friendly);
}

} // namespace
