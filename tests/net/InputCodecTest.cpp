// CLIENT_INPUT on the wire and the server's ring of one client's inputs:
// epochs, the window, hand-over on arrival or per tick, guessed ticks and
// the records a replay takes.
#include "net/InputCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

SPlayerInput Input(std::uint16_t buttons, std::uint8_t move = 0)
{
    SPlayerInput input;
    input.buttons = buttons;
    input.moveAmount = move;
    return input;
}

SClientInputMessage Message(std::uint16_t epoch, std::uint16_t first, int count)
{
    SClientInputMessage m;
    m.epoch = epoch;
    m.firstSequence = first;
    m.count = static_cast<std::uint8_t>(count);
    for (int i = 0; i < count && i < SClientInputMessage::kMaxRecords; ++i)
        m.records[static_cast<std::size_t>(i)] = Input(static_cast<std::uint16_t>(first + i));
    return m;
}

std::vector<std::uint8_t> Write(const SClientInputMessage& m)
{
    std::vector<std::uint8_t> bytes(SClientInputMessage::kMaxBytes);
    bytes.resize(WriteClientInput(m, bytes.data(), bytes.size()));
    return bytes;
}

TEST(ClientInputMessage, RoundTripsAndCodesOnlyChangedBytes)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        SClientInputMessage m;
        m.epoch = static_cast<std::uint16_t>(rng());
        m.ackedSnapshot = static_cast<std::uint16_t>(rng());
        m.firstSequence = static_cast<std::uint16_t>(rng());
        m.count = static_cast<std::uint8_t>(rng() % 17);
        SPlayerInput input;
        for (int i = 0; i < m.count; ++i) {
            if (rng() % 2)
                input.buttons = static_cast<std::uint16_t>(rng());
            if (rng() % 3 == 0)
                input.moveAngle = static_cast<std::uint16_t>(rng());
            input.flags = static_cast<std::uint8_t>(rng() % 2);
            m.records[static_cast<std::size_t>(i)] = input;
        }
        const std::vector<std::uint8_t> bytes = Write(m);
        ASSERT_FALSE(bytes.empty());
        ASSERT_LE(bytes.size(), SClientInputMessage::kMaxBytes);
        SClientInputMessage read;
        ASSERT_TRUE(ReadClientInput(bytes.data(), bytes.size(), read)) << round;
        EXPECT_EQ(read.epoch, m.epoch);
        EXPECT_EQ(read.ackedSnapshot, m.ackedSnapshot);
        EXPECT_EQ(read.firstSequence, m.firstSequence);
        ASSERT_EQ(read.count, m.count);
        for (int i = 0; i < m.count; ++i)
            EXPECT_EQ(read.records[static_cast<std::size_t>(i)], m.records[static_cast<std::size_t>(i)]) << i;
    }
    // 16 equal records: the first in full, each next a 12-bit empty mask.
    SClientInputMessage same = Message(0, 0, 16);
    for (SPlayerInput& record : same.records)
        record = Input(9);
    EXPECT_EQ(Write(same).size(), (56u + 96u + 15u * 12u + 7u) / 8u);
}

TEST(ClientInputMessage, ABufferThatHeldOtherBytesGivesTheSameMessage)
{
    // 332 bits: the last byte ends in four pad bits, which must be zero
    // rather than what the buffer held (on the client, its stack).
    SClientInputMessage m = Message(3, 70, 16);
    for (SPlayerInput& record : m.records)
        record = Input(9);
    const std::vector<std::uint8_t> clean = Write(m);
    ASSERT_EQ(clean.size(), 42u);
    EXPECT_EQ(clean.back() >> 4, 0);
    std::vector<std::uint8_t> dirty(SClientInputMessage::kMaxBytes, 0xFF);
    dirty.resize(WriteClientInput(m, dirty.data(), dirty.size()));
    EXPECT_EQ(dirty, clean);
}

TEST(ClientInputMessage, RefusesBadCountsCutAndOverlongBodies)
{
    const SClientInputMessage seventeen = Message(0, 0, 17);
    std::uint8_t out[SClientInputMessage::kMaxBytes];
    EXPECT_EQ(WriteClientInput(seventeen, out, sizeof out), 0u);

    const std::vector<std::uint8_t> good = Write(Message(1, 40, 5));
    SClientInputMessage read;
    for (std::size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(ReadClientInput(good.data(), size, read)) << size;
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(ReadClientInput(longer.data(), longer.size(), read));

    // A count byte of 17 with enough bytes behind it.
    std::vector<std::uint8_t> forged(SClientInputMessage::kMaxBytes + 20, 0);
    forged[6] = 17;
    EXPECT_FALSE(ReadClientInput(forged.data(), forged.size(), read));
}

TEST(ServerInputRing, HandsRecordsOverOnArrivalWithoutLagCompensation)
{
    CServerInputRing ring;
    CServerInputRing::SArrival now;
    ASSERT_TRUE(ring.Receive(Message(3, 10, 3), false, now));
    ASSERT_EQ(now.count, 3);
    EXPECT_EQ(now.records[0], Input(10));
    EXPECT_EQ(now.records[2], Input(12));
    EXPECT_EQ(ring.GetAckInput(), 12);
    EXPECT_EQ(ring.GetEpoch(), 3);
    // The client resends what is not acknowledged yet: only 13 and 14 are new.
    ASSERT_TRUE(ring.Receive(Message(3, 11, 4), false, now));
    ASSERT_EQ(now.count, 2);
    EXPECT_EQ(now.records[0], Input(13));
    EXPECT_EQ(now.records[1], Input(14));
    EXPECT_EQ(ring.GetAckInput(), 14);
    ASSERT_TRUE(ring.Receive(Message(3, 11, 4), false, now));
    EXPECT_EQ(now.count, 0);
}

TEST(ServerInputRing, DropsWhatDoesNotBelong)
{
    struct SCase {
        const char* what;
        SClientInputMessage message;
        bool taken;
    } const cases[] = {
        {"count 17", Message(3, 100, 17), false},
        {"an older epoch", Message(2, 100, 1), false},
        {"16 behind the next", Message(3, 84, 1), true},
        {"17 behind the next", Message(3, 83, 1), false},
        {"reaching 16 ahead", Message(3, 110, 7), true},
        {"reaching 17 ahead", Message(3, 110, 8), false},
        {"far away", Message(3, 40000, 1), false},
    };
    for (const SCase& c : cases) {
        for (const bool lagCompensation : {false, true}) {
            CServerInputRing ring;
            CServerInputRing::SArrival now;
            ASSERT_TRUE(ring.Receive(Message(3, 99, 1), lagCompensation, now));
            if (lagCompensation)
                ring.NextTick(); // next to apply: 100
            ASSERT_EQ(ring.GetNextSequence(), 100);
            EXPECT_EQ(ring.Receive(c.message, lagCompensation, now), c.taken) << c.what << " " << lagCompensation;
            EXPECT_EQ(ring.GetDroppedMessages(), c.taken ? 0u : 1u) << c.what;
            EXPECT_EQ(ring.GetEpoch(), 3) << c.what;
        }
    }
}

TEST(ServerInputRing, NewEpochResetsTheRing)
{
    CServerInputRing ring;
    CServerInputRing::SArrival now;
    ASSERT_TRUE(ring.Receive(Message(7, 500, 4), true, now));
    ring.NextTick();
    ring.NextTick();
    EXPECT_EQ(ring.GetAckInput(), 501);
    // The client reset its ring: sequences start again, far from 502.
    ASSERT_TRUE(ring.Receive(Message(8, 0, 2), true, now));
    EXPECT_EQ(ring.GetEpoch(), 8);
    EXPECT_FALSE(ring.HasApplied());
    EXPECT_EQ(ring.NextTick(), Input(0));
    EXPECT_EQ(ring.NextTick(), Input(1));
    EXPECT_EQ(ring.GetAckInput(), 1);
    SPlayerInput replay;
    EXPECT_FALSE(ring.GetReplayInput(3, replay)) << "nothing of the old epoch is replayed";
}

TEST(ServerInputRing, OnePerTickAcrossTheWrap)
{
    // Sequences wrap at 16 bits and the ring at 16 entries.
    CServerInputRing ring;
    CServerInputRing::SArrival now;
    std::uint16_t sequence = 65530;
    for (int tick = 0; tick < 40; ++tick) {
        // Each message repeats the two before, already applied.
        const int back = tick == 0 ? 0 : 2;
        ASSERT_TRUE(ring.Receive(Message(0, static_cast<std::uint16_t>(sequence - back), back + 1), true, now));
        EXPECT_EQ(now.count, 0);
        EXPECT_EQ(ring.NextTick(), Input(sequence)) << tick;
        EXPECT_EQ(ring.GetAckInput(), sequence);
        ++sequence;
    }
    EXPECT_EQ(ring.GetGuessedTicks(), 0);
    EXPECT_EQ(ring.GetInputLag(), 0);
}

TEST(ServerInputRing, GuessedTicksAreReplayedWithTheLateRecords)
{
    for (const int missing : {3, 10}) {
        SCOPED_TRACE(missing);
        CServerInputRing ring;
        CServerInputRing::SArrival now;
        ASSERT_TRUE(ring.Receive(Message(1, 0, 1), true, now));
        EXPECT_EQ(ring.NextTick(), Input(0));
        // Nothing arrives for a while: the last record is repeated.
        for (int tick = 0; tick < missing; ++tick)
            EXPECT_EQ(ring.NextTick(), Input(0));
        EXPECT_EQ(ring.GetGuessedTicks(), missing);
        EXPECT_EQ(ring.GetInputLag(), 0);
        // Then they come, with the next one.
        ASSERT_TRUE(ring.Receive(Message(1, 1, missing + 1), true, now));
        EXPECT_EQ(ring.GetInputLag(), missing);
        const int n = std::min(CServerInputRing::kMaxRewind, ring.GetInputLag());
        for (int back = n; back >= 1; --back) {
            SPlayerInput replay;
            ASSERT_TRUE(ring.GetReplayInput(back, replay)) << back;
            EXPECT_EQ(replay, Input(static_cast<std::uint16_t>(missing + 1 - back))) << back;
        }
        ring.OnReplayed();
        EXPECT_EQ(ring.GetInputLag(), 0);
        EXPECT_EQ(ring.GetGuessedTicks(), 0);
        EXPECT_EQ(ring.NextTick(), Input(static_cast<std::uint16_t>(missing + 1)));
        // A record that was applied on time is no reason to rewind.
        ASSERT_TRUE(ring.Receive(Message(1, 0, missing + 2), true, now));
        EXPECT_EQ(ring.GetInputLag(), 0);
    }
}

TEST(ServerInputRing, AfterAReplayTheNextGuessRepeatsTheNewestTrueRecord)
{
    CServerInputRing ring;
    CServerInputRing::SArrival now;
    ASSERT_TRUE(ring.Receive(Message(1, 0, 1), true, now));
    EXPECT_EQ(ring.NextTick(), Input(0));
    for (int tick = 1; tick <= 3; ++tick)
        EXPECT_EQ(ring.NextTick(), Input(0));
    // The three late records come, but not yet the next tick's.
    ASSERT_TRUE(ring.Receive(Message(1, 1, 3), true, now));
    EXPECT_EQ(ring.GetInputLag(), 3);
    ring.OnReplayed();
    EXPECT_EQ(ring.NextTick(), Input(3));
    EXPECT_EQ(ring.GetGuessedTicks(), 1);
}

TEST(ServerInputRing, AtMostFourWaitAhead)
{
    CServerInputRing ring;
    CServerInputRing::SArrival now;
    ASSERT_TRUE(ring.Receive(Message(0, 0, 1), true, now));
    ring.NextTick();
    ASSERT_TRUE(ring.Receive(Message(0, 1, 10), true, now)); // 1 to 10 wait
    EXPECT_EQ(ring.GetDroppedRecords(), 6u);
    EXPECT_EQ(ring.NextTick(), Input(7)) << "1 to 6 gave way";
    EXPECT_EQ(ring.NextTick(), Input(8));
    EXPECT_EQ(ring.GetGuessedTicks(), 0);
}

} // namespace

namespace {

// A client stepping at a third of the server's rate (a slow machine whose
// frame time is capped) sends its last 16 records each step: the server's
// ticks run ahead of them on repeats. Its player must still follow its
// newest records, not stay on the first one forever.
TEST(ServerInputRing, AClientSlowerThanTheServerStillSteersItsPlayer)
{
    CServerInputRing ring;
    CServerInputRing::SArrival now;
    std::uint16_t newest = 0;
    SPlayerInput applied;
    for (int step = 0; step < 200; ++step) {
        const std::uint16_t first = newest >= 15 ? static_cast<std::uint16_t>(newest - 15) : 0;
        ASSERT_TRUE(ring.Receive(Message(1, first, newest - first + 1), true, now)) << step;
        for (int tick = 0; tick < 3; ++tick)
            applied = ring.NextTick();
        ring.OnReplayed();
        ++newest;
    }
    // What the player runs on is one of the last few records sent.
    EXPECT_GE(applied.buttons, newest - 1 - CServerInputRing::kMaxAhead);
    EXPECT_LE(applied.buttons, newest - 1);
    EXPECT_GT(ring.GetResyncs(), 0u);

    // An old message repeated later changes nothing.
    const std::uint16_t next = ring.GetNextSequence();
    ring.Receive(Message(1, 10, 4), true, now);
    EXPECT_EQ(ring.GetNextSequence(), next);
}

} // namespace
