// Leaves out the HUD messages, the minimap and a world of 300 client entities:
// the HUD runs without a client world here (its item descriptions are
// precomputed), and this build's world does not draw messages or a minimap yet.
// One frame of the local player's HUD on the built content: ApplyServerState
// with a changing local block (gold counting, health dropping every other
// frame so the damage overlay stays on), Update, UpdateVisuals and
// RenderLocalPlayer of the normal HUD, beside a plain loop that queues the
// same 2D records (the sprites, rectangles and texts the HUD queued, captured
// once) from precomputed values. Both run in alternating rounds in the same
// run; the ratio is the HUD's time per frame over the loop's. Run from the
// build tree.

#include "bench/support/AlternatingRounds.h"
#include "bench/support/BenchRasterizer.h"
#include "client/components/ComponentPlayerGUI.h"
#include "engine/draw2d/Primitives2D.h"
#include "game/components/ClientComponentDefs.h"
#include "game/session/ProfileData.h"
#include "game/world/SnapshotRecords.h"
#include "gui/Control.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Label.h"
#include "tests/support/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives a real HUD object through scripted server states and compares its frame time with a flat
// list of the same 2D calls. The static fixture starts the rasterizer, the GUI manager and the
// HUD, warms the HUD up and tears them down at exit. HUDFrame is the measured side; Capture walks
// the HUD's controls into records and Queue plays them back as the plain side. The benchmark first
// has SameWork confirm that both queue the same number of bytes, then times the two in turn.
constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
// Frames per side in one round. It is even, so a HUD round holds 30 frames at each of the two
// health values HUDFrame alternates between.
constexpr int kFrames = 60;
constexpr float kDt = 1.0f / 60.0f;

// The arguments of one queued 2D call. Which fields count depends on kind: size serves sprites and
// rectangles, texture and textureAngle serve sprites, and scale, font and text serve texts.
struct SRecord {
    enum EKind { SPRITE, RECT, TEXT } kind = RECT;
    CVector2 position, size, scale;
    float rotation = 0.0f;
    float textureAngle = 0.0f;
    std::int32_t texture = -1;
    std::int32_t font = -1;
    CColor colour;
    std::u16string text;
};

// Answers the HUD's questions from constants, so the null first argument of the base constructor
// is enough and no lookup cost enters the HUD's time.
class CBenchHUD : public CComponentPlayerGUI {
public:
    explicit CBenchHUD(const IComponentDef* def) : CComponentPlayerGUI(nullptr, def)
    {
        const char16_t name[] = u"Ayo the Bold";
        // std::size counts the terminating zero, so 13 units are copied for the 12 characters and
        // the nickname ends properly.
        for (std::size_t i = 0; i < std::size(name); ++i)
            profile.nickname[i] = name[i];
    }
    bool SendCommand(std::uint16_t, const void*, std::uint32_t) override { return true; }
    const SProfileData& Profile() const override { return profile; }
    SItemInfo DescribeItem(std::uint16_t id, std::uint16_t) const override
    {
        // Ids 1 and 2 are the ones the fixture puts in the block: 1 comes back as a relic with the
        // medal icon, 2 as a usable item with the coin icon.
        SItemInfo item;
        item.known = item.hasPickup = true;
        item.usable = id == 2;
        item.relic = id == 1;
        item.texture = id == 1 ? "Textures/GUI/HUD/MedalIcon.tex" : "Textures/GUI/HUD/CoinIcon.tex";
        return item;
    }
    std::int16_t GetRemainingLives() const override { return 3; }
    bool IsRogueLikeWorld() const override { return false; }

    SProfileData profile;
};

struct SFixture {
    TestSupport::CHeadlessWindow window;
    Engine::CPrimitives2D* primitives = nullptr;
    std::unique_ptr<CComponentPlayerGUIDef> def;
    std::unique_ptr<CBenchHUD> hud;
    SNetPlayerBlock block;
    std::uint32_t frame = 0;
    std::vector<SRecord> records;
    bool ready = false;

    // Each early return leaves ready false, which the benchmark reports as a skip. The destructor
    // still runs at exit, so it has to cope with members that were never filled.
    SFixture()
    {
        if (!Bench::StartRasterizer(window, kWidth, kHeight))
            return;
        primitives = Engine::GetRasterizer()->GetPrimitives2D();
        if (!primitives || !primitives->IsReady() || !CreateGUIManager())
            return;
        GetGUIManager()->SetResolution(kWidth, kHeight);
        def = std::make_unique<CComponentPlayerGUIDef>(nullptr);
        for (std::size_t i = 0; i < CComponentPlayerGUIDef::kResourceCount; ++i) {
            const std::string name = CComponentPlayerGUIDef::kResourceNames[i];
            // Only the layout entries are acquired; resources with other endings keep the value
            // the definition gave them.
            if (name.ends_with(".gui"))
                def->resources[i] = GetGUIManager()->Acquire(name.c_str());
        }
        hud = std::make_unique<CBenchHUD>(def.get());
        hud->Init(0);
        hud->SetHUDVisible(true);
        // Slots are first filled with 0xFFFF, then 0, 5 and 6 get an id that DescribeItem knows
        // how to tell apart.
        for (std::uint16_t& id : block.itemIds)
            id = 0xFFFF;
        block.itemIds[0] = 1;
        block.itemIds[5] = 2;
        block.itemIds[6] = 2;
        block.byte86 = 6;
        block.byte87 = 3;
        block.castSlots[0] = block.castSlots[1] = 255;
        block.movementSpeed = 0x3E00;
        block.healthStat = 120;
        block.damageStat = 14;
        // 120 frames of 1/60 s give the HUD two seconds of its own time before anything is
        // compared or measured. Each frame releases its commands, so the queue does not grow
        // meanwhile.
        for (int i = 0; i < 120; ++i)
            HUDFrame(true);
        // A HUD without a control to draw would make an empty comparison, so it counts as not
        // ready.
        ready = !hud->GetDrawnParts(false).controls.empty();
    }
    // Goes backwards through the constructor. The HUD goes before the definition it was given a
    // pointer to, the layout handles are released while the GUI manager still exists, and the
    // rasterizer stops last.
    ~SFixture()
    {
        hud.reset();
        if (def && GetGUIManager())
            for (std::int32_t handle : def->resources)
                if (handle != -1)
                    GetGUIManager()->Release(handle);
        def.reset();
        if (primitives)
            primitives->ReleaseCommands();
        DestroyGUIManager();
        Bench::StopRasterizer();
    }

    // Runs one frame in the order state, update, visuals, render. With release false the queued
    // commands stay, which SameWork needs to count their bytes.
    void HUDFrame(bool release)
    {
        ++frame;
        // The gold differs on each frame, so its text cannot stay the same from one frame to the
        // next. The value below runs from 0 to 99: frame 100 gives 0, frame 101 gives 1.
        block.gold = frame;
        block.value104 = static_cast<std::uint16_t>(frame % 100);
        SNetEntityState state{};
        state.flags = 1;
        // Odd frames send 100 and even ones 90, so every second frame is a loss of 10.
        state.health = frame % 2 ? 100 : 90;
        state.healthStat = 120;
        hud->ApplyServerState(block, state);
        hud->Update(kDt);
        hud->UpdateVisuals(kDt, 1.0f);
        hud->RenderLocalPlayer(false);
        if (release)
            primitives->ReleaseCommands();
    }

    // Reads the HUD as its last frame left it, so it belongs right after HUDFrame. Controls come
    // first and the overlays after them, each centred at 640, 360 and covering 1280 x 720.
    void Capture()
    {
        records.clear();
        const CComponentPlayerGUI::SDrawnParts parts = hud->GetDrawnParts(false);
        for (GUI::CControl* control : parts.controls)
            Walk(control);
        for (const auto& [texture, alpha] : parts.overlays) {
            SRecord record;
            record.kind = SRecord::SPRITE;
            record.size = CVector2(static_cast<float>(kWidth), static_cast<float>(kHeight));
            record.position = record.size * 0.5f;
            record.texture = texture;
            record.colour = CColor(1.0f, 1.0f, 1.0f, alpha);
            records.push_back(record);
        }
    }
    // Records a control before its children. One that is not drawn ends the walk there, so its
    // whole subtree is left out.
    void Walk(GUI::CControl* control)
    {
        if (!control->IsDrawn())
            return;
        SRecord record;
        // Controls that are neither bitmap nor label add no record, but their children are still
        // visited.
        if (const auto* bitmap = dynamic_cast<const GUI::CBitmap*>(control)) {
            record.size = control->GetAbsoluteSize();
            record.rotation = control->GetAbsoluteRotation();
            // The control's position is turned into that of its centre, the same convention
            // Capture uses for the overlays. A bitmap without a texture (-1) becomes a plain
            // rectangle.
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
            records.push_back(record);
        }
        const std::vector<GUI::CControl*>& sorted = control->GetSortedChildren();
        // Goes from the last child to the first. Testing before decrementing keeps the unsigned
        // index in range: three children give 2, 1, 0, and an empty list gives no pass.
        for (std::size_t i = sorted.size(); i-- > 0;)
            Walk(sorted[i]);
    }

    // Releases the commands as HUDFrame(true) does, so both timed sides pay for it.
    void PlainFrame()
    {
        Queue();
        primitives->ReleaseCommands();
    }

    void Queue()
    {
        for (const SRecord& r : records) {
            switch (r.kind) {
            case SRecord::SPRITE:
                primitives->AddSprite(r.position, r.size, r.rotation, r.texture, CVector2(0.0f, 0.0f),
                                      CVector2(1.0f, 1.0f), r.textureAngle, r.colour, 0, 4, 5);
                break;
            case SRecord::RECT: primitives->AddRect(r.position, r.size, r.rotation, r.colour, 4, 5); break;
            case SRecord::TEXT:
                // The black second colour takes the text's own alpha, so it fades together with
                // the text.
                primitives->AddTextW(0, r.position, r.scale, r.rotation, r.text.c_str(), r.font, r.colour, true,
                                     CColor(0.0f, 0.0f, 0.0f, r.colour.a), CVector2(1.4f, 1.4f), -1);
                break;
            }
        }
    }

    // Both queue as many bytes for the same frame.
    bool SameWork()
    {
        // On the first call this is frame 121 after the warm-up, with gold 121 and health 100. The
        // bytes are read before the release, and Capture then records that same frame.
        HUDFrame(false);
        const std::uint32_t tree = primitives->GetUsedBytes();
        primitives->ReleaseCommands();
        Capture();
        Queue();
        const std::uint32_t plain = primitives->GetUsedBytes();
        primitives->ReleaseCommands();
        if (tree != plain)
            std::fprintf(stderr, "the HUD queued %u bytes, the plain loop %u\n", tree, plain);
        // Without the first test two empty queues would pass as equal work.
        return tree > 0 && tree == plain;
    }
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

void BM_PlayerHUD(benchmark::State& state)
{
    SFixture& fixture = Fixture();
    if (!fixture.ready) {
        state.SkipWithError("no rasterizer, built HUD layouts or GL 3.3 context on EGL surfaceless");
        return;
    }
    if (!fixture.SameWork()) {
        state.SkipWithError("the HUD and the plain loop queue different records");
        return;
    }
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
                    fixture.HUDFrame(true);
            });
        // Swaps which side goes first, so neither gains from always running in the same place.
        plainFirst = !plainFirst;
    }
    state.counters["records_per_frame"] = static_cast<double>(fixture.records.size());
    // Divided by the frames of one round and not by the iterations: a round of 0.006 s gives 100
    // us per frame.
    state.counters["hud_us_per_frame"] = hudSeconds / kFrames * 1e6;
    state.counters["plain_us_per_frame"] = plainSeconds / kFrames * 1e6;
    Bench::ReportRounds(state, "plain", plainSeconds, "hud", hudSeconds, "hud_vs_plain", kFrames);
}

// The fixed, even count gives 15 rounds to each order of the two sides.
BENCHMARK(BM_PlayerHUD)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
