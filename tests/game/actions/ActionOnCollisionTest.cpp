// The action-on-collision component on a server world with the game's
// physics, stats and health; contacts are handed to it as the physics
// wrapper reports them.

#include "game/actions/ComponentActionOnCollision.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicContact.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Records the unlocks the world hands to the server.
class CUnlockServer : public TestSupport::CRecordingWorldServer {
public:
    // Stores one tuple per call, so a test can check how many unlocks were posted as well as their
    // arguments.
    bool PostGodUnlock(std::uint8_t god, bool first, bool second) override
    {
        unlocks.emplace_back(god, first, second);
        return true;
    }
    // Each tuple holds god, first and second in the order of the parameters; comparisons must keep
    // that order.
    std::vector<std::tuple<std::uint8_t, bool, bool>> unlocks;
};

// No contact here comes from moving bodies. Touch hands one straight to the component, NextStep
// advances that component alone, and Tick runs the world, after which destroyed entities lose
// their handles.
class ActionOnCollisionTest : public DamageTest::DamageWorld {
protected:
    ActionOnCollisionTest()
    {
        // Level prices and gold are read from the game's own pickups and inventories.
        UseGameClasses(COMPONENT_PICKUP);
        UseGameClasses(COMPONENT_INVENTORY);
    }
    void SetUp() override
    {
        // Assigned before the base SetUp runs, so that the setting is in place while the base
        // builds the world. The well test depends on the avatar having an inventory.
        avatarComponents = R"({ *COMPONENT "INVENTORY" })";
        DamageWorld::SetUp();
        CGameInfo* info = world.GetArchetypeManager()->GetGameInfo();
        info->AddBuff("ACT_TEST_BUFF");
        // OTHER_GOD goes in first so that ACT_GOD is not at index 0. The altar test expects god 1,
        // which a value left at zero could not match.
        info->AddGod("OTHER_GOD");
        info->AddGod("ACT_GOD");
        // The totem's buff list was read before its buff was known: read again.
        const std::string totem = "Archetypes/Actions/BuffTotem.def";
        // The text is read completely before Rewrite replaces the file. The contents stay the
        // same; writing them again is what makes the reload pick the file up.
        std::ifstream file(DataPath(totem));
        std::stringstream text;
        text << file.rdbuf();
        Rewrite(totem, text.str());
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // totem whose buff is unresolved.
        ASSERT_TRUE(world.ReloadChangedArchetypes());
    }

    // The handle must still lead to an entity, because it is dereferenced unchecked. Read the
    // component before the Tick that removes the entity.
    static CComponentActionOnCollision* Reaction(const CHandle<CEntity>& entity)
    {
        return dynamic_cast<CComponentActionOnCollision*>(entity.Get()->GetComponent(COMPONENT_ACTION_ON_COLLISION));
    }
    // Gives null for an empty handle or an entity without physics, which lets Touch report a
    // contact with something that is no entity.
    static CPhysicBody* BodyOf(const CHandle<CEntity>& entity)
    {
        auto* physic = entity.Get() ? dynamic_cast<CComponentPhysic*>(entity.Get()->GetComponent(COMPONENT_PHYSIC))
                                    : nullptr;
        return physic ? physic->GetBody() : nullptr;
    }
    // A contact of the entity's main body with the other.
    static void Touch(const CHandle<CEntity>& self, const CHandle<CEntity>& other, std::int32_t group = -1,
                      bool sensor = false)
    {
        // An explicit group wins, otherwise the other entity's own group is used, and 0 when there
        // is no entity. Touch(grenade, {}, COLLISION_GROUP_STATIC_GROUND) is thus a contact with
        // bare ground.
        const std::int32_t otherGroup = group >= 0 ? group : (other.Get() ? other.Get()->GetCollisionGroup() : 0);
        Reaction(self)->OnCollision(
            SPhysicContactEx(other, BodyOf(other), BodyOf(self), otherGroup, sensor, {}, {}, false, {}));
    }
    // Tries every id below 0xFFFF and leaves out entities already marked for destruction. The
    // strict bound matters: a 16-bit id could never exceed 0xFFFF, so an inclusive one would loop
    // forever.
    std::size_t Count(const std::string& name)
    {
        std::size_t n = 0;
        for (std::uint16_t id = 0; id < 0xFFFF; ++id) {
            const CHandle<CEntity> found = Entities().GetEntityById(id);
            if (found.Get() && found.Get()->GetName() == name && !Entities().IsPendingDestruction(id))
                ++n;
        }
        return n;
    }
    // Compares z only, within 1e-4, and unlike Count it includes entities that are pending
    // destruction.
    std::size_t CountAt(const std::string& name, float z)
    {
        std::size_t n = 0;
        for (std::uint16_t id = 0; id < 0xFFFF; ++id) {
            const CHandle<CEntity> found = Entities().GetEntityById(id);
            if (found.Get() && found.Get()->GetName() == name && std::abs(found.Get()->GetPosition().z - z) < 1e-4f)
                ++n;
        }
        return n;
    }
    CHandle<CEntity> Avatar(std::uint32_t slot) { return world.GetPlayerManager()->GetPlayerInSlot(slot)->GetEntityHandle(); }
    static CComponentInventory* Inventory(const CHandle<CEntity>& entity)
    {
        return dynamic_cast<CComponentInventory*>(entity.Get()->GetComponent(COMPONENT_INVENTORY));
    }
    // The flags of the old step are cleared before time advances, so the next Touch counts as a
    // contact in a new step. Other components and the world's own clock stand still.
    void NextStep(const CHandle<CEntity>& entity, float dt = kTick)
    {
        Reaction(entity)->ClearFrameState();
        Reaction(entity)->Update(dt);
    }
};

TEST_F(ActionOnCollisionTest, ADestroyingBoltTouchingTwoBodiesDiesOnce)
{
    const CHandle<CEntity> bolt = Spawn("ACT_DESTROY_BOLT", {});
    const CHandle<CEntity> first = Victim("DMG_VICTIM", {0.0f, 0.0f, 3.0f});
    const CHandle<CEntity> second = Victim("DMG_VICTIM", {0.0f, 0.0f, -3.0f});
    // Both contacts fall in the same step, with no NextStep between them, so the second reaches a
    // bolt that is already destroyed and must add no event or marker.
    Touch(bolt, first);
    Touch(bolt, second);
    EXPECT_TRUE(Reaction(bolt)->IsDestroyed());
    EXPECT_EQ(world.Events(WORLD_EVENT_ENTITY_DEAD).size(), 1u);
    EXPECT_EQ(EventsOf(bolt, ENTITY_EVENT_DEAD).size(), 1u);
    EXPECT_EQ(Count("ACT_MARKER"), 1u);
    // Destruction is deferred: the handle stays usable for the checks above and becomes invalid
    // only with this tick.
    Tick();
    EXPECT_FALSE(bolt.IsValid());
}

TEST_F(ActionOnCollisionTest, AnImpactNearTheCreationPointHappensThere)
{
    struct SCase {
        float z;         // where the bolt is when it hits
        float expectedZ; // where its effects go
    };
    // Within 1.0666667 of the start the start is used; further on, half the
    // last step back (the previous position is the start after a teleport).
    const SCase cases[] = {{1.0f, 0.0f}, {1.06f, 0.0f}, {2.0f, 2.0f}};
    for (const SCase& c : cases) {
        const CHandle<CEntity> bolt = Spawn("ACT_DESTROY_BOLT", {});
        bolt.Get()->Teleport({0.0f, 0.0f, c.z});
        const CHandle<CEntity> victim = Victim("DMG_VICTIM", {0.0f, 0.0f, 5.0f});
        Touch(bolt, victim);
        EXPECT_EQ(CountAt("ACT_MARKER", c.expectedZ), 1u) << c.z;
        Tick();
        // Markers must go before the next case: the first two both expect exactly one at z 0, and
        // a leftover would make it two.
        for (std::uint16_t id = 0; id < 0xFFFF; ++id) {
            const CHandle<CEntity> found = Entities().GetEntityById(id);
            if (found.Get() && found.Get()->GetName() == "ACT_MARKER")
                Entities().DestroyEntityByHandle(found, false, false);
        }
        Entities().DestroyEntityByHandle(victim, false, false);
        Tick();
    }
}

TEST_F(ActionOnCollisionTest, LandingIgnoresWallsProjectilesAndEarlyContacts)
{
    const CHandle<CEntity> grenade = Spawn("ACT_LANDING_BOLT", {});
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", {0.0f, 0.0f, 3.0f});
    Touch(grenade, victim);
    EXPECT_FALSE(Reaction(grenade)->IsDestroyed()) << "before the delay";
    // Sixteen steps take the grenade past its delay, so the refusals below are due to the
    // collision group and not to the time.
    for (int i = 0; i < 16; ++i)
        NextStep(grenade);
    for (const std::int32_t group : {COLLISION_GROUP_STATIC_WALL, COLLISION_GROUP_PROJECTILES}) {
        Touch(grenade, {}, group);
        NextStep(grenade);
        EXPECT_FALSE(Reaction(grenade)->IsDestroyed()) << group;
    }
    // The same empty handle as in the loop, now with the ground group: the group alone decides
    // that this is a landing.
    Touch(grenade, {}, COLLISION_GROUP_STATIC_GROUND);
    EXPECT_TRUE(Reaction(grenade)->IsDestroyed());
}

TEST_F(ActionOnCollisionTest, BuffSparesItsOwnTeam)
{
    const CHandle<CEntity> totem = Spawn("ACT_BUFF_TOTEM", {});
    const CHandle<CEntity> friendOfIt = Spawn("ACT_BUFFABLE", {0.0f, 0.0f, 3.0f});
    const CHandle<CEntity> hero = Hero(0, {0.0f, 0.0f, -3.0f});
    // Spawned directly to choose the team: the foe takes the hero's team, while the totem and its
    // friend share the one that Spawn gives.
    const CHandle<CEntity> foe = Entities().SpawnEntity(hero.Get()->GetTeam(), "ACT_BUFFABLE", {3.0f, 0.0f, 0.0f}, {},
                                                        {}, -1, CComponentParamsMap(), 0, false, 0, 0);
    ASSERT_TRUE(foe.IsValid());
    Touch(totem, friendOfIt);
    EXPECT_TRUE(Reaction(totem)->GetAffectedEntities().empty());
    // The hero has no BUFFS: nothing recorded, and every contact is still looked at.
    Touch(totem, hero);
    EXPECT_FALSE(Reaction(totem)->IsHandledThisStep());
    EXPECT_TRUE(Reaction(totem)->GetAffectedEntities().empty());
    // Still the same step as the two contacts before it. It is recorded only because those did not
    // mark the step as handled.
    Touch(totem, foe);
    ASSERT_EQ(Reaction(totem)->GetAffectedEntities().size(), 1u);
    EXPECT_EQ(Reaction(totem)->GetAffectedEntities()[0], foe);
}

TEST_F(ActionOnCollisionTest, SellingPaysHalfTheLevelPriceCappedAtTwenty)
{
    const CHandle<CEntity> spot = Spawn("ACT_SELL_SPOT", {});
    const std::pair<const char*, std::size_t> cases[] = {{"ACT_ITEM_CHEAP", 3}, {"ACT_ITEM_DEAR", 20}};
    for (const auto& [item, coins] : cases) {
        // Coins from the previous item are still in the world, so the payout is measured as a
        // difference.
        const std::size_t before = Count("GOLD_WELL");
        const CHandle<CEntity> sold = Spawn(item, {0.0f, 0.0f, 2.0f});
        Touch(spot, sold);
        EXPECT_EQ(Count("GOLD_WELL") - before, coins) << item;
        Tick();
        EXPECT_FALSE(sold.IsValid()) << item;
    }
}

TEST_F(ActionOnCollisionTest, AWellTakesOneCoinPerTwoSecondsAndNoneFromTheGoldless)
{
    const CHandle<CEntity> well = Spawn("ACT_WELL", {});
    const CHandle<CEntity> avatar = Avatar(0);
    ASSERT_NE(Inventory(avatar), nullptr);
    ASSERT_TRUE(avatar.Get()->IsPlayer());
    // With no gold the well must not take a coin, and must not start a cooldown that would block
    // the paying contact below.
    Inventory(avatar)->SetGold(0);
    Touch(well, avatar);
    EXPECT_EQ(Count("GOLD_DUMMY"), 0u);
    EXPECT_FLOAT_EQ(Reaction(well)->GetCooldown(), 0.0f) << "no cooldown without a coin";

    Inventory(avatar)->SetGold(5);
    NextStep(well);
    Touch(well, avatar);
    EXPECT_EQ(Count("GOLD_DUMMY"), 1u);
    EXPECT_EQ(Inventory(avatar)->GetGold(), 4u);
    EXPECT_FLOAT_EQ(Reaction(well)->GetCooldown(), 2.0f);
    // One of the two seconds has passed, so this contact is refused and the gold stays at 4. The
    // second NextStep of 1.0 brings the cooldown to 0 and the next coin is taken.
    NextStep(well, 1.0f);
    Touch(well, avatar);
    EXPECT_EQ(Count("GOLD_DUMMY"), 1u);
    EXPECT_EQ(Inventory(avatar)->GetGold(), 4u);
    NextStep(well, 1.0f);
    Touch(well, avatar);
    EXPECT_EQ(Count("GOLD_DUMMY"), 2u);
    EXPECT_EQ(Inventory(avatar)->GetGold(), 3u);

    // A player without an inventory always has a coin to give.
    const CHandle<CEntity> hero = Hero(1, {0.0f, 0.0f, 2.0f});
    // Waits out the cooldown started by the second coin; otherwise the hero's contact would be
    // refused for that reason.
    NextStep(well, 2.0f);
    Touch(well, hero);
    EXPECT_EQ(Count("GOLD_DUMMY"), 3u);
}

TEST_F(ActionOnCollisionTest, AWellSwitchesOffAfterTenCoins)
{
    const CHandle<CEntity> well = Spawn("ACT_WELL", {});
    for (int i = 0; i < 10; ++i) {
        // Here the well is fed by coin entities and not by a player. Each contact uses up its
        // coin, so every pass needs a new one.
        const CHandle<CEntity> coin = Spawn("GOLD_DUMMY", {0.0f, 3.0f, 0.0f});
        Touch(well, coin);
        NextStep(well);
        Tick();
        EXPECT_FALSE(coin.IsValid());
    }
    EXPECT_EQ(Reaction(well)->GetCoinsReceived(), 10u);
    EXPECT_FALSE(well.Get()->IsActive());
}

TEST_F(ActionOnCollisionTest, EnableGodPostsOneUnlockAndIgnoresPlayers)
{
    CUnlockServer unlocks;
    world.SetServer(&unlocks);
    const CHandle<CEntity> altar = Spawn("ACT_GOD_ALTAR", {});
    const CHandle<CEntity> hero = Hero(0, {0.0f, 0.0f, 2.0f});
    // The ignored player must not use up the altar either: the next contact still has to post its
    // unlock.
    Touch(altar, hero);
    EXPECT_TRUE(unlocks.unlocks.empty());

    const CHandle<CEntity> other = Victim("DMG_VICTIM", {0.0f, 0.0f, -2.0f});
    Touch(altar, other);
    // The repeated contact comes in a new step, so it is the altar itself that remembers its
    // unlock, not the handling of contacts within one step.
    NextStep(altar);
    Touch(altar, other);
    ASSERT_EQ(unlocks.unlocks.size(), 1u);
    EXPECT_EQ(unlocks.unlocks[0], std::make_tuple(std::uint8_t{1}, true, true));
    EXPECT_EQ(EventsOf(other, ENTITY_EVENT_GOD_UNLOCKED).size(), 1u);
    // The local recorder is destroyed at the end of this body, so the world gets the fixture's
    // server back before teardown.
    world.SetServer(server.get());
}

} // namespace
