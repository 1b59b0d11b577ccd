// A camera frustum query of the quad tree over 20,000 static and 1,000
// dynamic drawables spread over a 200 x 200 level, beside a loop that
// classifies every drawable's visibility box against the same frustum. Both
// mark the same drawables visible (checked); prints the time per frame of
// each and their ratio.

#include "bench/support/RatioReporter.h"
#include "core/math/Frustum.h"
#include "core/math/Matrix44.h"
#include "core/math/Random.h"
#include "engine/scene/nodes/DrawableEngineNode.h"
#include "engine/scene/nodes/QuadTree.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kStatic = 20000;
constexpr int kDynamic = 1000;

// Counts its marks where a flag would do, so a whole run of queries can be checked afterwards by
// one sum.
class CBenchDrawable final : public Engine::CDrawableEngineNode {
public:
    using CDrawableEngineNode::CDrawableEngineNode;
    // The base call comes first because the bounds are derived from the world transform. A scale
    // of (2, 1, 2) at (5, 0.5, 5) gives a box from (4, 0, 4) to (6, 1, 6) and a sphere of radius
    // 1.5.
    void UpdateWorldTransform() override
    {
        CDrawableEngineNode::UpdateWorldTransform();
        const CVector3 half = worldTransform.scale * 0.5f;
        boundingBox = {worldTransform.position - half, worldTransform.position + half};
        visibilityBox = boundingBox;
        boundingSphere = {worldTransform.position, half.Length()};
    }
    void MarkVisible() override { ++marked; }
    int marked = 0;
};

// Every drawable is taken by queries whether submitted or not, so that the
// frame needs no submit pass.
struct SScene {
    SScene() : tree(nullptr)
    {
        const CVector2 min{-100.0f, -100.0f}, max{100.0f, 100.0f};
        tree.Build(min, max, 0.0f, Engine::QuadTreeDepthForSize(min, max));
        // A fixed seed gives the same level on each run. The braced lists below also matter: they
        // evaluate left to right, so the random draws keep their order.
        CRandom random(7);
        for (int i = 0; i < kStatic + kDynamic; ++i) {
            const bool isStatic = i < kStatic;
            const std::uint32_t flags = Engine::CDrawableEngineNode::kAlwaysQueried |
                                        (isStatic ? Engine::CDrawableEngineNode::kStatic : 0u);
            drawables.push_back(std::make_unique<CBenchDrawable>(nullptr, flags));
            CBenchDrawable& d = *drawables.back();
            const CVector3 size{RandomRange(random, 0.3f, 3.0f), RandomRange(random, 0.5f, 3.0f),
                                RandomRange(random, 0.3f, 3.0f)};
            // Standing on the floor or above it: the cells reach no lower.
            d.SetScale(size);
            // Half the height puts the base at zero and the second term lifts it by up to 2. A
            // drawable 2 high has its centre between 1 and 3.
            d.SetPosition({RandomRange(random, -100.0f, 100.0f), size.y * 0.5f + RandomRange(random, 0.0f, 2.0f),
                           RandomRange(random, -100.0f, 100.0f)});
            if (isStatic)
                tree.AddStatic(&d);
            else
                tree.AddDynamic(&d);
        }
        // A top-down game camera: high above, tilted forward.
        CMatrix44 placement;
        placement.SetLookAtDefaultUp({20.0f, 30.0f, -25.0f}, {20.0f, 0.0f, 0.0f});
        frustum.SetPerspective(placement, 0.63f, 1.77f, 0.2f, 80.0f);
        // Done here so that the first filing of the dynamic drawables stays out of the timing. The
        // marks this query leaves are cleared by ExpectedCount.
        tree.NewFrame();
        tree.QueryFrustum(frustum, true, false, 0); // files the dynamic drawables
    }
    // Detaches the drawables while the tree and the other drawables still exist. The members are
    // destroyed only after this body, the drawables before the tree.
    ~SScene()
    {
        for (auto& d : drawables)
            d->RemoveFromQuadTree();
    }
    int Marked() const
    {
        int total = 0;
        for (const auto& d : drawables)
            total += d->marked;
        return total;
    }
    void ClearMarks()
    {
        for (auto& d : drawables)
            d->marked = 0;
    }

    Engine::CQuadTree tree;
    std::vector<std::unique_ptr<CBenchDrawable>> drawables;
    CFrustum frustum;
};

// Built on first use and shared by both benchmarks. They fetch it before their timed loops, so
// construction is not measured.
SScene& Scene()
{
    static SScene scene;
    return scene;
}

int BruteForce(SScene& scene)
{
    int found = 0;
    for (auto& d : scene.drawables) {
        // A box that merely crosses the frustum counts as visible too, since only OUTSIDE is
        // rejected.
        if (scene.frustum.ClassifyBox(d->GetVisibilityBox()) != CFrustum::OUTSIDE) {
            d->MarkVisible();
            ++found;
        }
    }
    return found;
}

// Clears before and after counting, so the caller's loop starts from zero marks whatever ran
// earlier.
int ExpectedCount()
{
    SScene& scene = Scene();
    scene.ClearMarks();
    const int found = BruteForce(scene);
    scene.ClearMarks();
    return found;
}

void BM_QuadTreeQuery(benchmark::State& state)
{
    SScene& scene = Scene();
    const int expected = ExpectedCount();
    for (auto _ : state) {
        scene.tree.NewFrame();
        scene.tree.QueryFrustum(scene.frustum, true, false, 0);
    }
    // Marks add up over the iterations: with 500 visible drawables and 10 iterations the sum must
    // be 5,000. A drawable marked twice in one query would raise it, and a missed one would lower
    // it.
    if (scene.Marked() != expected * static_cast<int>(state.iterations()))
        state.SkipWithError("the tree and the loop found different drawables");
    state.counters["visible"] = expected;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_BruteForce(benchmark::State& state)
{
    SScene& scene = Scene();
    const int expected = ExpectedCount();
    // Uses the returned count so that the compiler keeps the loop.
    for (auto _ : state)
        benchmark::DoNotOptimize(BruteForce(scene));
    state.counters["visible"] = expected;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(BM_QuadTreeQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForce)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each iteration counts as one item, so time per item is time per frame, here in microseconds.
    const double tree = reporter.TimePerItem("BM_QuadTreeQuery", 1e6);
    const double loop = reporter.TimePerItem("BM_BruteForce", 1e6);
    std::printf("per frame: quad tree %.1f us, brute force %.1f us, brute force / tree %.2f\n", tree, loop,
                tree > 0 ? loop / tree : 0.0);
    return 0;
}
