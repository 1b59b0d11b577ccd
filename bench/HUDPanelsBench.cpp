// One frame of the in-game HUD from the built layouts: Update, Interpolate
// and Render of the item bar with 16 slots (6 equipment, 10 inventory, some
// holding items) and of the player panel while its gold counter runs, beside
// a plain loop that queues the same 2D records (the sprites, rectangles and
// texts the panels queued, captured once) from precomputed positions and
// formats the running gold number itself. Both run in alternating rounds in
// the same run; the ratio is the panels' time per frame over the loop's. Run
// from the build tree (the rasterizer and the layouts come from the built
// content).

#include "bench/support/AlternatingRounds.h"
#include "bench/support/BenchRasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "gui/Control.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Label.h"
#include "gui/hud/HUDInventory.h"
#include "gui/hud/HUDPlayerStats.h"
#include "tests/support/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
constexpr int kFrames = 60;
// The step of the panels' updates and also of the plain loop's own gold counter.
constexpr float kDt = 1.0f / 60.0f;
// Far enough that the counter runs through every frame of the run.
constexpr std::uint32_t kTargetGold = 100000000;

// One 2D record as a panel queued it.
struct SRecord {
    // Decides which fields count: a text uses scale, font and text, a sprite uses size, texture
    // and textureAngle, and a rectangle just size and the shared placement and colour.
    enum EKind { SPRITE, RECT, TEXT } kind = RECT;
    CVector2 position, size, scale;
    float rotation = 0.0f;
    float textureAngle = 0.0f;
    // -1 means no texture, which Walk records as a plain rectangle.
    std::int32_t texture = -1;
    std::int32_t font = -1;
    CColor colour;
    std::u16string text;
};

// Holds the live panels and the records captured from them. The panels advance through TreeFrame
// and the records through PlainFrame, both feeding the same queue.
struct SFixture {
    TestSupport::CHeadlessWindow window;
    Engine::CPrimitives2D* primitives = nullptr;
    GUI::CGUIManager manager;
    GUI::CHUDInventory* bar = nullptr;
    GUI::CHUDPlayerStats* stats = nullptr;
    // Points into the stats panel's tree and is not released separately. It stays null if a step
    // of the lookup in Fill fails.
    const GUI::CLabel* goldLabel = nullptr;
    std::vector<SRecord> records;
    // An index and not a pointer, because Capture rebuilds the vector.
    std::size_t goldRecord = 0;
    // Kept as a double because a frame adds only half a unit, which an integer would lose.
    double plainGold = 0.0;
    bool ready = false;

    SFixture()
    {
        if (!Bench::StartRasterizer(window, kWidth, kHeight))
            return;
        primitives = Engine::GetRasterizer()->GetPrimitives2D();
        if (!primitives || !primitives->IsReady() || !manager.Init())
            return;
        // The cast gives null both for a layout that did not load and for one whose root is of
        // another class, so one check below covers both.
        bar = dynamic_cast<GUI::CHUDInventory*>(manager.InstantiateGUIFile("GUI/HUD/Inventory.gui"));
        stats = dynamic_cast<GUI::CHUDPlayerStats*>(manager.InstantiateGUIFile("GUI/HUD/PlayerStats.gui"));
        if (!bar || !stats)
            return;
        Fill();
        // Runs a full frame after Fill so that the absolute positions and colours Capture reads
        // are up to date.
        TreeFrame(false);
        Capture();
        primitives->ReleaseCommands();
        // PlainFrame overwrites the text at goldRecord, so without the gold label there is no
        // valid record to write to and the fixture must not be used.
        ready = goldLabel != nullptr;
    }
    ~SFixture()
    {
        // One layout may have loaded without the other, so each panel is checked by itself. Both
        // go before the manager shuts down.
        for (GUI::CControl* panel : {static_cast<GUI::CControl*>(bar), static_cast<GUI::CControl*>(stats)})
            if (panel)
                panel->Release();
        if (primitives)
            primitives->ReleaseCommands();
        manager.Shutdown();
        Bench::StopRasterizer();
    }

    // Brings the panels into a steady state with only the gold counter still running, so that the
    // measured frames resemble one another.
    void Fill()
    {
        bar->CreateSlots(10, 6, false);
        bar->SetMode(10, 6);
        const CColor white(1.0f, 1.0f, 1.0f, 1.0f);
        const char* const pictures[] = {"Textures/GUI/HUD/CoinIcon.tex", "Textures/GUI/HUD/LifeIcon.tex",
                                        "Textures/GUI/HUD/MedalIcon.tex"};
        // Fills the eight even slots: 0, 2 and 4 of the equipment and 6 to 14 of the inventory.
        // The inventory ones get a number as text, slot 6 showing "1" and slot 14 showing "9".
        for (std::int32_t k = 0; k < 16; k += 2)
            bar->SetSlot(k, pictures[k % 3], white, k >= 6, 0.1f * static_cast<float>(k % 5), false,
                         k >= 6 ? std::to_string(k - 5) : "", k < 6);
        bar->ShowHelpText(1 | 2 | 8);
        stats->SetMaskTexture("Textures/GUI/Icons/DefaultWeapon.tex");
        stats->SetPlayerStats(u"Ayo the Bold", 90, 120, 60.0f, 0, 3, 3, 2);
        stats->SetStatValues(120, 14, 1.5f, 0.8f);
        // Let the bars, icons and medals settle, then start the gold counter.
        for (int frame = 0; frame < 120; ++frame)
            TreeFrame(true);
        // Repeats the earlier values except for the gold, which jumps from 0 to the target, so
        // nothing but the counter is set going.
        stats->SetPlayerStats(u"Ayo the Bold", 90, 120, 60.0f, kTargetGold, 3, 3, 2);
        // Each step passes a null on, so a layout without one of these names ends in a null label
        // and not in a crash.
        const GUI::CControl* gold = stats->FindChild("GoldContainer");
        gold = gold ? gold->FindChild("Gold") : nullptr;
        goldLabel = gold ? dynamic_cast<const GUI::CLabel*>(gold->FindChild("GoldNum")) : nullptr;
    }

    // Each stage finishes for both panels before the next begins. A false argument leaves the
    // records queued so the caller can measure them, and the caller must then release them.
    void TreeFrame(bool release)
    {
        bar->Update(kDt);
        stats->Update(kDt);
        bar->Interpolate(kDt, 1.0f);
        stats->Interpolate(kDt, 1.0f);
        bar->Render();
        stats->Render();
        if (release)
            primitives->ReleaseCommands();
    }

    // What Render queued, walked in the same order; the layouts' labels keep
    // the default shadow (black, 1.4 units off).
    void Capture()
    {
        // Capture runs more than once, so the old records are dropped first.
        records.clear();
        for (GUI::CControl* panel : {static_cast<GUI::CControl*>(bar), static_cast<GUI::CControl*>(stats)})
            Walk(panel);
        // Starts the plain counter from the number on screen, so both sides format numbers of
        // about the same length.
        plainGold = stats->GetShownGold();
    }
    // Records a control before its children and takes the children from the back of the sorted
    // list. The byte comparison in SameWork cannot see a wrong order, so a change to the drawing
    // order must be followed here by hand.
    void Walk(GUI::CControl* control)
    {
        // Leaves out the whole subtree, not just this control.
        if (!control->IsDrawn())
            return;
        SRecord record;
        // A control that is neither a bitmap nor a label adds no record, but its children are
        // still visited.
        if (const auto* bitmap = dynamic_cast<const GUI::CBitmap*>(control)) {
            record.size = control->GetAbsoluteSize();
            record.rotation = control->GetAbsoluteRotation();
            // The centre is worked out once here, so the plain loop pays nothing for placement.
            record.position = GUI::ComputeAnchoredPosition(GUI::CENTER, control->GetAbsolutePosition(), record.rotation,
                                                           record.size, CVector2(1.0f, 1.0f));
            record.colour = control->GetAbsoluteColor();
            record.texture = bitmap->GetTexture();
            record.textureAngle = bitmap->GetTextureAngle();
            record.kind = record.texture == -1 ? SRecord::RECT : SRecord::SPRITE;
            records.push_back(record);
        } else if (const auto* label = dynamic_cast<const GUI::CLabel*>(control)) {
            record.kind = SRecord::TEXT;
            record.position = control->GetAbsolutePosition();
            record.scale = control->GetAbsoluteScale();
            record.rotation = control->GetAbsoluteRotation();
            record.colour = control->GetAbsoluteColor();
            record.font = label->GetDrawFont();
            record.text = label->GetText();
            // Taken before the push, when the size is still the index the record is about to get.
            if (label == goldLabel)
                goldRecord = records.size();
            records.push_back(record);
        }
        const std::vector<GUI::CControl*>& sorted = control->GetSortedChildren();
        for (std::size_t i = sorted.size(); i-- > 0;)
            Walk(sorted[i]);
    }

    void PlainFrame()
    {
        // 30 units a second at 60 frames a second is 0.5 a frame, so the printed number changes
        // every second frame although it is formatted in each.
        plainGold += 30.0 * kDt;
        // Room for the ten digits of the largest 32-bit value and the terminator.
        char number[16];
        const int length = std::snprintf(number, sizeof(number), "%u", static_cast<std::uint32_t>(plainGold));
        // Copies char by char into 16-bit characters, which is enough for digits. A failed format
        // gives an empty text.
        records[goldRecord].text.assign(number, number + (length > 0 ? length : 0));
        Queue();
        primitives->ReleaseCommands();
    }

    // Goes through the records in captured order and leaves releasing to the caller, since
    // SameWork needs the byte count first.
    void Queue()
    {
        for (const SRecord& r : records) {
            switch (r.kind) {
            case SRecord::SPRITE:
                primitives->AddSprite(r.position, r.size, r.rotation, r.texture, CVector2(0.0f, 0.0f),
                                      CVector2(1.0f, 1.0f), r.textureAngle, r.colour, 0, 4, 5);
                break;
            case SRecord::RECT:
                primitives->AddRect(r.position, r.size, r.rotation, r.colour, 4, 5);
                break;
            case SRecord::TEXT:
                // The shadow takes the text's own alpha, so the two fade together.
                primitives->AddTextW(0, r.position, r.scale, r.rotation, r.text.c_str(), r.font, r.colour, true,
                                     CColor(0.0f, 0.0f, 0.0f, r.colour.a), CVector2(1.4f, 1.4f), -1);
                break;
            }
        }
    }

    // Both queue the same bytes for the same frame.
    bool SameWork()
    {
        // The bytes are compared before timing starts, and the frame must queue something, so two
        // empty queues do not pass as equal.
        TreeFrame(false);
        const std::uint32_t tree = primitives->GetUsedBytes();
        primitives->ReleaseCommands();
        // Captured again because the frame above moved the gold counter on, and older text could
        // have a different number of digits.
        Capture();
        Queue();
        const std::uint32_t plain = primitives->GetUsedBytes();
        primitives->ReleaseCommands();
        return tree > 0 && tree == plain;
    }
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

void BM_HUDPanels(benchmark::State& state)
{
    SFixture& fixture = Fixture();
    if (!fixture.ready) {
        state.SkipWithError("no rasterizer, built HUD layouts or GL 3.3 context on EGL surfaceless");
        return;
    }
    if (!fixture.SameWork()) {
        state.SkipWithError("the panels and the plain loop queue different records");
        return;
    }
    // Each holds the time of one round, as the counters below divide by the frames of a single
    // round.
    double plainSeconds = 1e30, hudSeconds = 1e30;
    bool plainFirst = true;
    for (auto _ : state) {
        Bench::Round(
            plainFirst, plainSeconds, hudSeconds,
            [&] {
                for (int frame = 0; frame < kFrames; ++frame)
                    fixture.PlainFrame();
            },
            [&] {
                for (int frame = 0; frame < kFrames; ++frame)
                    fixture.TreeFrame(true);
            });
        plainFirst = !plainFirst;
    }
    state.counters["records_per_frame"] = static_cast<double>(fixture.records.size());
    // A round of 6 ms over 60 frames gives 100 microseconds per frame.
    state.counters["hud_us_per_frame"] = hudSeconds / kFrames * 1e6;
    state.counters["plain_us_per_frame"] = plainSeconds / kFrames * 1e6;
    Bench::ReportRounds(state, "plain", plainSeconds, "hud", hudSeconds, "hud_vs_plain", kFrames);
}

// 30 rounds of 60 frames are 1,800 frames a side, in which the plain counter gains 900.
BENCHMARK(BM_HUDPanels)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
