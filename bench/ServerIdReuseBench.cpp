// The id-reuse test the entity manager asks every tick for every queued id:
// 300 freed ids against 8 slots of 16 snapshots of 300 entities each, by the
// server's holder count beside a plain scan of the same snapshots per id.
#include "bench/support/RatioReporter.h"
#include "net/Server.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kEntities = 300;
constexpr int kFreedIds = 300;

struct SSetup {
    std::unique_ptr<CServer> server;
    std::vector<std::uint16_t> freed;
};

// Entity ids 1-600, each snapshot a window of 300 of them shifted per tick,
// so that some freed ids are held and some are not; nothing acknowledged.
const SSetup& Setup()
{
    static SSetup setup = [] {
        SSetup s;
        SGameSettings settings;
        settings.gameMode = GAME_MODE_DEATHMATCH;
        s.server = std::make_unique<CServer>(CServer::kSlots, settings);
        for (int slot = 0; slot < CServer::kSlots; ++slot) {
            CServerClient& client = *s.server->GetSlot(slot);
            client.SetState(CLIENT_SLOT_IN_GAME);
            for (int tick = 0; tick < CServerClient::kWindowSize; ++tick) {
                CSnapshot& snapshot = client.BeginSnapshot(static_cast<std::uint16_t>(tick));
                for (int i = 0; i < kEntities; ++i)
                    snapshot.AddEntityState(static_cast<std::uint16_t>(1 + tick * 10 + slot + i), SNetEntityState(),
                                            static_cast<std::uint32_t>(tick));
                client.CommitSnapshot();
            }
        }
        for (int i = 0; i < kFreedIds; ++i)
            s.freed.push_back(static_cast<std::uint16_t>(150 + i * 2));
        return s;
    }();
    return setup;
}

void BM_IsIdReusable(benchmark::State& state)
{
    const SSetup& s = Setup();
    for (auto _ : state) {
        int reusable = 0;
        for (std::uint16_t id : s.freed)
            reusable += s.server->IsIdReusable(id) ? 1 : 0;
        benchmark::DoNotOptimize(reusable);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFreedIds);
}
BENCHMARK(BM_IsIdReusable);

void BM_ScanSnapshots(benchmark::State& state)
{
    const SSetup& s = Setup();
    for (auto _ : state) {
        int reusable = 0;
        for (std::uint16_t id : s.freed) {
            bool held = false;
            for (int slot = 0; slot < CServer::kSlots && !held; ++slot) {
                const CServerClient& client = *s.server->GetSlot(slot);
                for (int tick = 0; tick < CServerClient::kWindowSize && !held; ++tick) {
                    const CSnapshot* snapshot = client.GetSnapshot(static_cast<std::uint16_t>(tick));
                    held = snapshot && snapshot->HasEntity(id);
                }
            }
            reusable += held ? 0 : 1;
        }
        benchmark::DoNotOptimize(reusable);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFreedIds);
}
BENCHMARK(BM_ScanSnapshots);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double count = reporter.TimePerItem("BM_IsIdReusable", 1e9);
    const double scan = reporter.TimePerItem("BM_ScanSnapshots", 1e9);
    std::printf("per freed id: holder count %.2f ns, scan of 8 x 16 snapshots %.2f ns, scan / count %.1f\n", count,
                scan, count > 0 ? scan / count : 0.0);
    return 0;
}
