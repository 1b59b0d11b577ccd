/*
 * Turns polled device state and window messages into events for a list of receivers, once per
 * Update. The poll reports key changes at once; pad buttons, mouse latches, cursor moves and
 * navigation follow from comparing the records with their previous state. Connection changes and
 * posted events wait in queues that go out last. Receivers are asked in the order they were added
 * until one consumes the event. One global manager is created and destroyed through the free
 * functions.
 */
#include "core/input/InputManager.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr float kStickDeadZone = 0.25f;
constexpr float kCursorDeviceThreshold = 2.0f;
constexpr float kCursorMoveTolerance = 0.00001f;
constexpr float kNavMagnitude = 0.5f;

CInputManager* inputManager = nullptr;

bool OutsideBand(float value, float centre)
{
    return value < centre - kCursorMoveTolerance || value > centre + kCursorMoveTolerance;
}

// The stick's sector: the four main ones are closed at both ends and the
// diagonals open, so every angle falls into exactly one.
int StickDirection(float angle, float magnitude)
{
    // Written as a negated test so that a NaN magnitude also gives no direction; exactly 0.5 gives
    // none either.
    if (!(magnitude > kNavMagnitude))
        return -1;
    if (angle >= 337.5f || angle <= 22.5f)
        return NAV_UP;
    if (angle >= 67.5f && angle <= 112.5f)
        return NAV_RIGHT;
    if (angle >= 157.5f && angle <= 202.5f)
        return NAV_DOWN;
    if (angle >= 247.5f && angle <= 292.5f)
        return NAV_LEFT;
    // The diagonals need only an upper bound because the main sectors have already returned: 30
    // degrees passes them all and is NE here, while 120 fails this test and becomes SE at the
    // next.
    if (angle < 67.5f)
        return NAV_NE;
    if (angle < 157.5f)
        return NAV_SE;
    if (angle < 247.5f)
        return NAV_SW;
    return NAV_NW;
}

int PadDirection(std::uint32_t buttons)
{
    const bool up = TestBit(buttons, BUTTON_UP);
    const bool down = TestBit(buttons, BUTTON_DOWN);
    const bool left = TestBit(buttons, BUTTON_LEFT);
    const bool right = TestBit(buttons, BUTTON_RIGHT);
    // Pairs are tested before single buttons, or up with right would end as plain up. Opposite
    // buttons resolve by order: up with down gives up, and left with right gives left.
    if (up && right)
        return NAV_NE;
    if (down && right)
        return NAV_SE;
    if (down && left)
        return NAV_SW;
    if (up && left)
        return NAV_NW;
    if (up)
        return NAV_UP;
    if (down)
        return NAV_DOWN;
    if (left)
        return NAV_LEFT;
    if (right)
        return NAV_RIGHT;
    return -1;
}

} // namespace

CInputManager::~CInputManager()
{
    Shutdown();
}

bool CInputManager::Init()
{
    // Devices first, so that pads already plugged in are there for the
    // watcher's first pass. Without them only the pads are missing.
    devicesOpen = GetInputDevices().Open();
    if (!StartPadPollThread()) {
        Shutdown();
        return false;
    }
    watcherStarted = true;

    // Takes over the keys already held, so that the first Update does not report them as new
    // presses.
    PollKeyboard(*this, keys);
    for (int i = 0; i < kMaxGamepads; ++i) {
        pads[i] = SPadState();
        PollPad(pads[i], i);
        const SPadState polled = pads[i];
        // Only the connection flags survive, so buttons and navigation start from nothing held.
        pads[i] = SPadState();
        pads[i].connected = polled.connected;
        pads[i].previousConnected = polled.previousConnected;
    }
    return true;
}

// Stops the watcher before closing the devices, since its thread probes them. The two flags let
// this run again, as it does when Init fails and the destructor follows.
void CInputManager::Shutdown()
{
    receivers.clear();
    if (watcherStarted) {
        StopPadPollThread();
        watcherStarted = false;
    }
    if (devicesOpen) {
        GetInputDevices().Close();
        devicesOpen = false;
    }
}

void CInputManager::AddReceiver(IInputReceiver* receiver)
{
    // A receiver is held at most once, so it cannot get the same event twice through a double
    // registration.
    if (receiver && std::find(receivers.begin(), receivers.end(), receiver) == receivers.end())
        receivers.push_back(receiver);
}

void CInputManager::RemoveReceiver(IInputReceiver* receiver)
{
    const auto found = std::find(receivers.begin(), receivers.end(), receiver);
    if (found != receivers.end())
        receivers.erase(found);
}

void CInputManager::PostEvent(const SInputEvent& event)
{
    postedQueue.push_back(event);
}

void CInputManager::Deliver(const SInputEvent& event)
{
    // The size is read again before every call: receivers may add or remove
    // receivers while the event is being delivered.
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        if (receivers[i] && receivers[i]->OnInputEvent(event))
            return;
    }
}

void CInputManager::Deliver(std::int32_t kind, std::int32_t data0, std::int32_t data1)
{
    SInputEvent event;
    event.Set(kind, data0, data1);
    Deliver(event);
}

void CInputManager::Update(float frameTime)
{
    (void)frameTime;
    // The poll takes the connected flag over as well; doing it here too keeps
    // an inactive window, which skips the poll, from reporting the last
    // connection change again every frame.
    for (SPadState& pad : pads) {
        // Must come before the poll overwrites buttons: DeliverPadButtons finds presses and
        // releases by comparing the two. With the window inactive both stay equal and no button
        // event arises.
        pad.previousButtons = pad.buttons;
        pad.previousConnected = pad.connected;
    }

    if (active)
        PollDevices();

    for (int pad = 0; pad < kMaxGamepads; ++pad)
        DeliverPadButtons(pad);
    DeliverMouseButtons();
    DeliverCursorMoves();

    // Sends one move for a cursor that has not moved. DeliverCursorMoves has already dropped the
    // request if it sent a real move, and while the pad is in use the request is used up without
    // an event.
    if (forceCursorEvent) {
        if (!usingGamepad)
            Deliver(EV_CURSOR_MOVE, 0, 0);
        forceCursorEvent = false;
    }

    for (int pad = 0; pad < kMaxGamepads; ++pad)
        DeliverNavigation(pad);

    // Runs after DeliverPadButtons, which fills this queue, so a connection change is reported in
    // the same update that noticed it.
    DeliverQueue(connectionQueue);
    // Updated only after the moves have been delivered, because DeliverCursorMoves compares
    // against the position at the end of the last update.
    for (CVector2& previous : previousCursor)
        previous = CVector2(mouse.cursorX, mouse.cursorY);
    DeliverQueue(postedQueue);
}

void CInputManager::PollDevices()
{
    PollCursor(mouse, window);
    PollKeyboard(*this, keys);
    for (int i = 0; i < kMaxGamepads; ++i)
        PollPad(pads[i], i);

    // Only pad 0 decides whether the player is on the pad or on the mouse
    // and keyboard.
    const SPadState& first = pads[0];
    // A pad that has just connected counts as use even with nothing pressed. Pad activity wins
    // over simultaneous mouse or key activity, and when neither side is active the earlier choice
    // stands.
    if (first.connected && (first.buttons != 0 || first.leftMagnitude > kStickDeadZone ||
                            first.rightMagnitude > kStickDeadZone || !first.previousConnected)) {
        usingGamepad = true;
    } else if (keys.any() || mouse.leftHeld || mouse.rightHeld || mouse.middleHeld ||
               std::abs(mouse.cursorX - previousMouse.cursorX) > kCursorDeviceThreshold ||
               std::abs(mouse.cursorY - previousMouse.cursorY) > kCursorDeviceThreshold ||
               mouse.wheel != previousMouse.wheel) {
        usingGamepad = false;
    }

    previousMouse = mouse;
    // A one-time request that overrides whatever this poll has just decided.
    if (restoreUsingGamepad) {
        usingGamepad = true;
        restoreUsingGamepad = false;
    }
}

void CInputManager::DeliverPadButtons(int index)
{
    const SPadState& pad = pads[index];
    if (pad.connected) {
        // With previous buttons 0b0010 and current 0b0110 the difference is 0b0100, so only bit 2,
        // BUTTON_B, is reported as pressed. A lost pad keeps its last buttons in the record, so a
        // button let go meanwhile is reported released at the first read after it returns.
        const std::uint32_t changed = pad.buttons ^ pad.previousButtons;
        for (int bit = 0; bit < kGamepadButtonCount; ++bit) {
            if (TestBit(changed, bit))
                Deliver(TestBit(pad.buttons, bit) ? EV_GAMEPAD_BUTTON_PRESSED : EV_GAMEPAD_BUTTON_RELEASED, bit, index);
        }
    }
    // Read again: a receiver may have changed the record.
    if (pads[index].connected != pads[index].previousConnected) {
        if (pads[index].connected)
            QueuePadConnected(index);
        else
            QueuePadDisconnected(index);
    }
}

void CInputManager::DeliverMouseButtons()
{
    struct SLatch {
        bool SMouseState::*flag;
        std::int32_t kind;
        std::int32_t button;
    };
    // Presses stand before releases, so a click that began and ended between two updates arrives
    // in the right order.
    static constexpr SLatch kLatches[] = {
        {&SMouseState::leftPressed, EV_MOUSE_PRESSED, 1},    {&SMouseState::rightPressed, EV_MOUSE_PRESSED, 3},
        {&SMouseState::middlePressed, EV_MOUSE_PRESSED, 2},  {&SMouseState::leftReleased, EV_MOUSE_RELEASED, 1},
        {&SMouseState::rightReleased, EV_MOUSE_RELEASED, 3}, {&SMouseState::middleReleased, EV_MOUSE_RELEASED, 2},
    };
    for (const SLatch& latch : kLatches) {
        if (mouse.*latch.flag) {
            Deliver(latch.kind, latch.button, 0);
            mouse.*latch.flag = false;
        }
    }
    if (mouse.wheel != 0) {
        // The sum gives one event whatever its size: two notches up, 240, send a single roll-up,
        // and 120 followed by -120 sends nothing.
        Deliver(mouse.wheel > 0 ? EV_MOUSE_WHEEL_ROLLUP : EV_MOUSE_WHEEL_ROLLDOWN, 2, 0);
        mouse.wheel = 0;
    }
}

void CInputManager::DeliverCursorMoves()
{
    // All four pointers follow the one mouse, so a move that no pointer has seen yet sends four
    // events, told apart by data1.
    for (int pointer = 0; pointer < kMaxGamepads; ++pointer) {
        const CVector2& previous = previousCursor[pointer];
        if (OutsideBand(mouse.cursorX, previous.x) || OutsideBand(mouse.cursorY, previous.y)) {
            Deliver(EV_CURSOR_MOVE, 0, pointer);
            forceCursorEvent = false;
        }
    }
}

// Merges stick and direction buttons into one set, so holding the same direction on both gives one
// event.
void CInputManager::DeliverNavigation(int index)
{
    SPadState& pad = pads[index];
    bool now[NAV_COUNT] = {};
    const int stick = StickDirection(pad.leftAngle, pad.leftMagnitude);
    if (stick >= 0)
        now[stick] = true;
    const int dpad = PadDirection(pad.buttons);
    if (dpad >= 0)
        now[dpad] = true;

    // At most one main and one diagonal direction per pad and update, each
    // only when it was not held before: no repeat while held.
    static constexpr std::int32_t kNavEvents[NAV_COUNT] = {
        EV_GAMEPAD_GUI_UP, EV_GAMEPAD_GUI_DOWN, EV_GAMEPAD_GUI_LEFT, EV_GAMEPAD_GUI_RIGHT,
        EV_GAMEPAD_GUI_NE, EV_GAMEPAD_GUI_SE,   EV_GAMEPAD_GUI_SW,   EV_GAMEPAD_GUI_NW,
    };
    bool wasHeld[NAV_COUNT];
    std::copy(std::begin(pad.navHeld), std::end(pad.navHeld), wasHeld);
    // Stored before any delivery, including directions the loop below passes over. If stick up and
    // button right begin together, only up is sent, and right stays silent until it is let go and
    // pressed again.
    std::copy(std::begin(now), std::end(now), pad.navHeld);
    // Relies on the order of ENavDirection: 0 to 3 are the main directions and 4 to 7 the
    // diagonals. The break ends only the current group.
    for (int group = 0; group < NAV_COUNT; group += 4) {
        for (int direction = group; direction < group + 4; ++direction) {
            if (now[direction] && !wasHeld[direction]) {
                Deliver(kNavEvents[direction], 0, index);
                break;
            }
        }
    }
}

void CInputManager::DeliverQueue(std::vector<SInputEvent>& queue)
{
    // Swapped out first: what receivers queue or post meanwhile waits for the
    // next update instead of being dropped with this batch.
    std::vector<SInputEvent> batch;
    batch.swap(queue);
    for (const SInputEvent& event : batch)
        Deliver(event);
    batch.clear();
    // The emptied batch goes back only if receivers queued nothing meanwhile; otherwise the swap
    // would take their new events away with it.
    if (queue.empty())
        queue.swap(batch); // keep the storage
}

CVector2 CInputManager::GetCursorPosition() const
{
    return CVector2(mouse.cursorX, mouse.cursorY);
}

bool CInputManager::RemoveDisconnectedPad(std::int32_t pad)
{
    const auto found = std::find(disconnectedPads.begin(), disconnectedPads.end(), pad);
    if (found == disconnectedPads.end())
        return false;
    disconnectedPads.erase(found);
    return true;
}

// The button handlers only update the held flag and latch the change; DeliverMouseButtons sends
// the event in the next Update. Messages to an inactive window are ignored.
void CInputManager::OnLeftButtonDown()
{
    if (active)
        MouseButtonDown(mouse.leftHeld, mouse.leftPressed);
}

void CInputManager::OnLeftButtonUp()
{
    if (active)
        MouseButtonUp(mouse.leftHeld, mouse.leftReleased);
}

void CInputManager::OnRightButtonDown()
{
    if (active)
        MouseButtonDown(mouse.rightHeld, mouse.rightPressed);
}

void CInputManager::OnRightButtonUp()
{
    if (active)
        MouseButtonUp(mouse.rightHeld, mouse.rightReleased);
}

void CInputManager::OnMiddleButtonDown()
{
    if (active)
        MouseButtonDown(mouse.middleHeld, mouse.middlePressed);
}

void CInputManager::OnMiddleButtonUp()
{
    if (active)
        MouseButtonUp(mouse.middleHeld, mouse.middleReleased);
}

void CInputManager::OnMouseWheel(int delta)
{
    if (!active)
        return;
    // Saturate: a flood of wheel messages must not overflow the sum.
    const std::int64_t sum = static_cast<std::int64_t>(mouse.wheel) + delta;
    mouse.wheel = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void CInputManager::OnChar(unsigned int character)
{
    // Sent at once, not at the next Update, and regardless of whether the window is active. Only
    // the low 16 bits are kept.
    Deliver(EV_CHAR, static_cast<std::int32_t>(character & 0xFFFFu), 0);
}

void CInputManager::OnKeyPressed(int key)
{
    Deliver(EV_KEY_PRESSED, key, 0);
}

void CInputManager::OnKeyReleased(int key)
{
    Deliver(EV_KEY_RELEASED, key, 0);
}

void CInputManager::QueuePadConnected(int pad)
{
    // The kinds are consecutive, so pad 2 gives 28 + 2 = 30, EV_GAMEPAD_2_CONNECTED. The range
    // check matters because pad 4 would give 32, a disconnected kind.
    if (notifyConnectionEvents && pad >= 0 && pad < kMaxGamepads) {
        SInputEvent event;
        event.Set(EV_GAMEPAD_0_CONNECTED + pad, 0, pad);
        connectionQueue.push_back(event);
    }
}

void CInputManager::QueuePadDisconnected(int pad)
{
    if (notifyConnectionEvents && pad >= 0 && pad < kMaxGamepads) {
        SInputEvent event;
        event.Set(EV_GAMEPAD_0_DISCONNECTED + pad, 0, pad);
        connectionQueue.push_back(event);
    }
}

bool CreateInputManager()
{
    DestroyInputManager();
    inputManager = new CInputManager();
    // When Init fails the manager stays in place, already shut down, and GetInputManager still
    // returns it until DestroyInputManager is called.
    return inputManager->Init();
}

void DestroyInputManager()
{
    delete inputManager;
    inputManager = nullptr;
}

CInputManager* GetInputManager()
{
    return inputManager;
}

float GetStickDeadZone()
{
    return kStickDeadZone;
}

bool TestBit(std::uint32_t word, int bit)
{
    // The bit number is taken modulo 32, since shifting a 32-bit word by 32 or more is undefined:
    // 33 tests bit 1.
    return ((word >> (static_cast<unsigned>(bit) % 32u)) & 1u) != 0;
}
