#pragma once
// Helpers of the GUI tests: definition trees read from layout text, and a
// control kind made for the tests that queues one rectangle of its absolute
// placement and colour before its children draw.

#include "core/defs/DefNode.h"
#include "engine/draw2d/Primitives2D.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"
#include "gui/ControlFactory.h"
#include "gui/GUIManager.h"

#include <string>

namespace GUITest {

// The definition tree of layout text (one reference, the caller's), or null.
inline GUI::CControlDef* ReadTree(GUI::CGUIManager& manager, const std::string& text)
{
    DefinitionBlock::CDefNodeRef file;
    if (!file.LoadDefFromMemory("GUI/Test.gui", text.data(), text.size(), -1))
        return nullptr;
    return GUI::ReadControlDefTree(&manager, file);
}

// The control tree of layout text, or null.
inline GUI::CControl* BuildTree(GUI::CGUIManager& manager, const std::string& text)
{
    GUI::CControlDef* def = ReadTree(manager, text);
    GUI::CControl* control = manager.CreateControlTree(def);
    if (def)
        def->Release();
    return control;
}

class CRectControl : public GUI::CControl {
public:
    CRectControl(GUI::CGUIManager* manager, Engine::CPrimitives2D* primitives, const std::string& controlName)
        : CControl(manager), primitives(primitives)
    {
        SetName(controlName);
    }
    GUI::EGUIControlType GetControlType() const override { return GUI::CONTROL_TYPE_PRIMITIVE; }
    void Render() override
    {
        if (!IsDrawn())
            return;
        // The rectangle spanned from the top-left corner: its centre is half
        // of each turned side away.
        const CVector2& corner = GetAbsolutePosition();
        const CVector2& extent = GetAbsoluteSize();
        const CVector2 centre = GUI::ComputeAnchoredPosition(GUI::CENTER, corner, GetAbsoluteRotation(), extent,
                                                             CVector2(1.0f, 1.0f));
        if (primitives)
            primitives->AddRect(centre, extent, GetAbsoluteRotation(), GetAbsoluteColor(), 4, 5);
        CControl::Render();
    }

private:
    Engine::CPrimitives2D* primitives;
};

// A child of the parent, released to the parent's hold.
inline CRectControl* AddRect(GUI::CControl& parent, Engine::CPrimitives2D* primitives, const std::string& name)
{
    auto* child = new CRectControl(parent.GetManager(), primitives, name);
    const bool added = parent.AddChild(child);
    child->Release();
    return added ? child : nullptr;
}

} // namespace GUITest
