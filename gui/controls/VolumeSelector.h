#pragma once
// A level between 0 and 1 moved by a fixed step through two arrows or the
// pad while highlighted, shown on a progress bar; every change, game code's
// own included, broadcasts GUI event 22.

#include "gui/Control.h"
#include "gui/ControlDef.h"
#include "gui/GUIEvent.h"

namespace GUI {

class CVolumeSelectorDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CVolumeSelectorDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_VOLUME_SELECTOR; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    CControlDef* GetProgressBarDef() const { return progressBar; }
    CControlDef* GetArrowLeftDef() const { return arrowLeft; }
    CControlDef* GetArrowRightDef() const { return arrowRight; }
    float GetStep() const { return step; }

private:
    void ReleaseParts();

    CControlDef* progressBar = nullptr;
    CControlDef* arrowLeft = nullptr;
    CControlDef* arrowRight = nullptr;
    float step = 0.05f;
};

class CVolumeSelector : public CControl, public IGUIEventListener {
public:
    using CControl::CControl;
    ~CVolumeSelector() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_VOLUME_SELECTOR; }
    void InitFromDef(CControlDef* definition) override;
    bool InterceptInput(const SInputEvent& event, bool handled) override;
    void OnGUIEvent(const SGUIEvent& event) override;

    // Clamped to [0, 1], shown on the bar and broadcast.
    void SetVolume(float level);
    void StepDown();
    void StepUp();

    float GetVolume() const { return volume; }
    // The definition's "STEP"; 0.05 for a selector made in code.
    float GetStep() const;
    CControl* GetProgressBar() const { return progressBar; }
    CControl* GetArrowLeft() const { return arrowLeft; }
    CControl* GetArrowRight() const { return arrowRight; }

private:
    void ReleaseParts();

    bool listening = false;
    CControl* arrowLeft = nullptr;
    CControl* arrowRight = nullptr;
    CControl* progressBar = nullptr;
    float volume = 0.0f;
};

} // namespace GUI
