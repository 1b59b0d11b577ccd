// Scripted input through the GUI manager to wrapped test trees, over the
// input manager on injected devices (its pad watcher is a thread): hover of
// parents and children, presses, activation, the right button, pad capture,
// other pads, the pad in use, the pad switch, drags and drop targets.

#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"
#include "tests/core/input/InputTestSupport.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace GUI;
using GUITest::CProbe;
using GUITest::MakeEvent;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Sets up an input manager on fake devices and one 200 by 200 tree, Window, at the origin. Tests
// add probes below it or trees beside it, then send events and read what the probes counted.
class GUIInput : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        // The fake devices go in before the input manager is created, so its pad watcher never
        // starts on real ones. The GUI manager starts after it, because it registers as one of its
        // receivers.
        SetInputDevices(&devices);
        ASSERT_TRUE(CreateInputManager());
        input = GetInputManager();
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager.Init());
        manager.AddEventListener(&events);
        window = NewTree("Window", CVector2(0, 0), CVector2(200, 200), 0);
    }
    void TearDown() override
    {
        // The wrappers go while the GUI manager still lives. The input manager is destroyed before
        // its devices are taken away, since its watcher thread reads them.
        trees.clear();
        ManagerFixture::TearDown();
        DestroyInputManager();
        SetInputDevices(nullptr);
    }
    // A wrapped probe: a tree of its own in the manager's list.
    CProbe* NewTree(const char* name, const CVector2& corner, const CVector2& extent, std::int32_t priority)
    {
        // The probe's first reference belongs to this function. The wrapper takes its own, so
        // after Release the wrapper alone keeps the probe alive, and the returned pointer is valid
        // as long as its entry in trees.
        auto* probe = new CProbe(&manager, name);
        probe->Place(corner, extent, priority);
        trees.emplace_back(new CGUIControlWrapper(probe, nullptr));
        probe->Release();
        manager.AddWrapper(trees.back().get());
        return probe;
    }
    void MoveTo(float x, float y)
    {
        // A move event carries no position here: the controls read the cursor from the input
        // manager, so it has to be written before the event is sent.
        input->GetCursorPositionRef().cursorX = x;
        input->GetCursorPositionRef().cursorY = y;
        manager.HandleInput(MakeEvent(EV_CURSOR_MOVE, 0, 0));
    }
    bool Send(std::int32_t kind, std::int32_t code = 0, std::int32_t pad = 0)
    {
        // The result tells whether some control consumed the event. The pad defaults to 0, the one
        // in use at the start.
        return manager.HandleInput(MakeEvent(kind, code, pad));
    }

    CFakeInputDevices devices;
    CInputManager* input = nullptr;
    GUITest::CEventLog events;
    std::vector<std::unique_ptr<CGUIControlWrapper>> trees;
    CProbe* window = nullptr;
};

} // namespace

TEST_F(GUIInput, AChildAndItsParentAreHoveredTogetherAndALowerSiblingLosesHover)
{
    CProbe* button = GUITest::AddProbe(*window, "Button", CVector2(10, 10), CVector2(50, 50), 2);
    CProbe* panel = GUITest::AddProbe(*window, "Panel", CVector2(0, 0), CVector2(200, 200), 1);
    // Outside the button, which spans 10 to 60, but inside the panel and the window.
    MoveTo(150, 150);
    EXPECT_TRUE(panel->IsHovered());
    EXPECT_TRUE(window->IsHovered());
    EXPECT_FALSE(button->IsHovered());

    // Both siblings lie under this point. The button has the higher priority, 2 against 1, and
    // takes the hover, while the window stays hovered as the parent of a hovered child.
    MoveTo(20, 20);
    EXPECT_TRUE(button->IsHovered());
    EXPECT_TRUE(button->IsSelected());
    EXPECT_TRUE(window->IsHovered());
    EXPECT_FALSE(panel->IsHovered());
    EXPECT_EQ(panel->hoverEnds, 1);
    // Staying inside begins nothing new.
    MoveTo(21, 21);
    EXPECT_EQ(button->hoverBegins, 1);
    EXPECT_EQ(window->hoverBegins, 1);

    manager.Update(kFrame);
    EXPECT_TRUE(manager.IsInputCaptured());
    // Far outside the window, so the whole tree loses its hover. The captured flag follows at the
    // next Update and not with the event itself.
    MoveTo(500, 500);
    EXPECT_FALSE(window->IsHovered());
    EXPECT_FALSE(button->IsSelected());
    manager.Update(kFrame);
    EXPECT_FALSE(manager.IsInputCaptured());
}

TEST_F(GUIInput, AControlIgnoringTheCursorTakesNoMouseOrKeyAndItsKeyDoesNotFire)
{
    struct SCase {
        bool ignore;
        bool reacts;
    };
    for (const SCase& c : {SCase{false, true}, SCase{true, false}}) {
        SCOPED_TRACE(c.ignore ? "ignoring" : "listening");
        events.events.clear();
        CProbe* probe = GUITest::AddProbe(*window, c.ignore ? "Deaf" : "Ear", CVector2(0, 0), CVector2(50, 50), 5);
        probe->SetIgnoreCursor(c.ignore);
        // Bound key and pulsed event are set in both cases, so the ignore flag alone explains why
        // the deaf probe stays silent.
        probe->SetBindedKey('K');
        probe->SetSendPulsedEvent(true);
        MoveTo(10, 10);
        EXPECT_EQ(probe->IsHovered(), c.reacts);
        Send(EV_MOUSE_PRESSED, 1);
        EXPECT_EQ(probe->IsLeftPressed(), c.reacts);
        Send(EV_MOUSE_RELEASED, 1);
        EXPECT_EQ(Send(EV_KEY_PRESSED, 'K'), c.reacts);
        // The listening probe activates twice, once on the mouse release and once on its key.
        EXPECT_EQ(events.Count(GUI_EVENT_ACTIVATE), c.reacts ? 2 : 0);
        // Removed before the next case, so the two probes never lie over each other at the same
        // spot.
        window->RemoveChild(probe);
    }
}

TEST_F(GUIInput, APressHeldAcrossLeavingAndReturningPressesAgainAndOnlyAReleaseInsideActivates)
{
    CProbe* button = GUITest::AddProbe(*window, "Button", CVector2(10, 10), CVector2(50, 50), 1);
    button->SetSendPulsedEvent(true);
    MoveTo(20, 20);
    EXPECT_TRUE(Send(EV_MOUSE_PRESSED, 1));
    EXPECT_EQ(button->presses, 1);
    // Leaves the button with the mouse still held. The hover ends, but the press is remembered
    // until the mouse is released.
    MoveTo(100, 100);
    EXPECT_EQ(button->hoverEnds, 1);
    MoveTo(30, 30);
    EXPECT_EQ(button->presses, 2);
    EXPECT_EQ(button->hoverBegins, 1); // the return presses instead
    // Releasing out here must forget the press without activating. That is why the next return
    // begins a second hover instead of a third press.
    MoveTo(100, 100);
    Send(EV_MOUSE_RELEASED, 1);
    EXPECT_TRUE(button->activations.empty());
    EXPECT_FALSE(button->IsLeftPressed());
    // Back without the button: hovered, not pressed.
    MoveTo(30, 30);
    EXPECT_EQ(button->hoverBegins, 2);
    Send(EV_MOUSE_PRESSED, 1);
    EXPECT_TRUE(Send(EV_MOUSE_RELEASED, 1));
    // The recorded value is the pad the event came from, 0 here; the test with another pad records
    // 1.
    EXPECT_EQ(button->activations, std::vector<std::int32_t>{0});
    ASSERT_EQ(events.Count(GUI_EVENT_ACTIVATE), 1);
    EXPECT_EQ(events.events.back().sender, button);
}

TEST_F(GUIInput, TheRightButtonBroadcastsASecondaryPressAndActivatesOnlyWhileTheLeftIsHeld)
{
    CProbe* button = GUITest::AddProbe(*window, "Button", CVector2(10, 10), CVector2(50, 50), 1);
    MoveTo(20, 20);
    EXPECT_TRUE(Send(EV_MOUSE_PRESSED, 3));
    // The button first, then the window it lies in, hovered with it.
    ASSERT_EQ(events.Count(GUI_EVENT_SECONDARY_PRESS), 2);
    EXPECT_EQ(events.events[0].sender, button);
    EXPECT_EQ(events.events[0].value, 0);
    EXPECT_EQ(events.events[1].sender, window);
    // The left button was never pressed, so the release of the right one activates nothing.
    Send(EV_MOUSE_RELEASED, 3);
    EXPECT_TRUE(button->activations.empty());

    // With the left button held, the release of the right one counts as an activation. The left
    // one stays held for the rest of the test.
    Send(EV_MOUSE_PRESSED, 1);
    Send(EV_MOUSE_PRESSED, 3);
    Send(EV_MOUSE_RELEASED, 3);
    EXPECT_EQ(button->activations.size(), 1u);
    // The middle button means nothing to a control.
    EXPECT_FALSE(Send(EV_MOUSE_PRESSED, 2));

    // A disabled control takes nothing; the window still does.
    button->SetEnabled(false);
    events.events.clear();
    Send(EV_MOUSE_PRESSED, 3);
    ASSERT_EQ(events.Count(GUI_EVENT_SECONDARY_PRESS), 1);
    EXPECT_EQ(events.events[0].sender, window);
}

TEST_F(GUIInput, PadCaptureBlocksPadButtonsAndStraightDirectionsFromLowerTrees)
{
    // Covers the whole screen and, with priority 10, gets events before Window with 0, so whatever
    // it captures never arrives below.
    CProbe* blocker = NewTree("Blocker", CVector2(0, 0), CVector2(1280, 720), 10);
    blocker->SetCaptureGamepadInput(true);
    struct SCase {
        std::int32_t kind, code;
        bool blocked;
    };
    // Button A and the four straight directions are blocked. Start, Back, the diagonals, keys and
    // the mouse pass through to the lower tree.
    const SCase cases[] = {
        {EV_GAMEPAD_BUTTON_PRESSED, BUTTON_A, true},    {EV_GAMEPAD_BUTTON_RELEASED, BUTTON_A, true},
        {EV_GAMEPAD_GUI_UP, 0, true},                   {EV_GAMEPAD_GUI_DOWN, 0, true},
        {EV_GAMEPAD_GUI_LEFT, 0, true},                 {EV_GAMEPAD_GUI_RIGHT, 0, true},
        {EV_GAMEPAD_BUTTON_PRESSED, BUTTON_START, false}, {EV_GAMEPAD_BUTTON_PRESSED, BUTTON_BACK, false},
        {EV_GAMEPAD_GUI_NE, 0, false},                  {EV_GAMEPAD_GUI_SW, 0, false},
        {EV_KEY_PRESSED, 'Q', false},                   {EV_MOUSE_PRESSED, 1, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", code " << c.code);
        window->kinds.clear();
        // Window consumes none of these events, so a true result can come from the blocker alone.
        // The list of kinds, emptied for each case, shows whether the event arrived.
        EXPECT_EQ(Send(c.kind, c.code), c.blocked);
        EXPECT_EQ(window->kinds.empty(), c.blocked);
    }
}

TEST_F(GUIInput, EventsOfAnotherPadReachNoControlsOwnReaction)
{
    window->SetBindedKey('K');
    window->SetSendPulsedEvent(true);
    // The cursor really lies inside the window, so the missing hover is due to the event's pad and
    // not to its position.
    input->GetCursorPositionRef().cursorX = 50;
    input->GetCursorPositionRef().cursorY = 50;
    EXPECT_FALSE(Send(EV_CURSOR_MOVE, 0, 1));
    EXPECT_FALSE(window->IsHovered());
    EXPECT_FALSE(Send(EV_KEY_PRESSED, 'K', 1));
    EXPECT_TRUE(window->activations.empty());

    // With pad 1 in use, the same key event that was ignored above is consumed, and its activation
    // carries the 1.
    input->SetActivePad(1);
    EXPECT_TRUE(Send(EV_KEY_PRESSED, 'K', 1));
    EXPECT_EQ(window->activations, std::vector<std::int32_t>{1});
    EXPECT_EQ(events.events.back().value, 1);
}

TEST_F(GUIInput, SwitchingTheActivePadResetsEveryWrappedTreeOnce)
{
    // Lies under the cursor as well, but with priority -1 below Window, so it must not pick up the
    // hover when the reset takes it from the tree above.
    CProbe* other = NewTree("Other", CVector2(0, 0), CVector2(100, 100), -1);
    MoveTo(50, 50);
    Send(EV_MOUSE_PRESSED, 1);
    ASSERT_TRUE(window->IsHovered() && window->IsLeftPressed());
    // An update with no change of pad must reset nothing, hence the count of 0 below.
    manager.Update(kFrame);
    EXPECT_EQ(manager.GetInputDevice(), 0);
    EXPECT_EQ(window->hoverEnds, 0);

    input->SetActivePad(2);
    // The switch is noticed in Update and not in SetActivePad. This one frame releases the press
    // and ends the hover.
    manager.Update(kFrame);
    EXPECT_EQ(manager.GetInputDevice(), 2);
    EXPECT_FALSE(window->IsLeftPressed());
    EXPECT_EQ(window->hoverEnds, 1);
    EXPECT_FALSE(other->IsHovered());
    // The next frames move the cursor for the new pad: hovered again, and no
    // further reset.
    manager.Update(kFrame);
    manager.Update(kFrame);
    EXPECT_TRUE(window->IsHovered());
    EXPECT_EQ(window->hoverEnds, 1);
    // One hover from the first move and one after the reset. A reset repeated in the later frames
    // would have raised both counts further.
    EXPECT_EQ(window->hoverBegins, 2);
}

TEST_F(GUIInput, TouchingThePadEndsHoverAndHidesTheTooltipUntilTheMouseMovesAgain)
{
    window->SetHelpTooltip("TEXT_HELP");
    MoveTo(50, 50);
    ASSERT_TRUE(window->IsHovered());
    CControl* tooltip = manager.GetHelpTooltip();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_TRUE(tooltip->IsVisible());
    // The event opens the tooltip, and the update places it: for a cursor at (50, 50) it ends up
    // at (50, 20).
    manager.Update(kFrame);
    EXPECT_EQ(tooltip->GetPosition().x, 50.0f);
    EXPECT_EQ(tooltip->GetPosition().y, 20.0f);

    devices.Plug(0, true);
    // Pads are read on the watcher's thread, so the test waits for a pass that has seen the new
    // pad. Without the wait the updates below could run too early.
    WaitForFreshPadPass();
    input->Update(kFrame);
    input->Update(kFrame);
    ASSERT_TRUE(input->IsUsingGamepad());
    manager.Update(kFrame);
    EXPECT_FALSE(window->IsHovered());
    EXPECT_FALSE(tooltip->IsVisible());
    EXPECT_EQ(window->hoverEnds, 1);

    // 0x80 is the high bit of a key state, which marks the key as down. Using the keyboard takes
    // the input manager off the pad again.
    devices.keys[VK('K')] = 0x80;
    input->Update(kFrame);
    ASSERT_FALSE(input->IsUsingGamepad());
    // The hover comes back with the next cursor event, and the tooltip with it.
    MoveTo(60, 60);
    EXPECT_TRUE(window->IsHovered());
    EXPECT_TRUE(tooltip->IsVisible());
}

TEST_F(GUIInput, ADraggedControlFollowsTheCursorUntilItsOwnRelease)
{
    CProbe* item = GUITest::AddProbe(*window, "Item", CVector2(10, 10), CVector2(20, 20), 1);
    item->SetDraggable(true);
    item->SetHelpTooltip("TEXT_ITEM");
    MoveTo(15, 15);
    EXPECT_TRUE(manager.GetHelpTooltip()->IsVisible());
    Send(EV_MOUSE_PRESSED, 1);
    EXPECT_TRUE(item->IsDragging());
    EXPECT_TRUE(manager.IsDragging());
    EXPECT_FALSE(item->CanDrag());

    // The window moves by 5, so screen and parent coordinates differ. For a cursor at (120, 90)
    // the item's position becomes (120 - 5, 90 - 0) = (115, 90): its corner goes to the cursor,
    // whatever point was grabbed.
    window->SetPositionImmediate(CVector2(5, 0));
    MoveTo(120, 90);
    item->Update(kFrame);
    EXPECT_EQ(item->GetPosition().x, 115.0f);
    EXPECT_EQ(item->GetPosition().y, 90.0f);
    // Under the cursor again, but no tooltip opens during a drag.
    manager.HideHelpTooltip(item);
    MoveTo(125, 95);
    item->Update(kFrame);
    // The update has put the item's corner at (125, 95), so this point lies one unit inside it.
    // The closed tooltip is then due to the drag and not to a missed hover.
    MoveTo(126, 96);
    EXPECT_FALSE(manager.GetHelpTooltip()->IsVisible());

    EXPECT_TRUE(Send(EV_MOUSE_RELEASED, 1));
    EXPECT_FALSE(item->IsDragging());
    EXPECT_FALSE(manager.IsDragging());
    EXPECT_TRUE(item->CanDrag());
}

TEST_F(GUIInput, TheDropTargetSearchTakesTheNearestVisibleTargetMeasuredByWidth)
{
    CProbe* dragged = GUITest::AddProbe(*window, "Dragged", CVector2(0, 0), CVector2(10, 10));
    // Tall: by its width its reference point is the dragged one's.
    CProbe* tall = GUITest::AddProbe(*window, "Tall", CVector2(0, 0), CVector2(10, 1000));
    // Lies 3 off the dragged probe on both axes, about 4.24 away. That is within the limit of 100
    // used below but beyond the last one, 4.
    CProbe* near = GUITest::AddProbe(*window, "Near", CVector2(3, 3), CVector2(10, 10));
    CProbe* hidden = GUITest::AddProbe(*window, "Hidden", CVector2(0, 0), CVector2(10, 10));
    CProbe* elsewhere = NewTree("Elsewhere", CVector2(1, 0), CVector2(10, 10), -5);
    CProbe* nested = GUITest::AddProbe(*elsewhere, "Nested", CVector2(-1, 0), CVector2(10, 10));
    for (CProbe* target : {tall, near, hidden, elsewhere, nested})
        target->SetDragTarget(true);
    // It lies exactly on the dragged probe, so its being hidden is the one thing that keeps it
    // from winning.
    hidden->SetVisible(false);

    CControl* best = nullptr;
    // Goes in as the limit and comes out as the distance found. It has to be set again before each
    // search, or the 0 from this one would shut out everything farther away.
    float distance = 100.0f;
    manager.FindDropTarget(dragged, nullptr, 0.0f, &best, &distance);
    EXPECT_EQ(best, tall);
    EXPECT_EQ(distance, 0.0f);

    // With tall out, the nested probe is nearest: its parent's corner (1, 0) plus its own (-1, 0)
    // gives the origin, while its parent is 1 away.
    tall->SetDragTarget(false);
    best = nullptr;
    distance = 100.0f;
    manager.FindDropTarget(dragged, nullptr, 0.0f, &best, &distance);
    // The nested target of the other tree (its absolute corner is the origin).
    EXPECT_EQ(best, nested);

    // Only start's tree, and nothing beyond the caller's limit.
    best = nullptr;
    distance = 100.0f;
    // Passing window as the start leaves out the other tree, and with it the nested target at
    // distance 0.
    manager.FindDropTarget(dragged, window, 0.0f, &best, &distance);
    EXPECT_EQ(best, near);
    best = nullptr;
    distance = 4.0f;
    manager.FindDropTarget(dragged, window, 0.0f, &best, &distance);
    EXPECT_EQ(best, nullptr);
}

TEST_F(GUIInput, TheCursorTestFollowsTheTurnedRectangle)
{
    window->Place(CVector2(100, 100), CVector2(100, 10));
    window->SetRotationImmediate(45.0f);
    struct SCase {
        float x, y;
        bool inside;
    };
    // The rectangle turns about its corner (100, 100). For (135, 137) the offset (35, 37) is about
    // 50.9 along the turned length and 1.4 across it, inside 100 by 10. (150, 105) would lie in
    // the unturned rectangle, but is now about 31.8 off to the side.
    const SCase cases[] = {{135, 137, true}, {170, 171, true}, {150, 105, false}, {103, 106, true}, {105, 102, false}, {95, 100, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        input->GetCursorPositionRef().cursorX = c.x;
        input->GetCursorPositionRef().cursorY = c.y;
        EXPECT_EQ(window->IsCursorInside(0), c.inside);
    }
}

TEST_F(GUIInput, TheManagerIsAnInputReceiverAndAConsumedEventGoesNoFurther)
{
    CRecordingReceiver later;
    // Added after the GUI manager, so it hears just what the manager lets through.
    input->AddReceiver(&later);
    window->SetBindedKey('K');
    input->PostEvent(MakeEvent(EV_KEY_PRESSED, 'K', 0));
    input->PostEvent(MakeEvent(EV_KEY_PRESSED, 'L', 0));
    // Posted events are delivered in Update. The window consumes K, so L alone reaches the later
    // receiver.
    input->Update(kFrame);
    EXPECT_EQ(window->activations.size(), 1u);
    ASSERT_EQ(later.events.size(), 1u);
    EXPECT_EQ(later.events[0].data0, 'L');

    // Shut down, the manager hears nothing more.
    manager.Shutdown();
    input->PostEvent(MakeEvent(EV_KEY_PRESSED, 'K', 0));
    input->Update(kFrame);
    EXPECT_EQ(window->activations.size(), 1u);
    // With the manager gone, K is no longer consumed and becomes the second event of the later
    // receiver.
    EXPECT_EQ(later.events.size(), 2u);
    // The receiver is a local variable, so it has to be taken off the list before the test
    // returns; the input manager lives on until TearDown.
    input->RemoveReceiver(&later);
}
