// A direct-IP server thread and two real UDP clients in a level over a link
// of 100 ms ping and ±30 ms jitter: while the first walks a square, the
// second's render time and its mirror of the walker are recorded each step.
// The render time must advance one step every step, so that the mirror moves
// every frame instead of standing still in one and catching up in the next.

#include "tests/support/HeadlessGame.h"

#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "net/Crypto.h"
#include "net/NetSimulation.h"
#include "net/NetTransport.h"
#include "net/ServerClient.h"
#include "platform/net/UdpSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TestSupport::CHeadlessClient;
using TestSupport::CHeadlessGame;

constexpr std::uint16_t kDirectPort = 27015;
constexpr const char* kLevelTemplate = "Crypt";
constexpr int kRecordedSteps = 450;

class RenderClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(game.Start(), "");
        {
            Platform::Net::CUdpSocket probe;
            if (!probe.Open(Platform::Net::CUdpSocket::kAnyAddress, kDirectPort))
                GTEST_SKIP() << "the direct port " << kDirectPort << " is taken on this machine";
        }
        // Every socket takes the conditions when it opens.
        SetNetworkSimulation(0.1f, 0.0f, 0);
        SetNetworkJitterForTest(0.03f);
    }
    void TearDown() override
    {
        SetNetworkSimulation(0.0f, 0.0f, 0);
        SetNetworkJitterForTest(0.0f);
        game.Stop();
    }

    // The walker's entity on the observer, through the observer's newest snapshot.
    const CClientEntity* Mirror(const CHeadlessClient& observer, std::uint8_t walkerSlot) const
    {
        const CSnapshot* newest = observer.GetNewestCompleteSnapshot();
        CClientWorld* world = observer.GetClientWorld();
        if (!newest || !world || walkerSlot >= CSnapshot::kPlayerSlots)
            return nullptr;
        const CSnapshot::SPlayerEntry& entry = newest->GetPlayerData()[walkerSlot];
        return entry.present ? world->GetEntityManager().GetEntityById(entry.owner.entityId).Get() : nullptr;
    }

    CHeadlessGame game;
};

struct SStep {
    std::uint32_t serverTimeMs = 0;
    bool pair = false;
    bool mirrorKnown = false;
    CVector3 mirror;
};

} // namespace

TEST_F(RenderClock, AtThirtyMillisecondsOfJitterTheRenderTimeAndTheMirrorAdvanceEveryStep)
{
    ASSERT_TRUE(game.StartServer(CHeadlessGame::DirectIpValues(kDirectPort)));
    SIPv4SockAddr raw;
    ASSERT_TRUE(MakeSockAddr(raw, "127.0.0.1", kDirectPort));
    const SNetAddress server = SNetAddress::FromSockAddr(raw);
    CHeadlessClient* players[2] = {&game.AddClient(MODE_MAIN), &game.AddClient(MODE_MAIN)};
    for (CHeadlessClient* player : players) {
        auto key = std::make_unique<CRsaKeyPair>();
        ASSERT_TRUE(key->Generate());
        player->UseHandshakeKey(std::move(key));
        player->Services().hostsServer = false;
        ASSERT_TRUE(player->Connect(server, true, false, true));
    }
    ASSERT_TRUE(game.RunUntil("both clients on the server's run map (state 16)", 90s, [&] {
        return players[0]->GetClientState() == CLIENT_STATE_RUN_MAP &&
               players[1]->GetClientState() == CLIENT_STATE_RUN_MAP;
    })) << "states " << players[0]->GetClientState() << " and " << players[1]->GetClientState();
    ASSERT_TRUE(game.LoadServerLevel(kLevelTemplate));
    ASSERT_TRUE(game.RunUntil("both clients in the level (state 14)", 90s, [&] {
        return players[0]->GetClientState() == CLIENT_STATE_LEVEL &&
               players[1]->GetClientState() == CLIENT_STATE_LEVEL;
    })) << "states " << players[0]->GetClientState() << " and " << players[1]->GetClientState();
    ASSERT_TRUE(game.PlacePlayersAtStageEntry()) << "no avatar placed at a stage entry";

    CHeadlessClient& observer = *players[1];
    const std::uint8_t walkerSlot = players[0]->GetLocalPlayerIndex();
    players[0]->script = [](int step, SControlsState& controls) {
        static constexpr int kKeys[4] = {'W', 'D', 'S', 'A'};
        controls.keys.reset();
        controls.keys.set(kKeys[(step / 15) % 4]);
    };
    ASSERT_TRUE(game.RunUntil("the walker's mirror on the other client", 20s,
                              [&] { return Mirror(observer, walkerSlot) != nullptr; }));
    // Two seconds for the clock to settle.
    for (int i = 0; i < 60; ++i)
        game.Frame();

    std::vector<SStep> steps;
    int unpaced = 0;
    auto last = std::chrono::steady_clock::now();
    for (int i = 0; i < kRecordedSteps; ++i) {
        game.Frame();
        const auto now = std::chrono::steady_clock::now();
        unpaced += now - last > 45ms ? 1 : 0;
        last = now;
        SStep step;
        step.serverTimeMs = observer.GetPredictionRings().serverTimeMs;
        step.pair = observer.GetLastStepReport().pairApplied;
        if (const CClientEntity* mirror = Mirror(observer, walkerSlot)) {
            step.mirrorKnown = true;
            step.mirror = mirror->GetPosition();
        }
        steps.push_back(step);
        ASSERT_TRUE(players[0]->IsConnected() && players[1]->IsConnected());
    }

    // The render time: a step, a stall (under half a step, or nothing
    // applied) or two steps at once (over one and a half).
    int offStep = 0;
    int stalled = 0;
    int doubled = 0;
    std::vector<float> moves;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const auto advance = static_cast<std::int32_t>(steps[i].serverTimeMs - steps[i - 1].serverTimeMs);
        offStep += advance < 30 || advance > 37 ? 1 : 0;
        stalled += advance < 17 || !steps[i].pair ? 1 : 0;
        doubled += advance > 50 ? 1 : 0;
        if (steps[i].mirrorKnown && steps[i - 1].mirrorKnown)
            moves.push_back((steps[i].mirror - steps[i - 1].mirror).Length());
    }
    ASSERT_GT(moves.size(), steps.size() / 2) << "the mirror was not there for most of the steps";
    std::vector<float> sorted = moves;
    std::sort(sorted.begin(), sorted.end());
    const float median = sorted[sorted.size() / 2];
    ASSERT_GT(median, 0.02f) << "the walker's mirror does not move";
    int mirrorStill = 0;
    int mirrorJumps = 0;
    for (const float move : moves) {
        mirrorStill += move < 0.25f * median ? 1 : 0;
        mirrorJumps += move > 1.75f * median ? 1 : 0;
    }
    const double count = static_cast<double>(steps.size() - 1);
    std::printf("render time over %d steps: %.1f %% off one step, %.1f %% stalled, %.1f %% two steps or more; "
                "mirror: median %.3f m a step, %.1f %% still, %.1f %% jumps; clock resets %u; frames over 45 ms %d\n",
                kRecordedSteps, 100.0 * offStep / count, 100.0 * stalled / count, 100.0 * doubled / count, median,
                100.0 * mirrorStill / moves.size(), 100.0 * mirrorJumps / moves.size(),
                observer.GetServerClock().GetResetCount(), unpaced);
    // Where the frames themselves fall behind (a slow sanitizer build on a
    // loaded machine) the clock cannot follow a step a frame.
    if (unpaced > kRecordedSteps / 20)
        GTEST_SKIP() << unpaced << " of " << kRecordedSteps << " frames took over 45 ms";
    // A loaded machine may hold the server thread back now and then: a few
    // steps are allowed, where the old clock stalled about one in ten.
    EXPECT_LE(offStep, static_cast<int>(count * 0.02));
    EXPECT_LE(stalled, static_cast<int>(count * 0.02));
    EXPECT_LE(doubled, static_cast<int>(count * 0.02));
    EXPECT_LE(mirrorStill, static_cast<int>(moves.size() * 0.03));
}
