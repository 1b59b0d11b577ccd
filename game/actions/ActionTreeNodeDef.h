#pragma once
// The definition of an action-tree node, built from an action-tree file and
// shared by every tree made from it; it holds the resources its nodes name.

#include "core/defs/DefNode.h"

class CArchetypeManager;

class CActionTreeNodeDef {
public:
    CActionTreeNodeDef() = default;
    CActionTreeNodeDef(const CActionTreeNodeDef&) = delete;
    CActionTreeNodeDef& operator=(const CActionTreeNodeDef&) = delete;
    virtual ~CActionTreeNodeDef() = default;

    virtual bool AcquireResources();
    virtual void ReleaseResources();
};

// The root definition of an action-tree file (its root node given), wrapped
// in an endless loop; null when the tree cannot be built.
CActionTreeNodeDef* CreateActionTreeNodeDef(const DefinitionBlock::CDefNodeRef& root, CArchetypeManager* manager);
