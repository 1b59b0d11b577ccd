/*
 * Builds a tree of node definitions from nested definition blocks. CreateRootActionTreeNodeDef
 * makes the root loop, and from there ParseActionTreeNodeDef picks a kind for each block, creates
 * it through the maker table and calls its Load, which parses the nested blocks the same way. Each
 * Load runs the common part first, because that sets the name the children build theirs from. A
 * failed Load discards the node with all it had built; lists drop such a child, while single slots
 * pass the failure up. AcquireResources and ReleaseResources later walk the finished tree.
 */
#include "game/actions/ActionTreeDef.h"

#include "game/world/ArchetypeManager.h"

#include <cstdio>
#include <cstring>
#include <new>

using DefinitionBlock::CDefNodeRef;

namespace {

// Indexed by EActionTreeNodeType, so the order must follow the enum. A name too many does not
// compile, but a name too few leaves a null pointer at the end, which strcmp in IndexOf would then
// read.
constexpr const char* kNodeTypeNames[kActionTreeNodeTypeCount] = {
    "NULL",        "WAIT",         "SEQUENCE",     "FOR",          "WHILE",       "INFINITE_LOOP",
    "IF",          "SELECT",       "SET_VAR",      "ADD_VAR",      "MUL_VAR",     "MOD_VAR",
    "JUMP",        "MOVE",         "FLEE",         "EVADE",        "STOP",        "FACE",
    "ANIM",        "SET_TARGET",   "ACTION",       "SHOOT",        "SELF_DESTROY", "SELF_EVENT",
    "CHILD_EVENT", "WORLD_EVENT",  "ENABLE_COMPONENT", "SPAWN",     "DESTROY",     "SOFT_ENABLE",
    "PHYSIC_PARAM",
};
// Both tables below are searched by position and the index is cast to the enum, so entry 3,
// NOT_EQUAL, has to be ACTION_TREE_NOT_EQUAL.
constexpr const char* kComparerNames[] = {"LESS", "LESS_OR_EQUAL", "EQUAL", "NOT_EQUAL", "GREATER", "GREATER_OR_EQUAL"};
constexpr const char* kPhysicParamNames[] = {"NONE", "RESTITUTION", "RESTORE_RESTITUTION", "LINEAR_DAMPING",
                                             "RESTORE_LINEAR_DAMPING"};

// Trees are a few levels deep; this keeps a runaway file from exhausting the
// stack of the recursive load and of the runtime tree made from it.
constexpr std::uint32_t kMaxDepth = 128;

// The position of the name in the table, which the callers cast to their enum; absent is what they
// get for a null or unlisted name. The comparison is exact, so "wait" does not find "WAIT".
template <std::size_t N> std::int32_t IndexOf(const char* const (&names)[N], const char* name, std::int32_t absent)
{
    if (!name)
        return absent;
    for (std::size_t i = 0; i < N; ++i) {
        if (std::strcmp(names[i], name) == 0)
            return static_cast<std::int32_t>(i);
    }
    return absent;
}

std::string ReadString(const CDefNodeRef& block, std::string_view key, const char* defaultValue)
{
    // The value can be null, as when a caller passes a null default, and building a std::string
    // from a null pointer is undefined.
    const char* value = block.GetString(key, defaultValue);
    return value ? value : "";
}

// A named child built through the parser; an absent child reads as an empty
// block, which makes a NULL node.
bool ParseChild(const CDefNodeRef& block, const char* key, CArchetypeManager* owner, const CActionTreeNodeDef* parent,
                ActionTreeDefPtr& slot)
{
    // The slot is filled only after the child has loaded completely, so while the child loads the
    // parent still shows the slot as empty. MakeName looks at the parent in that state.
    slot.reset(ParseActionTreeNodeDef(block.GetChild(key), owner, parent));
    return slot != nullptr;
}

// Every unnamed child of the block, the ones that fail left out.
void ParseChildren(const CDefNodeRef& block, CArchetypeManager* owner, const CActionTreeNodeDef* parent,
                   std::vector<ActionTreeDefPtr>& into)
{
    const std::uint32_t count = block.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        // The unique_ptr takes the raw result at once, so the child is freed if push_back throws.
        ActionTreeDefPtr child(ParseActionTreeNodeDef(block.GetChildAt(i), owner, parent));
        // A dropped child leaves no gap: with A, B and C where B fails, C ends up at index 1. It
        // also keeps null out of the lists, which AcquireAll and ReleaseAll rely on.
        if (child)
            into.push_back(std::move(child));
    }
}

// Every definition is asked, also after one failed.
bool AcquireAll(const std::vector<ActionTreeDefPtr>& children)
{
    bool ok = true;
    // The call stands left of the && so that it runs even when ok is already false.
    for (const ActionTreeDefPtr& child : children)
        ok = child->AcquireResources() && ok;
    return ok;
}
bool AcquireOne(const ActionTreeDefPtr& child)
{
    // An empty slot has nothing to acquire and counts as a success.
    return !child || child->AcquireResources();
}
void ReleaseAll(const std::vector<ActionTreeDefPtr>& children)
{
    for (const ActionTreeDefPtr& child : children)
        child->ReleaseResources();
}
void ReleaseOne(const ActionTreeDefPtr& child)
{
    if (child)
        child->ReleaseResources();
}

// Gives every kind the same function signature, so that the makers fit in one table. Returns null
// instead of throwing when memory runs out; the caller checks for that.
template <class T> CActionTreeNodeDef* Make(CArchetypeManager* owner, const CActionTreeNodeDef* parent)
{
    return new (std::nothrow) T(owner, parent);
}
using FMakeDef = CActionTreeNodeDef* (*)(CArchetypeManager*, const CActionTreeNodeDef*);

// Indexed by EActionTreeNodeType like kNodeTypeNames, and in the same order. A swapped pair would
// build one kind from the keys of another; a missing last entry would be a null function pointer.
constexpr FMakeDef kMakers[kActionTreeNodeTypeCount] = {
    &Make<CActionTreeNodeNullDef>,
    &Make<CActionTreeNodeWaitDef>,
    &Make<CActionTreeNodeSeqDef>,
    &Make<CActionTreeNodeLoopDef>,
    &Make<CActionTreeNodeWhileDef>,
    &Make<CActionTreeNodeInfiniteLoopDef>,
    &Make<CActionTreeNodeIfDef>,
    &Make<CActionTreeNodeSelectDef>,
    &Make<CActionTreeNodeSetVarDef>,
    &Make<CActionTreeNodeAddVarDef>,
    &Make<CActionTreeNodeMulVarDef>,
    &Make<CActionTreeNodeModVarDef>,
    &Make<CActionTreeNodeJumpDef>,
    &Make<CActionTreeNodeMoveDef>,
    &Make<CActionTreeNodeFleeDef>,
    &Make<CActionTreeNodeEvadeDef>,
    &Make<CActionTreeNodeStopDef>,
    &Make<CActionTreeNodeFaceDef>,
    &Make<CActionTreeNodeAnimDef>,
    &Make<CActionTreeNodeSetTargetDef>,
    &Make<CActionTreeNodeActionDef>,
    &Make<CActionTreeNodeShootDef>,
    &Make<CActionTreeNodeSelfDestroyDef>,
    &Make<CActionTreeNodeSelfEventDef>,
    &Make<CActionTreeNodeChildEventDef>,
    &Make<CActionTreeNodeWorldEventDef>,
    &Make<CActionTreeNodeEnableComponentDef>,
    &Make<CActionTreeNodeSpawnDef>,
    &Make<CActionTreeNodeDestroyDef>,
    &Make<CActionTreeNodeSoftEnableDef>,
    &Make<CActionTreeNodePhysicParamDef>,
};

// Counts the node itself and all its ancestors: 0 for null, 1 for the root, 2 for the root's body.
// It walks the parent links each time, so the cost grows with the depth, which kMaxDepth bounds.
std::uint32_t DepthOf(const CActionTreeNodeDef* node)
{
    std::uint32_t depth = 0;
    for (; node; node = node->GetParent())
        ++depth;
    return depth;
}

} // namespace

EActionTreeNodeType ActionTreeNodeTypeFromName(const char* name)
{
    return static_cast<EActionTreeNodeType>(IndexOf(kNodeTypeNames, name, ACTION_TREE_NULL));
}

const char* ActionTreeNodeTypeName(EActionTreeNodeType type)
{
    // Guards the table against a value cast from an arbitrary integer; the enum's underlying type
    // is signed, so both ends are tested.
    if (type < 0 || type >= kActionTreeNodeTypeCount)
        return kNodeTypeNames[ACTION_TREE_NULL];
    return kNodeTypeNames[type];
}

EActionTreeComparer ComparerFromName(const char* name)
{
    return static_cast<EActionTreeComparer>(IndexOf(kComparerNames, name, ACTION_TREE_NOT_EQUAL));
}

EActionTreePhysicParam PhysicParamFromName(const char* name)
{
    return static_cast<EActionTreePhysicParam>(IndexOf(kPhysicParamNames, name, ACTION_TREE_PHYSIC_NONE));
}

// The base.

bool CActionTreeNodeDef::Load(const CDefNodeRef& block)
{
    return ParseActionTreeNodeDefCommon(block);
}

bool CActionTreeNodeDef::ParseActionTreeNodeDefCommon(const CDefNodeRef& block)
{
    cancelable = block.GetBool("CANCELABLE", false);
    // Kept apart from the value because a missing CANCELABLE and an explicit false both read as
    // false above.
    cancelableGiven = block.HasParam("CANCELABLE");
    onlyOneTime = block.GetBool("ONLY_ONE_TIME", false);
    reloadTime.Read(block, "RELOAD_TIME", 0.0f);
    // The root loads from an empty reference, so the node is tested before it is used. The
    // HasChild test matters too: parsing an absent child would make a NULL node, where no parallel
    // should leave the pointer null.
    if (block.GetNode() && block.GetNode()->HasChild("PARALLEL")) {
        parallel.reset(ParseActionTreeNodeDef(block.GetChild("PARALLEL"), owner, this));
        // A parallel that is present but does not load fails the whole node, unlike a list entry,
        // which is just dropped.
        if (!parallel)
            return false;
    }
    // Before the kinds parse their own children, since those copy this name as their prefix.
    MakeName(block);
    return true;
}

void CActionTreeNodeDef::MakeName(const CDefNodeRef& block)
{
    // An explicit name replaces the whole path, and the children's generated names then start from
    // it. With NAME "PATROL" on a sequence, its first WAIT child becomes "PATROL-WAIT(0)".
    if (block.HasParam("NAME")) {
        name = ReadString(block, "NAME", "");
        return;
    }
    if (!parent) {
        name = "ROOT";
        return;
    }
    // Each level appends to its parent's finished name: a sequence right under the root is
    // "ROOT-SEQUENCE", and a WAIT opening that sequence is "ROOT-SEQUENCE-WAIT(0)". GetType is
    // virtual, which works here because names are made during Load and not in the constructor.
    name = parent->GetName();
    name += '-';
    name += ActionTreeNodeTypeName(GetType());
    if (parent->GetType() == ACTION_TREE_SEQUENCE) {
        char place[16];
        // The sequence adds a child only after it has loaded, so the count is the index this node
        // will take: 0 for the first, 1 for the second. A dropped sibling uses up no number. The
        // largest 32-bit count needs 13 characters with brackets and terminator, so it fits.
        std::snprintf(place, sizeof place, "(%u)", static_cast<const CActionTreeNodeSeqDef*>(parent)->GetChildCount());
        name += place;
    } else if (parent->GetType() == ACTION_TREE_IF) {
        const auto* branches = static_cast<const CActionTreeNodeIfDef*>(parent);
        // The IF branch is loaded and stored before the ELSE block is parsed, so finding it set
        // means this node belongs to the ELSE side.
        if (branches->GetIfBranch())
            name += "(ELSE)";
        else if (branches->GetElseBranch())
            name += "(IF)";
    }
}

void CActionTreeNodeDef::Clear()
{
    parallel.reset();
}

bool CActionTreeNodeDef::AcquireResources()
{
    // No parallel counts as success. The kinds call this explicitly from their overrides; an
    // override that leaves it out would never acquire the parallel's archetypes.
    return !parallel || parallel->AcquireResources();
}

void CActionTreeNodeDef::ReleaseResources()
{
    if (parallel)
        parallel->ReleaseResources();
}

// Building.

CActionTreeNodeDef* ParseActionTreeNodeDef(const CDefNodeRef& block, CArchetypeManager* owner,
                                           const CActionTreeNodeDef* parent)
{
    // The new node would be one deeper than its parent, so a parent at depth 127 still gets a
    // child at 128, and one at 128 gets none. The null is treated like any failed load.
    if (DepthOf(parent) >= kMaxDepth)
        return nullptr;
    const EActionTreeNodeType type = ActionTreeNodeTypeFromName(block.GetString("TYPE", nullptr));
    // A missing, unknown or literal NULL type all come out as ACTION_TREE_NULL. With unnamed
    // children such a block becomes a sequence of them; without, it becomes a NULL node.
    if (type != ACTION_TREE_NULL || block.GetChildCount() == 0)
        return CreateActionTreeNodeDef(block, owner, parent);
    ActionTreeDefPtr sequence(new (std::nothrow) CActionTreeNodeSeqDef(owner, parent));
    if (!sequence || !sequence->Load(block))
        return nullptr;
    // Ownership passes to the caller, which has to put the raw pointer into a smart pointer or
    // delete it.
    return sequence.release();
}

CActionTreeNodeDef* CreateActionTreeNodeDef(const CDefNodeRef& block, CArchetypeManager* owner,
                                            const CActionTreeNodeDef* parent)
{
    const EActionTreeNodeType type = ActionTreeNodeTypeFromName(block.GetString("TYPE", nullptr));
    // The index needs no check: the lookup yields a position in the name table, which has as many
    // entries as the maker table, or ACTION_TREE_NULL.
    ActionTreeDefPtr def(kMakers[type](owner, parent));
    // On failure the unique_ptr deletes the node and whatever children it had loaded so far.
    if (!def || !def->Load(block))
        return nullptr;
    return def.release();
}

CActionTreeNodeDef* CreateRootActionTreeNodeDef(const CDefNodeRef& block, CArchetypeManager* owner)
{
    // Held by its concrete type because LoadAsRoot is not part of the base class.
    std::unique_ptr<CActionTreeNodeInfiniteLoopDef> root(new (std::nothrow)
                                                             CActionTreeNodeInfiniteLoopDef(owner, nullptr));
    if (!root || !root->LoadAsRoot(block))
        return nullptr;
    return root.release();
}

// The control kinds.

bool CActionTreeNodeWaitDef::Load(const CDefNodeRef& block)
{
    // The common part comes first in each kind: it sets the name and can fail on the parallel, in
    // which case this kind's own keys stay unread.
    if (!CActionTreeNodeDef::Load(block))
        return false;
    time.Read(block, "TIME", 1.0f);
    randomTime = block.GetBool("RANDOM_TIME", false);
    return true;
}

bool CActionTreeNodeSeqDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    // Failed children do not fail the sequence; it loads even when none is left.
    ParseChildren(block, GetOwner(), this, children);
    return true;
}

void CActionTreeNodeSeqDef::Clear()
{
    children.clear();
    CActionTreeNodeDef::Clear();
}

bool CActionTreeNodeSeqDef::AcquireResources()
{
    const bool base = CActionTreeNodeDef::AcquireResources();
    // AcquireAll stands on the left so that it runs whatever base is. The other overrides use the
    // same order, and the failure still reaches the caller.
    return AcquireAll(children) && base;
}

void CActionTreeNodeSeqDef::ReleaseResources()
{
    ReleaseAll(children);
    CActionTreeNodeDef::ReleaseResources();
}

bool CActionTreeNodeLoopDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    iterations.Read(block, "ITERATIONS", 1.0f);
    // The loop cannot do without a body: a FOR block that fails to load fails the loop. An absent
    // one passes, with a NULL node as the body.
    return ParseChild(block, "FOR", GetOwner(), this, body);
}

void CActionTreeNodeLoopDef::Clear()
{
    body.reset();
    CActionTreeNodeDef::Clear();
}

bool CActionTreeNodeLoopDef::AcquireResources()
{
    const bool base = CActionTreeNodeDef::AcquireResources();
    return AcquireOne(body) && base;
}

void CActionTreeNodeLoopDef::ReleaseResources()
{
    ReleaseOne(body);
    CActionTreeNodeDef::ReleaseResources();
}

bool CActionTreeNodeWhileDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    operand1.Read(block, "OPERAND1", 0.0f);
    operand2.Read(block, "OPERAND2", 0.0f);
    // A missing or misspelt COMPARER is no load error; both end up as NOT_EQUAL.
    comparer = ComparerFromName(block.GetString("COMPARER", "NOT_EQUAL"));
    timeOut.Read(block, "TIME_OUT", -1.0f);
    return ParseChild(block, "WHILE", GetOwner(), this, body);
}

void CActionTreeNodeWhileDef::Clear()
{
    body.reset();
    CActionTreeNodeDef::Clear();
}

bool CActionTreeNodeWhileDef::AcquireResources()
{
    const bool base = CActionTreeNodeDef::AcquireResources();
    return AcquireOne(body) && base;
}

void CActionTreeNodeWhileDef::ReleaseResources()
{
    ReleaseOne(body);
    CActionTreeNodeDef::ReleaseResources();
}

bool CActionTreeNodeInfiniteLoopDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    return ParseChild(block, "LOOP", GetOwner(), this, body);
}

bool CActionTreeNodeInfiniteLoopDef::LoadAsRoot(const CDefNodeRef& block)
{
    // The empty reference gives the loop the common defaults. With the real block, keys such as
    // CANCELABLE or PARALLEL would apply twice, to the loop and to the body that is parsed from
    // the same block.
    if (!CActionTreeNodeDef::Load(CDefNodeRef()))
        return false;
    // The block itself is the body here, where Load looks for a child named LOOP. The name ROOT is
    // already set, so the body's name can build on it.
    body.reset(ParseActionTreeNodeDef(block, GetOwner(), this));
    return body != nullptr;
}

void CActionTreeNodeInfiniteLoopDef::Clear()
{
    body.reset();
    CActionTreeNodeDef::Clear();
}

bool CActionTreeNodeInfiniteLoopDef::AcquireResources()
{
    const bool base = CActionTreeNodeDef::AcquireResources();
    return AcquireOne(body) && base;
}

void CActionTreeNodeInfiniteLoopDef::ReleaseResources()
{
    ReleaseOne(body);
    CActionTreeNodeDef::ReleaseResources();
}

bool CActionTreeNodeIfDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    operand1.Read(block, "OPERAND1", 0.0f);
    operand2.Read(block, "OPERAND2", 0.0f);
    comparer = ComparerFromName(block.GetString("COMPARER", "NOT_EQUAL"));
    // Must come before ELSE, since MakeName recognises an ELSE child by the IF branch being in
    // place.
    if (!ParseChild(block, "IF", GetOwner(), this, ifBranch))
        return false;
    // Without this test an absent ELSE would parse into a NULL node; as it is, GetElseBranch
    // returns null for it.
    if (block.GetNode() && block.GetNode()->HasChild("ELSE"))
        return ParseChild(block, "ELSE", GetOwner(), this, elseBranch);
    return true;
}

void CActionTreeNodeIfDef::Clear()
{
    ifBranch.reset();
    elseBranch.reset();
    CActionTreeNodeDef::Clear();
}

bool CActionTreeNodeIfDef::AcquireResources()
{
    const bool base = CActionTreeNodeDef::AcquireResources();
    // Stored first, so a failure in one branch does not keep the other from being asked.
    const bool ifOk = AcquireOne(ifBranch);
    return AcquireOne(elseBranch) && ifOk && base;
}

void CActionTreeNodeIfDef::ReleaseResources()
{
    ReleaseOne(ifBranch);
    ReleaseOne(elseBranch);
    CActionTreeNodeDef::ReleaseResources();
}

bool CActionTreeNodeSelectDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    const DefinitionBlock::CDefNode* node = block.GetNode();
    // Without a SELECT block there are no cases, and VALUE and RANDOM are not read; the node still
    // loads, with or without a DEFAULT.
    if (node && node->HasChild("SELECT")) {
        value.Read(block, "VALUE", 0.0f);
        random = block.GetBool("RANDOM", false);
        // The cases are the unnamed children of the SELECT block, not of this one. A case that
        // fails to load is dropped, which moves the later ones down by one index.
        ParseChildren(block.GetChild("SELECT"), GetOwner(), this, cases);
    }
    // The default is optional, but one that is present and fails to load fails the node.
    if (node && node->HasChild("DEFAULT"))
        return ParseChild(block, "DEFAULT", GetOwner(), this, defaultCase);
    return true;
}

void CActionTreeNodeSelectDef::Clear()
{
    cases.clear();
    defaultCase.reset();
    CActionTreeNodeDef::Clear();
}

bool CActionTreeNodeSelectDef::AcquireResources()
{
    const bool base = CActionTreeNodeDef::AcquireResources();
    const bool fallback = AcquireOne(defaultCase);
    return AcquireAll(cases) && fallback && base;
}

void CActionTreeNodeSelectDef::ReleaseResources()
{
    ReleaseOne(defaultCase);
    ReleaseAll(cases);
    CActionTreeNodeDef::ReleaseResources();
}

// The variable kinds.

bool CActionTreeNodeSetVarDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    var = ReadString(block, "VAR", "DEFAULT_VAR");
    value.Read(block, "VALUE", 0.0f);
    random = block.GetBool("RANDOM", false);
    integer = block.GetBool("INTEGER", false);
    // MIN_VALUE and MAX_VALUE are read whether or not RANDOM is set, and nothing here checks that
    // the minimum is the smaller.
    minValue.Read(block, "MIN_VALUE", 0.0f);
    maxValue.Read(block, "MAX_VALUE", 0.0f);
    return true;
}

template <EActionTreeNodeType Kind> bool CActionTreeNodeVarOpDef<Kind>::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    var = ReadString(block, "VAR", "DEFAULT_VAR");
    value.Read(block, "VALUE", 0.0f);
    return true;
}
// The template's Load is defined in this file, so other translation units can only link to the
// kinds instantiated here. A further kind needs its own line.
template class CActionTreeNodeVarOpDef<ACTION_TREE_ADD_VAR>;
template class CActionTreeNodeVarOpDef<ACTION_TREE_MUL_VAR>;
template class CActionTreeNodeVarOpDef<ACTION_TREE_MOD_VAR>;

// The movement kinds.

bool CActionTreeNodeJumpDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    random = block.GetBool("RANDOM", false);
    face = block.GetBool("FACE", true);
    attackJump = block.GetBool("ATTACK_JUMP", false);
    attackLand = block.GetBool("ATTACK_LAND", false);
    attackJumpGravityMod.ReadNameOrValue(block, "ATTACK_JUMP_GRAVITY_MOD", "GRAVITY_MOD");
    attackLandGravityMod.ReadNameOrValue(block, "ATTACK_LAND_GRAVITY_MOD", "GRAVITY_MOD");
    attackLandVelocity.Read(block, "ATTACK_LAND_VELOCITY", 15.0f);
    return true;
}

bool CActionTreeNodeMoveDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    random = block.GetBool("RANDOM", false);
    facePath = block.GetBool("FACE_PATH", true);
    // One coordinate is enough to count as a position; the ones left out then read as 0, so POS_X
    // 5 alone means (5, 0, 0).
    hasPosition = block.HasParam("POS_X") || block.HasParam("POS_Y") || block.HasParam("POS_Z");
    // The default depends on random and hasPosition, so both have to be set by now: 10 when either
    // is true, -1 otherwise. A TIME_OUT in the block takes precedence over both.
    timeOut.Read(block, "TIME_OUT", random || hasPosition ? 10.0f : -1.0f);
    destinationEpsilon.Read(block, "DESTINATION_EPSILON", 1.0f);
    speedModifier.Read(block, "SPEED_MODIFIER", 0.0f);
    posX.Read(block, "POS_X", 0.0f);
    posY.Read(block, "POS_Y", 0.0f);
    posZ.Read(block, "POS_Z", 0.0f);
    return true;
}

bool CActionTreeNodeFleeDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    facePath = block.GetBool("FACE_PATH", true);
    tryRearguard = block.GetBool("TRY_REARGUARD", true);
    timeOut.Read(block, "TIME_OUT", 10.0f);
    destinationEpsilon.Read(block, "DESTINATION_EPSILON", 1.0f);
    speedModifier.Read(block, "SPEED_MODIFIER", 0.0f);
    return true;
}

bool CActionTreeNodeFaceDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    time.Read(block, "TIME", 0.0f);
    angle.Read(block, "ANGLE", 0.0f);
    // An ANGLE of 0 and a missing ANGLE read the same above; only this flag tells them apart. The
    // position below has its own flag for the same reason.
    hasAngle = block.HasParam("ANGLE");
    posX.Read(block, "POS_X", 0.0f);
    posY.Read(block, "POS_Y", 0.0f);
    posZ.Read(block, "POS_Z", 0.0f);
    hasPosition = block.HasParam("POS_X") || block.HasParam("POS_Y") || block.HasParam("POS_Z");
    return true;
}

bool CActionTreeNodeAnimDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    anim = ReadString(block, "ANIM", "");
    return true;
}

// The acting kinds.

bool CActionTreeNodeSetTargetDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    target = ReadString(block, "TARGET", "FOE");
    maxHealthPercent = block.GetFloat("MAX_HEALTH_PERCENT", 100.0f);
    return true;
}

bool CActionTreeNodeActionDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    time.Read(block, "TIME", 0.0f);
    // A failure to load the actions fails the node, and the creator then deletes it.
    return LoadActions(block.GetChild("ACTIONS"), GetOwner());
}

void CActionTreeNodeActionDef::Clear()
{
    ClearActions();
    CActionTreeNodeDef::Clear();
}

bool CActionTreeNodeActionDef::AcquireResources()
{
    const bool base = CActionTreeNodeDef::AcquireResources();
    // Both bases have a function of this name, so each call is qualified. The handler covers the
    // node's actions, the other call the parallel.
    return IActionDefHandler::AcquireResources() && base;
}

void CActionTreeNodeActionDef::ReleaseResources()
{
    IActionDefHandler::ReleaseResources();
    CActionTreeNodeDef::ReleaseResources();
}

bool CActionTreeNodeShootDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    projArch = ReadString(block, "PROJ_ARCH", "");
    speed.Read(block, "SPEED", 10.0f);
    angleX.Read(block, "ANGLE_X", 0.0f);
    angleY.Read(block, "ANGLE_Y", 0.0f);
    offsetDist.Read(block, "OFFSET_DIST", 1.0f);
    offsetOriginY.Read(block, "OFFSET_ORIGIN_Y", 1.0f);
    relativeAngleY = block.GetBool("RELATIVE_ANGLE_Y", true);
    inheritDamage = block.GetBool("INHERIT_DAMAGE", false);
    validatePos = block.GetBool("VALIDATE_POS", false);
    damageFactor = block.GetFloat("DAMAGE_FACTOR", 1.0f);
    shootRain = block.GetBool("SHOOT_RAIN", false);
    return true;
}

bool CActionTreeNodeShootDef::AcquireResources()
{
    const bool base = CActionTreeNodeDef::AcquireResources();
    // Without a projectile name or a manager there is nothing to ask for, so the parallel's result
    // stands alone. ReleaseResources tests the same two conditions, which keeps the pair matched.
    if (projArch.empty() || !GetOwner())
        return base;
    return GetOwner()->AcquireArchetypeByName(projArch) && base;
}

void CActionTreeNodeShootDef::ReleaseResources()
{
    if (!projArch.empty() && GetOwner())
        GetOwner()->ReleaseArchetypeByName(projArch);
    CActionTreeNodeDef::ReleaseResources();
}

template <EActionTreeNodeType Kind> bool CActionTreeNodeEventDef<Kind>::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    event = ReadString(block, "EVENT", "");
    param.Read(block, "PARAM", 0.0f);
    return true;
}
// Instantiated here for the same reason as the variable kinds above.
template class CActionTreeNodeEventDef<ACTION_TREE_SELF_EVENT>;
template class CActionTreeNodeEventDef<ACTION_TREE_CHILD_EVENT>;
template class CActionTreeNodeEventDef<ACTION_TREE_WORLD_EVENT>;

bool CActionTreeNodeEnableComponentDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    enable = block.GetBool("ENABLE", true);
    component = ComponentTypeFromName(block.GetString("COMPONENT", "NULL"));
    // A component that resolves to COMPONENT_NULL fails the load: in a sequence the node is
    // dropped, as a loop body it takes the loop with it.
    return component != COMPONENT_NULL;
}

bool CActionTreeNodeSpawnDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    spawnArch = ReadString(block, "SPAWN_ARCH", "");
    entityIdVar = ReadString(block, "ENTITY_ID_VAR", "");
    attach = block.GetBool("ATTACH", false);
    attachRot = block.GetBool("ATTACH_ROT", false);
    inheritDamage = block.GetBool("INHERIT_DAMAGE", false);
    useTargetPos = block.GetBool("USE_TARGET_POS", false);
    useInitialPos = block.GetBool("USE_INITIAL_POS", false);
    offsetX.Read(block, "OFFSET_X", 0.0f);
    offsetY.Read(block, "OFFSET_Y", 0.0f);
    offsetZ.Read(block, "OFFSET_Z", 0.0f);
    attachOffsetRot.Read(block, "ATTACH_OFFSET_ROT", 0.0f);
    damageFactor.Read(block, "DAMAGE_FACTOR", 1.0f);
    return true;
}

bool CActionTreeNodeSpawnDef::AcquireResources()
{
    // Asked also when the parallel node failed: the release gives the name
    // back in every case, and a release the manager never saw an attempt
    // for would take a reference someone else holds.
    const bool base = CActionTreeNodeDef::AcquireResources();
    // The same conditions as in ReleaseResources, so a name that was never asked for is not given
    // back.
    if (spawnArch.empty() || !GetOwner())
        return base;
    return GetOwner()->AcquireArchetypeByName(spawnArch) && base;
}

void CActionTreeNodeSpawnDef::ReleaseResources()
{
    if (!spawnArch.empty() && GetOwner())
        GetOwner()->ReleaseArchetypeByName(spawnArch);
    CActionTreeNodeDef::ReleaseResources();
}

bool CActionTreeNodeDestroyDef::Load(const CDefNodeRef& block)
{
    const bool base = CActionTreeNodeDef::Load(block);
    // Read even after a failed base load, which is harmless because the creator then deletes the
    // node.
    entityIdVar = ReadString(block, "ENTITY_ID_VAR", "");
    return base;
}

bool CActionTreeNodeSoftEnableDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    enable = block.GetBool("ENABLE", true);
    return true;
}

bool CActionTreeNodePhysicParamDef::Load(const CDefNodeRef& block)
{
    if (!CActionTreeNodeDef::Load(block))
        return false;
    physicParam = PhysicParamFromName(block.GetString("PHYSIC_PARAM", "NONE"));
    value.Read(block, "VALUE", 0.0f);
    return true;
}
