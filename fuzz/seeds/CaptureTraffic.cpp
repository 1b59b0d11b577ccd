// Real traffic for the network fuzz targets: a scripted single-player session
// over the in-process rings and a two-client session over loopback UDP are
// captured, and their packets, handshake packets, snapshot bodies, client
// messages and inputs are written as seeds into the folder FJT_CAPTURE_SEEDS
// names (the build tree's seed root).

#include "tests/support/HeadlessGame.h"

#include "net/Packet.h"
#include "net/ServerThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TestSupport::CHeadlessClient;
using TestSupport::CHeadlessGame;
using TestSupport::CTrafficCapture;

// Walking and turning, so that inputs and moving states are in the traffic.
void WalkInSquares(int step, SControlsState& controls)
{
    static constexpr int kKeys[4] = {'W', 'D', 'S', 'A'};
    controls.keys.reset();
    controls.keys.set(kKeys[(step / 10) % 4]);
}

TEST(TrafficCapture, ASinglePlayerSessionOverTheRingBecomesSeeds)
{
    const char* root = std::getenv("FJT_CAPTURE_SEEDS");
    ASSERT_NE(root, nullptr) << "FJT_CAPTURE_SEEDS names no seed folder";
    CTrafficCapture capture("ring");
    CHeadlessGame game;
    ASSERT_EQ(game.Start(), "");
    ASSERT_TRUE(game.StartServer(CHeadlessGame::SinglePlayerValues()));
    game.SetCapture(&capture);
    CHeadlessClient& client = game.AddClient(MODE_MAIN);
    ASSERT_TRUE(client.StartConnecting());
    ASSERT_TRUE(game.RunUntil("the client on the server's run map", 60s,
                              [&] { return client.GetClientState() == CLIENT_STATE_RUN_MAP; }));
    ASSERT_TRUE(game.LoadServerLevel("Crypt"));
    ASSERT_TRUE(game.RunUntil("the client in its level", 60s,
                              [&] { return client.GetClientState() == CLIENT_STATE_LEVEL; }));
    client.script = WalkInSquares;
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

// Every seed of NetPacket the capture wrote, as the fuzz target reads it.
std::vector<std::vector<std::uint8_t>> ReadSeeds(const std::filesystem::path& folder, const std::string& prefix)
{
    std::vector<std::vector<std::uint8_t>> seeds;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().rfind(prefix, 0) != 0)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

TEST(TrafficCapture, TwoClientsOverUdpBecomeSeedsInThePlain)
{
    const char* root = std::getenv("FJT_CAPTURE_SEEDS");
    ASSERT_NE(root, nullptr) << "FJT_CAPTURE_SEEDS names no seed folder";
    // Not the shipped direct port: the UDP end-to-end tests may hold it meanwhile.
    const std::uint16_t port = CHeadlessGame::FindFreeUdpPort(27100, 100);
    if (port == 0)
        GTEST_SKIP() << "no free UDP port in 27100-27199 for the server";
    // The capture outlives the server thread, which calls into it.
    CTrafficCapture capture("udp");
    CHeadlessGame game;
    ASSERT_EQ(game.Start(), "");
    capture.StartTap();
    ASSERT_TRUE(game.StartServer(CHeadlessGame::DirectIpValues(port)));
    const SNetAddress server = CHeadlessGame::LoopbackAddress(port);
    CHeadlessClient* players[2] = {&game.AddUdpClient(server), &game.AddUdpClient(server)};
    ASSERT_TRUE(game.RunUntilEveryClientIn(CLIENT_STATE_RUN_MAP, "both clients on the server's run map", 90s));
    ASSERT_TRUE(game.LoadServerLevel("Crypt"));
    ASSERT_TRUE(game.RunUntilEveryClientIn(CLIENT_STATE_LEVEL, "both clients in the level", 90s));
    for (CHeadlessClient* player : players)
        player->script = WalkInSquares;
    for (int i = 0; i < 120; ++i)
        game.Frame();
    players[0]->ExecuteChatCommand("captured over udp");
    EXPECT_TRUE(game.RunUntil("the chat line at the second client", 20s,
                              [&] { return players[1]->HasChatLine("captured over udp"); }));
    // The leave and the disconnect go into the traffic too.
    players[0]->Disconnect();
    for (int i = 0; i < 10; ++i)
        game.Frame();
    game.Stop();
    capture.StopTap();

    EXPECT_GT(capture.GetPacketCount(), 200u);
    // Both handshakes: at least a request, a challenge, a key and a session each.
    EXPECT_GE(capture.GetControlPacketCount(), 8u);
    ASSERT_TRUE(capture.WriteSeeds(root)) << "could not write the seeds under " << root;

    // The link was sealed, yet every game packet went into the seeds plain:
    // the receive order without keys takes each as the fuzz target would.
    const auto seeds = ReadSeeds(std::filesystem::path(root) / "NetPacket", "captured-udp-");
    ASSERT_FALSE(seeds.empty());
    CPacketReceiver receiver;
    ASSERT_TRUE(receiver.Init());
    int games = 0;
    for (const auto& seed : seeds) {
        ASSERT_GE(seed.size(), 5u);
        SReceiveRules rules;
        rules.towards = (seed[0] & 1) ? ENetDirection::ToServer : ENetDirection::ToClient;
        rules.fromRing = (seed[0] & 2) != 0;
        EXPECT_FALSE(rules.fromRing);
        SNetCounters counters;
        SReceivedPacket packet;
        EXPECT_TRUE(receiver.Receive(seed.data() + 1, seed.size() - 1, rules, counters, packet))
            << "a seed of " << seed.size() << " bytes was dropped";
        if (packet.kind == EPacketKind::Game) {
            EXPECT_EQ(packet.header.flags & kPacketSealed, 0);
            ++games;
        }
    }
    EXPECT_GT(games, 0);
}

} // namespace
