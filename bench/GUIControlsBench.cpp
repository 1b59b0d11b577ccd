// Update, Interpolate and Render of a 2,000-control tree of ten levels with
// mixed priorities, each control a test kind that queues one rectangle of its
// absolute placement and colour, beside a plain loop over flat arrays that
// blends the same states, composes the same transforms and queues the same
// rectangles in the same order. Both run in alternating rounds in the same
// run; the ratio is the tree's time per control over the loop's. Run from
// the build tree (the rasterizer reads the built content).

#include "bench/support/AlternatingRounds.h"
#include "bench/support/BenchRasterizer.h"
#include "core/math/MathUtils.h"
#include "engine/draw2d/Commands2D.h"
#include "engine/draw2d/Primitives2D.h"
#include "gui/Control.h"
#include "gui/GUIManager.h"
#include "tests/gui/GUITestUtil.h"
#include "tests/support/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
// Frames per round on each side. The blend factor runs with them from 0 through 0.05 and so on to
// 0.95.
constexpr int kFrames = 20;
// Controls per level: 2,000 in ten levels.
constexpr int kLevelSizes[10] = {1, 3, 9, 27, 81, 243, 400, 400, 400, 436};

// The flat form of one control for the plain loop.
struct SPlainControl {
    // Compose blends previous and target into current each frame. The first two stay as Build
    // copied them, so frames do not build on one another.
    GUI::SControlState previous, target, current;
    // Index into the plain array, smaller than the control's own index; -1 marks the root.
    std::int32_t parent = -1;
    // Stays at 1, so the multiplication in Compose leaves the alpha unchanged but is still carried
    // out.
    float fader = 1.0f;
    // Written by Compose, then read by the control's children later in the same pass and by Queue
    // afterwards.
    CVector2 absPosition, absSize, absScale;
    float absRotation = 0.0f;
    CColor absColour;
};

// Holds the tree and its flat twin over one shared primitives queue. Each frame function empties
// that queue before it returns, so the two sides can take turns.
struct SFixture {
    TestSupport::CHeadlessWindow window;
    Engine::CPrimitives2D* primitives = nullptr;
    GUI::CGUIManager manager;
    GUI::CControl* root = nullptr;
    // Parents before children, as the transforms need them.
    std::vector<SPlainControl> plain;
    // The plain loop's drawing order: the tree's.
    std::vector<std::int32_t> drawOrder;
    // Set at the very end of the constructor, so an early return leaves it false and the benchmark
    // skips itself.
    bool ready = false;

    SFixture()
    {
        if (!Bench::StartRasterizer(window, kWidth, kHeight))
            return;
        primitives = Engine::GetRasterizer()->GetPrimitives2D();
        if (!primitives || !primitives->IsReady() || !manager.Init())
            return;
        Build();
        ready = true;
    }
    // Tears down in reverse: the tree goes before the manager it was created with, and the
    // rasterizer goes last. The null checks cover a constructor that returned early.
    ~SFixture()
    {
        if (root)
            root->Release();
        if (primitives)
            primitives->ReleaseCommands();
        manager.Shutdown();
        Bench::StopRasterizer();
    }

    // Creates the controls level by level and appends each one to both arrays in step, so one
    // index names the same control in the tree and in the plain array.
    void Build()
    {
        std::vector<GUI::CControl*> controls;
        int levelStart = 0;
        for (int level = 0; level < 10; ++level) {
            // First index of the level above. Level 3 starts at 13 and level 2 holds 9 controls,
            // so its parents begin at index 4.
            const int previousStart = levelStart - (level > 0 ? kLevelSizes[level - 1] : 0);
            for (int i = 0; i < kLevelSizes[level]; ++i) {
                const int index = static_cast<int>(controls.size());
                char name[16];
                std::snprintf(name, sizeof(name), "C%d", index);
                auto* control = new GUITest::CRectControl(&manager, primitives, name);
                SPlainControl flat;
                if (level > 0) {
                    // Deals children out to the parents in turn. On the last level 436 controls
                    // meet 400 parents, so the first 36 parents get a second child.
                    flat.parent = previousStart + i % kLevelSizes[level - 1];
                    controls[flat.parent]->AddChild(control);
                    // Drops the creator's reference. The control is still used below, so from here
                    // the parent's reference has to keep it alive. The root keeps its own, which
                    // the destructor releases.
                    control->Release();
                } else {
                    root = control;
                }
                // Gives priorities from -2 to 2 that do not follow creation order: the siblings 1,
                // 2 and 3 get 0, 2 and -1, so drawing order really depends on sorting.
                control->SetPriority((index * 7) % 5 - 2);
                const CVector2 from(static_cast<float>(index % 13), static_cast<float>(index % 7));
                const float turn = static_cast<float>(index % 4) * 5.0f;
                // These calls fix the state that the blend starts from; the later ones without
                // Immediate give it somewhere to go.
                control->SetPositionImmediate(from);
                control->SetSizeImmediate(CVector2(20, 10));
                control->SetScaleImmediate(CVector2(1, 1));
                control->SetRotationImmediate(turn);
                control->SetColorImmediate(CColor(1, 1, 1, 1));
                // Targets that never snap: every frame blends.
                control->SetPosition(from + CVector2(4, 2));
                control->SetRotation(turn + 2.0f);
                control->SetAlpha(0.5f);
                // Copied after all the setters and before the first Update, so the flat form
                // blends between the same two ends as the control.
                flat.previous = control->GetPreviousState();
                flat.target = control->GetTargetState();
                flat.current = flat.previous;
                plain.push_back(flat);
                controls.push_back(control);
            }
            levelStart += kLevelSizes[level];
        }
        // The order the tree draws in: each control, then its children from the lowest priority.
        std::function<void(GUI::CControl*)> walk = [&](GUI::CControl* control) {
            // Turns a control back into its index. The linear search is repeated for each control,
            // but only during set-up, outside the measured rounds.
            const auto at = std::find(controls.begin(), controls.end(), control);
            drawOrder.push_back(static_cast<std::int32_t>(at - controls.begin()));
            const auto& sorted = control->GetSortedChildren();
            // Counts down with an unsigned index: the test comes before the decrement, so an empty
            // list is skipped and index 0 is still visited.
            for (std::size_t i = sorted.size(); i-- > 0;)
                walk(sorted[i]);
        };
        walk(root);
    }

    // The queue is emptied inside the frame, so that cost falls on both sides and records do not
    // pile up over a round.
    void TreeFrame(float alpha)
    {
        root->Update(1.0f / 60.0f);
        root->Interpolate(1.0f / 60.0f, alpha);
        root->Render();
        primitives->ReleaseCommands();
    }

    void PlainFrame(float alpha)
    {
        Compose(alpha);
        Queue();
        primitives->ReleaseCommands();
    }

    // Works in a single pass without recursion, which holds only because a parent stands before
    // its children: its absolute values are already those of this frame when a child reads them.
    void Compose(float alpha)
    {
        for (SPlainControl& c : plain) {
            c.current = GUI::SControlState::Lerp(c.previous, c.target, alpha);
            c.absScale = c.current.scale;
            c.absRotation = c.current.rotation;
            // Stays as it is for the root, whose own position is already absolute.
            CVector2 placed = c.current.position;
            c.absColour = c.current.colour;
            c.absColour.a *= c.fader;
            if (c.parent >= 0) {
                const SPlainControl& p = plain[c.parent];
                c.absScale.MultiplyComponents(p.absScale);
                c.absRotation += p.absRotation;
                // The parent's rotation and scale give the axes in which the child's position is
                // measured. With a parent at (100, 50), turned 90 degrees and scaled by 2, a child
                // at (4, 2) lands at (96, 58).
                const float radians = p.absRotation * (PI / 180.0f);
                const float cosine = std::cos(radians);
                const float sine = std::sin(radians);
                const CVector2 axisX = CVector2(cosine, sine) * p.absScale.x;
                const CVector2 axisY = CVector2(-sine, cosine) * p.absScale.y;
                placed = p.absPosition + axisX * c.current.position.x + axisY * c.current.position.y;
                c.absColour = c.absColour.Modulate(p.absColour);
            }
            // Needs the accumulated scale, so it follows the parent block.
            c.absSize = CVector2(c.current.size.x * c.absScale.x, c.current.size.y * c.absScale.y);
            c.absPosition = placed;
        }
    }

    void Queue()
    {
        // The plain array is in level order while the tree draws depth first, so the loop follows
        // the recorded order to queue the same sequence.
        for (std::int32_t index : drawOrder) {
            const SPlainControl& c = plain[index];
            const CVector2 centre =
                GUI::ComputeAnchoredPosition(GUI::CENTER, c.absPosition, c.absRotation, c.absSize, CVector2(1, 1));
            primitives->AddRect(centre, c.absSize, c.absRotation, c.absColour, 4, 5);
        }
    }

    // Both queue one record per control.
    bool SameWork()
    {
        // A zero time step with a blend factor of 0.5 puts the tree at the same point that Compose
        // computes below.
        root->Update(0.0f);
        root->Interpolate(0.0f, 0.5f);
        root->Render();
        // The size must be read before the commands are released.
        const std::uint32_t tree = primitives->GetUsedBytes();
        primitives->ReleaseCommands();
        Compose(0.5f);
        Queue();
        const std::uint32_t flat = primitives->GetUsedBytes();
        primitives->ReleaseCommands();
        // Comparing with the expected 2,000 records as well rules out a match between two sides
        // that both queued too little.
        return tree == flat && tree == plain.size() * Engine::Get2DCommandRecordSize(Engine::COMMAND_2D_RECT);
    }
};

// Built once on first use and shared by later calls of the benchmark function, as the set-up is
// costly.
SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

void BM_GUIControls(benchmark::State& state)
{
    SFixture& fixture = Fixture();
    if (!fixture.ready) {
        state.SkipWithError("no rasterizer, content or GL 3.3 context on EGL surfaceless");
        return;
    }
    if (!fixture.SameWork()) {
        state.SkipWithError("the tree and the plain loop queue different records");
        return;
    }
    // The counters divide these by the work of one round, so each must end up holding a single
    // round's time and not a sum.
    double plainSeconds = 1e30, treeSeconds = 1e30;
    bool plainFirst = true;
    for (auto _ : state) {
        Bench::Round(
            plainFirst, plainSeconds, treeSeconds,
            [&] {
                for (int frame = 0; frame < kFrames; ++frame)
                    fixture.PlainFrame(static_cast<float>(frame) / kFrames);
            },
            [&] {
                for (int frame = 0; frame < kFrames; ++frame)
                    fixture.TreeFrame(static_cast<float>(frame) / kFrames);
            });
        // Swapping the order each round keeps either side from always profiting from caches the
        // other has warmed.
        plainFirst = !plainFirst;
    }
    // 20 frames of 2,000 controls make 40,000, so a round of 2 ms comes to 50 ns per control.
    const double controls = static_cast<double>(kFrames) * static_cast<double>(fixture.plain.size());
    state.counters["tree_ns_per_control"] = treeSeconds / controls * 1e9;
    state.counters["plain_ns_per_control"] = plainSeconds / controls * 1e9;
    Bench::ReportRounds(state, "plain", plainSeconds, "tree", treeSeconds, "tree_vs_plain", controls);
}

// An even number of rounds lets each side go first 15 times.
BENCHMARK(BM_GUIControls)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
