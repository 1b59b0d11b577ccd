/*
 * Lets tests drive the input manager without hardware. The fixture installs the fake devices,
 * creates the manager and registers the receiver; a test then changes the fake's fields, calls
 * Update and looks at the recorded events. Pad presence goes through a watcher thread as well, so
 * a plugged pad needs a finished watcher pass before Update can show it. The fields that ProbePad
 * touches are atomic because the watcher and the test use them at the same time.
 */
#pragma once
// Injected devices and a recording receiver for the input manager's tests.

#include "core/Threads.h"
#include "core/input/InputDevices.h"
#include "core/input/InputManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <vector>

// A virtual-key code from its letter or digit.
constexpr int VK(char c)
{
    return static_cast<unsigned char>(c);
}

class CFakeInputDevices : public IInputDevices {
public:
    bool Open() override { return true; }
    void Close() override {}
    // A probe of heldPad answers what it saw on entry, but only once released.
    bool ProbePad(int index) override
    {
        // Read before the wait, so a test can change the pad while the probe is held and still get
        // the old answer from it.
        const bool attached = present[index].load();
        if (index == heldPad.load()) {
            probing.store(true);
            // Gives up after 5000 sleeps of 1 ms, about five seconds, so a test that forgets the
            // release can't hang.
            for (int i = 0; i < 5000 && !probeReleased.load(); ++i)
                SleepMs(1);
        }
        return attached;
    }
    bool ReadPad(int index, Platform::SGamepadState& state) override
    {
        if (!readable[index])
            return false;
        state = pads[index];
        return true;
    }
    bool ReadKeyboard(std::uint8_t (&state)[256]) override
    {
        std::memcpy(state, keys, sizeof(keys));
        return keyboardReadable;
    }
    Platform::ECursorRead ReadCursor(void*, float& x, float& y) override
    {
        // Leaves x and y untouched unless the cursor is inside.
        if (cursorRead == Platform::ECursorRead::Inside) {
            x = cursorX;
            y = cursorY;
        }
        return cursorRead;
    }

    void Plug(int pad, bool plugged)
    {
        present[pad].store(plugged);
        readable[pad] = plugged;
    }

    std::atomic<bool> present[kMaxGamepads] = {};
    std::atomic<int> heldPad{-1};
    std::atomic<bool> probing{false};
    std::atomic<bool> probeReleased{false};
    bool readable[kMaxGamepads] = {};
    Platform::SGamepadState pads[kMaxGamepads];
    std::uint8_t keys[256] = {};
    bool keyboardReadable = true;
    Platform::ECursorRead cursorRead = Platform::ECursorRead::Unavailable;
    float cursorX = 0.0f;
    float cursorY = 0.0f;
};

class CRecordingReceiver : public IInputReceiver {
public:
    bool OnInputEvent(const SInputEvent& event) override
    {
        // Stored before the callback runs, so the callback finds the event already in the list.
        events.push_back(event);
        if (onEvent)
            onEvent(event);
        return consumeKind >= 0 && event.kind == consumeKind;
    }

    std::vector<std::int32_t> Kinds() const
    {
        std::vector<std::int32_t> kinds;
        for (const SInputEvent& event : events)
            kinds.push_back(event.kind);
        return kinds;
    }
    int Count(std::int32_t kind) const
    {
        int count = 0;
        for (const SInputEvent& event : events)
            count += event.kind == kind;
        return count;
    }

    std::vector<SInputEvent> events;
    // A negative value makes OnInputEvent answer false for all events.
    std::int32_t consumeKind = -1;
    std::function<void(const SInputEvent&)> onEvent;
};

// Waits for a watcher pass that began after the caller's change: the pass
// running at the first wake may have probed before it.
inline void WaitForFreshPadPass()
{
    for (int round = 0; round < 2; ++round) {
        const std::uint32_t before = GetPadPollPassCount();
        WakePadPollThread();
        // Compared for change, not for size, so the unsigned counter may wrap.
        for (int i = 0; i < 5000 && GetPadPollPassCount() == before; ++i)
            SleepMs(1);
        ASSERT_NE(GetPadPollPassCount(), before) << "the pad watcher did not run";
    }
}

class InputManagerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInputDevices(&devices);
        ASSERT_TRUE(CreateInputManager());
        input = GetInputManager();
        input->AddReceiver(&receiver);
    }
    void TearDown() override
    {
        // The manager goes first, while its devices are still installed; the pointer is then
        // cleared because the fake dies with the fixture.
        DestroyInputManager();
        SetInputDevices(nullptr);
    }

    // Connected after two polls: one takes the watcher's flag, the next reads.
    void PlugPad(int pad)
    {
        devices.Plug(pad, true);
        WaitForFreshPadPass();
        input->Update(0.016f);
        input->Update(0.016f);
    }

    CFakeInputDevices devices;
    CInputManager* input = nullptr;
    CRecordingReceiver receiver;
};
