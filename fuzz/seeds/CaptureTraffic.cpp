// Real traffic for the network fuzz targets: a scripted single-player session
// over the in-process rings is captured and its packets, snapshot bodies,
// client messages and inputs are written as seeds into the folder
// FJT_CAPTURE_SEEDS names (the build tree's seed root).

#include "tests/support/HeadlessGame.h"

#include "net/ServerThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;
using TestSupport::CHeadlessClient;
using TestSupport::CHeadlessGame;
using TestSupport::CTrafficCapture;

TEST(TrafficCapture, ASinglePlayerSessionOverTheRingBecomesSeeds)
{
    const char* root = std::getenv("FJT_CAPTURE_SEEDS");
    ASSERT_NE(root, nullptr) << "FJT_CAPTURE_SEEDS names no seed folder";
    CTrafficCapture capture;
    CHeadlessGame game;
    ASSERT_EQ(game.Start(), "");
    ASSERT_TRUE(game.StartServer(CHeadlessGame::SinglePlayerValues()));
    game.SetCapture(&capture);
    CHeadlessClient& client = game.AddClient(MODE_MAIN);
    ASSERT_TRUE(client.StartConnecting());
    ASSERT_TRUE(game.RunUntil("the client waiting for its level", 60s,
                              [&] { return client.GetClientState() == CLIENT_STATE_WAITING; }));
    ASSERT_TRUE(game.LoadServerLevel("Crypt"));
    ASSERT_TRUE(game.RunUntil("the client in its level", 60s,
                              [&] { return client.GetClientState() == CLIENT_STATE_LEVEL; }));
    // Walking and turning, so that inputs and moving states are in the traffic.
    client.script = [](int step, SControlsState& controls) {
        static constexpr int kKeys[4] = {'W', 'D', 'S', 'A'};
        controls.keys.reset();
        controls.keys.set(kKeys[(step / 10) % 4]);
    };
    for (int i = 0; i < 120; ++i)
        game.Frame();
    client.ExecuteChatCommand("captured");
    for (int i = 0; i < 10; ++i)
        game.Frame();
    game.SetCapture(nullptr);
    client.Disconnect();
    game.Stop();

    EXPECT_GT(capture.GetPacketCount(), 100u);
    EXPECT_TRUE(capture.WriteSeeds(root)) << "could not write the seeds under " << root;
}

} // namespace
