/*
 * Drives match managers through their public calls and checks what comes out as getters, record
 * bytes and client messages. Scores enter by AddScore, OnKill or OnWorldEvent and land in one
 * table of four values by eight slots, which GetScore, FillPlayerScore and the MATCH_STATE
 * messages read back. Update carries the time: it moves the phase on, runs the end countdown and
 * sends a changed score table. Plain tests often pass a null world, the kill tests spawn entities
 * in a real one, and the message tests record what each joined client is sent.
 */
#include "game/rules/MatchManager.h"

#include "game/components/ComponentParams.h"
#include "game/rules/ArenaMatchManager.h"
#include "game/rules/RulesWorldLinks.h"
#include "game/rules/VoidMatchManager.h"
#include "game/session/GameSettings.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"
#include "tests/support/ServerRecorder.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The world beyond its shell as a test sets it up.
class CFakeLinks : public IRulesWorldLinks {
public:
    // Returns false and leaves out alone for a slot without an entry. The level statistics test
    // depends on this: it fills slots 0 and 7, and the other six must still arrive as zeros.
    bool GetLevelStats(std::uint8_t slot, SScoreCounters& out) const override
    {
        const auto found = stats.find(slot);
        if (found == stats.end())
            return false;
        out = found->second;
        return true;
    }
    CHandle<CEntity> GetAvatar(std::uint8_t) const override { return {}; }
    const SPinInfo* GetPinDef(std::uint32_t) const override { return nullptr; }

    std::map<std::uint8_t, SScoreCounters> stats;
};

// Exposes the score table to tests that need given values in it.
class CScoringMatch : public CMatchManager {
public:
    // The arguments of AddScore are value, slot and amount, in that order. All three are integers,
    // so swapping the first two compiles and changes another cell, or none.
    CScoringMatch(CWorld* world, std::int32_t mode) : CMatchManager(world, mode) {}
    using CMatchManager::AddScore;
};

// The result is null for a mode the factory does not know, so a caller that uses it unchecked must
// pass one of the five real modes. The null world is enough for flags, phases and flag events;
// kills and the game over mark need a real one.
std::unique_ptr<CMatchManager> Make(std::int32_t mode, CWorld* world = nullptr)
{
    SGameSettings settings;
    settings.gameMode = mode;
    return CreateMatchManager(world, settings);
}

std::int16_t Read16(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    // Low byte first. The cast restores the sign: FE FF reads as 0xFFFE and becomes -2. There is
    // no bounds check, so callers assert the message size first.
    return static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    // The top byte is widened to unsigned before the shift. A byte promotes to int, and a value
    // such as 0xFF shifted by 24 would run into the sign bit.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

TEST(MatchManagerTest, ModesGiveTheirManagerAndFlags)
{
    struct SRow {
        std::int32_t mode;
        const char* act;
        int teams;
        // One column serves three getters, because in all five modes they agree. A mode that
        // respawned players without being an arena match would need a column of its own.
        bool arena;   // respawns, teams from slots, arena match
        bool coop;    // keeps corpses, uses the run map
    };
    const SRow rows[] = {
        {GAME_MODE_COOP, "SINGLEPLAYER", 0, false, true},
        {GAME_MODE_DEATHMATCH, "MULTIPLAYER", 0, true, false},
        {GAME_MODE_TEAM_DEATHMATCH, "MULTIPLAYER", 2, true, false},
        {GAME_MODE_KING_OF_JUVO, "MULTIPLAYER", 0, true, false},
        {GAME_MODE_CTF, "MULTIPLAYER", 2, true, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mode);
        const std::unique_ptr<CMatchManager> match = Make(row.mode);
        ASSERT_NE(match, nullptr);
        EXPECT_EQ(match->GetGameMode(), row.mode);
        EXPECT_STREQ(match->GetActName(), row.act);
        EXPECT_EQ(match->GetTeamCount(), row.teams);
        EXPECT_EQ(match->RespawnsPlayers(), row.arena);
        EXPECT_EQ(match->HasPlayerTeams(), row.arena);
        EXPECT_EQ(match->IsArenaMatch(), row.arena);
        EXPECT_EQ(match->KeepsPlayerCorpses(), row.coop);
        EXPECT_EQ(match->UsesRunMap(), row.coop);
        // A new manager stays in the starting phase until its first Update.
        EXPECT_EQ(match->GetPhase(), MATCH_PHASE_STARTING);
    }
    // A number that is no mode gives no manager at all, not a default one.
    for (const std::int32_t mode : {-1, 0, 6, 100})
        EXPECT_EQ(Make(mode), nullptr) << mode;
}

TEST(MatchManagerTest, TheBaseIsASinglePlayerRun)
{
    // Built directly, since the factory has no manager for this mode. The act name matches the
    // cooperative one, but keeping corpses and using the run map are both off here, so those two
    // come from the cooperative manager and not from the base.
    const CMatchManager base(nullptr, GAME_MODE_NONE);
    EXPECT_STREQ(base.GetActName(), "SINGLEPLAYER");
    EXPECT_FALSE(base.RespawnsPlayers());
    EXPECT_FALSE(base.HasPlayerTeams());
    EXPECT_FALSE(base.IsArenaMatch());
    EXPECT_FALSE(base.KeepsPlayerCorpses());
    EXPECT_FALSE(base.UsesRunMap());
    EXPECT_EQ(base.GetTeamCount(), 0);
}

TEST(MatchManagerTest, FillPlayerScoreWritesTheFourValuesAtTheirOffsets)
{
    CScoringMatch match(nullptr, GAME_MODE_DEATHMATCH);
    // Each value has two different bytes, or a sign, so that swapped fields or a swapped byte
    // order would show. Slot 4 gets a score too, to catch a read from the neighbouring slot.
    match.AddScore(MATCH_SCORE_KILLS, 3, 0x0102);
    match.AddScore(MATCH_SCORE_DEATHS, 3, 0x0304);
    match.AddScore(MATCH_SCORE_POINTS, 3, -2);
    match.AddScore(MATCH_SCORE_CAPTURES, 3, 0x0708);
    match.AddScore(MATCH_SCORE_KILLS, 4, 9);

    SNetOwnerEntry entry;
    match.FillPlayerScore(3, entry);
    std::uint8_t bytes[SNetOwnerEntry::kSize];
    entry.Write(bytes);
    const std::vector<std::uint8_t> wire(bytes, bytes + sizeof bytes);
    // The order on the wire is not that of the score constants: deaths at 26 come before kills at
    // 28, and captures at 36 do not follow directly on points at 30.
    EXPECT_EQ(Read16(wire, 28), 0x0102);
    EXPECT_EQ(Read16(wire, 26), 0x0304);
    EXPECT_EQ(Read16(wire, 30), -2);
    EXPECT_EQ(Read16(wire, 36), 0x0708);

    // Outside the table nothing is written, not even zeros.
    for (const int slot : {8, 9, -1, 255}) {
        SNetOwnerEntry untouched;
        // 77 is a marker that no score here equals, so a stray write of zero is seen as well as
        // one of a real score.
        untouched.score1 = untouched.score2 = untouched.score3 = untouched.score4 = 77;
        match.FillPlayerScore(slot, untouched);
        EXPECT_EQ(untouched.score1, 77) << slot;
        EXPECT_EQ(untouched.score2, 77) << slot;
        EXPECT_EQ(untouched.score3, 77) << slot;
        EXPECT_EQ(untouched.score4, 77) << slot;
    }
}

TEST(MatchManagerTest, ScoresSaturateAndIgnoreBadCells)
{
    CScoringMatch match(nullptr, GAME_MODE_DEATHMATCH);
    // 30000 + 30000 is 60000, which must stop at 32767 and not wrap to -5536.
    match.AddScore(MATCH_SCORE_POINTS, 0, 30000);
    match.AddScore(MATCH_SCORE_POINTS, 0, 30000);
    EXPECT_EQ(match.GetScore(MATCH_SCORE_POINTS, 0), 32767);
    // The amount itself is wider than a cell. Cut to 16 bits before the limit is applied, -70000
    // would turn into -4464; it has to be added at full width and then limited.
    match.AddScore(MATCH_SCORE_POINTS, 1, -70000);
    EXPECT_EQ(match.GetScore(MATCH_SCORE_POINTS, 1), -32768);
    // Values run from 1 to 4 and slots from 0 to 7, so each pair lies just outside one end of one
    // range.
    for (const auto& [value, slot] : std::vector<std::pair<int, int>>{{0, 0}, {5, 0}, {1, 8}, {1, -1}})
        match.AddScore(value, slot, 1);
    for (int value = MATCH_SCORE_KILLS; value <= MATCH_SCORE_CAPTURES; ++value) {
        for (int slot = 0; slot < CMatchManager::kSlots; ++slot) {
            // Skips the two cells filled above. All the others must still be zero, which shows
            // that a bad index was dropped and did not spill into a neighbouring cell.
            if (value != MATCH_SCORE_POINTS || slot > 1) {
                EXPECT_EQ(match.GetScore(value, slot), 0) << value << " " << slot;
            }
        }
    }
}

TEST(MatchManagerTest, WriteStatePutsPhaseAndModeInBytes18And19)
{
    for (const std::int32_t mode : {GAME_MODE_COOP, GAME_MODE_CTF}) {
        const std::unique_ptr<CMatchManager> match = Make(mode);
        SSnapshotHeader header;
        // Stands for a field filled in before the match adds its own. WriteState may touch the
        // phase and the mode only.
        header.level = 0x1234;
        match->WriteState(header);
        std::uint8_t bytes[SSnapshotHeader::kSize];
        header.Write(bytes);
        EXPECT_EQ(bytes[18], MATCH_PHASE_STARTING);
        EXPECT_EQ(bytes[19], mode);
        EXPECT_EQ(header.level, 0x1234); // the world's part is left alone

        // The first Update moves starting to running. The header is a copy, so WriteState has to
        // be called again before the new phase shows in the bytes.
        match->Update(0.1f);
        match->WriteState(header);
        header.Write(bytes);
        EXPECT_EQ(bytes[18], MATCH_PHASE_RUNNING);
        // The phase changes within this call, without waiting for an Update.
        match->StartEndCountdown(false);
        match->WriteState(header);
        header.Write(bytes);
        EXPECT_EQ(bytes[18], MATCH_PHASE_ENDING);
    }
}

TEST(MatchManagerTest, EndCountdownStartsOnceAndEndsTheGameAfterFiveSeconds)
{
    CWorld world;
    const std::unique_ptr<CMatchManager> match = Make(GAME_MODE_DEATHMATCH, &world);
    // An arena match does not end by itself.
    for (int i = 0; i < 600; ++i)
        match->Update(1.0f);
    // Ten minutes of updates have passed, and the phase is still running.
    EXPECT_EQ(match->GetPhase(), MATCH_PHASE_RUNNING);

    match->StartEndCountdown(true);
    EXPECT_EQ(match->GetPhase(), MATCH_PHASE_ENDING);
    // The steps add up to 2 + 2 + 0.5 + 0.5 = 5 seconds. Each is exact in binary, so the sum meets
    // the limit without rounding. Had the second start call reset the timer, the end would come at
    // 7 seconds instead.
    match->Update(2.0f);
    match->StartEndCountdown(false); // ignored: neither flag nor timer restarts
    EXPECT_TRUE(match->GetEndCountdownFlag());
    match->Update(2.0f);
    match->Update(0.5f);
    EXPECT_EQ(match->GetPhase(), MATCH_PHASE_ENDING);
    // At 4.5 seconds the world must not yet know of the end; it is told in the same update that
    // moves the phase to over.
    EXPECT_FALSE(world.IsGameOver());
    match->Update(0.5f);
    EXPECT_EQ(match->GetPhase(), MATCH_PHASE_OVER);
    EXPECT_TRUE(world.IsGameOver());

    // Over stays over.
    match->StartEndCountdown(false);
    match->Update(10.0f);
    EXPECT_EQ(match->GetPhase(), MATCH_PHASE_OVER);
    EXPECT_TRUE(world.IsGameOver());
}

TEST(MatchManagerTest, CountdownBeforeTheFirstUpdateIsNotOverwrittenByRunning)
{
    CWorld world;
    const std::unique_ptr<CMatchManager> match = Make(GAME_MODE_COOP, &world);
    // The phase is still starting here. Update may turn starting into running, but must leave an
    // ending phase as it is, or the countdown would be lost.
    match->StartEndCountdown(false);
    // This first update already counts towards the countdown: 1 + 4 seconds reach the limit of
    // five.
    match->Update(1.0f);
    EXPECT_EQ(match->GetPhase(), MATCH_PHASE_ENDING);
    match->Update(4.0f);
    EXPECT_EQ(match->GetPhase(), MATCH_PHASE_OVER);
    EXPECT_FALSE(match->GetEndCountdownFlag());
    EXPECT_TRUE(world.IsGameOver());
}

TEST(MatchManagerTest, FlagEventsAreCountedAndCapturesScoreOnlyInCtf)
{
    struct SRow {
        std::int32_t mode;
        std::int16_t captures; // of slot 2 after one capture by it
        std::int16_t points;
    };
    const SRow rows[] = {
        {GAME_MODE_COOP, 0, 0},
        {GAME_MODE_DEATHMATCH, 0, 0},
        {GAME_MODE_TEAM_DEATHMATCH, 0, 0},
        {GAME_MODE_KING_OF_JUVO, 0, 0},
        {GAME_MODE_CTF, 1, 3},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mode);
        const std::unique_ptr<CMatchManager> match = Make(row.mode);
        // The second argument is the slot the event concerns. Events are counted by their type in
        // every mode; whether they also score depends on the mode.
        match->OnWorldEvent(SWorldEvent(WORLD_EVENT_FLAG_PICKED_UP, 2));
        match->OnWorldEvent(SWorldEvent(WORLD_EVENT_FLAG_DROPPED_DOWN, 2));
        match->OnWorldEvent(SWorldEvent(WORLD_EVENT_FLAG_PICKED_UP, 2));
        match->OnWorldEvent(SWorldEvent(WORLD_EVENT_CTF_CAPTURED, 2));
        match->OnWorldEvent(SWorldEvent(WORLD_EVENT_CTF_RETURNED, 0));
        // Not a flag event, so its count stays 0, and it gives no kill either: kills are scored
        // through OnKill.
        match->OnWorldEvent(SWorldEvent(WORLD_EVENT_ENTITY_KILLED, 2));
        // A capture's slot comes from entity state: out of range scores nothing.
        for (const std::int32_t bad : {8, -1, 0xFFFF})
            match->OnWorldEvent(SWorldEvent(WORLD_EVENT_CTF_CAPTURED, bad));
        EXPECT_EQ(match->GetFlagEventCount(WORLD_EVENT_FLAG_PICKED_UP), 2u);
        EXPECT_EQ(match->GetFlagEventCount(WORLD_EVENT_FLAG_DROPPED_DOWN), 1u);
        // One good capture and three with a bad slot. The count rises before or regardless of the
        // slot check, while the score takes the good one only: in capture the flag, slot 2 ends
        // with one capture and three points.
        EXPECT_EQ(match->GetFlagEventCount(WORLD_EVENT_CTF_CAPTURED), 4u);
        EXPECT_EQ(match->GetFlagEventCount(WORLD_EVENT_CTF_RETURNED), 1u);
        EXPECT_EQ(match->GetFlagEventCount(WORLD_EVENT_ENTITY_KILLED), 0u);
        EXPECT_EQ(match->GetScore(MATCH_SCORE_CAPTURES, 2), row.captures);
        EXPECT_EQ(match->GetScore(MATCH_SCORE_POINTS, 2), row.points);
        EXPECT_EQ(match->GetScore(MATCH_SCORE_KILLS, 2), 0);
        for (int slot = 0; slot < CMatchManager::kSlots; ++slot) {
            if (slot != 2) {
                EXPECT_EQ(match->GetScore(MATCH_SCORE_POINTS, slot), 0) << slot;
            }
        }
    }
}

// Players and an enemy in a headless server world, as its player list
// spawns them.
class MatchKillsTest : public TestSupport::WorldFixture {
protected:
    // Returns the id, since OnKill takes ids and not handles. The owner is set after the spawn and
    // gives the avatar its player slot. ASSERT_TRUE cannot be used in a function that returns a
    // value, so a failed spawn is recorded and the invalid id returned before the handle is used.
    std::uint16_t Spawn(const std::string& archetype, std::uint8_t team, std::uint8_t owner)
    {
        const CHandle<CEntity> handle =
            Entities().SpawnEntity(team, archetype, {}, {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
        EXPECT_TRUE(handle.IsValid()) << archetype;
        if (!handle.IsValid())
            return CEntityManager::kInvalidId;
        handle.Get()->SetOwnerPlayerIndex(owner);
        return handle.Get()->GetId();
    }
};

// Who counts as an opponent depends on the mode. Deathmatch goes by slot and ignores equal team
// bytes, so slot 0 scores on slot 1 even when both have 0x01. Team modes go by team: slots 0 and 2
// of two teams both get index 0 and byte 0x01, so that kill scores nothing, though the victim's
// death counts. The cooperative row counts neither.
TEST_F(MatchKillsTest, KillsScoreBetweenOpponentsAndDeathsForEveryPlayerVictim)
{
    enum EKind { NOBODY, PLAYER, ENEMY, SAME_AS_KILLER };
    struct SSide {
        EKind kind;
        // The defaults serve sides that are no player; the slot and team of an ENEMY or NOBODY
        // side are not read when it is made.
        std::uint8_t slot = 255;
        std::uint8_t team = 1;
    };
    struct SRow {
        const char* name;
        std::int32_t mode;
        SSide killer;
        SSide victim;
        // One number covers both because a scoring kill adds one kill and one point.
        int kills;  // the killer's kills and points
        int deaths; // the victim's deaths
    };
    // Team bytes as players get them: index × 16 + 1, the index the slot
    // modulo 8 without teams and modulo the team count with them.
    const SRow rows[] = {
        {"deathmatch kill", GAME_MODE_DEATHMATCH, {PLAYER, 0, 0x01}, {PLAYER, 1, 0x11}, 1, 1},
        {"deathmatch, equal team bytes", GAME_MODE_DEATHMATCH, {PLAYER, 0, 0x01}, {PLAYER, 1, 0x01}, 1, 1},
        {"deathmatch suicide", GAME_MODE_DEATHMATCH, {PLAYER, 2, 0x21}, {SAME_AS_KILLER}, 0, 1},
        {"king of the hill kill", GAME_MODE_KING_OF_JUVO, {PLAYER, 7, 0x71}, {PLAYER, 6, 0x61}, 1, 1},
        {"team deathmatch kill", GAME_MODE_TEAM_DEATHMATCH, {PLAYER, 0, 0x01}, {PLAYER, 1, 0x11}, 1, 1},
        {"team deathmatch team kill", GAME_MODE_TEAM_DEATHMATCH, {PLAYER, 0, 0x01}, {PLAYER, 2, 0x01}, 0, 1},
        {"team deathmatch suicide", GAME_MODE_TEAM_DEATHMATCH, {PLAYER, 1, 0x11}, {SAME_AS_KILLER}, 0, 1},
        {"capture the flag kill", GAME_MODE_CTF, {PLAYER, 3, 0x11}, {PLAYER, 4, 0x01}, 1, 1},
        {"two avatars of one slot", GAME_MODE_DEATHMATCH, {PLAYER, 5, 0x51}, {PLAYER, 5, 0x11}, 0, 1},
        {"enemy kills a player", GAME_MODE_DEATHMATCH, {ENEMY}, {PLAYER, 1, 0x11}, 0, 1},
        {"unknown killer", GAME_MODE_DEATHMATCH, {NOBODY}, {PLAYER, 1, 0x11}, 0, 1},
        {"killer outside the table", GAME_MODE_DEATHMATCH, {PLAYER, 8, 0x01}, {PLAYER, 1, 0x11}, 0, 1},
        {"player kills an enemy", GAME_MODE_DEATHMATCH, {PLAYER, 0, 0x01}, {ENEMY}, 0, 0},
        {"victim outside the table", GAME_MODE_DEATHMATCH, {PLAYER, 0, 0x01}, {PLAYER, 8, 0x11}, 0, 0},
        {"victim of no player", GAME_MODE_DEATHMATCH, {PLAYER, 0, 0x01}, {PLAYER, 255, 0x11}, 0, 0},
        {"unknown victim", GAME_MODE_DEATHMATCH, {PLAYER, 0, 0x01}, {NOBODY}, 0, 0},
        {"cooperative kill", GAME_MODE_COOP, {PLAYER, 0, 0x01}, {PLAYER, 1, 0x01}, 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh match for each row starts from an empty table. The world is shared by the rows,
        // so only the ids passed to OnKill tie a row to its entities.
        const std::unique_ptr<CMatchManager> match = Make(row.mode, &world);
        const auto make = [&](const SSide& side) -> std::uint16_t {
            switch (side.kind) {
            case PLAYER: return Spawn("PLAYER", side.team, side.slot);
            case ENEMY: return Spawn("ENEMY", 2, CEntity::kNoOwnerPlayer);
            default: return CEntityManager::kInvalidId;
            }
        };
        const std::uint16_t killer = make(row.killer);
        // A suicide passes the same id twice; spawning a second avatar would test a different
        // case, that of two avatars of one slot.
        const std::uint16_t victim = row.victim.kind == SAME_AS_KILLER ? killer : make(row.victim);
        // A SAME_AS_KILLER side still has the default slot 255, so the slot to check must come
        // from the killer.
        const std::uint8_t victimSlot = row.victim.kind == SAME_AS_KILLER ? row.killer.slot : row.victim.slot;
        match->OnKill(killer, victim);

        int kills = 0, points = 0, deaths = 0, captures = 0;
        // Summing over all slots catches a score given to the wrong player. The checks after it
        // then confirm that the right slot holds it.
        for (int slot = 0; slot < CMatchManager::kSlots; ++slot) {
            kills += match->GetScore(MATCH_SCORE_KILLS, slot);
            points += match->GetScore(MATCH_SCORE_POINTS, slot);
            deaths += match->GetScore(MATCH_SCORE_DEATHS, slot);
            captures += match->GetScore(MATCH_SCORE_CAPTURES, slot);
        }
        EXPECT_EQ(kills, row.kills);
        EXPECT_EQ(points, row.kills);
        EXPECT_EQ(deaths, row.deaths);
        EXPECT_EQ(captures, 0);
        // Skipped without a kill, because the killer's slot may then lie outside the table, such
        // as 8 or 255, and the sum has already been checked.
        if (row.kills > 0) {
            EXPECT_EQ(match->GetScore(MATCH_SCORE_KILLS, row.killer.slot), row.kills);
        }
        if (row.deaths > 0) {
            EXPECT_EQ(match->GetScore(MATCH_SCORE_DEATHS, victimSlot), row.deaths);
        }
    }
}

TEST_F(MatchKillsTest, WithoutAWorldNothingScores)
{
    // The ids are valid in the fixture's world, but this match has no world to look them up in, so
    // not even the victim's death counts.
    CScoringMatch match(nullptr, GAME_MODE_DEATHMATCH);
    match.OnKill(Spawn("PLAYER", 0x01, 0), Spawn("PLAYER", 0x11, 1));
    EXPECT_EQ(match.GetScore(MATCH_SCORE_DEATHS, 1), 0);
    EXPECT_EQ(match.GetScore(MATCH_SCORE_KILLS, 0), 0);
}

// MATCH_STATE as the connected clients receive it.
class MatchStateTest : public ::testing::Test {
protected:
    // Slots 0 and 3 are connected and the others are not, with a gap between them, so that sending
    // to the first two slots would not pass for sending to every client.
    void SetUp() override
    {
        recorder.Join(0);
        recorder.Join(3);
        match.SetWorldLinks(&links);
    }

    // Takes the messages out of the recorder, so each call returns only what was sent since the
    // last one. Reliable messages of other kinds are taken and dropped.
    std::vector<std::vector<std::uint8_t>> Taken(int slot)
    {
        std::vector<std::vector<std::uint8_t>> out;
        for (const TestSupport::SRecordedMessage& m : recorder.TakeReliable(slot)) {
            if (m.Is(ENetMessage::MATCH_STATE))
                out.push_back(m.bytes);
        }
        return out;
    }

    // The order of these members matters: match is built from the recorder's world, so recorder
    // comes first. They are destroyed in reverse, so match goes before the links and the world it
    // points to.
    TestSupport::CServerRecorder recorder;
    CFakeLinks links;
    CScoringMatch match{&recorder.GetWorld(), GAME_MODE_DEATHMATCH};
};

TEST_F(MatchStateTest, ScoresGoToEveryClientAsFourRowsOfEightSlots)
{
    match.Update(0.25f);
    EXPECT_TRUE(Taken(0).empty()); // nothing changed yet

    // One cell in each of the four rows, each in a different slot, so that swapped rows and
    // columns would show.
    match.AddScore(MATCH_SCORE_KILLS, 0, 5);
    match.AddScore(MATCH_SCORE_DEATHS, 7, 2);
    match.AddScore(MATCH_SCORE_POINTS, 3, -4);
    match.AddScore(MATCH_SCORE_CAPTURES, 1, 0x1234);
    match.Update(0.25f);
    for (const int slot : {0, 3}) {
        const std::vector<std::vector<std::uint8_t>> sent = Taken(slot);
        ASSERT_EQ(sent.size(), 1u) << slot;
        const std::vector<std::uint8_t>& bytes = sent[0];
        ASSERT_EQ(bytes.size(), CMatchManager::kScoresMessageSize);
        EXPECT_EQ(bytes[0], MATCH_STATE_SCORES);
        for (int value = 0; value < CMatchManager::kScoreValues; ++value) {
            // A cell starts at 1 + 2 * (row * 8 + slot), after the leading kind byte. Deaths of
            // slot 7 are in row 1, so at 1 + 2 * 15 = 31. Rows count from 0 and score values from
            // 1, hence value + 1.
            for (int s = 0; s < CMatchManager::kSlots; ++s)
                EXPECT_EQ(Read16(bytes, 1 + 2 * (value * 8 + s)), match.GetScore(value + 1, s)) << value << " " << s;
        }
        EXPECT_EQ(Read16(bytes, 1 + 2 * (0 * 8 + 0)), 5);
        EXPECT_EQ(Read16(bytes, 1 + 2 * (1 * 8 + 7)), 2);
        EXPECT_EQ(Read16(bytes, 1 + 2 * (2 * 8 + 3)), -4);
        EXPECT_EQ(Read16(bytes, 1 + 2 * (3 * 8 + 1)), 0x1234);
    }
    EXPECT_TRUE(Taken(1).empty()); // not connected
}

TEST_F(MatchStateTest, ScoresGoAtMostTwiceASecond)
{
    match.AddScore(MATCH_SCORE_KILLS, 0, 1);
    // The first change does not wait, although only a quarter of a second has passed.
    match.Update(0.25f);
    EXPECT_EQ(Taken(0).size(), 1u);

    // A change within half a second of the last message waits for it.
    match.AddScore(MATCH_SCORE_KILLS, 0, 1);
    match.Update(0.25f);
    EXPECT_TRUE(Taken(0).empty());
    match.AddScore(MATCH_SCORE_KILLS, 0, 1);
    // Half a second since the last message, so the two held changes go together in one message.
    match.Update(0.25f);
    const std::vector<std::vector<std::uint8_t>> sent = Taken(0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Read16(sent[0], 1), 3); // the latest table

    // No change, no message.
    for (int i = 0; i < 8; ++i)
        match.Update(0.25f);
    EXPECT_TRUE(Taken(0).empty());
    // A change after a quiet spell goes at the next update.
    match.AddScore(MATCH_SCORE_DEATHS, 2, 1);
    // No time passes here: the half second ran out during the quiet spell, so the change alone
    // sets off the message.
    match.Update(0.0f);
    EXPECT_EQ(Taken(0).size(), 1u);
}

TEST_F(MatchStateTest, ASaturatedScoreIsNoChange)
{
    // Stored as 32767. Adding one more leaves the cell as it was, and what counts as a change is
    // the stored value, not the call.
    match.AddScore(MATCH_SCORE_POINTS, 0, 40000);
    match.Update(1.0f);
    EXPECT_EQ(Taken(0).size(), 1u);
    match.AddScore(MATCH_SCORE_POINTS, 0, 1);
    // A full second, so the silence cannot come from the half second limit.
    match.Update(1.0f);
    EXPECT_TRUE(Taken(0).empty());
}

TEST_F(MatchStateTest, LevelStatisticsCarryEverySlotWithZerosForEmptyOnes)
{
    SScoreCounters first;
    first.shots = 0x0102;
    first.accuracy = 0xFFFF;
    first.enemiesKilled = 3;
    first.gold = 0x0405;
    first.items = 6;
    first.damageTaken = 0x0708;
    first.distance = 1.5f;
    first.score = 0x0A0B0C0D;
    links.stats[0] = first;
    SScoreCounters last;
    last.score = 99;
    links.stats[7] = last;

    // Sent by the call itself, with no Update needed.
    ASSERT_TRUE(match.SendLevelStatistics());
    for (const int slot : {0, 3}) {
        const std::vector<std::vector<std::uint8_t>> sent = Taken(slot);
        ASSERT_EQ(sent.size(), 1u);
        const std::vector<std::uint8_t>& bytes = sent[0];
        ASSERT_EQ(bytes.size(), CMatchManager::kStatisticsMessageSize);
        EXPECT_EQ(bytes[0], MATCH_STATE_LEVEL_STATISTICS);
        // Two 16-bit counters share a word, the first in the low half: shots 0x0102 and accuracy
        // 0xFFFF read as 0xFFFF0102. Gold over enemies killed and damage over items follow the
        // same pattern.
        EXPECT_EQ(Read32(bytes, 1), 0xFFFF0102u);
        EXPECT_EQ(Read32(bytes, 5), 0x04050003u);
        EXPECT_EQ(Read32(bytes, 9), 0x07080006u);
        std::uint32_t distanceBits = 0;
        const float distance = 1.5f;
        // The float travels as its raw bits, so the comparison is made on bits and not on a
        // converted number.
        std::memcpy(&distanceBits, &distance, sizeof distanceBits);
        EXPECT_EQ(Read32(bytes, 13), distanceBits);
        EXPECT_EQ(Read32(bytes, 17), 0x0A0B0C0Du);
        // Each slot takes 20 bytes, five words, whether or not it has statistics. Empty slots keep
        // their place, so slot 7 starts at 1 + 140 = 141 and its score is at 157.
        for (int s = 1; s < 7; ++s) {
            for (int word = 0; word < 5; ++word)
                EXPECT_EQ(Read32(bytes, 1 + 20 * s + 4 * word), 0u) << s << " " << word;
        }
        EXPECT_EQ(Read32(bytes, 1 + 20 * 7 + 16), 99u);
        EXPECT_EQ(Read32(bytes, 1 + 20 * 7 + 4), 0u);
    }
}

TEST_F(MatchStateTest, NothingIsQueuedWithoutAServerOrClients)
{
    CScoringMatch alone(nullptr, GAME_MODE_DEATHMATCH);
    EXPECT_FALSE(alone.SendLevelStatistics());
    alone.AddScore(MATCH_SCORE_KILLS, 0, 1);
    alone.Update(1.0f); // must not reach for a server

    recorder.SetSlotState(0, CLIENT_SLOT_FREE);
    recorder.SetSlotState(3, CLIENT_SLOT_FREE);
    EXPECT_FALSE(match.SendLevelStatistics());
    // A change that reached nobody goes to a client that connects later.
    match.AddScore(MATCH_SCORE_KILLS, 0, 1);
    // Nobody is connected, so this attempt must neither clear the pending change nor start the
    // half second wait. Otherwise the update with no time passed, after the join, would send
    // nothing.
    match.Update(1.0f);
    recorder.Join(3);
    match.Update(0.0f);
    EXPECT_EQ(Taken(3).size(), 1u);
}

} // namespace
