/*
 * Splits a button into a definition, which holds the part definitions read from a data block, and
 * a live control, which builds its own parts from them. Both keep the state pictures in an array
 * indexed by button state, and the backgrounds in separate members chosen by a switch on the same
 * state. Each side releases the parts it holds in its destructor.
 */
#pragma once
// The button: three state pictures (default, selected, pressed), each over an
// optional background, interface sounds, and GUI event 0 on activation by the
// mouse, a bound key, a pad button or another input event kind.

#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <cstdint>

namespace GUI {

constexpr std::int32_t kButtonStateCount = BUTTON_STATE_COUNT;

class CButtonDef : public CControlDef {
public:
    // Used when a definition names no sound bank of its own.
    static constexpr const char* kDefaultSoundBank = "SoundBanks/Menu/DefaultButton.def";

    using CControlDef::CControlDef;
    ~CButtonDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_BUTTON; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    // Gives null for a state out of range as well as for a state without a picture.
    CControlDef* GetStateDef(std::int32_t state) const
    {
        return state >= 0 && state < kButtonStateCount ? stateDefs[state] : nullptr;
    }
    CControlDef* GetBackgroundDef(std::int32_t state) const;
    std::int32_t GetGamepadButton() const { return gamepadButton; }
    std::int32_t GetOtherEvent() const { return otherEvent; }

private:
    void ReleasePictures();

    CControlDef* stateDefs[kButtonStateCount] = {};
    CControlDef* selectedBackgroundDef = nullptr;
    CControlDef* defaultBackgroundDef = nullptr;
    CControlDef* pressedBackgroundDef = nullptr;
    // Zero means no binding, here and in otherEvent; InterceptInput tests for it before comparing.
    std::int32_t gamepadButton = 0;
    std::int32_t otherEvent = 0;
};

class CButton : public CControl {
public:
    using CControl::CControl;
    ~CButton() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_BUTTON; }
    void SetAcceptsInput(bool accepts) override;
    void SetVisible(bool visible) override;
    void InitFromDef(CControlDef* definition) override;
    void Update(float dt) override;
    void Render() override;
    // Holds in every state, even while the button is disabled or hidden.
    bool IsNavigable() override { return true; }
    void OnHoverBegin(bool propagate) override;
    void OnHoverEnd(bool propagate) override;
    void OnPress() override;
    void OnActivate(std::int32_t value) override;
    bool InterceptInput(const SInputEvent& event, bool handled) override;

    EButtonState GetState() const { return state; }
    CControl* GetDefaultImage() const { return stateImages[BUTTON_STATE_DEFAULT]; }
    CControl* GetSelectedImage() const { return stateImages[BUTTON_STATE_SELECTED]; }
    CControl* GetPressedImage() const { return stateImages[BUTTON_STATE_PRESSED]; }
    CControl* GetBackground(std::int32_t forState) const;

private:
    void ReleasePictures();
    void Activate(std::int32_t value);

    // Indexes stateImages, so its values must stay below kButtonStateCount.
    EButtonState state = BUTTON_STATE_DEFAULT;
    CControl* stateImages[kButtonStateCount] = {};
    CControl* selectedBackground = nullptr;
    CControl* defaultBackground = nullptr;
    CControl* pressedBackground = nullptr;
    // Copied from the definition by InitFromDef, so input is matched without looking the
    // definition up.
    std::int32_t gamepadButton = 0;
    std::int32_t otherEvent = 0;
};

} // namespace GUI
