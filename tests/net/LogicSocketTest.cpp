/*
 * Exercises the datagram socket over its two transports, the in-process ring and UDP on loopback,
 * and the ways in which opening and sending can fail. Small helpers build setups, addresses and
 * recognisable payloads, and the fixture's Take turns a non-blocking receive into a vector that is
 * empty when nothing came. Ring tests can read right after a send, while UDP tests poll a bounded
 * number of times. InitSockets has to run before a ring end is opened, since the rings are shared
 * state that ShutdownSockets takes away.
 */
#include "core/ByteRingBuffer.h"
#include "net/LogicSocket.h"
#include "net/Sockets.h"
#include "platform/net/UdpSocket.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// In the same byte order as the address field of SIPv4SockAddr, which the loopback test compares
// with it directly.
const std::uint32_t kLoopback = MakeIPv4Address(127, 0, 0, 1);

// Takes the port in host order, as GetPort returns it. The socket address stores it in network
// order, which is why reading it back goes through NetToHost16.
SNetAddress LoopbackAddress(std::uint16_t port)
{
    SIPv4SockAddr address;
    MakeSockAddr(address, "127.0.0.1", port);
    return SNetAddress::FromSockAddr(address);
}

// The client end is side 0 and the server end side 1: a client sends to FromSide(1), and the
// server sees the sender as side 0.
SLogicSocketSetup RingEnd(bool server)
{
    SLogicSocketSetup setup;
    setup.kind = SNetAddress::Local;
    setup.serverEnd = server;
    return setup;
}

// Ports are an inclusive range. With both at 0 the system picks a free port, and a first port
// alone asks for exactly that one.
SLogicSocketSetup LoopbackUdp(std::uint16_t first = 0, std::uint16_t last = 0)
{
    SLogicSocketSetup setup;
    setup.kind = SNetAddress::IPv4;
    setup.bindAddress = kLoopback;
    setup.firstPort = first;
    setup.lastPort = last;
    return setup;
}

// Counts up from first and wraps after 255. Payloads with different start values differ from the
// first byte on, so a mixed-up datagram fails the comparison.
Bytes Numbered(std::size_t size, std::uint8_t first)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

struct SocketFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(InitSockets());
        // Simulated loss or delay left over from another test would upset the exact counts that
        // are checked here.
        SetNetworkSimulation(0.0f, 0.0f, 0);
    }
    void TearDown() override { ShutdownSockets(); }

    // One datagram, or an empty vector when none is queued.
    Bytes Take(CLogicSocket& socket, SNetAddress* from = nullptr)
    {
        std::uint8_t buffer[kReceiveBufferBytes];
        std::size_t size = 0;
        SNetAddress sender;
        // A datagram of zero bytes would look the same as none, so the tests send at least one
        // byte whenever they wait for a result.
        if (!socket.Receive(buffer, sizeof buffer, size, sender))
            return {};
        if (from)
            *from = sender;
        return Bytes(buffer, buffer + size);
    }
};

using LogicSocket = SocketFixture;

TEST_F(LogicSocket, RingCarriesDatagramsBothWays)
{
    CLogicSocket client;
    CLogicSocket server;
    ASSERT_TRUE(client.Open(RingEnd(false)));
    ASSERT_TRUE(server.Open(RingEnd(true)));
    EXPECT_EQ(client.GetKind(), SNetAddress::Local);

    // The largest payload allowed, so the upper limit itself is shown to pass; one byte more is
    // refused below.
    const Bytes up = Numbered(kMaxDatagramBytes, 1);
    const Bytes down = Numbered(12, 9);
    ASSERT_TRUE(client.Send(SNetAddress::FromSide(1), up.data(), up.size()));
    // The client's own ring end does not see what it sent.
    EXPECT_TRUE(Take(client).empty());
    SNetAddress from;
    EXPECT_EQ(Take(server, &from), up);
    EXPECT_EQ(from.kind, SNetAddress::Local);
    EXPECT_EQ(from.GetSide(), 0);
    // Replies to the address that Receive filled in, which shows that a received sender can be
    // used as a destination unchanged.
    ASSERT_TRUE(server.Send(from, down.data(), down.size()));
    EXPECT_EQ(Take(client, &from), down);
    EXPECT_EQ(from.GetSide(), 1);
    EXPECT_TRUE(Take(server).empty());

    EXPECT_EQ(client.GetCounters().packetsOut, 1u);
    EXPECT_EQ(client.GetCounters().bytesOut, up.size());
    EXPECT_EQ(server.GetCounters().packetsIn, 1u);
    EXPECT_EQ(server.GetCounters().bytesIn, up.size());

    // What no datagram may be: refused before anything is queued.
    const Bytes tooBig(kMaxDatagramBytes + 1, 0);
    EXPECT_FALSE(client.Send(SNetAddress::FromSide(1), tooBig.data(), tooBig.size()));
    EXPECT_EQ(client.GetLastError(), ELogicSocketError::TooLarge);
    // A UDP address means nothing to a ring socket. It is reported as BadAddress, apart from the
    // size error above.
    EXPECT_FALSE(client.Send(LoopbackAddress(1), down.data(), down.size()));
    EXPECT_EQ(client.GetLastError(), ELogicSocketError::BadAddress);
    std::uint8_t small[16];
    std::size_t size = 0;
    EXPECT_FALSE(server.Receive(small, sizeof small, size, from));
}

TEST_F(LogicSocket, FullRingDropsAsLoss)
{
    CLogicSocket client;
    CLogicSocket server;
    ASSERT_TRUE(client.Open(RingEnd(false)));
    ASSERT_TRUE(server.Open(RingEnd(true)));
    const Bytes datagram = Numbered(kMaxDatagramBytes, 3);
    // How many whole datagrams fit: one byte of the ring stays unused, and each record costs its
    // header on top of the payload. The division rounds down, since a record is never stored in
    // part.
    const std::uint32_t fit = (kLocalPacketRingBytes - 1) / (kMaxDatagramBytes + CByteRingBuffer::kHeaderBytes);
    // The five sends too many still return true, because a full ring behaves like a network that
    // loses packets. They count as sent in packetsOut and also as Loss drops, so the sender learns
    // of them through the counters alone.
    for (std::uint32_t i = 0; i < fit + 5; ++i)
        EXPECT_TRUE(client.Send(SNetAddress::FromSide(1), datagram.data(), datagram.size()));
    EXPECT_EQ(client.GetCounters().Dropped(ENetDrop::Loss), 5u);
    EXPECT_EQ(client.GetCounters().packetsOut, fit + 5);
    std::uint32_t received = 0;
    // Ends when Take returns an empty vector, or at the first datagram whose contents are damaged;
    // either way the count below tells.
    while (Take(server) == datagram)
        ++received;
    EXPECT_EQ(received, fit);
    // Room again once read.
    EXPECT_TRUE(client.Send(SNetAddress::FromSide(1), datagram.data(), datagram.size()));
    EXPECT_EQ(Take(server), datagram);
    EXPECT_EQ(client.GetCounters().Dropped(ENetDrop::Loss), 5u);
}

TEST_F(LogicSocket, RingRecordsThatAreNoDatagramAreSkipped)
{
    CLogicSocket server;
    ASSERT_TRUE(server.Open(RingEnd(true)));
    // Writes into the server's incoming ring directly, because Send would not produce such
    // records.
    CByteRingBuffer* ring = GetLocalPacketRing(kRingToServer);
    const Bytes oversize(kMaxDatagramBytes * 3 + 7, 5);
    const Bytes good = Numbered(20, 0);
    ASSERT_TRUE(ring->Write(kRingPacketTag, oversize.data(), static_cast<std::uint32_t>(oversize.size())));
    // A valid size under a tag other than the packet tag. It is skipped like the oversized record,
    // and both are counted under Oversize.
    ASSERT_TRUE(ring->Write(2, good.data(), static_cast<std::uint32_t>(good.size())));
    ASSERT_TRUE(ring->Write(kRingPacketTag, good.data(), static_cast<std::uint32_t>(good.size())));
    // One receive has to step over the two bad records and return the third. If it stopped at a
    // bad record, a caller that reads until nothing comes would leave good datagrams behind it.
    EXPECT_EQ(Take(server), good);
    EXPECT_EQ(server.GetCounters().Dropped(ENetDrop::Oversize), 2u);
    EXPECT_EQ(ring->GetQueuedBytes(), 0u);
}

TEST_F(LogicSocket, KindsThatCannotOpenSayWhy)
{
    CLogicSocket socket;
    SLogicSocketSetup steam;
    steam.kind = SNetAddress::Steam;
    EXPECT_FALSE(socket.Open(steam));
    EXPECT_EQ(socket.GetLastError(), ELogicSocketError::Connection);
    EXPECT_FALSE(socket.IsOpen());

    // Takes the rings away so that a ring end cannot open. TearDown calls this a second time, so
    // it must tolerate being repeated.
    ShutdownSockets();
    EXPECT_FALSE(socket.Open(RingEnd(false)));
    EXPECT_EQ(socket.GetLastError(), ELogicSocketError::NoRing);
    const Bytes one(1, 0);
    EXPECT_FALSE(socket.Send(SNetAddress::FromSide(1), one.data(), one.size()));
    EXPECT_EQ(socket.GetLastError(), ELogicSocketError::NotOpen);
}

TEST_F(LogicSocket, UdpSocketsExchangeOnLoopback)
{
    CLogicSocket a;
    CLogicSocket b;
    ASSERT_TRUE(a.Open(LoopbackUdp()));
    ASSERT_TRUE(b.Open(LoopbackUdp()));
    // The setup asked for port 0, so GetPort must report the port the system assigned, not the one
    // requested.
    ASSERT_NE(a.GetPort(), 0);
    ASSERT_NE(a.GetPort(), b.GetPort());

    // Nothing queued: a non-blocking receive answers at once.
    EXPECT_TRUE(Take(b).empty());

    const Bytes first = Numbered(kMaxDatagramBytes, 7);
    // A single byte, so together with the full-size datagram the two directions cover both ends of
    // the size range.
    const Bytes reply = Numbered(1, 200);
    ASSERT_TRUE(a.Send(LoopbackAddress(b.GetPort()), first.data(), first.size()));
    SNetAddress from;
    Bytes got;
    // Loopback delivery is immediate, but not inside the send call itself.
    for (int tries = 0; tries < 1000 && got.empty(); ++tries)
        got = Take(b, &from);
    EXPECT_EQ(got, first);
    ASSERT_EQ(from.kind, SNetAddress::IPv4);
    EXPECT_EQ(from.GetSockAddr().address, kLoopback);
    EXPECT_EQ(NetToHost16(from.GetSockAddr().port), a.GetPort());

    ASSERT_TRUE(b.Send(from, reply.data(), reply.size()));
    got.clear();
    for (int tries = 0; tries < 1000 && got.empty(); ++tries)
        got = Take(a);
    EXPECT_EQ(got, reply);
    EXPECT_EQ(b.GetCounters().packetsIn, 1u);
    EXPECT_EQ(b.GetCounters().bytesIn, first.size());
}

TEST_F(LogicSocket, UdpDatagramsAbove1200BytesAreDroppedUnread)
{
    CLogicSocket receiver;
    ASSERT_TRUE(receiver.Open(LoopbackUdp()));
    // A plain UDP socket is needed as the sender, since CLogicSocket refuses to send more than the
    // limit.
    Platform::Net::CUdpSocket raw;
    ASSERT_TRUE(raw.Open(kLoopback, 0));
    const Bytes justFits = Numbered(kMaxDatagramBytes, 1);
    const Bytes oneOver = Numbered(kMaxDatagramBytes + 1, 2);
    const Bytes large = Numbered(4000, 3);
    // The two oversized datagrams go first. When the fitting one arrives, the receiver has already
    // passed them, so the drop count can be checked at once.
    ASSERT_TRUE(raw.Send(kLoopback, receiver.GetPort(), oneOver.data(), oneOver.size()));
    ASSERT_TRUE(raw.Send(kLoopback, receiver.GetPort(), large.data(), large.size()));
    ASSERT_TRUE(raw.Send(kLoopback, receiver.GetPort(), justFits.data(), justFits.size()));
    Bytes got;
    for (int tries = 0; tries < 1000 && got.empty(); ++tries)
        got = Take(receiver);
    EXPECT_EQ(got, justFits);
    EXPECT_EQ(receiver.GetCounters().Dropped(ENetDrop::Oversize), 2u);
    EXPECT_EQ(receiver.GetCounters().packetsIn, 1u);
}

TEST_F(LogicSocket, PortSearchSkipsPortsInUse)
{
    // A base with two free ports found by trying: other test runs share the machine.
    Platform::Net::CUdpSocket holders[2];
    std::uint16_t base = 0;
    // Starts between 20000 and 26144, depending on the seed, and moves on by 4099: a seed of 5
    // tries 20320, then 24419, and so on below 60000. The seed makes it less likely that parallel
    // runs try the same ports.
    for (std::uint32_t candidate = 20000 + (::testing::UnitTest::GetInstance()->random_seed() % 97) * 64;
         candidate < 60000 && base == 0; candidate += 4099) {
        const auto port = static_cast<std::uint16_t>(candidate);
        if (holders[0].Open(kLoopback, port) && holders[1].Open(kLoopback, port + 1))
            base = port;
        else
            holders[0].Close();
    }
    ASSERT_NE(base, 0);

    CLogicSocket socket;
    // Of the four ports the first two are held, so the search must end on one of the last two.
    // Either is accepted, because another process may own base + 2.
    ASSERT_TRUE(socket.Open(LoopbackUdp(base, base + 3)));
    EXPECT_GE(socket.GetPort(), base + 2);
    EXPECT_LE(socket.GetPort(), base + 3);

    CLogicSocket none;
    // Both ports of this range are held, so the search runs out. The failed socket must report
    // port 0, not the last one it tried.
    EXPECT_FALSE(none.Open(LoopbackUdp(base, base + 1)));
    EXPECT_EQ(none.GetLastError(), ELogicSocketError::PortInUse);
    EXPECT_EQ(none.GetPort(), 0);
    // A fixed port that is taken fails the same way.
    EXPECT_FALSE(none.Open(LoopbackUdp(base)));

    // A local client searches a fixed range of ports, while any other client leaves the choice to
    // the system.
    const SLogicSocketSetup local = MakeClientUdpSetup(true);
    EXPECT_EQ(local.firstPort, kLocalClientFirstPort);
    EXPECT_EQ(local.lastPort, kLocalClientLastPort);
    EXPECT_EQ(MakeClientUdpSetup(false).firstPort, 0);
}

TEST_F(LogicSocket, ServerListensOnRingAndUdpAtOnce)
{
    CLogicSocket serverRing;
    CLogicSocket serverUdp;
    // Port 0 keeps the test independent of which ports are free; the remote client asks the opened
    // socket for the real one.
    ASSERT_TRUE(OpenServerSockets(serverRing, serverUdp, 0));
    EXPECT_EQ(serverRing.GetKind(), SNetAddress::Local);
    EXPECT_EQ(serverUdp.GetKind(), SNetAddress::IPv4);

    CLogicSocket localClient;
    CLogicSocket remoteClient;
    ASSERT_TRUE(localClient.Open(RingEnd(false)));
    ASSERT_TRUE(remoteClient.Open(LoopbackUdp()));
    const Bytes local = Numbered(30, 1);
    const Bytes remote = Numbered(40, 2);
    ASSERT_TRUE(localClient.Send(SNetAddress::FromSide(1), local.data(), local.size()));
    ASSERT_TRUE(remoteClient.Send(LoopbackAddress(serverUdp.GetPort()), remote.data(), remote.size()));
    // The ring delivers as soon as Send returns, so no polling is needed here, unlike for the UDP
    // datagram below.
    EXPECT_EQ(Take(serverRing), local);
    Bytes got;
    for (int tries = 0; tries < 1000 && got.empty(); ++tries)
        got = Take(serverUdp);
    EXPECT_EQ(got, remote);
}

} // namespace
