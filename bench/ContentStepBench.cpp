// The server step on the shipped content: four players who cannot die and
// 300 active entities of the content set (grunts, archers, behaviour-tree and
// action-tree enemies, and drops on the floor; the ranged ones add their
// projectiles) in a generated dungeon, CWorld::Update per 1/30 s tick. Beside
// it, in the same run: the physics library's own step of the same bodies, and
// the enemies' arithmetic over plain arrays. The players stand still and the
// entities start around them, in their view, so that every one is updated.
#include "bench/support/PlainEnemyLoop.h"
#include "bench/support/ShippedDungeon.h"
#include "bench/support/Timing.h"
#include "game/components/ComponentBrainBasicEnemy.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kPlayers = 4;
constexpr int kEntities = 300;
constexpr float kTick = 1.0f / 30.0f;
constexpr float kSpawnRadius = 9.0f;
constexpr double kGoalMs = 2.0;

// The mix, one of each in turn; the drops lie where they fell.
struct SKind {
    const char* archetype;
    bool enemy;
    float speed; // the shipped MOVEMENT_SPEED, for the plain loop
    float reach; // how near it must be to strike or shoot
};
constexpr SKind kMix[] = {
    {"ENEMY_GRUNT", true, 3.5f, 1.5f}, {"ENEMY_ARCHER", true, 3.0f, 10.0f}, {"ENEMY_BT", true, 3.5f, 1.5f},
    {"ENEMY_AT", true, 3.0f, 10.0f},   {"ENEMY_GRUNT", true, 3.5f, 1.5f},   {"ENEMY_ARCHER", true, 3.0f, 10.0f},
    {"ENEMY_BT", true, 3.5f, 1.5f},    {"ENEMY_AT", true, 3.0f, 10.0f},     {"ENEMY_GRUNT", true, 3.5f, 1.5f},
    {"GOLD", false, 0.0f, 0.0f},
};

Bench::CShippedDungeon& Dungeon()
{
    static Bench::CShippedDungeon dungeon("content");
    return dungeon;
}
CWorld& World() { return Dungeon().world; }

struct SBench {
    Bench::CPlainEnemyLoop enemies;
    double worldMs = 0.0;
    double bulletMs = 0.0;
    double plainMs = 0.0;
};

SBench& Shared()
{
    static SBench bench;
    return bench;
}

double MeanMs(const benchmark::State& state, double seconds)
{
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    return seconds / n * 1e3;
}

void BM_WorldUpdate(benchmark::State& state)
{
    double timed = 0.0;
    for (auto _ : state) {
        const double seconds = Bench::Seconds([&] { World().Update(kTick); });
        timed += seconds;
        state.SetIterationTime(seconds);
    }
    Shared().worldMs = MeanMs(state, timed);
    state.counters["step_ms"] = Shared().worldMs;
    state.counters["entities"] = static_cast<double>(World().GetEntityManager()->GetEntityCount());
}
BENCHMARK(BM_WorldUpdate)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same bodies in the same library world, stepped by the library alone:
// each round the world's own tick (not timed) leaves the bodies moving as the
// game moves them, and the library then steps them with the world's sub-steps
// and without the game's contact pass.
void BM_LibraryStep(benchmark::State& state)
{
    btDiscreteDynamicsWorld* dynamics = World().GetPhysicWorld()->GetDynamicsWorld();
    double timed = 0.0;
    for (auto _ : state) {
        World().Update(kTick);
        dynamics->setInternalTickCallback(nullptr);
        const double seconds = Bench::Seconds([&] { dynamics->stepSimulation(kTick, 2, 1.0f / 60.0f); });
        timed += seconds;
        state.SetIterationTime(seconds);
    }
    Shared().bulletMs = MeanMs(state, timed);
    state.counters["step_ms"] = Shared().bulletMs;
}
BENCHMARK(BM_LibraryStep)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlainArrays(benchmark::State& state)
{
    Bench::CPlainEnemyLoop& loop = Shared().enemies;
    std::vector<CVector3> players(kPlayers);
    double timed = 0.0;
    int attacks = 0;
    for (auto _ : state) {
        Bench::ReadAvatarPositions(World(), players);
        loop.Capture();
        const double seconds = Bench::Seconds([&] { attacks += loop.Step(players, kTick); });
        timed += seconds;
        state.SetIterationTime(seconds);
    }
    benchmark::DoNotOptimize(attacks);
    Shared().plainMs = MeanMs(state, timed);
    state.counters["step_ms"] = Shared().plainMs;
}
BENCHMARK(BM_PlainArrays)->UseManualTime()->Unit(benchmark::kMillisecond);

bool StartWorld()
{
    if (!Dungeon().Start(kPlayers))
        return false;
    // The free cells around each player.
    std::vector<std::vector<CVector3>> around(kPlayers);
    for (int slot = 0; slot < kPlayers; ++slot) {
        const CPlayer* player = World().GetPlayerManager()->GetPlayerInSlot(static_cast<std::uint32_t>(slot));
        const CEntity* avatar = player ? player->GetEntityHandle().Get() : nullptr;
        for (const CVector3& cell : Dungeon().free)
            if (avatar && (cell - avatar->GetPosition()).Length() <= kSpawnRadius)
                around[static_cast<std::size_t>(slot)].push_back(cell);
        if (around[static_cast<std::size_t>(slot)].empty())
            return false;
    }
    CEntityManager& entities = *World().GetEntityManager();
    for (int i = 0; i < kEntities; ++i) {
        const SKind& kind = kMix[static_cast<std::size_t>(i) % std::size(kMix)];
        const std::vector<CVector3>& cells = around[static_cast<std::size_t>(i % kPlayers)];
        const CVector3 at = cells[(Dungeon().random.Next() * 32768u + Dungeon().random.Next()) % cells.size()];
        const CHandle<CEntity> made = entities.SpawnEntityWithDefaultTeam(kind.archetype, at, {}, {}, -1,
                                                                          CComponentParamsMap(), 0, false, 0, 0);
        CEntity* entity = made.Get();
        if (entity == nullptr) {
            std::fprintf(stderr, "%s (entity %d) was not made\n", kind.archetype, i);
            return false;
        }
        if (!kind.enemy)
            continue;
        if (auto* basic = dynamic_cast<CComponentBrainBasicEnemy*>(entity->GetComponent(COMPONENT_BRAIN)))
            basic->SetMode(CComponentBrainBasicEnemy::kAwake);
        auto* physic = dynamic_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC));
        if (physic == nullptr || physic->GetBody() == nullptr) {
            std::fprintf(stderr, "%s (entity %d) has no body\n", kind.archetype, i);
            return false;
        }
        Shared().enemies.Add({made, physic->GetBody()->GetRigidBody(), kind.speed, kind.reach, 1.0f});
    }
    // A second of fighting first, so that every brain has its target and
    // the first shots are in the air.
    for (int i = 0; i < 30; ++i)
        World().Update(kTick);
    return true;
}

// Those whose name starts so; with an empty prefix, those the world updates.
int Count(const std::string& prefix)
{
    int count = 0;
    CEntityManager& entities = *World().GetEntityManager();
    for (std::uint32_t id = 0; id < 0xFFFF; ++id) {
        const CEntity* entity = entities.GetEntityById(static_cast<std::uint16_t>(id)).Get();
        if (entity == nullptr)
            continue;
        count += prefix.empty() ? entity->ShouldUpdate(World().GetPlayerManager(), false)
                                : entity->GetName().rfind(prefix, 0) == 0;
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    if (!StartWorld()) {
        std::fprintf(stderr, "the benchmark's world did not build\n");
        Shared().enemies.Clear();
        Dungeon().Stop();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const SBench& bench = Shared();
    std::printf("In the world after the run: %zu entities, %d of them updated; %d enemies, %d projectiles\n",
                World().GetEntityManager()->GetEntityCount(), Count(""), Count("ENEMY_"), Count("PROJ_"));
    std::printf("Per step: world %.3f ms (goal %.1f ms), library step %.3f ms, plain arrays %.3f ms; "
                "world / library %.1f (goal 2), world / plain %.1f\n",
                bench.worldMs, kGoalMs, bench.bulletMs, bench.plainMs,
                bench.bulletMs > 0 ? bench.worldMs / bench.bulletMs : 0.0,
                bench.plainMs > 0 ? bench.worldMs / bench.plainMs : 0.0);
    Shared().enemies.Clear();
    Dungeon().Stop();
    return 0;
}
