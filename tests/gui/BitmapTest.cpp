// Bitmaps: their texture, sizing, drawing and update timelines.

#include "engine/device/Rasterizer.h"
#include "engine/device/TextureFormat.h"
#include "engine/draw2d/Commands2D.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/resources/TextureManager.h"
#include "gui/controls/Bitmap.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using GUI::CBitmap;

namespace {

class GUIBitmap : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager.Init());
        const std::vector<std::uint32_t> pixels(16 * 8, 0xffffffffu);
        picture = textures->CreateTextureFromData("Test/Picture", pixels.data(), 16, 8, Engine::TEXFMT_A8R8G8B8);
        ASSERT_NE(picture, -1);
    }
    void TearDown() override
    {
        if (bitmap)
            bitmap->Release();
        if (Engine::CPrimitives2D* primitives = rasterizer->GetPrimitives2D())
            primitives->ReleaseCommands();
        if (picture != -1)
            textures->Release(picture);
        ManagerFixture::TearDown();
    }
    CBitmap* Build(const std::string& keys)
    {
        if (bitmap)
            bitmap->Release();
        GUI::CControl* control = GUITest::BuildTree(manager, "*TYPE \"BITMAP\" *NAME \"Bitmap\" " + keys + "\n");
        bitmap = dynamic_cast<CBitmap*>(control);
        if (!bitmap && control)
            control->Release();
        return bitmap;
    }
    void Run(float seconds, float dt)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            bitmap->Update(dt);
    }

    std::int32_t picture = -1;
    CBitmap* bitmap = nullptr;
};

} // namespace

TEST_F(GUIBitmap, TexturesByNameAndHandleWithAutoSize)
{
    ASSERT_NE(Build("*SIZE_X -1 *SIZE_Y 30"), nullptr);
    // Without a texture an auto size fills the screen.
    EXPECT_EQ(bitmap->GetSize().x, 1280.0f);
    EXPECT_EQ(bitmap->GetSize().y, 30.0f);

    bitmap->SetTextureId(picture);
    EXPECT_EQ(bitmap->GetTexture(), picture);
    EXPECT_EQ(bitmap->GetSize().x, 16.0f);
    EXPECT_TRUE(bitmap->GetTextureName().empty());

    EXPECT_TRUE(bitmap->SetTexture("Test/Picture"));
    EXPECT_EQ(bitmap->GetTextureName(), "Test/Picture");
    const std::int32_t held = bitmap->GetTexture();
    // The same name again changes nothing.
    EXPECT_TRUE(bitmap->SetTexture("Test/Picture"));
    EXPECT_EQ(bitmap->GetTexture(), held);

    EXPECT_FALSE(bitmap->SetTexture("Textures/Missing.tex"));
    EXPECT_EQ(bitmap->GetTexture(), -1);
    EXPECT_TRUE(bitmap->GetTextureName().empty());
    EXPECT_EQ(bitmap->GetSize().x, 1280.0f);

    // The bitmap's references are all given back.
    bitmap->SetTextureId(picture);
    bitmap->Release();
    bitmap = nullptr;
    EXPECT_EQ(textures->Release(picture), 0);
    picture = -1;
}

TEST_F(GUIBitmap, DrawsARectangleWithoutATextureAndASpriteWithOne)
{
    Engine::CPrimitives2D* primitives = rasterizer->GetPrimitives2D();
    ASSERT_NE(primitives, nullptr);
    ASSERT_NE(Build("*POS_X 10 *POS_Y 20 *SIZE_X 40 *SIZE_Y 30 *COLOR_G 0"), nullptr);
    bitmap->Render();
    bitmap->SetTextureId(picture);
    bitmap->Render();
    const std::vector<Draw2DTest::SRecord> records = Draw2DTest::Records(*primitives);
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[0].header.type, static_cast<std::uint32_t>(Engine::COMMAND_2D_RECT));
    Engine::S2DRectCommand rect;
    Engine::Read2DCommand(records[0].payload, rect);
    EXPECT_EQ(rect.centreX, 30.0f);
    EXPECT_EQ(rect.centreY, 35.0f);
    EXPECT_EQ(rect.width, 40.0f);
    EXPECT_EQ(rect.color, 0xffff00ffu);
    ASSERT_EQ(records[1].header.type, static_cast<std::uint32_t>(Engine::COMMAND_2D_SPRITE));
    Engine::S2DSpriteCommand sprite;
    Engine::Read2DCommand(records[1].payload, sprite);
    EXPECT_EQ(sprite.texture, picture);
    EXPECT_EQ(sprite.centreX, 30.0f);
    EXPECT_EQ(sprite.height, 30.0f);
}

TEST_F(GUIBitmap, APulseGrowsFadesAndEndsHidden)
{
    ASSERT_NE(Build("*BLINK 1 *TEXTURE_ROTATION_SPEED 90"), nullptr);
    EXPECT_FALSE(bitmap->IsVisible());
    bitmap->Update(0.5f);
    EXPECT_EQ(bitmap->GetTextureAngle(), 45.0f);
    bitmap->StartPulse();
    EXPECT_EQ(bitmap->GetFader(), 0.0f);
    EXPECT_TRUE(bitmap->GetFlags() & GUI::CONTROL_VISIBLE);
    Run(0.3f, 0.05f);
    EXPECT_TRUE(bitmap->IsVisible());
    EXPECT_TRUE(bitmap->IsPulsing());
    EXPECT_EQ(bitmap->GetFadeState(), 1);
    // The spin turns once more in the pulse's first update, then stops.
    EXPECT_EQ(bitmap->GetTextureAngle(), 49.5f);
    Run(0.1f, 0.05f);
    EXPECT_EQ(bitmap->GetFadeState(), 2);
    Run(0.35f, 0.05f);
    EXPECT_FALSE(bitmap->IsPulsing());
    EXPECT_FALSE(bitmap->IsVisible());
    EXPECT_NEAR(bitmap->GetTargetState().scale.x, 1.35f, 0.03f);
}

TEST_F(GUIBitmap, SpinWrapsAndWobbleFollowsTheFrameTime)
{
    ASSERT_NE(Build("*TEXTURE_ROTATION_SPEED -100 *POS_X 50 *OSCILLATE_X_FREQ 2 *OSCILLATE_X_MAG 10"), nullptr);
    bitmap->Update(1.0f);
    EXPECT_NEAR(bitmap->GetTextureAngle(), 260.0f, 1e-3f);
    for (int step = 0; step < 3; ++step)
        bitmap->Update(1.0f);
    EXPECT_NEAR(bitmap->GetTextureAngle(), 320.0f, 1e-3f);
    // Phase 4 s: 10 * sin(4 * 2 * 1).
    EXPECT_NEAR(bitmap->GetTargetState().position.x, 50.0f + 10.0f * std::sin(8.0f), 1e-3f);
    bitmap->Update(0.5f);
    EXPECT_NEAR(bitmap->GetTargetState().position.x, 50.0f + 10.0f * std::sin(4.5f * 2.0f * 0.5f), 1e-3f);
}

TEST_F(GUIBitmap, OscillatingAlphaIsVisibleAboutHalfTheTime)
{
    ASSERT_NE(Build("*ANIM_OSCILLATE_ALPHA 1"), nullptr);
    int visible = 0;
    constexpr int kSteps = 6283; // ten turns of the sine at 0.01 s
    for (int step = 0; step < kSteps; ++step) {
        bitmap->Update(0.01f);
        const float alpha = bitmap->GetTargetState().colour.a;
        EXPECT_LE(alpha, 1.0f);
        if (alpha > 0.0f)
            ++visible;
    }
    EXPECT_NEAR(static_cast<double>(visible) / kSteps, 0.5, 0.02);
}

TEST_F(GUIBitmap, WithoutADefinitionTheUpdateDoesNothingOfItsOwn)
{
    bitmap = new CBitmap(&manager);
    bitmap->StartPulse();
    bitmap->Update(1.0f);
    EXPECT_TRUE(bitmap->IsPulsing());
    EXPECT_EQ(bitmap->GetTargetState().scale.x, 1.0f);
}
