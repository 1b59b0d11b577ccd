/*
 * Tests the server's component classes through the same definition and component constructors the
 * factory uses. The first half builds components without an entity, often without Init, and pins
 * their construction values, their answers when there is nothing to act on, and what Init and
 * Deinit make and release. Where keys matter, a text block is parsed, turned into a definition and
 * handed to CreateComponent, which gives back a component only if its Init succeeds. The second
 * half builds a whole component set around a compound whose sub kinds are replaced by a logging
 * test class. That class keeps its log and its switches in static state, so the fixture clears
 * them around each test.
 */
#include "game/actions/ComponentActionOnEvent.h"
#include "game/actions/ComponentActionTree.h"
#include "game/components/ComponentAnimation.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentBrainCompound.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefFactory.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ComponentLevel.h"
#include "game/components/ComponentOffScreenArrow.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentSet.h"
#include "game/components/ComponentSpawnOnDestroy.h"
#include "game/components/ComponentUsable.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/components/combat/ComponentAttack.h"
#include "game/components/combat/ComponentBrainCannon.h"
#include "game/components/combat/ComponentBrainLaserTower.h"
#include "game/components/combat/ComponentBrainRotativeTower.h"
#include "game/components/combat/ComponentBumper.h"
#include "game/components/combat/ComponentIdle.h"
#include "game/components/combat/ComponentLagComp.h"
#include "game/components/combat/ComponentNavigation.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentShootInfo.h"
#include "game/components/combat/ComponentSynchronization.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentAutomaticDoor.h"
#include "game/components/interaction/ComponentDialog.h"
#include "game/components/interaction/ComponentDoor.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/components/interaction/ComponentLifeTime.h"
#include "game/components/interaction/ComponentUsableAltarGod.h"
#include "game/components/interaction/ComponentUsableDrag.h"
#include "game/components/interaction/ComponentUsableSkill.h"
#include "game/components/interaction/ComponentUsableVendor.h"
#include "game/rules/ComponentBuffs.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"
#include "game/rules/ComponentCast.h"
#include "game/rules/Skill.h"
#include "game/rules/ComponentLoa.h"
#include "game/rules/GameInfo.h"
#include "game/world/Entity.h"
#include "tests/game/components/ComponentSetTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

using namespace ComponentTest;

namespace {

// The server class of the type, made bare (no entity, no Init) over a fresh
// definition of the type.
struct SBare {
    // Declared before the component so that it is destroyed after it: members go in reverse order,
    // and the component was built with a raw pointer to this definition.
    std::unique_ptr<IComponentDef> def;
    std::unique_ptr<IComponent> component;
};
// Looks up the definition constructor first, then the component constructor, and passes a null
// entity. Nothing here calls Init, so the caller sees pure construction values. A type that lacks
// either constructor comes back with a null component, which the caller must check or rule out
// before dereferencing.
SBare MakeBare(CArchetypeManager* manager, EComponentType type)
{
    SBare bare;
    const FComponentDefConstructor makeDef = GetComponentDefConstructor(type);
    bare.def.reset(makeDef ? makeDef(manager) : nullptr);
    const FComponentConstructor make = GetComponentConstructor(type);
    // Both are needed: the component constructor is handed the definition's address, so without a
    // definition nothing is built.
    if (make && bare.def)
        bare.component.reset(make(nullptr, bare.def.get()));
    return bare;
}

// Turns the degrees written in definition keys into the radians the getters return; 180 degrees
// give pi.
constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

// One expected row: the exact type a component reports and the base type it is filed under in a
// set.
struct SIdentity {
    EComponentType type;
    EComponentType base;
};

class ComponentClasses : public ::testing::Test {
protected:
    // Built with four null collaborators, so no archetype data is behind it. It is a fixture
    // member because the definitions made in the tests are given its address and must not outlive
    // it.
    CArchetypeManager manager{nullptr, nullptr, nullptr, nullptr};
};

TEST_F(ComponentClasses, EachClassAnswersItsTypeAndTheBaseItFilesUnder)
{
    // The base is the key used to look a component up in a set, as the compound tests do with
    // COMPONENT_USABLE. In this table the brain kinds share COMPONENT_BRAIN, the usable kinds
    // share COMPONENT_USABLE, and the remaining types are their own base. A new brain or usable
    // kind belongs here with its family as the second value.
    const SIdentity table[] = {
        {COMPONENT_BRAIN, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_COMPOUND, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_COMPOUND_BASICENEMY, COMPONENT_BRAIN},
        {COMPONENT_SPAWN_ON_DEATH, COMPONENT_SPAWN_ON_DEATH},
        {COMPONENT_SPAWN_ON_DESTROY, COMPONENT_SPAWN_ON_DESTROY},
        {COMPONENT_STATS, COMPONENT_STATS},
        {COMPONENT_USABLE, COMPONENT_USABLE},
        {COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE},
        {COMPONENT_USABLE_DROP, COMPONENT_USABLE},
        {COMPONENT_USABLE_ANIM, COMPONENT_USABLE},
        {COMPONENT_USABLE_DRAG, COMPONENT_USABLE},
        {COMPONENT_USABLE_BUFF, COMPONENT_USABLE},
        {COMPONENT_USABLE_SKILL, COMPONENT_USABLE},
        {COMPONENT_USABLE_VENDOR, COMPONENT_USABLE},
        {COMPONENT_USABLE_PHYSIC_DISABLE, COMPONENT_USABLE},
        {COMPONENT_USABLE_EVENT, COMPONENT_USABLE},
        {COMPONENT_USABLE_WORLD_EVENT, COMPONENT_USABLE},
        {COMPONENT_USABLE_DOOR, COMPONENT_USABLE},
        {COMPONENT_USABLE_ALTAR_GOD, COMPONENT_USABLE},
        {COMPONENT_USABLE_RESURRECT, COMPONENT_USABLE},
        {COMPONENT_BRAIN_BEHAVIOUR_TREE, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_ACTION_TREE, COMPONENT_BRAIN},
        {COMPONENT_LIFE_TIME, COMPONENT_LIFE_TIME},
        {COMPONENT_SPAWN_ON_CREATE, COMPONENT_SPAWN_ON_CREATE},
        {COMPONENT_AMBUSH, COMPONENT_AMBUSH},
        {COMPONENT_TRAIL, COMPONENT_TRAIL},
        {COMPONENT_PLAYERSPAWN, COMPONENT_PLAYERSPAWN},
        {COMPONENT_SPAWNER, COMPONENT_SPAWNER},
        {COMPONENT_DOOR, COMPONENT_DOOR},
        {COMPONENT_AUTOMATIC_DOOR, COMPONENT_AUTOMATIC_DOOR},
        {COMPONENT_DIALOG, COMPONENT_DIALOG},
        {COMPONENT_SHOP, COMPONENT_SHOP},
        {COMPONENT_ANIMATION, COMPONENT_ANIMATION},
        {COMPONENT_OFFSCREEN_ARROW, COMPONENT_OFFSCREEN_ARROW},
        {COMPONENT_LEVEL, COMPONENT_LEVEL},
        {COMPONENT_CUSTOMIZATION, COMPONENT_CUSTOMIZATION},
        {COMPONENT_LEVEL_STATS, COMPONENT_LEVEL_STATS},
        {COMPONENT_ACTION_ON_COLLISION, COMPONENT_ACTION_ON_COLLISION},
        {COMPONENT_ACTION_ON_EVENT, COMPONENT_ACTION_ON_EVENT},
        {COMPONENT_ACTION_IF_PERSISTENT_EVENT, COMPONENT_ACTION_IF_PERSISTENT_EVENT},
        {COMPONENT_BRAIN_PLAYER, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_SHOOT_ENEMY, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_LASER_TOWER, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_ROTATIVE_TOWER, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_CANNON, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_SPIKES_BLOCK, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_SPIKES, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_DAMAGERAY, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_TOTEMSLOW, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_SHOOTSEEK, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_ORBIT, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_SHOOTBOOMERANG, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_CIRCLE, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_FOLLOWER, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_GOTOENTITY, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_WALL_BOUNCE, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_ATTACK_ENEMY, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_IDLE, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_FLAG, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_KOHTOKEN, COMPONENT_BRAIN},
        {COMPONENT_RAY, COMPONENT_RAY},
        {COMPONENT_DAMAGE, COMPONENT_DAMAGE},
        {COMPONENT_SHOOT, COMPONENT_SHOOT},
        {COMPONENT_ATTACK, COMPONENT_ATTACK},
        {COMPONENT_SHOOTINFO, COMPONENT_SHOOTINFO},
        {COMPONENT_EFFECTAREA, COMPONENT_EFFECTAREA},
        {COMPONENT_SHOCKWAVE, COMPONENT_SHOCKWAVE},
        {COMPONENT_INVULNERABLE_AURA, COMPONENT_INVULNERABLE_AURA},
        {COMPONENT_VAMPIRISM, COMPONENT_VAMPIRISM},
        {COMPONENT_LAG_COMPESATION, COMPONENT_LAG_COMPESATION},
        {COMPONENT_ELECTRIC_FENCE, COMPONENT_ELECTRIC_FENCE},
        {COMPONENT_SNAKE, COMPONENT_SNAKE},
        {COMPONENT_BUMPER, COMPONENT_BUMPER},
        {COMPONENT_ACCELERATOR, COMPONENT_ACCELERATOR},
        {COMPONENT_MAGNET, COMPONENT_MAGNET},
        {COMPONENT_SYNCHRONIZATION, COMPONENT_SYNCHRONIZATION},
        {COMPONENT_ENERGYBALL, COMPONENT_ENERGYBALL},
        {COMPONENT_SPECIAL_ENEMY, COMPONENT_SPECIAL_ENEMY},
        {COMPONENT_INCREASING_AREA, COMPONENT_INCREASING_AREA},
        {COMPONENT_TAVORAK, COMPONENT_TAVORAK},
        {COMPONENT_TRIGGER, COMPONENT_TRIGGER},
        {COMPONENT_PHYSIC, COMPONENT_PHYSIC},
        {COMPONENT_TAKE_DAMAGE, COMPONENT_TAKE_DAMAGE},
        {COMPONENT_INVENTORY, COMPONENT_INVENTORY},
        {COMPONENT_LOA, COMPONENT_LOA},
        {COMPONENT_NAVIGATION, COMPONENT_NAVIGATION},
        {COMPONENT_BUFFS, COMPONENT_BUFFS},
        {COMPONENT_CAST, COMPONENT_CAST},
        {COMPONENT_PICKUP, COMPONENT_PICKUP},
    };
    for (const SIdentity& row : table) {
        // Adds the type's number to a failure message, since the same expectations run for each
        // row.
        SCOPED_TRACE(row.type);
        const SBare bare = MakeBare(&manager, row.type);
        // Must be an ASSERT: the next lines dereference the component, and a null one would crash
        // the whole run instead of failing this test.
        ASSERT_NE(bare.component, nullptr);
        EXPECT_EQ(bare.component->GetType(), row.type);
        EXPECT_EQ(bare.component->GetBaseType(), row.base);
        // MakeBare only constructs, so the flag must still be down; it may go up only through
        // Init.
        EXPECT_FALSE(bare.component->IsInitialised());
    }
}

// For these types the lookup itself answers null, so MakeBare would hand back a null component.
// That is why none of them can stand in the identity table above.
TEST_F(ComponentClasses, TypesWithoutAServerPartGetNoClass)
{
    for (const EComponentType type :
         {COMPONENT_VISUALIZATION, COMPONENT_VISUALIZATION_EDITOR, COMPONENT_FOCUS_POINT, COMPONENT_LIGHT, COMPONENT_FX,
          COMPONENT_PLAYER_CIRCLE, COMPONENT_QUESTGIVER, COMPONENT_UPDATEMINIMAP, COMPONENT_PLAYER_GUI, COMPONENT_AUDIO,
          COMPONENT_USABLE_LIGHT}) {
        EXPECT_EQ(GetComponentConstructor(type), nullptr) << type;
    }
}

TEST_F(ComponentClasses, ABrainOwnsItsSpecialStateFromInitToDeinitAndPrefersALiveForcedTarget)
{
    SBare bare = MakeBare(&manager, COMPONENT_BRAIN);
    auto& brain = dynamic_cast<CComponentBrain&>(*bare.component);
    // Construction alone must not allocate the state; it appears with Init and is gone again after
    // Deinit.
    EXPECT_EQ(brain.GetSpecialState(), nullptr);
    ASSERT_TRUE(brain.Init());
    EXPECT_NE(brain.GetSpecialState(), nullptr);
    brain.Deinit();
    EXPECT_EQ(brain.GetSpecialState(), nullptr);
    EXPECT_FALSE(brain.IsInitialised());
    // A second Init after Deinit must work too. This time Deinit is left out on purpose, so that
    // destroying the component has something to release.
    ASSERT_TRUE(brain.Init()); // released by the destructor

    CEntity target;
    target.CreateHandleData();
    // Held by pointer so that it can be destroyed in the middle of the test while the brain still
    // keeps a handle to it.
    auto forced = std::make_unique<CEntity>();
    forced->CreateHandleData();
    brain.SetTarget(target.GetHandle());
    EXPECT_EQ(brain.GetTarget().Get(), &target);
    // The foe is the forced target: while its entity lives, GetTarget answers it instead of the
    // one given to SetTarget.
    brain.SetFoe(forced->GetHandle());
    EXPECT_EQ(brain.GetTarget().Get(), forced.get());
    // Destroying the entity turns the brain's foe handle dead without telling the brain. GetTarget
    // must notice that by itself and fall back to the ordinary target, which was kept all along.
    forced.reset();
    EXPECT_EQ(brain.GetTarget().Get(), &target);
}

TEST_F(ComponentClasses, ACompoundWithoutSubDefinitionsFailsInitAndFreesWhatItsBaseMade)
{
    // The family's Init makes the special state before the compound's part
    // fails; the factory's delete must take it back (the leak checker sees it).
    for (const EComponentType type : {COMPONENT_BRAIN_COMPOUND, COMPONENT_BRAIN_COMPOUND_BASICENEMY,
                                      COMPONENT_USABLE_COMPOUND}) {
        // Made straight from the constructor and never parsed, so it has no SUB_COMPONENTS. This
        // is the condition that makes the compound's Init fail.
        const std::unique_ptr<IComponentDef> def(GetComponentDefConstructor(type)(&manager));
        // CreateComponent runs Init and answers null when it fails, unlike the bare constructor
        // used by MakeBare, which would return the object. A null result therefore also means the
        // half-initialised object must already be gone.
        EXPECT_EQ(CreateComponent(nullptr, def.get()), nullptr) << type;
    }
}

TEST_F(ComponentClasses, TheUsableBaseIsNeverBusyAndAnyoneMayUseIt)
{
    SBare bare = MakeBare(&manager, COMPONENT_USABLE);
    auto& usable = dynamic_cast<CComponentUsable&>(*bare.component);
    CEntity user;
    user.CreateHandleData();
    EXPECT_FALSE(usable.IsBusy());
    // Even a handle to nobody is accepted: the base class sets no condition on the user, and a
    // kind that wants one has to override this.
    EXPECT_TRUE(usable.CanBeUsedBy(CHandle<CEntity>()));
    EXPECT_TRUE(usable.CanBeUsedBy(user.GetHandle()));
    // The base only remembers the user and the flag for all players; being given a user does not
    // make it busy.
    usable.SetUser(user.GetHandle(), 1);
    EXPECT_EQ(usable.GetUser().Get(), &user);
    EXPECT_EQ(usable.GetForAllPlayers(), 1);
}

TEST_F(ComponentClasses, TheForcedArchetypeComesFromTheSpawnParametersOnly)
{
    SBare bare = MakeBare(&manager, COMPONENT_SPAWN_ON_DESTROY);
    auto& spawn = dynamic_cast<CComponentSpawnOnDestroy&>(*bare.component);
    CComponentParamsMap params;
    // Filed under another type in the map, so the component must not pick it up. If the lookup
    // ignored the type, the name WRONG_TYPE would show up as forced.
    params.AddParams(COMPONENT_NULL).SetCString("FORCED_ARCHETYPE", "WRONG_TYPE");
    spawn.ApplyParamsFromMap(params);
    EXPECT_FALSE(spawn.IsForced());
    // Now the same key sits under the component's own type and is read. The first entry is still
    // in the map, so the result also shows that the two do not mix.
    params.AddParams(COMPONENT_SPAWN_ON_DESTROY).SetCString("FORCED_ARCHETYPE", "CRATE_BITS");
    spawn.ApplyParamsFromMap(params);
    EXPECT_TRUE(spawn.IsForced());
    EXPECT_EQ(spawn.GetForcedArchetype(), "CRATE_BITS");
}

// Casts to a reference on purpose: a wrong class throws std::bad_cast and fails the test, where a
// pointer cast would give a null to trip over later. The component itself must not be null, so use
// it only for types known to have a server class.
template <typename T> T& As(SBare& bare)
{
    return dynamic_cast<T&>(*bare.component);
}

// The getters are read without an Init, so these numbers come from the constructors alone. They
// are what other code sees if it asks too early, and a changed default has to be changed here as
// well.
TEST_F(ComponentClasses, ConstructionValuesHoldUntilInitReplacesThem)
{
    SBare life = MakeBare(&manager, COMPONENT_LIFE_TIME);
    EXPECT_FLOAT_EQ(As<CComponentLifeTime>(life).GetRemainingTime(), 1.0f);
    SBare dialog = MakeBare(&manager, COMPONENT_DIALOG);
    // Dialogs and steps are counted from zero, so -1 is the mark for none; the current step is
    // then a null pointer and nobody is talking.
    EXPECT_EQ(As<CComponentDialog>(dialog).GetCurrentDialog(), -1);
    EXPECT_EQ(As<CComponentDialog>(dialog).GetRememberedStep(), -1);
    EXPECT_EQ(As<CComponentDialog>(dialog).GetCurrentStep(), nullptr);
    EXPECT_FALSE(As<CComponentDialog>(dialog).IsTalking());
    SBare skill = MakeBare(&manager, COMPONENT_USABLE_SKILL);
    EXPECT_EQ(As<CComponentUsableSkill>(skill).GetOfferedSkill(), 0xFF);
    SBare vendor = MakeBare(&manager, COMPONENT_USABLE_VENDOR);
    // Checks each offer in the container, so that no slot is left with an indeterminate archetype
    // or value.
    for (const SVendorOffer& offer : As<CComponentUsableVendor>(vendor).GetOffers()) {
        EXPECT_EQ(offer.archetype, 0xFFFF);
        EXPECT_EQ(offer.value, 0);
    }
    SBare arrow = MakeBare(&manager, COMPONENT_OFFSCREEN_ARROW);
    // Shown is the default; a later test covers the key that makes Init hide the arrow.
    EXPECT_TRUE(As<CComponentOffScreenArrow>(arrow).IsShown());
    SBare level = MakeBare(&manager, COMPONENT_LEVEL);
    EXPECT_EQ(As<CComponentLevel>(level).GetAssignedSkillCount(), 2);
    SBare door = MakeBare(&manager, COMPONENT_DOOR);
    EXPECT_TRUE(As<CComponentDoor>(door).IsDoorEnabled());
    SBare animation = MakeBare(&manager, COMPONENT_ANIMATION);
    auto& anim = As<CComponentAnimation>(animation);
    EXPECT_EQ(anim.GetGraphId(), -1);
    EXPECT_EQ(anim.GetFrenzyGraphId(), -1);
    EXPECT_FLOAT_EQ(anim.GetTransform().scale, 1.0f);
    EXPECT_EQ(anim.GetListenerCount(), 0u);
}

TEST_F(ComponentClasses, CombatConstructionValuesHoldUntilInitReplacesThem)
{
    SBare attack = MakeBare(&manager, COMPONENT_ATTACK);
    const float sinceLast = As<CComponentAttack>(attack).GetTimeSinceAttack();
    // Compared exactly, because the largest float serves as "never attacked". It is about 3.4e38,
    // where neighbouring floats lie so far apart that adding a frame of 0.016 rounds back to the
    // same value. Infinity would be a different value and must not appear here.
    EXPECT_EQ(sinceLast, std::numeric_limits<float>::max());
    // Time added to it neither overflows nor turns it down.
    EXPECT_FALSE(std::isinf(sinceLast + 0.016f));
    EXPECT_FLOAT_EQ(As<CComponentAttack>(attack).GetAttackDuration(), 2.0f);
    SBare info = MakeBare(&manager, COMPONENT_SHOOTINFO);
    EXPECT_FLOAT_EQ(As<CComponentShootInfo>(info).GetPower(), 100.0f);
    SBare cannon = MakeBare(&manager, COMPONENT_BRAIN_CANNON);
    EXPECT_TRUE(As<CComponentBrainCannon>(cannon).WantsRandomFacing());
    SBare laser = MakeBare(&manager, COMPONENT_BRAIN_LASER_TOWER);
    // A quarter of pi, 45 degrees: the getter answers in radians.
    EXPECT_FLOAT_EQ(As<CComponentBrainLaserTower>(laser).GetRotationSpeed(), std::numbers::pi_v<float> / 4.0f);
    SBare bumper = MakeBare(&manager, COMPONENT_BUMPER);
    EXPECT_EQ(As<CComponentBumper>(bumper).GetBumpState(), 0xFFFF0000u);
    SBare sync = MakeBare(&manager, COMPONENT_SYNCHRONIZATION);
    EXPECT_EQ(As<CComponentSynchronization>(sync).GetLastState(), -1);
    SBare lag = MakeBare(&manager, COMPONENT_LAG_COMPESATION);
    // The records exist from construction on, so each must already carry the mark for no steering
    // and an empty parameter list before anything is recorded.
    for (const SLagCompRecord& record : As<CComponentLagComp>(lag).GetRecords()) {
        EXPECT_EQ(record.steering, -1);
        EXPECT_TRUE(record.params.empty());
    }
}

TEST_F(ComponentClasses, CharacterConstructionValuesHoldUntilInitAndPostInitReplaceThem)
{
    SBare damage = MakeBare(&manager, COMPONENT_TAKE_DAMAGE);
    auto& health = As<CComponentTakeDamage>(damage);
    // Current and previous health must start equal, otherwise the first comparison of the two
    // would report a change that never happened.
    EXPECT_FLOAT_EQ(health.GetHealth(), 4.0f);
    EXPECT_FLOAT_EQ(health.GetPreviousHealth(), 4.0f);
    EXPECT_FALSE(health.IsDead());
    // Negative means not running for the timer and no shield for the angle; zero would be an
    // ordinary value for either of them.
    EXPECT_FLOAT_EQ(health.GetHitEffectTimer(), -1.0f);
    EXPECT_FLOAT_EQ(health.GetShieldFov(), -1.0f);
    EXPECT_TRUE(health.GetRecentAttackers().empty());
    // Without an entity there are no stats to read: the health stays.
    ASSERT_TRUE(health.Init());
    // PostInit is called after Init, the order a set uses too. Both must succeed without an entity
    // and leave the construction health of 4 alone.
    ASSERT_TRUE(health.PostInit());
    EXPECT_FLOAT_EQ(health.GetHealth(), 4.0f);

    SBare inventoryBare = MakeBare(&manager, COMPONENT_INVENTORY);
    const auto& inventory = As<CComponentInventory>(inventoryBare);
    EXPECT_EQ(inventory.GetInventorySlotCount(), 3);
    EXPECT_EQ(inventory.GetRelicSlotCount(), 1);
    // An archetype id of -1 marks an empty slot, for the weapon as well as for the slots checked
    // below; an empty slot's item handle must be invalid too.
    EXPECT_EQ(inventory.GetWeaponSlot().archetypeId, -1);
    for (const SInventorySlot& slot : inventory.GetSlots()) {
        EXPECT_EQ(slot.archetypeId, -1);
        EXPECT_FALSE(slot.item.IsValid());
    }

    SBare physicBare = MakeBare(&manager, COMPONENT_PHYSIC);
    auto& physic = As<CComponentPhysic>(physicBare);
    EXPECT_EQ(physic.GetBody(), nullptr);
    EXPECT_EQ(physic.GetHitVolumeCount(), 0u);
    // No world to make a body in: Init still succeeds with none.
    ASSERT_TRUE(physic.Init());
    EXPECT_EQ(physic.GetBody(), nullptr);
    // Without a body a velocity has nowhere to go.
    physic.SetLinearVelocity(CVector3(1.0f, 2.0f, 3.0f));
    // The velocity is read back from the body rather than from a stored copy, so without a body
    // the 2 given for y is lost and zero comes back.
    EXPECT_FLOAT_EQ(physic.GetLinearVelocity().y, 0.0f);
}

TEST_F(ComponentClasses, TakeDamageReadsItsShieldAndDamageSwitchAtInit)
{
    // The text names one component and its keys, one per line. The parsed tree is walked down to
    // the first child of COMPONENTS, and that node becomes the definition.
    const DefinitionBlock::CDefNodeRef root =
        ParseBlock(ComponentsBlock("COMPONENTS", {"TAKE_DAMAGE:*SHIELD_FOV 90\n*IGNORE_DAMAGE 1"}));
    std::unique_ptr<IComponentDef> def(
        CreateComponentDef(&manager, root.GetChild("COMPONENTS").GetChildAt(0), "SHIELDED"));
    ASSERT_NE(def, nullptr);
    std::unique_ptr<IComponent> component(CreateComponent(nullptr, def.get()));
    ASSERT_NE(component, nullptr);
    const auto& health = dynamic_cast<const CComponentTakeDamage&>(*component);
    // The bare component above answers -1 here, so the 90 shows that Init copied the key. It is
    // kept as written, in degrees, unlike the tower speeds further down.
    EXPECT_FLOAT_EQ(health.GetShieldFov(), 90.0f);
    EXPECT_TRUE(health.IgnoresDamage());
    // The health is not among the given keys, so it keeps its construction value, as there is no
    // entity to take stats from.
    EXPECT_FLOAT_EQ(health.GetHealth(), 4.0f);
}

TEST_F(ComponentClasses, GoldAndMedalsAreClamped)
{
    struct SCase {
        std::uint32_t given;
        std::uint32_t gold;
        std::uint32_t medals;
    };
    // The same amount goes to both purses, which have different caps: 999999 for gold and 999 for
    // medals. So 1000 stays 1000 gold but becomes 999 medals. The last row is the largest unsigned
    // value; treated as signed it would be -1 and slip under both caps.
    const SCase cases[] = {{0, 0, 0}, {999, 999, 999}, {1000, 1000, 999}, {999999, 999999, 999},
                           {1000000, 999999, 999}, {0xFFFFFFFFu, 999999, 999}};
    SBare bare = MakeBare(&manager, COMPONENT_INVENTORY);
    auto& inventory = As<CComponentInventory>(bare);
    // One inventory serves all rows, so the setters must replace and not add: after 999, setting
    // 1000 has to give 1000 gold and not 1999.
    for (const SCase& c : cases) {
        inventory.SetGold(c.given);
        inventory.SetMedals(c.given);
        EXPECT_EQ(inventory.GetGold(), c.gold) << c.given;
        EXPECT_EQ(inventory.GetMedals(), c.medals) << c.given;
    }
}

TEST_F(ComponentClasses, ALoaWithoutGameInfoMakesNoGod)
{
    SBare bare = MakeBare(&manager, COMPONENT_LOA);
    auto& loa = As<CComponentLoa>(bare);
    EXPECT_EQ(loa.GetLoa(), nullptr);
    // Creating a god needs GameInfo. Without it the pointer stays null, and the calls below must
    // then cope with that: the charge is dropped, the value stays zero and invoking answers false.
    loa.CreateLoa(0);
    EXPECT_EQ(loa.GetLoa(), nullptr);
    EXPECT_FLOAT_EQ(loa.GetLoaValue(), 0.0f);
    loa.AddCharge(10.0f);
    EXPECT_FLOAT_EQ(loa.GetLoaValue(), 0.0f);
    EXPECT_FALSE(loa.InvokeLoa(0.0f));
}

TEST_F(ComponentClasses, NavigationAndCastConstructionValuesHoldUntilInitReplacesThem)
{
    SBare navigationBare = MakeBare(&manager, COMPONENT_NAVIGATION);
    const auto& navigation = As<CComponentNavigation>(navigationBare);
    // Written out as a number so that changing the constant fails here. The default mask below is
    // compared with the same number rather than with the constant, which keeps the two checks
    // independent.
    EXPECT_EQ(CComponentNavigation::kPathTestMask, 28);
    EXPECT_TRUE(navigation.GetTurn());
    EXPECT_EQ(navigation.GetPathMask(), 28);
    EXPECT_FLOAT_EQ(navigation.GetNoisePhase(), 0.0f);
    EXPECT_FALSE(navigation.HasPath());
    EXPECT_FALSE(navigation.IsMovingStraight());
    EXPECT_FALSE(navigation.GetPath().IsValid());

    SBare castBare = MakeBare(&manager, COMPONENT_CAST);
    const auto& cast = As<CComponentCast>(castBare);
    // No skill is being cast. Slots are counted from zero, so zero could not serve as the mark.
    EXPECT_EQ(cast.GetCastingSkill(), -1);
    EXPECT_FLOAT_EQ(cast.GetCastDelay(), 0.0f);
    EXPECT_FLOAT_EQ(cast.GetCastElapsed(), 0.0f);
    EXPECT_FALSE(cast.IsAnimationListener());
    for (std::size_t slot = 0; slot < CComponentCast::kSkillSlots; ++slot) {
        EXPECT_EQ(cast.GetSkill(slot), nullptr);
    }
}

TEST_F(ComponentClasses, ACastKeepsASlotEmptyForASkillWithoutDefinitionAndOwnsWhatItIsGiven)
{
    // Neither name has a skill definition behind it, as the manager holds no archetypes.
    const DefinitionBlock::CDefNodeRef root = ParseBlock(
        ComponentsBlock("COMPONENTS", {"CAST:*SKILLS { { *NAME \"NO_SUCH_SKILL\" } { *NAME \"NOR_THIS\" } }"}));
    std::unique_ptr<IComponentDef> def(CreateComponentDef(&manager, root.GetChild("COMPONENTS").GetChildAt(0), "CASTER"));
    ASSERT_NE(def, nullptr);
    // Proves that both names got through parsing. Without this check the empty slots below could
    // just as well mean that the list was never read.
    ASSERT_EQ(dynamic_cast<const CComponentCastDef&>(*def).GetSkills().size(), 2u);
    std::unique_ptr<IComponent> component(CreateComponent(nullptr, def.get()));
    ASSERT_NE(component, nullptr);
    auto& cast = dynamic_cast<CComponentCast&>(*component);
    // An unknown skill leaves its slot null but does not fail Init, so a character with one bad
    // entry still gets its cast component. Code that reads a slot must expect null.
    EXPECT_EQ(cast.GetSkill(0), nullptr);
    EXPECT_EQ(cast.GetSkill(1), nullptr);

    // A new skill deletes the slot's old one, Deinit deletes both, and one
    // for no slot is deleted at once (the leak checker sees each).
    cast.SetSkill(0, new CSkill());
    // The raw pointer is kept only to compare identities; the component owns the skill from the
    // next line on.
    auto* second = new CSkill();
    cast.SetSkill(0, second);
    EXPECT_EQ(cast.GetSkill(0), second);
    cast.SetSkill(1, new CSkill());
    // The index is one past the last slot. The component has taken ownership all the same, so it
    // must delete the skill instead of ignoring the call, and reading that index must answer null.
    cast.SetSkill(CComponentCast::kSkillSlots, new CSkill());
    EXPECT_EQ(cast.GetSkill(CComponentCast::kSkillSlots), nullptr);
    cast.Deinit();
    EXPECT_EQ(cast.GetSkill(0), nullptr);
    EXPECT_EQ(cast.GetSkill(1), nullptr);
    cast.SetSkill(1, new CSkill()); // deleted by the destructor
}

TEST_F(ComponentClasses, BuffsWithoutAnEntityRefuseEveryBuff)
{
    SBare bare = MakeBare(&manager, COMPONENT_BUFFS);
    auto& buffs = As<CComponentBuffs>(bare);
    const SBuffInfo slow{"SLOW", 0, BUFF_TYPE_SPEED};
    // A refused buff is reported by an invalid handle, so callers test the handle. The two
    // overloads, one taking the buff's info and one taking ids with a parameter map, must agree on
    // this.
    EXPECT_FALSE(buffs.AddBuff(&slow, 2.0f, 7).IsValid());
    EXPECT_FALSE(buffs.AddBuff(7, 0, -1.0f, CParamMap()).IsValid());
    // Removing with a handle to nothing and deinitialising with no buffs must both pass quietly
    // and leave the list and the grouping by kind empty.
    buffs.RemoveBuff(CHandle<CBuff>());
    buffs.Deinit();
    EXPECT_TRUE(buffs.GetBuffs().empty());
    EXPECT_TRUE(buffs.GetBuffsByKind().empty());
}

TEST_F(ComponentClasses, AnIdleBrainWithoutAnEntityKeepsItsDefaultsAtInit)
{
    SBare bare = MakeBare(&manager, COMPONENT_BRAIN_IDLE);
    auto& idle = As<CComponentIdle>(bare);
    ASSERT_TRUE(idle.Init());
    EXPECT_FLOAT_EQ(idle.GetTurnRate(), 1.5f);
    EXPECT_FLOAT_EQ(idle.GetSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(idle.GetTurnDirection(), 1.0f);
    // There is no entity to turn or move, so nothing can be checked afterwards. The calls only
    // have to return without touching the null entity.
    idle.Update(1.0f);
    idle.Deinit();
}

TEST_F(ComponentClasses, ARotativeTowerTurnsAtASpeedBetweenItsKeysNegatedOnlyWhenAllowed)
{
    for (const bool invert : {false, true}) {
        const std::string params = std::string("*MIN_ROTATION_SPEED 10\n*MAX_ROTATION_SPEED 20\n*ALLOW_INVERT_SPEED ") +
                                   (invert ? "1" : "0");
        for (const char* key : {"BRAIN_ROTATIVE_TOWER"}) {
            std::set<bool> signs;
            // The speed is drawn at random, so one tower proves little. If both signs are equally
            // likely, 32 draws all landing on the same side happen about once in two billion runs,
            // which makes the check on the signs below dependable.
            for (int i = 0; i < 32; ++i) {
                const DefinitionBlock::CDefNodeRef root =
                    ParseBlock(ComponentsBlock("COMPONENTS", {std::string(key) + ":" + params}));
                std::unique_ptr<IComponentDef> def(
                    CreateComponentDef(&manager, root.GetChild("COMPONENTS").GetChildAt(0), "TOWER"));
                ASSERT_NE(def, nullptr) << key;
                std::unique_ptr<IComponent> tower(CreateComponent(nullptr, def.get()));
                ASSERT_NE(tower, nullptr) << key;
                // Read right after CreateComponent, so the speed must be settled by then, without
                // an Update.
                const float speed = dynamic_cast<const CComponentBrainRotativeTower&>(*tower).GetRotationSpeed();
                // The keys are degrees per second.
                EXPECT_GE(std::fabs(speed), 10.0f * kRadiansPerDegree * 0.999f) << key;
                // The keys 10 and 20 allow about 0.175 to 0.349 radians. The sign is taken off
                // first because the range applies to the size of the speed, and the small factors
                // leave room for float rounding at both ends.
                EXPECT_LE(std::fabs(speed), 20.0f * kRadiansPerDegree * 1.001f) << key;
                // Stores whether the speed was negative, so the set ends with one element if the
                // signs agreed and two if both occurred.
                signs.insert(speed < 0.0f);
            }
            EXPECT_EQ(signs.size(), invert ? 2u : 1u) << key;
            // A single element could also mean that all speeds were negative. This rules that out
            // when inversion is not allowed.
            EXPECT_FALSE(signs.contains(true) && !invert) << key;
        }
    }
}

TEST_F(ComponentClasses, TheArrowIsHiddenAtInitWhileItWaitsForTheQuest)
{
    for (const bool waits : {false, true}) {
        const DefinitionBlock::CDefNodeRef root =
            ParseBlock(ComponentsBlock("COMPONENTS", {std::string("OFFSCREEN_ARROW:*ONLY_IF_QUEST_COMPLETE ") +
                                                      (waits ? "1" : "0")}));
        // Built through CreateComponent, because the key takes effect in Init; a bare arrow is
        // shown whatever its definition says.
        std::unique_ptr<IComponentDef> def(
            CreateComponentDef(&manager, root.GetChild("COMPONENTS").GetChildAt(0), "ARROW"));
        ASSERT_NE(def, nullptr);
        std::unique_ptr<IComponent> arrow(CreateComponent(nullptr, def.get()));
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(dynamic_cast<CComponentOffScreenArrow&>(*arrow).IsShown(), !waits);
    }
}

TEST_F(ComponentClasses, TheCorridorIdsStopAtTheFirstMissingNumber)
{
    struct SCase {
        std::vector<int> given; // corridor numbers, each with the id 100 + number
        std::set<std::int32_t> kept;
    };
    // Numbers are tried from 0 upwards until one is missing. So {0, 2} keeps only 100, as the
    // search ends at 1, and {1, 2} keeps nothing, as it ends at once. Level data must therefore
    // number its corridors from 0 without gaps.
    const SCase cases[] = {
        {{}, {}},
        {{0}, {100}},
        {{0, 2}, {100}},
        {{1, 2}, {}},
        {{0, 1, 2}, {100, 101, 102}},
    };
    for (const SCase& c : cases) {
        SBare bare = MakeBare(&manager, COMPONENT_AUTOMATIC_DOOR);
        auto& door = As<CComponentAutomaticDoor>(bare);
        CComponentParams params;
        for (const int number : c.given)
            params.SetInt("CORRIDOR_" + std::to_string(number) + "_ID", 100 + number);
        door.ApplyParams(params);
        EXPECT_EQ(door.GetCorridorIds(), c.kept) << c.given.size();
        // Deinit must forget the ids, so that a door set up again does not keep corridors from
        // before.
        door.Deinit();
        EXPECT_TRUE(door.GetCorridorIds().empty());
    }
}

TEST_F(ComponentClasses, UsableKindsAnswerBusyFromTheirOwnState)
{
    SBare drag = MakeBare(&manager, COMPONENT_USABLE_DRAG);
    EXPECT_FALSE(As<CComponentUsableDrag>(drag).IsBusy());
    // Ending a drag that never began must leave the state as it was and not flip it to busy.
    As<CComponentUsableDrag>(drag).HandleEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_STOP_BEING_DRAGGED));
    EXPECT_FALSE(As<CComponentUsableDrag>(drag).IsBusy());

    SBare vendorBare = MakeBare(&manager, COMPONENT_USABLE_VENDOR);
    auto& vendor = As<CComponentUsableVendor>(vendorBare);
    ASSERT_TRUE(vendor.Init());
    EXPECT_FALSE(vendor.IsBusy());
    vendor.SetWindowOpen(CComponentUsableVendor::kPlayerSlots, true); // no such slot
    EXPECT_FALSE(vendor.IsBusy());
    // Slot 7 is a real player slot, and one open window is enough to make the vendor busy.
    vendor.SetWindowOpen(7, true);
    EXPECT_TRUE(vendor.IsBusy());
    // Init a second time stands for a fresh start: it closes the windows left open, so the vendor
    // is free again.
    ASSERT_TRUE(vendor.Init());
    EXPECT_FALSE(vendor.IsBusy());

    SBare altar = MakeBare(&manager, COMPONENT_USABLE_ALTAR_GOD);
    EXPECT_FALSE(As<CComponentUsableAltarGod>(altar).IsBusy());
    // The user handle is invalid here, which shows that busy follows from the altar having been
    // activated and not from who used it.
    As<CComponentUsableAltarGod>(altar).SetUser({}, 0); // the first use activates
    EXPECT_TRUE(As<CComponentUsableAltarGod>(altar).IsBusy());
}

TEST_F(ComponentClasses, EventValuesSumByNameUnderTheirEventAndGoAtDeinit)
{
    SBare bare = MakeBare(&manager, COMPONENT_ACTION_ON_EVENT);
    auto& actions = As<CComponentActionOnEvent>(bare);
    // Values are kept per event and, below that, per name. Adding 1.5 and 2.0 to DAMAGE under
    // event 4 gives 3.5, while HEAL under the same event and DAMAGE under event 5 keep their own
    // sums.
    actions.AddEventValue(4, "DAMAGE", 1.5f);
    actions.AddEventValue(4, "DAMAGE", 2.0f);
    actions.AddEventValue(4, "HEAL", 1.0f);
    actions.AddEventValue(5, "DAMAGE", 7.0f);
    EXPECT_FLOAT_EQ(actions.GetEventValue(4, "DAMAGE"), 3.5f);
    EXPECT_FLOAT_EQ(actions.GetEventValue(4, "HEAL"), 1.0f);
    EXPECT_FLOAT_EQ(actions.GetEventValue(5, "DAMAGE"), 7.0f);
    // An event nobody added to answers zero, so callers need no check beforehand. After Deinit the
    // known ones answer the same way.
    EXPECT_FLOAT_EQ(actions.GetEventValue(6, "DAMAGE"), 0.0f);
    actions.Deinit();
    EXPECT_FLOAT_EQ(actions.GetEventValue(4, "DAMAGE"), 0.0f);
}

TEST_F(ComponentClasses, TheActionTreeAnswersItsTargetAndEntityThroughThePerformer)
{
    CEntity entity;
    std::unique_ptr<IComponentDef> def(GetComponentDefConstructor(COMPONENT_BRAIN_ACTION_TREE)(&manager));
    // Declared after the entity and the definition it points to, so it is destroyed before them.
    CComponentActionTree tree(&entity, def.get());
    // The actions see only this interface, so the calls go through it and not through the class
    // itself. The cast two lines on picks the const overload, which must answer the same entity.
    IActionPerformer& performer = tree;
    EXPECT_EQ(performer.GetEntity(), &entity);
    EXPECT_EQ(static_cast<const IActionPerformer&>(performer).GetEntity(), &entity);
    auto target = std::make_unique<CEntity>();
    target->CreateHandleData();
    tree.SetTarget(target->GetHandle());
    CHandle<CEntity> out;
    performer.GetTarget(out);
    EXPECT_EQ(out.Get(), target.get());
    // A dead target is still the target.
    target.reset();
    // Unlike the brain's GetTarget with its forced foe, this passes the handle on without asking
    // whether it is alive. The handle's data outlives the entity, so the handle still compares
    // equal and its data is not null.
    performer.GetTarget(out);
    EXPECT_EQ(out, tree.GetTarget());
    EXPECT_NE(out.GetData(), nullptr);
}

// A usable kind that logs its uses and answers as the test sets it.
class CTestUsable : public CComponentUsable {
public:
    using CComponentUsable::CComponentUsable;
    // Static, so one switch reaches the instances a compound has already created. The entries are
    // component types, which lets a test make a single kind refuse; the fixture empties the set
    // afterwards, or the next test would inherit it.
    static std::set<int>& Refusing()
    {
        static std::set<int> types;
        return types;
    }
    static std::set<int>& Busy()
    {
        static std::set<int> types;
        return types;
    }
    // Answers the definition's type, so this one class can stand in for several kinds and the log
    // still tells them apart.
    EComponentType GetType() const override { return GetDef()->GetType(); }
    void SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers) override
    {
        // The base call stores the user and the flag, so the test kind behaves like a real one
        // apart from the log entry.
        CComponentUsable::SetUser(user, forAllPlayers);
        Record("use", GetType());
    }
    bool IsBusy() const override { return Busy().contains(GetType()); }
    bool CanBeUsedBy(const CHandle<CEntity>&) const override
    {
        // Logged before the answer is given, so a kind that refuses appears in the log as well.
        // The test of the asking order relies on that.
        Record("asked", GetType());
        return !Refusing().contains(GetType());
    }
};
// Has the shape of a factory constructor so that it can be registered for a type. The caller owns
// the returned object.
IComponent* MakeTestUsable(CEntity* entity, const IComponentDef* def)
{
    return new CTestUsable(entity, def);
}

class UsableCompound : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is shared by all tests of the program, so it is emptied before as well as after
        // each test, in case something else wrote to it.
        Log().clear();
        for (const EComponentType kind : {COMPONENT_USABLE_DROP, COMPONENT_USABLE_ANIM, COMPONENT_USABLE_BUFF})
            classes.Component(kind, &MakeTestUsable);
        user.CreateHandleData();
    }
    void TearDown() override
    {
        CTestUsable::Refusing().clear();
        CTestUsable::Busy().clear();
        Log().clear();
    }
    // An entity's set holding a usable compound of three kinds with the
    // compound's own parameters.
    CComponentUsableCompound& Make(const std::string& own)
    {
        // The compound's own keys come first and the block of its three kinds after them. The
        // order in that block is the order in which the tests expect the kinds to be asked and
        // used.
        defs = LoadDefSet(&manager, {"USABLE_COMPOUND:" + own + "\n" +
                                     ComponentsBlock("SUB_COMPONENTS", {"USABLE_DROP", "USABLE_ANIM", "USABLE_BUFF"})});
        set = std::make_unique<CComponentSet>(&entity, defs.get());
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. Creation, parameters and PostInit follow in the order a set
        // needs; the empty map means that no spawn parameters were given.
        EXPECT_TRUE(set->CreateComponents());
        set->ApplyParamsFromMap(CComponentParamsMap());
        EXPECT_TRUE(set->PostInitComponents());
        // Drops whatever was logged while setting up, so that a test counts only the calls it
        // makes itself.
        Log().clear();
        // Looked up by the family's base type, which finds the compound and not one of the kinds
        // inside it.
        return dynamic_cast<CComponentUsableCompound&>(*set->GetComponent(COMPONENT_USABLE));
    }

    // The order of these members matters, since they are destroyed from the last to the first: the
    // set goes before the definitions and the entity its components point to, and the registration
    // of the test class goes last.
    CScopedClasses classes;
    CArchetypeManager manager{nullptr, nullptr, nullptr, nullptr};
    CEntity entity;
    CEntity user;
    std::unique_ptr<CComponentDefSet> defs;
    std::unique_ptr<CComponentSet> set;
};

TEST_F(UsableCompound, AUseReachesEveryKindInOrderAndSpendsACharge)
{
    // With no cooldown the second use can follow at once, without an Update in between, so charges
    // are the only limit left.
    CComponentUsableCompound& usable = Make("*CHARGES 2\n*COOLDOWN 0\n*AUTO_USE 0");
    EXPECT_EQ(usable.GetMaxCharges(), 2);
    EXPECT_EQ(usable.GetChargesLeft(), 2);
    EXPECT_FALSE(usable.IsAutoUse());
    EXPECT_TRUE(usable.IsReady());

    ASSERT_TRUE(usable.Use(user.GetHandle()));
    EXPECT_EQ(Reached("use"), (std::vector<int>{COMPONENT_USABLE_DROP, COMPONENT_USABLE_ANIM, COMPONENT_USABLE_BUFF}));
    EXPECT_EQ(usable.GetChargesLeft(), 1);
    EXPECT_TRUE(usable.Use(user.GetHandle()));
    EXPECT_EQ(usable.GetChargesLeft(), 0);
    // Two charges went 2, 1, 0, and at zero the usable is no longer ready although nothing else
    // blocks it.
    EXPECT_FALSE(usable.IsReady());
    // Cleared so that the empty log below speaks for the third use alone. A refused use must reach
    // no kind and must not push the count below zero, where -1 would mean unlimited.
    Log().clear();
    EXPECT_FALSE(usable.Use(user.GetHandle()));
    EXPECT_TRUE(Reached("use").empty());
    EXPECT_EQ(usable.GetChargesLeft(), 0);
}

TEST_F(UsableCompound, UnlimitedChargesNeverRunOut)
{
    CComponentUsableCompound& usable = Make("*CHARGES -1\n*COOLDOWN 0");
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(usable.Use(user.GetHandle()));
    // The mark for unlimited must not be counted down: it is still -1 after five uses. Each use
    // reached three kinds, which gives the 15 entries.
    EXPECT_EQ(usable.GetChargesLeft(), -1);
    EXPECT_TRUE(usable.IsReady());
    EXPECT_EQ(Reached("use").size(), 15u);
}

TEST_F(UsableCompound, TheFirstRefusingKindStopsTheQuestionAndTheUse)
{
    CComponentUsableCompound& usable = Make("*CHARGES 3");
    // The second of the three refuses, so the log shows both sides: DROP was asked before it, and
    // BUFF after it no longer is.
    CTestUsable::Refusing().insert(COMPONENT_USABLE_ANIM);
    EXPECT_FALSE(usable.CanBeUsedBy(user.GetHandle()));
    EXPECT_EQ(Reached("asked"), (std::vector<int>{COMPONENT_USABLE_DROP, COMPONENT_USABLE_ANIM}));
    Log().clear();
    EXPECT_FALSE(usable.Use(user.GetHandle()));
    // All kinds are asked before the first is used. Otherwise DROP, which agrees, would already
    // have acted by the time ANIM refuses, and a half-done use would cost no charge.
    EXPECT_TRUE(Reached("use").empty());
    EXPECT_EQ(usable.GetChargesLeft(), 3);
}

TEST_F(UsableCompound, ALockedOrDisabledUsableRefusesAUse)
{
    CComponentUsableCompound& usable = Make("*CHARGES 3");
    usable.Lock();
    EXPECT_FALSE(usable.Use(user.GetHandle()));
    usable.Unlock();
    usable.SetEnabled(false);
    EXPECT_FALSE(usable.IsReady());
    EXPECT_FALSE(usable.Use(user.GetHandle()));
    EXPECT_TRUE(Reached("use").empty());
    // Neither refusal cost a charge. The use at the end succeeds, which shows that the lock and
    // the switch were the only obstacles and that both can be undone.
    EXPECT_EQ(usable.GetChargesLeft(), 3);
    usable.SetEnabled(true);
    EXPECT_TRUE(usable.Use(user.GetHandle()));
}

TEST_F(UsableCompound, ATimedUseKeepsTheUserAndHappensWhenItsTimeIsUp)
{
    CComponentUsableCompound& usable = Make("*USE_TIME 1.0");
    // True here means that the use was accepted, not that it has happened; the kinds are reached
    // only once the time has run out in Update.
    ASSERT_TRUE(usable.Use(user.GetHandle()));
    EXPECT_TRUE(Reached("use").empty());
    EXPECT_TRUE(usable.IsInUse(false));
    // The argument true leaves the waiting user out and asks only about busy kinds, none of which
    // is busy here. The next test shows the other half, where a busy kind counts for both
    // arguments.
    EXPECT_FALSE(usable.IsInUse(true));
    usable.Update(0.6f);
    EXPECT_TRUE(Reached("use").empty());
    // The steps add up: 0.6 is short of the 1.0 second, 1.2 is past it. The use then happens once
    // for each of the three kinds and the user is let go.
    usable.Update(0.6f);
    EXPECT_EQ(Reached("use").size(), 3u);
    EXPECT_FALSE(usable.IsInUse(false));
    // No *CHARGES key was given, so the usable had a single charge, and it is spent when the use
    // completes.
    EXPECT_EQ(usable.GetChargesLeft(), 0);
}

TEST_F(UsableCompound, AnyBusyKindKeepsTheUsableInUse)
{
    CComponentUsableCompound& usable = Make("");
    EXPECT_FALSE(usable.IsInUse(false));
    // The last kind in the block is chosen, so the answer is right only if the search does not
    // stop at the first kinds, which are free.
    CTestUsable::Busy().insert(COMPONENT_USABLE_BUFF);
    EXPECT_TRUE(usable.IsInUse(false));
    EXPECT_TRUE(usable.IsInUse(true));
}

TEST_F(UsableCompound, SpawnParametersSetTheChargesAndTheCooldown)
{
    CComponentUsableCompound& usable = Make("*CHARGES 2");
    ASSERT_TRUE(usable.Use(user.GetHandle()));
    // Empty parameters must not reset anything: after one use of two, the count stays 1 and does
    // not go back to 2.
    usable.ApplyParams(CComponentParams());
    EXPECT_EQ(usable.GetChargesLeft(), 1) << "nothing given, nothing changed";
    CComponentParams params;
    params.SetInt("CHARGES", 4);
    params.SetFloat("COOLDOWN", 0.0f);
    usable.ApplyParams(params);
    // A given CHARGES sets both the maximum and what is left. The old remainder of 1 is replaced
    // and not added, so the result is 4 and not 5.
    EXPECT_EQ(usable.GetChargesLeft(), 4);
    EXPECT_EQ(usable.GetMaxCharges(), 4);
}

// The same entity and definitions, over the brain family.
class BrainCompound : public UsableCompound {};

TEST_F(BrainCompound, TheCompoundAndItsSubBrainsEachOwnASpecialState)
{
    // Builds its own set instead of calling Make, which is tied to the usable kinds. BRAIN is not
    // among the types given to the test class, so the real brain class is created inside the
    // compound.
    defs = LoadDefSet(&manager, {"BRAIN_COMPOUND:\n" + ComponentsBlock("SUB_COMPONENTS", {"BRAIN"})});
    set = std::make_unique<CComponentSet>(&entity, defs.get());
    ASSERT_TRUE(set->CreateComponents());
    auto* compound = dynamic_cast<CComponentBrainCompound*>(set->GetComponent(COMPONENT_BRAIN));
    ASSERT_NE(compound, nullptr);
    EXPECT_NE(compound->GetSpecialState(), nullptr);
    // The sub brain is reached through the compound, because the outer set finds only the compound
    // under COMPONENT_BRAIN. Its state must exist too, which shows that creating the compound also
    // initialised the brain inside it.
    const auto* inner = dynamic_cast<const CComponentBrain*>(compound->GetSubComponents()->GetComponents().at(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner->GetSpecialState(), nullptr);
}

} // namespace
