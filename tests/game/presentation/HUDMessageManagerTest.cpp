// The HUD messages on the shipped layouts, drawn through a recording canvas
// and a fixed camera: the level title's fade, banners in a row, the stat
// message table, the god card, the floating texts' motions and how the
// rogue-like flag changes what is drawn.

#include "audio/AudioManager.h"
#include "core/TextTable.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "game/presentation/HUDMessageManager.h"
#include "game/rules/GameInfo.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A camera that sees every point with z >= 0 at (x, y) pixels, and records
// what is drawn.
class CRecordingCanvas : public IHUDMessageCanvas {
public:
    // Truncates to whole pixels and fills out even when it returns false, so the z test alone
    // decides visibility; z = 0 still counts as visible.
    bool WorldToScreen(const CVector3& point, std::int32_t out[2]) override
    {
        out[0] = static_cast<std::int32_t>(point.x);
        out[1] = static_cast<std::int32_t>(point.y);
        return point.z >= 0.0f;
    }
    float GetBackBufferHeight() const override { return 720.0f; }
    // A handle is the number of fonts asked for so far: the first path gets 1, the second 2. The
    // release check in the first test relies on this numbering.
    std::int32_t AcquireFont(const char* path) override
    {
        fonts.push_back(path);
        return static_cast<std::int32_t>(fonts.size());
    }
    void ReleaseFont(std::int32_t font) override { released.push_back(font); }
    void DrawRect(const CVector2& corner0, const CVector2& corner1, const CColor& colour, std::int32_t sourceBlend,
                  std::int32_t destBlend) override
    {
        rects.push_back({corner0, corner1, colour, sourceBlend, destBlend});
    }
    // Keeps the text as a std::string, so the record stays valid after the caller's buffer is
    // gone. The effect's colour and offset are dropped; no test here can check them.
    void AddText(std::int32_t flags, const CVector2& position, const CVector2& size, const char* text,
                 std::int32_t font, const CColor& colour, bool effect, const CColor&, const CVector2&) override
    {
        texts.push_back({flags, position, size, text, font, colour, effect});
    }

    struct SRect {
        CVector2 corner0, corner1;
        CColor colour;
        std::int32_t sourceBlend, destBlend;
    };
    struct SText {
        std::int32_t flags;
        CVector2 position, size;
        std::string text;
        std::int32_t font;
        CColor colour;
        bool effect;
    };
    std::vector<std::string> fonts;
    std::vector<std::int32_t> released;
    std::vector<SRect> rects;
    std::vector<SText> texts;
};

class HUDMessages : public ContentTest::CDataRootTest {
protected:
    void SetUp() override
    {
        CDataRootTest::SetUp();
        // Installed before the rasterizer is created and initialised, so that Init gets a
        // recording device and the tests need no real graphics.
        Platform::Gfx::SetSystemFactory(TexturesTest::MakeRecordingSystem);
        ASSERT_TRUE(Engine::CreateRasterizer());
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = ::SDisplayMode(1280, 720, 11);
        ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
        ASSERT_TRUE(CreateTextTable());
        ASSERT_TRUE(GetTextTable()->Load(1));
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        ASSERT_TRUE(CreateGUIManager());
        // Matches the display mode above, and its height is the 720 the canvas reports, from which
        // the banner test works out its start position.
        GetGUIManager()->SetResolution(1280, 720);
        info.AddGod("GOD");
        // The canvas has to be in place before Init, because Init acquires the two fonts through
        // it and the first test reads them from its record.
        manager.SetCanvas(&canvas);
        ASSERT_TRUE(manager.Init(&info));
    }
    // Undoes SetUp from the last step back. The layouts go first, while the GUI manager that
    // loaded them still exists. GoogleTest also calls this when an assertion stopped SetUp half
    // way.
    void TearDown() override
    {
        manager.ReleaseGUIs();
        DestroyGUIManager();
        DestroyAudioManager();
        DestroyTextTable();
        Engine::DestroyRasterizer();
        // The factory is a process-wide setting, so it is cleared to keep the recording device out
        // of later tests.
        Platform::Gfx::SetSystemFactory(nullptr);
        CDataRootTest::TearDown();
    }
    // Steps that add up exactly in binary floating point.
    void Run(float seconds, float dt = 1.0f / 32.0f)
    {
        // The small slack keeps rounding from adding a step. 0.25 s gives exactly 8 updates of
        // 1/32 s, while a time that is no multiple is rounded up: 0.55 s gives 18 updates, or
        // 0.5625 s.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            manager.Update(dt);
    }
    // The default point has z = 1, which the canvas counts as visible, and the default lifetime of
    // 2 s leaves room to watch a motion before the text expires.
    void AddText(std::int32_t motion, const CVector3& at = CVector3(200.0f, 300.0f, 1.0f), float lifetime = 2.0f)
    {
        manager.AddFloatingText("12", at, CColor(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, lifetime, true, motion, false,
                                false, CVector2(0.0f, 0.0f), 1.0f);
    }

    TestSupport::CHeadlessWindow window;
    CRecordingCanvas canvas;
    CGameInfo info;
    // Declared last and so destroyed first: it was given pointers to the canvas and the game info
    // above, which must outlive it.
    CHUDMessageManager manager;
};

TEST_F(HUDMessages, InitTakesBothFontsTheTitleAndTheSixBannerLayouts)
{
    EXPECT_EQ(canvas.fonts, (std::vector<std::string>{CHUDMessageManager::kTitleFont, CHUDMessageManager::kSmallFont}));
    ASSERT_NE(manager.GetLevelTitleGUI(), nullptr);
    EXPECT_FALSE(manager.GetLevelTitleGUI()->IsVisible());
    for (std::int32_t layout = 0; layout < CHUDMessageManager::LAYOUT_COUNT; ++layout)
        EXPECT_NE(manager.GetLayoutHandle(layout), -1) << CHUDMessageManager::kLayouts[layout];
    // TearDown calls ReleaseGUIs again after this, so a second call has to be harmless.
    manager.ReleaseGUIs();
    EXPECT_EQ(canvas.released, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(manager.GetLevelTitleGUI(), nullptr);
    EXPECT_EQ(manager.GetLayoutHandle(0), -1);
}

TEST_F(HUDMessages, TheLevelTitleRisesHoldsFallsAndHides)
{
    manager.ShowLevelTitle("The Crypt");
    EXPECT_TRUE(manager.IsLevelTitleActive());
    EXPECT_EQ(manager.GetLevelTitleGUI()->GetControl()->GetAlpha(), 0.0f);
    // The rise takes half a second at 2 per second, so 0.25 s gives an alpha of 0.5.
    Run(0.25f);
    EXPECT_TRUE(manager.GetLevelTitleGUI()->IsVisible());
    EXPECT_NEAR(manager.GetLevelTitleAlpha(), 0.5f, 1e-3f);
    Run(0.25f);
    EXPECT_NEAR(manager.GetLevelTitleAlpha(), 1.0f, 1e-3f);
    // Now 2.0 s in, at the end of the hold. The tolerance of 0.032 allows for one step of the
    // fall, which loses 1/32 = 0.03125 at 1 per second.
    Run(1.5f);
    EXPECT_NEAR(manager.GetLevelTitleAlpha(), 1.0f, 0.032f);
    EXPECT_NEAR(manager.GetLevelTitleGUI()->GetControl()->GetAlpha(), manager.GetLevelTitleAlpha(), 1e-6f);
    Run(0.5f);
    EXPECT_NEAR(manager.GetLevelTitleAlpha(), 0.5f, 0.032f);
    EXPECT_TRUE(manager.IsLevelTitleActive());
    // 18 steps bring the total to 3.0625 s, just past the end of the fall at about 3 s, so the
    // title must be inactive and hidden rather than merely transparent.
    Run(0.55f);
    EXPECT_FALSE(manager.IsLevelTitleActive());
    EXPECT_FALSE(manager.GetLevelTitleGUI()->IsVisible());
}

TEST_F(HUDMessages, ThreeStatMessagesInARowPushTheOlderOnesOutAndEachLivesFiveSeconds)
{
    manager.ShowStatMessage(1);
    Run(1.0f);
    manager.ShowStatMessage(3);
    Run(1.0f);
    manager.ShowStatMessage(4);
    ASSERT_EQ(manager.GetBanners().size(), 3u);
    // A new message only marks the older banners as leaving. They stay in the list, oldest first,
    // until their own five seconds are over.
    EXPECT_TRUE(manager.GetBanners()[0].leaving);
    EXPECT_TRUE(manager.GetBanners()[1].leaving);
    EXPECT_FALSE(manager.GetBanners()[2].leaving);
    EXPECT_EQ(manager.GetBanners()[0].title, "TEXT_GUIMSG_SECRETFOUND");
    EXPECT_EQ(manager.GetBanners()[2].title, "TEXT_GUIMSG_HEALTHDECR");
    for (const SEventBanner& banner : manager.GetBanners())
        EXPECT_NE(banner.gui, nullptr);
    // The banners are 2, 1 and 0 s old here. Three more seconds make them 5, 4 and 3, so only the
    // first is removed; each further second removes one more.
    Run(3.0f);
    EXPECT_EQ(manager.GetBanners().size(), 2u) << "the first goes at 5 s";
    Run(1.0f);
    EXPECT_EQ(manager.GetBanners().size(), 1u);
    EXPECT_EQ(manager.GetBanners()[0].title, "TEXT_GUIMSG_HEALTHDECR");
    Run(1.0f);
    EXPECT_TRUE(manager.GetBanners().empty());
}

TEST_F(HUDMessages, ABannerFadesInWhileDroppingAndFadesOutWhenItLeaves)
{
    manager.ShowStatMessage(1);
    ASSERT_EQ(manager.GetBanners().size(), 1u);
    const float start = manager.GetBanners()[0].position.y;
    EXPECT_EQ(start, 720.0f * 0.5f + 100.0f);
    // 8 steps at 100 pixels a second move it from 460 to 435, while the alpha climbs at 2 per
    // second.
    Run(0.25f);
    EXPECT_NEAR(manager.GetBanners()[0].alpha, 0.5f, 1e-3f);
    EXPECT_NEAR(manager.GetBanners()[0].position.y, start - 25.0f, 1e-3f);
    Run(1.0f);
    EXPECT_EQ(manager.GetBanners()[0].alpha, 1.0f);
    const float held = manager.GetBanners()[0].position.y;
    EXPECT_LT(held, start - 45.0f) << "it rose for its first half second";
    // The second message sets the first banner leaving. From then on it loses 3 alpha a second, so
    // 1 becomes 0.25 after 0.25 s, and it moves 200 pixels a second instead of 100.
    manager.ShowStatMessage(3);
    Run(0.25f);
    EXPECT_NEAR(manager.GetBanners()[0].alpha, 0.25f, 1e-3f);
    EXPECT_NEAR(manager.GetBanners()[0].position.y, held - 50.0f, 1e-3f) << "rising faster";
    // Unclamped, the alpha would be 0.25 - 0.75 = -0.5 by now. The banner is still at index 0,
    // since fading out does not remove it.
    Run(0.25f);
    EXPECT_EQ(manager.GetBanners()[0].alpha, 0.0f) << "stops at 0";
}

TEST_F(HUDMessages, IdsOutsideTheTableShowNothingAndTheGodIdsShowACard)
{
    // Each of these must leave the list empty, without a blank banner; the negative and the very
    // large id must not be used as an index either.
    for (std::int32_t id : {0, 10, 27, -1, 1000})
        manager.ShowStatMessage(id);
    EXPECT_TRUE(manager.GetBanners().empty());
    manager.ShowStatMessage(18);
    ASSERT_EQ(manager.GetBanners().size(), 1u);
    EXPECT_EQ(manager.GetBanners()[0].title, "Unlock God");
    EXPECT_EQ(manager.GetBanners()[0].text, "TEXT_GOD_UNLOCKED");
    EXPECT_NE(manager.GetBanners()[0].gui, nullptr);
}

TEST_F(HUDMessages, AFlungTextIsThrownUpFallsBackAndGrowsThenShrinks)
{
    AddText(1);
    ASSERT_EQ(manager.GetFloatingTexts().size(), 1u);
    const SFloatingText& text = manager.GetFloatingTexts().front();
    EXPECT_GE(text.velocity.y, -130.0f);
    EXPECT_LE(text.velocity.y, -120.0f);
    EXPECT_GE(text.velocity.x, -130.0f);
    EXPECT_LE(text.velocity.x, 130.0f);
    // Copied by value, because text refers to the live entry and its velocity changes with every
    // update.
    const float rise = text.velocity.y;
    constexpr float kStep = 1.0f / 128.0f;
    // 500 a second over 0.25 s adds 125. A throw of -126, for example, ends at -1, and the whole
    // range of -130 to -120 ends within 5 of zero.
    Run(0.25f, kStep);
    // Gravity of 500 has turned the throw around.
    EXPECT_NEAR(manager.GetFloatingTexts().front().velocity.y, rise + 125.0f, 1e-3f);
    EXPECT_NEAR(manager.GetFloatingTexts().front().velocity.y, 0.0f, 5.0f);
    EXPECT_LT(manager.GetFloatingTexts().front().offset.y, -10.0f);
    // Ten more steps of 1/128 s make about 0.328 s in all, just past the end of the growth, so the
    // scale is read close to its peak.
    Run(10.0f * kStep, kStep);
    EXPECT_NEAR(manager.GetFloatingTexts().front().scale, 1.8f, 0.03f) << "grown by 0.8 in 0.32 s";
    Run(0.5f, kStep);
    EXPECT_NEAR(manager.GetFloatingTexts().front().scale, 1.8f - 0.75f, 0.05f) << "then shrinking by 1.5 a second";
}

TEST_F(HUDMessages, ARisingTextRisesThirtyTwoPixelsASecondAndKeepsItsScale)
{
    AddText(0);
    Run(1.0f);
    const SFloatingText& text = manager.GetFloatingTexts().front();
    EXPECT_NEAR(text.offset.y, -32.0f, 1e-3f);
    EXPECT_EQ(text.offset.x, 0.0f);
    EXPECT_EQ(text.scale, 1.0f);
    EXPECT_FALSE(text.shadow) << "the last second drops the shadow";
    // This uses up the 2 s lifetime and removes the entry, so text no longer refers to anything
    // valid and must not be read below.
    Run(1.0f);
    EXPECT_TRUE(manager.GetFloatingTexts().empty());
}

TEST_F(HUDMessages, ATextBehindTheCameraIsNotAdded)
{
    AddText(0, CVector3(10.0f, 10.0f, -1.0f));
    EXPECT_TRUE(manager.GetFloatingTexts().empty());
    // A null entity gives no position to project, and must be ignored in the same way as a point
    // the camera cannot see.
    manager.AddFloatingTextOnEntity("x", nullptr, CColor(), 1.0f, 1.0f, false, 0, false, CVector2(), 1.0f);
    EXPECT_TRUE(manager.GetFloatingTexts().empty());
}

TEST_F(HUDMessages, TextsAreDrawnWithTheirFadeBackgroundAndTheLevelsFont)
{
    manager.AddFloatingText("Medal", CVector3(100.0f, 200.0f, 0.0f), CColor(1.0f, 0.5f, 0.0f, 1.0f), 0.5f, 0.5f,
                            false, 2, true, false, CVector2(4.0f, 6.0f), 1.0f);
    // No Update runs before drawing, so the full 0.5 s of lifetime is left and the alpha comes out
    // at exactly 0.5.
    manager.Interpolate(0.0f, 1.0f);
    manager.Render(false);
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].flags, 0);
    EXPECT_EQ(canvas.texts[0].font, manager.GetFont(0));
    // The projected point plus the pixel offset: 100 + 4 across and 200 + 6 down. The background
    // is placed around this point, starting 10 pixels to its left.
    EXPECT_EQ(canvas.texts[0].position.x, 104.0f);
    EXPECT_EQ(canvas.texts[0].position.y, 206.0f);
    EXPECT_EQ(canvas.texts[0].colour.a, 0.5f) << "the alpha is the time left below 1 s";
    ASSERT_EQ(canvas.rects.size(), 1u);
    EXPECT_EQ(canvas.rects[0].corner0.x, 94.0f);
    EXPECT_EQ(canvas.rects[0].corner1.x, 104.0f + 50.0f + 16.0f);
    EXPECT_EQ(canvas.rects[0].corner1.y, 230.0f);
    EXPECT_EQ(canvas.rects[0].sourceBlend, 4);
    EXPECT_EQ(canvas.rects[0].destBlend, 5);
}

TEST_F(HUDMessages, RogueLikeLevelsDrawNoTitleAndTheSmallerFont)
{
    manager.ShowLevelTitle("The Crypt");
    Run(1.0f);
    AddText(0);
    manager.Interpolate(0.0f, 1.0f);
    Engine::CPrimitives2D* primitives = Engine::GetRasterizer()->GetPrimitives2D();
    // Empties the command buffer, so that any bytes counted after Render come from the title. The
    // floating text cannot disturb the count, as it goes to the recording canvas.
    primitives->ReleaseCommands();
    manager.Render(true);
    EXPECT_EQ(primitives->GetUsedBytes(), 0u) << "no title";
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].font, manager.GetFont(1));
    EXPECT_EQ(canvas.texts[0].flags, 4);
    // The same state drawn again with the flag off. The canvas keeps its earlier record, so this
    // pass's text is at index 1.
    manager.Render(false);
    EXPECT_GT(primitives->GetUsedBytes(), 0u) << "the title";
    EXPECT_EQ(canvas.texts[1].font, manager.GetFont(0));
    primitives->ReleaseCommands();
}

TEST_F(HUDMessages, ClearingDropsBannersAndTexts)
{
    manager.ShowStatMessage(5);
    AddText(1);
    // Both lists must be empty at once, without an Update and without the banner first going
    // through its leaving fade.
    manager.ClearMessages();
    EXPECT_TRUE(manager.GetBanners().empty());
    EXPECT_TRUE(manager.GetFloatingTexts().empty());
}

} // namespace
