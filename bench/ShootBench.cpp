// 50 shooters firing three-projectile volleys once per step through the
// shoot component (stat reads, spread, spawn group, parameters), beside the
// same projectiles spawned straight through the entity manager with
// precomputed velocities; the ratio is the component's share of a volley.
// The projectiles are destroyed between steps outside the timing.
#include "bench/support/BenchFileSystem.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/ScratchDataRoot.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "core/math/MathUtils.h"
#include "game/components/ComponentParams.h"
#include "game/components/StatValue.h"
#include "game/components/combat/ComponentShoot.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "platform/MessageBox.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// BM_ShootVolleys, BM_DirectSpawns and the id range in ClearProjectiles depend on this count and
// on kVolley, so a step makes 50 * 3 = 150 projectiles.
constexpr int kShooters = 50;
constexpr int kVolley = 3;
// Must agree with SHOOT_SPREAD in Shooter.def, as kVolley must with PROJECTILES_COUNT there; the
// definitions are plain text and do not follow these constants. If they drift apart, the two
// benchmarks no longer spawn the same projectiles.
constexpr float kSpread = 0.2f;

struct SDataRoot : Bench::CScratchDataRoot {
    SDataRoot() : CScratchDataRoot("shoot")
    {
        // The index names the seven archetype files written below; Preload.def is not among them.
        Write("Archetypes/Index.def",
              "{ *FILE \"Archetypes/Shooter.def\" }\n{ *FILE \"Archetypes/Bolt.def\" }\n"
              "{ *FILE \"Archetypes/Player.def\" }\n{ *FILE \"Archetypes/Fx.def\" }\n"
              "{ *FILE \"Archetypes/Missile.def\" }\n{ *FILE \"Archetypes/BerserkerFx.def\" }\n"
              "{ *FILE \"Archetypes/PlayerDeadFx.def\" }\n");
        Write("Archetypes/Player.def", "*NAME \"PLAYER\" *ENTITY_PROFILE \"CHARACTERS\" *DEFAULT_ENTITY_TEAM \"PLAYERS\"\n"
                                       "*IS_PLAYER 1 *ALWAYS_PERSIST 1 *COMPONENTS { }\n");
        Write("Archetypes/BerserkerFx.def", "*NAME \"BERSERKER_FX\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { }\n");
        Write("Archetypes/PlayerDeadFx.def", "*NAME \"PLAYER_DEAD_FX\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { }\n");
        // Every SHOOT definition acquires these two.
        Write("Archetypes/Fx.def", "*NAME \"STEADY_SHOT_FX\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { }\n");
        Write("Archetypes/Missile.def", "*NAME \"PROJ_HOMINGMISSILE\" *ENTITY_PROFILE \"PROJECTILES\" *COMPONENTS { }\n");
        Write("Archetypes/Preload.def", "// Nothing preloaded.\n");
        // DAMAGE 5 is repeated as the 5.0f that BM_DirectSpawns puts into its parameters, so
        // change both together.
        Write("Archetypes/Shooter.def",
              "*NAME \"SHOOTER\" *ENTITY_PROFILE \"CHARACTERS\" *DEFAULT_ENTITY_TEAM \"PLAYERS\" *ALLWAYS_UPDATE 1\n"
              "*COMPONENTS {\n"
              "    { *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"CAPSULE\" *RADIUS 0.5 *HEIGHT 2 *GRAVITY_MOD 0 } }\n"
              "    { *COMPONENT \"STATS\" *PARAMS { *DAMAGE 5 *PROJECTILES_COUNT 3 } }\n"
              "    { *COMPONENT \"SHOOT\" *PARAMS { *SHOOT_ARCHETYPE \"BOLT\" *SHOOT_SPREAD 0.2 *SHOOT_LOCK_SIDE 0 } }\n"
              "}\n");
        Write("Archetypes/Bolt.def",
              "*NAME \"BOLT\" *ENTITY_PROFILE \"PROJECTILES\" *DEFAULT_ENTITY_TEAM \"PLAYERS\"\n"
              "*COMPONENTS {\n"
              "    { *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"SPHERE\" *RADIUS 0.2 *GRAVITY_MOD 0 *BULLET 1 } }\n"
              "    { *COMPONENT \"STATS\" *PARAMS { *DAMAGE 1 } }\n"
              "}\n");
    }
};

CWorld& World()
{
    // Built on the first call and destroyed after main returns, which is why main clears it by
    // hand while the file system is still mounted.
    static CWorld world;
    return world;
}

std::vector<CHandle<CEntity>>& Shooters()
{
    static std::vector<CHandle<CEntity>> shooters;
    return shooters;
}

std::uint16_t& FirstProjectileId()
{
    // One past the id of the last shooter. StartWorld sets it, and ClearProjectiles takes ids from
    // here upwards as projectiles.
    static std::uint16_t id = 0;
    return id;
}

// A grid ten wide with 4 units between neighbours: shooter 23 stands at x = 3 * 4 = 12, z = 2 * 4
// = 8.
CVector3 PlaceOf(int i) { return {static_cast<float>(i % 10) * 4.0f, 0.0f, static_cast<float>(i / 10) * 4.0f}; }
const CVector3 kAim(0.0f, 0.0f, 8.0f);

// Everything made after the shooters goes, and its ids are free again.
void ClearProjectiles()
{
    CEntityManager& entities = *World().GetEntityManager();
    // Covers 4 * 50 * 3 = 600 ids, four times what one step spawns, so gaps in the numbering are
    // tolerated up to that margin. The counter has 32 bits, so the end of the range does not wrap
    // at 65,536.
    for (std::uint32_t id = FirstProjectileId(); id < FirstProjectileId() + 4u * kShooters * kVolley; ++id)
        entities.DestroyEntityByHandle(entities.GetEntityById(static_cast<std::uint16_t>(id)), false, false);
    // The pending destructions are carried out first, so that the refresh of the free ids can take
    // in those just given up. Without this, successive steps would use up new ids and leave the
    // range above.
    entities.FlushPendingDestructions();
    entities.RefreshFreeIds();
}

void BM_ShootVolleys(benchmark::State& state)
{
    // The component pointers are looked up before the loop, so the timing holds the Shoot calls
    // and not the search. They stay good because ClearProjectiles starts after the last shooter's
    // id.
    std::vector<CComponentShoot*> shoots;
    for (const CHandle<CEntity>& shooter : Shooters())
        shoots.push_back(static_cast<CComponentShoot*>(shooter.Get()->GetComponent(COMPONENT_SHOOT)));
    for (auto _ : state) {
        for (CComponentShoot* shoot : shoots)
            shoot->Shoot(kAim, true, false, {}, nullptr, nullptr, 0.0f);
        state.PauseTiming();
        ClearProjectiles();
        state.ResumeTiming();
    }
    // An item is one volley, not one projectile. BM_DirectSpawns counts the same way, which the
    // ratio in main relies on.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kShooters);
}
BENCHMARK(BM_ShootVolleys)->Unit(benchmark::kMicrosecond);

void BM_DirectSpawns(benchmark::State& state)
{
    CEntityManager& entities = *World().GetEntityManager();
    CVector3 velocities[kVolley];
    // Subtracting 1 centres three projectiles on the aim, giving angles of -0.2, 0 and 0.2.
    // Another kVolley would need another middle index.
    for (int i = 0; i < kVolley; ++i)
        velocities[i] = RotatedAroundY(kAim, (static_cast<float>(i) - 1.0f) * kSpread);
    // Filled once outside the loop: the baseline passes ready-made damage where the component has
    // to read its stats.
    CComponentParamsMap params;
    params.AddParams(COMPONENT_STATS).SetFloat(StatTypeName(STAT_DAMAGE), 5.0f);
    for (auto _ : state) {
        for (const CHandle<CEntity>& shooter : Shooters()) {
            CEntity* self = shooter.Get();
            for (const CVector3& velocity : velocities)
                entities.SpawnEntity(self->GetTeam(), "BOLT", self->GetPosition() + CVector3(0.0f, 0.5f, 0.0f),
                                     velocity, shooter, self->GetZoneId(), params, 1, false, 0, 0);
        }
        state.PauseTiming();
        ClearProjectiles();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kShooters);
}
BENCHMARK(BM_DirectSpawns)->Unit(benchmark::kMicrosecond);

bool StartWorld(const SDataRoot& data)
{
    // The mount comes before World().Init, and both before the first spawn. A failure at one of
    // these steps makes main stop with exit code 1.
    if (!Bench::MountFileSystem(data.root))
        return false;
    if (!World().Init(1, nullptr))
        return false;
    CEntityManager& entities = *World().GetEntityManager();
    for (int i = 0; i < kShooters; ++i) {
        const CHandle<CEntity> shooter = entities.SpawnEntityWithDefaultTeam("SHOOTER", PlaceOf(i), {}, {}, -1,
                                                                             CComponentParamsMap(), 0, false, 0, 0);
        // BM_ShootVolleys uses the handle and the component unchecked, so a shooter lacking either
        // has to be caught here.
        if (shooter.Get() == nullptr || shooter.Get()->GetComponent(COMPONENT_SHOOT) == nullptr)
            return false;
        Shooters().push_back(shooter);
        // Overwritten on each pass, so the last shooter's id decides. This needs ids that rise
        // from one spawn to the next, or ClearProjectiles would reach shooters.
        FirstProjectileId() = static_cast<std::uint16_t>(shooter.Get()->GetId() + 1);
    }
    // One volley first: the projectiles must spawn for the runs to mean anything.
    auto* shoot = static_cast<CComponentShoot*>(Shooters()[0].Get()->GetComponent(COMPONENT_SHOOT));
    shoot->Shoot(kAim, true, false, {}, nullptr, nullptr, 0.0f);
    // Asked before ClearProjectiles destroys the projectile that the handle refers to.
    const bool spawned = shoot->GetLastProjectile().IsValid();
    ClearProjectiles();
    return spawned;
}

} // namespace

int main(int argc, char** argv)
{
    // The first local of main and so the last destroyed, after DestroyFileSystem below.
    SDataRoot data;
    if (!StartWorld(data)) {
        std::fprintf(stderr, "the benchmark's world did not build\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names are the benchmark functions' names as strings, so renaming a function means
    // changing them here too. The factor 1e9 gives nanoseconds.
    const double shoot = reporter.TimePerItem("BM_ShootVolleys", 1e9);
    const double direct = reporter.TimePerItem("BM_DirectSpawns", 1e9);
    std::printf("Per volley of %d: Shoot %.1f ns, direct spawns %.1f ns; ratio %.2f\n", kVolley, shoot, direct,
                direct > 0 ? shoot / direct : 0.0);
    // Undoes StartWorld in reverse: the handles go first, then the world with its entities, then
    // the file system.
    Shooters().clear();
    World().Clear();
    DestroyFileSystem();
    return 0;
}
