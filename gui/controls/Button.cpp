/*
 * Builds a button's pictures and backgrounds from its definition and keeps one state that picks
 * among them. The hover, press and activation callbacks change that state; Update then enables,
 * and Render shows, the parts that belong to it. An activation leaves as a GUI event through the
 * manager, either by way of OnActivate or straight from InterceptInput for a bound pad button or
 * other event. Pictures and backgrounds are optional, so a missing one is a null pointer that each
 * loop passes over.
 */
#include "gui/controls/Button.h"

#include "core/input/InputEvent.h"
#include "core/input/InputManager.h"
#include "core/input/InputNames.h"
#include "gui/ControlFactory.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"

namespace GUI {

namespace {

// Clears the pointer after the release, so releasing twice is harmless and a later read or build
// finds an empty place.
template <typename T> void ReleasePart(T*& part)
{
    if (part) {
        part->Release();
        part = nullptr;
    }
}

// Gives null when the key is absent, which leaves the button without that part.
CControlDef* ReadPicture(CGUIManager* manager, const DefinitionBlock::CDefNodeRef& block, const char* key)
{
    const DefinitionBlock::CDefNodeRef child = block.GetChild(key);
    return child.IsEmpty() ? nullptr : ReadControlDefTree(manager, child);
}

// False without an input manager, so no pad event activates a button then.
bool IsActivePad(std::int32_t pad)
{
    const CInputManager* input = GetInputManager();
    return input && input->GetActivePad() == pad;
}

} // namespace

CButtonDef::~CButtonDef() { ReleasePictures(); }

void CButtonDef::ReleasePictures()
{
    for (CControlDef*& picture : stateDefs)
        ReleasePart(picture);
    ReleasePart(selectedBackgroundDef);
    ReleasePart(defaultBackgroundDef);
    ReleasePart(pressedBackgroundDef);
}

void CButtonDef::Clear()
{
    CControlDef::Clear();
    ReleasePictures();
}

CControlDef* CButtonDef::GetBackgroundDef(std::int32_t state) const
{
    switch (state) {
    case BUTTON_STATE_DEFAULT:
        return defaultBackgroundDef;
    case BUTTON_STATE_SELECTED:
        return selectedBackgroundDef;
    case BUTTON_STATE_PRESSED:
        return pressedBackgroundDef;
    default:
        return nullptr;
    }
}

void CButtonDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    // Before the common keys: SOUND_BANK replaces it, "NONE" turns it off.
    SetSoundBankPath(kDefaultSoundBank);
    CControlDef::Read(block);
    // The parts of an earlier read are released before their pointers are overwritten, or their
    // references would be lost.
    ReleasePictures();
    stateDefs[BUTTON_STATE_DEFAULT] = ReadPicture(GetManager(), block, "DEFAULT");
    stateDefs[BUTTON_STATE_SELECTED] = ReadPicture(GetManager(), block, "SELECTED");
    stateDefs[BUTTON_STATE_PRESSED] = ReadPicture(GetManager(), block, "PRESSED");
    selectedBackgroundDef = ReadPicture(GetManager(), block, "SELECTED_BACKGROUND");
    defaultBackgroundDef = ReadPicture(GetManager(), block, "DEFAULT_BACKGROUND");
    pressedBackgroundDef = ReadPicture(GetManager(), block, "PRESSED_BACKGROUND");
    // Missing keys fall back to the names for no button and no event, which InterceptInput takes
    // as no binding.
    gamepadButton = GamepadButtonFromName(block.GetString("GAMEPAD_BUTTON", "BUTTON_NONE"));
    otherEvent = InputEventFromName(block.GetString("OTHER_EVENT", "EV_NONE"));
}

CButton::~CButton() { ReleasePictures(); }

void CButton::ReleasePictures()
{
    for (CControl*& picture : stateImages)
        ReleasePart(picture);
    ReleasePart(selectedBackground);
    ReleasePart(defaultBackground);
    ReleasePart(pressedBackground);
}

CControl* CButton::GetBackground(std::int32_t forState) const
{
    switch (forState) {
    case BUTTON_STATE_DEFAULT:
        return defaultBackground;
    case BUTTON_STATE_SELECTED:
        return selectedBackground;
    case BUTTON_STATE_PRESSED:
        return pressedBackground;
    default:
        return nullptr;
    }
}

void CButton::InitFromDef(CControlDef* definition)
{
    // Lets the button be set up again: the old parts go and the state returns to default before
    // new ones are built.
    ReleasePictures();
    state = BUTTON_STATE_DEFAULT;
    CControl::InitFromDef(definition);
    auto* buttonDef = dynamic_cast<CButtonDef*>(definition);
    if (!buttonDef || !GetManager())
        return;
    // This loop and the later ones over the same bounds rely on the selected state lying between
    // default and pressed in the enumeration.
    for (std::int32_t i = BUTTON_STATE_DEFAULT; i <= BUTTON_STATE_PRESSED; ++i)
        if (CControlDef* pictureDef = buttonDef->GetStateDef(i))
            stateImages[i] = GetManager()->CreateControlTree(pictureDef);
    const auto build = [this](CControlDef* pictureDef) {
        return pictureDef ? GetManager()->CreateControlTree(pictureDef) : nullptr;
    };
    defaultBackground = build(buttonDef->GetBackgroundDef(BUTTON_STATE_DEFAULT));
    selectedBackground = build(buttonDef->GetBackgroundDef(BUTTON_STATE_SELECTED));
    pressedBackground = build(buttonDef->GetBackgroundDef(BUTTON_STATE_PRESSED));
    for (CControl* picture : stateImages)
        if (picture) {
            // The pictures refuse input, which leaves hovering and pressing to the button itself.
            picture->SetAcceptsInput(false);
            AddChild(picture);
        }
    for (CControl* background : {defaultBackground, selectedBackground, pressedBackground})
        if (background)
            AddChild(background);
    gamepadButton = buttonDef->GetGamepadButton();
    otherEvent = buttonDef->GetOtherEvent();
    // Only the default picture sets the size, so the button doesn't change size with its state. A
    // 200 by 50 picture on a 120 by 40 button with only the X flag gives 200 by 40.
    if (CControl* picture = stateImages[BUTTON_STATE_DEFAULT]) {
        CVector2 content = GetSize();
        if (GetFlags() & CONTROL_AUTO_SIZE_X)
            content.x = picture->GetSize().x;
        if (GetFlags() & CONTROL_AUTO_SIZE_Y)
            content.y = picture->GetSize().y;
        SetContentSize(content);
    }
}

void CButton::SetAcceptsInput(bool accepts)
{
    CControl::SetAcceptsInput(accepts);
    // Whatever the base call did to the children, the pictures end up refusing input, even when
    // the button accepts it.
    for (CControl* picture : stateImages)
        if (picture)
            picture->SetAcceptsInput(false);
}

void CButton::SetVisible(bool visible)
{
    // Read before the base call changes it: showing a button that is already visible must not drop
    // its selection.
    const bool wasVisible = IsVisible();
    CControl::SetVisible(visible);
    // A button that shows again starts unselected.
    if (visible && !wasVisible)
        OnHoverEnd(false);
}

void CButton::OnHoverBegin(bool propagate)
{
    CControl::OnHoverBegin(propagate);
    // The event and the sound mark a change to selected, so repeated hover calls stay silent.
    // Coming back from the pressed state counts as a change.
    if (state != BUTTON_STATE_SELECTED) {
        state = BUTTON_STATE_SELECTED;
        if (GetManager())
            GetManager()->SendGUIEvent(SGUIEvent(this, GUI_EVENT_BUTTON_HOVER, 0));
        PlaySound("BUTTON_SELECTED");
    }
}

void CButton::OnHoverEnd(bool propagate)
{
    CControl::OnHoverEnd(propagate);
    // Also ends a press: the button returns to default whether it was selected or pressed.
    state = BUTTON_STATE_DEFAULT;
}

void CButton::OnPress()
{
    CControl::OnPress();
    state = BUTTON_STATE_PRESSED;
    PlaySound("BUTTON_PRESSED");
}

// Sends the event without touching the state, so a bound pad button can activate a button that
// isn't selected. Without a manager nothing is sent.
void CButton::Activate(std::int32_t value)
{
    if (GetManager())
        GetManager()->SendGUIEvent(SGUIEvent(this, GUI_EVENT_ACTIVATE, value));
}

void CButton::OnActivate(std::int32_t value)
{
    // Ends the pressed look. It is set before the event goes out, so a state change made while the
    // event is handled is not overwritten.
    state = BUTTON_STATE_SELECTED;
    Activate(value);
}

bool CButton::InterceptInput(const SInputEvent& event, bool handled)
{
    // Input that was already handled, or that reaches a disabled or hidden button, is left alone.
    if (handled || !IsEnabled() || !IsVisible())
        return false;
    // Kind 0 names no event: it never matches.
    if (otherEvent != EV_NONE && event.kind == otherEvent && IsActivePad(event.data1)) {
        Activate(event.data1);
        return true;
    }
    // BUTTON_NONE names no pad button either.
    if (gamepadButton != 0 && event.kind == EV_GAMEPAD_BUTTON_PRESSED && IsActivePad(event.data1) &&
        event.data0 == gamepadButton) {
        Activate(event.data1);
        return true;
    }
    return false;
}

void CButton::Update(float dt)
{
    // A disabled button leaves its parts' enabled flags as they were.
    if (IsEnabled()) {
        for (std::int32_t i = 0; i < kButtonStateCount; ++i)
            if (stateImages[i])
                stateImages[i]->SetEnabled(i == state);
        for (std::int32_t i = BUTTON_STATE_DEFAULT; i <= BUTTON_STATE_PRESSED; ++i)
            if (CControl* background = GetBackground(i))
                background->SetEnabled(i == state);
    }
    // Runs after the flags are set, so the base update already finds the parts of the current
    // state enabled.
    CControl::Update(dt);
}

void CButton::Render()
{
    const bool drawn = IsDrawn();
    // Visibility is worked out anew at each render, so a state change since the last Update still
    // shows the right picture. This also overrides a visibility set on a picture from outside.
    for (std::int32_t i = 0; i < kButtonStateCount; ++i)
        if (stateImages[i])
            stateImages[i]->SetVisible(i == state && drawn);
    for (std::int32_t i = BUTTON_STATE_DEFAULT; i <= BUTTON_STATE_PRESSED; ++i)
        if (CControl* background = GetBackground(i))
            background->SetVisible(i == state);
    CControl::Render();
}

} // namespace GUI
