// Progress bars: clamping, the running shown value and the fill's width.

#include "gui/controls/ProgressBar.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>

using GUI::CProgressBar;

namespace {

// Takes a progress bar through building, setting and updating, and compares its target value, its
// shown value and the width of its fill. SetValue moves the shown value at once, while SetPercent
// moves only the target and leaves Update to run the shown value towards it. The fill below is 200
// wide, so each percent is worth 2 units of width.
constexpr const char* kParts = "*BACKGROUND { *NAME \"Back\" *SIZE_X 210 *SIZE_Y 20 } "
                               "*BAR { *NAME \"Fill\" *SIZE_X 200 *SIZE_Y 10 }";

class GUIProgressBar : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (bar)
            bar->Release();
    }
    CProgressBar* Build(const std::string& keys)
    {
        // The fixture owns one bar at a time, so a second Build in the same test releases the
        // first and makes pointers to its parts stale.
        if (bar)
            bar->Release();
        GUI::CControl* control = GUITest::BuildTree(manager, "*TYPE \"PROGRESS_BAR\" *NAME \"Bar\" " + keys + "\n");
        bar = dynamic_cast<CProgressBar*>(control);
        // TearDown sees only the bar, so a control of another kind has to be released here.
        if (!bar && control)
            control->Release();
        return bar;
    }
    float FillWidth() const { return bar->GetFill()->GetTargetState().size.x; }

    GUI::CGUIManager manager;
    CProgressBar* bar = nullptr;
};

} // namespace

TEST_F(GUIProgressBar, PartsAreChildrenBackgroundFirstAndTakeNoInput)
{
    ASSERT_NE(Build(kParts), nullptr);
    ASSERT_NE(bar->GetBackground(), nullptr);
    ASSERT_NE(bar->GetFill(), nullptr);
    EXPECT_EQ(bar->GetFill()->GetParent(), bar);
    EXPECT_EQ(bar->GetBackground()->GetParent(), bar);
    EXPECT_FALSE(bar->GetFill()->AcceptsInput());
    EXPECT_FALSE(bar->GetBackground()->AcceptsInput());
    // The full size comes from the fill's 200, not from the background's 210, and a new bar starts
    // at 100 percent.
    EXPECT_EQ(bar->GetFullSize().x, 200.0f);
    EXPECT_EQ(bar->GetValue(), 100.0f);
}

TEST_F(GUIProgressBar, ValuesAreClampedAndSetValueJumps)
{
    ASSERT_NE(Build(kParts), nullptr);
    struct SCase {
        float percent;
        float value;
    };
    // 150 is cut to 100 and gives a width of 200, -5 is raised to 0, and 25 passes through and
    // gives 50.
    for (const SCase& c : {SCase{150.0f, 100.0f}, SCase{-5.0f, 0.0f}, SCase{25.0f, 25.0f}}) {
        bar->SetValue(c.percent);
        EXPECT_EQ(bar->GetShownValue(), c.value) << c.percent;
        EXPECT_EQ(bar->GetFill()->GetSize().x, 2.0f * c.value) << c.percent;
        EXPECT_EQ(bar->GetFill()->GetSize().y, 10.0f) << c.percent;
        bar->SetPercent(c.percent);
        EXPECT_EQ(bar->GetValue(), c.value) << c.percent;
    }
}

TEST_F(GUIProgressBar, ShownValueRunsAtTheRate)
{
    ASSERT_NE(Build(kParts), nullptr);
    bar->SetPercent(0.0f);
    bar->Update(0.25f);
    // A quarter second takes the shown value from 100 to 50, so the default rate is 200 percent a
    // second.
    EXPECT_EQ(bar->GetShownValue(), 50.0f);
    EXPECT_EQ(FillWidth(), 100.0f);
    bar->Update(0.25f);
    bar->Update(0.25f); // never beyond the value
    EXPECT_EQ(bar->GetShownValue(), 0.0f);
    EXPECT_EQ(FillWidth(), 0.0f);
    EXPECT_EQ(bar->GetFill()->GetTargetState().size.y, 10.0f);

    ASSERT_NE(Build(std::string(kParts) + " *INTERP_PERCENT_VALUE 10"), nullptr);
    bar->SetValue(0.0f);
    bar->SetPercent(30.0f);
    bar->Update(1.0f);
    // At 10 percent a second, one second covers 10 of the 30.
    EXPECT_EQ(bar->GetShownValue(), 10.0f);
}

TEST_F(GUIProgressBar, ADisabledBarFreezesAndABarWithoutFillKeepsItsValue)
{
    ASSERT_NE(Build(std::string(kParts) + " *ENABLE 0"), nullptr);
    bar->SetPercent(0.0f);
    bar->Update(1.0f);
    // The target is 0 by now, but a disabled bar does not run towards it.
    EXPECT_EQ(bar->GetShownValue(), 100.0f);
    EXPECT_EQ(FillWidth(), 200.0f);

    ASSERT_NE(Build("*BACKGROUND { *NAME \"Back\" *SIZE_X 210 *SIZE_Y 20 }"), nullptr);
    EXPECT_EQ(bar->GetFill(), nullptr);
    bar->SetPercent(40.0f);
    bar->Update(1.0f);
    EXPECT_EQ(bar->GetValue(), 40.0f);
    // The target is accepted without a fill, but the shown value stays where it started.
    EXPECT_EQ(bar->GetShownValue(), 100.0f);
}
