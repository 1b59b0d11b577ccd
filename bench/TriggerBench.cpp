// 100 triggers (half spheres, half boxes) with ten entities each, updated as
// a server step does: the contacts of the step, then every trigger's update
// (entries, the exit-volume tests, exits). Five of each trigger's entities
// stay inside; five step in and out again, so that half the steps enter them
// and the other half lets them go. Beside it, a plain loop runs the same
// box and sphere containment tests over arrays of points.
#include "bench/support/BenchFileSystem.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/ScratchDataRoot.h"
#include "core/files/FileSystem.h"
#include "core/math/MathUtils.h"
#include "core/math/OrientedBox.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentTrigger.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicContact.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Ten visitors at each of 100 triggers make 1,000 entities a step, the item count both benchmarks
// report.
constexpr int kTriggers = 100;
constexpr int kVisitors = 10;
// Visitors 0 to 4 stay inside and 5 to 9 step in and out.
constexpr int kStaying = 5;
// Triggers stand this far apart on a row, far beyond their exit volumes.
constexpr float kSpacing = 20.0f;
// Inside both shapes, and beyond both exit volumes.
constexpr float kInside = 1.0f;
// Visitors are also spread by up to 1 along z. Inside, the distance is at most about 1.41, against
// a radius of 3. Outside it is at least 8, against the reach of 5 used in BM_PlainContainment, and
// still 12 along x from the next trigger.
constexpr float kOutside = 8.0f;

struct SDataRoot : Bench::CScratchDataRoot {
    SDataRoot() : CScratchDataRoot("triggers")
    {
        Write("Archetypes/Index.def", "{ *FILE \"Archetypes/Sphere.def\" }\n{ *FILE \"Archetypes/Box.def\" }\n"
                                      "{ *FILE \"Archetypes/Visitor.def\" }\n{ *FILE \"Archetypes/Player.def\" }\n");
        Write("Archetypes/Player.def", "*NAME \"PLAYER\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                                       "*DEFAULT_ENTITY_TEAM \"PLAYERS\"\n*IS_PLAYER 1\n*ALWAYS_PERSIST 1\n");
        Write("Archetypes/Preload.def", "// Nothing preloaded.\n");
        Write("Archetypes/Sphere.def", "*NAME \"SPHERE\"\n*ENTITY_PROFILE \"STATIC\"\n*COMPONENTS\n{\n"
                                       "    { *COMPONENT \"TRIGGER\" *PARAMS { *SHAPE \"SPHERE\" *RADIUS 3 } }\n}\n");
        Write("Archetypes/Box.def", "*NAME \"BOX\"\n*ENTITY_PROFILE \"STATIC\"\n*COMPONENTS\n{\n"
                                    "    { *COMPONENT \"TRIGGER\" *PARAMS { *SHAPE \"BOX\" *SIZE_X 4 *SIZE_Y 4 "
                                    "*SIZE_Z 4 } }\n}\n");
        Write("Archetypes/Visitor.def", "*NAME \"VISITOR\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                                        "*DEFAULT_ENTITY_TEAM \"ENEMIES\"\n");
    }
};

// StartWorld calls this before World(), so the data root is constructed first and, statics being
// destroyed in reverse order, outlives the world.
SDataRoot& DataRoot()
{
    static SDataRoot data;
    return data;
}

CWorld& World()
{
    static CWorld world;
    return world;
}

// The files are mounted before the world is initialised. On false, main returns without running a
// benchmark.
bool StartWorld()
{
    if (!Bench::MountFileSystem(DataRoot().root))
        return false;
    if (!World().Init(1, nullptr)) {
        std::fprintf(stderr, "the benchmark's world did not build\n");
        return false;
    }
    return true;
}

// contacts[v] belongs to visitors[v] and is reused every step. The component pointer is plain and
// holds only while the trigger entity lives.
struct STriggerSite {
    CHandle<CEntity> trigger;
    CComponentTrigger* component = nullptr;
    std::vector<CHandle<CEntity>> visitors;
    std::vector<SPhysicContactEx> contacts;
};

CVector3 SiteCentre(int i) { return CVector3(static_cast<float>(i) * kSpacing, 0.0f, 0.0f); }
// Visitor v: the staying ones on the inside, the others inside or out.
CVector3 VisitorPlace(int site, int v, bool in)
{
    // Visitor 7 of site 2 stands at x = 41 when in and x = 48 when out, with z = 0.5 both times.
    const float offset = (v < kStaying || in) ? kInside : kOutside;
    return SiteCentre(site) + CVector3(offset, 0.0f, static_cast<float>(v % 3) * 0.5f);
}

// Spawns every site with its visitors inside. An empty result means that something could not be
// made, and the caller checks for that.
std::vector<STriggerSite> MakeSites()
{
    CEntityManager& entities = *World().GetEntityManager();
    std::vector<STriggerSite> sites(kTriggers);
    for (int i = 0; i < kTriggers; ++i) {
        STriggerSite& site = sites[static_cast<std::size_t>(i)];
        // Even sites are spheres and odd ones boxes. BM_PlainContainment splits its tests by the
        // same parity.
        site.trigger = entities.SpawnEntityWithDefaultTeam(i % 2 == 0 ? "SPHERE" : "BOX", SiteCentre(i), {}, {}, -1,
                                                           CComponentParamsMap(), 0, false, 0, 0);
        if (!site.trigger.Get())
            return {};
        site.component = dynamic_cast<CComponentTrigger*>(site.trigger.Get()->GetComponent(COMPONENT_TRIGGER));
        if (!site.component)
            return {};
        for (int v = 0; v < kVisitors; ++v) {
            const CHandle<CEntity> visitor = entities.SpawnEntityWithDefaultTeam(
                "VISITOR", VisitorPlace(i, v, true), {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
            if (!visitor.Get())
                return {};
            site.visitors.push_back(visitor);
            // The contact names the visitor and the trigger's own body. It is built here once, so
            // the timed loop does not pay for it.
            site.contacts.emplace_back(visitor, nullptr, const_cast<CPhysicBody*>(site.component->GetBody()), 0,
                                       false, CVector3(), CVector3(), false, CVector3());
        }
    }
    return sites;
}

// The library may call this function several times with growing iteration counts, so each call
// makes its own sites and destroys them at the end.
void BM_TriggerStep(benchmark::State& state)
{
    std::vector<STriggerSite> sites = MakeSites();
    if (sites.empty()) {
        state.SkipWithError("the triggers were not made");
        return;
    }
    bool in = true;
    std::size_t inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (int i = 0; i < kTriggers; ++i) {
            STriggerSite& site = sites[static_cast<std::size_t>(i)];
            // Only the moving visitors are repositioned; the staying ones keep the place they were
            // spawned at.
            for (int v = kStaying; v < kVisitors; ++v)
                site.visitors[static_cast<std::size_t>(v)].Get()->SetPosition(VisitorPlace(i, v, in));
            // The contact pass reports what touches the shape.
            for (int v = 0; v < kVisitors; ++v) {
                // A visitor that is out gets no contact, so the update has to let it go by itself.
                // Contacts come before the update, which handles the entries they report.
                if (v < kStaying || in)
                    site.component->OnCollision(site.contacts[static_cast<std::size_t>(v)]);
            }
            site.component->Update(1.0f / 30.0f);
            inside += site.component->GetInside().size();
        }
        benchmark::DoNotOptimize(inside);
        in = !in;
    }
    // The flag was flipped after the last step, so it describes the step that would come next. If
    // it is now false, the last step had everyone in and 1,000 are expected; if true, 500.
    const std::size_t expected = static_cast<std::size_t>(kTriggers) * (in ? kStaying : kVisitors);
    // The total is wrong if either entries or exits fail, so a trigger that skips work cannot post
    // a good time.
    if (inside != expected)
        state.SkipWithError("the triggers did not count their entities");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kTriggers * kVisitors);
    CEntityManager& entities = *World().GetEntityManager();
    // Leftover entities would stay in the shared world and weigh on the next run, so visitors and
    // triggers are destroyed and the pending destructions flushed before returning.
    for (const STriggerSite& site : sites) {
        for (const CHandle<CEntity>& visitor : site.visitors)
            entities.DestroyEntityByHandle(visitor, false, false);
        entities.DestroyEntityByHandle(site.trigger, false, false);
    }
    entities.FlushPendingDestructions();
}
BENCHMARK(BM_TriggerStep)->Unit(benchmark::kMicrosecond);

// The same containment tests on plain arrays: squared radii for the
// spheres, oriented boxes for the boxes.
void BM_PlainContainment(benchmark::State& state)
{
    // The radius of 3 and a margin of 2, squared to 25 so that no square root is needed.
    const float reach = (3.0f + 2.0f) * (3.0f + 2.0f);
    std::vector<COrientedBox> boxes(kTriggers);
    std::vector<CVector3> points(static_cast<std::size_t>(kTriggers) * kVisitors);
    for (int i = 0; i < kTriggers; ++i) {
        boxes[static_cast<std::size_t>(i)].Set(SiteCentre(i), CVector3(1, 0, 0), CVector3(0, 1, 0), CVector3(0, 0, 1),
                                               CVector3(4, 4, 4));
    }
    bool in = true;
    std::size_t inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (int i = 0; i < kTriggers; ++i) {
            const CVector3 centre = SiteCentre(i);
            for (int v = 0; v < kVisitors; ++v) {
                // One flat array: visitor 4 of site 3 is point 34.
                CVector3& point = points[static_cast<std::size_t>(i * kVisitors + v)];
                // Placed inside the timed loop, as the trigger step also moves its visitors there.
                // Here all ten are written, the staying five to the same spot again.
                point = VisitorPlace(i, v, in);
                if (i % 2 == 0) {
                    const CVector3 d = point - centre;
                    // The distance in the ground plane is tested first, and height is added only
                    // if that passes. An inside point has at most 1 + 1 = 2 against 25, an outside
                    // one at least 64.
                    const float horizontal = d.x * d.x + d.z * d.z;
                    inside += CompareFloats(horizontal, reach, GetEpsilon()) != 1 &&
                                      CompareFloats(horizontal + d.y * d.y, reach, GetEpsilon()) != 1
                                  ? 1
                                  : 0;
                } else {
                    inside += boxes[static_cast<std::size_t>(i)].ContainsPoint(point, 0.00001f) ? 1 : 0;
                }
            }
        }
        benchmark::DoNotOptimize(inside);
        in = !in;
    }
    // The same item count as BM_TriggerStep, so both times are per entity and step.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kTriggers * kVisitors);
}
BENCHMARK(BM_PlainContainment)->Unit(benchmark::kMicrosecond);

} // namespace

// The world is built before the benchmarks run, since BM_TriggerStep spawns its sites into it.
int main(int argc, char** argv)
{
    if (!StartWorld())
        return 1;
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The factor turns seconds into nanoseconds.
    const double triggers = reporter.TimePerItem("BM_TriggerStep", 1e9);
    const double plain = reporter.TimePerItem("BM_PlainContainment", 1e9);
    std::printf("Per entity inside a trigger: trigger step %.1f ns, plain containment test %.1f ns\n", triggers,
                plain);
    // The ratio is printed as 0 when there is no time for the plain loop, which avoids a division
    // by zero.
    std::printf("Trigger step / plain containment %.2f\n", plain > 0 ? triggers / plain : 0.0);
    // The world is cleared while the file system is still there.
    World().Clear();
    DestroyFileSystem();
    return 0;
}
