#pragma once
// What the composite controls do with the parts their layouts name: read a
// part's definition from a child block, build it as a child the control
// keeps one reference of, and give the reference back.

#include "core/defs/DefNode.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"
#include "gui/ControlFactory.h"
#include "gui/GUIManager.h"

namespace GUI {

template <typename T> void ReleasePart(T*& part)
{
    if (part) {
        part->Release();
        part = nullptr;
    }
}

// The definition tree of the named child block (one reference), or null.
inline CControlDef* ReadPartDef(CGUIManager* manager, const DefinitionBlock::CDefNodeRef& block, const char* key)
{
    const DefinitionBlock::CDefNodeRef child = block.GetChild(key);
    return child.IsEmpty() ? nullptr : ReadControlDefTree(manager, child);
}

// The part built from its definition and added to owner; the build's
// reference stays as the owner's own. Null without a definition, when
// nothing could be built or when the name is taken.
inline CControl* BuildPart(CControl& owner, CControlDef* partDef)
{
    CGUIManager* manager = owner.GetManager();
    CControl* part = partDef && manager ? manager->CreateControlTree(partDef) : nullptr;
    if (part && !owner.AddChild(part)) {
        part->Release();
        part = nullptr;
    }
    return part;
}

// A part the layout may leave out.
inline void ShowPart(CControl* part, bool visible)
{
    if (part)
        part->SetVisible(visible);
}

} // namespace GUI
