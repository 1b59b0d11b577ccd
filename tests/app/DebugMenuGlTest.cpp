// The debug menu's display, open on its "[ Graphics ]" category, drawn on
// llvmpipe at 1280 x 720 by the application's 2D debug pass with the shipped
// debug font, against a golden PNG. After a deliberate change of what it
// draws, regenerate the golden once with
//   FJT_UPDATE_GOLDENS=1 build/asan/bin/app_gl_tests --gtest_filter='DebugMenuGl.*'
// look at it, and commit it.

#include "app/DbgApp.h"
#include "app/DebugPasses.h"
#include "engine/device/DbgDraw.h"
#include "engine/resources/FontManager.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
constexpr int kTolerance = 4;

class DebugMenuGl : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        factory = PipelineTest::MakeGlSystem;
        keepRenderer = true;
        CPipelineFixture::SetUp();
    }
    void TearDown() override
    {
        DestroyDbgApp();
        if (rasterizer)
            passes.Release(rasterizer);
        CPipelineFixture::TearDown();
    }
    void Press(std::int32_t key)
    {
        SInputEvent event;
        event.Set(EV_KEY_PRESSED, key, 0);
        GetDbgApp()->OnInputEvent(event);
    }

    CDebugPasses passes;
};

} // namespace

TEST_F(DebugMenuGl, TheOpenDisplayShowsTheChosenCategoryWithItsStatesAndTheChosenLine)
{
    ASSERT_TRUE(Start(kWidth, kHeight)) << "no GL 3.3 context on EGL surfaceless";
    ASSERT_TRUE(rasterizer->GetDbgDraw() && rasterizer->GetDbgDraw()->IsFontReady()) << "the shipped debug font";
    ASSERT_TRUE(CreateDebugApp(nullptr, rasterizer->GetFontManager()));
    ASSERT_NE(GetDbgApp()->GetFont(), -1);
    // Into "[ Graphics ]", one switch on, the line on the fourth entry.
    Press(CDbgApp::kToggleKey);
    Press(0x28); // Down
    Press(0x27); // Right
    Press(0x28);
    Press(0x28);
    Press(0x28);
    rasterizer->GetRenderer()->SetBloom(0);
    rasterizer->SetClearColor(CColor(0.15f, 0.2f, 0.3f, 1.0f));
    rasterizer->BeginFrame();
    passes.RenderPrimitives2D(rasterizer);
    rasterizer->EndFrame();
    rasterizer->EndScene();
    TestSupport::ExpectBackBufferMatchesGolden(*rasterizer->GetDevice(), kWidth, kHeight,
                                               FJT_SOURCE_DIR "/tests/app/golden/DebugMenu.png", kTolerance,
                                               "DebugMenu");
}
