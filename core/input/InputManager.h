#pragma once
// The one place the keyboard, the mouse and up to four pads are read. Their
// state is kept for polling code, and every change becomes an SInputEvent
// delivered to the receivers in registration order until one consumes it.
// Main thread only.

#include "core/input/InputDevices.h"
#include "core/input/InputEvent.h"
#include "core/math/Vector2.h"

#include <cstdint>
#include <vector>

class CInputManager {
public:
    CInputManager() = default;
    ~CInputManager();
    CInputManager(const CInputManager&) = delete;
    CInputManager& operator=(const CInputManager&) = delete;

    // Starts the pad watcher, reads the keyboard once and takes over each
    // pad's connected flags; false when the watcher cannot start.
    bool Init();
    // Empties the receivers and stops the watcher; Init may run again after.
    void Shutdown();

    void AddReceiver(IInputReceiver* receiver);
    void RemoveReceiver(IInputReceiver* receiver);
    // Delivered at the end of the next Update.
    void PostEvent(const SInputEvent& event);

    // One frame of input; the frame time takes part in no step.
    void Update(float frameTime);

    bool IsUsingGamepad() const { return usingGamepad; }
    // The window calls it when it becomes active again, so that the
    // activation's own mouse and keyboard traffic keeps the pad in use.
    void LatchUsingGamepad() { restoreUsingGamepad = usingGamepad; }
    void Activate() { active = true; }
    void Deactivate() { active = false; }
    bool IsActive() const { return active; }
    // The SDL window (SDL_Window*) whose client area the cursor is read in.
    void SetWindow(void* newWindow) { window = newWindow; }
    void SetNotifyConnectionEvents(bool notify) { notifyConnectionEvents = notify; }
    void SetScreenSize(std::int32_t width, std::int32_t height)
    {
        renderWidth = width;
        renderHeight = height;
    }
    void SetDrawDebug(bool draw) { drawDebug = draw; }
    bool IsDrawingDebug() const { return drawDebug; }
    // The next update sends EV_CURSOR_MOVE even if the cursor did not move.
    void ForceCursorEvent() { forceCursorEvent = true; }

    std::int32_t GetActivePad() const { return activePad; }
    // The pad whose events the GUI takes (0 to 3).
    void SetActivePad(std::int32_t pad)
    {
        if (pad >= 0 && pad < kMaxGamepads)
            activePad = pad;
    }
    // No range check: callers pass the active pad or a loop index.
    SPadState& GetPad(int index) { return pads[index]; }
    // The mouse record; its first members are the cursor position.
    SMouseState& GetCursorPositionRef() { return mouse; }
    CVector2 GetCursorPosition() const;
    CKeySet& GetKeyState() { return keys; }
    std::int32_t GetAcceptButton() const { return BUTTON_A; }
    std::int32_t GetCancelButton() const { return BUTTON_B; }

    void AddDisconnectedPad(std::int32_t pad) { disconnectedPads.push_back(pad); }
    // Removes the first occurrence; false when the pad was not listed.
    bool RemoveDisconnectedPad(std::int32_t pad);

    // Window messages. The button and wheel handlers do nothing while the
    // manager is inactive; OnChar delivers at once in any case.
    void OnLeftButtonDown();
    void OnLeftButtonUp();
    void OnRightButtonDown();
    void OnRightButtonUp();
    void OnMiddleButtonDown();
    void OnMiddleButtonUp();
    void OnMouseWheel(int delta);
    void OnChar(unsigned int character);

    // From the keyboard poll; delivered at once.
    void OnKeyPressed(int key);
    void OnKeyReleased(int key);

    // Queued for delivery in this update when connection events are wanted.
    void QueuePadConnected(int pad);
    void QueuePadDisconnected(int pad);

private:
    void Deliver(const SInputEvent& event);
    void Deliver(std::int32_t kind, std::int32_t data0, std::int32_t data1);
    void PollDevices();
    void DeliverPadButtons(int pad);
    void DeliverMouseButtons();
    void DeliverCursorMoves();
    void DeliverNavigation(int pad);
    void DeliverQueue(std::vector<SInputEvent>& queue);

    std::vector<IInputReceiver*> receivers;
    SMouseState mouse;
    SMouseState previousMouse;
    CKeySet keys;
    SPadState pads[kMaxGamepads];
    std::vector<SInputEvent> connectionQueue;
    CVector2 previousCursor[kMaxGamepads];
    bool notifyConnectionEvents = true;
    bool active = true;
    bool drawDebug = false;
    std::int32_t renderWidth = 0;
    std::int32_t renderHeight = 0;
    std::int32_t activePad = 0;
    void* window = nullptr;
    std::vector<std::int32_t> disconnectedPads;
    std::vector<SInputEvent> postedQueue;
    bool usingGamepad = false;
    bool restoreUsingGamepad = false;
    bool forceCursorEvent = false;
    bool watcherStarted = false;
    bool devicesOpen = false;
};

// The global manager: CreateInputManager returns Init's answer.
bool CreateInputManager();
void DestroyInputManager();
CInputManager* GetInputManager();

// Stick magnitude at or below which callers treat a stick as centred.
float GetStickDeadZone();
// Bit (bit mod 32) of word.
bool TestBit(std::uint32_t word, int bit);
