// The HUD's skill buttons, their timers and the translation of keys, mouse
// buttons and pad buttons into the player's actions.

#include "client/components/ComponentPlayerGUI.h"

#include "core/input/InputDevices.h"
#include "core/math/MathUtils.h"
#include "core/math/Vector2.h"
#include "game/components/SnapshotLayout.h"
#include "game/rules/Skill.h"
#include "game/session/PlayerProfile.h"
#include "gui/GUIControlWrapper.h"
#include "gui/TypedWrappers.h"

namespace {

// CompareFloats gets this so that timers summed from many frame steps still count as having
// reached their limit despite rounding.
constexpr float kTolerance = 1.0e-4f;

// Key-binding rows.
constexpr int kRowUse = 7;
constexpr int kRowPotion = 8;
// The skill rows must stay adjacent and in slot order, because UpdateSkillButtons finds a slot's
// row as kRowSkill0 + slot: slot 1 gives 9 + 1 = 10.
constexpr int kRowSkill0 = 9;
constexpr int kRowSkill1 = 10;
// PressRow treats 13 to 18 as one unbroken range and derives the quick slot number from the
// distance to this row.
constexpr int kRowItem1 = 13;
constexpr int kRowItem6 = 18;
constexpr int kRowExpression1 = 19;
constexpr int kRowExpression3 = 21;

// A null parent yields null, so lookups can be nested and only the final result needs a check.
GUI::CGUIControlWrapper* Child(GUI::CGUIControlWrapper* parent, const char* name)
{
    return parent ? parent->FindChild(name) : nullptr;
}

} // namespace

// Gates all input in OnInputEvent. CanCastSkill makes its own test with the special state mask, so
// passing here does not mean that a skill can be cast.
bool CComponentPlayerGUI::IsBusy() const
{
    return (stateWord0 & SnapshotLayout::kWord0Dead) != 0 ||
           (stateWord1 & (SnapshotLayout::kWord1Feared | SnapshotLayout::kWord1Stunned)) != 0;
}

// CastSkill and the button tint in UpdateSkillButtons both ask this, so a button looks enabled
// exactly when a press would be accepted. The range check has to come before the slot is used as
// an index.
bool CComponentPlayerGUI::CanCastSkill(int slot) const
{
    if (slot < 0 || slot >= kSkillSlots)
        return false;
    const SSkillRecord& skill = skills[static_cast<std::size_t>(slot)];
    // A multi-step skill between two steps is not cooling, so its next step passes this test. The
    // cast lock and frenzy block every slot, while cooling blocks only its own.
    if (skill.id == kNoSkill || castLockOn || frenzy || skill.cooling)
        return false;
    // Feared, charmed, stunned, another special state or dead: the brain holds the controls.
    if ((stateWord0 & SnapshotLayout::kWord0Dead) != 0 ||
        (stateWord1 & SnapshotLayout::kWord1SpecialStateMask) != 0)
        return false;
    return true;
}

// Reached from the last step of a sequence and from a sequence that ran out of time. Resetting the
// step makes the button show the first step's texture during the cooldown.
void CComponentPlayerGUI::StartCooldown(SSkillRecord& skill)
{
    skill.cooling = true;
    skill.elapsed = 0.0f;
    skill.step = 0;
    skill.timeOut = 0.0f;
}

// Flashes the slot's effect, both when a skill is cast and when its cooldown ends. A missing bar,
// button or effect control makes it do nothing.
void CComponentPlayerGUI::PulseCastFX(int slot)
{
    CPlayerGUIBar* bar = bars[0];
    char name[8];
    // The buffer holds "Skill0" and its terminator in 7 of 8 bytes. A slot number of three digits
    // would be cut short and name the wrong control.
    std::snprintf(name, sizeof name, "Skill%d", slot);
    if (GUI::CGUIControlWrapper* fx = Child(Child(bar ? bar->GetWrapper() : nullptr, name), "CastFX")) {
        // Alpha is first forced to full and then given zero as its target, so a pulse that
        // interrupts an earlier one starts bright again.
        fx->SetVisible(true);
        fx->SetAlphaImmediate(1.0f);
        fx->SetAlpha(0.0f);
    }
}

void CComponentPlayerGUI::HideSkillPopUps()
{
    CPlayerGUIBar* bar = bars[0];
    // The names are written out rather than built from kSkillSlots, so an added slot needs its
    // name here too.
    for (const char* name : {"Skill0", "Skill1"})
        if (GUI::CGUIControlWrapper* popUp = Child(Child(bar ? bar->GetWrapper() : nullptr, name), "SkillPopUp"))
            popUp->SetVisible(false);
}

// Sends the cast to the server and advances the local step at once, without waiting for an answer.
// A refused cast only plays the failure sound and leaves all state as it was.
void CComponentPlayerGUI::CastSkill(int slot)
{
    if (!CanCastSkill(slot)) {
        PlaySound("ON_CAST_FAIL");
        return;
    }
    SSkillRecord& skill = skills[static_cast<std::size_t>(slot)];
    const std::uint8_t payload = static_cast<std::uint8_t>(slot);
    SendCommand(COMMAND_CAST_SKILL, &payload, 1);
    const CSkillDef* def = FindSkillDef(skill.id);
    // A definition without steps counts as one step.
    const std::uint32_t steps = def && def->GetSteps() > 0 ? def->GetSteps() : 1;
    // The step wraps to 0 after the last one, and that wrap starts the cooldown. With 3 steps,
    // casts move it 0, 1, 2, 0, so the third cast begins cooling; with 1 step, (0 + 1) % 1 is 0
    // and the first cast does.
    skill.step = (skill.step + 1) % steps;
    if (skill.step == 0)
        StartCooldown(skill);
    // Only a skill with an animation locks casting. The timer restarts from zero so that the lock
    // runs its full duration.
    if (def && !def->GetAnim().empty()) {
        castLockOn = true;
        castLockDuration = kCastLockTime;
        castLockTimer = 0.0f;
    }
    PulseCastFX(slot);
    HideSkillPopUps();
}

// Each slot is in one of two timed states: cooling, or partway through a step sequence. A sequence
// that exceeds its time-out goes into cooldown as if it had been finished, and a time-out of -1
// means that it may wait forever.
void CComponentPlayerGUI::UpdateSkillTimers(float dt)
{
    for (int slot = 0; slot < kSkillSlots; ++slot) {
        SSkillRecord& skill = skills[static_cast<std::size_t>(slot)];
        if (skill.id == kNoSkill)
            continue;
        const CSkillDef* def = FindSkillDef(skill.id);
        if (!def)
            continue;
        if (skill.cooling) {
            // The limit is tested before time is added, so the cooldown ends on the call after the
            // one that reaches it. With a limit of 2.0 and a dt of 0.5, four calls bring elapsed
            // to 2.0 and the fifth makes the skill ready.
            if (CompareFloats(skill.elapsed, def->GetCooldown() + kCooldownMargin, kTolerance) < 0) {
                skill.elapsed += dt;
            } else {
                skill.cooling = false;
                skill.elapsed = 0.0f;
                skill.step = 0;
                skill.timeOut = 0.0f;
                PulseCastFX(slot);
            }
        } else if (skill.step != 0 && CompareFloats(def->GetTimeOut(), -1.0f, kTolerance) != 0) {
            // Measured from the sequence's first step, not reset between steps.
            if (skill.timeOut < def->GetTimeOut())
                skill.timeOut += dt;
            else
                StartCooldown(skill);
        }
    }
}

// Rebuilds the buttons from the skill records on each call, so the code that changes a record need
// not touch the controls, apart from the flash and the pop-ups.
void CComponentPlayerGUI::UpdateSkillButtons()
{
    CPlayerGUIBar* bar = bars[0];
    GUI::CGUIControlWrapper* root = bar ? bar->GetWrapper() : nullptr;
    if (!root)
        return;
    const SProfileData& profile = Profile();
    for (int slot = 0; slot < kSkillSlots; ++slot) {
        char name[8];
        std::snprintf(name, sizeof name, "Skill%d", slot);
        GUI::CGUIControlWrapper* button = Child(root, name);
        if (!button)
            continue;
        const SSkillRecord& skill = skills[static_cast<std::size_t>(slot)];
        const CSkillDef* def = FindSkillDef(skill.id);
        // A slot whose id has no definition is hidden whole, which also keeps the lines below from
        // using a null definition.
        if (!def) {
            button->SetVisible(false);
            continue;
        }
        button->SetVisible(true);
        if (GUI::CGUIControlWrapper* found = Child(button, "ItemBitmap")) {
            GUI::CGUIBitmapWrapper bitmap(*found);
            // The step is the one the next cast will perform, so the picture changes as a sequence
            // advances.
            bitmap.SetTextureId(def->GetStepTexture(skill.step));
            bitmap.SetColor(CanCastSkill(slot) ? CColor(1.0f, 1.0f, 1.0f, 1.0f) : CColor(0.5f, 0.5f, 0.5f, 1.0f));
        }
        if (GUI::CGUIControlWrapper* shade = Child(button, "Cooldown")) {
            shade->SetVisible(skill.cooling);
            // The margin matches the limit in UpdateSkillTimers, so the shade shrinks to nothing
            // just as the cooldown ends. With a span of 8 and 2 elapsed, the height scale is 1 - 2
            // / 8 = 0.75. The check for a positive span prevents a division by zero.
            const float span = def->GetCooldown() + kCooldownMargin;
            if (skill.cooling && span > 0.0f)
                shade->SetScale(CVector2(1.0f, Clamp(1.0f - skill.elapsed / span, 0.0f, 1.0f)));
        }
        if (GUI::CGUIControlWrapper* found = Child(Child(button, "BindedKey"), "KeyText")) {
            const int row = kRowSkill0 + slot;
            GUI::CGUILabelWrapper label(*found);
            // Only keyboard bindings get a caption; a skill bound to a mouse button shows an empty
            // label.
            label.SetText(profile.keyBindings.kind[row] == SKeyBindings::kKindKey ? GetBoundKeyName(profile, row) : "",
                          false);
        }
    }
}

// Input

bool CComponentPlayerGUI::PressRow(int row, bool press)
{
    // The use row acts on both edges, the potion row only on release, and skills, items and
    // expressions only on press. The result is true even for a row without an action here, so its
    // event still counts as handled.
    if (press) {
        if (row == kRowUse)
            SendCommand(COMMAND_USE_PRESSED, nullptr, 0);
        else if (row == kRowSkill0)
            CastSkill(0);
        else if (row == kRowSkill1)
            CastSkill(1);
        else if (row >= kRowItem1 && row <= kRowItem6)
            UseQuickSlot(row - kRowItem1 + 1);
        else if (row >= kRowExpression1 && row <= kRowExpression3) {
            // Rows become numbers starting at 1: row 20 sends 20 - 19 + 1 = 2.
            const std::uint8_t expression = static_cast<std::uint8_t>(row - kRowExpression1 + 1);
            SendCommand(COMMAND_EXPRESSION, &expression, 1);
        }
    } else {
        if (row == kRowPotion)
            SendCommand(COMMAND_POTION, nullptr, 0);
        else if (row == kRowUse)
            SendCommand(COMMAND_USE_RELEASED, nullptr, 0);
    }
    return true;
}

// Runs every row bound to this input, not just the first, since one key may serve several actions.
// PressRow stands before the || because the other order would skip the later rows once one had
// matched.
bool CComponentPlayerGUI::PressBinding(std::int32_t code, std::int32_t kind)
{
    const SKeyBindings& keys = Profile().keyBindings;
    bool matched = false;
    for (int row = 0; row < SKeyBindings::kRowCount; ++row)
        if (keys.code[row] == code && keys.kind[row] == kind)
            matched = PressRow(row, true) || matched;
    return matched;
}

bool CComponentPlayerGUI::ReleaseBinding(std::int32_t code, std::int32_t kind)
{
    const SKeyBindings& keys = Profile().keyBindings;
    bool matched = false;
    for (int row = 0; row < SKeyBindings::kRowCount; ++row)
        if (keys.code[row] == code && keys.kind[row] == kind)
            matched = PressRow(row, false) || matched;
    return matched;
}

// Returns true when a binding took the event and false when it did not.
bool CComponentPlayerGUI::OnInputEvent(const SInputEvent& event)
{
    // Input is refused only if both bars exist and both are hidden; one visible bar is enough to
    // keep the controls working.
    if (bars[0] && bars[1] && !bars[0]->IsVisible() && !bars[1]->IsVisible())
        return false;
    if (IsBusy() || IsClientBlocked())
        return false;
    const SKeyBindings& keys = Profile().keyBindings;
    auto rowOfButton = [](std::int32_t button) {
        switch (button) {
        case BUTTON_X: return kRowUse;
        case BUTTON_UP:
        case BUTTON_DOWN:
        case BUTTON_LEFT:
        case BUTTON_RIGHT: return kRowPotion;
        case BUTTON_LS: return kRowSkill0;
        case BUTTON_RS: return kRowSkill1;
        default: return -1;
        }
    };
    switch (event.kind) {
    case EV_GAMEPAD_BUTTON_PRESSED:
    case EV_GAMEPAD_BUTTON_RELEASED: {
        if (event.data1 != GetActivePad())
            return false;
        const bool press = event.kind == EV_GAMEPAD_BUTTON_PRESSED;
        if (event.data0 == BUTTON_RT) {
            // Inspecting lasts while the trigger is held, and letting go forgets the last aimed
            // entity. The event is still reported as unhandled.
            inspect = press;
            if (!press)
                lastAimed = kNoEntity;
            return false;
        }
        // The row's own binding, so the button works whatever the row is bound to.
        const int row = rowOfButton(event.data0);
        if (row < 0)
            return false;
        // The pad button is turned into the row's bound code, so other rows sharing that binding
        // fire as well. BUTTON_LS gives row 9, then whatever code and kind row 9 holds is pressed.
        return press ? PressBinding(keys.code[row], keys.kind[row]) : ReleaseBinding(keys.code[row], keys.kind[row]);
    }
    case EV_KEY_PRESSED:
    case EV_KEY_RELEASED: {
        // Virtual keys 1 and 2 are the mouse buttons: the GUI under the cursor takes them.
        if ((event.data0 == 1 || event.data0 == 2) && IsGUIInputCaptured())
            return false;
        return event.kind == EV_KEY_PRESSED ? PressBinding(event.data0, SKeyBindings::kKindKey)
                                            : ReleaseBinding(event.data0, SKeyBindings::kKindKey);
    }
    case EV_MOUSE_PRESSED:
    case EV_MOUSE_RELEASED: {
        // Here a captured cursor stops every button, whereas the key events above are stopped only
        // for codes 1 and 2.
        if (IsGUIInputCaptured())
            return false;
        return event.kind == EV_MOUSE_PRESSED ? PressBinding(event.data0, SKeyBindings::kKindMouse)
                                              : ReleaseBinding(event.data0, SKeyBindings::kKindMouse);
    }
    default: return false;
    }
}
