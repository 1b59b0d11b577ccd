// One server step of 20 snakes of 12 segments (the history ring written and
// read, every segment moved) and 20 laser towers each seeing a foe (the
// field-of-view test and the sight ray), beside a plain loop doing the same
// ring indexing and copies over arrays and casting the same rays through
// Bullet directly.
#include "bench/support/BenchFileSystem.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/ScratchDataRoot.h"
#include "core/files/FileSystem.h"
#include "core/math/MathUtils.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentBrainLaserTower.h"
#include "game/components/combat/ComponentSnake.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicContact.h"
#include "game/world/physics/PhysicWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Both benchmarks size their loops by these counts, and the snake definition takes its segment
// number from here too, so a change reaches the component side and the plain side together.
constexpr int kSnakes = 20;
constexpr int kSegments = 12;
constexpr int kTowers = 20;
constexpr float kStep = 1.0f / 30.0f;
constexpr float kSpeed = 5.0f;

// The constructor writes the definition files that the world reads, so an object of this type has
// to exist before StartWorld mounts its root.
struct SDataRoot : Bench::CScratchDataRoot {
    SDataRoot() : CScratchDataRoot("towers")
    {
        Write("Archetypes/Index.def",
              "{ *FILE \"Archetypes/Player.def\" }\n{ *FILE \"Archetypes/Foe.def\" }\n"
              "{ *FILE \"Archetypes/Wall.def\" }\n{ *FILE \"Archetypes/Watcher.def\" }\n"
              "{ *FILE \"Archetypes/Laser.def\" }\n{ *FILE \"Archetypes/Tower.def\" }\n"
              "{ *FILE \"Archetypes/Link.def\" }\n{ *FILE \"Archetypes/Snake.def\" }\n");
        Write("Archetypes/Player.def", "*NAME \"PLAYER\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                                       "*DEFAULT_ENTITY_TEAM \"PLAYERS\"\n*IS_PLAYER 1\n*ALWAYS_PERSIST 1\n");
        Write("Archetypes/Preload.def", "// Nothing preloaded.\n");
        Write("Archetypes/Foe.def", "*NAME \"FOE\"\n*ENTITY_PROFILE \"CHARACTERS\"\n*DEFAULT_ENTITY_TEAM \"PLAYERS\"\n"
                                    "*ALLWAYS_UPDATE 1\n*COMPONENTS { { *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE "
                                    "\"CAPSULE\" *RADIUS 0.5 *HEIGHT 2 *GRAVITY_MOD 0 } } }\n");
        Write("Archetypes/Wall.def", "*NAME \"WALL\"\n*ENTITY_PROFILE \"STATIC_WALL\"\n*ALLWAYS_UPDATE 1\n"
                                     "*COMPONENTS { { *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"BOX\" *SIZE_X 1 "
                                     "*SIZE_Y 6 *SIZE_Z 8 } } }\n");
        Write("Archetypes/Watcher.def", "*NAME \"WATCHER_TARGET\"\n*ENTITY_PROFILE \"DEBRIS\"\n*ALLWAYS_UPDATE 1\n");
        Write("Archetypes/Laser.def", "*NAME \"PROJ_LASER\"\n*ENTITY_PROFILE \"DEBRIS\"\n*ALLWAYS_UPDATE 1\n");
        // The offset of 2 is repeated by hand as the eye height in BM_PlainArrays. Change both
        // together, or the two sides cast different rays.
        Write("Archetypes/Tower.def", "*NAME \"TOWER\"\n*ENTITY_PROFILE \"STATIC\"\n*DEFAULT_ENTITY_TEAM \"ENEMIES\"\n"
                                      "*ALLWAYS_UPDATE 1\n*COMPONENTS { { *COMPONENT \"BRAIN_LASER_TOWER\" *PARAMS { "
                                      "*OFFSET_Y 2 *CHASE_SPEED 0 } } }\n");
        Write("Archetypes/Link.def", "*NAME \"LINK\"\n*ENTITY_PROFILE \"DEBRIS\"\n*ALLWAYS_UPDATE 1\n");
        Write("Archetypes/Snake.def", "*NAME \"SNAKE\"\n*ENTITY_PROFILE \"STATIC\"\n*DEFAULT_ENTITY_TEAM \"ENEMIES\"\n"
                                      "*ALLWAYS_UPDATE 1\n*COMPONENTS\n{\n{ *COMPONENT \"STATS\" *PARAMS { "
                                      "*MOVEMENT_SPEED 5 } }\n{ *COMPONENT \"SNAKE\" *PARAMS { *LINK_ARCH \"LINK\" "
                                      "*NUM_SEGMENTS " +
                                          std::to_string(kSegments) + " } }\n}\n");
    }
};

// Built on the first call and shared by setup, both benchmarks and the teardown in main.
CWorld& World()
{
    static CWorld world;
    return world;
}

// Entry i pairs a tower with the one foe it is given contacts for. BM_TowersAndSnakes relies on
// the component at the same index belonging to this tower.
struct STower {
    CHandle<CEntity> tower;
    CHandle<CEntity> foe;
};
// Filled once by StartWorld and read by every run of the benchmarks. main empties it before
// clearing the world.
std::vector<CHandle<CEntity>>& Snakes()
{
    static std::vector<CHandle<CEntity>> all;
    return all;
}
std::vector<STower>& Towers()
{
    static std::vector<STower> all;
    return all;
}

// A grid five wide with 30 between places. The integer division picks the row: i = 7 gives x = 60,
// z = 30.
CVector3 Place(int i) { return {static_cast<float>(i % 5) * 30.0f, 0.0f, static_cast<float>(i / 5) * 30.0f}; }

// Every head walks the same circle, a step a tick.
CVector3 HeadAt(int snake, int tick)
{
    // Distance walked divided by the radius of 8 gives the angle. A tick covers 5/30, about 0.167
    // units or 0.0208 radians, so a full circle takes about 302 ticks.
    const float angle = static_cast<float>(tick) * kSpeed * kStep / 8.0f;
    return Place(snake) + CVector3(std::sin(angle) * 8.0f, 0.0f, std::cos(angle) * 8.0f);
}

void BM_TowersAndSnakes(benchmark::State& state)
{
    // The components are looked up before timing starts, so the loop measures their updates alone.
    // The handles are used without null checks because StartWorld has already refused a world
    // where one is missing.
    std::vector<IComponent*> snakes;
    for (const CHandle<CEntity>& snake : Snakes())
        snakes.push_back(snake.Get()->GetComponent(COMPONENT_SNAKE));
    std::vector<CComponentBrainLaserTower*> towers;
    for (const STower& entry : Towers())
        towers.push_back(dynamic_cast<CComponentBrainLaserTower*>(entry.tower.Get()->GetComponent(COMPONENT_BRAIN)));
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        for (int i = 0; i < kSnakes; ++i) {
            // The head is moved first, so that the update works from this tick's position.
            snakes[i]->GetEntity()->MoveTo(HeadAt(i, tick));
            snakes[i]->Update(kStep);
        }
        for (int i = 0; i < kTowers; ++i) {
            const CHandle<CEntity>& foe = Towers()[i].foe;
            // Nothing in this loop steps the physics, so the contact between the foe and the
            // attack sensor is handed over directly, before each update. The cast is needed
            // because the sensor is read through a const pointer.
            towers[i]->OnCollision(SPhysicContactEx(foe, nullptr, const_cast<CPhysicBody*>(towers[i]->GetAttackSensor()),
                                                    0, false, {}, {}, false, {}));
            towers[i]->Update(kStep);
        }
    }
    // One item is one whole server step, all snakes and towers together. BM_PlainArrays counts the
    // same way, which makes the two times comparable.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_TowersAndSnakes)->Unit(benchmark::kMicrosecond);

void BM_PlainArrays(benchmark::State& state)
{
    struct SPose {
        CVector3 position;
        CVector3 velocity;
        float yaw;
    };
    constexpr std::uint32_t kStepsPerSegment = 6;
    // The 72 records are 12 segments times 6 steps. The capacity must be a power of two, since the
    // ring is indexed with a mask of capacity minus one, and it must stay above 72 so that no
    // record is overwritten before the last segment has read it.
    constexpr std::uint32_t kCapacity = 128; // 72 records
    struct SSnake {
        std::vector<SPose> ring = std::vector<SPose>(kCapacity);
        // Starts at 71, as if a full history had been written already.
        std::uint32_t index = kSegments * kStepsPerSegment - 1;
        CVector3 segments[kSegments];
        float yaws[kSegments];
    };
    std::vector<SSnake> snakes(kSnakes);
    struct SSight {
        CVector3 eye;
        CVector3 aim;
        CVector3 foe;
    };
    std::vector<SSight> sights;
    for (const STower& entry : Towers()) {
        const CVector3 at = entry.tower.Get()->GetPosition();
        // With the foe 6 away along x, the aim and the foe directions have a dot product of about
        // 0.78. That is above the 0.707 limit below, so the view test passes and a ray is cast.
        sights.push_back({at + CVector3(0, 2, 0), at + CVector3(1.3f, 0, 0), entry.foe.Get()->GetPosition()});
    }
    // The rays go through the same Bullet world that holds the foes and walls of the component
    // benchmark.
    btDiscreteDynamicsWorld* dynamics = World().GetPhysicWorld()->GetDynamicsWorld();
    // Half of a 90 degree field of view. Comparing cosines avoids an arc cosine for each sight.
    const float cosHalfFov = std::cos(PI / 4.0f);
    int tick = 0;
    int seen = 0;
    for (auto _ : state) {
        ++tick;
        for (int i = 0; i < kSnakes; ++i) {
            SSnake& snake = snakes[i];
            for (std::uint32_t s = 0; s < kSegments; ++s) {
                // Segment s reads the pose from (s + 1) * 6 ticks ago. At index 71 segment 0 reads
                // slot 65, and segment 11 reads 71 + 128 - 72 = 127. Adding the capacity keeps
                // that difference from dropping below zero.
                const SPose& pose =
                    snake.ring[(snake.index + kCapacity - (s + 1) * kStepsPerSegment) & (kCapacity - 1)];
                snake.segments[s] = pose.position;
                snake.yaws[s] = pose.yaw;
            }
            // Written after the reads, so the segments see earlier ticks only.
            snake.ring[snake.index & (kCapacity - 1)] = {HeadAt(i, tick), {}, 0.0f};
            ++snake.index;
        }
        benchmark::DoNotOptimize(snakes.data());
        // Reset each step, so the counter reported at the end is that of the last step and not a
        // sum.
        seen = 0;
        for (const SSight& sight : sights) {
            const CVector3 aim = (sight.aim - sight.eye).GetNormalized();
            const CVector3 to = sight.foe - sight.eye;
            if (to.GetNormalized().Dot(aim) < cosHalfFov)
                continue;
            const CVector3 end = sight.foe + CVector3(0, 1, 0);
            const btVector3 from(sight.eye.x, sight.eye.y, sight.eye.z);
            const btVector3 target(end.x, end.y, end.z);
            btCollisionWorld::ClosestRayResultCallback callback(from, target);
            // Bullet tests a body only if the ray's mask matches the body's group and the body's
            // mask matches the ray's group, so both fields decide what can block the sight.
            callback.m_collisionFilterGroup = 0xFFFF;
            callback.m_collisionFilterMask = 20;
            dynamics->rayTest(from, target, callback);
            // A ray that hits nothing counts as a free line of sight.
            seen += callback.hasHit() ? 0 : 1;
        }
        benchmark::DoNotOptimize(seen);
    }
    state.counters["seen"] = seen;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_PlainArrays)->Unit(benchmark::kMicrosecond);

// Mounts the files, starts the world, spawns everything and then checks it. On false a benchmark
// must not run, because they use the handles unchecked.
bool StartWorld(const SDataRoot& data)
{
    if (!Bench::MountFileSystem(data.root))
        return false;
    if (!World().Init(1, nullptr)) {
        std::fprintf(stderr, "the world did not start\n");
        return false;
    }
    CEntityManager& entities = *World().GetEntityManager();
    const auto spawn = [&](const char* name, const CVector3& at) {
        return entities.SpawnEntityWithDefaultTeam(name, at, {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
    };
    for (int i = 0; i < kSnakes; ++i)
        Snakes().push_back(spawn("SNAKE", HeadAt(i, 0) + CVector3(0, 0, 200)));
    for (int i = 0; i < kTowers; ++i) {
        // The towers stand at negative z, away from the circles the snakes walk. For odd i the
        // wall at x + 3 is halfway to the foe at x + 6.
        const CVector3 at = Place(i) + CVector3(0, 0, -200);
        // Every other foe stands behind a wall.
        if (i % 2 == 1)
            spawn("WALL", at + CVector3(3, 0, 0));
        Towers().push_back({spawn("TOWER", at), spawn("FOE", at + CVector3(6, 0, 0))});
    }
    for (const CHandle<CEntity>& snake : Snakes()) {
        auto* body = snake.Get() ? dynamic_cast<CComponentSnake*>(snake.Get()->GetComponent(COMPONENT_SNAKE)) : nullptr;
        // The capacity must equal the ring size in BM_PlainArrays, or the two sides would not
        // index the same amount of history. The cast gives null for a missing or different
        // component.
        if (body == nullptr || body->GetSegments().size() != kSegments || body->GetHistoryCapacity() != 128) {
            std::fprintf(stderr, "a snake was not made\n");
            return false;
        }
    }
    for (const STower& entry : Towers()) {
        if (!entry.tower.Get() || !entry.foe.Get() || !entry.tower.Get()->GetComponent(COMPONENT_BRAIN)) {
            std::fprintf(stderr, "a tower was not made\n");
            return false;
        }
    }
    // Ray tests find bodies through their bounding boxes in the broadphase. No physics step runs
    // here to refresh those, so they are brought up to date once after spawning.
    World().GetPhysicWorld()->GetDynamicsWorld()->updateAabbs();
    entities.Update(kStep);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first so that it outlives the world's use of its files; it is destroyed only when
    // main returns.
    SDataRoot data;
    if (!StartWorld(data)) {
        std::fprintf(stderr, "the benchmark's world did not build\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The factor turns seconds into the microseconds printed below.
    const double components = reporter.TimePerItem("BM_TowersAndSnakes", 1e6);
    const double plain = reporter.TimePerItem("BM_PlainArrays", 1e6);
    std::printf("Per server step (%d snakes of %d segments, %d laser towers): components %.1f us, plain %.1f us; "
                "ratio %.2f\n",
                kSnakes, kSegments, kTowers, components, plain, plain > 0 ? components / plain : 0.0);
    // The handles go first, then the world they point into, and the file system last.
    Snakes().clear();
    Towers().clear();
    World().Clear();
    DestroyFileSystem();
    return 0;
}
