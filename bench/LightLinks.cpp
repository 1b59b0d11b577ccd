// The light manager's LinkNodeToLights for 2,000 drawables against 16
// shadow-casting lights (7 point, 7 spot, 2 directional) spread over a
// 200 x 200 level, beside a plain loop doing the same overlap tests over
// arrays of spheres, boxes and frustums and keeping the same caster lists
// and boxes. Both link the same number of casters (checked); prints the
// time per frame of each and their ratio.

#include "core/math/BoundingBox.h"
#include "core/math/Frustum.h"
#include "core/math/Random.h"
#include "core/math/Sphere.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/lights/SpotLight.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times the linking of one fixed scene in two ways, where one iteration stands for one frame.
// SScene builds the drawables and lights once, then copies their types and volumes into plain
// arrays, so LinkThroughManager and LinkByLoop work on the same geometry. Whatever a frame linked
// has to be cleared before the next, by ResetFrame for the manager and ClearLoop for the arrays.
// Each benchmark reports its iterations as items, and CRatioReporter catches that rate on its way
// to the console so that main can turn it into times and a ratio.
constexpr int kNodes = 2000;
constexpr int kPointLights = 7;
constexpr int kSpotLights = 7;
constexpr int kDirectionalLights = 2;

class CBenchDrawable final : public Engine::CDrawableEngineNode {
public:
    using CDrawableEngineNode::CDrawableEngineNode;
    void UpdateWorldTransform() override
    {
        // The base runs first because the bounds below are taken from worldTransform. The scale is
        // the full size of the box: (2, 2, 1) gives half extents (1, 1, 0.5) and a sphere of
        // radius 1.5 that just reaches the corners. Rotation is left out, as the scene turns no
        // node.
        CDrawableEngineNode::UpdateWorldTransform();
        const CVector3 half = worldTransform.scale * 0.5f;
        boundingBox = {worldTransform.position - half, worldTransform.position + half};
        visibilityBox = boundingBox;
        boundingSphere = {worldTransform.position, half.Length()};
    }
    // A moving model instance: light mask 2.
    bool AcceptsLightMask(std::uint32_t mask) override { return (mask & 2u) != 0; }
};

struct SScene {
    SScene() : manager(nullptr)
    {
        // Without a rasterizer the start-up stops after making the lock,
        // which is all that linking needs.
        manager.Init(3, 3);
        // A fixed seed, so that runs can be compared with one another.
        CRandom random(11);
        for (int i = 0; i < kNodes; ++i) {
            nodes.push_back(std::make_unique<CBenchDrawable>(nullptr, 0u));
            CBenchDrawable& d = *nodes.back();
            const CVector3 size{RandomRange(random, 0.3f, 3.0f), RandomRange(random, 0.5f, 3.0f),
                                RandomRange(random, 0.3f, 3.0f)};
            d.SetScale(size);
            // Raised by half its height, so the box stands on the floor at y = 0: a height of 2
            // puts the centre at 1.
            d.SetPosition({RandomRange(random, -100.0f, 100.0f), size.y * 0.5f, RandomRange(random, -100.0f, 100.0f)});
            d.EnsureWorldTransform();
        }
        for (int i = 0; i < kPointLights + kSpotLights + kDirectionalLights; ++i) {
            // Lights 0 to 6 are points (0), 7 to 13 spots (1), 14 and 15 directional (2).
            const std::int32_t type = i < kPointLights ? 0 : i < kPointLights + kSpotLights ? 1 : 2;
            Engine::CLight* light = manager.CreateLightNode(type, 0, 0);
            const CVector3 position{RandomRange(random, -90.0f, 90.0f), RandomRange(random, 4.0f, 10.0f),
                                    RandomRange(random, -90.0f, 90.0f)};
            light->SetPosition(position);
            if (type == 2)
                light->SetDirection({0.3f, -1.0f, 0.2f});
            else
                light->AimAtDefaultUp(position + CVector3(RandomRange(random, -4.0f, 4.0f), -position.y,
                                                          RandomRange(random, -4.0f, 4.0f)));
            if (type != 2)
                light->SetRadius(RandomRange(random, 8.0f, 25.0f));
            light->SetCastShadows(true);
            light->EnsureWorldTransform();
            lights.push_back(light);
        }
        // The same tests over plain arrays.
        for (auto& d : nodes) {
            // These copies are taken after the world transforms were brought up to date. Nothing
            // moves afterwards, so they stay equal to what the manager sees.
            nodeSpheres.push_back(d->GetBoundingSphere());
            nodeBoxes.push_back(d->GetVisibilityBox());
        }
        for (Engine::CLight* light : lights) {
            types.push_back(light->GetType());
            lightSpheres.push_back(light->GetBoundingSphere());
            // Only a spot light may be cast to CSpotLight. The others get an unused default
            // frustum, so that one index serves all the light arrays.
            frustums.push_back(light->GetType() == 1 ? static_cast<Engine::CSpotLight*>(light)->GetFrustum()
                                                     : CFrustum());
        }
        casters.resize(lights.size());
        casterBoxes.resize(lights.size());
        // The flags start at 0, meaning "has a box", so ClearLoop must run before the first
        // LinkByLoop.
        boxEmpty.resize(lights.size());
    }
    ~SScene()
    {
        // The manager lets go of the frame's links before the lights they refer to are released.
        manager.ResetFrame();
        for (Engine::CLight* light : lights)
            light->Release();
    }
    std::size_t LinkedByManager() const
    {
        std::size_t total = 0;
        for (Engine::CLight* light : lights)
            total += light->GetShadowCasterCount();
        return total;
    }
    std::size_t LinkedByLoop() const
    {
        std::size_t total = 0;
        for (const auto& list : casters)
            total += list.size();
        return total;
    }

    // Declared first, so it is destroyed after the nodes.
    Engine::CLightManager manager;
    std::vector<std::unique_ptr<CBenchDrawable>> nodes;
    std::vector<Engine::CLight*> lights;

    // types, lightSpheres, frustums, casters, casterBoxes and boxEmpty are indexed by light;
    // nodeSpheres and nodeBoxes by node.
    std::vector<std::int32_t> types;
    std::vector<CSphere> lightSpheres;
    std::vector<CFrustum> frustums;
    std::vector<CSphere> nodeSpheres;
    std::vector<CBoundingBox> nodeBoxes;
    std::vector<std::vector<int>> casters;
    std::vector<CBoundingBox> casterBoxes;
    std::vector<char> boxEmpty;
};

SScene& Scene()
{
    static SScene scene;
    return scene;
}

void LinkThroughManager(SScene& scene)
{
    for (auto& d : scene.nodes)
        scene.manager.LinkNodeToLights(d.get());
}

void LinkByLoop(SScene& scene)
{
    const std::size_t lightCount = scene.types.size();
    for (std::size_t n = 0; n < scene.nodeSpheres.size(); ++n) {
        for (std::size_t l = 0; l < lightCount; ++l) {
            // Directional lights keep this value and take every node, so the two of them account
            // for 4,000 links.
            bool overlaps = true;
            if (scene.types[l] == 0)
                overlaps = scene.lightSpheres[l].Overlaps(scene.nodeSpheres[n], 1e-5f);
            else if (scene.types[l] == 1)
                overlaps = scene.frustums[l].ClassifyBox(scene.nodeBoxes[n]) != CFrustum::OUTSIDE;
            if (!overlaps)
                continue;
            scene.casters[l].push_back(static_cast<int>(n));
            // The first caster replaces the box, which may still hold the last frame's; later ones
            // grow it.
            if (scene.boxEmpty[l]) {
                scene.casterBoxes[l] = scene.nodeBoxes[n];
                scene.boxEmpty[l] = 0;
            } else {
                scene.casterBoxes[l].Merge(scene.nodeBoxes[n]);
            }
        }
    }
}

void ClearLoop(SScene& scene)
{
    for (std::size_t l = 0; l < scene.casters.size(); ++l) {
        // clear() keeps the capacity, so once the lists have grown the loop measures no
        // allocation.
        scene.casters[l].clear();
        scene.boxEmpty[l] = 1;
    }
}

// An untimed run of the loop gives the number to expect. It also grows the lists before
// BM_PlainLoop is timed, and leaves them empty.
std::size_t ExpectedLinks()
{
    SScene& scene = Scene();
    ClearLoop(scene);
    LinkByLoop(scene);
    const std::size_t found = scene.LinkedByLoop();
    ClearLoop(scene);
    return found;
}

void BM_LinkNodeToLights(benchmark::State& state)
{
    SScene& scene = Scene();
    const std::size_t expected = ExpectedLinks();
    std::size_t linked = 0;
    for (auto _ : state) {
        scene.manager.ResetFrame();
        LinkThroughManager(scene);
        linked = scene.LinkedByManager();
    }
    // Compares the totals of the last iteration, summed over all lights.
    if (linked != expected)
        state.SkipWithError("the manager and the loop linked different casters");
    state.counters["casters"] = static_cast<double>(expected);
    // One item per iteration makes items_per_second the frames per second, the counter the
    // reporter looks for.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_PlainLoop(benchmark::State& state)
{
    SScene& scene = Scene();
    const std::size_t expected = ExpectedLinks();
    for (auto _ : state) {
        ClearLoop(scene);
        LinkByLoop(scene);
        benchmark::DoNotOptimize(scene.casters.data());
    }
    state.counters["casters"] = static_cast<double>(expected);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(BM_LinkNodeToLights)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

// Keeps the frames per second of every run for the ratio.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto found = run.counters.find("items_per_second");
            // Failed runs are left out, so they cannot enter the ratio.
            if (!run.error_occurred && found != run.counters.end())
                rate[run.benchmark_name()] = found->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double MicrosecondsPerFrame(const std::string& name) const
    {
        const auto at = rate.find(name);
        // 2,000 frames per second give 500 microseconds. A benchmark that failed or was filtered
        // out gives 0, and main then avoids dividing by it.
        return at == rate.end() || at->second <= 0 ? 0.0 : 1e6 / at->second;
    }

private:
    std::map<std::string, double> rate;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double manager = reporter.MicrosecondsPerFrame("BM_LinkNodeToLights");
    const double loop = reporter.MicrosecondsPerFrame("BM_PlainLoop");
    std::printf("per frame: LinkNodeToLights %.1f us, plain loop %.1f us, manager / loop %.2f\n", manager, loop,
                loop > 0 ? manager / loop : 0.0);
    return 0;
}
