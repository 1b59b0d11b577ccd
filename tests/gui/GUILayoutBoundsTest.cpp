// Layout files nested past what the definition parser reads, loaded by
// name as the game loads them, and the deepest one that fits.

#include "gui/Control.h"
#include "gui/ControlFactory.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

class GUILayoutBounds : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager.Init());
    }
};

// Controls nested the given number of levels through their CHILDREN blocks:
// two blocks a level.
std::string NestedLayout(int levels)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(levels) * 36 + 16);
    for (int i = 0; i < levels; ++i)
        text += "*NAME \"L" + std::to_string(i) + "\" *CHILDREN {\n{\n";
    text += "*NAME \"Leaf\"\n";
    for (int i = 0; i < levels; ++i)
        text += "}\n}\n";
    return text;
}

} // namespace

TEST_F(GUILayoutBounds, ALayoutNestedPastTheBoundIsRefusedWithOneLine)
{
    // 40,000 levels, about 1.4 MB.
    WritePack({{"GUI/Deep.gui", NestedLayout(40000)}});
    testing::internal::CaptureStderr();
    std::unique_ptr<GUI::CGUIControlWrapper> deep(manager.LoadGUI("GUI/Deep.gui"));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(deep, nullptr);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    // The brace past the bound opens line 257.
    EXPECT_NE(printed.find("\"GUI/Deep.gui\": blocks nested deeper than 256; the file is refused at line 257"),
              std::string::npos)
        << printed;
}

TEST_F(GUILayoutBounds, TheDeepestLayoutThatFitsBuildsItsControls)
{
    // 128 controls take the file to the bound; the control tree keeps its
    // own cut below that.
    WritePack({{"GUI/Deepest.gui", NestedLayout(128)}});
    std::unique_ptr<GUI::CGUIControlWrapper> top(manager.LoadGUI("GUI/Deepest.gui"));
    ASSERT_NE(top, nullptr);
    std::uint32_t depth = 0;
    for (const GUI::CControl* at = top->GetControl(); at; at = at->GetChildren().empty() ? nullptr : at->GetChildren().begin()->second)
        ++depth;
    EXPECT_EQ(depth, GUI::kMaxControlTreeDepth);
    top->GetControl()->Update(1.0f / 30.0f);
}
