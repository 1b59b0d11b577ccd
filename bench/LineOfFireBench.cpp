// One server step of the trap brains' lines of fire: 50 ALIGNED cannons
// (three character rays and a wall ray each) and 50 watching spike blocks
// (four directions of four rays each, nobody in line), through the team- and
// sensor-filtered closest-hit rays, beside the same rays cast through the
// library's plain closest-hit callback.
#include "bench/support/RatioReporter.h"
#include "core/math/MathUtils.h"
#include "game/components/combat/ComponentBrainCannon.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"
#include "game/world/physics/PhysicsMemory.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCannons = 50;
constexpr int kBlocks = 50;
constexpr int kCharacters = 60;
constexpr std::uint8_t kEnemies = 2;
constexpr std::uint8_t kPlayers = 1;

struct SRandom {
    // The seed is fixed, so both benchmarks build the same scene from the same sequence of draws.
    // An added or reordered draw shifts every position drawn after it.
    std::uint32_t state = 777;
    float Next(float low, float high)
    {
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves a 24-bit number, which a float holds exactly. Dividing by
        // 2^24 gives a fraction below one, so a state of 0x80000000 maps to the midpoint of low
        // and high.
        return low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
    }
};

struct STrap {
    CVector3 position;
    float yaw = 0.0f;
    int owner = 0; // the address the wall ray ignores
};

// A field of walls, characters of both teams (with a sensor around some),
// and the traps among them; the blocks stand in a closed row where no one is
// in line.
struct SScene {
    SScene()
    {
        // The world member is already constructed when this body runs, so the call in main is the
        // one that precedes it.
        InstallPhysicsAllocHooks();
        world.CreateWorld();
        SRandom random;
        CPhysicShape* wall = world.CreateBoxShape({8.0f, 3.0f, 1.0f});
        for (int i = 0; i < 20; ++i)
            Keep(world.CreateBody(false, COLLISION_GROUP_STATIC_WALL, 0, 0, wall,
                                  {random.Next(-40, 40), 1.5f, random.Next(-40, 40)}, CQuaternion::IDENTITY, 0, 0, 0,
                                  0, 0, 0.5f, 0));
        // The scene gives up its own reference only after the last body using the shape has been
        // created.
        wall->Release();
        CPhysicShape* capsule = world.CreateCapsuleShape(0.5f, 2.0f);
        CPhysicShape* sensor = world.CreateSphereShape(2.0f);
        for (int i = 0; i < kCharacters; ++i) {
            const CVector3 at{random.Next(-40, 40), 1.0f, random.Next(-40, 40)};
            // Every third character is an enemy, which gives 20 enemies and 40 players.
            Keep(world.CreateBody(true, COLLISION_GROUP_CHARACTERS, i % 3 == 0 ? kEnemies : kPlayers, 0, capsule, at,
                                  CQuaternion::IDENTITY, 1, 0, 0, 0, 0, 0.5f, 0));
            // Every fourth character, 15 in all, shares its centre with a sensor sphere. The
            // sensor is on the players' team even where the character is an enemy, as at i = 12.
            if (i % 4 == 0)
                Keep(world.CreateBody(false, COLLISION_GROUP_CHARACTERS, kPlayers, 0, sensor, at,
                                      CQuaternion::IDENTITY, 0, 0, 0, 0, 0, 0, PHYSIC_BODY_SENSOR));
        }
        capsule->Release();
        sensor->Release();
        for (int i = 0; i < kCannons; ++i)
            cannons.push_back({{random.Next(-40, 40), 0.0f, random.Next(-40, 40)}, random.Next(-PI, PI), i});
        // The row runs from x = -60 to x = 38 at z = 80, while the centres of walls and characters
        // stay within 40 of the origin on each axis. A longer ray or a wider field could put
        // someone in line.
        for (int i = 0; i < kBlocks; ++i)
            blocks.push_back({{-60.0f + 2.0f * static_cast<float>(i), 0.0f, 80.0f}, 0.0f, kCannons + i});
        // No simulation step runs here, so the bounding boxes that the ray tests search are
        // brought up to date by hand.
        world.GetDynamicsWorld()->updateAabbs();
    }
    // The bodies go first, while the world member still exists; members are destroyed after this
    // body ends.
    ~SScene()
    {
        for (CPhysicBody* body : bodies)
            world.DestroyBody(body);
    }
    void Keep(CPhysicBody* body)
    {
        if (body != nullptr)
            bodies.push_back(body);
    }

    CPhysicWorld world{true};
    std::vector<CPhysicBody*> bodies;
    std::vector<STrap> cannons;
    std::vector<STrap> blocks;
};

// Each pair is a direction and the horizontal side vector perpendicular to it, along which the
// outer rays are offset. The sign of the side does not matter, because rays start on both sides of
// the muzzle.
const CVector3 kBlockPairs[4][2] = {
    {{1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}}, {{-1, 0, 0}, {0, 0, -1}}, {{0, 0, -1}, {-1, 0, 0}}};

// What the traps cast in one step: forward of each cannon, the four
// directions of each block.
template <class FTest> int OneStep(const SScene& scene, FTest&& test)
{
    int fired = 0;
    for (const STrap& cannon : scene.cannons) {
        const CVector3 forward = RotatedAroundY({0, 0, 1}, cannon.yaw);
        const CVector3 side = RotatedAroundY({1, 0, 0}, cannon.yaw);
        fired += test(cannon, forward, side) ? 1 : 0;
    }
    for (const STrap& block : scene.blocks) {
        // A block fires at most once per step and stops at its first successful direction. With
        // nobody in line all four are tried, so the blocks account for 200 of the 250 tests in a
        // step.
        for (const auto& pair : kBlockPairs) {
            if (test(block, RotatedAroundY(pair[0], block.yaw), RotatedAroundY(pair[1], block.yaw))) {
                ++fired;
                break;
            }
        }
    }
    return fired;
}

void BM_TrapLinesOfFire(benchmark::State& state)
{
    SScene scene;
    int fired = 0;
    for (auto _ : state) {
        fired = OneStep(scene, [&](const STrap& trap, const CVector3& direction, const CVector3& side) {
            float nearest = 0.0f;
            return SLineOfFire::Test(scene.world, trap.position, kEnemies, &trap.owner, direction, side, nearest);
        });
        benchmark::DoNotOptimize(fired);
    }
    state.counters["fired"] = fired;
    // One item is a whole step, not a ray or a trap, so the time per item read in main is the time
    // per step.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// The same four rays through the library's own callback, without the team
// or sensor tests and without ignoring the owner.
void BM_PlainClosestRays(benchmark::State& state)
{
    SScene scene;
    btDiscreteDynamicsWorld* dynamics = scene.world.GetDynamicsWorld();
    auto cast = [&](const CVector3& a, const CVector3& b, int mask, float& squared) {
        const btVector3 from(a.x, a.y, a.z);
        const btVector3 to(b.x, b.y, b.z);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        // Bullet checks the filter both ways. Setting all 16 group bits lets the mask on the next
        // line make the choice, unless a body's own mask shares none of them.
        callback.m_collisionFilterGroup = 0xFFFF;
        callback.m_collisionFilterMask = mask;
        dynamics->rayTest(from, to, callback);
        if (!callback.hasHit())
            return false;
        // Squared distance is enough for comparing hits and saves a square root. On a miss the
        // output is left untouched, so the caller's starting value stands.
        squared = (callback.m_hitPointWorld - from).length2();
        return true;
    };
    int fired = 0;
    for (auto _ : state) {
        fired = OneStep(scene, [&](const STrap& trap, const CVector3& direction, const CVector3& side) {
            const CVector3 muzzle = trap.position + CVector3(0, SLineOfFire::kMuzzleHeight, 0);
            const CVector3 reach = direction * SLineOfFire::kLength;
            float nearest = 3.4e38f;
            bool any = false;
            for (const CVector3& from : {muzzle + side * SLineOfFire::kSideOffset, muzzle,
                                         muzzle - side * SLineOfFire::kSideOffset}) {
                float squared = 0.0f;
                if (cast(from, from + reach, 4097, squared)) {
                    any = true;
                    nearest = nearest < squared ? nearest : squared;
                }
            }
            // Without a character hit the wall ray is skipped, so a miss costs three rays and a
            // hit four.
            if (!any)
                return false;
            float wall = 3.4e38f;
            cast(muzzle, muzzle + reach, 20, wall);
            // The trap fires only if the nearest character is strictly closer than the wall: hits
            // at 5 and 7 units compare as 25 < 49. If no wall is hit, the huge starting value lets
            // the character win.
            return nearest < wall;
        });
        benchmark::DoNotOptimize(fired);
    }
    state.counters["fired"] = fired;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(BM_TrapLinesOfFire)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainClosestRays)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    InstallPhysicsAllocHooks();
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered benchmark functions, and the times can be read only
    // after the run has filled the reporter. The factor 1e6 gives the microseconds printed below.
    const double filtered = reporter.TimePerItem("BM_TrapLinesOfFire", 1e6);
    const double plain = reporter.TimePerItem("BM_PlainClosestRays", 1e6);
    std::printf("trap lines of fire per step (%d cannons, %d blocks): filtered %.1f us, plain %.1f us, "
                "filtered / plain %.2f\n",
                kCannons, kBlocks, filtered, plain, plain > 0 ? filtered / plain : 0.0);
    return 0;
}
