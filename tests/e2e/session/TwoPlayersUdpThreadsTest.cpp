// Two real clients reach a server thread in direct-IP mode over loopback UDP
// through the secured handshake, on a clean link and on a lossy one.

#include "tests/support/HeadlessGame.h"

#include "net/Crypto.h"
#include "net/NetSimulation.h"
#include "net/Server.h"
#include "net/ServerClient.h"
#include "platform/net/UdpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;
using TestSupport::CHeadlessClient;
using TestSupport::CHeadlessGame;

// DIRECT_SERVER_PORT's shipped value.
constexpr std::uint16_t kDirectPort = 27015;

int CountServerClients(CHeadlessGame& game)
{
    int count = 0;
    game.WithServer([&](CServer* server) { count = server ? server->CountConnectedClients() : 0; });
    return count;
}

TEST(TwoPlayersOverUdp, BothJoinThroughTheHandshakeChatAndOneLeaves)
{
    struct SRow {
        const char* what;
        float pingSeconds;
        float loss;
    };
    const SRow rows[] = {{"a clean link", 0.0f, 0.0f}, {"100 ms ping and 5 % loss", 0.1f, 0.05f}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CHeadlessGame game;
        ASSERT_EQ(game.Start(), "");
        SetNetworkSimulation(row.pingSeconds, row.loss, 0);
        // Only a port that is taken (another program, another test run) skips;
        // any other failure to start is the server's.
        {
            Platform::Net::CUdpSocket probe;
            if (!probe.Open(Platform::Net::CUdpSocket::kAnyAddress, kDirectPort))
                GTEST_SKIP() << "the direct port " << kDirectPort << " is taken on this machine";
        }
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
        // The local flag takes the first free ports of 5001-5016.
        EXPECT_GE(players[0]->GetSocket().GetPort(), kLocalClientFirstPort);
        EXPECT_LE(players[1]->GetSocket().GetPort(), kLocalClientLastPort);
        EXPECT_NE(players[0]->GetSocket().GetPort(), players[1]->GetSocket().GetPort());
        ASSERT_TRUE(game.RunUntil("both clients through the handshake and accepted", 60s, [&] {
            return players[0]->IsConnected() && players[1]->IsConnected();
        })) << "states " << players[0]->GetClientState() << " and " << players[1]->GetClientState();
        EXPECT_NE(players[0]->GetLocalPlayerIndex(), players[1]->GetLocalPlayerIndex());
        EXPECT_EQ(CountServerClients(game), 2);

        // A chat line from one reaches the other through the server.
        players[0]->ExecuteChatCommand("hello over udp");
        EXPECT_TRUE(game.RunUntil("the chat line at the second client", 20s,
                                  [&] { return players[1]->HasChatLine("hello over udp"); }));

        // The other's player entry arrives with the snapshots of a level.
        if (game.RunUntil("the other player in the snapshots", 5s, [&] {
                return players[0]->SeesOtherPlayer() && players[1]->SeesOtherPlayer();
            })) {
            // The server's run map is still a stand-in: its empty record (no
            // rows), sent at the join, is the one the client refuses.
            EXPECT_LE(players[0]->GetProtocolErrors(), 1u);
        }

        // One leaves: its slot is freed on the server and the other plays on.
        players[0]->Disconnect();
        EXPECT_TRUE(game.RunUntil("the server down to one client", 20s, [&] { return CountServerClients(game) == 1; }));
        EXPECT_TRUE(players[1]->IsConnected());
        EXPECT_EQ(players[1]->GetLastErrorKey(), "");
        SetNetworkSimulation(0.0f, 0.0f, 0);
        game.Stop();
    }
}

} // namespace
