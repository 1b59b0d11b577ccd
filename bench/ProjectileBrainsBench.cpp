// 150 seekers (nearest-foe search, wobble, steered velocity) and 150
// orbiters (circling their owners, velocity from the step) flying one server
// step each, beside a plain loop over arrays of the same positions doing the
// same nearest-foe and steering arithmetic and writing the velocities to the
// Bullet bodies directly.
#include "bench/support/BenchFileSystem.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/ScratchDataRoot.h"
#include "core/files/FileSystem.h"
#include "core/math/MathUtils.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicBody.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSeekers = 150;
constexpr int kOrbiters = 150;
constexpr int kFoes = 30;
constexpr float kStep = 1.0f / 30.0f;

// Writes the archetype files that StartWorld mounts through the root folder. The brain parameters
// below appear again as literals in BM_PlainArrays, so both places must change together.
struct SDataRoot : Bench::CScratchDataRoot {
    SDataRoot() : CScratchDataRoot("projectiles")
    {
        Write("Archetypes/Index.def", "{ *FILE \"Archetypes/Player.def\" }\n{ *FILE \"Archetypes/Foe.def\" }\n"
                                      "{ *FILE \"Archetypes/Seeker.def\" }\n{ *FILE \"Archetypes/Orbiter.def\" }\n");
        Write("Archetypes/Player.def", "*NAME \"PLAYER\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                                       "*DEFAULT_ENTITY_TEAM \"PLAYERS\"\n*IS_PLAYER 1\n*ALWAYS_PERSIST 1\n");
        Write("Archetypes/Preload.def", "// Nothing preloaded.\n");
        // Shared by foes, seekers and orbiters. With gravity and damping at zero, neither adds to
        // the velocities that the brains set.
        const char* body = "{ *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"SPHERE\" *RADIUS 0.2 *GRAVITY_MOD 0 "
                           "*LINEAR_DAMPING 0 } }\n";
        Write("Archetypes/Foe.def", std::string("*NAME \"FOE\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                                                "*DEFAULT_ENTITY_TEAM \"ENEMIES\"\n*ALLWAYS_UPDATE 1\n*COMPONENTS\n{\n") +
                                        body + "}\n");
        // The plain loop repeats these values: speed 10 as the squared limit 100, frequency 3 and
        // amplitude 0.4. The team differs from that of the foes, which gives the seekers something
        // to look for.
        Write("Archetypes/Seeker.def",
              std::string("*NAME \"SEEKER\"\n*ENTITY_PROFILE \"PROJECTILES\"\n*DEFAULT_ENTITY_TEAM \"PLAYERS\"\n"
                          "*ALLWAYS_UPDATE 1\n*COMPONENTS\n{\n") +
                  body +
                  "{ *COMPONENT \"BRAIN_SHOOTSEEK\" *PARAMS { *SPEED 10 *SEEK_TIMER 0 *OSC_MOV 1 *OSC_FREQ 3 "
                  "*OSC_AMP 0.4 } }\n}\n");
        // Speed 3 is used by the plain loop as an angular rate and distance 1.5 as the radius of
        // the circle.
        Write("Archetypes/Orbiter.def",
              std::string("*NAME \"ORBITER\"\n*ENTITY_PROFILE \"PROJECTILES\"\n*DEFAULT_ENTITY_TEAM \"ENEMIES\"\n"
                          "*ALLWAYS_UPDATE 1\n*COMPONENTS\n{\n") +
                  body + "{ *COMPONENT \"BRAIN_ORBIT\" *PARAMS { *SPEED 3 *ORBIT_DIST 1.5 } }\n}\n");
    }
};

CWorld& World()
{
    static CWorld world;
    return world;
}

// Filled by StartWorld with the seekers first and then the orbiters, and emptied by main before
// the world is cleared.
std::vector<CHandle<CEntity>>& Projectiles()
{
    static std::vector<CHandle<CEntity>> all;
    return all;
}
std::vector<CHandle<CEntity>>& Foes()
{
    static std::vector<CHandle<CEntity>> all;
    return all;
}

// A grid of 6 columns and 5 rows, 7 apart; the integer division picks the row. Foe 8 stands at
// (14, 1, 7).
CVector3 FoePlace(int i) { return {static_cast<float>(i % 6) * 7.0f, 1.0f, static_cast<float>(i / 6) * 7.0f}; }
// A grid of 15 columns and 10 rows, 3 apart: seeker 17 starts at (6, 1, 4.5). The 1.5 offset keeps
// z off whole numbers, where the foes stand, so no seeker starts exactly on a foe.
CVector3 SeekerPlace(int i) { return {static_cast<float>(i % 15) * 3.0f, 1.0f, static_cast<float>(i / 15) * 3.0f + 1.5f}; }

void BM_ProjectileBrains(benchmark::State& state)
{
    // Components are looked up once before timing, so the loop measures the updates and not the
    // handle access. StartWorld has already checked that each projectile has a brain.
    std::vector<IComponent*> brains;
    for (const CHandle<CEntity>& projectile : Projectiles())
        brains.push_back(projectile.Get()->GetComponent(COMPONENT_BRAIN));
    for (auto _ : state) {
        for (IComponent* brain : brains)
            brain->Update(kStep);
    }
    // Counting projectiles and not iterations makes the reported figure a time per projectile
    // step, as in BM_PlainArrays.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * (kSeekers + kOrbiters));
}
BENCHMARK(BM_ProjectileBrains)->Unit(benchmark::kMicrosecond);

void BM_PlainArrays(benchmark::State& state)
{
    struct SSeeker {
        CVector3 position;
        btRigidBody* body;
        float wobbleTime;
    };
    struct SOrbiter {
        CVector3 owner;
        CVector3 last;
        btRigidBody* body;
        float angle;
    };
    // Positions are copied into flat arrays before the timed loop, so the loop itself touches no
    // entity or handle.
    std::vector<CVector3> foes;
    for (const CHandle<CEntity>& foe : Foes())
        foes.push_back(foe.Get()->GetPosition());
    std::vector<SSeeker> seekers;
    std::vector<SOrbiter> orbiters;
    for (const CHandle<CEntity>& handle : Projectiles()) {
        CEntity* entity = handle.Get();
        auto* physic = dynamic_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC));
        // These are the same Bullet bodies the brains steer, so a seeker here starts from whatever
        // velocity an earlier run left on its body.
        btRigidBody* body = physic->GetBody()->GetRigidBody();
        if (entity->GetName() == "SEEKER")
            seekers.push_back({entity->GetPosition(), body, 0.0f});
        else
            orbiters.push_back({entity->GetParentHandle().Get()->GetPosition(), entity->GetPosition(), body, 0.0f});
    }
    for (auto _ : state) {
        for (SSeeker& seeker : seekers) {
            float best = FLT_MAX;
            // Kept if no foe qualifies, so that the seeker still has a direction to fly in.
            CVector3 direction(0.0f, 0.0f, 1.0f);
            for (const CVector3& foe : foes) {
                const float squared = (foe - seeker.position).LengthSquared();
                // Comparing squared distances saves a square root per foe. A foe at distance zero
                // is skipped, as it would give a direction without length.
                if (squared > 0.0f && squared < best) {
                    best = squared;
                    direction = foe - seeker.position;
                }
            }
            // Flattened before the turn and the normalising, so the heading has length 1 in the
            // horizontal plane and adds nothing to the vertical speed.
            direction.y = 0.0f;
            seeker.wobbleTime += kStep;
            // The turn swings between -0.4 and 0.4. On the first step the time is 1/30, so it is
            // 0.4 * sin(0.1), about 0.04.
            RotateAroundY(direction, 0.4f * std::sin(3.0f * seeker.wobbleTime));
            const CVector3 heading = direction.GetNormalized();
            const btVector3 current = seeker.body->getLinearVelocity();
            CVector3 next(current.x() + heading.x, current.y() + heading.y, current.z() + heading.z);
            const float speed2 = current.length2();
            const float next2 = next.LengthSquared();
            // Limits a gain in speed and leaves a slowing turn alone. From (0, 0, 10) with heading
            // (0, 0, 1) the sum is 11 long, and 121 exceeds both 100s, so it is scaled by 10 / 11
            // back to 10. A seeker already faster than 10 keeps its speed but gains none.
            if (next2 > speed2 && next2 > 100.0f)
                next = next * (std::max(std::sqrt(speed2), 10.0f) / std::sqrt(next2));
            seeker.body->setLinearVelocity(btVector3(next.x, next.y, next.z));
        }
        for (SOrbiter& orbiter : orbiters) {
            // Advances by 3 / 30 = 0.1 a step, so a full circle takes about 63 steps. The wrap
            // keeps the angle small however long the benchmark runs.
            orbiter.angle = std::fmod(orbiter.angle + 3.0f * kStep, TWO_PI);
            CVector3 p = orbiter.owner + RotatedAroundY(CVector3::UNIT_Z, orbiter.angle) * 1.5f;
            p.y = 1.0f;
            // The velocity that covers the way from the last place to the new one in exactly one
            // step. Once on the circle that way is about 0.15, which gives a speed near 4.5.
            const CVector3 velocity = (p - orbiter.last) / kStep;
            orbiter.body->setLinearVelocity(btVector3(velocity.x, velocity.y, velocity.z));
            orbiter.last = p;
        }
        // Makes the compiler treat memory as read here, so it cannot drop the velocity writes as
        // unused.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * (kSeekers + kOrbiters));
}
BENCHMARK(BM_PlainArrays)->Unit(benchmark::kMicrosecond);

// The steps depend on each other: the files must be mounted before archetypes can be read, and
// foes must exist before orbiters take them as parents. On false, main gives up without running a
// benchmark.
bool StartWorld(const SDataRoot& data)
{
    if (!Bench::MountFileSystem(data.root))
        return false;
    if (!World().Init(1, nullptr)) {
        std::fprintf(stderr, "the world did not start\n");
        return false;
    }
    CEntityManager& entities = *World().GetEntityManager();
    const auto spawn = [&](const char* name, const CVector3& at, const CVector3& velocity, const CHandle<CEntity>& parent) {
        return entities.SpawnEntityWithDefaultTeam(name, at, velocity, parent, -1, CComponentParamsMap(), 0, false, 0,
                                                    0);
    };
    for (int i = 0; i < kFoes; ++i)
        Foes().push_back(spawn("FOE", FoePlace(i), {}, {}));
    for (int i = 0; i < kSeekers; ++i)
        Projectiles().push_back(spawn("SEEKER", SeekerPlace(i), {0.0f, 0.0f, 5.0f}, {}));
    // Five orbiters share each foe, starting one unit beside it. The parent handle is what
    // BM_PlainArrays later reads to find the owner's position.
    for (int i = 0; i < kOrbiters; ++i)
        Projectiles().push_back(spawn("ORBITER", FoePlace(i % kFoes) + CVector3(1.0f, 0.0f, 0.0f), {}, Foes()[i % kFoes]));
    // The benchmarks use these handles and brains without checking, so a missing one has to stop
    // the run here.
    for (const CHandle<CEntity>& entity : Projectiles()) {
        if (!entity.IsValid() || entity.Get()->GetComponent(COMPONENT_BRAIN) == nullptr) {
            std::fprintf(stderr, "a projectile was not made\n");
            return false;
        }
    }
    // One step builds the update list the searches walk.
    entities.Update(kStep);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first and destroyed on return, so the scratch folder outlasts the world and the
    // file system mounted on it.
    SDataRoot data;
    if (!StartWorld(data)) {
        std::fprintf(stderr, "the benchmark's world did not build\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions. The factor turns seconds into nanoseconds.
    const double brains = reporter.TimePerItem("BM_ProjectileBrains", 1e9);
    const double plain = reporter.TimePerItem("BM_PlainArrays", 1e9);
    std::printf("Per projectile step: brains %.1f ns, plain arrays %.1f ns; ratio %.2f\n", brains, plain,
                plain > 0 ? brains / plain : 0.0);
    // Taken down in the reverse order of StartWorld: the handles, then the world, then the file
    // system.
    Projectiles().clear();
    Foes().clear();
    World().Clear();
    DestroyFileSystem();
    return 0;
}
