// 300 awake enemies of the shipped content (half grunts, half archers)
// chasing four players across a generated dungeon: one server step per
// iteration, CEntityManager::Update with every component timed apart from
// the physics step, beside a plain loop over arrays doing the same arithmetic
// per enemy (nearest player, reach test, steering velocity written to the
// Bullet body, cool-down timer). The players move to new places every three
// seconds, outside the timing, and cannot die.
#include "bench/support/BenchFileSystem.h"
#include "bench/support/BenchPack.h"
#include "bench/support/ClipFile.h"
#include "bench/support/GeneratedDungeonWorld.h"
#include "bench/support/ScratchDataRoot.h"
#include "bench/support/Timing.h"
#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/components/ComponentBrainBasicEnemy.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/dungeon/DungeonLayout.h"
#include "game/dungeon/DungeonPathFinding.h"
#include "game/dungeon/ServerRandomDungeon.h"
#include "game/rules/DropManagerDef.h"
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
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEnemies = 300;
constexpr int kPlayers = 4;
constexpr float kTick = 1.0f / 30.0f;
constexpr int kStepsPerMove = 90;
constexpr double kGoalMs = 2.0;
constexpr std::uint32_t kGold = 1u << DROP_TYPE_GOLD;

// The shipped archetypes and animation graphs, with clips made here at the
// shipped clips' length so that the graphs' timed events fire.
struct SDataRoot : Bench::CScratchDataRoot {
    SDataRoot() : CScratchDataRoot("enemies")
    {
        const std::string source(FJT_SOURCE_DIR);
        std::error_code error;
        std::filesystem::create_directories(root + "DataCommon/Archetypes", error);
        for (const auto& entry : std::filesystem::directory_iterator(source + "/data/Archetypes", error))
            if (entry.path().extension() == ".def")
                std::filesystem::copy_file(entry.path(), root + "DataCommon/Archetypes/" + entry.path().filename().string(),
                                           error);
        Write("DungeonTemplates/Bench.def", "*KIND \"DUNGEON\"\n");
        std::filesystem::create_directories(root + "DataCommon/Pack/Anims/Actor", error);
        std::filesystem::copy(source + "/data/AnimGraphs", root + "DataCommon/Pack/AnimGraphs", error);
        std::uint32_t seed = 3;
        for (const auto& entry : std::filesystem::directory_iterator(source + "/data/Anims/Actor", error)) {
            const auto clip = Bench::MakeClipFile(4, 16, 2, seed++);
            Write("Pack/Anims/Actor/" + entry.path().stem().string() + ".anim", std::string(clip.begin(), clip.end()));
        }
    }
};

Bench::CGeneratedDungeonWorld& World()
{
    static Bench::CGeneratedDungeonWorld world;
    return world;
}

struct SEnemy {
    CHandle<CEntity> entity;
    btRigidBody* body = nullptr;
    float speed = 0.0f;
    float reach = 0.0f;
    float coolDown = 0.0f; // 1 / ATTACK_RATE
};

struct SBench {
    std::vector<SEnemy> enemies;
    std::vector<CVector3> free; // centres of free half-cells
    CRandom random{11};
    int steps = 0;
    bool dropsHeld = false;

    CVector3 RandomFree() { return free[(random.Next() * 32768u + random.Next()) % free.size()]; }
};

SBench& Shared()
{
    static SBench bench;
    return bench;
}

void MovePlayers()
{
    CPlayerList* players = World().GetPlayerManager();
    for (int slot = 0; slot < kPlayers; ++slot)
        players->PlacePlayer(static_cast<std::uint32_t>(slot), Shared().RandomFree(), false);
}

// What the world's step does besides the entity update, untimed but the
// physics step, and the players' script.
double StepAroundUpdate()
{
    SBench& bench = Shared();
    if (bench.steps++ % kStepsPerMove == 0)
        MovePlayers();
    World().GetPlayerManager()->Update(kTick);
    const double physics = Bench::Seconds([&] { World().GetPhysicWorld()->Step(kTick, false, true, CPhysicWorld::kEveryEntity); });
    return physics;
}

void FinishStep(CEntityManager& entities)
{
    entities.PostUpdate();
    entities.RecordTick();
    entities.FlushPendingDestructions();
    World().dungeon->Update();
}

struct SStepFigures {
    double stepMs = 0.0;
    double physicsMs = 0.0;
};

// The mean milliseconds of the timed part and of the physics step.
SStepFigures ReportStep(benchmark::State& state, double timed, double physics)
{
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const SStepFigures figures{timed / n * 1e3, physics / n * 1e3};
    state.counters["step_ms"] = figures.stepMs;
    state.counters["physics_ms"] = figures.physicsMs;
    state.SetItemsProcessed(state.iterations());
    return figures;
}

int& Alive()
{
    static int count = 0;
    return count;
}
int& Attacking()
{
    static int count = 0;
    return count;
}

void CountModes()
{
    Alive() = Attacking() = 0;
    for (const SEnemy& enemy : Shared().enemies) {
        CEntity* entity = enemy.entity.Get();
        if (entity == nullptr)
            continue;
        ++Alive();
        const auto* brain = dynamic_cast<const CComponentBrainBasicEnemy*>(entity->GetComponent(COMPONENT_BRAIN));
        Attacking() += brain && brain->GetMode() == CComponentBrainBasicEnemy::kAttacking ? 1 : 0;
    }
}

SStepFigures& UpdateFigures()
{
    static SStepFigures figures;
    return figures;
}
SStepFigures& PlainFigures()
{
    static SStepFigures figures;
    return figures;
}

void BM_EntityUpdate(benchmark::State& state)
{
    CEntityManager& entities = *World().GetEntityManager();
    double physics = 0.0, timed = 0.0;
    for (auto _ : state) {
        physics += StepAroundUpdate();
        const double seconds = Bench::Seconds([&] { entities.Update(kTick); });
        timed += seconds;
        state.SetIterationTime(seconds);
        FinishStep(entities);
    }
    UpdateFigures() = ReportStep(state, timed, physics);
    CountModes();
}
BENCHMARK(BM_EntityUpdate)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same per-enemy arithmetic over arrays: nearest player, reach (distance
// and 45 degrees of the facing), the steering velocity while out of reach,
// the cool-down counted down and restarted on an attack.
void BM_PlainArrays(benchmark::State& state)
{
    CEntityManager& entities = *World().GetEntityManager();
    SBench& bench = Shared();
    const std::size_t count = bench.enemies.size();
    std::vector<CVector3> positions(count);
    std::vector<float> yaws(count);
    std::vector<float> timers(count, 0.0f);
    std::vector<btRigidBody*> bodies(count);
    std::vector<float> speeds(count), reaches(count), coolDowns(count);
    for (std::size_t i = 0; i < count; ++i) {
        bodies[i] = bench.enemies[i].body;
        speeds[i] = bench.enemies[i].speed;
        reaches[i] = bench.enemies[i].reach;
        coolDowns[i] = bench.enemies[i].coolDown;
    }
    CVector3 players[kPlayers];
    const float facing = std::cos(PI / 4.0f);
    double physics = 0.0, timed = 0.0;
    int attacks = 0;
    for (auto _ : state) {
        physics += StepAroundUpdate();
        for (int slot = 0; slot < kPlayers; ++slot) {
            const CPlayer* player = World().GetPlayerManager()->GetPlayerInSlot(static_cast<std::uint32_t>(slot));
            const CEntity* avatar = player ? player->GetEntityHandle().Get() : nullptr;
            players[slot] = avatar ? avatar->GetPosition() : CVector3();
        }
        for (std::size_t i = 0; i < count; ++i) {
            const CEntity* entity = bench.enemies[i].entity.Get();
            positions[i] = entity->GetPosition();
            yaws[i] = entity->GetYaw();
        }
        const double seconds = Bench::Seconds([&] {
            for (std::size_t i = 0; i < count; ++i) {
                float best = FLT_MAX;
                CVector3 to;
                for (const CVector3& player : players) {
                    CVector3 d = player - positions[i];
                    d.y = 0.0f;
                    const float squared = d.LengthSquared();
                    if (squared < best) {
                        best = squared;
                        to = d;
                    }
                }
                const float distance = std::sqrt(best);
                const CVector3 forward = RotatedAroundY(CVector3::UNIT_Z, yaws[i]);
                const bool inReach =
                    distance <= reaches[i] && (distance <= 1e-4f || forward.Dot(to) >= facing * distance);
                timers[i] = std::max(0.0f, timers[i] - kTick);
                if (inReach) {
                    bodies[i]->setLinearVelocity(btVector3(0.0f, bodies[i]->getLinearVelocity().y(), 0.0f));
                    if (timers[i] <= 0.0f) {
                        timers[i] = coolDowns[i];
                        ++attacks;
                    }
                } else if (distance > 1e-4f) {
                    const CVector3 v = to * (speeds[i] / distance);
                    bodies[i]->setLinearVelocity(btVector3(v.x, bodies[i]->getLinearVelocity().y(), v.z));
                    bodies[i]->activate(true);
                }
            }
            benchmark::ClobberMemory();
        });
        timed += seconds;
        state.SetIterationTime(seconds);
        FinishStep(entities);
    }
    benchmark::DoNotOptimize(attacks);
    PlainFigures() = ReportStep(state, timed, physics);
}
BENCHMARK(BM_PlainArrays)->UseManualTime()->Unit(benchmark::kMillisecond);

bool StartWorld(const SDataRoot& data)
{
    if (!Bench::BuildScratchPack(data, "bench")) {
        std::fprintf(stderr, "the pack was not built (pakbuild beside this program?)\n");
        return false;
    }
    if (!Bench::MountFileSystem(data.root) || !World().Init(1, nullptr))
        return false;
    SBench& bench = Shared();
    // The champion roll's drops, as a level that places grunts holds them.
    if (!World().GetDropDefs()->AcquireDropTypes(kGold))
        return false;
    bench.dropsHeld = true;

    SDungeonGenParams params;
    params.kind = DUNGEON_KIND_DUNGEON;
    params.width = params.height = 64;
    params.roomsMin = params.roomsMax = 16;
    params.roomSizeMin = 4;
    params.roomSizeMax = 10;
    params.corridorWidth = 2;
    params.extraLinks = 40;
    params.stageCount = 1;
    SDungeonLayout layout;
    if (!BuildDungeonLayout(nullptr, params, 1, 0, layout))
        return false;
    World().dungeon = std::make_unique<Bench::CGeneratedDungeon>(World().GetPhysicWorld(), World().GetEntityManager(),
                                                      World().GetArchetypeManager(), SDungeonServices());
    if (!World().dungeon->Build(layout) || World().dungeon->GetPathFinding() == nullptr)
        return false;
    const CDungeonPathFinding& finder = *World().dungeon->GetPathFinding();
    for (std::int32_t y = 0; y < finder.GetHeight(); ++y)
        for (std::int32_t x = 0; x < finder.GetWidth(); ++x)
            if (!finder.IsBlocked(x, y))
                bench.free.push_back(CVector3(static_cast<float>(x) + 0.5f, 0.0f, static_cast<float>(y) + 0.5f));
    if (bench.free.empty())
        return false;

    CPlayerList* players = World().GetPlayerManager();
    for (int slot = 0; slot < kPlayers; ++slot) {
        players->SetPlayerState(static_cast<std::uint32_t>(slot), PLAYER_STATE_ACTIVE);
        const CPlayer* player = players->GetPlayerInSlot(static_cast<std::uint32_t>(slot));
        CEntity* avatar = player ? player->GetEntityHandle().Get() : nullptr;
        auto* wounds = avatar ? dynamic_cast<CComponentTakeDamage*>(avatar->GetComponent(COMPONENT_TAKE_DAMAGE)) : nullptr;
        if (wounds == nullptr) {
            std::fprintf(stderr, "player %d has no avatar\n", slot);
            return false;
        }
        wounds->SetGodMode(true);
    }
    MovePlayers();

    CEntityManager& entities = *World().GetEntityManager();
    for (int i = 0; i < kEnemies; ++i) {
        const bool grunt = i % 2 == 0;
        SEnemy enemy;
        enemy.entity = entities.SpawnEntityWithDefaultTeam(grunt ? "ENEMY_GRUNT" : "ENEMY_ARCHER", bench.RandomFree(),
                                                           {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
        CEntity* entity = enemy.entity.Get();
        auto* physic = entity ? dynamic_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC)) : nullptr;
        auto* brain = entity ? dynamic_cast<CComponentBrainBasicEnemy*>(entity->GetComponent(COMPONENT_BRAIN)) : nullptr;
        if (physic == nullptr || physic->GetBody() == nullptr || brain == nullptr) {
            std::fprintf(stderr, "enemy %d was not made\n", i);
            return false;
        }
        brain->SetMode(CComponentBrainBasicEnemy::kAwake);
        enemy.body = physic->GetBody()->GetRigidBody();
        // The shipped values: MOVEMENT_SPEED, MIN_DISTANCE, ATTACK_RATE 1.
        enemy.speed = grunt ? 3.5f : 3.0f;
        enemy.reach = grunt ? 1.5f : 10.0f;
        enemy.coolDown = 1.0f;
        bench.enemies.push_back(enemy);
    }
    // A second of fighting first, so that every brain has its target.
    for (int i = 0; i < 30; ++i) {
        StepAroundUpdate();
        entities.Update(kTick);
        FinishStep(entities);
    }
    return true;
}

void StopWorld()
{
    SBench& bench = Shared();
    bench.enemies.clear();
    World().GetEntityManager()->DestroyEverything();
    if (bench.dropsHeld)
        World().GetDropDefs()->ReleaseDropTypes(kGold);
    if (World().dungeon)
        World().dungeon->Clear();
    World().Clear();
    World().dungeon.reset();
    DestroyFileSystem();
}

} // namespace

int main(int argc, char** argv)
{
    SDataRoot data;
    if (!StartWorld(data)) {
        std::fprintf(stderr, "the benchmark's world did not build\n");
        StopWorld();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double update = UpdateFigures().stepMs;
    const double plain = PlainFigures().stepMs;
    std::printf("After the entity update runs: %d enemies left, %d of them attacking\n", Alive(), Attacking());
    std::printf("Per step of %d enemies: entity update %.3f ms (goal %.1f ms), plain arrays %.3f ms; "
                "ratio %.1f; physics step %.3f ms apart\n",
                kEnemies, update, kGoalMs, plain, plain > 0 ? update / plain : 0.0, UpdateFigures().physicsMs);
    StopWorld();
    return 0;
}
