/*
 * Checks the component definition classes through the factory that makes them, first freshly
 * constructed and then loaded from definition text. One table holds the answers expected about
 * types and parts, and two tests walk it: one constructs each class without a manager, the other
 * loads each from a block with no useful content. The remaining tests load chosen classes: a tree
 * brain loaded repeatedly, the compounds that hold sub-definitions, two archetype files, and sets
 * asked whether they are client-only. A definition is reached either by its type, through a
 * constructor, or by its key, through a block, and a refused load shows as a null definition.
 */
#include "game/actions/ComponentActionTree.h"
#include "game/components/ComponentBrainBasicEnemy.h"
#include "game/components/ComponentBrainCompound.h"
#include "game/components/ComponentDefSet.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/components/combat/ComponentShootEnemy.h"
#include "game/world/Archetype.h"
#include "tests/game/components/ComponentSetTestUtil.h"
#include "tests/game/components/DefsTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace DefsTest;

namespace {

// One row of expected answers. The key names the class in a definition block and the type selects
// its constructor, so a row ties the two ways of reaching a class together: the identity test goes
// by type, and the load test goes by key and then checks that the same type comes back.
struct SIdentity {
    const char* key;
    EComponentType type;
    // The family the class is looked up under in FindDef. A class outside a wider family is its
    // own base, as PHYSIC is, while USABLE_DROP answers COMPONENT_USABLE.
    EComponentType baseType;
    // The two part flags hold for an unloaded definition. For the brain compounds they change with
    // the content: both are false here, yet the server part becomes true once a sub-brain is
    // loaded.
    bool client;
    bool server;
    // Not to be derived from the two part flags: LIFE_TIME has both parts and still counts as
    // client-only, as does AUDIO, which has the client part alone.
    bool clientOnly;
    // Independent of clientOnly: LOA sets this one and leaves the other false.
    bool ownerOnly;
};

// Every class of the factory as it answers before Load: a compound's parts
// are those of its sub-definitions, so none yet (the usable compound's own
// class answers both).
const SIdentity kIdentities[] = {
        {"LIFE_TIME", COMPONENT_LIFE_TIME, COMPONENT_LIFE_TIME, true, true, true, false},
        {"BRAIN", COMPONENT_BRAIN, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_COMPOUND", COMPONENT_BRAIN_COMPOUND, COMPONENT_BRAIN, false, false, false, false},
        {"BRAIN_PLAYER", COMPONENT_BRAIN_PLAYER, COMPONENT_BRAIN, true, true, false, false},
        {"BRAIN_CHASE_ENEMY", COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_SHOOT_ENEMY", COMPONENT_BRAIN_SHOOT_ENEMY, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_LASER_TOWER", COMPONENT_BRAIN_LASER_TOWER, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_ROTATIVE_TOWER", COMPONENT_BRAIN_ROTATIVE_TOWER, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_CANNON", COMPONENT_BRAIN_CANNON, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_SPIKES_BLOCK", COMPONENT_BRAIN_SPIKES_BLOCK, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_SPIKES", COMPONENT_BRAIN_SPIKES, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_DAMAGERAY", COMPONENT_BRAIN_DAMAGERAY, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_TOTEMSLOW", COMPONENT_BRAIN_TOTEMSLOW, COMPONENT_BRAIN, false, true, false, false},
        {"PHYSIC", COMPONENT_PHYSIC, COMPONENT_PHYSIC, true, true, false, false},
        {"RAY", COMPONENT_RAY, COMPONENT_RAY, true, true, false, false},
        {"ACTION_ON_COLLISION", COMPONENT_ACTION_ON_COLLISION, COMPONENT_ACTION_ON_COLLISION, false, true, false, false},
        {"ACTION_ON_EVENT", COMPONENT_ACTION_ON_EVENT, COMPONENT_ACTION_ON_EVENT, false, true, false, false},
        {"SPAWN_ON_DEATH", COMPONENT_SPAWN_ON_DEATH, COMPONENT_SPAWN_ON_DEATH, false, true, false, false},
        {"SPAWN_ON_DESTROY", COMPONENT_SPAWN_ON_DESTROY, COMPONENT_SPAWN_ON_DESTROY, true, true, false, false},
        {"SPAWN_ON_CREATE", COMPONENT_SPAWN_ON_CREATE, COMPONENT_SPAWN_ON_CREATE, true, true, false, false},
        {"DAMAGE", COMPONENT_DAMAGE, COMPONENT_DAMAGE, false, true, false, false},
        {"TAKE_DAMAGE", COMPONENT_TAKE_DAMAGE, COMPONENT_TAKE_DAMAGE, true, true, false, false},
        {"ANIMATION", COMPONENT_ANIMATION, COMPONENT_ANIMATION, true, true, false, false},
        {"DOOR", COMPONENT_DOOR, COMPONENT_DOOR, true, true, false, false},
        {"NAVIGATION", COMPONENT_NAVIGATION, COMPONENT_NAVIGATION, false, true, false, false},
        {"SHOOT", COMPONENT_SHOOT, COMPONENT_SHOOT, false, true, false, false},
        {"ATTACK", COMPONENT_ATTACK, COMPONENT_ATTACK, false, true, false, false},
        {"INVENTORY", COMPONENT_INVENTORY, COMPONENT_INVENTORY, false, true, false, false},
        {"PICKUP", COMPONENT_PICKUP, COMPONENT_PICKUP, true, true, false, false},
        {"STATS", COMPONENT_STATS, COMPONENT_STATS, false, true, false, false},
        {"SHOOTINFO", COMPONENT_SHOOTINFO, COMPONENT_SHOOTINFO, false, true, false, false},
        {"BRAIN_SHOOTSEEK", COMPONENT_BRAIN_SHOOTSEEK, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_ORBIT", COMPONENT_BRAIN_ORBIT, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_SHOOTBOOMERANG", COMPONENT_BRAIN_SHOOTBOOMERANG, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_CIRCLE", COMPONENT_BRAIN_CIRCLE, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_FOLLOWER", COMPONENT_BRAIN_FOLLOWER, COMPONENT_BRAIN, false, true, false, false},
        {"OFFSCREEN_ARROW", COMPONENT_OFFSCREEN_ARROW, COMPONENT_OFFSCREEN_ARROW, true, true, false, false},
        {"CAST", COMPONENT_CAST, COMPONENT_CAST, false, true, false, false},
        {"LEVEL", COMPONENT_LEVEL, COMPONENT_LEVEL, false, true, false, false},
        {"BRAIN_GOTOENTITY", COMPONENT_BRAIN_GOTOENTITY, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_WALL_BOUNCE", COMPONENT_BRAIN_WALL_BOUNCE, COMPONENT_BRAIN, false, true, false, false},
        {"EFFECTAREA", COMPONENT_EFFECTAREA, COMPONENT_EFFECTAREA, false, true, false, false},
        {"AMBUSH", COMPONENT_AMBUSH, COMPONENT_AMBUSH, false, true, false, false},
        {"USABLE", COMPONENT_USABLE, COMPONENT_USABLE, false, true, false, false},
        {"USABLE_COMPOUND", COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE_COMPOUND, true, true, false, false},
        {"USABLE_DROP", COMPONENT_USABLE_DROP, COMPONENT_USABLE, false, true, false, false},
        {"USABLE_ANIM", COMPONENT_USABLE_ANIM, COMPONENT_USABLE, false, true, false, false},
        {"USABLE_DRAG", COMPONENT_USABLE_DRAG, COMPONENT_USABLE, false, true, false, false},
        {"BRAIN_ATTACK_ENEMY", COMPONENT_BRAIN_ATTACK_ENEMY, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_COMPOUND_BASICENEMY", COMPONENT_BRAIN_COMPOUND_BASICENEMY, COMPONENT_BRAIN, false, false, false, false},
        {"BRAIN_BEHAVIOUR_TREE", COMPONENT_BRAIN_BEHAVIOUR_TREE, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_ACTION_TREE", COMPONENT_BRAIN_ACTION_TREE, COMPONENT_BRAIN, false, true, false, false},
        {"DIALOG", COMPONENT_DIALOG, COMPONENT_DIALOG, true, true, false, false},
        {"BRAIN_IDLE", COMPONENT_BRAIN_IDLE, COMPONENT_BRAIN, false, true, false, false},
        {"TRIGGER", COMPONENT_TRIGGER, COMPONENT_TRIGGER, false, true, false, false},
        {"SHOCKWAVE", COMPONENT_SHOCKWAVE, COMPONENT_SHOCKWAVE, true, true, false, false},
        {"TRAIL", COMPONENT_TRAIL, COMPONENT_TRAIL, false, true, false, false},
        {"INVULNERABLE_AURA", COMPONENT_INVULNERABLE_AURA, COMPONENT_INVULNERABLE_AURA, false, true, false, false},
        {"VAMPIRISM", COMPONENT_VAMPIRISM, COMPONENT_VAMPIRISM, false, true, false, false},
        {"USABLE_BUFF", COMPONENT_USABLE_BUFF, COMPONENT_USABLE, false, true, false, false},
        {"USABLE_SKILL", COMPONENT_USABLE_SKILL, COMPONENT_USABLE, false, true, false, false},
        {"USABLE_VENDOR", COMPONENT_USABLE_VENDOR, COMPONENT_USABLE, true, true, false, false},
        {"CUSTOMIZATION", COMPONENT_CUSTOMIZATION, COMPONENT_CUSTOMIZATION, true, true, false, false},
        {"PLAYERSPAWN", COMPONENT_PLAYERSPAWN, COMPONENT_PLAYERSPAWN, false, true, false, false},
        {"SPAWNER", COMPONENT_SPAWNER, COMPONENT_SPAWNER, false, true, false, false},
        {"BUFFS", COMPONENT_BUFFS, COMPONENT_BUFFS, true, true, false, false},
        {"BRAIN_FLAG", COMPONENT_BRAIN_FLAG, COMPONENT_BRAIN, false, true, false, false},
        {"BRAIN_KOHTOKEN", COMPONENT_BRAIN_KOHTOKEN, COMPONENT_BRAIN, false, true, false, false},
        {"LAG_COMPESATION", COMPONENT_LAG_COMPESATION, COMPONENT_LAG_COMPESATION, false, true, false, false},
        {"USABLE_PHYSIC_DISABLE", COMPONENT_USABLE_PHYSIC_DISABLE, COMPONENT_USABLE, false, true, false, false},
        {"AUDIO", COMPONENT_AUDIO, COMPONENT_AUDIO, true, false, true, false},
        {"USABLE_EVENT", COMPONENT_USABLE_EVENT, COMPONENT_USABLE, false, true, false, false},
        {"ELECTRIC_FENCE", COMPONENT_ELECTRIC_FENCE, COMPONENT_ELECTRIC_FENCE, true, true, false, false},
        {"USABLE_WORLD_EVENT", COMPONENT_USABLE_WORLD_EVENT, COMPONENT_USABLE, false, true, false, false},
        {"USABLE_DOOR", COMPONENT_USABLE_DOOR, COMPONENT_USABLE, true, true, false, false},
        {"AUTOMATIC_DOOR", COMPONENT_AUTOMATIC_DOOR, COMPONENT_AUTOMATIC_DOOR, true, true, false, false},
        {"USABLE_LIGHT", COMPONENT_USABLE_LIGHT, COMPONENT_USABLE, true, false, true, false},
        {"USABLE_ALTAR_GOD", COMPONENT_USABLE_ALTAR_GOD, COMPONENT_USABLE, true, true, false, false},
        {"USABLE_RESURRECT", COMPONENT_USABLE_RESURRECT, COMPONENT_USABLE, false, true, false, false},
        {"SHOP", COMPONENT_SHOP, COMPONENT_SHOP, false, true, false, false},
        {"TAVORAK", COMPONENT_TAVORAK, COMPONENT_TAVORAK, false, true, false, false},
        {"SNAKE", COMPONENT_SNAKE, COMPONENT_SNAKE, false, true, false, false},
        {"BUMPER", COMPONENT_BUMPER, COMPONENT_BUMPER, true, true, false, false},
        {"ACCELERATOR", COMPONENT_ACCELERATOR, COMPONENT_ACCELERATOR, true, true, false, false},
        {"MAGNET", COMPONENT_MAGNET, COMPONENT_MAGNET, true, true, false, false},
        {"SYNCHRONIZATION", COMPONENT_SYNCHRONIZATION, COMPONENT_SYNCHRONIZATION, false, true, false, false},
        {"ENERGYBALL", COMPONENT_ENERGYBALL, COMPONENT_ENERGYBALL, true, true, false, false},
        {"LEVEL_STATS", COMPONENT_LEVEL_STATS, COMPONENT_LEVEL_STATS, false, true, false, false},
        {"LOA", COMPONENT_LOA, COMPONENT_LOA, true, true, false, true},
        {"SPECIAL_ENEMY", COMPONENT_SPECIAL_ENEMY, COMPONENT_SPECIAL_ENEMY, true, true, false, false},
        {"ACTION_IF_PERSISTENT_EVENT", COMPONENT_ACTION_IF_PERSISTENT_EVENT, COMPONENT_ACTION_IF_PERSISTENT_EVENT, false, true, false, false},
        {"INCREASING_AREA", COMPONENT_INCREASING_AREA, COMPONENT_INCREASING_AREA, true, true, false, false},
};

// Makes a definition straight from its constructor, with no block and no Load, so that the answers
// are those of a fresh object. A type without a constructor gives an empty DefPtr, which the
// caller has to check before using it.
DefPtr Construct(EComponentType type, CArchetypeManager* manager)
{
    // The lookup itself may answer null, so the result is tested before it is called.
    const FComponentDefConstructor constructor = GetComponentDefConstructor(type);
    return DefPtr(constructor ? constructor(manager) : nullptr);
}

} // namespace

// Guards the table and the factory against drifting apart. A newly registered class needs a row in
// the table and a higher total below; with the row missing, the closing loop finds a constructor
// where it expects null.
TEST(ComponentDefClasses, EveryRegisteredClassAnswersItsIdentity)
{
    // Collects the types that were really constructed. Being a set it drops duplicates, so a row
    // pasted twice leaves the size one short of the number of rows.
    std::set<int> seen;
    for (const SIdentity& c : kIdentities) {
        SCOPED_TRACE(c.key);
        // The manager is null here, so a constructor must get by without using it. Code that needs
        // the manager belongs in Load.
        DefPtr def = Construct(c.type, nullptr);
        // Fatal, because the lines below dereference the definition. It ends the whole test, so
        // rows after the first missing class go unchecked in that run.
        ASSERT_NE(def, nullptr);
        seen.insert(c.type);
        EXPECT_EQ(def->GetType(), c.type);
        EXPECT_EQ(def->GetBaseType(), c.baseType);
        EXPECT_EQ(def->HasClientPart(), c.client);
        EXPECT_EQ(def->HasServerPart(), c.server);
        EXPECT_EQ(def->IsClientOnly(), c.clientOnly);
        EXPECT_EQ(def->IsOwnerOnly(), c.ownerOnly);
        // Nothing has been loaded, so there is no source that could have changed.
        EXPECT_FALSE(def->HasChangedOnDisk());
        // Itself for its own type, nothing for another.
        EXPECT_EQ(def->FindDef(c.baseType, c.type), def.get());
        // COMPONENT_QUESTGIVER has no row in the table, so no class here can rightly answer to it.
        // If it ever gets a class of its own, another type without a row has to take its place.
        EXPECT_EQ(def->FindDef(c.baseType, COMPONENT_QUESTGIVER), nullptr);
    }
    // Counts distinct types, not rows. Together with the loop below it pins the registered set
    // from both sides: a lost row lowers this number, and an extra constructor fails the loop.
    EXPECT_EQ(seen.size(), 92u);
    // The rest go to the fallback factory.
    for (std::int32_t type = 0; type < COMPONENT_TYPE_COUNT; ++type) {
        // The type is streamed into the message because the per-row trace is gone by now, and the
        // number is the one clue to which type failed.
        if (!seen.count(type)) {
            EXPECT_EQ(GetComponentDefConstructor(type), nullptr) << type;
        }
    }
}

// Runs the whole table through loading and sorts the classes into three groups. PHYSIC is in
// neither exception set and must load with both managers; DOOR must load with the fixture's
// manager but not with the one built on null; AMBUSH must fail with both. A class whose Load gains
// a mandatory key has to be added to the matching set.
TEST_F(DefsWorld, EveryClassLoadsFromAnEmptyBlockExceptThoseThatNeedAFileOrAShape)
{
    // The tree brains need their file, the dialog its layout (this manager
    // has no resource managers), the world-event usable its EVENT, the
    // fence its effect and the ambush its enemy-group file; the tower, the
    // door and the ray, magnet and energy ball classes need their shapes.
    const std::set<int> needMore = {COMPONENT_BRAIN_BEHAVIOUR_TREE, COMPONENT_BRAIN_ACTION_TREE, COMPONENT_DIALOG,
                                    COMPONENT_USABLE_WORLD_EVENT, COMPONENT_ELECTRIC_FENCE, COMPONENT_AMBUSH};
    // These load from an empty block as long as the manager can give them shapes, so they are
    // expected to succeed in the inner loop and to fail in the check after it.
    const std::set<int> needShapes = {COMPONENT_BRAIN_LASER_TOWER, COMPONENT_DOOR, COMPONENT_RAY, COMPONENT_MAGNET,
                                      COMPONENT_ENERGYBALL};
    // Declared outside the loop so that it outlives the definitions created with it.
    CRecordingArchetypeManager withoutPhysics(nullptr);
    for (const SIdentity& c : kIdentities) {
        SCOPED_TRACE(c.key);
        const std::string key = c.key;
        // A null and an empty parameter text are both tried, since a class must treat them alike.
        // The cast gives the braced list one element type; a bare nullptr next to a string literal
        // would not let it be deduced.
        for (const char* params : {static_cast<const char*>(nullptr), ""}) {
            DefPtr def = Create(key, params, "HOLDER");
            // A non-fatal check followed by a skip: for a class in needMore null is the correct
            // result, and the loop has to carry on with the other rows.
            EXPECT_EQ(def != nullptr, needMore.count(c.type) == 0);
            if (!def)
                continue;
            EXPECT_TRUE(def->IsLoaded());
            // The holder's name is handed to the load and must be kept by the definition, whatever
            // its class.
            EXPECT_EQ(def->GetArchetypeName(), "HOLDER");
            EXPECT_EQ(def->GetType(), c.type);
        }
        // Calls the factory function directly in order to choose the manager, which Create takes
        // no argument for. DefPtr takes over the returned definition.
        DefPtr bare(CreateComponentDef(&withoutPhysics, ComponentTest::ParseBlock(ComponentBlock(key, nullptr)), "HOLDER"));
        EXPECT_EQ(bare != nullptr, needMore.count(c.type) == 0 && needShapes.count(c.type) == 0);
    }
}

// Loads one object three times. The second load repeats the first block, which shows up lists that
// are appended to: without the clearing, the names would read A, B, A, B. The third leaves out the
// alternative tree and the archetype names, which shows up values that are merely overwritten when
// their key is present.
TEST_F(DefsWorld, ALoadAfterAnotherStartsFromACleanDefinition)
{
    // Load clears through the virtual table first, so nothing of the first
    // load is left: the tree brain's alternative names, the tower's spheres.
    const FComponentDefConstructor constructor = GetComponentDefConstructor(COMPONENT_BRAIN_ACTION_TREE);
    DefPtr def(constructor(&manager));
    const std::string first = "*ACTION_TREE \"ActionTrees/Test/Patrol.def\" *ALT_ACTION_TREE \"ActionTrees/Test/Flee.def\""
                              " *CHANGE_ARCHETYPES { { *NAME \"A\" } { *NAME \"B\" } }";
    ASSERT_TRUE(def->Load(ComponentTest::ParseBlock(first), "TREE"));
    ASSERT_TRUE(def->Load(ComponentTest::ParseBlock(first), "TREE"));
    // The downcast holds because the constructor was looked up by COMPONENT_BRAIN_ACTION_TREE. The
    // pointer stays good across the next Load, which refills the same object.
    const auto* tree = static_cast<const CComponentActionTreeDef*>(def.get());
    EXPECT_EQ(tree->GetChangeArchetypes(), (std::vector<std::string>{"A", "B"}));
    ASSERT_TRUE(def->Load(ComponentTest::ParseBlock("*ACTION_TREE \"ActionTrees/Test/Patrol.def\""), "TREE"));
    EXPECT_TRUE(tree->GetChangeArchetypes().empty());
    // The root and the path are checked separately, as either one left behind would still point to
    // the alternative tree of the earlier load.
    EXPECT_EQ(tree->GetAltRoot(), nullptr);
    EXPECT_TRUE(tree->GetAltPath().empty());
}

// Both brain compounds follow the same rules for their sub-definitions, so one case list runs
// against each. A single bad entry refuses the whole compound, even when a good brain stands
// before it.
TEST_F(DefsWorld, BrainCompoundHoldsOnlyDistinctBrains)
{
    struct SCase {
        const char* name;
        // Each entry is a key, optionally followed by a colon and the parameters for that
        // sub-definition.
        std::vector<std::string> subs;
        bool loads;
    };
    // The failing sub-brain is BRAIN_ACTION_TREE given without a file, which cannot load from an
    // empty block. The empty list is legal and gives a compound without parts.
    const SCase cases[] = {
        {"chase and shoot", {"BRAIN_CHASE_ENEMY", "BRAIN_SHOOT_ENEMY:*MIN_DISTANCE 3"}, true},
        {"a body is no brain", {"BRAIN_CHASE_ENEMY", "PHYSIC"}, false},
        {"one type twice", {"BRAIN_CHASE_ENEMY", "BRAIN_CHASE_ENEMY"}, false},
        {"a failing sub-brain", {"BRAIN_ACTION_TREE"}, false},
        {"a usable in a brain", {"USABLE_ANIM"}, false},
        {"none", {}, true},
    };
    for (const char* compound : {"BRAIN_COMPOUND", "BRAIN_COMPOUND_BASICENEMY"}) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(compound) + ": " + c.name);
            const std::string params = ComponentTest::ComponentsBlock("SUB_COMPONENTS", c.subs);
            DefPtr def = Create(compound, params.c_str());
            ASSERT_EQ(def != nullptr, c.loads);
            if (!def)
                continue;
            EXPECT_EQ(def->GetBaseType(), COMPONENT_BRAIN);
            // Serves for two expectations: the compound has a server part once it holds a brain,
            // and the shooting brain can be found. The second works because the one non-empty case
            // that loads contains BRAIN_SHOOT_ENEMY; a further loading case without it would need
            // its own flag.
            const bool any = !c.subs.empty();
            EXPECT_EQ(def->HasServerPart(), any);
            EXPECT_FALSE(def->HasClientPart());
            // A compound answers for its own type before its sub-definitions matter, so this holds
            // for the empty one too.
            EXPECT_EQ(def->FindDef(COMPONENT_BRAIN, def->GetType()), def.get());
            // The search goes through the compound into its sub-definitions, and the distance read
            // below proves that the parameters after the colon reached the right one.
            const IComponentDef* shoot = def->FindDef(COMPONENT_BRAIN, COMPONENT_BRAIN_SHOOT_ENEMY);
            EXPECT_EQ(shoot != nullptr, any);
            if (shoot) {
                EXPECT_FLOAT_EQ(static_cast<const CComponentShootEnemyDef*>(shoot)->GetMinDistance(), 3.0f);
            }
        }
    }
}

// The basic enemy adds its own keys to those of the compound, and both have to be read from one
// block. The sub-brain found at the end shows that reading the extra keys does not displace the
// compound's part of the load.
TEST_F(DefsWorld, BasicEnemyReadsItsKeysAfterTheCompound)
{
    DefPtr def = Create("BRAIN_COMPOUND_BASICENEMY",
                        "*WAIT 1 *ACTIVATE_RADIUS 7.5 *MAIN_TEAM_WISE 0\n*SUB_COMPONENTS { { *COMPONENT \"BRAIN_FOLLOWER\" } }");
    ASSERT_NE(def, nullptr);
    const auto* enemy = static_cast<const CComponentBrainBasicEnemyDef*>(def.get());
    EXPECT_TRUE(enemy->IsWaiting());
    // 7.5 in the block becomes 56.25 in the definition, so a caller must compare this value with a
    // squared distance.
    EXPECT_FLOAT_EQ(enemy->GetActivateRadius(), 7.5f * 7.5f); // kept squared
    EXPECT_FALSE(enemy->IsMainTeamWise());
    EXPECT_NE(def->FindDef(COMPONENT_BRAIN, COMPONENT_BRAIN_FOLLOWER), nullptr);
    // The plain compound's own type is not the basic enemy's.
    EXPECT_EQ(def->FindDef(COMPONENT_BRAIN, COMPONENT_BRAIN_COMPOUND), nullptr);

    // Without parameters the defaults have to survive the load.
    DefPtr plain = Create("BRAIN_COMPOUND_BASICENEMY", nullptr);
    ASSERT_NE(plain, nullptr);
    const auto* defaults = static_cast<const CComponentBrainBasicEnemyDef*>(plain.get());
    EXPECT_FALSE(defaults->IsWaiting());
    // The default is not squared: -1 put through the same step as a loaded radius would come out
    // as 1 and look like a real one. Code that reads the radius has to allow for the negative
    // value.
    EXPECT_FLOAT_EQ(defaults->GetActivateRadius(), -1.0f);
}

// Unlike the brain compounds, this class reports both parts even when it holds nothing, and its
// base type is its own type rather than USABLE. Its members are still searched for under
// COMPONENT_USABLE, so the family used to find the compound differs from the one used to find what
// it contains.
TEST_F(DefsWorld, UsableCompoundFilesUnderItsOwnTypeWithBothParts)
{
    for (const std::vector<std::string>& subs :
         {std::vector<std::string>{}, std::vector<std::string>{"USABLE_ANIM", "USABLE_DOOR"}}) {
        const std::string params = ComponentTest::ComponentsBlock("SUB_COMPONENTS", subs);
        DefPtr def = Create("USABLE_COMPOUND", params.c_str());
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->GetType(), COMPONENT_USABLE_COMPOUND);
        EXPECT_EQ(def->GetBaseType(), COMPONENT_USABLE_COMPOUND);
        EXPECT_TRUE(def->HasClientPart());
        EXPECT_TRUE(def->HasServerPart());
        // With the empty list there is no door to find, and with the second list the door is found
        // behind USABLE_ANIM, so the search does not stop at the first member.
        EXPECT_EQ(def->FindDef(COMPONENT_USABLE, COMPONENT_USABLE_DOOR) != nullptr, !subs.empty());
    }
    // Its sub-definitions are usables, filed under USABLE.
    EXPECT_EQ(Create("USABLE_COMPOUND", "*SUB_COMPONENTS { { *COMPONENT \"BRAIN_IDLE\" } }"), nullptr);
}

// Loads real archetype files rather than text built in the test, taking the path from file to node
// tree to component set. A failed file or set ends the test, so the second path is not tried after
// a failure of the first.
TEST_F(DefsWorld, TheDataRootsCompoundEnemyAndTowerLoad)
{
    for (const char* path : {"Archetypes/Test/CompoundEnemy.def", "Archetypes/Test/LaserTower.def"}) {
        SCOPED_TRACE(path);
        DefinitionBlock::CDefNodeRef root;
        ASSERT_TRUE(LoadDataDefFile(root, path));
        // COMPONENT_NULL means that no family is required, so the set accepts mixed components as
        // an archetype's top level does.
        CComponentDefSet set(COMPONENT_NULL);
        ASSERT_TRUE(set.Load(&manager, root.GetChild("COMPONENTS"), root.GetString("NAME", "")));
        // Asking for the family as both arguments returns whichever brain the file names, so the
        // check does not depend on the concrete class.
        const IComponentDef* brain = set.FindDef(COMPONENT_BRAIN, COMPONENT_BRAIN);
        ASSERT_NE(brain, nullptr);
        EXPECT_TRUE(brain->HasServerPart());
    }
}

// The set is client-only when each definition in it is. One PHYSIC beside LIFE_TIME and
// USABLE_LIGHT is enough to make the answer false, and so is a class with a client part that is
// not marked client-only, such as SPAWN_ON_DESTROY.
TEST_F(DefsWorld, ASetOfClientOnlyDefinitionsIsClientOnly)
{
    struct SCase {
        std::vector<std::string> components;
        bool clientOnly;
    };
    const SCase cases[] = {
        // LIFE_TIME counts as client-only although it also runs on the server.
        {{"LIFE_TIME", "USABLE_LIGHT"}, true},
        {{"LIFE_TIME"}, true},
        {{"USABLE_LIGHT", "AUDIO"}, true},
        {{"LIFE_TIME", "USABLE_LIGHT", "PHYSIC"}, false},
        {{"SPAWN_ON_DESTROY"}, false},
        // Owner-only is not client-only.
        {{"LOA"}, false},
    };
    for (const SCase& c : cases) {
        // Prints the component list as the label, since these cases carry no name.
        SCOPED_TRACE(::testing::PrintToString(c.components));
        const std::unique_ptr<CComponentDefSet> set = ComponentTest::LoadDefSet(&manager, c.components);
        EXPECT_EQ(set->IsClientOnly(), c.clientOnly);
    }
}
