/*
 * Drives the input manager through the fixture's simulated devices: a test changes fields of
 * `devices` or calls an On... entry, runs Update, and compares what the recording receiver got.
 * Key, mouse and pad events come from differences between one Update and the next, so the number
 * of Update calls matters as much as the values set. Pads involve a second thread: a watcher finds
 * out which pads are present and Update reads them, so a test that plugs a pad in has to let the
 * watcher finish a pass before it updates. The receiver keeps its events until they are cleared,
 * which is why many tests clear them between phases.
 */
#include "InputTestSupport.h"

#include <string>

namespace {

using ::testing::ElementsAre;

constexpr float kFrame = 1.0f / 60.0f;

SInputEvent Event(std::int32_t kind, std::int32_t data0, std::int32_t data1)
{
    SInputEvent event;
    event.Set(kind, data0, data1);
    return event;
}

std::uint32_t Bit(int button)
{
    // `button` must be 0 to 31, as shifting a 32-bit value by its width or more is undefined.
    return 1u << button;
}

TEST_F(InputManagerFixture, FirstConsumingReceiverStopsDelivery)
{
    CRecordingReceiver later;
    // Consuming is set for presses alone, so the press stops at `receiver` while the release of
    // the same key goes on to `later`.
    receiver.consumeKind = EV_KEY_PRESSED;
    input->AddReceiver(&later);
    input->AddReceiver(&receiver); // already registered: stays first, once

    devices.keys[VK('A')] = 0x80;
    input->Update(kFrame);
    devices.keys[VK('A')] = 0;
    input->Update(kFrame);

    EXPECT_EQ(receiver.Count(EV_KEY_PRESSED), 1);
    EXPECT_EQ(later.Count(EV_KEY_PRESSED), 0);
    EXPECT_EQ(receiver.Count(EV_KEY_RELEASED), 1);
    EXPECT_EQ(later.Count(EV_KEY_RELEASED), 1);

    CRecordingReceiver stranger;
    input->RemoveReceiver(&stranger); // not registered: nothing changes
    input->RemoveReceiver(&receiver);
    // Characters are delivered inside OnChar itself; the counts below are right without an Update.
    input->OnChar('x');
    EXPECT_EQ(receiver.Count(EV_CHAR), 0);
    EXPECT_EQ(later.Count(EV_CHAR), 1);
}

TEST_F(InputManagerFixture, ReceiversChangedDuringDeliveryAreSeenAtOnce)
{
    CRecordingReceiver second;
    CRecordingReceiver third;
    CRecordingReceiver added;
    // The first receiver removes itself and adds another one: the list is
    // read again before every call, so the later ones shift forward and the
    // new one is called in the same delivery.
    receiver.onEvent = [&](const SInputEvent&) {
        input->RemoveReceiver(&receiver);
        input->AddReceiver(&added);
    };
    input->AddReceiver(&second);
    input->AddReceiver(&third);
    // The list goes from receiver, second, third to second, third, added during the call at index
    // 0. The loop goes on with index 1, now `third`, and index 2, now `added`.
    input->OnChar('a');
    // Removing the first receiver shifts 'second' into its slot, which the
    // loop has passed: it is skipped this once, as the list order dictates.
    EXPECT_EQ(second.Count(EV_CHAR), 0);
    EXPECT_EQ(third.Count(EV_CHAR), 1);
    EXPECT_EQ(added.Count(EV_CHAR), 1);
    // `receiver` is off the list by now, so its callback does not run again and `second`, now at
    // the front, is reached.
    input->OnChar('b');
    EXPECT_EQ(receiver.Count(EV_CHAR), 1);
    EXPECT_EQ(second.Count(EV_CHAR), 1);
}

TEST_F(InputManagerFixture, CharactersKeepLowSixteenBitsEvenWhenInactive)
{
    input->Deactivate();
    // 0x1263A has a bit above the low sixteen; masking leaves 0x263A. One event goes out, not a
    // surrogate pair.
    input->OnChar(0x1263Au);
    ASSERT_EQ(receiver.events.size(), 1u);
    EXPECT_EQ(receiver.events[0].kind, EV_CHAR);
    EXPECT_EQ(receiver.events[0].data0, 0x263A);
    EXPECT_EQ(receiver.events[0].data1, 0);
}

TEST_F(InputManagerFixture, KeyboardDiffReportsEachChangeOnce)
{
    devices.keys[0x1B] = 0x80;
    devices.keys[0x10] = 0x81; // only the high bit counts
    devices.keys[0x20] = 0x01;
    input->Update(kFrame);
    input->Update(kFrame);
    // The second Update finds the same keys down and adds nothing. Events follow ascending key
    // code, not the order in which the keys were set, so 0x10 comes before 0x1B.
    EXPECT_THAT(receiver.Kinds(), ElementsAre(EV_KEY_PRESSED, EV_KEY_PRESSED));
    EXPECT_EQ(receiver.events[0].data0, 0x10);
    EXPECT_EQ(receiver.events[1].data0, 0x1B);
    EXPECT_TRUE(input->GetKeyState()[0x1B]);
    EXPECT_FALSE(input->GetKeyState()[0x20]);

    // An unreadable keyboard leaves the key set as it was.
    devices.keyboardReadable = false;
    // The key goes up while the keyboard cannot be read. Since the old key set is kept, the
    // release is only delayed: the next successful read still finds the difference and reports it.
    devices.keys[0x1B] = 0;
    input->Update(kFrame);
    EXPECT_TRUE(input->GetKeyState()[0x1B]);
    devices.keyboardReadable = true;
    input->Update(kFrame);
    EXPECT_EQ(receiver.events.back().kind, EV_KEY_RELEASED);
    EXPECT_EQ(receiver.events.back().data0, 0x1B);
}

TEST_F(InputManagerFixture, InactiveManagerSeesNoDevices)
{
    input->Deactivate();
    devices.keys[VK('W')] = 0x80;
    // Mouse input that arrives while inactive is dropped rather than saved; nothing of it appears
    // after Activate below.
    input->OnLeftButtonDown();
    input->OnMouseWheel(120);
    input->Update(kFrame);
    EXPECT_TRUE(receiver.events.empty());
    EXPECT_FALSE(input->GetCursorPositionRef().leftHeld);

    // W is still down, and the inactive Update did not take it into the key set, so the first
    // active one reports it as a new press.
    input->Activate();
    input->Update(kFrame);
    EXPECT_THAT(receiver.Kinds(), ElementsAre(EV_KEY_PRESSED));
}

TEST_F(InputManagerFixture, MouseLatchesGiveOneEventEachInFixedOrder)
{
    // Buttons go down as middle, right, left and come up as right, left, middle, yet both groups
    // are delivered as 1, 3, 2. The order is the manager's own and the order of calls within a
    // frame is lost.
    input->OnMiddleButtonDown();
    input->OnRightButtonDown();
    input->OnLeftButtonDown();
    input->OnLeftButtonDown(); // already held: no second press
    input->Update(kFrame);
    input->OnRightButtonUp();
    input->OnLeftButtonUp();
    input->OnLeftButtonUp(); // not held: no second release
    input->OnMiddleButtonUp();
    input->Update(kFrame);
    // Delivery clears the latches, so a further Update must add no event.
    input->Update(kFrame);

    std::vector<std::pair<std::int32_t, std::int32_t>> seen;
    for (const SInputEvent& event : receiver.events)
        seen.emplace_back(event.kind, event.data0);
    using P = std::pair<std::int32_t, std::int32_t>;
    EXPECT_THAT(seen, ElementsAre(P(EV_MOUSE_PRESSED, 1), P(EV_MOUSE_PRESSED, 3), P(EV_MOUSE_PRESSED, 2),
                                  P(EV_MOUSE_RELEASED, 1), P(EV_MOUSE_RELEASED, 3), P(EV_MOUSE_RELEASED, 2)));
}

TEST_F(InputManagerFixture, WheelSendsDirectionOnlyAndCancels)
{
    struct SCase {
        std::vector<int> deltas;
        std::vector<std::int32_t> kinds;
    };
    // Deltas add up until the next Update and the sign of the sum picks one event: 240 gives a
    // single roll-up, 60 + 60 - 1 = 119 still counts as up, and 120 - 120 = 0 gives none. In the
    // last case a wrapping sum would be -2, then -1, and report a roll-down; a clamped one stays
    // positive.
    const SCase cases[] = {
        {{120, -120}, {}},
        {{240}, {EV_MOUSE_WHEEL_ROLLUP}},
        {{-120}, {EV_MOUSE_WHEEL_ROLLDOWN}},
        {{60, 60, -1}, {EV_MOUSE_WHEEL_ROLLUP}},
        {{INT32_MAX, INT32_MAX, 1}, {EV_MOUSE_WHEEL_ROLLUP}}, // saturates
    };
    for (const SCase& test : cases) {
        receiver.events.clear();
        for (int delta : test.deltas)
            input->OnMouseWheel(delta);
        input->Update(kFrame);
        EXPECT_EQ(receiver.Kinds(), test.kinds) << test.deltas.size() << " deltas, first " << test.deltas[0];
        for (const SInputEvent& event : receiver.events)
            EXPECT_EQ(event.data0, 2);
        // The sum starts again from 0 after delivery, which also keeps one case from leaking into
        // the next.
        EXPECT_EQ(input->GetCursorPositionRef().wheel, 0);
    }
}

TEST_F(InputManagerFixture, CursorMoveGivesFourPointerEvents)
{
    devices.cursorRead = Platform::ECursorRead::Inside;
    devices.cursorX = 100.0f;
    devices.cursorY = 50.0f;
    input->Update(kFrame);
    ASSERT_THAT(receiver.Kinds(), ElementsAre(EV_CURSOR_MOVE, EV_CURSOR_MOVE, EV_CURSOR_MOVE, EV_CURSOR_MOVE));
    // One movement is sent four times, with data1 counting the pointers from 0 to 3.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(receiver.events[i].data1, i);

    receiver.events.clear();
    input->Update(kFrame); // still
    devices.cursorX = 100.000001f; // within the tolerance
    input->Update(kFrame);
    EXPECT_TRUE(receiver.events.empty());
    // A change on one axis is enough, and 0.01 is already above the tolerance.
    devices.cursorY = 50.01f;
    input->Update(kFrame);
    EXPECT_EQ(receiver.Count(EV_CURSOR_MOVE), 4);
    EXPECT_FLOAT_EQ(input->GetCursorPositionRef().cursorY, 50.01f);
}

TEST_F(InputManagerFixture, ForcedCursorEventOnlyForTheMouse)
{
    // A forced event goes to pointer 0 alone, unlike the four of a real move, and one Update uses
    // the request up.
    input->ForceCursorEvent();
    input->Update(kFrame);
    ASSERT_THAT(receiver.Kinds(), ElementsAre(EV_CURSOR_MOVE));
    EXPECT_EQ(receiver.events[0].data1, 0);
    input->Update(kFrame);
    EXPECT_EQ(receiver.events.size(), 1u);

    PlugPad(0);
    ASSERT_TRUE(input->IsUsingGamepad());
    receiver.events.clear();
    input->ForceCursorEvent();
    input->Update(kFrame);
    EXPECT_EQ(receiver.Count(EV_CURSOR_MOVE), 0);
    // Cleared all the same: going back to the mouse sends nothing stale.
    devices.keys[VK('K')] = 0x80;
    input->Update(kFrame);
    ASSERT_FALSE(input->IsUsingGamepad());
    EXPECT_EQ(receiver.Count(EV_CURSOR_MOVE), 0);
}

TEST_F(InputManagerFixture, CursorOutsideReleasesHeldButtonsAndKeepsPosition)
{
    devices.cursorRead = Platform::ECursorRead::Inside;
    devices.cursorX = 10.0f;
    devices.cursorY = 20.0f;
    input->Update(kFrame);
    input->OnLeftButtonDown();
    // The right button goes down and up before the poll, so at that moment it is no longer held
    // but still has a release to deliver.
    input->OnRightButtonDown();
    input->OnRightButtonUp(); // its release latch must survive the poll
    input->Update(kFrame);
    receiver.events.clear();

    devices.cursorRead = Platform::ECursorRead::Outside;
    input->OnLeftButtonDown(); // still held: no new press
    // Leaving the window turns the held left button into a release without any OnLeftButtonUp. The
    // position is not overwritten, so readers go on seeing the last point inside, 10 and 20.
    input->Update(kFrame);
    EXPECT_THAT(receiver.Kinds(), ElementsAre(EV_MOUSE_RELEASED));
    EXPECT_EQ(receiver.events[0].data0, 1);
    const SMouseState& mouse = input->GetCursorPositionRef();
    EXPECT_FALSE(mouse.leftHeld);
    EXPECT_FLOAT_EQ(mouse.cursorX, 10.0f);
    EXPECT_FLOAT_EQ(mouse.cursorY, 20.0f);

    // PollCursor is called on a separate record here, so the latch can be examined before an
    // Update would deliver and clear it.
    SMouseState record;
    record.rightReleased = true;
    devices.cursorRead = Platform::ECursorRead::Outside;
    PollCursor(record, nullptr);
    EXPECT_TRUE(record.rightReleased) << "a button that is not held keeps its latch";
}

TEST_F(InputManagerFixture, PostedEventsWaitForTheEndOfTheUpdate)
{
    // The payload has to travel through the queue with the event, so slots at both ends are
    // filled, one of them with a negative value.
    SInputEvent logic = Event(EV_LOGIC_EVENT, 5, 6);
    logic.payload[0] = 11;
    logic.payload[3] = -4;
    input->PostEvent(logic);
    EXPECT_TRUE(receiver.events.empty());

    // Posted during the key delivery: still this update, after the key.
    receiver.onEvent = [&](const SInputEvent& event) {
        if (event.kind == EV_KEY_PRESSED)
            input->PostEvent(Event(EV_LOGIC_EVENT, 7, 0));
    };
    devices.keys[VK('Q')] = 0x80;
    input->Update(kFrame);
    // Device events go out first and the posted queue last. The event posted from the key callback
    // therefore lands behind the one already waiting and is delivered in the same Update.
    ASSERT_THAT(receiver.Kinds(), ElementsAre(EV_KEY_PRESSED, EV_LOGIC_EVENT, EV_LOGIC_EVENT));
    EXPECT_EQ(receiver.events[1].payload[0], 11);
    EXPECT_EQ(receiver.events[1].payload[3], -4);
    EXPECT_EQ(receiver.events[2].data0, 7);
}

TEST_F(InputManagerFixture, EventPostedWhileTheQueueIsDeliveredComesNextUpdate)
{
    int chained = 0;
    receiver.onEvent = [&](const SInputEvent& event) {
        if (event.kind == EV_LOGIC_EVENT && event.data0 < 3) {
            ++chained;
            input->PostEvent(Event(EV_LOGIC_EVENT, event.data0 + 1, 0));
        }
    };
    // The first Update delivers 1 and 10, and 1 posts 2. The second delivers 2, which posts 3; the
    // third delivers 3, which posts nothing; the fourth has nothing left. That makes four events
    // and two chained posts. If the queue were drained while it grows, a receiver that posts on
    // each event would keep Update from returning.
    input->PostEvent(Event(EV_LOGIC_EVENT, 1, 0));
    input->PostEvent(Event(EV_LOGIC_EVENT, 10, 0));
    input->Update(kFrame);
    ASSERT_EQ(receiver.Count(EV_LOGIC_EVENT), 2);
    EXPECT_EQ(receiver.events[0].data0, 1);
    EXPECT_EQ(receiver.events[1].data0, 10);
    input->Update(kFrame);
    ASSERT_EQ(receiver.Count(EV_LOGIC_EVENT), 3);
    EXPECT_EQ(receiver.events[2].data0, 2);
    input->Update(kFrame);
    input->Update(kFrame);
    EXPECT_EQ(receiver.Count(EV_LOGIC_EVENT), 4);
    EXPECT_EQ(chained, 2);
}

TEST_F(InputManagerFixture, DisconnectedPadList)
{
    // The list keeps duplicates: pad 2 is added twice, so two removals succeed and the third
    // fails. None of this touches the active pad or the accept and cancel buttons checked below.
    input->AddDisconnectedPad(2);
    input->AddDisconnectedPad(1);
    input->AddDisconnectedPad(2);
    EXPECT_TRUE(input->RemoveDisconnectedPad(2));
    EXPECT_TRUE(input->RemoveDisconnectedPad(2));
    EXPECT_FALSE(input->RemoveDisconnectedPad(2));
    EXPECT_FALSE(input->RemoveDisconnectedPad(3));
    EXPECT_EQ(input->GetAcceptButton(), BUTTON_A);
    EXPECT_EQ(input->GetCancelButton(), BUTTON_B);
    EXPECT_EQ(input->GetActivePad(), 0);
}

// --- pads ---------------------------------------------------------------

TEST_F(InputManagerFixture, PadConnectsInTwoPollsAndReportsOnce)
{
    // A is already down when the pad is plugged in. The connecting poll leaves the button mask at
    // 0, so the next poll sees 0 change to A and reports an ordinary press.
    devices.pads[2].buttons = Platform::kPadA;
    devices.Plug(2, true);
    // Update learns of a new pad from the watcher's flag, so without this wait the outcome would
    // depend on thread timing.
    WaitForFreshPadPass();
    input->Update(kFrame);
    EXPECT_TRUE(input->GetPad(2).connected);
    EXPECT_EQ(input->GetPad(2).buttons, 0u) << "first read at the next poll";
    ASSERT_THAT(receiver.Kinds(), ElementsAre(EV_GAMEPAD_2_CONNECTED));
    EXPECT_EQ(receiver.events[0].data1, 2);
    EXPECT_FALSE(input->IsUsingGamepad()) << "only pad 0 decides the device";

    receiver.events.clear();
    input->Update(kFrame);
    ASSERT_THAT(receiver.Kinds(), ElementsAre(EV_GAMEPAD_BUTTON_PRESSED));
    EXPECT_EQ(receiver.events[0].data0, BUTTON_A);
    EXPECT_EQ(receiver.events[0].data1, 2);
    input->Update(kFrame);
    EXPECT_EQ(receiver.events.size(), 1u);
}

TEST_F(InputManagerFixture, UnpluggedPadIsLostAtOnceWithoutFlapping)
{
    devices.pads[1].buttons = Platform::kPadX;
    PlugPad(1);
    input->Update(kFrame);
    receiver.events.clear();

    // The watcher has not run since: its flag still says present.
    devices.readable[1] = false;
    for (int i = 0; i < 10; ++i)
        input->Update(kFrame);
    EXPECT_THAT(receiver.Kinds(), ElementsAre(EV_GAMEPAD_1_DISCONNECTED)) << "no release, no reconnection";
    EXPECT_FALSE(input->GetPad(1).connected);
    EXPECT_TRUE(TestBit(input->GetPad(1).buttons, BUTTON_X)) << "kept until read again";

    // Back in: seen by the watcher's next pass, then the next poll.
    devices.present[1].store(false);
    WaitForFreshPadPass();
    receiver.events.clear();
    // The record still holds X from before the loss. The pad returns with no button down, so its
    // first read gives the release that was not sent when it was unplugged.
    devices.pads[1].buttons = 0;
    devices.Plug(1, true);
    WaitForFreshPadPass();
    input->Update(kFrame);
    input->Update(kFrame);
    EXPECT_THAT(receiver.Kinds(), ElementsAre(EV_GAMEPAD_1_CONNECTED, EV_GAMEPAD_BUTTON_RELEASED));
}

// The watcher probes a pad that still answers, the main thread's read of it
// then fails, and only afterwards does the probe's answer land: it is older
// than the failure and must not report the pad back.
TEST_F(InputManagerFixture, AProbeOlderThanAFailedReadDoesNotBringThePadBack)
{
    PlugPad(1);
    receiver.events.clear();

    // Makes the probe of pad 1 stop midway until `probeReleased` is set; `probing` tells that the
    // watcher has got there. The loop gives up after 5000 sleeps, so a stuck watcher fails the
    // test instead of hanging it.
    devices.heldPad.store(1);
    WakePadPollThread();
    for (int i = 0; i < 5000 && !devices.probing.load(); ++i)
        SleepMs(1);
    ASSERT_TRUE(devices.probing.load()) << "the pad watcher did not probe";
    devices.readable[1] = false;
    // Later probes find no pad either, so a reconnection could come only from the answer being
    // held back.
    devices.present[1].store(false);
    input->Update(kFrame);
    ASSERT_THAT(receiver.Kinds(), ElementsAre(EV_GAMEPAD_1_DISCONNECTED));

    // The count must be taken before the probe is let go. Taken afterwards, it might already
    // include the held pass, and the loop would wait for a different one.
    const std::uint32_t passes = GetPadPollPassCount();
    devices.probeReleased.store(true);
    for (int i = 0; i < 5000 && GetPadPollPassCount() == passes; ++i)
        SleepMs(1);
    ASSERT_NE(GetPadPollPassCount(), passes) << "the held pass did not end";
    devices.heldPad.store(-1);
    // Several polls give a wrongly raised flag time to show up as a connection.
    for (int i = 0; i < 5; ++i)
        input->Update(kFrame);
    EXPECT_THAT(receiver.Kinds(), ElementsAre(EV_GAMEPAD_1_DISCONNECTED)) << "no reconnection";
    EXPECT_FALSE(input->GetPad(1).connected);
    EXPECT_FALSE(IsPadPresent(1));
}

TEST_F(InputManagerFixture, InactiveWindowDoesNotRepeatAConnection)
{
    devices.Plug(2, true);
    WaitForFreshPadPass();
    input->Update(kFrame); // the poll that sees it connect
    input->Deactivate();
    // The pad stays plugged in throughout. Were its connected state forgotten while inactive, the
    // Update after Activate would announce it a second time.
    for (int i = 0; i < 5; ++i)
        input->Update(kFrame);
    input->Activate();
    input->Update(kFrame);
    EXPECT_EQ(receiver.Count(EV_GAMEPAD_2_CONNECTED), 1);
}

TEST_F(InputManagerFixture, ConnectionEventsCanBeSwitchedOff)
{
    // The switch silences the events only; `connected` goes on following the pad.
    input->SetNotifyConnectionEvents(false);
    PlugPad(3);
    EXPECT_TRUE(input->GetPad(3).connected);
    devices.Plug(3, false);
    // No wait for the watcher is needed here: a loss shows in the read that Update makes itself,
    // while a connection has to be found by the watcher first.
    input->Update(kFrame);
    EXPECT_FALSE(input->GetPad(3).connected);
    EXPECT_TRUE(receiver.events.empty());
    // Queued while events are off, this notice is discarded, not stored: switching them on again
    // does not bring it out.
    input->QueuePadConnected(0);
    input->SetNotifyConnectionEvents(true);
    input->QueuePadConnected(4); // no such pad
    input->QueuePadDisconnected(-1);
    input->Update(kFrame);
    EXPECT_TRUE(receiver.events.empty());
}

TEST_F(InputManagerFixture, DeviceDecisionFollowsPadZeroAndTheMouse)
{
    PlugPad(0);
    EXPECT_TRUE(input->IsUsingGamepad()) << "pad 0 connecting";
    devices.keys[VK('D')] = 0x80;
    input->Update(kFrame);
    EXPECT_FALSE(input->IsUsingGamepad());
    devices.keys[VK('D')] = 0;
    input->Update(kFrame);
    EXPECT_FALSE(input->IsUsingGamepad()) << "nothing pressed keeps the choice";

    // 32767 / 2 is 16383, about 0.5 of full travel and above the dead zone of 0.25, so the stick
    // alone takes the choice back from the keyboard.
    devices.pads[0].thumbRX = 32767 / 2; // magnitude 0.5, above the dead zone
    input->Update(kFrame);
    EXPECT_TRUE(input->IsUsingGamepad());
    devices.pads[0].thumbRX = 0;

    devices.cursorRead = Platform::ECursorRead::Inside;
    devices.cursorX = 1.5f;
    input->Update(kFrame);
    EXPECT_TRUE(input->IsUsingGamepad()) << "a move of 2 or less is noise";
    // From 1.5 to 5.0 is a move of 3.5, past the limit of 2, so the mouse takes over.
    devices.cursorX = 5.0f;
    input->Update(kFrame);
    EXPECT_FALSE(input->IsUsingGamepad());

    // Coming back to the window restores the pad over the activation's traffic.
    devices.pads[0].buttons = Platform::kPadB;
    input->Update(kFrame);
    devices.pads[0].buttons = 0;
    ASSERT_TRUE(input->IsUsingGamepad());
    input->Deactivate();
    input->Activate();
    // The latch holds for one Update. The jump from 5 to 300 would otherwise hand the choice to
    // the mouse; the next jump, to 400, does so because the latch is used up.
    input->LatchUsingGamepad();
    devices.cursorX = 300.0f;
    input->Update(kFrame);
    EXPECT_TRUE(input->IsUsingGamepad());
    devices.cursorX = 400.0f;
    input->Update(kFrame);
    EXPECT_FALSE(input->IsUsingGamepad());
}

// --- navigation ---------------------------------------------------------

// Pads that are not connected are not polled, so their records can be set
// by hand; navigation runs for every pad all the same.
TEST_F(InputManagerFixture, StickSectorsSelectOneDirection)
{
    struct SCase {
        float angle;
        float magnitude;
        std::int32_t kind; // EV_NONE: nothing
    };
    // Sectors are 45 degrees wide. The four straight directions own both of their edges, so 22.5
    // is up and 67.5 is right, and the diagonals get what lies strictly between. Up wraps through
    // 0, from 337.5 to 22.5. The magnitude must be above 0.5; exactly 0.5 selects nothing.
    const SCase cases[] = {
        {0.0f, 0.6f, EV_GAMEPAD_GUI_UP},      {0.0f, 0.5f, EV_NONE},
        {0.0f, 0.0f, EV_NONE},                {22.5f, 0.9f, EV_GAMEPAD_GUI_UP},
        {22.6f, 0.9f, EV_GAMEPAD_GUI_NE},     {67.4f, 0.9f, EV_GAMEPAD_GUI_NE},
        {67.5f, 0.9f, EV_GAMEPAD_GUI_RIGHT},  {112.5f, 0.9f, EV_GAMEPAD_GUI_RIGHT},
        {130.0f, 0.9f, EV_GAMEPAD_GUI_SE},    {157.5f, 0.9f, EV_GAMEPAD_GUI_DOWN},
        {202.5f, 0.9f, EV_GAMEPAD_GUI_DOWN},  {225.0f, 0.9f, EV_GAMEPAD_GUI_SW},
        {247.5f, 0.9f, EV_GAMEPAD_GUI_LEFT},  {292.5f, 0.9f, EV_GAMEPAD_GUI_LEFT},
        {300.0f, 0.9f, EV_GAMEPAD_GUI_NW},    {337.4f, 0.9f, EV_GAMEPAD_GUI_NW},
        {337.5f, 0.9f, EV_GAMEPAD_GUI_UP},    {359.9f, 1.4f, EV_GAMEPAD_GUI_UP},
    };
    for (const SCase& test : cases) {
        SPadState& pad = input->GetPad(3);
        // Resetting the record also clears its `navHeld` marks. Without that, a case with the same
        // direction as the one before would count as held and send nothing.
        pad = SPadState();
        input->Update(kFrame);
        receiver.events.clear();
        pad.leftAngle = test.angle;
        pad.leftMagnitude = test.magnitude;
        input->Update(kFrame);
        if (test.kind == EV_NONE) {
            EXPECT_TRUE(receiver.events.empty()) << test.angle << " at " << test.magnitude;
        } else {
            ASSERT_EQ(receiver.events.size(), 1u) << test.angle << " at " << test.magnitude;
            EXPECT_EQ(receiver.events[0].kind, test.kind) << test.angle;
            EXPECT_EQ(receiver.events[0].data1, 3);
        }
    }
}

TEST_F(InputManagerFixture, HeldDirectionNeverRepeats)
{
    SPadState& pad = input->GetPad(1);
    pad.leftAngle = 0.0f;
    pad.leftMagnitude = 0.6f;
    // The frame time takes no part: ten simulated seconds of long and short
    // frames give the one event of entering the direction.
    const float frames[] = {0.001f, 0.016f, 0.1f, 0.25f, 1.0f};
    for (int second = 0; second < 10; ++second) {
        // Fifty updates in all, with the stick untouched.
        for (float frame : frames)
            input->Update(frame);
    }
    EXPECT_EQ(receiver.Count(EV_GAMEPAD_GUI_UP), 1);
    EXPECT_EQ(receiver.events.size(), 1u);

    // An Update with the stick at rest has to come between the two pushes: it clears the held
    // mark, and only then does the same direction count as entered again.
    pad.leftMagnitude = 0.0f; // let go, push again
    input->Update(kFrame);
    pad.leftMagnitude = 0.7f;
    input->Update(kFrame);
    EXPECT_EQ(receiver.Count(EV_GAMEPAD_GUI_UP), 2);
    EXPECT_TRUE(pad.navHeld[NAV_UP]);
}

TEST_F(InputManagerFixture, DirectionalPadAndStickCombine)
{
    struct SCase {
        std::uint32_t buttons;
        float stickAngle; // magnitude 0.9; negative: stick at rest
        std::vector<std::int32_t> kinds;
    };
    // Two neighbouring buttons merge into one diagonal. A stick pointing right with up and left
    // pressed gives both events, the straight one first. Button and stick agreeing on down give
    // one event, and of two straight directions entered together only one is sent.
    const SCase cases[] = {
        {Bit(BUTTON_UP) | Bit(BUTTON_RIGHT), -1.0f, {EV_GAMEPAD_GUI_NE}},
        {Bit(BUTTON_DOWN) | Bit(BUTTON_LEFT), -1.0f, {EV_GAMEPAD_GUI_SW}},
        {Bit(BUTTON_LEFT), -1.0f, {EV_GAMEPAD_GUI_LEFT}},
        {Bit(BUTTON_UP) | Bit(BUTTON_LEFT), 90.0f, {EV_GAMEPAD_GUI_RIGHT, EV_GAMEPAD_GUI_NW}},
        {Bit(BUTTON_DOWN), 180.0f, {EV_GAMEPAD_GUI_DOWN}},
        {Bit(BUTTON_UP), 180.0f, {EV_GAMEPAD_GUI_UP}}, // the first newly set one of the four
    };
    for (const SCase& test : cases) {
        SPadState& pad = input->GetPad(2);
        pad = SPadState();
        input->Update(kFrame);
        receiver.events.clear();
        // Writing the mask by hand sends no button events, as those come from polling a connected
        // pad; the expected lists hold navigation events alone.
        pad.buttons = test.buttons;
        pad.leftAngle = test.stickAngle < 0.0f ? 0.0f : test.stickAngle;
        pad.leftMagnitude = test.stickAngle < 0.0f ? 0.0f : 0.9f;
        input->Update(kFrame);
        EXPECT_EQ(receiver.Kinds(), test.kinds) << "buttons " << test.buttons << " stick " << test.stickAngle;
    }
}

// --- device records -----------------------------------------------------

TEST_F(InputManagerFixture, PolledPadScalesThumbsAndKeepsRecordOnFailure)
{
    devices.pads[0].thumbLX = 32767;
    // Axes are divided by 32767, so -32768 becomes about -1.00003 and is not clamped; the right
    // magnitude ends up just over 1. Negative Y points down, which is 180 degrees.
    devices.pads[0].thumbRY = -32768; // slightly past -1
    PlugPad(0);
    const SPadState& pad = input->GetPad(0);
    EXPECT_NEAR(pad.leftAngle, 90.0f, 1e-4f);
    EXPECT_NEAR(pad.leftMagnitude, 1.0f, 1e-6f);
    EXPECT_NEAR(pad.rightAngle, 180.0f, 1e-4f);
    EXPECT_GT(pad.rightMagnitude, 1.0f);

    // A failed read clears `connected` and leaves the stick values as they were, so code using
    // them must look at `connected` to know whether they are current.
    devices.readable[0] = false;
    input->Update(kFrame);
    EXPECT_FALSE(pad.connected);
    EXPECT_NEAR(pad.leftMagnitude, 1.0f, 1e-6f);
}

} // namespace
