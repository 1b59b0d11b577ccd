// The control base: anchors under rotation and scale, the absolute state
// through the tree, fades, colour inheritance, priority order, visibility
// and enabling, slides, interpolation and snap, resolution changes, property
// blocks, and the name-keyed children.

#include "gui/Control.h"
#include "gui/ControlDef.h"
#include "gui/GUIManager.h"
#include "gui/NullControl.h"
#include "tests/core/defs/DefTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace GUI;

namespace {

// Absolute, not relative: neighbouring floats near 400 are about 3e-5 apart, so rotated screen
// positions have only a few rounding steps of slack.
constexpr float kTolerance = 1e-4f;

// Counts its updates; can be selected as the input dispatch would.
class CProbe : public CNullControl {
public:
    CProbe(CGUIManager* manager, const std::string& controlName) : CNullControl(manager) { SetName(controlName); }
    void Update(float dt) override
    {
        // Counted before the base class runs, so the number shows that Update reached this
        // control, whether or not it then goes on to the children.
        ++updates;
        CNullControl::Update(dt);
    }
    void Select(bool selected)
    {
        // Changing the flag does not refresh colours that were already read, so the cached colours
        // of this control and the tree below it are invalidated as well.
        SetFlag(CONTROL_SELECTED, selected);
        InvalidateColorTree();
    }
    int updates = 0;
};

// Holds one manager and the references to top-level controls. Controls keep a pointer to the
// manager, so they are released in TearDown, before the members of the fixture are destroyed.
// Children made with Child are not listed in owned; they live as long as their parent or an extra
// AddRef holds them.
class GUIControl : public ::testing::Test {
protected:
    // The expected screen positions and scales below are worked out from 800 x 600; a test that
    // sets another resolution must also derive its numbers from that one.
    void SetUp() override { ASSERT_TRUE(manager.SetResolution(800, 600)); }
    void TearDown() override
    {
        for (CControl* control : owned)
            control->Release();
    }
    // A top-level control released at the end of the test.
    CProbe* Make(const std::string& name)
    {
        // A new control starts with one reference, and owned takes it over. The caller gets a
        // borrowed pointer and must not release it. Top-level names may repeat, as the loops that
        // make a "P" for each case do.
        auto* control = new CProbe(&manager, name);
        owned.push_back(control);
        return control;
    }
    // A child held by its parent only.
    CProbe* Child(CControl* parent, const std::string& name)
    {
        auto* child = new CProbe(&manager, name);
        EXPECT_TRUE(parent->AddChild(child));
        // AddChild took a reference of its own, so dropping the one from new leaves the count at
        // 1. Removing the child from its parent therefore destroys it unless the test called
        // AddRef first.
        child->Release();
        return child;
    }
    // A tree from layout text released at the end of the test.
    CControl* Build(const std::string& text)
    {
        // A failed build gives null, which is kept out of owned because TearDown calls Release on
        // each entry without a check. Callers assert on the result before using it.
        CControl* control = GUITest::BuildTree(manager, text);
        if (control)
            owned.push_back(control);
        return control;
    }

    CGUIManager manager;
    std::vector<CControl*> owned;
};

void ExpectNear(const CVector2& actual, const CVector2& expected, const std::string& label)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << label;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << label;
}

std::vector<std::string> Names(const std::vector<CControl*>& controls)
{
    std::vector<std::string> names;
    for (const CControl* control : controls)
        names.push_back(control->GetName());
    return names;
}

} // namespace

// Checks the two free functions without a manager. For BOTTOM_RIGHT at 90 degrees the offset (200,
// 50) turns into (-50, 200), and added to the origin (10, 20) that gives (-40, 220).
TEST(GUIAnchors, EveryAnchorUnderRotationAndScaleAndItsInverse)
{
    const CVector2 origin(10, 20);
    const CVector2 size(100, 50);
    const CVector2 scale(2, 1);
    // Extent (200, 50). At 90 degrees the x side runs down the screen and the y side to the left.
    struct SCase {
        std::int32_t anchor;
        CVector2 flat;
        CVector2 turned;
    };
    // The last two rows use values that match no named anchor; they must give the same result as
    // TOP_LEFT, with no offset at any rotation.
    const SCase cases[] = {
        {TOP_LEFT, {10, 20}, {10, 20}},        {TOP_CENTER, {110, 20}, {10, 120}},
        {TOP_RIGHT, {210, 20}, {10, 220}},     {CENTER_LEFT, {10, 45}, {-15, 20}},
        {CENTER, {110, 45}, {-15, 120}},       {CENTER_RIGHT, {210, 45}, {-15, 220}},
        {BOTTOM_LEFT, {10, 70}, {-40, 20}},    {BOTTOM_CENTER, {110, 70}, {-40, 120}},
        {BOTTOM_RIGHT, {210, 70}, {-40, 220}}, {9, {10, 20}, {10, 20}},
        {-1, {10, 20}, {10, 20}},
    };
    for (const SCase& c : cases) {
        const std::string label = "anchor " + std::to_string(c.anchor);
        ExpectNear(ComputeAnchoredPosition(c.anchor, origin, 0, size, scale), c.flat, label);
        ExpectNear(ComputeAnchoredPosition(c.anchor, origin, 90, size, scale), c.turned, label + " at 90");
        // The expected forward result is the input here, so both directions are tied to the same
        // table and a shared error in them cannot cancel out.
        ExpectNear(ComputePivotOrigin(c.anchor, c.flat, 0, size, scale), origin, label + " inverse");
        ExpectNear(ComputePivotOrigin(c.anchor, c.turned, 90, size, scale), origin, label + " inverse at 90");
    }
    // The inverse counts a negative (auto) size as 0; the forward form does not.
    ExpectNear(ComputePivotOrigin(BOTTOM_RIGHT, origin, 0, CVector2(-1, 50), scale), CVector2(10, -30), "auto");
    // Size -1 times scale 2 moves x from 10 to 8, and y is 20 + 50 = 70. In the inverse above, x
    // stays 10 and y is 20 - 50 = -30.
    ExpectNear(ComputeAnchoredPosition(BOTTOM_RIGHT, origin, 0, CVector2(-1, 50), scale), CVector2(8, 70), "auto");
}

// The absolute position is the child's own top-left corner: the parent's anchor point, plus the
// position scaled and turned with the parent, minus the child's pivot offset turned the same way.
TEST_F(GUIControl, ChildrenArePlacedAlongTheParentsTurnedAndScaledAxes)
{
    struct SCase {
        const char* label;
        float parentRotation;
        CVector2 parentScale;
        EGUIAnchor parentPivot;
        EGUIAnchor pivot;
        CVector2 position;
        CVector2 expected;
    };
    // The parent's top-left corner is at (100, 100), its size (40, 20); the child's size (10, 4).
    const SCase cases[] = {
        {"flat, from the bottom right", 0, {1, 1}, BOTTOM_RIGHT, TOP_LEFT, {5, 5}, {145, 125}},
        {"turned, x goes down", 90, {2, 3}, TOP_LEFT, TOP_LEFT, {10, 0}, {100, 120}},
        {"turned, y goes left", 90, {2, 3}, TOP_LEFT, TOP_LEFT, {0, 10}, {70, 100}},
        {"turned, from the bottom right", 90, {2, 3}, BOTTOM_RIGHT, TOP_LEFT, {0, 0}, {40, 180}},
        {"turned, centred pivot", 90, {1, 1}, TOP_LEFT, CENTER, {0, 0}, {102, 95}},
    };
    for (const SCase& c : cases) {
        CProbe* parent = Make("P");
        parent->SetPositionImmediate(CVector2(100, 100));
        parent->SetSizeImmediate(CVector2(40, 20));
        parent->SetRotationImmediate(c.parentRotation);
        parent->SetScaleImmediate(c.parentScale);
        CProbe* child = Child(parent, "C");
        child->SetSizeImmediate(CVector2(10, 4));
        child->SetParentPivot(c.parentPivot);
        child->SetPivot(c.pivot);
        child->SetPositionImmediate(c.position);
        ExpectNear(child->GetAbsolutePosition(), c.expected, c.label);
        EXPECT_NEAR(child->GetAbsoluteRotation(), c.parentRotation, kTolerance) << c.label;
        ExpectNear(child->GetAbsoluteScale(), c.parentScale, c.label);
        ExpectNear(child->GetAbsoluteSize(), CVector2(10 * c.parentScale.x, 4 * c.parentScale.y), c.label);
    }
}

TEST_F(GUIControl, TopLevelControlsAnchorOnTheScreenAndFollowChangesOfTheirParents)
{
    CProbe* top = Make("Top");
    top->SetParentPivot(CENTER);
    top->SetPivot(CENTER);
    top->SetSizeImmediate(CVector2(100, 50));
    // Without a parent the screen serves as the parent's rectangle: 800 / 2 - 100 / 2 = 350 and
    // 600 / 2 - 50 / 2 = 275.
    ExpectNear(top->GetAbsolutePosition(), CVector2(350, 275), "centred on 800 x 600");
    // A negative (auto) size draws as nothing, whatever the scale.
    CProbe* child = Child(top, "C");
    // The width multiplies through both scales, 10 * 3 * 2 = 60, while the height of -1 must come
    // out as 0 and not as -6.
    child->SetSizeImmediate(CVector2(10, -1));
    top->SetScaleImmediate(CVector2(3, 3));
    child->SetScaleImmediate(CVector2(2, 2));
    ExpectNear(child->GetAbsoluteSize(), CVector2(60, 0), "auto height");
    // The cached transform follows a move of the parent.
    const CVector2 before = child->GetAbsolutePosition();
    // The read just above filled the child's cached transform. If the parent's setter did not
    // invalidate the children, the next read would return the old position.
    top->SetPositionImmediate(CVector2(10, 0));
    ExpectNear(child->GetAbsolutePosition(), before + CVector2(10, 0), "moved with the parent");
}

TEST_F(GUIControl, FadesStepTowardTheirTargetAndStopThere)
{
    CProbe* control = Make("F");
    // A duration of 0 applies the target at once and leaves no fade running, so no Update is
    // needed and nothing is divided by the duration in a later step.
    control->FadeTo(0.5f, 0.0f);
    EXPECT_EQ(control->GetFader(), 0.5f);
    EXPECT_EQ(control->GetFadeState(), 0);

    // Starts the timed fade from a known 0; the steps below count on a rate of 1 / 2 s = 0.5 per
    // second.
    control->SetFaderImmediate(0.0f);
    control->FadeTo(1.0f, 2.0f);
    EXPECT_EQ(control->GetFadeState(), 1);
    struct SStep {
        float dt;
        float fader;
        std::int32_t state;
    };
    // One second gives 0.5 and another half second 0.75. The third step would reach 1.25, so it is
    // cut to 1 and the state falls back to 0. The fourth shows that a finished fade no longer
    // moves.
    for (const SStep& step : {SStep{1.0f, 0.5f, 1}, SStep{0.5f, 0.75f, 1}, SStep{1.0f, 1.0f, 0}, SStep{1.0f, 1.0f, 0}}) {
        control->Update(step.dt);
        EXPECT_FLOAT_EQ(control->GetFader(), step.fader);
        EXPECT_EQ(control->GetFadeState(), step.state);
    }
    // State 2 is a fade downward, as 1 is one upward and 0 none. From 1 over half a second the
    // rate is 2 per second, so 0.25 s takes off 0.5, and the next step is held at 0.
    control->FadeOut(0.5f);
    EXPECT_EQ(control->GetFadeState(), 2);
    control->Update(0.25f);
    EXPECT_FLOAT_EQ(control->GetFader(), 0.5f);
    control->Update(1.0f);
    EXPECT_EQ(control->GetFader(), 0.0f);
    EXPECT_EQ(control->GetFadeState(), 0);
    // Already there: nothing to do.
    control->FadeTo(0.0f, 3.0f);
    EXPECT_EQ(control->GetFadeState(), 0);
    // A fading parent dims its child at every step.
    CProbe* parent = Make("Parent");
    CProbe* child = Child(parent, "Child");
    // This read also caches the child's colour, so the 0.75 below proves that a fade step of the
    // parent invalidates it. The child itself is not faded.
    EXPECT_FLOAT_EQ(child->GetAbsoluteColor().a, 1.0f);
    parent->FadeTo(0.0f, 1.0f);
    parent->Update(0.25f);
    EXPECT_FLOAT_EQ(child->GetAbsoluteColor().a, 0.75f);
}

TEST_F(GUIControl, ColoursMultiplyDownTheTreeUnlessOnlyAlphaIsInherited)
{
    CControl* root = Build(R"(
*NAME "Root" *COLOR_R 0.5 *COLOR_A 0.5 *FADER 0.5
*CHILDREN {
    { *NAME "Plain" *COLOR_G 0.5 }
    { *NAME "OwnColour" *COLOR_G 0.5 *IGNORE_PARENT_COLOR 1 *CHILDREN { { *NAME "Below" } } }
    { *NAME "Selectable" *SELECTED_COLOR_B 0.25 }
}
)");
    ASSERT_NE(root, nullptr);
    struct SCase {
        const char* name;
        CColor expected;
    };
    // Alpha takes in both the root's colour and its fader, 0.5 * 0.5 = 0.25, and reaches OwnColour
    // too, whose red stays 1 because only the colour channels are cut off. Selectable keeps blue
    // at 1 since it is not selected.
    const SCase cases[] = {
        {"Plain", {0.5f, 0.5f, 1.0f, 0.25f}},
        {"OwnColour", {1.0f, 0.5f, 1.0f, 0.25f}},
        {"Selectable", {0.5f, 1.0f, 1.0f, 0.25f}},
    };
    for (const SCase& c : cases) {
        CControl* child = root->FindChild(c.name);
        ASSERT_NE(child, nullptr) << c.name;
        const CColor& colour = child->GetAbsoluteColor();
        EXPECT_FLOAT_EQ(colour.r, c.expected.r) << c.name;
        EXPECT_FLOAT_EQ(colour.g, c.expected.g) << c.name;
        EXPECT_FLOAT_EQ(colour.b, c.expected.b) << c.name;
        EXPECT_FLOAT_EQ(colour.a, c.expected.a) << c.name;
    }
    // The child of a control that ignores its parent's colour inherits from that control.
    CControl* below = root->FindChild("OwnColour")->FindChild("Below");
    EXPECT_FLOAT_EQ(below->GetAbsoluteColor().g, 0.5f);
    // Below's colour was cached by the read above. Turning the flag off must reach it through
    // OwnColour, and its red drops from 1 to the root's 0.5.
    root->FindChild("OwnColour")->SetIgnoreParentColor(false);
    EXPECT_FLOAT_EQ(below->GetAbsoluteColor().r, 0.5f);
    // A change of the root's colour reaches every cached colour below it.
    root->SetColorImmediate(CColor(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(below->GetAbsoluteColor().a, 0.5f); // the root's fader stays
}

TEST_F(GUIControl, SelectedControlsShowTheirDefinitionsSelectedColour)
{
    // Built from a definition so that the selected colour is known.
    CControlDef* def = GUITest::ReadTree(manager, "*NAME \"S\" *COLOR_R 0.5 *SELECTED_COLOR_R 0.25");
    ASSERT_NE(def, nullptr);
    CProbe* control = Make("S");
    control->InitFromDef(def);
    // The control keeps its own reference to the definition, so the test can drop the one from
    // ReadTree and the selected colour can still be looked up later.
    def->Release();
    EXPECT_FLOAT_EQ(control->GetAbsoluteColor().r, 0.5f);
    control->Select(true);
    // The selected value replaces the normal one; multiplying the two would give 0.125.
    EXPECT_FLOAT_EQ(control->GetAbsoluteColor().r, 0.25f);
    // Without a definition there is no selected colour.
    CProbe* bare = Make("Bare");
    bare->SetColorImmediate(CColor(0.5f, 1, 1, 1));
    bare->Select(true);
    EXPECT_FLOAT_EQ(bare->GetAbsoluteColor().r, 0.5f);
}

TEST_F(GUIControl, ChildrenGoByDescendingPriorityWithNameOrderOnTies)
{
    CProbe* parent = Make("P");
    CProbe* b = Child(parent, "B");
    CProbe* a = Child(parent, "A");
    CProbe* c = Child(parent, "C");
    CProbe* d = Child(parent, "D");
    c->SetPriority(5);
    d->SetPriority(-1);
    EXPECT_EQ(Names(parent->GetSortedChildren()), (std::vector<std::string>{"C", "A", "B", "D"}));
    // The sorted list has already been read once, so each priority change from here on must also
    // make the control sort again.
    b->SetPriority(10);
    EXPECT_EQ(Names(parent->GetSortedChildren()), (std::vector<std::string>{"B", "C", "A", "D"}));
    a->SetPriority(10);
    EXPECT_EQ(Names(parent->GetSortedChildren()), (std::vector<std::string>{"A", "B", "C", "D"}));
    // A removed child leaves the list at once.
    EXPECT_TRUE(parent->RemoveChild(c));
    // The parent held the only reference to c, so the pointer must not be used after the removal.
    EXPECT_EQ(Names(parent->GetSortedChildren()), (std::vector<std::string>{"A", "B", "D"}));
    // The tree built from a layout: names sort the map, priorities the list.
    CControl* root = Build(R"(*CHILDREN { { *NAME "Z" *PRIORITY 1 } { *NAME "Y" } { *NAME "X" } })");
    ASSERT_NE(root, nullptr);
    std::vector<std::string> mapOrder;
    for (const auto& [key, child] : root->GetChildren())
        mapOrder.push_back(key);
    // The map goes by name alone: Z comes last here although its priority puts it first in the
    // sorted list.
    EXPECT_EQ(mapOrder, (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_EQ(Names(root->GetSortedChildren()), (std::vector<std::string>{"Z", "X", "Y"}));
}

TEST_F(GUIControl, ManyTiedChildrenKeepNameOrderWithinTheirPriority)
{
    // Well past the size where a sort stops inserting: ties must still keep
    // name order (a panel of forty equal slots is drawn and hit-tested so).
    CProbe* parent = Make("P");
    std::vector<std::string> expected[3];
    for (int i = 0; i < 40; ++i) {
        // The leading zero makes text order equal number order; without it "S10" would sort before
        // "S2".
        const std::string name = "S" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        // Added out of name order, priorities interleaved.
        const int priority = (i * 7) % 3;
        CProbe* child = Child(parent, name);
        child->SetPriority(priority);
        // Bucket 0 holds the highest priority: i = 2 gives 14 % 3 = 2 and goes to expected[0]. As
        // i rises, each bucket fills in name order, so joining the buckets gives the full expected
        // list.
        expected[2 - priority].push_back(name);
    }
    std::vector<std::string> order;
    for (const auto& names : expected)
        order.insert(order.end(), names.begin(), names.end());
    EXPECT_EQ(Names(parent->GetSortedChildren()), order);

    // Every child tied: the list is the name order itself.
    CProbe* flat = Make("F");
    std::vector<std::string> names;
    // Added from 39 down to 0, so a list that kept the order of insertion would come out exactly
    // reversed.
    for (int i = 39; i >= 0; --i)
        Child(flat, "T" + std::string(i < 10 ? "0" : "") + std::to_string(i))->SetPriority(3);
    for (int i = 0; i < 40; ++i)
        names.push_back("T" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    EXPECT_EQ(Names(flat->GetSortedChildren()), names);
}

TEST_F(GUIControl, HidingAndDisablingReachTheTree)
{
    CProbe* parent = Make("P");
    CProbe* plain = Child(parent, "Plain");
    CProbe* grandchild = Child(plain, "G");
    // The flag comes from a definition, which also supplies the name. InitFromDef therefore runs
    // before AddChild, because the parent keys its children by name.
    CControlDef* def = GUITest::ReadTree(manager, "*NAME \"Apart\" *IGNORE_PARENT_VISIBLE 1");
    ASSERT_NE(def, nullptr);
    auto* apart = new CProbe(&manager, "");
    apart->InitFromDef(def);
    def->Release();
    ASSERT_TRUE(parent->AddChild(apart));
    apart->Release();

    // Only the top of the tree is updated by hand; the grandchild's count shows that each control
    // passes the call on to its own children.
    parent->Update(0.1f);
    EXPECT_EQ(grandchild->updates, 1);
    parent->SetVisible(false);
    EXPECT_FALSE(parent->IsVisible());
    EXPECT_FALSE(plain->IsVisible());
    EXPECT_FALSE(grandchild->IsVisible());
    EXPECT_TRUE(apart->IsVisible());
    // An invisible control updates itself but not its children.
    parent->Update(0.1f);
    EXPECT_EQ(parent->updates, 2);
    EXPECT_EQ(plain->updates, 1);
    parent->SetVisible(true);
    EXPECT_TRUE(grandchild->IsVisible());

    // IGNORE_PARENT_VISIBLE covers visibility only, so a disabled parent disables "Apart" as well.
    parent->SetEnabled(false);
    for (CProbe* control : {parent, plain, apart, grandchild})
        EXPECT_FALSE(control->IsEnabled()) << control->GetName();
    // A disabled control updates nothing below it.
    parent->Update(0.1f);
    EXPECT_EQ(plain->updates, 1);
    EXPECT_EQ(grandchild->updates, 1);
    parent->SetEnabled(true);
    parent->Update(0.1f);
    // The count is 2 after four updates of the parent: the one while it was hidden and the one
    // while it was disabled did not get this far.
    EXPECT_EQ(grandchild->updates, 2);
    EXPECT_TRUE(apart->IsEnabled());
}

TEST_F(GUIControl, ZeroAlphaOrFaderHidesAndTheParentsAlphaStopsDrawing)
{
    struct SCase {
        const char* label;
        float alpha, fader, parentAlpha;
        bool visible, drawn;
    };
    // IsVisible looks at the control's own alpha and fader, with tiny values such as 1e-6 counting
    // as zero. The parent's alpha does not enter it, but it does enter IsDrawn, so a child of a
    // fully transparent parent is visible yet not drawn.
    const SCase cases[] = {
        {"shown", 1, 1, 1, true, true},
        {"no alpha", 0, 1, 1, false, false},
        {"no fader", 1, 0, 1, false, false},
        {"almost no alpha", 1e-6f, 1, 1, false, false},
        {"parent without alpha", 1, 1, 0, true, false},
        {"dim parent", 1, 1, 0.5f, true, true},
    };
    for (const SCase& c : cases) {
        CProbe* parent = Make("P");
        CProbe* child = Child(parent, "C");
        parent->SetAlphaImmediate(c.parentAlpha);
        child->SetAlphaImmediate(c.alpha);
        child->SetFaderImmediate(c.fader);
        EXPECT_EQ(child->IsVisible(), c.visible) << c.label;
        EXPECT_EQ(child->IsDrawn(), c.drawn) << c.label;
    }
    // A control that does not count as visible does not update its children.
    CProbe* dark = Make("Dark");
    CProbe* below = Child(dark, "Below");
    dark->SetFaderImmediate(0.0f);
    dark->Update(0.1f);
    EXPECT_EQ(below->updates, 0);
}

TEST_F(GUIControl, SlidesOvershootOnceAndSnapToTheirDestination)
{
    CProbe* control = Make("S");
    // A step covers speed * dt of the remaining way. Here that is 100 / 60, about 1.67, so the
    // first step goes from 0 past 10 to about 16.7.
    control->SlideTo(CVector2(10, 0), 100.0f);
    const float dt = 1.0f / 60.0f;
    control->Update(dt);
    // Update only moves the target state. The snap copies it to the current state, which is what
    // GetPosition returns.
    control->SnapInterpolation();
    EXPECT_TRUE(control->IsSliding());
    EXPECT_GT(control->GetPosition().x, 10.0f); // overshot
    // Taking the same fraction again would swing back to about 5.6 and on from there; the slide
    // must instead end on its exact destination.
    control->Update(dt);
    control->SnapInterpolation();
    EXPECT_FALSE(control->IsSliding());
    ExpectNear(control->GetPosition(), CVector2(10, 0), "arrived");
    control->Update(dt);
    control->SnapInterpolation();
    ExpectNear(control->GetPosition(), CVector2(10, 0), "stays");

    // A slow slide closes the same fraction of the way each step.
    CProbe* slow = Make("Slow");
    // 6 / 60 is a tenth per step: first 10, then a tenth of the remaining 90, which makes 19.
    slow->SlideTo(CVector2(0, 100), 6.0f);
    slow->Update(dt);
    slow->SnapInterpolation();
    ExpectNear(slow->GetPosition(), CVector2(0, 10), "a tenth");
    slow->Update(dt);
    slow->SnapInterpolation();
    ExpectNear(slow->GetPosition(), CVector2(0, 19), "a tenth of the rest");
}

// A control keeps a previous, a target and a current state. Plain setters write the target,
// Interpolate sets the current state to a blend of the other two by its second argument, and
// SnapInterpolation brings all three together.
TEST_F(GUIControl, InterpolationBlendsTowardTheTargetUntilASnap)
{
    CProbe* parent = Make("P");
    CProbe* child = Child(parent, "C");
    child->SetPosition(CVector2(10, 20));
    child->SetScale(CVector2(3, 3));
    child->SetRotation(90);
    child->SetAlpha(0.0f);
    EXPECT_TRUE(child->IsInterpolationPending());
    ExpectNear(child->GetPosition(), CVector2(0, 0), "targets wait");
    // Interpolation is called on the parent and has to reach the child. Scale and alpha start at
    // 1, so half way to 3 and to 0 they are 2 and 0.5.
    parent->Interpolate(0.016f, 0.5f);
    ExpectNear(child->GetPosition(), CVector2(5, 10), "half way");
    ExpectNear(child->GetScale(), CVector2(2, 2), "half way");
    EXPECT_FLOAT_EQ(child->GetRotation(), 45.0f);
    EXPECT_FLOAT_EQ(child->GetAlpha(), 0.5f);
    ExpectNear(child->GetAbsolutePosition(), CVector2(5, 10), "the transform follows");
    EXPECT_FLOAT_EQ(child->GetAbsoluteColor().a, 0.5f);
    // Every blend starts from the previous state.
    parent->Interpolate(0.016f, 0.25f);
    // A quarter of the way from (0, 0) to (10, 20). Blending on from the current (5, 10) would
    // give x = 6.25, so the result would depend on the frame rate.
    ExpectNear(child->GetPosition(), CVector2(2.5f, 5), "from previous");

    parent->SnapInterpolation();
    EXPECT_FALSE(child->IsInterpolationPending());
    ExpectNear(child->GetPosition(), CVector2(10, 20), "snapped");
    ExpectNear(child->GetPreviousState().position, CVector2(10, 20), "previous is the target");
    parent->Interpolate(0.016f, 0.5f);
    ExpectNear(child->GetPosition(), CVector2(10, 20), "nothing pending");

    // A new target blends from the last one.
    child->SetPosition(CVector2(20, 20));
    parent->Interpolate(0.016f, 0.5f);
    ExpectNear(child->GetPosition(), CVector2(15, 20), "from the last target");
    // Disabled controls keep their state.
    parent->SetEnabled(false);
    parent->Interpolate(0.016f, 1.0f);
    // A factor of 1 would have moved an enabled child to x = 20.
    ExpectNear(child->GetPosition(), CVector2(15, 20), "disabled");

    // Immediate setters write all three states.
    CProbe* now = Make("Now");
    now->SetSizeImmediate(CVector2(4, 5));
    ExpectNear(now->GetPreviousState().size, CVector2(4, 5), "previous");
    ExpectNear(now->GetTargetState().size, CVector2(4, 5), "target");
    ExpectNear(now->GetSize(), CVector2(4, 5), "current");
    // An explicit size of 0 or more ends automatic sizing, while SetContentSize below sets a
    // measured size and keeps both flags, so the content can go on deciding the size.
    EXPECT_EQ(now->GetFlags() & (CONTROL_AUTO_SIZE_X | CONTROL_AUTO_SIZE_Y), 0u);
    CProbe* content = Make("Content");
    content->SetContentSize(CVector2(4, 5));
    EXPECT_EQ(content->GetFlags() & (CONTROL_AUTO_SIZE_X | CONTROL_AUTO_SIZE_Y),
              CONTROL_AUTO_SIZE_X | CONTROL_AUTO_SIZE_Y);
}

TEST_F(GUIControl, ScalesToTheScreenStayFiniteForZeroAndAutoSizes)
{
    struct SCase {
        const char* keys;
        CVector2 atStart;  // 800 x 600
        CVector2 afterward; // 1600 x 1200
    };
    // With a size set, the scale is screen / size on each axis, as in 800 / 400 = 2. A size of 0
    // or an automatic one keeps the SCALE key of that axis, which avoids a division by zero.
    // SCALE_REFERENCE_X sets both axes from the width, overriding SCALE_Y 7.
    const SCase cases[] = {
        {"*SCALE_TO_GAME_RESOLUTION 1 *SIZE_X 400 *SIZE_Y 300", {2, 2}, {4, 4}},
        {"*SCALE_TO_GAME_RESOLUTION 1 *SCALE_X 1.5", {1.5f, 1}, {1.5f, 1}},
        {"*SCALE_TO_GAME_RESOLUTION 1 *SIZE_X 0 *SIZE_Y 200 *SCALE_X 0.5", {0.5f, 3}, {0.5f, 6}},
        {"*SCALE_TO_GAME_RESOLUTION 1 *SET_SIZE_TO_GAME_RESOLUTION 1", {1, 1}, {1, 1}},
        {"*SCALE_REFERENCE_X 400 *SCALE_Y 7", {2, 2}, {4, 4}},
        {"*SCALE_X 3 *SIZE_X 0", {3, 1}, {3, 1}},
    };
    for (const SCase& c : cases) {
        // The previous case left the manager at 1600 x 1200, so each case has to set the starting
        // resolution again before it builds its control.
        ASSERT_TRUE(manager.SetResolution(800, 600));
        CControl* control = Build(std::string("*NAME \"R\" ") + c.keys);
        ASSERT_NE(control, nullptr) << c.keys;
        ExpectNear(control->GetScale(), c.atStart, c.keys);
        ASSERT_TRUE(manager.SetResolution(1600, 1200));
        // The manager must hold the new resolution first, because the control works out its scale
        // from it in this call.
        control->OnResolutionChanged();
        ExpectNear(control->GetScale(), c.afterward, c.keys);
        const CVector2& corner = control->GetAbsolutePosition();
        EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y)) << c.keys;
        const CVector2& extent = control->GetAbsoluteSize();
        EXPECT_TRUE(std::isfinite(extent.x) && std::isfinite(extent.y)) << c.keys;
    }
    // Sizes to the screen follow it too, children included.
    ASSERT_TRUE(manager.SetResolution(800, 600));
    CControl* root = Build("*NAME \"R\" *CHILDREN { { *NAME \"Full\" *SET_SIZE_TO_GAME_RESOLUTION 1 } }");
    ASSERT_NE(root, nullptr);
    CControl* full = root->FindChild("Full");
    ExpectNear(full->GetSize(), CVector2(800, 600), "start");
    ASSERT_TRUE(manager.SetResolution(1024, 768));
    // The call is made on the root, which has no screen-dependent keys itself, and must be passed
    // down to the child.
    root->OnResolutionChanged();
    ExpectNear(full->GetSize(), CVector2(1024, 768), "after");
    ExpectNear(full->GetAbsoluteSize(), CVector2(1024, 768), "the cached transform follows");
}

TEST_F(GUIControl, PropertyBlocksSetTheCurrentStateDownTheTree)
{
    CControl* root = Build(R"(*NAME "R" *CHILDREN { { *NAME "A" *PRIORITY 3 } { *NAME "B" } })");
    ASSERT_NE(root, nullptr);
    CControl* a = root->FindChild("A");
    // Cache the colour and transform first: the block must refresh them.
    EXPECT_FLOAT_EQ(a->GetAbsoluteColor().g, 1.0f);
    ExpectNear(a->GetAbsolutePosition(), CVector2(0, 0), "before");
    // Blocks find existing children by NAME and create none. A key left out of a block falls back
    // to its default, so A's priority goes from 3 to 0.
    root->ReadProperties(DefTest::Parse(R"(
*POS_X 10 *COLOR_G 0.5
*CHILDREN {
    { *NAME "A" *POS_Y 5 *COLOR_A 0.5 *SIZE_X 8 *PIVOT "CENTER" *SCALE_TO_GAME_RESOLUTION 1 }
    { *POS_Y 99 }
    { *NAME "Missing" *POS_Y 99 }
}
)"));
    ExpectNear(root->GetPosition(), CVector2(10, 0), "root");
    EXPECT_EQ(root->GetTargetState().position.x, 0.0f); // only the current state
    ExpectNear(a->GetPosition(), CVector2(0, 5), "child");
    EXPECT_EQ(a->GetPriority(), 0); // the key's default
    EXPECT_EQ(a->GetPivot(), CENTER);
    EXPECT_EQ(a->GetFlags() & CONTROL_AUTO_SIZE_X, 0u);
    // SIZE_Y is missing from the block, so the height stays automatic, while SIZE_X 8 clears the
    // flag for the width.
    EXPECT_NE(a->GetFlags() & CONTROL_AUTO_SIZE_Y, 0u);
    // 800 / 8 across; no height, so the default scale of 1 down.
    ExpectNear(a->GetScale(), CVector2(100, 1), "scale to the screen");
    EXPECT_FLOAT_EQ(a->GetAbsoluteColor().g, 0.5f);
    EXPECT_FLOAT_EQ(a->GetAbsoluteColor().a, 0.5f);
    // The scaled width is 8 * 100 = 800, and the centred pivot moves the corner left by half of
    // it. The automatic height counts as 0, so y stays 5.
    ExpectNear(a->GetAbsolutePosition(), CVector2(10 - 400, 5), "centred pivot, from the moved root");
    ExpectNear(root->FindChild("B")->GetPosition(), CVector2(0, 0), "unnamed blocks are skipped");
}

TEST_F(GUIControl, NamesKeyTheChildrenAndRenamingReKeys)
{
    CProbe* parent = Make("P");
    CProbe* a = Child(parent, "A");
    CProbe* b = Child(parent, "B");
    // A name already used by a sibling is refused, and the control keeps both its old name and its
    // place in the map.
    EXPECT_FALSE(b->SetName("A"));
    EXPECT_EQ(b->GetName(), "B");
    EXPECT_TRUE(b->SetName("C"));
    EXPECT_EQ(parent->FindChild("C"), b);
    EXPECT_EQ(parent->FindChild("B"), nullptr);
    EXPECT_EQ(b->GetRefCount(), 1); // the parent's reference, kept through the re-keying
    EXPECT_EQ(Names(parent->GetSortedChildren()), (std::vector<std::string>{"A", "C"}));

    // Taken names, null and ancestors are refused.
    CProbe* other = Make("A");
    EXPECT_FALSE(parent->AddChild(other));
    EXPECT_EQ(other->GetParent(), nullptr);
    EXPECT_FALSE(parent->AddChild(nullptr));
    // Accepting an ancestor, or the control itself, would make a cycle in a tree whose parents
    // hold references to their children.
    EXPECT_FALSE(a->AddChild(parent));
    EXPECT_FALSE(a->AddChild(a));

    // A removed child loses its parent and the parent's reference.
    a->AddRef();
    EXPECT_TRUE(parent->RemoveChild(a));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_FALSE(parent->RemoveChild(a));
    EXPECT_FALSE(parent->RemoveChild(nullptr));
    // A control added elsewhere leaves its old parent.
    CProbe* second = Make("Second");
    ASSERT_TRUE(second->AddChild(b));
    EXPECT_EQ(parent->FindChild("C"), nullptr);
    EXPECT_EQ(b->GetParent(), second);
    // Moving swaps the old parent's reference for the new parent's, so the count is still 1. The
    // detach that follows drops this last one, and b must not be used after it.
    EXPECT_EQ(b->GetRefCount(), 1);
    b->DetachFromParent();
    EXPECT_TRUE(second->GetChildren().empty());
    a->Release();

    // Removing all children releases them.
    CProbe* held = Child(parent, "Held");
    held->AddRef();
    parent->RemoveAllChildren();
    EXPECT_EQ(held->GetParent(), nullptr);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_TRUE(parent->GetSortedChildren().empty());
    held->Release();
}

TEST_F(GUIControl, ScalingToTheScreenHeightKeepsAMinimum)
{
    CProbe* control = Make("S");
    // 600 / 1200 = 0.5 lies above the minimum of 0.25 and is used for both axes; in the second
    // call it lies below 0.75, so the minimum wins.
    control->ScaleToScreenHeight(1200, 0.25f);
    ExpectNear(control->GetScale(), CVector2(0.5f, 0.5f), "half");
    control->ScaleToScreenHeight(1200, 0.75f);
    ExpectNear(control->GetScale(), CVector2(0.75f, 0.75f), "minimum");
}

TEST_F(GUIControl, InitFromDefTakesTheDefinitionsValues)
{
    CControl* root = Build(R"(
*NAME "Root" *PRIORITY 4 *VISIBLE 0 *ENABLE 0 *FADER 0.5 *POS_X 3 *ROT 30 *SIZE_X 20 *SCALE_X 2
*PIVOT "BOTTOM_CENTER" *PARENT_PIVOT "CENTER_RIGHT" *DRAGGABLE 1 *BINDED_KEY "KEY_RETURN" *LOGIC_PARAM2 9
*HELPTOOLTIP "TIP" *ONLY_VISIBLE_WITHOUT_GAMEPAD 1 *CAPTURE_GAMEPAD_INPUT 1
*CHILDREN { { } }
)");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "Root");
    EXPECT_EQ(root->GetPriority(), 4);
    EXPECT_FALSE(root->IsEnabled());
    // The flag is read directly because IsVisible also depends on other things, such as the fader
    // and the input device in use.
    EXPECT_EQ(root->GetFlags() & CONTROL_VISIBLE, 0u);
    EXPECT_NE(root->GetFlags() & CONTROL_ONLY_WITHOUT_GAMEPAD, 0u);
    EXPECT_TRUE(root->CapturesGamepadInput());
    EXPECT_EQ(root->GetFader(), 0.5f);
    EXPECT_EQ(root->GetRotation(), 30.0f);
    // Loading a definition also fills the previous state, so the first interpolation does not turn
    // the control from 0 to 30 degrees.
    EXPECT_EQ(root->GetPreviousState().rotation, 30.0f);
    ExpectNear(root->GetSize(), CVector2(20, -1), "size");
    EXPECT_EQ(root->GetFlags() & (CONTROL_AUTO_SIZE_X | CONTROL_AUTO_SIZE_Y), CONTROL_AUTO_SIZE_Y);
    ExpectNear(root->GetScale(), CVector2(2, 1), "scale");
    EXPECT_EQ(root->GetPivot(), BOTTOM_CENTER);
    EXPECT_EQ(root->GetParentPivot(), CENTER_RIGHT);
    EXPECT_TRUE(root->IsDraggable());
    // The layout names the key as text; it is stored as a number, here the Windows virtual-key
    // code of the Enter key.
    EXPECT_EQ(root->GetBindedKey(), 13);
    EXPECT_EQ(root->GetLogicParam2(), 9u);
    EXPECT_EQ(root->GetHelpTooltip(), "TIP");
    ASSERT_NE(root->GetDef(), nullptr);
    EXPECT_EQ(root->GetDef()->GetRefCount(), 1); // the control's own reference
    ASSERT_EQ(root->GetChildren().size(), 1u);
    // The unnamed child has a generated name of its own.
    const auto& [key, child] = *root->GetChildren().begin();
    EXPECT_EQ(child->GetName(), key);
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(key.rfind("DEFAULT_CONTROL_", 0), 0u);
    EXPECT_EQ(child->GetParent(), root);
}
