#pragma once
// A line, a rectangle outline or a filled rectangle over the control's own
// rectangle, in its colour.

#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <cstdint>

namespace GUI {

enum EPrimitiveType : std::int32_t {
    PRIMITIVE_LINE = 0,
    PRIMITIVE_RECT = 1,
    PRIMITIVE_QUAD = 2,
};

// Exact names; null or a name not in the table gives LINE.
EPrimitiveType PrimitiveTypeFromName(const char* name);

class CPrimitiveControlDef : public CControlDef {
public:
    using CControlDef::CControlDef;

    EGUIControlType GetType() const override { return CONTROL_TYPE_PRIMITIVE; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;

    EPrimitiveType GetPrimitiveType() const { return primitiveType; }

private:
    EPrimitiveType primitiveType = PRIMITIVE_LINE;
};

class CPrimitiveControl : public CControl {
public:
    using CControl::CControl;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_PRIMITIVE; }
    void InitFromDef(CControlDef* definition) override;
    void Render() override;

    EPrimitiveType GetPrimitiveType() const { return primitiveType; }

private:
    EPrimitiveType primitiveType = PRIMITIVE_LINE;
};

} // namespace GUI
