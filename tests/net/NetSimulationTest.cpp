/*
 * Checks the simulated bad network, both on CNetSimulator alone and through a pair of sockets. A
 * packet's path is Submit, which may lose or refuse it, then PeekDue, which shows it once it is
 * due, then Pop, which removes it. The direct tests make up the times they pass in, so loss, queue
 * limits, upload rate and jitter are measured without waiting. The socket tests drive both ends
 * from one settable clock, and there a delayed packet moves when its sender is called again.
 */
#include "net/LogicSocket.h"
#include "net/NetSimulation.h"
#include "net/Sockets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Times are counted in nanoseconds, so a ping of 0.25 s becomes 125 * kMs in each direction.
constexpr std::int64_t kMs = 1000000;
constexpr std::int64_t kSecond = 1000 * kMs;

SNetworkSimulation Conditions(float ping, float loss, std::uint32_t rate)
{
    SNetworkSimulation settings;
    settings.pingSeconds = ping;
    settings.packetLossRate = loss;
    settings.uploadRate = rate;
    return settings;
}

// Packets are sent at time 0 with neither delay nor rate cap and popped at once, so the queue
// cannot fill up and distort the count. Pop also runs after a lost packet, when nothing is queued.
int CountLost(float loss, std::uint32_t seed, int packets)
{
    CNetSimulator simulator;
    simulator.Configure(Conditions(0.0f, loss, 0));
    simulator.SetSeed(seed);
    const std::uint8_t byte = 0;
    int lost = 0;
    for (int i = 0; i < packets; ++i) {
        if (simulator.Submit(0, SNetAddress::FromSide(1), &byte, 1) == CNetSimulator::EOutcome::Lost)
            ++lost;
        simulator.Pop();
    }
    return lost;
}

TEST(NetSimulation, LossFollowsTheRateAndTheSeed)
{
    // 10,000 draws: a standard deviation near 43 at 25 %, so a band of 150
    // holds every seed while 20 % or 30 % would fall outside it.
    for (std::uint32_t seed : {1u, 77u, 123456u}) {
        SCOPED_TRACE(seed);
        const int lost = CountLost(0.25f, seed, 10000);
        EXPECT_GT(lost, 2500 - 150);
        EXPECT_LT(lost, 2500 + 150);
    }
    EXPECT_EQ(CountLost(0.25f, 99, 500), CountLost(0.25f, 99, 500));
    EXPECT_EQ(CountLost(0.0f, 5, 1000), 0);
    EXPECT_EQ(CountLost(1.0f, 5, 1000), 1000);
    // Out-of-range settings are clamped, not taken as they stand.
    EXPECT_EQ(CountLost(2.0f, 5, 100), 100);
    EXPECT_EQ(CountLost(-1.0f, 5, 100), 0);
    // NaN compares false with both bounds, so a clamp made of plain comparisons could let it
    // through; it has to count as no loss.
    EXPECT_EQ(CountLost(std::numeric_limits<float>::quiet_NaN(), 5, 100), 0);
}

TEST(NetSimulation, QueueHoldsAtMost1024PacketsOrOneMebibyte)
{
    const Bytes small(10, 1);
    const Bytes full(1200, 2);
    CNetSimulator byCount;
    // A ping of 2 s holds each packet for 1 s, and no time passes here, so nothing leaves while
    // the queue is being filled.
    byCount.Configure(Conditions(2.0f, 0.0f, 0));
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(byCount.Submit(0, {}, small.data(), small.size()), CNetSimulator::EOutcome::Queued);
    EXPECT_EQ(byCount.Submit(0, {}, small.data(), small.size()), CNetSimulator::EOutcome::QueueFull);

    CNetSimulator byBytes;
    byBytes.Configure(Conditions(2.0f, 0.0f, 0));
    // Large packets reach the byte limit first: a mebibyte holds 873 of 1200 bytes, fewer than
    // 1024, and the 976 bytes left over cannot take another.
    const std::size_t fit = CNetSimulator::kMaxQueuedBytes / full.size();
    for (std::size_t i = 0; i < fit; ++i)
        ASSERT_EQ(byBytes.Submit(0, {}, full.data(), full.size()), CNetSimulator::EOutcome::Queued);
    EXPECT_EQ(byBytes.Submit(0, {}, full.data(), full.size()), CNetSimulator::EOutcome::QueueFull);
    EXPECT_EQ(byBytes.GetQueuedBytes(), fit * full.size());
    // Released packets make room again.
    ASSERT_NE(byBytes.PeekDue(kSecond), nullptr);
    byBytes.Pop();
    EXPECT_EQ(byBytes.Submit(0, {}, full.data(), full.size()), CNetSimulator::EOutcome::Queued);
}

TEST(NetSimulation, UploadRateCapsTheBytesReleased)
{
    constexpr std::uint32_t kRate = 10000;
    CNetSimulator simulator;
    simulator.Configure(Conditions(0.0f, 0.0f, kRate));
    const Bytes packet(1000, 3);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(simulator.Submit(0, {}, packet.data(), packet.size()), CNetSimulator::EOutcome::Queued);
    // By each moment no more than one datagram's burst plus the rate, and
    // not much less either.
    std::size_t released = 0;
    // At 1 s the bounds are 11,200 and 9,200 bytes, which 10 or 11 packets of 1000 satisfy. All
    // 100,000 bytes need about 10 s, so 12 s lets the queue run empty.
    for (std::int64_t now = 0; now <= 12 * kSecond; now += 250 * kMs) {
        while (simulator.PeekDue(now)) {
            released += simulator.PeekDue(now)->data.size();
            simulator.Pop();
        }
        const double allowed = 1200.0 + double(kRate) * double(now) / double(kSecond);
        EXPECT_LE(double(released), allowed) << now;
        EXPECT_GE(double(released) + 1000.0, std::min(allowed - 1000.0, 100000.0)) << now;
    }
    EXPECT_EQ(released, 100000u);

    CNetSimulator unlimited;
    unlimited.Configure(Conditions(0.0f, 0.0f, 0));
    for (int i = 0; i < 100; ++i)
        unlimited.Submit(0, {}, packet.data(), packet.size());
    int atOnce = 0;
    for (; unlimited.PeekDue(0); unlimited.Pop())
        ++atOnce;
    EXPECT_EQ(atOnce, 100);
}

// The socket's clock in the tests below.
std::int64_t fakeNow = 0;
// SetClock takes a plain function, so the time lives outside the fixture and SetUp puts it back to
// 0.
std::int64_t FakeClock()
{
    return fakeNow;
}

struct SimulatedRing : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(InitSockets());
        fakeNow = 0;
        client.SetClock(&FakeClock);
        server.SetClock(&FakeClock);
        SLogicSocketSetup setup;
        ASSERT_TRUE(client.Open(setup));
        setup.serverEnd = true;
        ASSERT_TRUE(server.Open(setup));
    }
    // The simulation settings outlive the sockets and are read by Open, so they are cleared here;
    // otherwise a later test's sockets would open with this test's loss and delay.
    void TearDown() override
    {
        client.Close();
        server.Close();
        ShutdownSockets();
        SetNetworkSimulation(0.0f, 0.0f, 0);
    }
    // Takes one datagram at most and drops its content. The call matters even when it yields
    // nothing, because a socket's receive also releases that socket's own delayed packets.
    bool Take(CLogicSocket& socket)
    {
        std::uint8_t buffer[kReceiveBufferBytes];
        std::size_t size = 0;
        SNetAddress from;
        return socket.Receive(buffer, sizeof buffer, size, from);
    }
    CLogicSocket client;
    CLogicSocket server;
    const std::uint8_t datagram[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};

TEST_F(SimulatedRing, HalfThePingDelaysEachDirection)
{
    client.SetSimulation(Conditions(0.25f, 0.0f, 0));
    server.SetSimulation(Conditions(0.25f, 0.0f, 0));
    // The delay queue is the sender's: it releases on the sender's next call.
    ASSERT_TRUE(client.Send(SNetAddress::FromSide(1), datagram, sizeof datagram));
    // One nanosecond early, even the sender's own call must not release the packet. 0.25 is exact
    // as a float, so the edge falls on 125 ms precisely.
    fakeNow = 125 * kMs - 1;
    client.Update();
    EXPECT_FALSE(Take(server));
    fakeNow = 125 * kMs;
    EXPECT_FALSE(Take(server));
    client.Update();
    ASSERT_TRUE(Take(server));
    ASSERT_TRUE(server.Send(SNetAddress::FromSide(0), datagram, sizeof datagram));
    fakeNow = 250 * kMs - 1;
    EXPECT_FALSE(Take(server));
    EXPECT_FALSE(Take(client));
    fakeNow = 250 * kMs;
    EXPECT_FALSE(Take(client));
    EXPECT_FALSE(Take(server)); // the server's receive releases its own queue
    EXPECT_TRUE(Take(client));
}

TEST_F(SimulatedRing, SettingsAreTakenAtOpenAndDropsAreCounted)
{
    // SetUp opened the client before these settings existed, so it has to be opened again to take
    // them.
    SetNetworkSimulation(5.0f, 1.0f, 0);
    ASSERT_TRUE(client.Open(SLogicSocketSetup{}));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(client.Send(SNetAddress::FromSide(1), datagram, sizeof datagram));
    EXPECT_EQ(client.GetCounters().Dropped(ENetDrop::Loss), 10u);
    // A lost packet still counts as sent, and Send still succeeds: the sender is not told of the
    // loss.
    EXPECT_EQ(client.GetCounters().packetsOut, 10u);

    SetNetworkSimulation(5.0f, 0.0f, 0);
    ASSERT_TRUE(client.Open(SLogicSocketSetup{}));
    for (std::size_t i = 0; i < CNetSimulator::kMaxQueuedPackets + 3; ++i)
        client.Send(SNetAddress::FromSide(1), datagram, sizeof datagram);
    // The clock stands at 0 while 1027 packets are sent, so 1024 are queued and the last 3 are
    // refused.
    EXPECT_EQ(client.GetCounters().Dropped(ENetDrop::QueueFull), 3u);
    EXPECT_FALSE(Take(server));
    fakeNow = 2500 * kMs;
    client.Update();
    std::size_t arrived = 0;
    while (Take(server))
        ++arrived;
    EXPECT_EQ(arrived, CNetSimulator::kMaxQueuedPackets);
}

} // namespace

namespace {

TEST(NetSimulation, JitterVariesEachDelayWithinItsBoundAndKeepsTheOrder)
{
    CNetSimulator simulator;
    SNetworkSimulation settings = Conditions(0.15f, 0.0f, 0);
    settings.jitterSeconds = 0.03f;
    simulator.Configure(settings);
    const std::uint8_t byte = 0;
    std::int64_t lowest = kSecond, highest = 0, previous = 0;
    for (int i = 0; i < 400; ++i) {
        // Packets leave 10 ms apart while delays differ by up to 60 ms, so a later one could draw
        // an earlier release. If the first is due at 100 ms and the second at 60 ms, the second
        // waits until 100 ms too, which is 90 ms after its sending and still within the bound.
        const std::int64_t sent = i * 10 * kMs;
        ASSERT_EQ(simulator.Submit(sent, SNetAddress::FromSide(1), &byte, 1), CNetSimulator::EOutcome::Queued);
        std::int64_t release = sent;
        // The scan moves in steps of 0.1 ms and may find the release that much late, hence the
        // margin on the upper bound below.
        while (!simulator.PeekDue(release))
            release += kMs / 10;
        simulator.Pop();
        ASSERT_GE(release, previous) << "packet " << i << " overtook the one before it";
        previous = release;
        lowest = std::min(lowest, release - sent);
        highest = std::max(highest, release - sent);
    }
    // 75 ms each way, varied by up to 30 ms; a spread that shows it varies.
    EXPECT_GE(lowest, 45 * kMs);
    EXPECT_LE(highest, 105 * kMs + kMs / 10);
    EXPECT_GT(highest - lowest, 30 * kMs);

    // A jitter beyond the delay is held to it: no packet leaves before it is sent.
    settings = Conditions(0.02f, 0.0f, 0);
    // A ping of 20 ms delays by 10 ms, so the jitter is cut from 1 s to 10 ms and the delay lies
    // between 0 and 20 ms.
    settings.jitterSeconds = 1.0f;
    for (int i = 0; i < 20; ++i) {
        // The packet of the round before was looked at but not popped, so it would still be at the
        // front.
        simulator.Clear();
        simulator.Configure(settings);
        // Starts after the last release of the part above, about 4.1 s at the latest, so keeping
        // the order cannot hold these packets back.
        const std::int64_t sent = 5 * kSecond + i * kMs;
        ASSERT_EQ(simulator.Submit(sent, SNetAddress::FromSide(1), &byte, 1), CNetSimulator::EOutcome::Queued);
        EXPECT_EQ(simulator.PeekDue(sent - 1), nullptr) << "packet " << i;
        EXPECT_NE(simulator.PeekDue(sent + 20 * kMs), nullptr) << "packet " << i;
    }
}

} // namespace
