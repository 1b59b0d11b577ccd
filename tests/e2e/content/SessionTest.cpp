// The game's own session on the built content: what its services wired
// together, read from the running application.

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"

#include "app/DbgApp.h"
#include "app/PreloadList.h"
#include "engine/resources/FontManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

const char* const kWindowed = "*FULLSCREEN 0\n*WIDTH 640\n*HEIGHT 360\n*VSYNC 0\n";

using RunningSession = ContentTest::CScratchTest;

} // namespace

TEST_F(RunningSession, PreloadsThroughTheEngineManagersAndHoldsTheDebugFont)
{
    ContentTest::CGameHarness game(scratch, kWindowed);
    ASSERT_EQ(game.GetFailure(), "");
    ASSERT_TRUE(game.RunFrame(1.0f / 60.0f));
    Engine::CFontManager* fonts = Engine::GetRasterizer()->GetFontManager();
    ASSERT_TRUE(fonts);
    const std::int32_t font = fonts->Find(CDbgApp::kFontName, 0);
    ASSERT_NE(font, -1);

    // "PreloadPhase1.def" names the debug font; every entry the shipped lists name is held.
    const CPreloadList* phase1 = GetMainApp().GetPreloadList(0);
    const CPreloadList* phase2 = GetMainApp().GetPreloadList(1);
    ASSERT_TRUE(phase1 && phase2);
    EXPECT_EQ(phase1->GetFonts(0), std::vector<std::int32_t>{font});
    EXPECT_EQ(phase1->GetSkipped(0), 0u);
    EXPECT_EQ(phase2->GetSkipped(1), 0u);

    ASSERT_TRUE(GetDbgApp());
    ASSERT_TRUE(GetDebugOverlay());
    EXPECT_EQ(GetDbgApp()->GetFont(), font);
    EXPECT_EQ(GetDebugOverlay()->GetFont(), font);
}
