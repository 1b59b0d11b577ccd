// The scene graph beside plain loops over the same values, in the same run.
// Each benchmark times both halves in alternation and reports the throughput
// of each from its fastest round, and plain_vs_nodes, the plain loop's time
// over the nodes': 1 means the nodes cost nothing extra, 0.5 twice the time.
//
// - Lazy world transforms of 1,000 roots with a 10-level chain under each
//   (10,000 nodes) after every root moved, beside one loop combining the same
//   transforms in parent-before-child array order.
// - Interpolate of 5,000 drawable wrappers with dirty transforms and colours,
//   beside a lerp and slerp of the same values into arrays.

#include "bench/support/AlternatingRounds.h"
#include "core/math/Color.h"
#include "core/math/Matrix44.h"
#include "core/math/Transform.h"
#include "engine/device/Rasterizer.h"
#include "engine/scene/nodes/EngineNode.h"
#include "engine/scene/nodes/EngineNodeWrapper.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Bench::Round;

// Two benchmarks build scene nodes and flat arrays from the same SampleTransform values, then let
// Round time a node half and a plain half in every iteration. SampleTransform depends on its seed
// alone, so both halves and every run see equal numbers. The setup is untimed, and each iteration
// changes one input, the roots' offset or the blend alpha, so that the nodes have new work to do.
// The fastest time of each half gathers in nodeSeconds and plainSeconds, which ReportRounds turns
// into the printed figures.
CTransform SampleTransform(int seed)
{
    const float f = static_cast<float>(seed);
    CQuaternion rotation;
    rotation.FromAxisAngle(CVector3{0.3f, 0.9f, 0.3f}.GetNormalized(), 0.1f + 0.01f * std::sin(f));
    return {{std::sin(f) * 0.5f, 1.0f, std::cos(f) * 0.5f}, rotation, {1.0f, 1.0f, 1.0f}};
}

// Holds a node's one reference.
struct SNodeRelease {
    void operator()(Engine::CEngineNode* node) const { node->Release(); }
};
using NodePtr = std::unique_ptr<Engine::CEngineNode, SNodeRelease>;

void BM_LazyTreeAfterMovingRoots(benchmark::State& state)
{
    // The root counts as one of the ten levels, so 1,000 roots make 10,000 nodes in all.
    constexpr int kRoots = 1000;
    constexpr int kLevels = 10;
    constexpr int kCount = kRoots * kLevels;

    // The tree and the same transforms flat, parent before child.
    std::vector<NodePtr> nodes;
    std::vector<CTransform> local(kCount), world(kCount);
    std::vector<CMatrix44> matrices(kCount);
    std::vector<int> parentIndex(kCount);
    nodes.reserve(kCount);
    for (int r = 0; r < kRoots; ++r) {
        for (int level = 0; level < kLevels; ++level) {
            const int index = r * kLevels + level;
            nodes.emplace_back(new Engine::CEngineNode(nullptr));
            local[index] = SampleTransform(index);
            // Each chain fills ten neighbouring slots: root 2 at level 3 is index 23 with parent
            // 22. A parent therefore always has the lower index, which the plain loop relies on;
            // -1 marks a root.
            parentIndex[index] = level == 0 ? -1 : index - 1;
            if (level > 0)
                nodes[index - 1]->AttachChild(nodes[index].get(), 0.0f, -1);
            // Set after attaching, so local[index] is the last transform written to the node,
            // relative to its parent.
            nodes[index]->SetTransform(local[index]);
        }
    }

    // Start values far above any real round, so the first measured time replaces them.
    double nodeSeconds = 1e30, plainSeconds = 1e30;
    bool nodesFirst = true;
    float offset = 0.0f;
    for (auto _ : state) {
        // Cycles through 0.25, 0.5, 0.75 and 0. No two rounds in a row share an offset, so every
        // root really moves and its chain cannot be answered from the last round's matrices.
        offset = offset > 0.5f ? 0.0f : offset + 0.25f;
        Round(
            nodesFirst, nodeSeconds, plainSeconds,
            [&] {
                for (int r = 0; r < kRoots; ++r) {
                    const CTransform& t = local[r * kLevels];
                    // Moves from the stored start position and not from the current one, so
                    // offsets do not add up over the rounds.
                    nodes[r * kLevels]->MoveTo({t.position.x + offset, t.position.y, t.position.z});
                }
                float sum = 0.0f;
                // Asking for the matrix is what makes a lazy node compute it. Summing one element
                // of each and handing over the sum keeps the compiler from dropping the reads.
                for (const NodePtr& node : nodes)
                    sum += node->GetWorldMatrix().m[3];
                benchmark::DoNotOptimize(sum);
            },
            [&] {
                for (int i = 0; i < kCount; ++i) {
                    if (parentIndex[i] < 0) {
                        world[i] = local[i];
                        // The same shift MoveTo gives the root in the other half; local itself
                        // stays unchanged.
                        world[i].position.x += offset;
                    } else {
                        // Writes the child's world transform into world[i]. The parent's entry was
                        // finished earlier in this same pass, thanks to the array order.
                        world[parentIndex[i]].Combine(world[i], local[i]);
                    }
                    world[i].ToMatrix(matrices[i]);
                }
                benchmark::DoNotOptimize(matrices.data());
                benchmark::ClobberMemory();
            });
        // Swaps which half runs first, so neither one always gains from caches the other has
        // warmed.
        nodesFirst = !nodesFirst;
    }
    // The library's own time per iteration covers both halves together; the figures reported here
    // are the ones that tell them apart.
    Bench::ReportRounds(state, "nodes", nodeSeconds, "plain", plainSeconds, "plain_vs_nodes", kCount);
}
BENCHMARK(BM_LazyTreeAfterMovingRoots);

// The colour fields a drawable keeps, enough for the drawable wrapper.
class CBenchDrawable final : public Engine::CEngineNode {
public:
    using CEngineNode::CEngineNode;
    // The setters just store the value and ignore the flag, so the drawable adds next to no cost
    // of its own to the wrapper's.
    void SetInstanceColor(const CColor& color, bool) override { instanceColor = color; }
    void SetObjectColor(const CColor& color, bool) override { objectColor = color; }
    void SetDissolve(float amount, bool) override { dissolve = amount; }
    const CColor& GetInstanceColor() const { return instanceColor; }
    const CColor& GetObjectColor() const { return objectColor; }
    float GetDissolveAmount() const { return dissolve; }

    CColor instanceColor{1.0f, 1.0f, 1.0f, 1.0f};
    CColor objectColor{0.0f, 0.0f, 0.0f, 1.0f};
    float dissolve = 0.0f;
};
using CBenchWrapper = Engine::CDrawableEngineNodeWrapper<CBenchDrawable>;

// Blends all four channels, alpha included, without clamping t: from 1 to 0.25 at t = 0.75 gives 1
// - 0.75 * 0.75 = 0.4375.
CColor LerpColor(const CColor& a, const CColor& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void BM_WrapperInterpolate(benchmark::State& state)
{
    constexpr int kCount = 5000;
    // Declared before the wrappers and so destroyed after them, since they and their nodes are
    // built with its address.
    Engine::CRasterizer engine;
    std::vector<std::unique_ptr<CBenchWrapper>> wrappers;
    std::vector<CTransform> from(kCount), to(kCount), blended(kCount);
    std::vector<CColor> instanceFrom(kCount), instanceTo(kCount), objectFrom(kCount), objectTo(kCount);
    std::vector<CColor> instanceOut(kCount), objectOut(kCount);
    for (int i = 0; i < kCount; ++i) {
        auto* node = new CBenchDrawable(&engine);
        wrappers.push_back(std::make_unique<CBenchWrapper>(&engine));
        CBenchWrapper& wrapper = *wrappers.back();
        wrapper.Attach(node);
        // Gives up the reference that came with new, after Attach, so from here on the wrapper is
        // what keeps the node alive.
        node->Release();
        from[i] = SampleTransform(i);
        to[i] = SampleTransform(i + kCount);
        instanceFrom[i] = {1.0f, 1.0f, 1.0f, 1.0f};
        instanceTo[i] = {0.5f, 0.25f, 0.125f, 1.0f};
        objectFrom[i] = {0.0f, 0.0f, 0.0f, 1.0f};
        objectTo[i] = {0.25f, 0.5f, 0.75f, 1.0f};
        // Sets the starting pose at once; the setters after it give the target that Interpolate
        // blends towards. The colours need no such start, since instanceFrom and objectFrom equal
        // the initial values in CBenchDrawable.
        wrapper.SetTransformImmediate(from[i]);
        wrapper.SetPosition(to[i].position);
        wrapper.SetRotation(to[i].rotation);
        wrapper.SetInstanceColor(instanceTo[i]);
        wrapper.SetObjectColor(objectTo[i]);
    }

    double nodeSeconds = 1e30, plainSeconds = 1e30;
    bool nodesFirst = true;
    float alpha = 0.25f;
    for (auto _ : state) {
        // A new alpha every round, as every frame has.
        alpha = alpha > 0.5f ? 0.25f : 0.75f;
        Round(
            nodesFirst, nodeSeconds, plainSeconds,
            [&] {
                for (const std::unique_ptr<CBenchWrapper>& wrapper : wrappers)
                    wrapper->Interpolate(0.016f, alpha);
                benchmark::ClobberMemory();
            },
            [&] {
                for (int i = 0; i < kCount; ++i) {
                    from[i].rotation.Slerped(blended[i].rotation, to[i].rotation, alpha);
                    from[i].position.Lerp(blended[i].position, to[i].position, alpha);
                    // Both scales are 1, so the result never changes, but the blend is still
                    // worked out as part of a whole transform.
                    from[i].scale.Lerp(blended[i].scale, to[i].scale, alpha);
                    instanceOut[i] = LerpColor(instanceFrom[i], instanceTo[i], alpha);
                    objectOut[i] = LerpColor(objectFrom[i], objectTo[i], alpha);
                }
                // Nothing reads these arrays afterwards, so without the calls the compiler could
                // remove the loop.
                benchmark::DoNotOptimize(blended.data());
                benchmark::DoNotOptimize(instanceOut.data());
                benchmark::DoNotOptimize(objectOut.data());
                benchmark::ClobberMemory();
            });
        nodesFirst = !nodesFirst;
    }
    Bench::ReportRounds(state, "nodes", nodeSeconds, "plain", plainSeconds, "plain_vs_nodes", kCount);
}
BENCHMARK(BM_WrapperInterpolate);

} // namespace
