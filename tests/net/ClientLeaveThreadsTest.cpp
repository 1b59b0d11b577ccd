// The server's leave and its silence end the client's connection; the menu
// then comes back through the game-mode creator thread.

#include "tests/net/ClientTestPeer.h"

#include <chrono>
#include <thread>

using namespace ClientTest;

namespace {

class ClientLeaveThreadsTest : public ClientSessionFixture {};

TEST_F(ClientLeaveThreadsTest, TheServersLeaveAndItsSilenceDisconnectWithTheirTexts)
{
    struct SRow {
        const char* what;
        std::vector<std::uint8_t> leave; // empty: the server goes silent
        bool silent;
        const char* key;
    };
    const SRow rows[] = {{"kicked", {1}, false, "TEXT_KICKED"},
                         {"overflow", {3}, false, "TEXT_KICKED"},
                         {"shutdown", {0}, false, "TEXT_SERVER_LOST"},
                         {"no reason", {}, false, "TEXT_SERVER_LOST"},
                         {"silence", {}, true, "TEXT_SERVER_LOST"}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        Join();
        client->SetClientState(CLIENT_STATE_LEVEL);
        client->SetPauseMenuFlag();
        services.log.clear();
        if (row.silent) {
            // 10 s without a packet from a server that runs on (it reads its
            // ring) and answers nothing; a little before, the link holds.
            for (int i = 0; i < 290; ++i) {
                server.Receive();
                client->Update(kStep);
                FakeNow() += kStepNs;
            }
            EXPECT_TRUE(client->HasLink());
            for (int i = 0; i < 20; ++i) {
                server.Receive();
                client->Update(kStep);
                FakeNow() += kStepNs;
            }
        } else {
            ASSERT_TRUE(server.Reliable(ENetMessage::SERVER_LEAVE, row.leave));
            for (int i = 0; i < 3; ++i)
                Frame();
        }
        EXPECT_FALSE(client->HasLink());
        EXPECT_EQ(client->GetLastErrorKey(), row.key);
        EXPECT_FALSE(client->IsPaused());
        EXPECT_EQ(client->GetFirstMenuState(), 3);
        const std::size_t music2 = IndexOf(services.log, "StopMusic 2");
        EXPECT_LT(music2, IndexOf(services.log, "StopMusic 1"));
        EXPECT_LT(IndexOf(services.log, "StopMusic 1"), IndexOf(services.log, "StopServer"));
        EXPECT_LT(IndexOf(services.log, "StopServer"), IndexOf(services.log, "ShowLoadingScreen"));
        EXPECT_TRUE(Contains(services.log, std::string("ShowMessageBox ") + row.key));
        // The menu comes back through the creator, which enters state 1.
        for (int i = 0; i < 10000 && client->GetClientState() != CLIENT_STATE_IDLE; ++i) {
            client->Update(kStep);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(client->GetGameModeId(), MODE_MENU);
        EXPECT_EQ(client->GetClientState(), CLIENT_STATE_IDLE);
    }
}

} // namespace
