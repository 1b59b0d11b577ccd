/*
 * Builds trees of nodes from definition data and runs them against an owning component.
 * CreateBehaviourTreeNode picks a class by TYPE and loads it from PARAMS, and loading creates
 * child nodes through the same function, so building is recursive and a failed child fails its
 * parents up to the root. The reason is kept per thread until TakeBehaviourTreeFault collects it
 * on the thread that built. Init and Evaluate leave the nodes unchanged: variables and brain
 * actions go through the component, which must have a loaded tree to run.
 */
#include "game/actions/BehaviourTree.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/actions/ComponentBehaviourTree.h"
#include "game/components/ComponentBody.h"
#include "game/components/ComponentKeys.h"

#include <new>
#include <string>

namespace {

// The position found in this table is cast straight to EBehaviourNodeType, so the order must
// follow the enumerators.
constexpr const char* kNodeTypes[] = {"CONDITION", "ASSIGN", "ACTION", "MULTI"};
// The position is cast to EBehaviourComparer: "EQUAL" sits at index 2, as BEHAVIOUR_COMPARER_EQUAL
// does. Reordering one without the other would silently change comparisons.
constexpr const char* kComparers[] = {"LESS",      "LESS_OR_EQUAL", "EQUAL",
                                      "NOT_EQUAL", "GREATER",       "GREATER_OR_EQUAL"};

// The first fault of a build wins: it names the node that broke, not the
// parents that failed because of it.
thread_local std::string buildFault;

// Returns false in all cases, so a Load can record the fault and fail in one statement.
bool Fault(const std::string& what)
{
    if (buildFault.empty())
        buildFault = what;
    return false;
}

// Nodes are built by recursion: a file nested deeper than any tree needs
// would otherwise run the loading thread out of stack.
constexpr int kMaxNodeDepth = 64;
// Kept per thread, as the fault text is, so builds on different threads do not count each other's
// nesting.
thread_local int buildDepth = 0;

// Lowers the depth again on whichever return path a build takes. Copying is deleted because a copy
// would lower the count without having raised it.
struct SDepthGuard {
    SDepthGuard() { ++buildDepth; }
    ~SDepthGuard() { --buildDepth; }
    SDepthGuard(const SDepthGuard&) = delete;
    SDepthGuard& operator=(const SDepthGuard&) = delete;
};

// Turns a three-way result into a yes or no by its sign: with c = 0, the two OR_EQUAL comparers
// and EQUAL hold and the other three do not.
bool Holds(EBehaviourComparer comparer, int c)
{
    switch (comparer) {
    case BEHAVIOUR_COMPARER_LESS:
        return c < 0;
    case BEHAVIOUR_COMPARER_LESS_OR_EQUAL:
        return c <= 0;
    case BEHAVIOUR_COMPARER_EQUAL:
        return c == 0;
    case BEHAVIOUR_COMPARER_NOT_EQUAL:
        return c != 0;
    case BEHAVIOUR_COMPARER_GREATER:
        return c > 0;
    case BEHAVIOUR_COMPARER_GREATER_OR_EQUAL:
        return c >= 0;
    }
    return false;
}

} // namespace

EBehaviourNodeType BehaviourNodeTypeFromName(const char* name)
{
    return static_cast<EBehaviourNodeType>(ComponentKeys::IndexOfName(name, kNodeTypes, BEHAVIOUR_NODE_UNKNOWN));
}

EBehaviourComparer BehaviourComparerFromName(const char* name)
{
    return static_cast<EBehaviourComparer>(ComponentKeys::IndexOfName(name, kComparers, BEHAVIOUR_COMPARER_LESS));
}

// The swap also empties the stored text. As the first fault wins, one left uncollected would hide
// the fault of the next build on this thread.
std::string TakeBehaviourTreeFault()
{
    std::string fault;
    fault.swap(buildFault);
    return fault;
}

// Both fields are reset first, because Evaluate chooses by whether the text is empty. A number 5
// becomes the constant 5, the string "5" is kept as text, and an empty string evaluates to 0.
void SBehaviourOperand::Read(const DefinitionBlock::CDefNodeRef& params, const char* key)
{
    text.clear();
    constant = 0.0f;
    if (params.HasNonStringParam(key)) {
        constant = params.GetFloat(key, 0.0f);
        return;
    }
    const char* value = params.GetString(key, "");
    text = value ? value : "";
    resolved.Resolve(text);
}

float SBehaviourOperand::Evaluate(CComponentBehaviourTree& owner) const
{
    if (text.empty())
        return constant;
    return resolved.text == text ? owner.GetOperandValue(resolved) : owner.GetOperandValue(text);
}

bool IBehaviourTreeNode::Load(const DefinitionBlock::CDefNodeRef& params)
{
    // Set before the INIT nodes are built, so it stays set after a failed load until Clear.
    loaded = true;
    const DefinitionBlock::CDefNodeRef init = params.GetChild("INIT");
    return init.IsEmpty() || LoadNodeList(init, initNodes);
}

void IBehaviourTreeNode::Clear()
{
    initNodes.clear();
    loaded = false;
}

// Runs the INIT nodes with Evaluate, not Init, so an INIT list nested inside one of them is not
// run.
void IBehaviourTreeNode::Init(CComponentBehaviourTree& owner) const
{
    EvaluateList(initNodes, owner);
}

// Stops at the first child that cannot be built. Children built before it stay in the list, which
// owns them and frees them with the node.
bool IBehaviourTreeNode::LoadNodeList(const DefinitionBlock::CDefNodeRef& block, NodeList& out)
{
    const std::uint32_t count = block.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<IBehaviourTreeNode> node(CreateBehaviourTreeNode(block.GetChildAt(i)));
        if (!node)
            return false;
        out.push_back(std::move(node));
    }
    return true;
}

void IBehaviourTreeNode::EvaluateList(const NodeList& nodes, CComponentBehaviourTree& owner)
{
    for (const std::unique_ptr<IBehaviourTreeNode>& node : nodes)
        node->Evaluate(owner);
}

// Does not run the nodes themselves, just their INIT lists and those of the nodes below them.
void IBehaviourTreeNode::InitList(const NodeList& nodes, CComponentBehaviourTree& owner)
{
    for (const std::unique_ptr<IBehaviourTreeNode>& node : nodes)
        node->Init(owner);
}

bool CBehaviourTreeNodeCondition::Load(const DefinitionBlock::CDefNodeRef& params)
{
    if (!IBehaviourTreeNode::Load(params))
        return false;
    if (!params.HasParam("OPERAND1") || !params.HasParam("COMPARER") || !params.HasParam("OPERAND2"))
        return Fault("CONDITION without OPERAND1, COMPARER and OPERAND2");
    operand1.Read(params, "OPERAND1");
    comparer = BehaviourComparerFromName(params.GetString("COMPARER", ""));
    operand2.Read(params, "OPERAND2");
    // YES and NO are both optional: a missing block leaves its list empty, and that outcome then
    // does nothing.
    const DefinitionBlock::CDefNodeRef yes = params.GetChild("YES");
    if (!yes.IsEmpty() && !LoadNodeList(yes, yesNodes))
        return false;
    const DefinitionBlock::CDefNodeRef no = params.GetChild("NO");
    return no.IsEmpty() || LoadNodeList(no, noNodes);
}

void CBehaviourTreeNodeCondition::Clear()
{
    yesNodes.clear();
    noNodes.clear();
    IBehaviourTreeNode::Clear();
}

void CBehaviourTreeNodeCondition::Evaluate(CComponentBehaviourTree& owner) const
{
    const float a = operand1.Evaluate(owner);
    const float b = operand2.Evaluate(owner);
    // The two operands are read once, before either branch runs, so assignments inside a branch
    // cannot change the choice. Operands 3 and 5 with LESS compare as negative and run the YES
    // list.
    EvaluateList(Holds(comparer, CompareFloats(a, b, GetEpsilon())) ? yesNodes : noNodes, owner);
}

// Both branches are initialised whatever the condition would give now, since a later pass may take
// either. The node's own INIT runs first, so nodes below can build on what it set.
void CBehaviourTreeNodeCondition::Init(CComponentBehaviourTree& owner) const
{
    IBehaviourTreeNode::Init(owner);
    InitList(yesNodes, owner);
    InitList(noNodes, owner);
}

bool CBehaviourTreeNodeAssign::Load(const DefinitionBlock::CDefNodeRef& params)
{
    if (!IBehaviourTreeNode::Load(params))
        return false;
    if (!params.HasParam("VAR"))
        return Fault("ASSIGN without VAR");
    const char* name = params.GetString("VAR", "");
    variable = name ? name : "";
    // Cleared so that loading the node again does not keep the mode or the value of an earlier
    // load.
    increment = decrement = random = false;
    value = SBehaviourOperand();
    // The presence of the key picks the mode, and INC comes before DEC, which comes before VALUE.
    // Once one is found, the later keys are not read.
    if (params.HasParam("INC")) {
        increment = params.GetBool("INC", false);
    } else if (params.HasParam("DEC")) {
        decrement = params.GetBool("DEC", false);
    } else {
        if (!params.HasParam("VALUE"))
            return Fault("ASSIGN of " + variable + " without INC, DEC or VALUE");
        random = params.GetBool("RANDOM", false);
        value.Read(params, "VALUE");
    }
    return true;
}

void CBehaviourTreeNodeAssign::Evaluate(CComponentBehaviourTree& owner) const
{
    // Evaluated in all modes; for INC and DEC the operand is still the default one and yields 0,
    // which goes unused.
    const float bound = value.Evaluate(owner);
    if (increment) {
        // Steps from the variable's current value as the component reports it, so 4 becomes 5.
        owner.SetVariable(variable, owner.GetOperandValue(variable) + 1.0f);
    } else if (decrement) {
        owner.SetVariable(variable, owner.GetOperandValue(variable) - 1.0f);
    } else if (random) {
        CRandom& generator = ComponentRandom(owner.GetEntity());
        // VALUE serves as the other end of a range starting at 0: a VALUE of 10 draws between 0
        // and 10, anew on each evaluation.
        owner.SetVariable(variable, RandomRange(generator, 0.0f, bound));
    } else {
        owner.SetVariable(variable, bound);
    }
}

bool CBehaviourTreeNodeAction::Load(const DefinitionBlock::CDefNodeRef& params)
{
    if (!IBehaviourTreeNode::Load(params))
        return false;
    if (!params.HasParam("ACTION"))
        return Fault("ACTION without ACTION");
    const char* name = params.GetString("ACTION", "");
    action = name ? name : "";
    // Checked while loading, so a misspelt action fails the build instead of surfacing when the
    // tree runs.
    if (BrainActionFromName(action) == BRAIN_ACTION_NONE)
        return Fault("ACTION of unknown brain action \"" + action + "\"");
    const char* keyword = params.GetString("TARGET", "SELF");
    target = keyword ? keyword : "SELF";
    const char* text = params.GetString("PARAM", "");
    param = text ? text : "";
    additionalParams = params.GetChild("ADDITIONAL_PARAMS");
    return true;
}

// Lets go of the parameter reference that Load took for the action before the base clears its INIT
// nodes.
void CBehaviourTreeNodeAction::Clear()
{
    additionalParams.Release();
    IBehaviourTreeNode::Clear();
}

void CBehaviourTreeNodeAction::Evaluate(CComponentBehaviourTree& owner) const
{
    owner.RunBrainAction(action, target, param, additionalParams);
}

bool CBehaviourTreeNodeMulti::Load(const DefinitionBlock::CDefNodeRef& params)
{
    // The children are the blocks directly inside PARAMS, and they are not built if the base load
    // has failed.
    return IBehaviourTreeNode::Load(params) && LoadNodeList(params, children);
}

void CBehaviourTreeNodeMulti::Clear()
{
    children.clear();
    IBehaviourTreeNode::Clear();
}

void CBehaviourTreeNodeMulti::Evaluate(CComponentBehaviourTree& owner) const
{
    EvaluateList(children, owner);
}

// The list's own INIT runs before those of its children, the same order a condition uses.
void CBehaviourTreeNodeMulti::Init(CComponentBehaviourTree& owner) const
{
    IBehaviourTreeNode::Init(owner);
    InitList(children, owner);
}

// Returns a fully loaded node that the caller owns, or null on failure. LoadNodeList puts the
// result into a unique_ptr at once.
IBehaviourTreeNode* CreateBehaviourTreeNode(const DefinitionBlock::CDefNodeRef& block)
{
    if (block.IsEmpty())
        return nullptr;
    const SDepthGuard depth;
    // The guard has already counted this node, so the root is at depth 1; a node at depth 64 is
    // still built and one at 65 is refused.
    if (buildDepth > kMaxNodeDepth) {
        Fault("nodes nested deeper than " + std::to_string(kMaxNodeDepth));
        return nullptr;
    }
    const char* typeName = block.GetString("TYPE", "UNKNOWN");
    std::unique_ptr<IBehaviourTreeNode> node;
    switch (BehaviourNodeTypeFromName(typeName)) {
    case BEHAVIOUR_NODE_CONDITION:
        // The non-throwing form gives null when memory runs out, which ends in the same check
        // below as an unknown type.
        node.reset(new (std::nothrow) CBehaviourTreeNodeCondition());
        break;
    case BEHAVIOUR_NODE_ASSIGN:
        node.reset(new (std::nothrow) CBehaviourTreeNodeAssign());
        break;
    case BEHAVIOUR_NODE_ACTION:
        node.reset(new (std::nothrow) CBehaviourTreeNodeAction());
        break;
    case BEHAVIOUR_NODE_MULTI:
        node.reset(new (std::nothrow) CBehaviourTreeNodeMulti());
        break;
    case BEHAVIOUR_NODE_UNKNOWN:
        break;
    }
    if (!node) {
        Fault(std::string("node of unknown TYPE \"") + (typeName ? typeName : "") + "\"");
        return nullptr;
    }
    // On failure the unique_ptr frees the half-built node together with the children it had
    // gathered. No fault is added here, as the step that failed is the one to record it.
    if (!node->Load(block.GetChild("PARAMS")))
        return nullptr;
    return node.release();
}
