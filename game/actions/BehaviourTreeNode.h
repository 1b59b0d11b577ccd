#pragma once
// A node of a behaviour tree, built from a block of a behaviour-tree file.
// A tree is built once per archetype and shared read-only by its entities:
// evaluating changes only the owning component.

#include "core/defs/DefNode.h"

#include <memory>
#include <string>
#include <vector>

class CComponentBehaviourTree;

enum EBehaviourNodeType {
    BEHAVIOUR_NODE_CONDITION = 0,
    BEHAVIOUR_NODE_ASSIGN = 1,
    BEHAVIOUR_NODE_ACTION = 2,
    BEHAVIOUR_NODE_MULTI = 3,
    BEHAVIOUR_NODE_UNKNOWN = 5,
};

class IBehaviourTreeNode {
public:
    IBehaviourTreeNode() = default;
    IBehaviourTreeNode(const IBehaviourTreeNode&) = delete;
    IBehaviourTreeNode& operator=(const IBehaviourTreeNode&) = delete;
    virtual ~IBehaviourTreeNode() { IBehaviourTreeNode::Clear(); }

    // Builds the INIT list of the PARAMS block; a kind reads its own keys
    // after the base.
    virtual bool Load(const DefinitionBlock::CDefNodeRef& params);
    // Deletes every owned node.
    virtual void Clear();
    virtual EBehaviourNodeType GetType() const = 0;
    virtual void Evaluate(CComponentBehaviourTree& owner) const = 0;
    // Evaluates the own INIT list (never its nodes' INIT lists); the kinds
    // with children pass Init on to them.
    virtual void Init(CComponentBehaviourTree& owner) const;

    bool IsLoaded() const { return loaded; }
    std::size_t GetInitNodeCount() const { return initNodes.size(); }

protected:
    using NodeList = std::vector<std::unique_ptr<IBehaviourTreeNode>>;
    // Every unnamed block of the block as a node, in order; the first that
    // fails stops the list with false.
    static bool LoadNodeList(const DefinitionBlock::CDefNodeRef& block, NodeList& out);
    static void EvaluateList(const NodeList& nodes, CComponentBehaviourTree& owner);
    static void InitList(const NodeList& nodes, CComponentBehaviourTree& owner);

private:
    bool loaded = false;
    NodeList initNodes;
};

// The node of the block with its children, or null when it cannot be built
// (an unknown TYPE or a malformed node anywhere below it).
IBehaviourTreeNode* CreateBehaviourTreeNode(const DefinitionBlock::CDefNodeRef& block);

// What made the last build of this thread fail ("ASSIGN without VAR"), and
// forgets it; empty when nothing failed since the last call.
std::string TakeBehaviourTreeFault();
