// The client's estimate of the server's time, alone and driving the render
// time of a client whose snapshots come through a jittering, lossy link, on
// the fake clock.

#include "tests/net/ClientTestPeer.h"

#include "core/math/Random.h"
#include "net/ServerClock.h"

#include <algorithm>
#include <cmath>
#include <deque>

using namespace ClientTest;

namespace {

TEST(ServerClock, TheFirstSnapshotSetsTheTimeAndEachStepAddsOne)
{
    CServerClock clock;
    EXPECT_FALSE(clock.IsSynced());
    clock.OnNewestSnapshot(1000);
    // Newer ones before the first step set it again: a burst after a reset.
    clock.OnNewestSnapshot(1067);
    EXPECT_TRUE(clock.IsSynced());
    EXPECT_EQ(clock.GetTimeMs(), 1067u);
    EXPECT_EQ(clock.Step(), 1100u);
    EXPECT_EQ(clock.Step(), 1134u);
    EXPECT_EQ(clock.Step(), 1167u);
    EXPECT_EQ(clock.GetResetCount(), 0u);
}

TEST(ServerClock, ArrivalsMoveItByAtMostTwoMillisecondsAStepAndOnlyALargeErrorResetsIt)
{
    struct SCase {
        const char* what;
        std::int32_t error; // of the arrival against the clock
        bool reset;
    };
    const SCase cases[] = {
        {"30 ms late", -30, false},
        {"30 ms early", 30, false},
        {"199 ms early", 199, false},
        {"201 ms early", 201, true},
        {"a second late", -1000, true},
    };
    for (const SCase& c : cases) {
        CServerClock clock;
        clock.OnNewestSnapshot(5000);
        const std::uint32_t before = clock.Step();
        clock.OnNewestSnapshot(static_cast<std::uint32_t>(static_cast<std::int64_t>(before) + c.error));
        if (c.reset) {
            EXPECT_EQ(clock.GetTimeMs(), static_cast<std::uint32_t>(before + c.error)) << c.what;
            EXPECT_EQ(clock.GetResetCount(), 1u) << c.what;
            continue;
        }
        EXPECT_EQ(clock.GetTimeMs(), before) << c.what;
        EXPECT_NEAR(clock.GetPendingMs(), c.error * CServerClock::kFollow, 0.05) << c.what;
        const std::int32_t step = static_cast<std::int32_t>(clock.Step() - before);
        EXPECT_LE(std::abs(step - 33), 2 + 1) << c.what;
        EXPECT_EQ(clock.GetResetCount(), 0u) << c.what;
    }
}

TEST(ServerClock, ASteadyOffsetIsTakenInWithinAFewSeconds)
{
    // Snapshots that show the server 60 ms ahead of the clock, every step.
    CServerClock clock;
    double server = 100000.0;
    clock.OnNewestSnapshot(static_cast<std::uint32_t>(server));
    clock.Step();
    server += CServerClock::kStepMs + 60.0;
    for (int step = 0; step < 90; ++step) {
        clock.OnNewestSnapshot(static_cast<std::uint32_t>(std::llround(server)));
        const std::uint32_t before = clock.GetTimeMs();
        const auto advance = static_cast<std::int32_t>(clock.Step() - before);
        EXPECT_GE(advance, 33) << step;
        EXPECT_LE(advance, 36) << step;
        server += CServerClock::kStepMs;
    }
    EXPECT_NEAR(static_cast<double>(clock.GetTimeMs()), server, 8.0);
    EXPECT_EQ(clock.GetResetCount(), 0u);
}

TEST(ServerClock, RunsOnAcrossTheWrapOfItsMilliseconds)
{
    CServerClock clock;
    clock.OnNewestSnapshot(0xFFFFFFF0u);
    EXPECT_EQ(clock.Step(), 0xFFFFFFF0u + 33u);
    EXPECT_EQ(clock.Step(), 51u);
    // An arrival past 2^32 is an ordinary small error.
    clock.OnNewestSnapshot(60u);
    EXPECT_EQ(clock.GetResetCount(), 0u);
    EXPECT_NEAR(clock.GetPendingMs(), 10.0 * CServerClock::kFollow, 0.5);
}

// What one client step saw.
struct SStepRecord {
    std::uint32_t serverTimeMs = 0;
    bool pair = false;
    std::uint16_t pairFrom = 0;
    std::uint16_t pairTo = 0;
    std::int32_t singles = 0;
};

struct SLinkRun {
    std::uint16_t firstTick = 1000;
    int steps = 240;
    double delayMs = 50.0;
    std::uint32_t jitterMs = 30;
    std::uint32_t lossPercent = 5;
    // Ticks from gapAt on send nothing for gapTicks ticks.
    int gapAt = -1;
    int gapTicks = 0;
};

class ServerClockSession : public ClientSessionFixture {
protected:
    // The server ticks every 1/30 s and sends each tick's snapshot through
    // the link, which delays it by the delay and up to the jitter either way,
    // keeps the order and loses some; the client's frames are 33 ms apart, a
    // little faster than the server, as the paced frame loop runs them.
    std::vector<SStepRecord> Run(const SLinkRun& run, std::uint32_t seed)
    {
        struct SInFlight {
            double arrivalMs;
            std::vector<std::uint8_t> bytes;
        };
        CRandom random(seed);
        std::deque<SInFlight> link;
        double lastArrival = 0.0;
        double nextTickMs = 0.0;
        std::uint16_t tick = run.firstTick;
        int sent = 0;
        std::vector<SStepRecord> records;
        for (int step = 0; step < run.steps; ++step) {
            const double now = step * 33.0;
            for (; nextTickMs <= now; nextTickMs += CServerClock::kStepMs, ++tick, ++sent) {
                if (sent >= run.gapAt && sent < run.gapAt + run.gapTicks)
                    continue;
                if (random.RangeInt(0, 99) < run.lossPercent)
                    continue;
                CSnapshot snapshot = MakeSnapshot(tick, 0, client->GetPredictionRings().inputEpoch);
                SInFlight flight;
                server.encoder.Encode(snapshot, nullptr, {}, {}, flight.bytes);
                const double jitter = static_cast<double>(random.RangeInt(0, 2 * run.jitterMs)) - run.jitterMs;
                flight.arrivalMs = std::max(lastArrival, nextTickMs + run.delayMs + jitter);
                lastArrival = flight.arrivalMs;
                link.push_back(std::move(flight));
            }
            while (!link.empty() && link.front().arrivalMs <= now) {
                const std::vector<std::uint8_t>& bytes = link.front().bytes;
                client->RouteMessage(GetWireId(ENetMessage::SERVER_SNAPSHOT), bytes.data(), bytes.size());
                link.pop_front();
            }
            client->Update(kStep);
            const SClientStepReport& report = client->GetLastStepReport();
            SStepRecord record;
            record.serverTimeMs = client->GetPredictionRings().serverTimeMs;
            record.pair = report.pairApplied;
            record.pairFrom = report.pairFrom;
            record.pairTo = report.pairTo;
            record.singles = report.singlesApplied;
            records.push_back(record);
        }
        return records;
    }
    void Start()
    {
        Join();
        client->SetClientState(CLIENT_STATE_LEVEL);
        client->ResetSnapshots(true);
    }
};

// The render time's advance from the step before.
std::int32_t Advance(const std::vector<SStepRecord>& records, std::size_t step)
{
    return static_cast<std::int32_t>(records[step].serverTimeMs - records[step - 1].serverTimeMs);
}

// Once the clock has settled (a second), every step.
constexpr std::size_t kSettled = 30;

} // namespace

TEST_F(ServerClockSession, ThroughJitterTheRenderTimeAdvancesOneStepEveryStep)
{
    struct SRow {
        const char* what;
        std::uint32_t lossPercent;
        // Steps without a pair: the render time passed the newest snapshot
        // where a lost one and a late one meet.
        int stalls;
    };
    const SRow rows[] = {{"jitter", 0, 0}, {"jitter and 5 % loss", 5, 2}};
    bool first = true;
    for (const SRow& row : rows) {
        for (const std::uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(row.what);
            SCOPED_TRACE(seed);
            if (!first)
                Restart();
            first = false;
            Start();
            SLinkRun run;
            run.lossPercent = row.lossPercent;
            const std::vector<SStepRecord> records = Run(run, seed);
            int stalls = 0;
            std::uint16_t lastFrom = 0;
            for (std::size_t step = kSettled; step < records.size(); ++step) {
                const std::int32_t advance = Advance(records, step);
                EXPECT_GE(advance, 31) << "step " << step;
                EXPECT_LE(advance, 36) << "step " << step;
                if (!records[step].pair) {
                    ++stalls;
                    continue;
                }
                // Never two snapshots' worth in one step.
                if (step > kSettled)
                    EXPECT_LE(static_cast<std::uint16_t>(records[step].pairFrom - lastFrom), 2) << "step " << step;
                lastFrom = records[step].pairFrom;
            }
            EXPECT_LE(stalls, row.stalls);
            EXPECT_EQ(client->GetServerClock().GetResetCount(), 0u);
        }
    }
}

TEST_F(ServerClockSession, ASessionAcrossTheTicksWrapKeepsApplyingAPairEveryStep)
{
    // 65,536 ticks after the server started its snapshot times fall to 0.
    SLinkRun run;
    run.firstTick = 65480;
    run.steps = 150;
    run.lossPercent = 0;
    Start();
    const std::vector<SStepRecord> records = Run(run, 7);
    bool crossed = false;
    for (std::size_t step = kSettled; step < records.size(); ++step) {
        const std::int32_t advance = Advance(records, step);
        EXPECT_GE(advance, 31) << "step " << step;
        EXPECT_LE(advance, 36) << "step " << step;
        EXPECT_TRUE(records[step].pair) << "step " << step;
        EXPECT_LE(records[step].singles, 1) << "step " << step;
        const auto ticks = static_cast<std::uint16_t>(records[step].pairTo - records[step].pairFrom);
        EXPECT_GE(ticks, 1) << "step " << step;
        EXPECT_LE(ticks, 3) << "step " << step;
        crossed = crossed || records[step].pairFrom < 100;
    }
    EXPECT_TRUE(crossed);
    EXPECT_EQ(client->GetServerClock().GetResetCount(), 0u);
}

TEST_F(ServerClockSession, ASecondWithoutSnapshotsLeavesTheClockRunningAndThePairsComeBack)
{
    SLinkRun run;
    run.gapAt = 90;
    run.gapTicks = 30;
    run.lossPercent = 0;
    Start();
    const std::vector<SStepRecord> records = Run(run, 11);
    for (std::size_t step = kSettled; step < records.size(); ++step) {
        const std::int32_t advance = Advance(records, step);
        EXPECT_GE(advance, 31) << "step " << step;
        EXPECT_LE(advance, 36) << "step " << step;
    }
    EXPECT_EQ(client->GetServerClock().GetResetCount(), 0u);
    // Through the gap nothing is applied once the render time passes the
    // last snapshot: the others stand there (extrapolation moves only what
    // has a velocity) and take the new track with the first pair after it,
    // as soon as the render time reaches the first snapshot of the resumed run.
    const std::size_t resumed = 90 + 30 + 10;
    for (std::size_t step = resumed; step < records.size(); ++step)
        EXPECT_TRUE(records[step].pair) << "step " << step;
}
