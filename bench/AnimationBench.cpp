// 300 animated entities per server step: their animation components' Update
// (the yaw speed, the step's transform, both layers' nodes advanced and their
// timed events sent to a listener), beside a plain loop that advances the
// same graph states' nodes through the animation API and fires their events
// into the same kind of sender; prints the time per entity of each and their
// ratio.
#include "anim/AnimEvent.h"
#include "anim/AnimGraph.h"
#include "anim/AnimNode.h"
#include "bench/support/BenchFileSystem.h"
#include "bench/support/ClipFile.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/ScratchDataRoot.h"
#include "game/components/ComponentAnimation.h"
#include "game/components/ComponentParams.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes a small data root with one animated archetype, packs its graph and clips, starts a world
// on it and spawns the actors, then times two ways of stepping them. StartWorld fills
// Animations(), which both benchmarks read: one updates each component, the other takes just the
// graph from the first and runs nodes of its own. The pack must exist before the file system
// mounts it, and the world starts after that. Teardown goes backwards: listeners, component list,
// world, file system.
constexpr int kEntities = 300;
constexpr float kStep = 1.0f / 30.0f;

struct SDataRoot : Bench::CScratchDataRoot {
    SDataRoot() : CScratchDataRoot("animation")
    {
        Write("Archetypes/Index.def", "{ *FILE \"Archetypes/Player.def\" }\n{ *FILE \"Archetypes/Actor.def\" }\n");
        Write("Archetypes/Preload.def", "// Nothing preloaded.\n");
        Write("Archetypes/Player.def", "*NAME \"PLAYER\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                                       "*DEFAULT_ENTITY_TEAM \"PLAYERS\"\n*IS_PLAYER 1\n*ALWAYS_PERSIST 1\n");
        // The graph path has no Pack prefix because pakbuild is given the Pack folder itself, so
        // names inside the pack start below it.
        Write("Archetypes/Actor.def", "*NAME \"ACTOR\"\n*ENTITY_PROFILE \"CHARACTERS\"\n*ALLWAYS_UPDATE 1\n"
                                      "*COMPONENTS { { *COMPONENT \"ANIMATION\" *PARAMS "
                                      "{ *ANIM_GRAPH \"AnimGraphs/Actor.ang\" } } }\n");
        // Graphs and clips are read from packs: these go into one (Pack).
        // A walking body with two steps a loop, and an upper body over it.
        Write("Pack/AnimGraphs/Actor.ang",
              "*ANIM_LAYERS {\n"
              "  { *NAME \"Body\" *NODES {\n"
              "    { *NAME \"Normal\" *TYPE \"SINGLE\" *ANIM \"Anims/Walk.anim\"\n"
              "      *EVENTS { { *TYPE \"STEP_LEFT\" *FRAME 10 } { *TYPE \"STEP_RIGHT\" *FRAME 25 } } }\n"
              "  } }\n"
              "  { *NAME \"Upper\" *NODES {\n"
              "    { *NAME \"Normal\" *TYPE \"SINGLE\" *ANIM \"Anims/Sway.anim\" }\n"
              "  } }\n"
              "}\n");
        const auto walk = Bench::MakeClipFile(20, 33, 4, 7);
        const auto sway = Bench::MakeClipFile(20, 17, 2, 11);
        // The clip bytes are binary, so the string is built from an iterator range: its length
        // comes from the range, and zero bytes do not cut it short.
        Write("Pack/Anims/Walk.anim", std::string(walk.begin(), walk.end()));
        Write("Pack/Anims/Sway.anim", std::string(sway.begin(), sway.end()));
    }
};

// The Pack folder as DataCommon/bench.pak, by the pack builder beside this
// program; before the file system starts, which mounts it.
bool BuildPack(const Bench::CScratchDataRoot& data)
{
    std::error_code error;
    // The error_code overload reports failure instead of throwing. /proc/self/exe is Linux's link
    // to the running program, so pakbuild is found beside it whatever the working directory is.
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return false;
    // The single quotes keep a path with spaces in one piece for the shell. The output is
    // discarded, so the exit status is the one sign of failure.
    const std::string command = "'" + (binary.parent_path() / "pakbuild").string() + "' build '" + data.root +
                                "DataCommon/bench.pak' '" + data.root + "DataCommon/Pack' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

class CCounter : public Anim::IAnimEventListener {
public:
    // Adds the event's type value, not one per event: two events of type 3 would raise count by 6.
    void OnAnimEvent(const Anim::SAnimEvent& event) override { count += event.type; }
    long count = 0;
};

// What the plain loop's nodes read: nothing moves.
class CStill : public Anim::IAnimNodeInfoProvider {
public:
    float GetDirection() override { return 0.0f; }
    float GetParameter(const char*) override { return 0.0f; }
};

class CSender : public Anim::IAnimEventSender {};

CWorld& World()
{
    static CWorld world;
    return world;
}

// Borrowed pointers into the spawned entities, so the list must be emptied before the world is
// cleared. BM_PlainNodes calls front() on it; StartWorld succeeds only after adding all 300.
std::vector<CComponentAnimation*>& Animations()
{
    static std::vector<CComponentAnimation*> animations;
    return animations;
}

// One counter hears every component. It is first used after World(), so at exit it is destroyed
// before the world; no component may still point at it by then.
CCounter& Heard()
{
    static CCounter counter;
    return counter;
}

void BM_AnimationComponents(benchmark::State& state)
{
    for (auto _ : state) {
        for (CComponentAnimation* animation : Animations())
            animation->Update(kStep);
    }
    benchmark::DoNotOptimize(Heard().count);
    // One item is an entity with all its layers: 1,000 iterations count as 300,000 items, which
    // makes the time per item a time per entity.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_AnimationComponents)->Unit(benchmark::kMicrosecond);

void BM_PlainNodes(benchmark::State& state)
{
    // Every actor comes from the same archetype, so the first component's graph serves for all the
    // plain entities.
    const Anim::CAnimGraph* graph = Animations().front()->GetDef()
                                        ? static_cast<const CComponentAnimationDef*>(Animations().front()->GetDef())
                                              ->GetGraph()
                                        : nullptr;
    if (!graph) {
        state.SkipWithError("no graph");
        return;
    }
    struct SLayer {
        const Anim::SAnimLayerDef* layer;
        const Anim::SAnimStateDef* state;
        std::unique_ptr<Anim::CAnimNode> node;
    };
    // Declared before entities because the nodes are given its address: locals are destroyed in
    // reverse order, so the nodes go first.
    CStill still;
    CSender sender;
    CCounter counter;
    sender.AddListener(&counter, Anim::ANIM_CHANNEL_LOGIC);
    std::vector<std::vector<SLayer>> entities(kEntities);
    for (std::vector<SLayer>& layers : entities)
        for (std::uint32_t i = 0; i < graph->GetLayerCount(); ++i) {
            const Anim::SAnimStateDef* first = graph->GetState(i, 0);
            layers.push_back({graph->GetLayer(i), first,
                              std::unique_ptr<Anim::CAnimNode>(Anim::CreateAnimNode(first->node.get(), &still))});
        }
    Anim::SAnimAdvanceInfo info;
    info.dt = kStep;
    for (auto _ : state) {
        for (std::vector<SLayer>& layers : entities)
            for (SLayer& layer : layers) {
                if (!layer.node)
                    continue;
                layer.node->Advance(info);
                layer.node->FireEvents(&sender, layer.layer, layer.state);
            }
    }
    benchmark::DoNotOptimize(counter.count);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_PlainNodes)->Unit(benchmark::kMicrosecond);

bool StartWorld(const SDataRoot& data)
{
    if (!BuildPack(data)) {
        std::fprintf(stderr, "the pack was not built\n");
        return false;
    }
    if (!Bench::MountFileSystem(data.root))
        return false;
    if (!World().Init(1, nullptr)) {
        std::fprintf(stderr, "the world did not start\n");
        return false;
    }
    CEntityManager& entities = *World().GetEntityManager();
    for (int i = 0; i < kEntities; ++i) {
        // A grid 20 wide and 15 deep, 2 units apart: actor 45 has column 5 and row 2, so it stands
        // at (10, 0, 4).
        const CVector3 at(static_cast<float>(i % 20) * 2.0f, 0.0f, static_cast<float>(i / 20) * 2.0f);
        const CHandle<CEntity> actor =
            entities.SpawnEntityWithDefaultTeam("ACTOR", at, {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
        auto* animation =
            actor.Get() ? dynamic_cast<CComponentAnimation*>(actor.Get()->GetComponent(COMPONENT_ANIMATION)) : nullptr;
        // Also requires a node in the first layer. Without that test, actors with nothing to
        // animate would still be timed and a meaningless ratio printed.
        if (animation == nullptr || animation->GetLayers().empty() || !animation->GetLayers()[0].node) {
            std::fprintf(stderr, "an animated entity was not made\n");
            return false;
        }
        animation->AddListener(&Heard(), Anim::ANIM_CHANNEL_LOGIC);
        Animations().push_back(animation);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    SDataRoot data;
    if (!StartWorld(data)) {
        std::fprintf(stderr, "the benchmark's world did not build\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double components = reporter.TimePerItem("BM_AnimationComponents", 1e9);
    const double plain = reporter.TimePerItem("BM_PlainNodes", 1e9);
    std::printf("Per animated entity and step: component %.1f ns, plain nodes %.1f ns; ratio %.2f\n", components,
                plain, plain > 0 ? components / plain : 0.0);
    // Listeners come off while the components still exist; after World().Clear() these pointers
    // must not be used.
    for (CComponentAnimation* animation : Animations())
        animation->RemoveListener(&Heard());
    Animations().clear();
    World().Clear();
    DestroyFileSystem();
    return 0;
}
