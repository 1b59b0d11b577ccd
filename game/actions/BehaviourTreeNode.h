#pragma once
// A node of a behaviour tree, built from a block of a behaviour-tree file.

#include "core/defs/DefNode.h"

class IBehaviourTreeNode {
public:
    IBehaviourTreeNode() = default;
    IBehaviourTreeNode(const IBehaviourTreeNode&) = delete;
    IBehaviourTreeNode& operator=(const IBehaviourTreeNode&) = delete;
    virtual ~IBehaviourTreeNode() = default;
};

// The node of the block with its children, or null when it cannot be built.
IBehaviourTreeNode* CreateBehaviourTreeNode(const DefinitionBlock::CDefNodeRef& block);
