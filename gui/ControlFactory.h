#pragma once
// The factories of control definitions and controls, one table indexed by
// control kind, and the reader of a definition tree from a layout block.
// A kind without an entry gives null, and its block is left out with its
// subtree.

#include "core/defs/DefNode.h"

#include <cstdint>

namespace GUI {

class CControl;
class CControlDef;
class CGUIManager;

// Layouts nested deeper than this are cut there: the tree walks recurse.
constexpr std::uint32_t kMaxControlTreeDepth = 64;

// A new definition of the kind with one reference, or null.
CControlDef* CreateControlDef(CGUIManager* manager, std::int32_t type);
// A new control of the kind with one reference, or null.
CControl* CreateControl(CGUIManager* manager, std::int32_t type);
// The root definition (one reference, the caller's) or null.
CControlDef* ReadControlDefTree(CGUIManager* manager, const DefinitionBlock::CDefNodeRef& block);

} // namespace GUI
