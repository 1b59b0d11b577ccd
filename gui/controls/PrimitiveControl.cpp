/*
 * Draws a basic shape for a GUI control, with the kind of shape chosen in the layout. The
 * definition's Read turns the PRIMITIVE_TYPE text into an enum value, InitFromDef copies that into
 * the control, and Render picks the draw call from the copy. A definition read again later
 * therefore reaches a control only through another InitFromDef.
 */
#include "gui/controls/PrimitiveControl.h"

#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"

#include <cstring>

namespace GUI {

EPrimitiveType PrimitiveTypeFromName(const char* name)
{
    if (name && std::strcmp(name, "RECT") == 0)
        return PRIMITIVE_RECT;
    if (name && std::strcmp(name, "QUAD") == 0)
        return PRIMITIVE_QUAD;
    return PRIMITIVE_LINE;
}

void CPrimitiveControlDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    primitiveType = PrimitiveTypeFromName(block.GetString("PRIMITIVE_TYPE", "LINE"));
}

void CPrimitiveControl::InitFromDef(CControlDef* definition)
{
    CControl::InitFromDef(definition);
    // The cast gives null both for a null definition and for one of another type; either way the
    // control draws a line.
    const auto* primitiveDef = dynamic_cast<const CPrimitiveControlDef*>(definition);
    primitiveType = primitiveDef ? primitiveDef->GetPrimitiveType() : PRIMITIVE_LINE;
}

void CPrimitiveControl::Render()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CPrimitives2D* primitives = rasterizer ? rasterizer->GetPrimitives2D() : nullptr;
    if (primitives && IsDrawn()) {
        const CVector2 corner = GetAbsolutePosition();
        // A control at (10, 20) with size (100, 50) gets the opposite corner (110, 70), so a line
        // is the rectangle's diagonal.
        const CVector2 opposite = corner + GetAbsoluteSize();
        const CColor& colour = GetAbsoluteColor();
        switch (primitiveType) {
        case PRIMITIVE_RECT:
            primitives->DrawRectOutline(corner, opposite, colour);
            break;
        case PRIMITIVE_QUAD:
            primitives->DrawRect(corner, opposite, colour, 4, 5);
            break;
        default:
            primitives->DrawLine(corner, opposite, colour);
            break;
        }
    }
    // The base runs last, and also when no shape was drawn, so whatever it draws lands over the
    // shape.
    CControl::Render();
}

} // namespace GUI
