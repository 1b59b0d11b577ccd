// Action-tree definitions: the name tables, every kind's keys and defaults,
// how blocks become nodes, the names nodes get, loading failures and what
// the definitions acquire.

#include "game/actions/ActionTreeDef.h"
#include "tests/game/actions/ActionTreeTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using ActionTreeTest::AiFile;
using ActionTreeTest::Body;
using ActionTreeTest::LoadTree;

// Null when the definition is of another class, and also when it is null itself, so a failed load
// and a wrong kind can be caught by one check on the result.
template <class T> const T* As(const CActionTreeNodeDef* def)
{
    return dynamic_cast<const T*>(def);
}

// An operand is either a name held in text or a number held in constant. The empty text is what
// marks it as a number, so comparing the constant alone would also pass for a named operand whose
// constant happens to match.
void ExpectConstant(const SActionTreeOperand& operand, float value)
{
    EXPECT_TRUE(operand.text.empty()) << operand.text;
    EXPECT_FLOAT_EQ(operand.constant, value);
}

TEST(ActionTreeDef, NameTablesAreExactAndFallBack)
{
    // Goes from kind to name and back. Two kinds sharing a name would break it, since one name can
    // lead back to a single kind only.
    for (std::int32_t i = 0; i < kActionTreeNodeTypeCount; ++i) {
        const auto type = static_cast<EActionTreeNodeType>(i);
        EXPECT_EQ(ActionTreeNodeTypeFromName(ActionTreeNodeTypeName(type)), type) << i;
    }
    EXPECT_STREQ(ActionTreeNodeTypeName(ACTION_TREE_ENABLE_COMPONENT), "ENABLE_COMPONENT");
    EXPECT_STREQ(ActionTreeNodeTypeName(ACTION_TREE_PHYSIC_PARAM), "PHYSIC_PARAM");
    // The kinds run from 0 to 30, so 31 is the first value past the table and -1 the last before
    // it. Both must give the name of the null kind instead of reading outside the table.
    EXPECT_STREQ(ActionTreeNodeTypeName(static_cast<EActionTreeNodeType>(31)), "NULL");
    EXPECT_STREQ(ActionTreeNodeTypeName(static_cast<EActionTreeNodeType>(-1)), "NULL");
    // Near misses: wrong case, a trailing space, an empty name, and LOOP, which is the key of a
    // child block and not a kind.
    for (const char* name : {"wait", "WAIT ", "", "LOOP"})
        EXPECT_EQ(ActionTreeNodeTypeFromName(name), ACTION_TREE_NULL) << name;
    EXPECT_EQ(ActionTreeNodeTypeFromName(nullptr), ACTION_TREE_NULL);

    // Matching is case sensitive, and whatever does not match, null included, becomes NOT_EQUAL. A
    // misspelt comparer therefore does not stop a tree from loading, but it does change the
    // condition.
    const std::pair<const char*, EActionTreeComparer> comparers[] = {
        {"LESS", ACTION_TREE_LESS},       {"LESS_OR_EQUAL", ACTION_TREE_LESS_OR_EQUAL},
        {"EQUAL", ACTION_TREE_EQUAL},     {"NOT_EQUAL", ACTION_TREE_NOT_EQUAL},
        {"GREATER", ACTION_TREE_GREATER}, {"GREATER_OR_EQUAL", ACTION_TREE_GREATER_OR_EQUAL},
        {"less", ACTION_TREE_NOT_EQUAL},  {"EQUALS", ACTION_TREE_NOT_EQUAL},
        {nullptr, ACTION_TREE_NOT_EQUAL},
    };
    for (const auto& [name, comparer] : comparers)
        EXPECT_EQ(ComparerFromName(name), comparer) << (name ? name : "null");

    const std::pair<const char*, EActionTreePhysicParam> params[] = {
        {"NONE", ACTION_TREE_PHYSIC_NONE},
        {"RESTITUTION", ACTION_TREE_PHYSIC_RESTITUTION},
        {"RESTORE_RESTITUTION", ACTION_TREE_PHYSIC_RESTORE_RESTITUTION},
        {"LINEAR_DAMPING", ACTION_TREE_PHYSIC_LINEAR_DAMPING},
        {"RESTORE_LINEAR_DAMPING", ACTION_TREE_PHYSIC_RESTORE_LINEAR_DAMPING},
        {"DAMPING", ACTION_TREE_PHYSIC_NONE},
        {nullptr, ACTION_TREE_PHYSIC_NONE},
    };
    // NONE and an unknown name give the same result, so a caller cannot tell a misspelt parameter
    // from one left out on purpose. The message swaps a null name for a text, because a null
    // pointer must not be streamed as a string.
    for (const auto& [name, param] : params)
        EXPECT_EQ(PhysicParamFromName(name), param) << (name ? name : "null");
}

// Every kind from a block holding only its TYPE (ENABLE_COMPONENT needs its
// COMPONENT to load at all).
TEST(ActionTreeDef, EveryKindHasItsDefaults)
{
    // One block of text, the kind it must load as, and a check of that kind's defaults. The check
    // is null for kinds that add no keys worth testing, and the loop below skips it then.
    struct SCase {
        const char* text;
        EActionTreeNodeType type;
        std::function<void(const CActionTreeNodeDef*)> check;
    };
    const std::vector<SCase> cases = {
        {"*UNUSED 1", ACTION_TREE_NULL, nullptr},
        {"*TYPE \"WAIT\"", ACTION_TREE_WAIT,
         [](const CActionTreeNodeDef* d) {
             // Even a bare WAIT waits: its default time is 1, while the default time of FACE and
             // ACTION below is 0.
             ExpectConstant(As<CActionTreeNodeWaitDef>(d)->GetTime(), 1.0f);
             EXPECT_FALSE(As<CActionTreeNodeWaitDef>(d)->IsRandomTime());
         }},
        {"*TYPE \"SEQUENCE\"", ACTION_TREE_SEQUENCE,
         [](const CActionTreeNodeDef* d) { EXPECT_EQ(As<CActionTreeNodeSeqDef>(d)->GetChildCount(), 0u); }},
        {"*TYPE \"FOR\"", ACTION_TREE_FOR,
         [](const CActionTreeNodeDef* d) {
             const auto* loop = As<CActionTreeNodeLoopDef>(d);
             ExpectConstant(loop->GetIterations(), 1.0f);
             // A loop without a body block gets a node of the null kind instead of a null pointer.
             // WHILE, INFINITE_LOOP and the first branch of IF do the same.
             ASSERT_NE(loop->GetBody(), nullptr);
             EXPECT_EQ(loop->GetBody()->GetType(), ACTION_TREE_NULL);
         }},
        {"*TYPE \"WHILE\"", ACTION_TREE_WHILE,
         [](const CActionTreeNodeDef* d) {
             const auto* loop = As<CActionTreeNodeWhileDef>(d);
             ExpectConstant(loop->GetOperand1(), 0.0f);
             ExpectConstant(loop->GetOperand2(), 0.0f);
             // With both operands at 0 the default comparer asks whether 0 differs from 0, so the
             // condition of a bare WHILE is false. The same holds for a bare IF.
             EXPECT_EQ(loop->GetComparer(), ACTION_TREE_NOT_EQUAL);
             ExpectConstant(loop->GetTimeOut(), -1.0f);
             ASSERT_NE(loop->GetBody(), nullptr);
             EXPECT_EQ(loop->GetBody()->GetType(), ACTION_TREE_NULL);
         }},
        {"*TYPE \"INFINITE_LOOP\"", ACTION_TREE_INFINITE_LOOP,
         [](const CActionTreeNodeDef* d) {
             ASSERT_NE(As<CActionTreeNodeInfiniteLoopDef>(d)->GetBody(), nullptr);
             EXPECT_EQ(As<CActionTreeNodeInfiniteLoopDef>(d)->GetBody()->GetType(), ACTION_TREE_NULL);
         }},
        {"*TYPE \"IF\"", ACTION_TREE_IF,
         [](const CActionTreeNodeDef* d) {
             const auto* branch = As<CActionTreeNodeIfDef>(d);
             ASSERT_NE(branch->GetIfBranch(), nullptr);
             EXPECT_EQ(branch->GetIfBranch()->GetType(), ACTION_TREE_NULL);
             // Unlike the first branch, a missing ELSE stays a null pointer, so code that follows
             // this branch has to check it.
             EXPECT_EQ(branch->GetElseBranch(), nullptr);
             ExpectConstant(branch->GetOperand1(), 0.0f);
             ExpectConstant(branch->GetOperand2(), 0.0f);
             EXPECT_EQ(branch->GetComparer(), ACTION_TREE_NOT_EQUAL);
         }},
        {"*TYPE \"SELECT\"", ACTION_TREE_SELECT,
         [](const CActionTreeNodeDef* d) {
             const auto* select = As<CActionTreeNodeSelectDef>(d);
             EXPECT_EQ(select->GetCaseCount(), 0u);
             EXPECT_EQ(select->GetDefault(), nullptr);
             ExpectConstant(select->GetValue(), 0.0f);
             EXPECT_FALSE(select->IsRandom());
         }},
        {"*TYPE \"SET_VAR\"", ACTION_TREE_SET_VAR,
         [](const CActionTreeNodeDef* d) {
             const auto* set = As<CActionTreeNodeSetVarDef>(d);
             // A forgotten VAR does not fail the load. The four variable kinds then share the name
             // DEFAULT_VAR, so such nodes would work on one common variable.
             EXPECT_EQ(set->GetVar(), "DEFAULT_VAR");
             ExpectConstant(set->GetValue(), 0.0f);
             EXPECT_FALSE(set->IsRandom());
             EXPECT_FALSE(set->IsInteger());
             ExpectConstant(set->GetMinValue(), 0.0f);
             ExpectConstant(set->GetMaxValue(), 0.0f);
         }},
        {"*TYPE \"ADD_VAR\"", ACTION_TREE_ADD_VAR,
         [](const CActionTreeNodeDef* d) {
             EXPECT_EQ(As<CActionTreeNodeAddVarDef>(d)->GetVar(), "DEFAULT_VAR");
             ExpectConstant(As<CActionTreeNodeAddVarDef>(d)->GetValue(), 0.0f);
         }},
        {"*TYPE \"MUL_VAR\"", ACTION_TREE_MUL_VAR,
         [](const CActionTreeNodeDef* d) { EXPECT_EQ(As<CActionTreeNodeMulVarDef>(d)->GetVar(), "DEFAULT_VAR"); }},
        {"*TYPE \"MOD_VAR\"", ACTION_TREE_MOD_VAR,
         [](const CActionTreeNodeDef* d) { EXPECT_EQ(As<CActionTreeNodeModVarDef>(d)->GetVar(), "DEFAULT_VAR"); }},
        {"*TYPE \"JUMP\"", ACTION_TREE_JUMP,
         [](const CActionTreeNodeDef* d) {
             const auto* jump = As<CActionTreeNodeJumpDef>(d);
             EXPECT_FALSE(jump->IsRandom());
             EXPECT_TRUE(jump->GetFace());
             EXPECT_FALSE(jump->IsAttackJump());
             EXPECT_FALSE(jump->IsAttackLand());
             // The brain condition, not a constant.
             EXPECT_EQ(jump->GetAttackJumpGravityMod().text, "GRAVITY_MOD");
             EXPECT_EQ(jump->GetAttackLandGravityMod().text, "GRAVITY_MOD");
             ExpectConstant(jump->GetAttackLandVelocity(), 15.0f);
         }},
        {"*TYPE \"MOVE\"", ACTION_TREE_MOVE,
         [](const CActionTreeNodeDef* d) {
             const auto* move = As<CActionTreeNodeMoveDef>(d);
             EXPECT_FALSE(move->IsRandom());
             EXPECT_TRUE(move->GetFacePath());
             // MOVE has -1 as its time-out here, but the value changes with other keys, which
             // MoveTimeOutDependsOnRandomAndThePosition covers. FLEE has a fixed default of 10.
             ExpectConstant(move->GetTimeOut(), -1.0f);
             ExpectConstant(move->GetDestinationEpsilon(), 1.0f);
             ExpectConstant(move->GetSpeedModifier(), 0.0f);
             EXPECT_FALSE(move->HasPosition());
         }},
        {"*TYPE \"FLEE\"", ACTION_TREE_FLEE,
         [](const CActionTreeNodeDef* d) {
             const auto* flee = As<CActionTreeNodeFleeDef>(d);
             EXPECT_TRUE(flee->GetFacePath());
             EXPECT_TRUE(flee->GetTryRearguard());
             ExpectConstant(flee->GetTimeOut(), 10.0f);
             ExpectConstant(flee->GetDestinationEpsilon(), 1.0f);
             ExpectConstant(flee->GetSpeedModifier(), 0.0f);
         }},
        {"*TYPE \"EVADE\"", ACTION_TREE_EVADE, nullptr},
        {"*TYPE \"STOP\"", ACTION_TREE_STOP, nullptr},
        {"*TYPE \"FACE\"", ACTION_TREE_FACE,
         [](const CActionTreeNodeDef* d) {
             const auto* face = As<CActionTreeNodeFaceDef>(d);
             ExpectConstant(face->GetTime(), 0.0f);
             ExpectConstant(face->GetAngle(), 0.0f);
             // The angle reads as 0 whether it was left out or given as 0, so this separate flag
             // is what tells the two apart.
             EXPECT_FALSE(face->HasAngle());
             EXPECT_FALSE(face->HasPosition());
         }},
        {"*TYPE \"ANIM\"", ACTION_TREE_ANIM,
         [](const CActionTreeNodeDef* d) { EXPECT_EQ(As<CActionTreeNodeAnimDef>(d)->GetAnim(), ""); }},
        {"*TYPE \"SET_TARGET\"", ACTION_TREE_SET_TARGET,
         [](const CActionTreeNodeDef* d) {
             EXPECT_EQ(As<CActionTreeNodeSetTargetDef>(d)->GetTarget(), "FOE");
             // A plain number and not an operand, so it is compared directly. The damage factor of
             // SHOOT is a plain number too, whereas that of SPAWN is an operand and may name a
             // variable.
             EXPECT_FLOAT_EQ(As<CActionTreeNodeSetTargetDef>(d)->GetMaxHealthPercent(), 100.0f);
         }},
        {"*TYPE \"ACTION\"", ACTION_TREE_ACTION,
         [](const CActionTreeNodeDef* d) {
             const auto* action = As<CActionTreeNodeActionDef>(d);
             ExpectConstant(action->GetTime(), 0.0f);
             std::vector<IActionDef*> defs;
             // The definitions are copied into the caller's vector, so an empty vector here means
             // that the node holds no actions.
             action->CopyActionDefs(defs);
             EXPECT_TRUE(defs.empty());
             EXPECT_FALSE(action->IsRandom());
         }},
        {"*TYPE \"SHOOT\"", ACTION_TREE_SHOOT,
         [](const CActionTreeNodeDef* d) {
             const auto* shoot = As<CActionTreeNodeShootDef>(d);
             EXPECT_EQ(shoot->GetProjArch(), "");
             ExpectConstant(shoot->GetSpeed(), 10.0f);
             ExpectConstant(shoot->GetAngleX(), 0.0f);
             ExpectConstant(shoot->GetAngleY(), 0.0f);
             ExpectConstant(shoot->GetOffsetDist(), 1.0f);
             ExpectConstant(shoot->GetOffsetOriginY(), 1.0f);
             EXPECT_TRUE(shoot->IsRelativeAngleY());
             EXPECT_FALSE(shoot->IsInheritDamage());
             EXPECT_FALSE(shoot->IsValidatePos());
             EXPECT_FLOAT_EQ(shoot->GetDamageFactor(), 1.0f);
             EXPECT_FALSE(shoot->IsShootRain());
         }},
        {"*TYPE \"SELF_DESTROY\"", ACTION_TREE_SELF_DESTROY, nullptr},
        {"*TYPE \"SELF_EVENT\"", ACTION_TREE_SELF_EVENT,
         [](const CActionTreeNodeDef* d) {
             EXPECT_EQ(As<CActionTreeNodeSelfEventDef>(d)->GetEvent(), "");
             ExpectConstant(As<CActionTreeNodeSelfEventDef>(d)->GetParam(), 0.0f);
         }},
        {"*TYPE \"CHILD_EVENT\"", ACTION_TREE_CHILD_EVENT,
         [](const CActionTreeNodeDef* d) { EXPECT_EQ(As<CActionTreeNodeChildEventDef>(d)->GetEvent(), ""); }},
        {"*TYPE \"WORLD_EVENT\"", ACTION_TREE_WORLD_EVENT,
         [](const CActionTreeNodeDef* d) { EXPECT_EQ(As<CActionTreeNodeWorldEventDef>(d)->GetEvent(), ""); }},
        {"*TYPE \"ENABLE_COMPONENT\" *COMPONENT \"PHYSIC\"", ACTION_TREE_ENABLE_COMPONENT,
         [](const CActionTreeNodeDef* d) {
             EXPECT_TRUE(As<CActionTreeNodeEnableComponentDef>(d)->GetEnable());
             // Compared with the lookup by name and not with a fixed value, so the test does not
             // depend on how component types are numbered.
             EXPECT_EQ(As<CActionTreeNodeEnableComponentDef>(d)->GetComponent(), ComponentTypeFromName("PHYSIC"));
         }},
        {"*TYPE \"SPAWN\"", ACTION_TREE_SPAWN,
         [](const CActionTreeNodeDef* d) {
             const auto* spawn = As<CActionTreeNodeSpawnDef>(d);
             EXPECT_EQ(spawn->GetSpawnArch(), "");
             EXPECT_EQ(spawn->GetEntityIdVar(), "");
             EXPECT_FALSE(spawn->IsAttach() || spawn->IsAttachRot() || spawn->IsInheritDamage() ||
                          spawn->IsUseTargetPos() || spawn->IsUseInitialPos());
             ExpectConstant(spawn->GetOffsetX(), 0.0f);
             ExpectConstant(spawn->GetAttachOffsetRot(), 0.0f);
             ExpectConstant(spawn->GetDamageFactor(), 1.0f);
         }},
        {"*TYPE \"DESTROY\"", ACTION_TREE_DESTROY,
         [](const CActionTreeNodeDef* d) { EXPECT_EQ(As<CActionTreeNodeDestroyDef>(d)->GetEntityIdVar(), ""); }},
        {"*TYPE \"SOFT_ENABLE\"", ACTION_TREE_SOFT_ENABLE,
         [](const CActionTreeNodeDef* d) { EXPECT_TRUE(As<CActionTreeNodeSoftEnableDef>(d)->GetEnable()); }},
        {"*TYPE \"PHYSIC_PARAM\"", ACTION_TREE_PHYSIC_PARAM,
         [](const CActionTreeNodeDef* d) {
             EXPECT_EQ(As<CActionTreeNodePhysicParamDef>(d)->GetPhysicParam(), ACTION_TREE_PHYSIC_NONE);
             ExpectConstant(As<CActionTreeNodePhysicParamDef>(d)->GetValue(), 0.0f);
         }},
    };
    // Collects the kinds that really loaded. As a set ignores repeats, its size equals the number
    // of kinds at the end only if the table covers each of them, so a new kind without a case here
    // makes the test fail.
    std::set<EActionTreeNodeType> seen;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto root = LoadTree(c.text);
        ASSERT_NE(root, nullptr);
        // Body leads to the node under the root. The pointer belongs to the loaded tree, so root
        // must stay alive while def is used.
        const CActionTreeNodeDef* def = Body(root.get());
        ASSERT_NE(def, nullptr);
        // Fatal on purpose: the checks in the table cast to the class of this kind and mostly use
        // the result without testing it for null.
        ASSERT_EQ(def->GetType(), c.type);
        seen.insert(c.type);
        EXPECT_FALSE(def->IsCancelable());
        // Kept apart from the value itself: CANCELABLE 0 and no CANCELABLE both read as false, and
        // only this flag shows which of them the file had. KeysAreReadWhenGiven checks the other
        // case.
        EXPECT_FALSE(def->IsCancelableGiven());
        EXPECT_FALSE(def->IsOnlyOneTime());
        ExpectConstant(def->GetReloadTime(), 0.0f);
        EXPECT_EQ(def->GetParallel(), nullptr);
        if (c.check)
            c.check(def);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kActionTreeNodeTypeCount));
}

TEST(ActionTreeDef, KeysAreReadWhenGiven)
{
    const auto root = LoadTree("*TYPE \"SPAWN\" *CANCELABLE 0 *ONLY_ONE_TIME 1 *RELOAD_TIME \"-COOLDOWN\""
                               " *SPAWN_ARCH \"IMP\" *ENTITY_ID_VAR \"MINION\" *ATTACH_ROT 1 *OFFSET_Y 2"
                               " *DAMAGE_FACTOR \"RAGE\"");
    const auto* spawn = As<CActionTreeNodeSpawnDef>(Body(root.get()));
    ASSERT_NE(spawn, nullptr);
    EXPECT_FALSE(spawn->IsCancelable());
    EXPECT_TRUE(spawn->IsCancelableGiven());
    EXPECT_TRUE(spawn->IsOnlyOneTime());
    // The minus sign stays in the text. The definition does not work out the operand; the sign is
    // applied when the running tree reads it.
    EXPECT_EQ(spawn->GetReloadTime().text, "-COOLDOWN");
    EXPECT_EQ(spawn->GetSpawnArch(), "IMP");
    EXPECT_EQ(spawn->GetEntityIdVar(), "MINION");
    EXPECT_TRUE(spawn->IsAttachRot());
    ExpectConstant(spawn->GetOffsetY(), 2.0f);
    EXPECT_EQ(spawn->GetDamageFactor().text, "RAGE");

    // The gravity keys: a number is a constant, a text a name.
    const auto jump = LoadTree("*TYPE \"JUMP\" *ATTACK_JUMP_GRAVITY_MOD 0.5 *ATTACK_LAND_GRAVITY_MOD \"HEAVY\"");
    const auto* jumpDef = As<CActionTreeNodeJumpDef>(Body(jump.get()));
    ASSERT_NE(jumpDef, nullptr);
    ExpectConstant(jumpDef->GetAttackJumpGravityMod(), 0.5f);
    EXPECT_EQ(jumpDef->GetAttackLandGravityMod().text, "HEAVY");

    const auto physic = LoadTree("*TYPE \"PHYSIC_PARAM\" *PHYSIC_PARAM \"LINEAR_DAMPING\" *VALUE 3");
    const auto* physicDef = As<CActionTreeNodePhysicParamDef>(Body(physic.get()));
    ASSERT_NE(physicDef, nullptr);
    EXPECT_EQ(physicDef->GetPhysicParam(), ACTION_TREE_PHYSIC_LINEAR_DAMPING);
    ExpectConstant(physicDef->GetValue(), 3.0f);

    // ANGLE 0 equals the default, yet it must count as given. POS_Z on its own is enough for the
    // node to have a position, without the other two coordinates.
    const auto face = LoadTree("*TYPE \"FACE\" *ANGLE 0 *POS_Z 4");
    const auto* faceDef = As<CActionTreeNodeFaceDef>(Body(face.get()));
    ASSERT_NE(faceDef, nullptr);
    EXPECT_TRUE(faceDef->HasAngle());
    EXPECT_TRUE(faceDef->HasPosition());
    ExpectConstant(faceDef->GetPosZ(), 4.0f);
}

TEST(ActionTreeDef, MoveTimeOutDependsOnRandomAndThePosition)
{
    struct SCase {
        const char* keys;
        float timeOut;
        bool hasPosition;
    };
    // Without TIME_OUT the default is -1, but it becomes 10 once the move is random or has a
    // position. RANDOM 0 does not count as random. A coordinate given as a name counts as a
    // position like a number does, and a TIME_OUT in the file wins over both defaults.
    const SCase cases[] = {
        {"", -1.0f, false},
        {"*POS_Y 3", 10.0f, true},
        {"*RANDOM 1", 10.0f, false},
        {"*RANDOM 0", -1.0f, false},
        {"*POS_X \"HOME_X\" *TIME_OUT 4", 4.0f, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto root = LoadTree(std::string("*TYPE \"MOVE\" ") + c.keys);
        const auto* move = As<CActionTreeNodeMoveDef>(Body(root.get()));
        ASSERT_NE(move, nullptr);
        ExpectConstant(move->GetTimeOut(), c.timeOut);
        EXPECT_EQ(move->HasPosition(), c.hasPosition);
    }
    const auto root = LoadTree("*TYPE \"MOVE\" *POS_Y 3");
    const auto* move = As<CActionTreeNodeMoveDef>(Body(root.get()));
    ASSERT_NE(move, nullptr);
    // A coordinate left out next to a given one is 0, so POS_Y 3 alone means the point (0, 3, 0)
    // and does not keep the entity's own x and z.
    ExpectConstant(move->GetPosX(), 0.0f);
    ExpectConstant(move->GetPosY(), 3.0f);
    ExpectConstant(move->GetPosZ(), 0.0f);
}

TEST(ActionTreeDef, BlocksBecomeNodesByTheirKindAndChildren)
{
    struct SCase {
        const char* text;
        EActionTreeNodeType type;
        std::uint32_t children; // of a sequence
    };
    // A block with no TYPE, a null TYPE or an unknown one is decided by its unnamed children: with
    // at least one it becomes a sequence, with none a null node. A known kind such as WAIT keeps
    // its kind and ignores such children.
    const SCase cases[] = {
        {"*NAME \"X\"", ACTION_TREE_NULL, 0},
        {"{ *TYPE \"WAIT\" } { }", ACTION_TREE_SEQUENCE, 2},
        {"*TYPE \"NULL\" { } { } { }", ACTION_TREE_SEQUENCE, 3},
        {"*TYPE \"NOT_A_KIND\" { }", ACTION_TREE_SEQUENCE, 1},
        {"*TYPE \"NOT_A_KIND\"", ACTION_TREE_NULL, 0},
        {"*TYPE \"SEQUENCE\"", ACTION_TREE_SEQUENCE, 0},
        {"*TYPE \"WAIT\" { *TYPE \"SET_VAR\" } { }", ACTION_TREE_WAIT, 0},
        // Named children are not a sequence's.
        {"*FOR { *TYPE \"WAIT\" }", ACTION_TREE_NULL, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto root = LoadTree(c.text);
        ASSERT_NE(root, nullptr);
        const CActionTreeNodeDef* body = Body(root.get());
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetType(), c.type);
        // The count is checked for sequences alone. For another kind the cast would give null, and
        // the 0 in the table is just a filler.
        if (c.type == ACTION_TREE_SEQUENCE) {
            EXPECT_EQ(As<CActionTreeNodeSeqDef>(body)->GetChildCount(), c.children);
        }
    }
}

TEST(ActionTreeDef, TheRootIsALoopWithTheCommonDefaults)
{
    // Common keys at the file's top belong to its node, not to the root.
    const auto root = LoadTree("*TYPE \"WAIT\" *CANCELABLE 1 *ONLY_ONE_TIME 1 *RELOAD_TIME 3 *NAME \"IDLE\"");
    ASSERT_NE(root, nullptr);
    // The file describes what goes inside this loop, so a tree starts over when its top node ends.
    // A file that should run once has to end in something that does not finish.
    EXPECT_EQ(root->GetType(), ACTION_TREE_INFINITE_LOOP);
    EXPECT_EQ(root->GetName(), "ROOT");
    EXPECT_EQ(root->GetParent(), nullptr);
    // The text gives CANCELABLE, ONLY_ONE_TIME and RELOAD_TIME, and none of them may reach the
    // root. With ONLY_ONE_TIME on the loop itself, the setting would cover the whole tree instead
    // of the WAIT.
    EXPECT_FALSE(root->IsCancelableGiven());
    EXPECT_FALSE(root->IsOnlyOneTime());
    ExpectConstant(root->GetReloadTime(), 0.0f);
    const CActionTreeNodeDef* wait = Body(root.get());
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->GetParent(), root.get());
    EXPECT_TRUE(wait->IsCancelable());
    EXPECT_TRUE(wait->IsOnlyOneTime());
    ExpectConstant(wait->GetReloadTime(), 3.0f);
    EXPECT_EQ(wait->GetName(), "IDLE");
}

TEST(ActionTreeDef, AnUnknownComparerIsNotEqual)
{
    const auto root = LoadTree("*TYPE \"IF\" *COMPARER \"BIGGER\" *OPERAND1 \"A\" *OPERAND2 2");
    const auto* branch = As<CActionTreeNodeIfDef>(Body(root.get()));
    ASSERT_NE(branch, nullptr);
    // BIGGER is no comparer, so this branch tests whether A differs from 2. The node loads without
    // an error, so the mistake shows only in how the tree behaves.
    EXPECT_EQ(branch->GetComparer(), ACTION_TREE_NOT_EQUAL);
    EXPECT_EQ(branch->GetOperand1().text, "A");
    ExpectConstant(branch->GetOperand2(), 2.0f);
}

TEST(ActionTreeDef, SelectReadsItsValueOnlyWithItsCases)
{
    // The unnamed WAIT is not a case, because cases are read from the SELECT block alone. Without
    // that block VALUE 2 and RANDOM 1 are skipped as well, while DEFAULT is still read.
    const auto without = LoadTree("*TYPE \"SELECT\" *VALUE 2 *RANDOM 1 { *TYPE \"WAIT\" } *DEFAULT { *TYPE \"WAIT\" }");
    const auto* bare = As<CActionTreeNodeSelectDef>(Body(without.get()));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetCaseCount(), 0u);
    ExpectConstant(bare->GetValue(), 0.0f);
    EXPECT_FALSE(bare->IsRandom());
    ASSERT_NE(bare->GetDefault(), nullptr);
    EXPECT_EQ(bare->GetDefault()->GetType(), ACTION_TREE_WAIT);

    // A case that fails is left out.
    const auto with = LoadTree("*TYPE \"SELECT\" *VALUE \"PICK\" *RANDOM 1"
                               " *SELECT { { *TYPE \"WAIT\" } { *TYPE \"ENABLE_COMPONENT\" } { *TYPE \"STOP\" } }");
    const auto* select = As<CActionTreeNodeSelectDef>(Body(with.get()));
    ASSERT_NE(select, nullptr);
    // Three cases are written, but the middle one has no COMPONENT and fails. The later ones move
    // up, so STOP, written at index 2, is found at index 1. Whoever picks a case by number has to
    // count the loaded ones.
    ASSERT_EQ(select->GetCaseCount(), 2u);
    EXPECT_EQ(select->GetCase(1)->GetType(), ACTION_TREE_STOP);
    EXPECT_EQ(select->GetValue().text, "PICK");
    EXPECT_TRUE(select->IsRandom());
    EXPECT_EQ(select->GetDefault(), nullptr);
}

TEST(ActionTreeDef, NodesAreNamedFromTheirPlace)
{
    const auto root = LoadTree(AiFile("WaitThenSet.def"));
    ASSERT_NE(root, nullptr);
    const auto* seq = As<CActionTreeNodeSeqDef>(Body(root.get()));
    ASSERT_NE(seq, nullptr);
    // A name is the parent's name, a dash and the kind. The single node below the root gets no
    // number, while children of a sequence also get their index in brackets.
    EXPECT_EQ(seq->GetName(), "ROOT-SEQUENCE");
    ASSERT_EQ(seq->GetChildCount(), 2u);
    EXPECT_EQ(seq->GetChild(0)->GetName(), "ROOT-SEQUENCE-WAIT(0)");
    EXPECT_EQ(seq->GetChild(1)->GetName(), "ROOT-SEQUENCE-SET_VAR(1)");

    const auto branches = LoadTree(AiFile("IfElse.def"));
    const auto* branch = As<CActionTreeNodeIfDef>(Body(branches.get()));
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->GetName(), "ROOT-IF");
    EXPECT_EQ(branch->GetIfBranch()->GetName(), "ROOT-IF-SEQUENCE");
    // The else branch carries a suffix because both branches here are sequences and would
    // otherwise have the same name. The suffix is passed on to the names of the nodes below it.
    EXPECT_EQ(branch->GetElseBranch()->GetName(), "ROOT-IF-SEQUENCE(ELSE)");
    const auto* elseSeq = As<CActionTreeNodeSeqDef>(branch->GetElseBranch());
    ASSERT_NE(elseSeq, nullptr);
    EXPECT_EQ(elseSeq->GetChild(1)->GetName(), "ROOT-IF-SEQUENCE(ELSE)-WAIT(1)");

    // A left-out child takes no place; NAME wins; a loop's body has no suffix.
    const auto named = LoadTree("{ *TYPE \"ENABLE_COMPONENT\" } { *TYPE \"FOR\" *FOR { *TYPE \"STOP\" } } "
                                "{ *TYPE \"WAIT\" *NAME \"PAUSE\" }");
    const auto* list = As<CActionTreeNodeSeqDef>(Body(named.get()));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetChildCount(), 2u);
    // The ENABLE_COMPONENT written first fails to load, so FOR gets index 0. The numbers follow
    // the loaded children and may differ from the order in the file.
    EXPECT_EQ(list->GetChild(0)->GetName(), "ROOT-SEQUENCE-FOR(0)");
    EXPECT_EQ(As<CActionTreeNodeLoopDef>(list->GetChild(0))->GetBody()->GetName(), "ROOT-SEQUENCE-FOR(0)-STOP");
    // A given NAME replaces the whole built name, so neither the parent's path nor the index
    // appears in it.
    EXPECT_EQ(list->GetChild(1)->GetName(), "PAUSE");
}

TEST(ActionTreeDef, AFailedRequiredChildFailsItsParentAndAFailedListChildIsLeftOut)
{
    const auto sequence = LoadTree(AiFile("MissingComponent.def"));
    ASSERT_NE(sequence, nullptr);
    const auto* seq = As<CActionTreeNodeSeqDef>(Body(sequence.get()));
    ASSERT_NE(seq, nullptr);
    // The block without its COMPONENT is dropped and the sequence still loads with the remaining
    // child. In a list a failure costs one entry; the next line shows the same failure inside a
    // FOR, where it costs the whole tree.
    ASSERT_EQ(seq->GetChildCount(), 1u);
    EXPECT_EQ(seq->GetChild(0)->GetType(), ACTION_TREE_ENABLE_COMPONENT);
    EXPECT_EQ(LoadTree(AiFile("MissingComponentInFor.def")), nullptr);

    // The first three show what makes ENABLE_COMPONENT itself fail: no name, the null name and an
    // unknown name. The others put such a block where a single child is read, as a body, a branch,
    // a default or a parallel node, and the failure must climb up to the root.
    const char* failing[] = {
        "*TYPE \"ENABLE_COMPONENT\"",
        "*TYPE \"ENABLE_COMPONENT\" *COMPONENT \"NULL\"",
        "*TYPE \"ENABLE_COMPONENT\" *COMPONENT \"NO_SUCH_COMPONENT\"",
        "*TYPE \"WHILE\" *WHILE { *TYPE \"ENABLE_COMPONENT\" }",
        "*TYPE \"INFINITE_LOOP\" *LOOP { *TYPE \"ENABLE_COMPONENT\" }",
        "*TYPE \"IF\" *IF { *TYPE \"ENABLE_COMPONENT\" }",
        "*TYPE \"IF\" *ELSE { *TYPE \"ENABLE_COMPONENT\" }",
        "*TYPE \"SELECT\" *DEFAULT { *TYPE \"ENABLE_COMPONENT\" }",
        "*TYPE \"WAIT\" *PARALLEL { *TYPE \"ENABLE_COMPONENT\" }",
        // Through a sequence's parallel node, though its children would load.
        "*PARALLEL { *TYPE \"ENABLE_COMPONENT\" } { *TYPE \"WAIT\" }",
        "*TYPE \"DESTROY\" *PARALLEL { *TYPE \"ENABLE_COMPONENT\" }",
    };
    for (const char* text : failing)
        EXPECT_EQ(LoadTree(text), nullptr) << text;
}

TEST(ActionTreeDef, AParallelNodeIsNamedBeforeItsOwner)
{
    const auto root = LoadTree(AiFile("ParallelWait.def"));
    ASSERT_NE(root, nullptr);
    const auto* seq = As<CActionTreeNodeSeqDef>(Body(root.get()));
    ASSERT_NE(seq, nullptr);
    ASSERT_NE(seq->GetParallel(), nullptr);
    // The link to the owner is already right although the name is not, so code that needs the
    // place of a parallel node should follow the parent and not read the name.
    EXPECT_EQ(seq->GetParallel()->GetParent(), seq);
    EXPECT_EQ(seq->GetParallel()->GetType(), ACTION_TREE_WAIT);
    // Read before the owner has its own name and before any child.
    EXPECT_EQ(seq->GetParallel()->GetName(), "-WAIT(0)");
    // The parallel node does not use up a number: the first real child still gets index 0.
    EXPECT_EQ(seq->GetChild(0)->GetName(), "ROOT-SEQUENCE-WAIT(0)");
}

TEST(ActionTreeDef, EveryDefinitionIsAskedForItsResourcesAfterAFailure)
{
    ActionTreeTest::CRecordingOwner owner;
    // The owner stands in for the resource manager and records each request with a plus and each
    // release with a minus. It refuses the names listed here: B, in the middle of the sequence,
    // and E, the default of the SELECT.
    owner.failing = {"B", "E"};
    const auto root = LoadTree("{ *TYPE \"SHOOT\" *PROJ_ARCH \"A\" } { *TYPE \"SHOOT\" *PROJ_ARCH \"B\" }"
                               "{ *TYPE \"IF\" *IF { *TYPE \"SPAWN\" *SPAWN_ARCH \"C\" }"
                               "  *ELSE { *TYPE \"SHOOT\" *PROJ_ARCH \"D\" } }"
                               "{ *TYPE \"SELECT\" *SELECT { { *TYPE \"SHOOT\" *PROJ_ARCH \"F\" } }"
                               "  *DEFAULT { *TYPE \"SHOOT\" *PROJ_ARCH \"E\" } }"
                               "{ *TYPE \"FOR\" *FOR { *TYPE \"SHOOT\" *PROJ_ARCH \"G\" } }"
                               "{ *TYPE \"SHOOT\" }",
                               &owner);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->AcquireResources());
    // The requests go on after B and E are refused, and the failure shows only in the returned
    // false. The order is that of the tree, except that SELECT asks for its default E before its
    // case F. The last SHOOT has no archetype name and asks for nothing.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"+A", "+B", "+C", "+D", "+E", "+F", "+G"}));
    owner.log.clear();
    root->ReleaseResources();
    // B and E are released although they were refused. The release does not remember what
    // succeeded, so it can match only if each name was asked for once, whatever the result.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"-A", "-B", "-C", "-D", "-E", "-F", "-G"}));

    owner.failing.clear();
    owner.log.clear();
    // With nothing refused the same tree reports success, so the false above came from the two
    // refusals. The release after it pairs off this second round of requests.
    EXPECT_TRUE(root->AcquireResources());
    root->ReleaseResources();
}

// The release gives IMP back in every case, so IMP is asked for even when
// the parallel node failed: the counts the manager keeps stay balanced.
TEST(ActionTreeDef, SpawnAsksForItsArchetypeAfterItsParallelNodeEvenWhenThatFails)
{
    ActionTreeTest::CRecordingOwner owner;
    owner.failing = {"SHOT"};
    const auto root =
        LoadTree("*TYPE \"SPAWN\" *SPAWN_ARCH \"IMP\" *PARALLEL { *TYPE \"SHOOT\" *PROJ_ARCH \"SHOT\" }", &owner);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->AcquireResources());
    // The parallel node is asked first and its refusal does not stop the request for IMP.
    // Returning early here would leave the later release of IMP without a matching request.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"+SHOT", "+IMP"}));
    owner.log.clear();
    root->ReleaseResources();
    // The release runs the other way round: the node's own archetype first, then that of its
    // parallel node.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"-IMP", "-SHOT"}));

    // Now the node's own archetype is refused and the parallel one is granted. The result must be
    // false again, so a success of the parallel node may not hide the node's own failure.
    owner.failing = {"IMP"};
    owner.log.clear();
    EXPECT_FALSE(root->AcquireResources());
    EXPECT_EQ(owner.log, (std::vector<std::string>{"+SHOT", "+IMP"}));
    owner.log.clear();
    root->ReleaseResources();
    EXPECT_EQ(owner.log, (std::vector<std::string>{"-IMP", "-SHOT"}));
}

TEST(ActionTreeDef, NestingBeyondTheLimitFailsInsteadOfExhaustingTheStack)
{
    // Builds the given number of FOR blocks inside each other around one WAIT. For depth 1 the
    // text is *TYPE "FOR" *FOR { *TYPE "WAIT" }.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "*TYPE \"FOR\" *FOR { ";
        text += "*TYPE \"WAIT\"";
        for (int i = 0; i < depth; ++i)
            text += " }";
        return text;
    };
    // With the 200 below this brackets the limit: it lies above 100 levels and below 200. As a
    // loop's body is a required child, one block that is too deep fails the whole tree and is not
    // just left out.
    EXPECT_NE(LoadTree(nested(100)), nullptr);
    // Past the tree's own limit, within what the parser reads.
    EXPECT_EQ(LoadTree(nested(200)), nullptr);
    // Far past both: the parser refuses the text before the reader sees it.
    const std::string deep = nested(5000);
    DefinitionBlock::CDefNodeRef refused;
    // Keeps what the parser prints about the refused text out of the test output. The captured
    // text is fetched below only to end the capture; it is not checked.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(refused.LoadDefFromMemory("tree.def", deep.data(), deep.size(), -1));
    testing::internal::GetCapturedStderr();
    // A refused text must leave the node empty, so a caller that overlooks the false cannot go on
    // with a half-read tree.
    EXPECT_TRUE(refused.IsEmpty());
}

} // namespace
