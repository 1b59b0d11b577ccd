#pragma once
// A percentage shown as a fill control whose width is that share of its full
// width, over an optional background; the shown value jumps or runs towards
// the value at the definition's rate.

#include "core/math/Vector2.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"

namespace GUI {

class CProgressBarDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CProgressBarDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_PROGRESS_BAR; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    CControlDef* GetBackgroundDef() const { return background; }
    CControlDef* GetBarDef() const { return bar; }
    float GetInterpolationRate() const { return rate; }

private:
    void ReleaseParts();

    CControlDef* background = nullptr;
    CControlDef* bar = nullptr;
    float rate = 200.0f;
};

class CProgressBar : public CControl {
public:
    using CControl::CControl;
    ~CProgressBar() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_PROGRESS_BAR; }
    void InitFromDef(CControlDef* definition) override;
    void Update(float dt) override;

    // The shown value runs towards it in the updates.
    void SetPercent(float percent);
    // The shown value and the fill jump to it.
    void SetValue(float percent);

    float GetValue() const { return value; }
    float GetShownValue() const { return shown; }
    CControl* GetBackground() const { return background; }
    CControl* GetFill() const { return fill; }
    const CVector2& GetFullSize() const { return fullSize; }

private:
    void ReleaseParts();

    CVector2 fullSize;
    float value = 100.0f;
    float shown = 100.0f;
    CControl* background = nullptr;
    CControl* fill = nullptr;
};

} // namespace GUI
