#pragma once
// A container with an optional background that can give the window its size;
// the pad's face buttons become GUI events 3 to 7 for the code that owns the
// window, and hover reaches every part.

#include "gui/Control.h"
#include "gui/ControlDef.h"

namespace GUI {

class CWindowDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CWindowDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_WINDOW; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    CControlDef* GetBackgroundDef() const { return background; }
    bool SizesAsBackground() const { return sizeAsBackground; }

private:
    CControlDef* background = nullptr;
    bool sizeAsBackground = false;
};

class CWindow : public CControl {
public:
    using CControl::CControl;
    ~CWindow() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_WINDOW; }
    void InitFromDef(CControlDef* definition) override;
    void Update(float dt) override;
    bool IsNavigable() override { return true; }
    bool HandleInput(const SInputEvent& event, bool handled) override;
    void OnHoverBegin(bool propagate) override;
    void OnHoverEnd(bool propagate) override;

    CControl* GetBackground() const { return background; }
    bool SizesAsBackground() const { return sizeAsBackground; }

private:
    CControl* background = nullptr;
    bool sizeAsBackground = false;
};

} // namespace GUI
