#include "core/input/InputDevices.h"

#include "core/Threads.h"
#include "core/input/InputManager.h"
#include "core/math/MathUtils.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {

constexpr std::uint32_t kPadPollIntervalMs = 500;
constexpr std::uint32_t kPadPollStackBytes = 65536;

class CPlatformInputDevices final : public IInputDevices {
public:
    bool Open() override { return Platform::InitInput(); }
    void Close() override { Platform::ShutdownInput(); }
    bool ProbePad(int index) override { return Platform::IsPadAttached(index); }
    bool ReadPad(int index, Platform::SGamepadState& state) override { return Platform::ReadPadState(index, state); }
    bool ReadKeyboard(std::uint8_t (&keys)[256]) override
    {
        Platform::ReadKeyboardState(keys);
        return true;
    }
    Platform::ECursorRead ReadCursor(void* window, float& x, float& y) override
    {
        return Platform::ReadCursor(window, x, y);
    }
};

CPlatformInputDevices platformDevices;
std::atomic<IInputDevices*> currentDevices{nullptr};

// The watcher's state. The thread writes the present flags and, at its end,
// running; the main thread reads the flags and asks it to quit. Each pad's
// word is its present flag (bit 0) and, above it, a count of the reads that
// failed: a probe that was under way when a read failed must not undo it.
constexpr std::uint32_t kPresentBit = 1u;
constexpr std::uint32_t kOneLoss = 2u;

struct SPadPresence {
    std::atomic<std::uint32_t> pads[kMaxGamepads] = {};
    std::atomic<bool> running{false};
    std::atomic<bool> quit{false};
    std::atomic<std::uint32_t> passes{0};
    std::mutex mutex;
    std::condition_variable wakeUp;
    bool wakeRequested = false; // under mutex
    CThread* thread = nullptr;
};

SPadPresence presence;

bool ValidPad(int index)
{
    return index >= 0 && index < kMaxGamepads;
}

void PadPollThread(void*)
{
    while (!presence.quit.load()) {
        IInputDevices& devices = GetInputDevices();
        for (int i = 0; i < kMaxGamepads; ++i) {
            std::uint32_t seen = presence.pads[i].load();
            const std::uint32_t attached = devices.ProbePad(i) ? kPresentBit : 0u;
            // Fails if a read failed meanwhile: that pad stays lost until the next pass.
            presence.pads[i].compare_exchange_strong(seen, (seen & ~kPresentBit) | attached);
        }
        presence.passes.fetch_add(1);

        // The wait ends early only to quit or for a requested pass, so the
        // cadence stays 500 ms while shutdown does not wait a full interval.
        std::unique_lock<std::mutex> lock(presence.mutex);
        presence.wakeUp.wait_for(lock, std::chrono::milliseconds(kPadPollIntervalMs),
                                 [] { return presence.quit.load() || presence.wakeRequested; });
        presence.wakeRequested = false;
    }
    std::lock_guard<std::mutex> lock(presence.mutex);
    presence.running.store(false);
    presence.wakeUp.notify_all();
}

} // namespace

void SetInputDevices(IInputDevices* devices)
{
    currentDevices.store(devices);
}

IInputDevices& GetInputDevices()
{
    IInputDevices* devices = currentDevices.load();
    return devices ? *devices : platformDevices;
}

void StickToCompass(float x, float y, float& angle, float& magnitude)
{
    // Rotating by -90 degrees turns (x, y) into (y, -x); the bearing of the
    // original is then minus the mathematical angle of the rotated vector.
    const float rotatedX = y;
    const float rotatedY = -x;
    angle = -std::atan2(rotatedY, rotatedX) * 180.0f / PI;
    if (angle < 0.0f)
        angle += 360.0f;
    magnitude = std::sqrt(rotatedX * rotatedX + rotatedY * rotatedY);
}

std::uint32_t GamepadButtonMask(const Platform::SGamepadState& state)
{
    struct SBit {
        std::uint16_t source;
        EGamepadButton button;
    };
    static constexpr SBit kBits[] = {
        {Platform::kPadA, BUTTON_A},
        {Platform::kPadB, BUTTON_B},
        {Platform::kPadX, BUTTON_X},
        {Platform::kPadY, BUTTON_Y},
        {Platform::kPadDpadUp, BUTTON_UP},
        {Platform::kPadDpadDown, BUTTON_DOWN},
        {Platform::kPadDpadLeft, BUTTON_LEFT},
        {Platform::kPadDpadRight, BUTTON_RIGHT},
        {Platform::kPadStart, BUTTON_START},
        {Platform::kPadRightShoulder, BUTTON_RB},
        {Platform::kPadLeftShoulder, BUTTON_LB},
        {Platform::kPadBack, BUTTON_BACK},
        {Platform::kPadLeftThumb, BUTTON_LT},
        {Platform::kPadRightThumb, BUTTON_RT},
    };
    std::uint32_t mask = 0;
    for (const SBit& bit : kBits) {
        if (state.buttons & bit.source)
            mask |= 1u << bit.button;
    }
    if (state.leftTrigger >= kTriggerThreshold)
        mask |= 1u << BUTTON_LS;
    if (state.rightTrigger >= kTriggerThreshold)
        mask |= 1u << BUTTON_RS;
    return mask;
}

void PollPad(SPadState& pad, int index)
{
    if (!ValidPad(index))
        return;
    pad.previousConnected = pad.connected;
    if (!pad.connected) {
        pad.connected = (presence.pads[index].load() & kPresentBit) != 0;
        return;
    }
    Platform::SGamepadState state;
    if (!GetInputDevices().ReadPad(index, state)) {
        pad.connected = false;
        // The watcher's flag may still say present for up to one interval;
        // taking it over again would report the pad back and lost again.
        std::uint32_t word = presence.pads[index].load();
        while (!presence.pads[index].compare_exchange_weak(word, (word & ~kPresentBit) + kOneLoss)) {
        }
        return;
    }
    StickToCompass(state.thumbLX / 32767.0f, state.thumbLY / 32767.0f, pad.leftAngle, pad.leftMagnitude);
    StickToCompass(state.thumbRX / 32767.0f, state.thumbRY / 32767.0f, pad.rightAngle, pad.rightMagnitude);
    pad.buttons = GamepadButtonMask(state);
    pad.connected = true;
}

void PollCursor(SMouseState& mouse, void* window)
{
    float x = 0.0f;
    float y = 0.0f;
    switch (GetInputDevices().ReadCursor(window, x, y)) {
    case Platform::ECursorRead::Unavailable:
        return;
    case Platform::ECursorRead::Inside:
        mouse.cursorX = x;
        mouse.cursorY = y;
        return;
    case Platform::ECursorRead::Outside:
        // A button let go outside the window sends no up message.
        MouseButtonUp(mouse.leftHeld, mouse.leftReleased);
        MouseButtonUp(mouse.rightHeld, mouse.rightReleased);
        MouseButtonUp(mouse.middleHeld, mouse.middleReleased);
        return;
    }
}

void PollKeyboard(CInputManager& manager, CKeySet& keys)
{
    std::uint8_t state[256] = {};
    if (!GetInputDevices().ReadKeyboard(state))
        return;
    for (int key = 0; key < 256; ++key) {
        const bool down = (state[key] & 0x80) != 0;
        if (keys[key] && !down)
            manager.OnKeyReleased(key);
        else if (!keys[key] && down)
            manager.OnKeyPressed(key);
        keys[key] = down;
    }
}

bool StartPadPollThread()
{
    StopPadPollThread();
    for (std::atomic<std::uint32_t>& word : presence.pads)
        word.store(0);
    presence.thread = new CThread();
    presence.running.store(true);
    presence.quit.store(false);
    {
        std::lock_guard<std::mutex> lock(presence.mutex);
        presence.wakeRequested = false;
    }
    if (!presence.thread->Start(&PadPollThread, nullptr, kPadPollStackBytes, CThread::kPriorityNormal)) {
        presence.running.store(false);
        CThread::Destroy(presence.thread);
        presence.thread = nullptr;
        return false;
    }
    return true;
}

void StopPadPollThread()
{
    if (!presence.thread)
        return;
    {
        std::unique_lock<std::mutex> lock(presence.mutex);
        presence.quit.store(true);
        presence.wakeUp.notify_all();
        presence.wakeUp.wait(lock, [] { return !presence.running.load(); });
    }
    // It has left its loop: wait for its exit too, so that no watcher of an
    // earlier start outlives this one unjoined.
    presence.thread->Join();
    CThread::Destroy(presence.thread);
    presence.thread = nullptr;
}

bool IsPadPresent(int index)
{
    return ValidPad(index) && (presence.pads[index].load() & kPresentBit) != 0;
}

std::uint32_t GetPadPollPassCount()
{
    return presence.passes.load();
}

void WakePadPollThread()
{
    std::lock_guard<std::mutex> lock(presence.mutex);
    presence.wakeRequested = true;
    presence.wakeUp.notify_all();
}
