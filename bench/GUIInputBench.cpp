// One synthetic cursor move dispatched by the GUI manager through 50 wrapped
// trees of 40 controls each (turned and scaled parts), beside a plain loop
// that runs the same point-in-polygon tests over the same on-screen
// rectangles. Both run in alternating rounds in the same run; the ratio is
// the dispatch's time per control over the loop's. The cursor rests over the
// last tree only, so that no tree before it consumes the move and every
// control is tested. Run from the build tree (the manager reads the built
// content).

#include "bench/support/AlternatingRounds.h"
#include "bench/support/BenchRasterizer.h"
#include "core/input/InputDevices.h"
#include "core/input/InputManager.h"
#include "core/math/MathUtils.h"
#include "gui/Control.h"
#include "gui/ControlFactory.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "tests/support/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
constexpr int kTrees = 50;
constexpr int kColumns = 10;
constexpr int kChildren = 3;
constexpr int kGrandchildren = 12; // 1 + 3 + 36 = 40 controls a tree
constexpr int kMoves = 20;

// No devices: the benchmark sets the cursor itself and never polls.
class CNoDevices : public IInputDevices {
public:
    bool Open() override { return true; }
    void Close() override {}
    bool ProbePad(int) override { return false; }
    bool ReadPad(int, Platform::SGamepadState&) override { return false; }
    bool ReadKeyboard(std::uint8_t (&)[256]) override { return false; }
    Platform::ECursorRead ReadCursor(void*, float&, float&) override { return Platform::ECursorRead::Unavailable; }
};

struct SFixture {
    CNoDevices devices;
    TestSupport::CHeadlessWindow window;
    std::unique_ptr<GUI::CGUIManager> manager;
    std::vector<std::unique_ptr<GUI::CGUIControlWrapper>> trees;
    std::vector<GUI::CControl*> controls;
    // The plain loop's rectangles: four corners each.
    std::vector<std::array<CVector2, 4>> rectangles;
    CVector2 cursor;
    bool ready = false;

    SFixture()
    {
        SetInputDevices(&devices);
        if (!CreateInputManager() || !Bench::StartRasterizer(window, kWidth, kHeight))
            return;
        manager = std::make_unique<GUI::CGUIManager>();
        if (!manager->Init())
            return;
        Build();
        ready = true;
    }
    ~SFixture()
    {
        trees.clear();
        manager.reset();
        Bench::StopRasterizer();
        DestroyInputManager();
        SetInputDevices(nullptr);
    }

    GUI::CControl* AddPart(GUI::CControl* parent, int index, const CVector2& at, const CVector2& extent)
    {
        GUI::CControl* part = GUI::CreateControl(manager.get(), GUI::CONTROL_TYPE_NULL);
        char name[16];
        std::snprintf(name, sizeof(name), "P%d", index);
        part->SetName(name);
        part->SetPositionImmediate(at);
        part->SetSizeImmediate(extent);
        part->SetRotationImmediate(static_cast<float>(index % 5) * 2.0f - 4.0f);
        part->SetScaleImmediate(CVector2(1.0f - 0.05f * static_cast<float>(index % 3), 1.0f));
        parent->AddChild(part);
        part->Release();
        controls.push_back(part);
        return part;
    }

    void Build()
    {
        const float cellWidth = static_cast<float>(kWidth) / kColumns;
        const float cellHeight = static_cast<float>(kHeight) / (kTrees / kColumns);
        for (int t = 0; t < kTrees; ++t) {
            trees.emplace_back(manager->CreateWrappedControl(GUI::CONTROL_TYPE_NULL));
            GUI::CControl* root = trees.back()->GetControl();
            const CVector2 cell(static_cast<float>(t % kColumns) * cellWidth, static_cast<float>(t / kColumns) * cellHeight);
            root->SetPositionImmediate(cell + CVector2(8, 8));
            root->SetSizeImmediate(CVector2(cellWidth - 16, cellHeight - 16));
            root->SetRotationImmediate(static_cast<float>(t % 3) * 2.0f - 2.0f);
            root->SetScaleImmediate(CVector2(0.95f, 0.95f));
            controls.push_back(root);
            for (int c = 0; c < kChildren; ++c) {
                GUI::CControl* child =
                    AddPart(root, c, CVector2(4, 4 + 36.0f * static_cast<float>(c)), CVector2(cellWidth - 32, 32));
                for (int g = 0; g < kGrandchildren; ++g)
                    AddPart(child, g, CVector2(2 + 8.0f * static_cast<float>(g), 4), CVector2(5, 20));
            }
        }
        CInputManager* input = GetInputManager();
        for (GUI::CControl* control : controls) {
            const CVector2& corner = control->GetAbsolutePosition();
            const CVector2& extent = control->GetAbsoluteSize();
            const float turn = DegToRad(control->GetAbsoluteRotation());
            const CVector2 x = CVector2(std::cos(turn), std::sin(turn)) * extent.x;
            const CVector2 y = CVector2(-std::sin(turn), std::cos(turn)) * extent.y;
            rectangles.push_back({corner, corner + x, corner + x + y, corner + y});
        }
        // The centre of a part of the last tree, inside its parents as well.
        const std::array<CVector2, 4>& target = rectangles[controls.size() - 1 - kGrandchildren * 2 - 4];
        cursor = (target[0] + target[2]) * 0.5f;
        input->GetCursorPositionRef().cursorX = cursor.x;
        input->GetCursorPositionRef().cursorY = cursor.y;
    }

    int DispatchMoves()
    {
        SInputEvent move;
        move.Set(EV_CURSOR_MOVE, 0, 0);
        int consumed = 0;
        for (int i = 0; i < kMoves; ++i)
            consumed += manager->HandleInput(move) ? 1 : 0;
        return consumed;
    }

    int PlainMoves()
    {
        int inside = 0;
        for (int i = 0; i < kMoves; ++i)
            for (const auto& corners : rectangles)
                inside += PointInPolygon2D(corners.data(), 4, cursor, false) ? 1 : 0;
        return inside;
    }

    // The same rectangles answer the same: the controls hovered after a
    // move are those the plain loop finds the cursor in.
    bool SameWork()
    {
        if (DispatchMoves() != kMoves)
            return false;
        int hovered = 0;
        for (GUI::CControl* control : controls)
            hovered += control->IsHovered() ? 1 : 0;
        return hovered > 0 && hovered * kMoves == PlainMoves();
    }
};

void BM_GUIInput(benchmark::State& state)
{
    SFixture fixture;
    if (!fixture.ready) {
        state.SkipWithError("no rasterizer, content or GL 3.3 context on EGL surfaceless");
        return;
    }
    if (!fixture.SameWork()) {
        state.SkipWithError("the dispatch and the plain loop test different rectangles");
        return;
    }
    double plainSeconds = 1e30, treeSeconds = 1e30;
    bool plainFirst = true;
    int sink = 0;
    for (auto _ : state) {
        Bench::Round(
            plainFirst, plainSeconds, treeSeconds, [&] { sink += fixture.PlainMoves(); },
            [&] { sink += fixture.DispatchMoves(); });
        plainFirst = !plainFirst;
    }
    benchmark::DoNotOptimize(sink);
    const double controls = static_cast<double>(kMoves) * static_cast<double>(fixture.controls.size());
    state.counters["dispatch_ns_per_control"] = treeSeconds / controls * 1e9;
    state.counters["plain_ns_per_control"] = plainSeconds / controls * 1e9;
    state.counters["controls"] = static_cast<double>(fixture.controls.size());
    Bench::ReportRounds(state, "plain", plainSeconds, "dispatch", treeSeconds, "dispatch_vs_plain", controls);
}

BENCHMARK(BM_GUIInput)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
