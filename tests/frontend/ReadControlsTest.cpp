// What the avatar hears of the input manager: held keys, mouse buttons and
// the active pad's sticks while the playing screen is current, nothing while
// a menu is over the game, and the records the sampler makes of them.

#include "core/input/InputManager.h"
#include "frontend/FrontEndServices.h"
#include "game/session/ProfileData.h"
#include "net/GameMode.h"
#include "net/InputSampler.h"

#include <gtest/gtest.h>

namespace {

class CStateProbe final : public IGameModeState {
public:
    CStateProbe(std::int32_t id) : IGameModeState(nullptr), id(id) {}
    void Render() override {}
    std::int32_t GetStateId() const override { return id; }

private:
    std::int32_t id;
};

SKeyBindings DefaultBindings()
{
    SKeyBindings bindings;
    bindings.Reset();
    return bindings;
}

TEST(ReadPlayControls, OnlyThePlayingScreenHearsTheHeldKeysAndButtons)
{
    const SKeyBindings bindings = DefaultBindings();
    std::int32_t upKey = 0;
    std::int32_t upKind = 0;
    SKeyBindings::GetDefault(1, upKey, upKind);
    ASSERT_EQ(upKind, SKeyBindings::kKindKey);

    CInputManager input;
    input.GetKeyState().set(static_cast<std::size_t>(upKey));
    input.GetCursorPositionRef().leftHeld = true;
    const CStateProbe playing(STATE_PLAYING);
    const CStateProbe pauseMenu(STATE_IN_GAME_MENU);

    struct SCase {
        const char* what;
        const IGameModeState* state;
        bool active;
        bool heard;
    };
    const SCase cases[] = {
        {"playing", &playing, true, true},
        {"the pause menu over the game", &pauseMenu, true, false},
        {"no screen yet", nullptr, true, false},
        {"the window without focus", &playing, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.active)
            input.Activate();
        else
            input.Deactivate();
        SControlsState controls;
        controls.keys.set(7); // what a stale record held is never kept
        ReadPlayControls(input, c.state, nullptr, controls);
        EXPECT_EQ(controls.keys.test(static_cast<std::size_t>(upKey)), c.heard);
        EXPECT_EQ(controls.mouseButtons[1], c.heard);
        EXPECT_EQ(controls.keys.test(1), c.heard) << "the left button as its virtual key";
        EXPECT_FALSE(controls.keys.test(7));

        // The step's record: walking up the screen at full speed, firing.
        CInputSampler sampler;
        const SPlayerInput record = sampler.Sample(controls, bindings);
        EXPECT_EQ(record.moveAmount, c.heard ? 255 : 0);
        EXPECT_EQ(record.fireAmount, c.heard ? 255 : 0);
    }
}

TEST(ReadPlayControls, TheActivePadsSticksPassTheDeadZone)
{
    CInputManager input;
    const CStateProbe playing(STATE_PLAYING);
    input.SetActivePad(1);
    SPadState& pad = input.GetPad(1);
    pad.connected = true;
    pad.leftAngle = 90.0f;
    pad.rightAngle = 180.0f;
    struct SCase {
        float left, right;
        float move, fire;
    };
    const float deadZone = GetStickDeadZone();
    const SCase cases[] = {
        {deadZone * 0.5f, deadZone, 0.0f, 0.0f},
        {0.8f, 1.3f, 0.8f, 1.0f}, // a stick in its corner counts as full
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.left);
        pad.leftMagnitude = c.left;
        pad.rightMagnitude = c.right;
        SControlsState controls;
        ReadPlayControls(input, &playing, nullptr, controls);
        EXPECT_FLOAT_EQ(controls.moveMagnitude, c.move);
        EXPECT_FLOAT_EQ(controls.fireMagnitude, c.fire);
        EXPECT_FLOAT_EQ(controls.moveAngle, c.move > 0.0f ? 90.0f : 0.0f);
        EXPECT_FLOAT_EQ(controls.fireAngle, c.fire > 0.0f ? 180.0f : 0.0f);
    }
    // Another pad's sticks move nothing.
    input.SetActivePad(0);
    SControlsState controls;
    ReadPlayControls(input, &playing, nullptr, controls);
    EXPECT_FLOAT_EQ(controls.moveMagnitude, 0.0f);
}

} // namespace
