// The players' visibility test of the update list: 1,000 spheres asked of
// IsVisibleToAnyPlayer against four active players (the frustums built once
// per step), beside a plain loop of the same sphere-plane tests over an array
// of four frustums built the same way. One iteration is one step.
#include "bench/support/ChurnWorld.h"
#include "bench/support/RatioReporter.h"
#include "core/math/Frustum.h"
#include "core/math/Matrix44.h"
#include "core/math/Sphere.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// Asks the same spheres of the player list and of a bare array of frustums, and prints the ratio
// of the two times. Both benchmarks take their spheres from Spheres() and their positions from
// PlayerAt(), so the inputs stay equal as long as those two are shared. main starts the world
// first and computes the ratio after both have reported.
constexpr int kSpheres = 1000;
constexpr int kPlayers = 4;

Bench::SChurnDataRoot& DataRoot()
{
    static Bench::SChurnDataRoot data("players");
    return data;
}

// Spread over 120 x 120 units around the players, so that some are seen.
std::vector<CSphere> Spheres()
{
    std::vector<CSphere> spheres;
    // Sphere 1 lies at x -23, z -7 with radius 2. Steps of 37 and 53 pass through all 120 whole
    // positions on each axis, and the pattern starts over at sphere 120.
    for (int i = 0; i < kSpheres; ++i)
        spheres.emplace_back(CVector3(static_cast<float>((i * 37) % 120) - 60.0f, 0.0f,
                                      static_cast<float>((i * 53) % 120) - 60.0f),
                             1.0f + static_cast<float>(i % 3));
    return spheres;
}

// Slots 0 to 3 stand at x -18, -6, 6 and 18, with z going -10, 10, -10, 10.
CVector3 PlayerAt(int slot) { return CVector3(slot * 12.0f - 18.0f, 0.0f, slot % 2 == 0 ? -10.0f : 10.0f); }

void BM_VisibleToAnyPlayer(benchmark::State& state)
{
    CPlayerList* players = Bench::ChurnWorld().GetPlayerManager();
    for (int slot = 0; slot < kPlayers; ++slot) {
        players->SetPlayerState(slot, PLAYER_STATE_ACTIVE);
        players->PlacePlayer(slot, PlayerAt(slot), false);
    }
    const std::vector<CSphere> spheres = Spheres();
    int seen = 0;
    for (auto _ : state) {
        // Stays inside the loop so that a step pays for its frustums, as the plain loop does.
        players->Update(1.0f / 30.0f);
        for (const CSphere& sphere : spheres)
            seen += players->IsVisibleToAnyPlayer(sphere, -1, false) ? 1 : 0;
    }
    benchmark::DoNotOptimize(seen);
    state.SetItemsProcessed(state.iterations() * kSpheres);
}
BENCHMARK(BM_VisibleToAnyPlayer)->Unit(benchmark::kMicrosecond);

void BM_PlainPlaneTests(benchmark::State& state)
{
    const std::vector<CSphere> spheres = Spheres();
    CFrustum frustums[kPlayers];
    int seen = 0;
    for (auto _ : state) {
        for (int slot = 0; slot < kPlayers; ++slot) {
            const CVector3 at = PlayerAt(slot);
            CMatrix44 placement;
            // The two points differ in height alone, so the view is vertical over the player.
            placement.SetLookAtDefaultUp(CVector3(at.x, 1.0f, at.z), CVector3(at.x, 0.0f, at.z));
            frustums[slot].SetOrthographic(placement, 47.0f, 4.0f / 3.0f, -1.0f, 1.0f);
        }
        for (const CSphere& sphere : spheres) {
            for (const CFrustum& frustum : frustums) {
                // A sphere that merely touches a frustum counts as seen, and the break counts it
                // once however many frustums hold it.
                if (frustum.ClassifySphere(sphere) != CFrustum::OUTSIDE) {
                    ++seen;
                    break;
                }
            }
        }
    }
    benchmark::DoNotOptimize(seen);
    state.SetItemsProcessed(state.iterations() * kSpheres);
}
BENCHMARK(BM_PlainPlaneTests)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!Bench::StartChurnWorld(DataRoot()))
        return 1;
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions, since the reporter finds the times by them.
    std::printf("IsVisibleToAnyPlayer over the plain loop (time per sphere): %.2f\n",
                reporter.Ratio("BM_PlainPlaneTests", "BM_VisibleToAnyPlayer"));
    Bench::ChurnWorld().Clear();
    return 0;
}
