#pragma once
// The NULL kind: a control that draws nothing of its own and groups its
// children, and its definition, which reads only the common keys.

#include "gui/Control.h"
#include "gui/ControlDef.h"

namespace GUI {

class CNullControlDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    EGUIControlType GetType() const override { return CONTROL_TYPE_NULL; }
};

class CNullControl : public CControl {
public:
    using CControl::CControl;
    EGUIControlType GetControlType() const override { return CONTROL_TYPE_NULL; }
};

} // namespace GUI
