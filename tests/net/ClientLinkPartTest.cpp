// The client's link on its own, over the in-process ring: the hello that
// asks for a slot, what the server's acceptance sets, and that nothing is
// queued once the link has gone.

#include "net/ClientLink.h"

#include "net/Sockets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

class ClientLinkPart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitSockets());
        SLogicSocketSetup setup;
        setup.kind = SNetAddress::Local;
        setup.serverEnd = true;
        ASSERT_TRUE(serverEnd.Open(setup));
    }
    void TearDown() override
    {
        link.Close();
        serverEnd.Close();
        ShutdownSockets();
    }
    // The control packets of one kind the server's end has received.
    int Received(std::uint8_t kind)
    {
        int count = 0;
        std::uint8_t buffer[kReceiveBufferBytes];
        std::size_t size = 0;
        SNetAddress from;
        while (serverEnd.Receive(buffer, sizeof buffer, size, from))
            if (size == kControlHeaderBytes && std::equal(kControlPacketTag, kControlPacketTag + 4, buffer) &&
                buffer[5] == kind)
                ++count;
        return count;
    }

    CLogicSocket serverEnd;
    CClientLink link;
};

TEST_F(ClientLinkPart, TheRingsHelloGoesOnceTheLinkIsOpenAndNothingIsQueuedAfterItCloses)
{
    ASSERT_TRUE(link.OpenLocalSocket());
    EXPECT_FALSE(link.HasLink());
    EXPECT_FALSE(link.QueueReliable(ENetMessage::CHAT, nullptr, 0)) << "no link yet";
    ASSERT_TRUE(link.Open(link.GetSocket(), SNetAddress::FromSide(1), 0, 1, true));
    ASSERT_TRUE(link.SendLocalHello());
    EXPECT_EQ(Received(kControlLocalHello), 1);
    EXPECT_TRUE(link.QueueReliable(ENetMessage::CHAT, nullptr, 0));
    EXPECT_FALSE(link.TakeEpochChange()) << "a new link starts in its own epoch";

    link.Close();
    EXPECT_FALSE(link.HasLink());
    EXPECT_FALSE(link.QueueReliable(ENetMessage::CHAT, nullptr, 0));
    const std::uint8_t command[2] = {1, 0};
    EXPECT_FALSE(link.QueueLogicCommand(1, command, sizeof command));
    EXPECT_FALSE(link.SendLocalHello()) << "the client's own socket closed with the link";
    // The ring's client end is free again for the next attempt.
    EXPECT_TRUE(link.OpenLocalSocket());
}

TEST_F(ClientLinkPart, OnlyAnAcceptanceThatNamesOneOfTheSlotsIsTaken)
{
    std::vector<std::uint8_t> accepted(19, 0);
    accepted[0] = 2;
    accepted[1] = 4;
    ASSERT_TRUE(link.TakeAccept(accepted.data(), accepted.size()));
    struct SRow {
        const char* what;
        std::uint8_t slot;
        std::size_t size;
    };
    const SRow rows[] = {{"past the eight slots", 8, 19}, {"without the server's tick", 5, 7}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        accepted[0] = row.slot;
        accepted[1] = 6;
        EXPECT_FALSE(link.TakeAccept(accepted.data(), row.size));
        EXPECT_EQ(link.GetLocalPlayerIndex(), 2) << "the last acceptance taken holds";
        EXPECT_EQ(link.GetMaxPlayers(), 4);
    }
}

} // namespace
