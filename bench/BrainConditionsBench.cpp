// 300 enemy brains, each asking per server step for DIST_TO_FOE,
// FOE_AT_SIGHT and HEALTH_PERCENT and for the "FOE" target, beside a plain
// loop over arrays of the same positions, teams and health that finds the
// same nearest foes, does the same cone tests and casts the same sight rays
// through Bullet directly. The brain searches three times (one per
// question); the plain loop twice, reusing its first search for the sight.
#include "bench/support/BenchFileSystem.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/ScratchDataRoot.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"
#include "game/world/World.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicWorld.h"
#include "platform/MessageBox.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kBrains = 300;
constexpr int kFoes = 30;
constexpr int kWalls = 20;
constexpr float kStep = 1.0f / 30.0f;

// Writes the definitions the world loads into a scratch directory. The object has to exist before
// the file system is mounted on its root.
struct SDataRoot : Bench::CScratchDataRoot {
    SDataRoot() : CScratchDataRoot("brain")
    {
        // An archetype file added below also needs an entry here to be part of the index.
        Write("Archetypes/Index.def", "{ *FILE \"Archetypes/Player.def\" }\n{ *FILE \"Archetypes/Seer.def\" }\n"
                                      "{ *FILE \"Archetypes/Hero.def\" }\n{ *FILE \"Archetypes/Wall.def\" }\n"
                                      "{ *FILE \"Archetypes/Effects.def\" }\n{ *FILE \"Archetypes/DeadFx.def\" }\n");
        // What every take-damage definition holds for its effects.
        Write("Archetypes/Effects.def", "*NAME \"BERSERKER_FX\"\n*ENTITY_PROFILE \"DEBRIS\"\n*COMPONENTS { }\n");
        Write("Archetypes/DeadFx.def", "*NAME \"PLAYER_DEAD_FX\"\n*ENTITY_PROFILE \"DEBRIS\"\n*COMPONENTS { }\n");
        // The avatars the world makes at Init.
        Write("Archetypes/Player.def", "*NAME \"PLAYER\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                                       "*DEFAULT_ENTITY_TEAM \"PLAYERS\"\n*IS_PLAYER 1\n*ALWAYS_PERSIST 1\n");
        Write("Archetypes/Preload.def", "// Nothing preloaded.\n");
        // The sight radius of 10 and the field of view of 1.57 are repeated as constants in
        // BM_PlainArrays. Changing them here alone would make the two benchmarks answer different
        // questions.
        Write("Archetypes/Seer.def", "*NAME \"SEER\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                                     "*DEFAULT_ENTITY_TEAM \"ENEMIES\"\n*ALLWAYS_UPDATE 1\n*COMPONENTS\n{\n"
                                     "    { *COMPONENT \"STATS\" *PARAMS { *HEALTH 100 *SIGHT_RADIUS 10 "
                                     "*SIGHT_FOV 1.57 } }\n"
                                     "    { *COMPONENT \"TAKE_DAMAGE\" }\n    { *COMPONENT \"BRAIN\" }\n}\n");
        // A foe has health and can take damage but has no brain, so it adds targets without adding
        // questions.
        Write("Archetypes/Hero.def", "*NAME \"HERO\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                                     "*DEFAULT_ENTITY_TEAM \"PLAYERS\"\n*ALLWAYS_UPDATE 1\n*COMPONENTS\n{\n"
                                     "    { *COMPONENT \"STATS\" *PARAMS { *HEALTH 100 } }\n"
                                     "    { *COMPONENT \"TAKE_DAMAGE\" }\n}\n");
        Write("Archetypes/Wall.def", "*NAME \"WALL\"\n*ENTITY_PROFILE \"STATIC_WALL\"\n*ALLWAYS_UPDATE 1\n"
                                     "*COMPONENTS\n{\n    { *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"BOX\" "
                                     "*SIZE_X 2 *SIZE_Y 2 *SIZE_Z 0.5 } }\n}\n");
    }
};

// Built on first use and alive until the process ends, so main empties it explicitly while the
// file system still exists.
CWorld& World()
{
    static CWorld world;
    return world;
}

// Plain pointers to components the world's entities own. They are valid only while those entities
// live, so main clears the list before the world.
std::vector<CComponentBrain*>& Brains()
{
    static std::vector<CComponentBrain*> brains;
    return brains;
}

// Rows of 20, two units apart, with integer division giving the row: brain 25 stands at x = 5 * 2
// = 10, z = 1 * 2 = 2.
CVector3 BrainPlace(int i) { return {static_cast<float>(i % 20) * 2.0f, 0.0f, static_cast<float>(i / 20) * 2.0f}; }
// Rows of six: foe 8 stands at x = 2 * 7 + 1 = 15, z = 1 * 6 + 1 = 7. The z values are odd and
// those of the brains even, so no foe starts exactly on a brain, where the plain search would
// ignore it as being at distance zero.
CVector3 FoePlace(int i) { return {static_cast<float>(i % 6) * 7.0f + 1.0f, 0.0f, static_cast<float>(i / 6) * 6.0f + 1.0f}; }
// Rows of five: wall 7 stands at x = 2 * 8 + 3 = 19, z = 1 * 8 + 2 = 10. The x values are odd, so
// the centres fall between the columns of brains, among the sight lines.
CVector3 WallPlace(int i) { return {static_cast<float>(i % 5) * 8.0f + 3.0f, 0.0f, static_cast<float>(i / 5) * 8.0f + 2.0f}; }

// Feeds every answer into one sum that is handed to DoNotOptimize, so the compiler cannot drop the
// queries.
void BM_BrainConditions(benchmark::State& state)
{
    float sum = 0.0f;
    for (auto _ : state) {
        for (CComponentBrain* brain : Brains()) {
            bool known = false;
            sum += brain->EvaluateCondition("DIST_TO_FOE", known);
            sum += brain->EvaluateCondition("FOE_AT_SIGHT", known);
            sum += brain->EvaluateCondition("HEALTH_PERCENT", known);
            CHandle<CEntity> foe;
            brain->FindTargetByName(foe, "FOE", 100.0f);
            sum += foe.IsValid() ? 1.0f : 0.0f;
        }
        benchmark::DoNotOptimize(sum);
    }
    // One item is one brain's whole set of questions, which makes the time per item comparable
    // with that of BM_PlainArrays.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBrains);
}
BENCHMARK(BM_BrainConditions)->Unit(benchmark::kMicrosecond);

// The same questions over plain arrays, the rays cast on the library's world.
void BM_PlainArrays(benchmark::State& state)
{
    // What the plain loop needs of an entity, copied once before timing. The copies stay right
    // because neither benchmark steps the world.
    struct SActor {
        CVector3 position;
        float yaw = 0.0f;
        std::uint32_t teamBits = 0;
        float health = 0.0f;
        float maximum = 1.0f;
    };
    std::vector<SActor> actors;
    std::vector<CEntity*> seers;
    CEntityManager& entities = *World().GetEntityManager();
    // The bound has to stay below 0xFFFF: a 16-bit id can never exceed that value, so a loop that
    // included it would wrap to 0 and never end.
    for (std::uint16_t id = 0; id < 0xFFFF; ++id) {
        const CHandle<CEntity> handle = entities.GetEntityById(id);
        CEntity* entity = handle.Get();
        // Walls are left out here because they are not characters; they count only through the
        // rays.
        if (entity == nullptr || !entity->IsActive() || !IsCharacterCollisionGroup(entity->GetCollisionGroup()))
            continue;
        // Without health an entity always passes, as in the manager's query.
        const auto* damage = static_cast<const CComponentTakeDamage*>(entity->GetComponentConst(COMPONENT_TAKE_DAMAGE));
        CComponentStats* stats = CComponentStats::Of(entity);
        const float health = damage ? static_cast<float>(damage->GetHealth()) : 1.0f;
        // An entity without the damage component gets 1 for both values, which is 1 * 100 / 1 =
        // 100 percent and passes the health tests below.
        const float maximum = damage && stats ? stats->GetStat(STAT_HEALTH) : 1.0f;
        actors.push_back({entity->GetPosition(), entity->GetYaw(), entity->GetTeamMask(), health, maximum});
        if (entity->GetName() == "SEER")
            seers.push_back(entity);
    }
    // One mask serves every asker: an actor with a bit in it is a foe, and the others are treated
    // as brains.
    const std::uint32_t opposing = GetOpposingTeamMask(2, true);
    const float radius = 10.0f;
    // The cosine of half the field of view, about 0.7074 for 0.785 radians. Comparing cosines
    // spares an arc cosine per test, and a larger cosine means a smaller angle.
    const float halfCone = std::cos(1.57f * 0.5f);
    btDiscreteDynamicsWorld* physics = World().GetPhysicWorld()->GetDynamicsWorld();
    float sum = 0.0f;
    for (auto _ : state) {
        for (const SActor& self : actors) {
            if (self.teamBits & opposing)
                continue; // a foe, not a brain
            // Holds a squared distance, so the search needs no square root until the nearest foe
            // is known.
            float best = FLT_MAX;
            const SActor* nearest = nullptr;
            for (const SActor& other : actors) {
                // Drops allies, the dead and those above 100 percent health. The small tolerance
                // keeps rounding from excluding a foe at full health: 100 * 100 / 100 passes,
                // while 101 of 100 would not.
                if ((other.teamBits & opposing) == 0 || other.health <= 0.0f ||
                    other.health * 100.0f / other.maximum > 100.0f + 1e-5f)
                    continue;
                const float squared = (other.position - self.position).LengthSquared();
                // The test against zero leaves out the asker itself and anything exactly at its
                // place. The strict comparison keeps the first of two equally near foes.
                if (squared > 0.0f && squared < best) {
                    best = squared;
                    nearest = &other;
                }
            }
            sum += nearest ? std::sqrt(best) : FLT_MAX;
            float seen = 0.0f;
            // The cheap tests come first: a ray is cast only for a foe that exists, is within the
            // radius and lies in the cone.
            if (nearest != nullptr && std::sqrt(best) <= radius) {
                const float gx = nearest->position.x - self.position.x;
                const float gz = nearest->position.z - self.position.z;
                const float ground = std::sqrt(gx * gx + gz * gz);
                // Measures the angle on the ground plane, ignoring height. With yaw 0 the facing
                // is +z, so a foe at offset (1, 1) gives 1 / 1.4142 = 0.7071, just under 0.7074,
                // and is outside the cone. A foe directly above or below has almost no ground
                // distance and passes, which also avoids dividing by zero.
                if (ground <= 1e-5f || (gx * std::sin(self.yaw) + gz * std::cos(self.yaw)) / ground >= halfCone) {
                    const btVector3 from(self.position.x, self.position.y, self.position.z);
                    const btVector3 to(nearest->position.x, nearest->position.y, nearest->position.z);
                    btCollisionWorld::ClosestRayResultCallback callback(from, to);
                    // Bullet tests an object only if its group meets this mask and its own mask
                    // meets this group. Setting all sixteen bits in the group leaves the selection
                    // to the mask on the next line.
                    callback.m_collisionFilterGroup = static_cast<int>(0xFFFF);
                    callback.m_collisionFilterMask = 20;
                    physics->rayTest(from, to, callback);
                    // The foe is seen when nothing selected by the mask lies between the two
                    // positions.
                    seen = callback.hasHit() ? 0.0f : 1.0f;
                }
            }
            sum += seen;
            // The guard gives 0 percent instead of a division by zero for an actor whose maximum
            // is zero.
            sum += self.maximum > 0.0f ? self.health * 100.0f / self.maximum : 0.0f;
            // The "FOE" target: the same search once more.
            float again = FLT_MAX;
            for (const SActor& other : actors) {
                if ((other.teamBits & opposing) == 0 || other.health <= 0.0f)
                    continue;
                const float squared = (other.position - self.position).LengthSquared();
                if (squared > 0.0f && squared < again)
                    again = squared;
            }
            // Only whether a foe was found counts here, matching the handle's IsValid in the
            // brain's loop.
            sum += again < FLT_MAX ? 1.0f : 0.0f;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBrains);
}
BENCHMARK(BM_PlainArrays)->Unit(benchmark::kMicrosecond);

// Mounts the files, starts the world, then spawns walls, foes and brains. It returns false at the
// first failure, so a benchmark never runs with fewer actors than its constants claim.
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
    for (int i = 0; i < kWalls; ++i) {
        if (!spawn("WALL", WallPlace(i)).IsValid()) {
            std::fprintf(stderr, "a wall was not made\n");
            return false;
        }
    }
    for (int i = 0; i < kFoes; ++i) {
        if (!spawn("HERO", FoePlace(i)).IsValid()) {
            std::fprintf(stderr, "a foe was not made\n");
            return false;
        }
    }
    for (int i = 0; i < kBrains; ++i) {
        const CHandle<CEntity> seer = spawn("SEER", BrainPlace(i));
        // Null both when the spawn failed and when the entity has no brain, so one check covers
        // the two cases.
        auto* brain = seer.Get() ? dynamic_cast<CComponentBrain*>(seer.Get()->GetComponent(COMPONENT_BRAIN)) : nullptr;
        if (brain == nullptr) {
            std::fprintf(stderr, "a brain was not made\n");
            return false;
        }
        // Gives every brain the same facing, so the share of foes inside the cone, and with it the
        // number of rays, follows from the grids alone.
        seer.Get()->SetYawImmediate(0.0f);
        Brains().push_back(brain);
    }
    // One step builds the update list the queries walk.
    entities.Update(kStep);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first so that the scratch files outlast the world and the file system, which are
    // both shut down before main returns.
    SDataRoot data;
    if (!StartWorld(data)) {
        std::fprintf(stderr, "the benchmark's world did not build\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The factor 1e9 turns seconds into nanoseconds. The name has to match the registered
    // benchmark exactly for the reporter to find its time.
    const double brains = reporter.TimePerItem("BM_BrainConditions", 1e9);
    const double plain = reporter.TimePerItem("BM_PlainArrays", 1e9);
    std::printf("Per brain step: brain %.1f ns, plain arrays %.1f ns; ratio %.2f\n", brains, plain,
                plain > 0 ? brains / plain : 0.0);
    // The pointers go before the entities they refer to, and the world goes before the file system
    // it was loaded from.
    Brains().clear();
    World().Clear();
    DestroyFileSystem();
    return 0;
}
