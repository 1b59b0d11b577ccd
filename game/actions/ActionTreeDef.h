/*
 * Declares the node kinds and how a tree of them is held together. A node owns its children and
 * its parallel through unique_ptr and points back to its parent and manager without owning them,
 * so deleting the root frees the whole tree. Nodes come from the Create and Parse functions, which
 * construct, Load and hand over a raw pointer the caller must own. After that the getters give
 * read-only access, and AcquireResources and ReleaseResources are called as a pair around the
 * tree's use. Release has to run before Clear or deletion, since it walks the children.
 */
#pragma once
// The definitions of an action tree: one node definition per block of an
// action-tree file, built once per archetype and read by every runtime tree
// made from it. The root is always an endless loop over the file's tree.

#include "core/defs/DefNode.h"
#include "game/actions/ActionDefHandler.h"
#include "game/actions/ActionTreeOperand.h"
#include "game/components/ComponentType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchetypeManager;

// The values index the name table and the maker table in ActionTreeDef.cpp. A new kind needs an
// entry at the same position in both and a higher kActionTreeNodeTypeCount.
enum EActionTreeNodeType : std::int32_t {
    ACTION_TREE_NULL = 0,
    ACTION_TREE_WAIT,
    ACTION_TREE_SEQUENCE,
    ACTION_TREE_FOR,
    ACTION_TREE_WHILE,
    ACTION_TREE_INFINITE_LOOP,
    ACTION_TREE_IF,
    ACTION_TREE_SELECT,
    ACTION_TREE_SET_VAR,
    ACTION_TREE_ADD_VAR,
    ACTION_TREE_MUL_VAR,
    ACTION_TREE_MOD_VAR,
    ACTION_TREE_JUMP,
    ACTION_TREE_MOVE,
    ACTION_TREE_FLEE,
    ACTION_TREE_EVADE,
    ACTION_TREE_STOP,
    ACTION_TREE_FACE,
    ACTION_TREE_ANIM,
    ACTION_TREE_SET_TARGET,
    ACTION_TREE_ACTION,
    ACTION_TREE_SHOOT,
    ACTION_TREE_SELF_DESTROY,
    ACTION_TREE_SELF_EVENT,
    ACTION_TREE_CHILD_EVENT,
    ACTION_TREE_WORLD_EVENT,
    ACTION_TREE_ENABLE_COMPONENT,
    ACTION_TREE_SPAWN,
    ACTION_TREE_DESTROY,
    ACTION_TREE_SOFT_ENABLE,
    ACTION_TREE_PHYSIC_PARAM,
};
// One more than the last enumerator, ACTION_TREE_PHYSIC_PARAM, which is 30. It sizes both tables,
// so it has to grow with the enum.
inline constexpr std::int32_t kActionTreeNodeTypeCount = 31;

// The values are positions in kComparerNames, so the order of the two must stay the same.
enum EActionTreeComparer : std::int32_t {
    ACTION_TREE_LESS = 0,
    ACTION_TREE_LESS_OR_EQUAL,
    ACTION_TREE_EQUAL,
    ACTION_TREE_NOT_EQUAL,
    ACTION_TREE_GREATER,
    ACTION_TREE_GREATER_OR_EQUAL,
};

// Positions in kPhysicParamNames. Zero doubles as the result for a name that is not in the table.
enum EActionTreePhysicParam : std::int32_t {
    ACTION_TREE_PHYSIC_NONE = 0,
    ACTION_TREE_PHYSIC_RESTITUTION,
    ACTION_TREE_PHYSIC_RESTORE_RESTITUTION,
    ACTION_TREE_PHYSIC_LINEAR_DAMPING,
    ACTION_TREE_PHYSIC_RESTORE_LINEAR_DAMPING,
};

// Exact, case-sensitive; NULL for a null or unknown name.
EActionTreeNodeType ActionTreeNodeTypeFromName(const char* name);
// "NULL" for a value outside the table.
const char* ActionTreeNodeTypeName(EActionTreeNodeType type);
// NOT_EQUAL for a null or unknown name.
EActionTreeComparer ComparerFromName(const char* name);
// NONE for a null or unknown name.
EActionTreePhysicParam PhysicParamFromName(const char* name);

// The common part of every node. A kind that owns children or archetypes overrides Load, Clear,
// AcquireResources and ReleaseResources as needed, and each override has to call the version here
// too, because the parallel node is handled in it.
class CActionTreeNodeDef {
public:
    // Only stores the two pointers. The node has no name and no keys until Load has run.
    CActionTreeNodeDef(CArchetypeManager* owner, const CActionTreeNodeDef* parent) : owner(owner), parent(parent) {}
    // Children hold a raw pointer to their parent, so a copied node would leave them pointing at
    // the original.
    CActionTreeNodeDef(const CActionTreeNodeDef&) = delete;
    CActionTreeNodeDef& operator=(const CActionTreeNodeDef&) = delete;
    // Virtual because nodes are deleted through pointers to this class.
    virtual ~CActionTreeNodeDef() = default;

    // The common keys; the kinds then read their own.
    virtual bool Load(const DefinitionBlock::CDefNodeRef& block);
    // Deletes the owned definitions.
    virtual void Clear();
    // Identifies the concrete class: MakeName casts the parent by this value, so no two classes
    // may return the same kind.
    virtual EActionTreeNodeType GetType() const = 0;
    // The parallel definition's; the kinds add their children's and their own.
    virtual bool AcquireResources();
    // To be called also after a failed AcquireResources, which keeps going past a failure and so
    // may hold part of the tree's archetypes.
    virtual void ReleaseResources();

    // Can be null; SHOOT and SPAWN then acquire nothing.
    CArchetypeManager* GetOwner() const { return owner; }
    const CActionTreeNodeDef* GetParent() const { return parent; }
    bool IsCancelable() const { return cancelable; }
    // Whether the block had a CANCELABLE key, which tells an explicit false from a missing one.
    bool IsCancelableGiven() const { return cancelableGiven; }
    bool IsOnlyOneTime() const { return onlyOneTime; }
    const SActionTreeOperand& GetReloadTime() const { return reloadTime; }
    // Null when the block has no PARALLEL child.
    const CActionTreeNodeDef* GetParallel() const { return parallel.get(); }
    // Either the NAME of the block or a path such as "ROOT-SEQUENCE-WAIT(0)". Names need not be
    // unique, as two blocks may give the same NAME.
    const std::string& GetName() const { return name; }

protected:
    // CANCELABLE, ONLY_ONE_TIME, RELOAD_TIME, PARALLEL, then the name.
    bool ParseActionTreeNodeDefCommon(const DefinitionBlock::CDefNodeRef& block);

private:
    // NAME, or the parent's name, "-", the kind and the place in the parent.
    void MakeName(const DefinitionBlock::CDefNodeRef& block);

    CArchetypeManager* owner;         // not owned
    // Stays valid for the child's whole life, because the parent owns the child. MakeName and the
    // depth limit both follow this link.
    const CActionTreeNodeDef* parent; // not owned; null for the root
    bool cancelable = false;
    bool cancelableGiven = false;
    bool onlyOneTime = false;
    SActionTreeOperand reloadTime;
    std::unique_ptr<CActionTreeNodeDef> parallel;
    std::string name;
};

using ActionTreeDefPtr = std::unique_ptr<CActionTreeNodeDef>;

// A SEQUENCE for a block without a kind but with unnamed children, else the
// kind the block names; null when its Load fails.
CActionTreeNodeDef* ParseActionTreeNodeDef(const DefinitionBlock::CDefNodeRef& block, CArchetypeManager* owner,
                                           const CActionTreeNodeDef* parent);
// The kind of the block's TYPE, loaded; null when its Load fails.
CActionTreeNodeDef* CreateActionTreeNodeDef(const DefinitionBlock::CDefNodeRef& block, CArchetypeManager* owner,
                                            const CActionTreeNodeDef* parent);
// The endless loop "ROOT" over the file's root block; null when it fails.
CActionTreeNodeDef* CreateRootActionTreeNodeDef(const DefinitionBlock::CDefNodeRef& block, CArchetypeManager* owner);

// The control kinds.

class CActionTreeNodeNullDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    // Has no keys of its own and uses the base Load. Besides a block of type NULL, an absent body
    // or IF block also turns into one of these.
    EActionTreeNodeType GetType() const override { return ACTION_TREE_NULL; }
};

// Holds the TIME operand, 1 when absent, and the RANDOM_TIME flag.
class CActionTreeNodeWaitDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_WAIT; }
    const SActionTreeOperand& GetTime() const { return time; }
    bool IsRandomTime() const { return randomTime; }

private:
    SActionTreeOperand time;
    bool randomTime = false;
};

// An ordered list of children, taken from the block's unnamed children. Also built for a block
// without a TYPE that has such children.
class CActionTreeNodeSeqDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    // The qualified call makes plain that no override is involved: a virtual call in a destructor
    // would not go further down anyway. Clear frees the children first and then the parallel. The
    // other destructors of this shape do the same.
    ~CActionTreeNodeSeqDef() override { CActionTreeNodeSeqDef::Clear(); }
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_SEQUENCE; }
    bool AcquireResources() override;
    void ReleaseResources() override;
    // Grows while the sequence loads, and each child uses it then as its own index for its name.
    std::uint32_t GetChildCount() const { return static_cast<std::uint32_t>(children.size()); }
    const CActionTreeNodeDef* GetChild(std::uint32_t index) const
    {
        // Null past the end, so a caller may step through the children until it gets null; the
        // list itself holds no null entries.
        return index < children.size() ? children[index].get() : nullptr;
    }

private:
    std::vector<ActionTreeDefPtr> children;
};

// The kind FOR: a body from the child block FOR and the number of ITERATIONS, 1 when absent.
class CActionTreeNodeLoopDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    ~CActionTreeNodeLoopDef() override { CActionTreeNodeLoopDef::Clear(); }
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_FOR; }
    bool AcquireResources() override;
    void ReleaseResources() override;
    // Not null after a successful Load; a missing FOR block gives a NULL node.
    const CActionTreeNodeDef* GetBody() const { return body.get(); }
    const SActionTreeOperand& GetIterations() const { return iterations; }

private:
    ActionTreeDefPtr body;
    SActionTreeOperand iterations;
};

// A body from the child block WHILE together with a comparison of two operands. This class only
// stores the comparison.
class CActionTreeNodeWhileDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    ~CActionTreeNodeWhileDef() override { CActionTreeNodeWhileDef::Clear(); }
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_WHILE; }
    bool AcquireResources() override;
    void ReleaseResources() override;
    const CActionTreeNodeDef* GetBody() const { return body.get(); }
    const SActionTreeOperand& GetOperand1() const { return operand1; }
    const SActionTreeOperand& GetOperand2() const { return operand2; }
    EActionTreeComparer GetComparer() const { return comparer; }
    // -1 when the block has no TIME_OUT.
    const SActionTreeOperand& GetTimeOut() const { return timeOut; }

private:
    ActionTreeDefPtr body;
    SActionTreeOperand operand1;
    SActionTreeOperand operand2;
    // The same default as for a missing COMPARER. Since both operands default to 0, a block with
    // none of the three compares 0 with 0 for inequality, which is false.
    EActionTreeComparer comparer = ACTION_TREE_NOT_EQUAL;
    SActionTreeOperand timeOut;
};

// Used in two ways: as an ordinary node through Load, with the body in the child block LOOP, and
// as the root of a tree through LoadAsRoot. Only one of the two is called on an object.
class CActionTreeNodeInfiniteLoopDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    ~CActionTreeNodeInfiniteLoopDef() override { CActionTreeNodeInfiniteLoopDef::Clear(); }
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_INFINITE_LOOP; }
    bool AcquireResources() override;
    void ReleaseResources() override;
    // The common defaults and the name "ROOT"; the body is the whole block.
    virtual bool LoadAsRoot(const DefinitionBlock::CDefNodeRef& block);
    // For the root this is the top node of the file's own tree.
    const CActionTreeNodeDef* GetBody() const { return body.get(); }

private:
    ActionTreeDefPtr body;
};

// Two branches and a comparison. The IF branch exists after every successful Load; the ELSE branch
// is there only when the block has one.
class CActionTreeNodeIfDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    ~CActionTreeNodeIfDef() override { CActionTreeNodeIfDef::Clear(); }
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_IF; }
    bool AcquireResources() override;
    void ReleaseResources() override;
    // Still null while the IF block is being parsed and set by the time ELSE is; the naming of the
    // branches depends on that order.
    const CActionTreeNodeDef* GetIfBranch() const { return ifBranch.get(); }
    // Null without an ELSE block, so callers must test it.
    const CActionTreeNodeDef* GetElseBranch() const { return elseBranch.get(); }
    const SActionTreeOperand& GetOperand1() const { return operand1; }
    const SActionTreeOperand& GetOperand2() const { return operand2; }
    EActionTreeComparer GetComparer() const { return comparer; }

private:
    ActionTreeDefPtr ifBranch;
    ActionTreeDefPtr elseBranch;
    SActionTreeOperand operand1;
    SActionTreeOperand operand2;
    EActionTreeComparer comparer = ACTION_TREE_NOT_EQUAL;
};

// A list of cases from the child block SELECT and an optional DEFAULT. Either may be missing, so a
// node with no case and no default is possible.
class CActionTreeNodeSelectDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    ~CActionTreeNodeSelectDef() override { CActionTreeNodeSelectDef::Clear(); }
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_SELECT; }
    bool AcquireResources() override;
    void ReleaseResources() override;
    std::uint32_t GetCaseCount() const { return static_cast<std::uint32_t>(cases.size()); }
    // Null for an index at or past GetCaseCount. The index counts the cases that loaded, not the
    // blocks in the file.
    const CActionTreeNodeDef* GetCase(std::uint32_t index) const
    {
        return index < cases.size() ? cases[index].get() : nullptr;
    }
    // Null without a DEFAULT block.
    const CActionTreeNodeDef* GetDefault() const { return defaultCase.get(); }
    const SActionTreeOperand& GetValue() const { return value; }
    bool IsRandom() const { return random; }

private:
    std::vector<ActionTreeDefPtr> cases;
    ActionTreeDefPtr defaultCase;
    SActionTreeOperand value;
    bool random = false;
};

// The variable kinds.

class CActionTreeNodeSetVarDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_SET_VAR; }
    // The name of the variable; DEFAULT_VAR when the block has no VAR. ADD_VAR, MUL_VAR and
    // MOD_VAR use the same default, so blocks without a VAR all name the same variable.
    const std::string& GetVar() const { return var; }
    const SActionTreeOperand& GetValue() const { return value; }
    bool IsRandom() const { return random; }
    // INTEGER is stored independently of RANDOM, so either can be set without the other.
    bool IsInteger() const { return integer; }
    const SActionTreeOperand& GetMinValue() const { return minValue; }
    const SActionTreeOperand& GetMaxValue() const { return maxValue; }

private:
    std::string var;
    SActionTreeOperand value;
    bool random = false;
    bool integer = false;
    SActionTreeOperand minValue;
    SActionTreeOperand maxValue;
};

// ADD_VAR, MUL_VAR and MOD_VAR: a variable and a value.
template <EActionTreeNodeType Kind> class CActionTreeNodeVarOpDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    // Each instantiation reports its template argument, so one class body serves three kinds and
    // MakeName still prints the right one.
    EActionTreeNodeType GetType() const override { return Kind; }
    const std::string& GetVar() const { return var; }
    const SActionTreeOperand& GetValue() const { return value; }

private:
    std::string var;
    SActionTreeOperand value;
};
using CActionTreeNodeAddVarDef = CActionTreeNodeVarOpDef<ACTION_TREE_ADD_VAR>;
using CActionTreeNodeMulVarDef = CActionTreeNodeVarOpDef<ACTION_TREE_MUL_VAR>;
using CActionTreeNodeModVarDef = CActionTreeNodeVarOpDef<ACTION_TREE_MOD_VAR>;

// The movement kinds.

// EVADE, STOP and SELF_DESTROY: no keys of their own.
template <EActionTreeNodeType Kind> class CActionTreeNodePlainDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    // The base Load covers these kinds, so the common keys such as NAME and PARALLEL still work on
    // them.
    EActionTreeNodeType GetType() const override { return Kind; }
};
using CActionTreeNodeEvadeDef = CActionTreeNodePlainDef<ACTION_TREE_EVADE>;
using CActionTreeNodeStopDef = CActionTreeNodePlainDef<ACTION_TREE_STOP>;
using CActionTreeNodeSelfDestroyDef = CActionTreeNodePlainDef<ACTION_TREE_SELF_DESTROY>;

class CActionTreeNodeJumpDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_JUMP; }
    bool IsRandom() const { return random; }
    // True unless the block says otherwise, in contrast to the other three flags of this kind.
    bool GetFace() const { return face; }
    bool IsAttackJump() const { return attackJump; }
    bool IsAttackLand() const { return attackLand; }
    // This one and the landing modifier are read with ReadNameOrValue and the name GRAVITY_MOD,
    // where the other operands take a numeric default.
    const SActionTreeOperand& GetAttackJumpGravityMod() const { return attackJumpGravityMod; }
    const SActionTreeOperand& GetAttackLandGravityMod() const { return attackLandGravityMod; }
    // 15 when the block has no ATTACK_LAND_VELOCITY.
    const SActionTreeOperand& GetAttackLandVelocity() const { return attackLandVelocity; }

private:
    bool random = false;
    bool face = true;
    bool attackJump = false;
    bool attackLand = false;
    SActionTreeOperand attackJumpGravityMod;
    SActionTreeOperand attackLandGravityMod;
    SActionTreeOperand attackLandVelocity;
};

// Holds the keys of a move: a random flag, an optional position and the limits. RANDOM and a
// position are not exclusive here; a block may set both.
class CActionTreeNodeMoveDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_MOVE; }
    bool IsRandom() const { return random; }
    bool GetFacePath() const { return facePath; }
    // The default differs by use: 10 for a random move or one with a position, -1 for the rest.
    const SActionTreeOperand& GetTimeOut() const { return timeOut; }
    const SActionTreeOperand& GetDestinationEpsilon() const { return destinationEpsilon; }
    const SActionTreeOperand& GetSpeedModifier() const { return speedModifier; }
    const SActionTreeOperand& GetPosX() const { return posX; }
    const SActionTreeOperand& GetPosY() const { return posY; }
    const SActionTreeOperand& GetPosZ() const { return posZ; }
    // Has to be asked before the coordinates are used: without it, all three are merely the
    // default 0, which is also a valid position.
    bool HasPosition() const { return hasPosition; }

private:
    bool random = false;
    bool facePath = true;
    SActionTreeOperand timeOut;
    SActionTreeOperand destinationEpsilon;
    SActionTreeOperand speedModifier;
    SActionTreeOperand posX;
    SActionTreeOperand posY;
    SActionTreeOperand posZ;
    bool hasPosition = false;
};

// Much like MOVE but without a position, so TIME_OUT has the one default of 10.
class CActionTreeNodeFleeDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_FLEE; }
    bool GetFacePath() const { return facePath; }
    // On by default, so a block has to write TRY_REARGUARD as false to turn it off.
    bool GetTryRearguard() const { return tryRearguard; }
    const SActionTreeOperand& GetTimeOut() const { return timeOut; }
    const SActionTreeOperand& GetDestinationEpsilon() const { return destinationEpsilon; }
    const SActionTreeOperand& GetSpeedModifier() const { return speedModifier; }

private:
    bool facePath = true;
    bool tryRearguard = true;
    SActionTreeOperand timeOut;
    SActionTreeOperand destinationEpsilon;
    SActionTreeOperand speedModifier;
};

// An angle and a position can both be given; the two flags report each on its own and Load sets no
// precedence.
class CActionTreeNodeFaceDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_FACE; }
    const SActionTreeOperand& GetTime() const { return time; }
    const SActionTreeOperand& GetAngle() const { return angle; }
    // Tells a written ANGLE of 0 from no ANGLE.
    bool HasAngle() const { return hasAngle; }
    const SActionTreeOperand& GetPosX() const { return posX; }
    const SActionTreeOperand& GetPosY() const { return posY; }
    const SActionTreeOperand& GetPosZ() const { return posZ; }
    // True as soon as one of the three coordinates is given; the missing ones are 0.
    bool HasPosition() const { return hasPosition; }

private:
    SActionTreeOperand time;
    SActionTreeOperand angle;
    bool hasAngle = false;
    SActionTreeOperand posX;
    SActionTreeOperand posY;
    SActionTreeOperand posZ;
    bool hasPosition = false;
};

// Only carries the text of ANIM, empty when the key is absent; Load does not check it.
class CActionTreeNodeAnimDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_ANIM; }
    const std::string& GetAnim() const { return anim; }

private:
    std::string anim;
};

// The acting kinds.

class CActionTreeNodeSetTargetDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_SET_TARGET; }
    // Kept as text and not checked at load; FOE when the block has no TARGET.
    const std::string& GetTarget() const { return target; }
    // A plain number fixed at load, not an operand. 100 when absent, and not limited to a range.
    float GetMaxHealthPercent() const { return maxHealthPercent; }

private:
    std::string target;
    float maxHealthPercent = 100.0f;
};

// A node that is also a container of actions: the second base loads, holds and releases the
// actions of the block's ACTIONS child. Both bases declare AcquireResources and ReleaseResources,
// and the overrides here join the two.
class CActionTreeNodeActionDef final : public CActionTreeNodeDef, public IActionDefHandler {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    // Clears the actions as well as the parallel, through the override of this class.
    ~CActionTreeNodeActionDef() override { CActionTreeNodeActionDef::Clear(); }
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_ACTION; }
    bool AcquireResources() override;
    void ReleaseResources() override;
    const SActionTreeOperand& GetTime() const { return time; }

private:
    SActionTreeOperand time;
};

// Describes a projectile shot and holds a reference to the projectile's archetype between
// AcquireResources and ReleaseResources.
class CActionTreeNodeShootDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_SHOOT; }
    bool AcquireResources() override;
    void ReleaseResources() override;
    // Empty when the block has no PROJ_ARCH; the node then loads and acquires without an
    // archetype.
    const std::string& GetProjArch() const { return projArch; }
    const SActionTreeOperand& GetSpeed() const { return speed; }
    const SActionTreeOperand& GetAngleX() const { return angleX; }
    const SActionTreeOperand& GetAngleY() const { return angleY; }
    // 1 by default, as is OFFSET_ORIGIN_Y, whereas the two angles start from 0.
    const SActionTreeOperand& GetOffsetDist() const { return offsetDist; }
    const SActionTreeOperand& GetOffsetOriginY() const { return offsetOriginY; }
    bool IsRelativeAngleY() const { return relativeAngleY; }
    bool IsInheritDamage() const { return inheritDamage; }
    bool IsValidatePos() const { return validatePos; }
    // A plain number here, while the damage factor of SPAWN is an operand.
    float GetDamageFactor() const { return damageFactor; }
    bool IsShootRain() const { return shootRain; }

private:
    std::string projArch;
    SActionTreeOperand speed;
    SActionTreeOperand angleX;
    SActionTreeOperand angleY;
    SActionTreeOperand offsetDist;
    SActionTreeOperand offsetOriginY;
    bool relativeAngleY = true;
    bool inheritDamage = false;
    bool validatePos = false;
    float damageFactor = 1.0f;
    bool shootRain = false;
};

// SELF_EVENT, CHILD_EVENT and WORLD_EVENT: an event name and a parameter.
template <EActionTreeNodeType Kind> class CActionTreeNodeEventDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    EActionTreeNodeType GetType() const override { return Kind; }
    // Empty when the block names no EVENT, which does not fail the load.
    const std::string& GetEvent() const { return event; }
    const SActionTreeOperand& GetParam() const { return param; }

private:
    std::string event;
    SActionTreeOperand param;
};
using CActionTreeNodeSelfEventDef = CActionTreeNodeEventDef<ACTION_TREE_SELF_EVENT>;
using CActionTreeNodeChildEventDef = CActionTreeNodeEventDef<ACTION_TREE_CHILD_EVENT>;
using CActionTreeNodeWorldEventDef = CActionTreeNodeEventDef<ACTION_TREE_WORLD_EVENT>;

// The one kind whose own keys can fail the load outright: a node that names no component is
// discarded and never reaches the runtime tree.
class CActionTreeNodeEnableComponentDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    // Fails without a known COMPONENT.
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_ENABLE_COMPONENT; }
    bool GetEnable() const { return enable; }
    EComponentType GetComponent() const { return component; }

private:
    bool enable = true;
    // Holds COMPONENT_NULL only until Load succeeds, so a node in a finished tree has a real
    // component type.
    EComponentType component = COMPONENT_NULL;
};

// Describes an entity to spawn and holds a reference to its archetype while acquired. The flags
// are stored just as read; no combination, such as ATTACH_ROT without ATTACH, is rejected.
class CActionTreeNodeSpawnDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_SPAWN; }
    // The spawned archetype only once the base has its own.
    bool AcquireResources() override;
    // Gives the archetype name back and then the parallel's resources, under the same conditions
    // as the acquire: a name and a manager.
    void ReleaseResources() override;
    const std::string& GetSpawnArch() const { return spawnArch; }
    // The key ENTITY_ID_VAR is shared with DESTROY, so the two kinds can name the same variable.
    // Empty when absent.
    const std::string& GetEntityIdVar() const { return entityIdVar; }
    bool IsAttach() const { return attach; }
    bool IsAttachRot() const { return attachRot; }
    bool IsInheritDamage() const { return inheritDamage; }
    bool IsUseTargetPos() const { return useTargetPos; }
    bool IsUseInitialPos() const { return useInitialPos; }
    const SActionTreeOperand& GetOffsetX() const { return offsetX; }
    const SActionTreeOperand& GetOffsetY() const { return offsetY; }
    const SActionTreeOperand& GetOffsetZ() const { return offsetZ; }
    const SActionTreeOperand& GetAttachOffsetRot() const { return attachOffsetRot; }
    // 1 when absent. An operand, so it is read through GetDamageFactor by reference and not as a
    // float.
    const SActionTreeOperand& GetDamageFactor() const { return damageFactor; }

private:
    std::string spawnArch;
    std::string entityIdVar;
    bool attach = false;
    bool attachRot = false;
    bool inheritDamage = false;
    bool useTargetPos = false;
    bool useInitialPos = false;
    SActionTreeOperand offsetX;
    SActionTreeOperand offsetY;
    SActionTreeOperand offsetZ;
    SActionTreeOperand attachOffsetRot;
    SActionTreeOperand damageFactor;
};

// Carries only the variable name from ENTITY_ID_VAR, empty when absent; no archetype is involved,
// so the base handles the resources.
class CActionTreeNodeDestroyDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_DESTROY; }
    const std::string& GetEntityIdVar() const { return entityIdVar; }

private:
    std::string entityIdVar;
};

// A single ENABLE flag, true when absent, so an empty block of this kind enables.
class CActionTreeNodeSoftEnableDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_SOFT_ENABLE; }
    bool GetEnable() const { return enable; }

private:
    bool enable = true;
};

// Pairs one of the physics parameters with a value. The value is stored for every parameter, also
// for the two RESTORE ones and for NONE.
class CActionTreeNodePhysicParamDef final : public CActionTreeNodeDef {
public:
    using CActionTreeNodeDef::CActionTreeNodeDef;
    bool Load(const DefinitionBlock::CDefNodeRef& block) override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_PHYSIC_PARAM; }
    // ACTION_TREE_PHYSIC_NONE for a missing or misspelt PHYSIC_PARAM; unlike an unknown COMPONENT
    // this does not fail the load.
    EActionTreePhysicParam GetPhysicParam() const { return physicParam; }
    const SActionTreeOperand& GetValue() const { return value; }

private:
    EActionTreePhysicParam physicParam = ACTION_TREE_PHYSIC_NONE;
    SActionTreeOperand value;
};
