// Control wrappers: the mirrored tree found level by level, the per-frame
// calls that only a top-level wrapper passes on, and wrappers moved in and
// out of a tree with their hold on the control.

#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace GUI;
using GUITest::CProbe;

namespace {

class GUIWrappers : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // A holds B, and C stands beside A. That gives one child at the second level and one
        // without children for the tests below.
        WritePack({{"GUI/Deep.gui", "*NAME \"Top\" *CHILDREN { { *NAME \"A\" *CHILDREN { { *NAME \"B\" } } } "
                                    "{ *NAME \"C\" } }\n"}});
        ASSERT_TRUE(manager.Init());
    }
    // Compares whole log entries, so updates of a probe whose name merely starts with this one are
    // not counted.
    int Updates(const std::string& name) const
    {
        return static_cast<int>(std::count(log.begin(), log.end(), "update:" + name));
    }
    std::vector<std::string> log;
};

} // namespace

TEST_F(GUIWrappers, FindChildLooksOneLevelDown)
{
    std::unique_ptr<CGUIControlWrapper> top(manager.LoadGUI("GUI/Deep.gui"));
    ASSERT_NE(top, nullptr);
    // B lies two levels below the top, so it is found from A but not from here.
    EXPECT_EQ(top->FindChild("B"), nullptr);
    EXPECT_EQ(top->FindChild("Missing"), nullptr);
    CGUIControlWrapper* a = top->FindChild("A");
    ASSERT_NE(a, nullptr);
    CGUIControlWrapper* b = a->FindChild("B");
    ASSERT_NE(b, nullptr);
    // Both ways down the tree, through wrappers and through controls, must end at the same
    // control.
    EXPECT_EQ(b->GetControl(), top->GetControl()->FindChild("A")->FindChild("B"));
    EXPECT_EQ(b->GetParent(), a);
    // Child wrappers hold no reference: the tree's only one is the top's.
    EXPECT_EQ(b->GetControl()->GetRefCount(), 1);
    EXPECT_EQ(top->GetControl()->GetRefCount(), 1);
}

TEST_F(GUIWrappers, OnlyTheTopLevelWrapperDrivesTheTreeEachFrame)
{
    std::unique_ptr<CGUIControlWrapper> top(manager.CreateWrappedControl(CONTROL_TYPE_NULL));
    ASSERT_NE(top, nullptr);
    CProbe* part = GUITest::AddProbe(*top->GetControl(), "Part", CVector2(), CVector2(10, 10), 0, &log);
    // A new probe starts with a reference held by its creator. Once the tree has taken it in, that
    // reference is released, and Loose lives on through its parent.
    auto* loose = new CProbe(&manager, "Loose", &log);
    top->AddChildControl(loose);
    loose->Release();
    // Controls added later are not mirrored; a tree wrapped now is.
    EXPECT_EQ(top->FindChild("Part"), nullptr);
    // Built with a null parent, this wrapper counts as top-level although its control has a
    // parent, so its Update reaches Part.
    std::unique_ptr<CGUIControlWrapper> again(new CGUIControlWrapper(part, nullptr));
    again->Update(0.1f);
    again->Interpolate(0.1f, 0.5f);
    EXPECT_EQ(Updates("Part"), 1);
    manager.RemoveWrapper(again.get());
    again.reset();

    std::unique_ptr<CGUIControlWrapper> deep(manager.LoadGUI("GUI/Deep.gui"));
    ASSERT_NE(deep, nullptr);
    CGUIControlWrapper* a = deep->FindChild("A");
    // A has a parent wrapper, so the Update, Render and Interpolate called on it below do nothing.
    // Its control stays at 5 after its own Interpolate and reaches 9 when the top wrapper
    // interpolates. The setters, by contrast, act on any wrapper.
    a->SetPositionImmediate(CVector2(5, 5));
    a->Update(1.0f);
    a->Render();
    a->SetPosition(CVector2(9, 9));
    a->Interpolate(1.0f, 1.0f);
    EXPECT_EQ(a->GetControl()->GetPosition().x, 5.0f);
    deep->Interpolate(1.0f, 1.0f);
    EXPECT_EQ(a->GetControl()->GetPosition().x, 9.0f);

    // Drops the entry left by the separate wrapper's Update, so the counts that follow come from
    // the top wrapper alone.
    log.clear();
    top->Update(0.1f);
    EXPECT_EQ(Updates("Part"), 1);
    EXPECT_EQ(Updates("Loose"), 1);
    top->Render();
    EXPECT_EQ(std::count(log.begin(), log.end(), "render:Part"), 1);
}

TEST_F(GUIWrappers, AnAdoptedWrapperLeavesTheListAndComesBackWhenRemoved)
{
    std::unique_ptr<CGUIControlWrapper> parent(manager.LoadGUI("GUI/Deep.gui"));
    // A plain pointer, because the parent takes ownership on AddChild; a smart pointer here would
    // delete the wrapper a second time.
    auto* child = manager.CreateWrappedControl(CONTROL_TYPE_NULL);
    ASSERT_TRUE(parent && child);
    ASSERT_TRUE(child->SetName("Adopted"));
    CControl* control = child->GetControl();
    control->AddRef(); // the test's own, to watch the count
    EXPECT_EQ(manager.GetWrapperCount(), 2u);

    parent->AddChild(child);
    EXPECT_EQ(manager.GetWrapperCount(), 1u);
    EXPECT_EQ(parent->FindChild("Adopted"), child);
    EXPECT_EQ(control->GetParent(), parent->GetControl());
    // The three references are the test's own, the one held by the adopted wrapper, and the parent
    // control's. Removing the child takes away the last of these, which leaves 2.
    EXPECT_EQ(control->GetRefCount(), 3);

    parent->RemoveChild(child);
    EXPECT_EQ(manager.GetWrapperCount(), 2u);
    EXPECT_EQ(parent->FindChild("Adopted"), nullptr);
    EXPECT_EQ(control->GetParent(), nullptr);
    EXPECT_EQ(control->GetRefCount(), 2);

    // Adopted again, it goes with its new parent and gives back its hold.
    parent->AddChild(child);
    // Destroying the parent deletes the adopted wrapper too, so child must not be used after this.
    // What remains is the test's own reference, released at the end.
    parent.reset();
    EXPECT_EQ(manager.GetWrapperCount(), 0u);
    EXPECT_EQ(control->GetRefCount(), 1);
    control->Release();
}

TEST_F(GUIWrappers, ARemovedChildOfTheLayoutBecomesATopLevelWrapperHoldingItsControl)
{
    std::unique_ptr<CGUIControlWrapper> top(manager.LoadGUI("GUI/Deep.gui"));
    ASSERT_NE(top, nullptr);
    // Until RemoveChild runs, the top wrapper still owns C as well, so the two lines belong
    // together. After it, this pointer is the sole owner.
    std::unique_ptr<CGUIControlWrapper> c(top->FindChild("C"));
    top->RemoveChild(c.get());
    EXPECT_EQ(top->FindChild("C"), nullptr);
    EXPECT_EQ(c->GetParent(), nullptr);
    // The tree gave up its reference and the wrapper took one of its own, so the count is 1 again
    // but has another holder.
    EXPECT_EQ(c->GetControl()->GetRefCount(), 1);
    EXPECT_EQ(manager.GetWrapperCount(), 2u);
    // Forwarders reach the control.
    c->SetVisible(false);
    EXPECT_FALSE(c->GetControl()->IsVisible());
    c->SetSizeImmediate(CVector2(4, 6));
    // With no parent left, nothing scales or shifts C, and its absolute size is the one just set.
    EXPECT_EQ(c->GetAbsoluteSize().y, 6.0f);
    c.reset();
    EXPECT_EQ(manager.GetWrapperCount(), 1u);
}
