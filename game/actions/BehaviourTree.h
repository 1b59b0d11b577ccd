#pragma once
// The four node kinds of a behaviour tree: a condition comparing two
// operands, an assignment to a tree variable, a brain action, and a list.
// Every pass runs each reachable node once, in file order; nothing
// short-circuits.

#include "game/actions/ActionTreeOperand.h"
#include "game/actions/BehaviourTreeNode.h"

#include <string>

enum EBehaviourComparer {
    BEHAVIOUR_COMPARER_LESS = 0,
    BEHAVIOUR_COMPARER_LESS_OR_EQUAL = 1,
    BEHAVIOUR_COMPARER_EQUAL = 2,
    BEHAVIOUR_COMPARER_NOT_EQUAL = 3,
    BEHAVIOUR_COMPARER_GREATER = 4,
    BEHAVIOUR_COMPARER_GREATER_OR_EQUAL = 5,
};

// UNKNOWN for a name outside the table.
EBehaviourNodeType BehaviourNodeTypeFromName(const char* name);
// LESS for a name outside the table.
EBehaviourComparer BehaviourComparerFromName(const char* name);

// A constant, or a text the owning component evaluates.
struct SBehaviourOperand {
    std::string text;
    float constant = 0.0f;
    // The text as read; Evaluate uses it while the text is left as it was.
    SResolvedOperand resolved;

    // A value stored as a number is the constant, anything else the text.
    void Read(const DefinitionBlock::CDefNodeRef& params, const char* key);
    float Evaluate(CComponentBehaviourTree& owner) const;
};

class CBehaviourTreeNodeCondition final : public IBehaviourTreeNode {
public:
    ~CBehaviourTreeNodeCondition() override { CBehaviourTreeNodeCondition::Clear(); }
    // OPERAND1, COMPARER and OPERAND2 are required.
    bool Load(const DefinitionBlock::CDefNodeRef& params) override;
    void Clear() override;
    EBehaviourNodeType GetType() const override { return BEHAVIOUR_NODE_CONDITION; }
    void Evaluate(CComponentBehaviourTree& owner) const override;
    void Init(CComponentBehaviourTree& owner) const override;

private:
    SBehaviourOperand operand1;
    EBehaviourComparer comparer = BEHAVIOUR_COMPARER_LESS;
    SBehaviourOperand operand2;
    NodeList yesNodes;
    NodeList noNodes;
};

class CBehaviourTreeNodeAssign final : public IBehaviourTreeNode {
public:
    // VAR is required, and VALUE unless INC or DEC is present.
    bool Load(const DefinitionBlock::CDefNodeRef& params) override;
    EBehaviourNodeType GetType() const override { return BEHAVIOUR_NODE_ASSIGN; }
    void Evaluate(CComponentBehaviourTree& owner) const override;

private:
    std::string variable;
    SBehaviourOperand value;
    bool increment = false;
    bool decrement = false;
    bool random = false;
};

class CBehaviourTreeNodeAction final : public IBehaviourTreeNode {
public:
    // ACTION is required and must name a brain action.
    bool Load(const DefinitionBlock::CDefNodeRef& params) override;
    void Clear() override;
    EBehaviourNodeType GetType() const override { return BEHAVIOUR_NODE_ACTION; }
    // The duration the action returns stays with the component.
    void Evaluate(CComponentBehaviourTree& owner) const override;

private:
    std::string action;
    std::string target;
    std::string param;
    DefinitionBlock::CDefNodeRef additionalParams;
};

class CBehaviourTreeNodeMulti final : public IBehaviourTreeNode {
public:
    ~CBehaviourTreeNodeMulti() override { CBehaviourTreeNodeMulti::Clear(); }
    bool Load(const DefinitionBlock::CDefNodeRef& params) override;
    void Clear() override;
    EBehaviourNodeType GetType() const override { return BEHAVIOUR_NODE_MULTI; }
    void Evaluate(CComponentBehaviourTree& owner) const override;
    void Init(CComponentBehaviourTree& owner) const override;

private:
    NodeList children;
};
