/*
 * Builds a bar and two arrows from a definition and turns pad steps and arrow activations into a
 * level. The pad comes in through InterceptInput and the arrows through OnGUIEvent; both end in
 * StepDown or StepUp and then SetVolume, which alone writes the level, moves the bar and
 * broadcasts. InitFromDef has to run before the arrows can work, since it builds them and
 * registers the selector as a listener.
 */
#include "gui/controls/VolumeSelector.h"

#include "core/input/InputEvent.h"
#include "gui/GUIManager.h"
#include "gui/controls/ControlParts.h"
#include "gui/controls/ProgressBar.h"

#include <algorithm>

namespace GUI {

CVolumeSelectorDef::~CVolumeSelectorDef() { ReleaseParts(); }

void CVolumeSelectorDef::ReleaseParts()
{
    ReleasePart(progressBar);
    ReleasePart(arrowLeft);
    ReleasePart(arrowRight);
}

void CVolumeSelectorDef::Clear()
{
    CControlDef::Clear();
    ReleaseParts();
}

void CVolumeSelectorDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    // A second Read would otherwise overwrite the part pointers while they still hold the earlier
    // definitions.
    ReleaseParts();
    progressBar = ReadPartDef(GetManager(), block, "PROGRESS_BAR");
    arrowLeft = ReadPartDef(GetManager(), block, "ARROW_LEFT");
    arrowRight = ReadPartDef(GetManager(), block, "ARROW_RIGHT");
    step = block.GetFloat("STEP", 0.05f);
}

CVolumeSelector::~CVolumeSelector()
{
    // Unregisters only what InitFromDef registered, so the manager is not left with a pointer to a
    // destroyed selector.
    if (listening && GetManager())
        GetManager()->RemoveEventListener(this);
    ReleaseParts();
}

void CVolumeSelector::ReleaseParts()
{
    ReleasePart(progressBar);
    ReleasePart(arrowLeft);
    ReleasePart(arrowRight);
}

void CVolumeSelector::InitFromDef(CControlDef* definition)
{
    ReleaseParts();
    CControl::InitFromDef(definition);
    auto* volumeDef = dynamic_cast<CVolumeSelectorDef*>(definition);
    if (!volumeDef)
        return;
    arrowLeft = BuildPart(*this, volumeDef->GetArrowLeftDef());
    arrowRight = BuildPart(*this, volumeDef->GetArrowRightDef());
    progressBar = BuildPart(*this, volumeDef->GetProgressBarDef());
    // The flag keeps a repeated InitFromDef from adding the same listener twice.
    if (!listening && GetManager()) {
        GetManager()->AddEventListener(this);
        listening = true;
    }
}

bool CVolumeSelector::InterceptInput(const SInputEvent& event, bool handled)
{
    if (!IsEnabled() || !IsVisible() || handled || !AcceptsPad(event) || !IsSelected())
        return false;
    if (event.kind == EV_GAMEPAD_GUI_LEFT) {
        StepDown();
        return true;
    }
    if (event.kind == EV_GAMEPAD_GUI_RIGHT) {
        StepUp();
        return true;
    }
    return false;
}

void CVolumeSelector::OnGUIEvent(const SGUIEvent& event)
{
    CControl* sender = event.GetSender();
    // Activations of unrelated controls can arrive here too, so only those sent by a direct child
    // go on to the arrow comparison.
    if (event.GetType() != GUI_EVENT_ACTIVATE || !sender || sender->GetParent() != this)
        return;
    if (sender == arrowLeft)
        StepDown();
    else if (sender == arrowRight)
        StepUp();
}

void CVolumeSelector::SetVolume(float level)
{
    // A NaN level counts as silence.
    volume = level > 0.0f ? std::min(level, 1.0f) : 0.0f;
    // The bar is fed in percent, so a level of 0.25 sets 25. The type check is what makes the
    // static_cast valid, because the part's kind comes from the layout.
    if (progressBar && progressBar->GetControlType() == CONTROL_TYPE_PROGRESS_BAR)
        static_cast<CProgressBar*>(progressBar)->SetValue(volume * 100.0f);
    if (!GetManager())
        return;
    CParamMap params;
    params.SetFloat("SELECTOR_VALUE", volume);
    GetManager()->SendGUIEvent(SGUIEvent(this, GUI_EVENT_VOLUME_CHANGED, 0, &params));
}

float CVolumeSelector::GetStep() const
{
    const auto* volumeDef = dynamic_cast<const CVolumeSelectorDef*>(GetDef());
    return volumeDef ? volumeDef->GetStep() : 0.05f;
}

// SetVolume clamps a step past the end: 0.03 less 0.05 gives 0. The broadcast goes out even when
// the clamped level equals the old one.
void CVolumeSelector::StepDown() { SetVolume(volume - GetStep()); }

void CVolumeSelector::StepUp() { SetVolume(volume + GetStep()); }

} // namespace GUI
