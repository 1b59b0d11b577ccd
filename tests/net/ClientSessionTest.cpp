// The client's step, routing, pause flags, console and prediction wiring
// against a scripted server on the ring, without a level.

#include "tests/net/ClientTestPeer.h"

#include "core/StringUtils.h"
#include "game/session/NetSwitches.h"

using namespace ClientTest;

namespace {

class ClientSessionTest : public ClientSessionFixture {};

TEST_F(ClientSessionTest, InitMakesItsPartsInOrderAndFailsWithAnyOfThem)
{
    // SetUp has already run Init, and the log goes on growing after it, so just the first six
    // entries are compared. Their order is part of the check.
    EXPECT_EQ(std::vector<std::string>(services.log.begin(), services.log.begin() + 6),
              (std::vector<std::string>{"CreateClientWorld", "InitProfileSync", "CreateConsole",
                                        "LoadLoadingScreen GUI/Loading.gui", "InitChallengeWindow",
                                        "CreateGameMode 3"}));
    EXPECT_EQ(client->GetGameModeId(), MODE_MAIN);
    EXPECT_TRUE(Contains(services.log, "mode 3 Init"));

    struct SRow {
        const char* what;
        bool world, profile, loading, challenge;
    };
    // Each row takes away a single part, so a failed Init can be put down to that part.
    const SRow rows[] = {{"world", false, true, true, true},
                         {"profile synchroniser", true, false, true, true},
                         {"loading screen", true, true, false, true},
                         {"challenge window", true, true, true, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CStandinClientServices failing;
        // The lambda holds the row by reference, which is fine because the client using it ends
        // within the same pass of the loop. The services are declared before that client and so
        // outlive it.
        failing.worldFactory = [&](IClientWorldClient&) { return row.world ? MakeBareWorld(&meta) : nullptr; };
        failing.profileSyncInits = row.profile;
        failing.loadingScreenLoads = row.loading;
        failing.challengeWindowInits = row.challenge;
        CClient other(nullptr, &failing);
        EXPECT_FALSE(other.Init(MODE_MENU));
        // Shutdown has to cope with a client whose Init stopped halfway, at a different part in
        // each row.
        other.Shutdown();
    }
    // Without a console's layout the client goes on.
    CStandinClientServices noConsole;
    noConsole.worldFactory = [&](IClientWorldClient&) { return MakeBareWorld(&meta); };
    noConsole.consoleOpens = false;
    CClient other(nullptr, &noConsole);
    EXPECT_TRUE(other.Init(MODE_MENU));
    EXPECT_EQ(other.GetConsole(), nullptr);
    // Showing a console that was not made has to be harmless, and the printed line is kept by the
    // client itself, not by the console.
    other.ShowConsole();
    other.PrintToConsole("still kept");
    EXPECT_EQ(other.GetConsoleLines().back(), "still kept");
}

TEST_F(ClientSessionTest, TheAccumulatorIsTestedBeforeTheFrameTimeJoinsIt)
{
    // UpdateInput is logged once per step, paused or not, so counting it counts the steps.
    auto steps = [&] { return std::count(services.log.begin(), services.log.end(), std::string("UpdateInput")); };
    const auto* mode = dynamic_cast<TestSupport::CRecordingGameMode*>(client->GetGameMode());
    ASSERT_NE(mode, nullptr);
    // Steps already logged before this point are taken off, so the numbers below are those of this
    // test.
    const auto before = steps();
    client->Update(2 * kStep); // the accumulator held one step from SetUp's frame
    EXPECT_EQ(steps() - before, 1);
    // Two steps' time waits, but the blend stops at the last step's state:
    // past it, what moves would overshoot on every slow frame.
    EXPECT_FLOAT_EQ(mode->lastAlpha, 1.0f);
    // The earlier call ran the one waiting step and then added two. This one runs those two, adds
    // nothing and leaves the accumulator empty: three steps in all and a blend of 0. The half step
    // after it finds nothing to run and shows as a blend of 0.5.
    client->Update(0.0f); // two steps waiting
    EXPECT_EQ(steps() - before, 3);
    EXPECT_FLOAT_EQ(mode->lastAlpha, 0.0f);
    client->Update(0.5f * kStep);
    EXPECT_EQ(steps() - before, 3);
    EXPECT_FLOAT_EQ(mode->lastAlpha, 0.5f);
}

TEST_F(ClientSessionTest, EachStepRunsInOrderAndAPauseStopsTheGameButNotTheModesStates)
{
    Join();
    client->SetClientState(CLIENT_STATE_LEVEL);
    Frame();
    // The log is marked after one frame in the level, so whatever the join and the change of state
    // logged stays out of the exact comparison.
    std::size_t start = services.log.size();
    Frame();
    EXPECT_EQ(LogFrom(start),
              (std::vector<std::string>{"UpdateInput", "UpdateProfileSync", "mode 3 Update", "mode 3 Interpolate"}));

    client->SetFlag4();
    start = services.log.size();
    Frame();
    // Paused, the step still reads input, but the mode gets UpdateStates in place of Update, and
    // neither the profile synchroniser nor the interpolation runs.
    EXPECT_EQ(LogFrom(start), (std::vector<std::string>{"UpdateInput", "mode 3 UpdateStates"}));
    client->ClearFlag4();

    start = services.log.size();
    client->Render();
    EXPECT_EQ(LogFrom(start), (std::vector<std::string>{"mode 3 Render", "RenderChallengeWindow", "mode 3 RenderOverlay",
                                                        "RenderLoadingScreen"}));
    // Outside the level the profile synchroniser and the prediction rest.
    client->SetClientState(CLIENT_STATE_WAITING);
    start = services.log.size();
    Frame();
    EXPECT_EQ(LogFrom(start), (std::vector<std::string>{"UpdateInput", "mode 3 Update", "mode 3 Interpolate"}));
}

TEST_F(ClientSessionTest, TheRoutingTakesOnlyServerKindsWithinTheirBoundsAndCountsTheRest)
{
    Join();
    client->SetClientState(CLIENT_STATE_LEVEL);
    struct SRow {
        const char* what;
        std::uint8_t wireId;
        std::vector<std::uint8_t> payload;
        bool error;
    };
    // A chat payload has two leading bytes, a character count and two bytes per character, low
    // byte first: {255, 0, 1, 65, 0} is the single letter A, while a count of 2 with one character
    // is refused. The cut-short level record ends the link and must stay the last row, because the
    // checks after the loop look at the state it leaves.
    const SRow rows[] = {
        {"wire id 0", 0, {}, true},
        {"a reserved id", 40, {}, true},
        {"an id past the table", 200, {}, true},
        {"a client's input", GetWireId(ENetMessage::CLIENT_INPUT), {1, 2, 3}, true},
        {"a client's level report", GetWireId(ENetMessage::CLIENT_LEVEL_LOADED), {1, 2, 3}, true},
        {"the profile record", GetWireId(ENetMessage::SEND_LOCAL_INFO), std::vector<std::uint8_t>(1064), true},
        {"a logic command without its id", GetWireId(ENetMessage::LOGIC_COMMAND), {1}, true},
        {"a logic command too long", GetWireId(ENetMessage::LOGIC_COMMAND), std::vector<std::uint8_t>(1027), true},
        {"a logic command", GetWireId(ENetMessage::LOGIC_COMMAND), {9, 0}, false},
        {"chat shorter than its count", GetWireId(ENetMessage::CHAT), {1, 0, 2, 65, 0}, true},
        {"chat longer than its count", GetWireId(ENetMessage::CHAT), {1, 0, 1, 65, 0, 66}, true},
        {"chat without a header", GetWireId(ENetMessage::CHAT), {1, 0}, true},
        {"chat", GetWireId(ENetMessage::CHAT), {255, 0, 1, 65, 0}, false},
        {"an acceptance while connected", GetWireId(ENetMessage::CONNECTION_ACCEPTED), std::vector<std::uint8_t>(19),
         true},
        {"a snapshot that does not read", GetWireId(ENetMessage::SERVER_SNAPSHOT), {1}, true},
        {"a reward of the level flow", GetWireId(ENetMessage::REWARD_GOLD), {1, 0, 0, 0}, false},
        {"a reward of the wrong size", GetWireId(ENetMessage::REWARD_GOLD), {1, 0}, true},
        {"a level record cut short", GetWireId(ENetMessage::SERVER_START_LOAD_LEVEL), {1, 2, 3}, true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // A row that ends the link would spoil those after it, so the next one starts with a
        // client joined afresh and in the level.
        if (!client->HasLink()) {
            Restart();
            Join();
            client->SetClientState(CLIENT_STATE_LEVEL);
        }
        // The counter is read after a possible restart and compared as a difference, so each row
        // answers for its own message.
        const std::uint32_t before = client->GetProtocolErrors();
        client->RouteMessage(row.wireId, row.payload.data(), row.payload.size());
        EXPECT_EQ(client->GetProtocolErrors() - before, row.error ? 1u : 0u);
    }
    // The id is read low byte first, so {9, 0} is command 9. It stands alone here, which shows
    // that the two refused commands were not passed on.
    EXPECT_EQ(services.onlineCommands, (std::vector<std::uint16_t>{9}));
    EXPECT_EQ(client->GetConsoleLines().back(), "A");

    // A bad level record also ends the link: the server would wait for this client in vain.
    EXPECT_FALSE(client->HasLink());
    EXPECT_EQ(client->GetLastErrorKey(), "TEXT_SERVER_LOST");

    // An acceptance names one of the eight slots.
    Restart();
    ASSERT_TRUE(client->StartConnecting());
    // These frames bring the client to the state in which it waits for an acceptance; the refusals
    // below must leave it there.
    for (int i = 0; i < 3; ++i)
        Frame();
    std::vector<std::uint8_t> accepted(19, 0);
    // Slots run from 0 to 7, so 8 is the first value out of range.
    accepted[0] = 8;
    client->RouteMessage(GetWireId(ENetMessage::CONNECTION_ACCEPTED), accepted.data(), accepted.size());
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_WAITING_ACCEPT);
    accepted[0] = 7;
    // The slot is now valid but 7 of the 19 bytes are given, so the size alone causes the refusal.
    // The full message after it is taken, which shows that a refusal does not end the wait.
    client->RouteMessage(GetWireId(ENetMessage::CONNECTION_ACCEPTED), accepted.data(), 7);
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_WAITING_ACCEPT);
    client->RouteMessage(GetWireId(ENetMessage::CONNECTION_ACCEPTED), accepted.data(), accepted.size());
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_ACCEPTED);
    EXPECT_EQ(client->GetLocalPlayerIndex(), 7);
}

TEST_F(ClientSessionTest, PauseFlagsAndTheSendLimitReachOnlyAReadyLocalServer)
{
    client->SetPauseMenuFlag();
    client->SetServerOption(7);
    // Without a ready local server the client still keeps the flag; it is just not posted.
    EXPECT_EQ(client->GetPauseFlags(), CClient::kPauseMenu);
    EXPECT_FALSE(Contains(services.log, "PostLocalServerEvent 4 1"));

    services.localServerReady = true;
    client->SetFlag2();
    client->SetFlag4();
    client->SetPauseMenuFlag();
    // The event carries all the flags together, not the one that changed: 1 + 2 + 4 = 7.
    EXPECT_EQ(services.log.back(), "PostLocalServerEvent 4 7");
    client->ClearFlag2();
    // Clearing the bit of value 2 from 7 leaves 5; the other two pauses stay.
    EXPECT_EQ(client->GetPauseFlags(), 5u);
    client->UpdateServerFlags();
    // This call drops the flags still set, here 5, and posts the resulting 0, so the server is
    // released along with the client.
    EXPECT_EQ(services.log.back(), "PostLocalServerEvent 4 0");
    EXPECT_FALSE(client->IsPaused());
    client->SetServerOption(0);
    // A limit of 0 is posted like any other value, under event 5 where the pause flags use event
    // 4.
    EXPECT_EQ(services.log.back(), "PostLocalServerEvent 5 0");
    EXPECT_EQ(client->GetServerOption(), 0u);
}

TEST_F(ClientSessionTest, ChatGoesToTheServerWhenConnectedElseToTheMode)
{
    client->ExecuteChatCommand("/SPAWN X");
    // Without a connection the text reaches the mode unchanged, slash included.
    EXPECT_EQ(services.log.back(), "mode 3 OnText /SPAWN X");

    Join();
    ASSERT_TRUE(client->IsConnected());
    client->ExecuteChatCommand("hi");
    // The line is queued as a message, so a few frames have to pass before the server's end holds
    // it.
    for (int i = 0; i < 3; ++i)
        Frame();
    const SConnectionMessage* chat = server.Find(ENetMessage::CHAT);
    ASSERT_NE(chat, nullptr);
    // After the two leading bytes comes the count 2, then each letter as two bytes, low byte
    // first.
    EXPECT_EQ(chat->payload, (std::vector<std::uint8_t>{1, 0, 2, 'h', 0, 'i', 0}));

    // The relayed line shows with the sender's name; slot 255 has none.
    client->ShowChatLine(255, 0, u"server says");
    EXPECT_EQ(client->GetConsoleLines().back(), "server says");
    ASSERT_NE(recording.console, nullptr);
    EXPECT_EQ(recording.console->lines.back(), "server says");
    client->ShowConsole();
    EXPECT_TRUE(recording.console->enabled);
    client->HideConsole();
    EXPECT_FALSE(recording.console->enabled);
    recording.console->typing = true;
    // The client keeps no typing state of its own here; it reports what the console says.
    EXPECT_TRUE(client->IsConsoleTyping());
}

TEST_F(ClientSessionTest, ThePredictionReplaysTheRingsInputsWithinTheBudgetAndTheAckGuard)
{
    Join();
    client->SetClientState(CLIENT_STATE_LEVEL);
    struct SRow {
        const char* what;
        int pending; // inputs after the acknowledged one, up to the head
        bool otherEpoch;
        bool predicted;
        bool replayRan;
        int replayed;
    };
    // The replayed number equals the pending one until the time budget cuts it. replayRan
    // separates a replay with nothing to do (ack at the newest input, true with 0) from a refused
    // one (another epoch, false with 0).
    const SRow rows[] = {
        {"15 pending: 13 fit the 400 ms", 15, false, true, true, 13},
        {"5 pending", 5, false, true, true, 5},
        {"the ack is the head's last input", 0, false, true, true, 0},
        {"another epoch replays nothing", 5, true, true, false, 0},
        {"an ack ahead of the head replays nothing", -3, false, true, true, 0},
        {"an ack further back than the ring replays nothing", 20, false, true, true, 0},
    };
    std::uint16_t tick = 10;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // The step stores one more input before the prediction runs.
        const auto head = static_cast<std::uint16_t>(client->GetPredictionRings().inputHead + 1);
        // The head is one past the newest input. With inputHead 100 before the step, the step
        // stores input 100 and the head becomes 101; 5 pending gives ack 95, so 96 to 100 are
        // replayed. With -3 the ack is 103, which has not been stored yet. The cast lets the
        // result wrap as sequences do.
        const auto ack = static_cast<std::uint16_t>(head - 1 - row.pending);
        const std::uint16_t epoch = client->GetPredictionRings().inputEpoch;
        // The tick rises with each row, as a repeated one would be stale and the row would test
        // the snapshot before it.
        CSnapshot snapshot = MakeSnapshot(tick++, ack, row.otherEpoch ? static_cast<std::uint16_t>(epoch + 1) : epoch);
        std::vector<std::uint8_t> bytes;
        server.encoder.Encode(snapshot, nullptr, {}, {}, bytes);
        // The snapshot must be routed before Update, since the prediction in that step starts from
        // it.
        client->RouteMessage(GetWireId(ENetMessage::SERVER_SNAPSHOT), bytes.data(), bytes.size());
        client->Update(kStep);
        const SClientStepReport& report = client->GetLastStepReport();
        EXPECT_EQ(report.predicted, row.predicted);
        EXPECT_EQ(report.replayRan, row.replayRan);
        EXPECT_EQ(report.replayedInputs, row.replayed);
        // Even where the acknowledgement is of no use for a replay, the prediction starts from
        // this row's snapshot.
        EXPECT_EQ(report.serverStateTick, snapshot.GetTick());
    }

    // The switch off: no prediction; the snapshot timing still runs.
    SetClientPredictionEnabled(false);
    CSnapshot snapshot = MakeSnapshot(tick++, 0, client->GetPredictionRings().inputEpoch);
    std::vector<std::uint8_t> bytes;
    server.encoder.Encode(snapshot, nullptr, {}, {}, bytes);
    client->RouteMessage(GetWireId(ENetMessage::SERVER_SNAPSHOT), bytes.data(), bytes.size());
    client->Update(kStep);
    EXPECT_FALSE(client->GetLastStepReport().predicted);
}

TEST_F(ClientSessionTest, SnapshotsPassedInOneStepAreAppliedOneByOneThenAsAPair)
{
    Join();
    client->SetClientState(CLIENT_STATE_LEVEL);
    // The screen is put up so that its absence after the step shows that applying snapshots takes
    // it down. The loop puts it up again for the next row.
    client->ShowLoadingScreen(true, 0);
    struct SRow {
        const char* what;
        bool extrapolation;
        std::uint32_t latency;
    };
    // Both rows expect the same snapshots to be applied; the switch shows in the reported latency,
    // which is 0 when it is off.
    const SRow rows[] = {{"extrapolating", true, 99}, {"extrapolation off", false, 0}};
    std::uint16_t first = 200;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        SetClientExtrapolationEnabled(row.extrapolation);
        // The reset makes the row's first snapshot count as the first again, so the second row
        // does not go on from the ticks of the first.
        client->ResetSnapshots(true);
        services.profileUpdates.clear();
        // Six snapshots at once: the render time (newest + one step - 99 ms)
        // passes the first four; the first is the last applied.
        for (std::uint16_t tick = first; tick < first + 6; ++tick) {
            CSnapshot snapshot = MakeSnapshot(tick, 0, client->GetPredictionRings().inputEpoch);
            std::vector<std::uint8_t> bytes;
            server.encoder.Encode(snapshot, nullptr, {}, {}, bytes);
            client->RouteMessage(GetWireId(ENetMessage::SERVER_SNAPSHOT), bytes.data(), bytes.size());
        }
        client->Update(kStep);
        const SClientStepReport& report = client->GetLastStepReport();
        // With first = 200, snapshot 200 is the starting point, 201 and 202 are applied singly,
        // and 203 to 204 is the pair being blended. 205 is still ahead of the render time.
        EXPECT_EQ(report.singlesApplied, 2);
        EXPECT_TRUE(report.pairApplied);
        EXPECT_EQ(report.pairFrom, first + 3);
        EXPECT_EQ(report.pairTo, first + 4);
        EXPECT_EQ(report.latencyMs, row.latency);
        EXPECT_FALSE(services.IsLoadingScreenShown());
        // The profile update comes once, with the tick the pair starts from; the snapshots applied
        // singly cause none.
        EXPECT_EQ(services.profileUpdates, (std::vector<std::uint16_t>{static_cast<std::uint16_t>(first + 3)}));
        client->ShowLoadingScreen(true, 0);
        first = static_cast<std::uint16_t>(first + 50);
    }
}

TEST_F(ClientSessionTest, InputsTravelEveryStepAndAcknowledgedOnesLeave)
{
    Join();
    // Inputs that arrived during the join are dropped, so the count below belongs to the twenty
    // frames.
    server.inputs.clear();
    for (int i = 0; i < 20; ++i)
        Frame();
    server.Receive();
    ASSERT_GE(server.inputs.size(), 18u);
    // No acknowledgement yet: sixteen travel at most, the oldest give way.
    EXPECT_EQ(server.inputs.back().count, 16);
    EXPECT_EQ(client->GetUnackedInputCount(), 16);
    const std::uint16_t head = client->GetPredictionRings().inputHead;
    // The head is the sequence the next input will get, so the sixteen records are head - 16 to
    // head - 1. With a head of 100 these are 84 to 99.
    EXPECT_EQ(server.inputs.back().firstSequence, static_cast<std::uint16_t>(head - 16));

    // A snapshot of another epoch acknowledges nothing; one of this epoch does.
    const std::uint16_t epoch = client->GetPredictionRings().inputEpoch;
    // The acknowledged sequence is one the ring does hold, so the epoch is the sole reason for
    // leaving all sixteen waiting.
    CSnapshot stale = MakeSnapshot(5, static_cast<std::uint16_t>(head - 2), static_cast<std::uint16_t>(epoch - 1));
    std::vector<std::uint8_t> bytes;
    server.encoder.Encode(stale, nullptr, {}, {}, bytes);
    client->RouteMessage(GetWireId(ENetMessage::SERVER_SNAPSHOT), bytes.data(), bytes.size());
    EXPECT_EQ(client->GetUnackedInputCount(), 16);
    CSnapshot snapshot = MakeSnapshot(6, static_cast<std::uint16_t>(head - 2), epoch);
    server.encoder.Encode(snapshot, nullptr, {}, {}, bytes);
    client->RouteMessage(GetWireId(ENetMessage::SERVER_SNAPSHOT), bytes.data(), bytes.size());
    // Acknowledging head - 2 releases everything up to and including it, and the input at head - 1
    // is left: with a head of 100, ack 98 leaves 99.
    EXPECT_EQ(client->GetUnackedInputCount(), 1);
    // An acknowledgement beyond what was sent moves nothing.
    CSnapshot ahead = MakeSnapshot(7, static_cast<std::uint16_t>(head + 5), epoch);
    server.encoder.Encode(ahead, nullptr, {}, {}, bytes);
    client->RouteMessage(GetWireId(ENetMessage::SERVER_SNAPSHOT), bytes.data(), bytes.size());
    EXPECT_EQ(client->GetUnackedInputCount(), 1);
    // The impossible acknowledgement is ignored, but the snapshot that carried it is still taken
    // as the newest complete one.
    EXPECT_EQ(client->GetNewestCompleteSnapshot()->GetTick(), 7);
}

} // namespace
