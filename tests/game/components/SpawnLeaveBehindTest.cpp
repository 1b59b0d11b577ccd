// What entities leave behind when they are destroyed, die or are made, on a
// world with the game's own spawn, physics, stats and health classes and a
// drop table written by the test.

#include "core/math/MathUtils.h"
#include "game/components/ComponentSpawnOnDeath.h"
#include "game/components/ComponentSpawnOnDestroy.h"
#include "game/components/interaction/ComponentSpawnOnCreate.h"
#include "game/rules/DropManagerDef.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace DamageTest;

namespace {

// Fixture for entities that spawn others. A test writes an archetype with Load, acquires it, makes
// an entity of it, then destroys it or sends it an event and counts the result with Live. The drop
// table holds a single coin, which makes every gold drop predictable.
class SpawnLeaveBehindTest : public DamageWorld {
protected:
    // The game's own classes, before the fixture puts test classes in.
    SpawnLeaveBehindTest()
    {
        // A fixture's constructor runs before its SetUp, so the classes registered at this point
        // can be kept and put back once the base SetUp has replaced them.
        for (const EComponentType type : kSpawnTypes) {
            ownDefs.push_back(GetComponentDefConstructor(type));
            ownClasses.push_back(GetComponentConstructor(type));
        }
    }
    void SetUp() override
    {
        DamageWorld::SetUp();
        // This has to come after the base SetUp, which would otherwise replace these classes
        // again, and before the first Load, since definitions are built with whatever class is
        // registered at that time. The three lists share the index of kSpawnTypes.
        for (std::size_t i = 0; i < std::size(kSpawnTypes); ++i) {
            spawnDefs.push_back(std::make_unique<ComponentTest::CScopedDefClass>(kSpawnTypes[i], ownDefs[i]));
            spawnClasses.push_back(std::make_unique<ComponentTest::CScopedComponentClass>(kSpawnTypes[i], ownClasses[i]));
        }
        // The pieces: a coin the table drops, a shard with a speed, a
        // client-only spark, and a plain rock.
        Load("SP_COIN", "{ *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"SPHERE\" *RADIUS 0.2 } }");
        // The speed of 3 is what the throwing tests expect to see in the velocity. The STATS
        // component also gives inherited damage a place to go.
        Load("SP_SHARD", "{ *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"SPHERE\" *RADIUS 0.2 *GRAVITY_MOD 0 } }\n"
                         "{ *COMPONENT \"STATS\" *PARAMS { *MOVEMENT_SPEED 3 } }");
        Load("SP_ROCK", "{ *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"SPHERE\" *RADIUS 0.2 } }");
        Load("SP_SPARK", "{ *COMPONENT \"LIFE_TIME\" }");
        // With one entry in the table a GOLD roll can yield nothing but SP_COIN, so tests may
        // count coins without steering the random generator. The coin's archetype is loaded before
        // the table that names it.
        Rewrite(CDropManagerDef::kFile, "{ *TYPE \"GOLD\" *ENTRIES { { *ARCHETYPE \"SP_COIN\" *WEIGHT 1 } } }\n");
        ASSERT_TRUE(world.GetDropDefs()->Load(world.GetArchetypeManager()));
    }
    void TearDown() override
    {
        // The acquired archetypes are released while the world and its manager still exist. The
        // scoped classes are let go last, after the base has taken the world down, so that nothing
        // is dismantled with the wrong class registered.
        for (const std::string& name : acquired)
            world.GetArchetypeManager()->ReleaseArchetypeByName(name);
        DamageWorld::TearDown();
        spawnClasses.clear();
        spawnDefs.clear();
    }

    // An archetype of the test, loaded and acquired; the components are
    // the text of its COMPONENTS block.
    void Load(const std::string& name, const std::string& components, const std::string& extra = "")
    {
        // The definition is written as a file and read back through the normal loader. The extra
        // text lands ahead of the COMPONENTS block and so sets keys of the archetype itself, such
        // as REGISTER_ONLY_CHILDREN.
        Rewrite("Archetypes/Spawn/" + name + ".def", "*NAME \"" + name +
                                                         "\" *ENTITY_PROFILE \"DYNAMIC_SMALL\" "
                                                         "*DEFAULT_ENTITY_TEAM \"ENEMIES\" " +
                                                         extra + "\n*COMPONENTS\n{\n" + components + "\n}\n");
        CArchetypeManager* archetypes = world.GetArchetypeManager();
        CArchetype* archetype = archetypes->LoadArchetypeFile(("Archetypes/Spawn/" + name + ".def").c_str());
        ASSERT_NE(archetype, nullptr) << name;
        ASSERT_TRUE(archetype->ResolveBase());
    }
    // Kept apart from Load so that a test can look at acquire counts before and after. What an
    // archetype leaves behind is acquired through its definition and needs no call of its own. A
    // name is recorded after success, which gives TearDown exactly one release for one acquire.
    void Acquire(const std::string& name)
    {
        ASSERT_TRUE(world.GetArchetypeManager()->AcquireArchetypeByName(name)) << name;
        acquired.push_back(name);
    }
    CHandle<CEntity> Make(const std::string& name, const CVector3& at = {}, const CHandle<CEntity>& parent = {},
                          const CComponentParamsMap& params = {})
    {
        return Entities().SpawnEntityWithDefaultTeam(name, at, {}, parent, -1, params, 0, false, 0, 0);
    }
    // The live entities of an archetype, in id order.
    std::vector<CEntity*> Live(const std::string& name)
    {
        std::vector<CEntity*> found;
        // The loop covers all 65536 values of a 16-bit id. The counter is wider than the id
        // because a 16-bit one would wrap from 65535 to 0 and the loop would not end.
        for (std::uint32_t id = 0; id < 0x10000; ++id) {
            CEntity* entity = Entities().GetEntityById(static_cast<std::uint16_t>(id)).Get();
            // Entities waiting for destruction are left out, so a count is right straight after
            // Destroy, without a flush.
            if (entity && entity->GetName() == name && !Entities().IsPendingDestruction(entity->GetId()))
                found.push_back(entity);
        }
        return found;
    }
    // The entity is only queued for removal: what it leaves behind exists when this returns, while
    // its own handle still resolves until the next flush. Several tests compare parents and teams
    // with the destroyed entity in that interval.
    void Destroy(const CHandle<CEntity>& entity, bool noDrops)
    {
        ASSERT_NE(entity.Get(), nullptr);
        Entities().DestroyEntity(entity.Get(), false, noDrops);
    }

    // COMPONENT_LIFE_TIME is in the list for SP_SPARK, which has no other component.
    static constexpr EComponentType kSpawnTypes[] = {COMPONENT_SPAWN_ON_DESTROY, COMPONENT_SPAWN_ON_DEATH,
                                                     COMPONENT_SPAWN_ON_CREATE, COMPONENT_LIFE_TIME};
    // Filled in the constructor, in the order of kSpawnTypes; SetUp pairs them with the types by
    // index.
    std::vector<FComponentDefConstructor> ownDefs;
    std::vector<FComponentConstructor> ownClasses;
    std::vector<std::unique_ptr<ComponentTest::CScopedDefClass>> spawnDefs;
    std::vector<std::unique_ptr<ComponentTest::CScopedComponentClass>> spawnClasses;
    // One entry for each successful Acquire, so a name acquired twice would be released twice.
    std::vector<std::string> acquired;
};

TEST_F(SpawnLeaveBehindTest, ACrateWithoutKeysDropsThroughTheTableUnlessDropsAreOff)
{
    Load("SP_CRATE", "{ *COMPONENT \"SPAWN_ON_DESTROY\" }");
    const auto* def = dynamic_cast<const CComponentSpawnOnDestroyDef*>(
        world.GetArchetypeManager()->FindArchetype("SP_CRATE")->GetComponentDef(COMPONENT_SPAWN_ON_DESTROY));
    ASSERT_NE(def, nullptr);
    // 254 is binary 11111110: a component with no keys at all has drop types 1 to 7 switched on
    // and bit 0 off.
    EXPECT_EQ(def->GetDropTypeMask(), 254u);
    // Measured first because the loaded table may already hold the coin; what matters is the one
    // acquisition the crate adds.
    const std::uint32_t coinsHeld = world.GetArchetypeManager()->FindArchetype("SP_COIN")->GetAcquireCount();
    Acquire("SP_CRATE");
    // The crate holds what its drop types may leave.
    EXPECT_EQ(world.GetArchetypeManager()->FindArchetype("SP_COIN")->GetAcquireCount(), coinsHeld + 1);

    Destroy(Make("SP_CRATE", CVector3(2.0f, 0.0f, 3.0f)), false);
    const std::vector<CEntity*> coins = Live("SP_COIN");
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_FLOAT_EQ(coins[0]->GetPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(coins[0]->GetPosition().z, 3.0f);
    // A coin out of the table is thrown up at 10. The forced coin in a later test comes up at 5,
    // which is how the two paths are told apart.
    EXPECT_NEAR(coins[0]->GetVelocity().y, 10.0f, 1e-4f);

    // The one coin still counted is the first crate's, which has not been removed.
    Destroy(Make("SP_CRATE"), true);
    EXPECT_EQ(Live("SP_COIN").size(), 1u) << "no drops with the flag";
}

TEST_F(SpawnLeaveBehindTest, AcquisitionStopsAtTheFirstFailureAndTheReleaseBalances)
{
    // The unknown name stands between two good ones and ahead of the drop group, so the counts
    // show how far the acquisition got: the rock before it is taken, the shard and the coin after
    // it are not.
    Load("SP_BROKEN", "{ *COMPONENT \"SPAWN_ON_DESTROY\" *PARAMS { *ARCHETYPES { { *NAME \"SP_ROCK\" } "
                      "{ *NAME \"SP_NOBODY\" } { *NAME \"SP_SHARD\" } } *DROP_GROUP { { *DROP_TYPE \"GOLD\" } } } }");
    CArchetypeManager* archetypes = world.GetArchetypeManager();
    auto count = [&](const char* name) { return archetypes->FindArchetype(name)->GetAcquireCount(); };
    const std::uint32_t rocks = count("SP_ROCK");
    const std::uint32_t shards = count("SP_SHARD");
    const std::uint32_t coins = count("SP_COIN");
    // The definition is called directly, which leaves the half-finished acquisition in place to be
    // inspected before the release.
    IComponentDef* def = archetypes->FindArchetype("SP_BROKEN")->GetComponentDef(COMPONENT_SPAWN_ON_DESTROY);
    ASSERT_NE(def, nullptr);
    EXPECT_FALSE(def->AcquireCounted());
    EXPECT_EQ(count("SP_ROCK"), rocks + 1);
    EXPECT_EQ(count("SP_SHARD"), shards) << "nothing after the unknown name";
    EXPECT_EQ(count("SP_COIN"), coins);
    // The release must give back just the rock. Releasing the whole list would push the shard and
    // coin counts below where they started.
    def->ReleaseCounted();
    EXPECT_EQ(count("SP_ROCK"), rocks);
    EXPECT_EQ(count("SP_SHARD"), shards);
    EXPECT_EQ(count("SP_COIN"), coins);
}

TEST_F(SpawnLeaveBehindTest, TheNoDropsFlagKeepsTheArchetypeAndTheEntries)
{
    // One of each kind of spawn: a single archetype, an entry with a number, a client-only entry
    // and a drop group. The flag is expected to hold back just the last.
    Load("SP_BARREL", "{ *COMPONENT \"SPAWN_ON_DESTROY\" *PARAMS { *ARCHETYPE \"SP_ROCK\" "
                      "*ARCHETYPES { { *NAME \"SP_SHARD\" *NUM 2 } { *NAME \"SP_SPARK\" } } "
                      "*DROP_GROUP { { *DROP_TYPE \"GOLD\" } } } }");
    Acquire("SP_BARREL");
    for (const bool noDrops : {true, false}) {
        SCOPED_TRACE(noDrops);
        // Counts are taken anew each round because the rocks and coins of the previous round stay
        // alive. A barrel adds 1 rock and 2 shards in both rounds, and 1 coin in the second.
        const std::size_t rocks = Live("SP_ROCK").size();
        const std::size_t shards = Live("SP_SHARD").size();
        const std::size_t coins = Live("SP_COIN").size();
        const CHandle<CEntity> barrel = Make("SP_BARREL", CVector3(-4.0f, 0.0f, 0.0f));
        Destroy(barrel, noDrops);
        EXPECT_EQ(Live("SP_ROCK").size(), rocks + 1);
        EXPECT_EQ(Live("SP_SHARD").size(), shards + 2);
        EXPECT_EQ(Live("SP_COIN").size(), coins + (noDrops ? 0 : 1));
        // A client-only archetype is left to the clients.
        EXPECT_TRUE(Live("SP_SPARK").empty());
        for (CEntity* shard : Live("SP_SHARD")) {
            // Read before the flush below, while the destroyed barrel can still be reached through
            // its handle.
            EXPECT_EQ(shard->GetParentHandle().Get(), barrel.Get()) << "its own spawns without a parent";
            EXPECT_EQ(shard->GetTeam(), barrel.Get()->GetTeam());
        }
        Entities().FlushPendingDestructions();
        // The shards are cleared between rounds, so the parent check above does not meet shards of
        // an earlier barrel.
        for (CEntity* shard : Live("SP_SHARD"))
            Entities().DestroyEntity(shard, false, false);
        Entities().FlushPendingDestructions();
    }
}

TEST_F(SpawnLeaveBehindTest, EntriesInAnglesAreThrownEvenlyAroundFromHalfAStep)
{
    // The directions are shared out over the sum of the entries' numbers: 2 + 1 = 3 pieces, 360 /
    // 3 = 120 degrees apart, starting at half a step. That gives 60, 180 and 300 degrees.
    Load("SP_STAR", "{ *COMPONENT \"SPAWN_ON_DESTROY\" *PARAMS { *SPAWN_IN_ANGLES 1 "
                    "*ARCHETYPES { { *NAME \"SP_SHARD\" *NUM 2 *RANDOM_OFFSET 1 } { *NAME \"SP_ROCK\" *NUM 1 } } } }");
    Acquire("SP_STAR");
    const CVector3 at(1.0f, 0.0f, -2.0f);
    Destroy(Make("SP_STAR", at), false);
    std::vector<CEntity*> thrown = Live("SP_SHARD");
    const std::vector<CEntity*> rocks = Live("SP_ROCK");
    ASSERT_EQ(thrown.size(), 2u);
    ASSERT_EQ(rocks.size(), 1u);
    // Appending the rock restores the order of the entries, which is the order in which the angles
    // are handed out.
    thrown.push_back(rocks[0]);
    const float degrees[] = {60.0f, 180.0f, 300.0f};
    // The throw takes its speed from the piece's movement speed, and a piece without stats gets 1.
    const float speeds[] = {3.0f, 3.0f, 1.0f}; // the rock has no stats
    for (std::size_t i = 0; i < thrown.size(); ++i) {
        SCOPED_TRACE(i);
        // Angles run from +z towards +x, hence sine for x and cosine for z. At 60 degrees the
        // first shard lies at about (0.87, 0.5) from the star and flies at 3 times that, (2.6,
        // 1.5).
        const float angle = degrees[i] * PI / 180.0f;
        const CVector3 d = thrown[i]->GetPosition() - at;
        // One unit out, the random offset not used.
        EXPECT_NEAR(d.x, std::sin(angle), 1e-4f);
        EXPECT_NEAR(d.z, std::cos(angle), 1e-4f);
        const CVector3 v = thrown[i]->GetVelocity();
        EXPECT_NEAR(v.x, std::sin(angle) * speeds[i], 1e-3f);
        EXPECT_NEAR(v.z, std::cos(angle) * speeds[i], 1e-3f);
    }
}

TEST_F(SpawnLeaveBehindTest, ACoolSpawnThrowsUpwardsByItsForce)
{
    // At a force of 0.5 the upward speed must fall between 6 and 7 and either sideways part within
    // 3.5 of zero. The values are drawn, so twelve shards are checked against the limits and not
    // against fixed numbers.
    Load("SP_FOUNTAIN", "{ *COMPONENT \"SPAWN_ON_DESTROY\" *PARAMS { "
                        "*ARCHETYPES { { *NAME \"SP_SHARD\" *NUM 12 *SPAWN_COOL 1 *SPAWN_COOL_FORCE 0.5 } } } }");
    Acquire("SP_FOUNTAIN");
    Destroy(Make("SP_FOUNTAIN"), false);
    const std::vector<CEntity*> shards = Live("SP_SHARD");
    ASSERT_EQ(shards.size(), 12u);
    // Zero sideways speed would also satisfy the limits, so at least one shard has to show a real
    // sideways throw.
    bool sideways = false;
    for (const CEntity* shard : shards) {
        const CVector3 v = shard->GetVelocity();
        EXPECT_GE(v.y, 6.0f - 1e-4f);
        EXPECT_LE(v.y, 7.0f + 1e-4f);
        EXPECT_LE(std::fabs(v.x), 3.5f + 1e-4f);
        EXPECT_LE(std::fabs(v.z), 3.5f + 1e-4f);
        sideways = sideways || std::fabs(v.x) > 0.01f;
    }
    EXPECT_TRUE(sideways) << "the sideways throw is drawn";
}

TEST_F(SpawnLeaveBehindTest, AForcedArchetypeReplacesEverySpawnAndDrop)
{
    Load("SP_FORCED", "{ *COMPONENT \"SPAWN_ON_DESTROY\" *PARAMS { *ARCHETYPE \"SP_ROCK\" "
                      "*ARCHETYPES { { *NAME \"SP_SHARD\" } } *DROP_GROUP { { *DROP_TYPE \"GOLD\" } } } }");
    Acquire("SP_FORCED");
    // The forced name comes with the spawn parameters and not from the definition, so the test
    // holds that archetype itself.
    Acquire("SP_COIN");
    struct SCase {
        const char* forced;
        std::size_t coins;
    };
    // The forced coin comes up at 5, not through the table; an empty name leaves nothing.
    for (const SCase& c : {SCase{"SP_COIN", 1}, SCase{"", 0}}) {
        SCOPED_TRACE(c.forced);
        CComponentParamsMap params;
        params.AddParams(COMPONENT_SPAWN_ON_DESTROY).SetCString("FORCED_ARCHETYPE", c.forced);
        // The coin of the first case is still alive in the second, which therefore expects 1 + 0
        // coins.
        const std::size_t before = Live("SP_COIN").size();
        Destroy(Make("SP_FORCED", {}, {}, params), false);
        EXPECT_TRUE(Live("SP_ROCK").empty());
        EXPECT_TRUE(Live("SP_SHARD").empty());
        const std::vector<CEntity*> coins = Live("SP_COIN");
        ASSERT_EQ(coins.size(), before + c.coins);
        if (c.coins) {
            EXPECT_NEAR(coins.back()->GetVelocity().y, 5.0f, 1e-4f);
            // The forced spawn has team 0, unlike ordinary entries, which take the team of the
            // entity that left them.
            EXPECT_EQ(coins.back()->GetTeam(), 0);
        }
    }
}

TEST_F(SpawnLeaveBehindTest, SpawnsGoToALiveParentUnlessItRegistersOnlyChildren)
{
    Load("SP_CHILD", "{ *COMPONENT \"SPAWN_ON_DESTROY\" *PARAMS { *ARCHETYPE \"SP_ROCK\" } }");
    Load("SP_KEEPER", "{ *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"SPHERE\" *RADIUS 0.2 } }");
    Load("SP_NEST", "{ *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"SPHERE\" *RADIUS 0.2 } }", "*REGISTER_ONLY_CHILDREN 1");
    Acquire("SP_CHILD");
    for (const char* parentName : {"SP_KEEPER", "SP_NEST"}) {
        SCOPED_TRACE(parentName);
        const CHandle<CEntity> parent = Make(parentName);
        ASSERT_TRUE(parent.IsValid());
        ASSERT_EQ(parent.Get()->RegistersOnlyChildren(), std::string(parentName) == "SP_NEST");
        const CHandle<CEntity> child = Make("SP_CHILD", {}, parent);
        Destroy(child, false);
        const std::vector<CEntity*> rocks = Live("SP_ROCK");
        ASSERT_EQ(rocks.size(), 1u);
        // A normal parent takes over the rock. The nest registers only children, so the rock stays
        // with the destroyed child, whose handle still resolves because nothing has been flushed
        // yet.
        EXPECT_EQ(rocks[0]->GetParentHandle().Get(),
                  std::string(parentName) == "SP_NEST" ? child.Get() : parent.Get());
        // Removing the rock lets the next round expect exactly one again.
        Entities().DestroyEntity(rocks[0], false, false);
        Entities().FlushPendingDestructions();
    }
}

TEST_F(SpawnLeaveBehindTest, TheDeathVariantSpawnsOnDeadAndOnlyOnACollisionWhenAskedTo)
{
    // With this key set, a death counts only when its event is named COLLISION.
    Load("SP_SPLITTER", "{ *COMPONENT \"SPAWN_ON_DEATH\" *PARAMS { *IGNORE_DESTROY_NO_IMPACT 1 "
                        "*ARCHETYPES { { *NAME \"SP_SHARD\" *NUM 2 } } } }");
    // Entries and no drop group: neither drops anything.
    Load("SP_BURSTER", "{ *COMPONENT \"SPAWN_ON_DEATH\" *PARAMS { *ARCHETYPES { { *NAME \"SP_ROCK\" } } } }\n"
                       "{ *COMPONENT \"SPAWN_ON_DESTROY\" *PARAMS { *ARCHETYPES { { *NAME \"SP_COIN\" } } } }");
    Acquire("SP_SPLITTER");
    Acquire("SP_BURSTER");
    const CHandle<CEntity> splitter = Make("SP_SPLITTER");
    // Each refused event misses one condition: a death with another name, a death with no name,
    // then the right name on a resurrection. The fourth event meets both and gives the two shards.
    splitter.Get()->SendEntityEvent(SEntityEvent::FromTypeAndName(ENTITY_EVENT_DEAD, "FIRE"));
    splitter.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_DEAD));
    EXPECT_TRUE(Live("SP_SHARD").empty());
    splitter.Get()->SendEntityEvent(SEntityEvent::FromTypeAndName(ENTITY_EVENT_RESURRECT, "COLLISION"));
    EXPECT_TRUE(Live("SP_SHARD").empty());
    splitter.Get()->SendEntityEvent(SEntityEvent::FromTypeAndName(ENTITY_EVENT_DEAD, "COLLISION"));
    EXPECT_EQ(Live("SP_SHARD").size(), 2u);
    Destroy(splitter, false);
    EXPECT_EQ(Live("SP_SHARD").size(), 2u) << "the death variant does nothing when destroyed";

    // Every death spawns; the destroy component beside it only when destroyed.
    const CHandle<CEntity> burster = Make("SP_BURSTER");
    burster.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_DEAD));
    // A second death event gives a second rock: the component keeps no mark that it has already
    // spawned.
    burster.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_DEAD));
    EXPECT_EQ(Live("SP_ROCK").size(), 2u);
    EXPECT_TRUE(Live("SP_COIN").empty());
    Destroy(burster, false);
    EXPECT_EQ(Live("SP_ROCK").size(), 2u);
    // This single coin is the listed entry. Were the default drop types of a component without
    // keys to apply here too, the table would add another.
    EXPECT_EQ(Live("SP_COIN").size(), 1u);
}

TEST_F(SpawnLeaveBehindTest, InheritedDamageScalesTheDamageStat)
{
    Load("SP_BOMB", "{ *COMPONENT \"STATS\" *PARAMS { *DAMAGE 40 } }\n"
                    "{ *COMPONENT \"SPAWN_ON_DESTROY\" *PARAMS { *INHERIT_DAMAGE 1 *DAMAGE_FACTOR 0.25 "
                    "*ARCHETYPES { { *NAME \"SP_SHARD\" } } } }");
    Acquire("SP_BOMB");
    Destroy(Make("SP_BOMB"), false);
    const std::vector<CEntity*> shards = Live("SP_SHARD");
    ASSERT_EQ(shards.size(), 1u);
    ASSERT_NE(Stats(shards[0]->GetHandle()), nullptr);
    // 40 x 0.25 = 10, written to the shard's own damage stat.
    EXPECT_FLOAT_EQ(Stats(shards[0]->GetHandle())->GetStat(STAT_DAMAGE), 10.0f);
}

TEST_F(SpawnLeaveBehindTest, OnCreateSpawnsBothArchetypesUnderTheOwner)
{
    // The offsets are added to the position of the pair at (1, 0, 1): the rock lands at x = 1 + 2
    // = 3 and the shard at z = 1 - 1 = 0.
    Load("SP_PAIR", "{ *COMPONENT \"SPAWN_ON_CREATE\" *PARAMS { *ARCHETYPE \"SP_ROCK\" *OFFSET_X 2 "
                    "*ARCHETYPE2 \"SP_SHARD\" *OFFSET2_Z -1 } }");
    Load("SP_LONER", "{ *COMPONENT \"SPAWN_ON_CREATE\" *PARAMS { *ARCHETYPE \"SP_ROCK\" *INHERIT_OWNER 0 } }");
    Load("SP_KEEPER", "{ *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"SPHERE\" *RADIUS 0.2 } }");
    Acquire("SP_PAIR");
    Acquire("SP_LONER");
    const CHandle<CEntity> keeper = Make("SP_KEEPER");
    const CHandle<CEntity> pair = Make("SP_PAIR", CVector3(1.0f, 0.0f, 1.0f), keeper);
    const std::vector<CEntity*> rocks = Live("SP_ROCK");
    const std::vector<CEntity*> shards = Live("SP_SHARD");
    ASSERT_EQ(rocks.size(), 1u);
    ASSERT_EQ(shards.size(), 1u);
    EXPECT_FLOAT_EQ(rocks[0]->GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(shards[0]->GetPosition().z, 0.0f);
    // Both belong to the keeper, the parent of the pair, and not to the pair that spawned them.
    EXPECT_EQ(rocks[0]->GetParentHandle().Get(), keeper.Get());
    EXPECT_EQ(shards[0]->GetParentHandle().Get(), keeper.Get());

    const CHandle<CEntity> loner = Make("SP_LONER", {}, keeper);
    const std::vector<CEntity*> after = Live("SP_ROCK");
    ASSERT_EQ(after.size(), 2u);
    // With INHERIT_OWNER 0 the spawning entity becomes the parent. The list is in id order and the
    // pair's rock is still in it, so the second one is taken as the loner's.
    EXPECT_EQ(after[1]->GetParentHandle().Get(), loner.Get());
}

TEST_F(SpawnLeaveBehindTest, AttachToOwnerTakesExactlyOneDrop)
{
    Load("SP_CARRIER", "{ *COMPONENT \"SPAWN_ON_CREATE\" *PARAMS { *ATTACH_TO_OWNER 1 "
                       "*DROP_GROUP { { *DROP_TYPE \"GOLD\" } } } }");
    Acquire("SP_CARRIER");
    const CHandle<CEntity> carrier = Make("SP_CARRIER", CVector3(5.0f, 0.0f, 0.0f));
    const std::vector<CEntity*> coins = Live("SP_COIN");
    ASSERT_EQ(coins.size(), 1u);
    auto* spawn = dynamic_cast<CComponentSpawnOnCreate*>(carrier.Get()->GetComponent(COMPONENT_SPAWN_ON_CREATE));
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->GetTracked().Get(), coins[0]);
    // The attached drop is a child of the carrier itself, is tracked by the component and sits at
    // the carrier's position without the upward throw being looked at.
    EXPECT_EQ(coins[0]->GetParentHandle().Get(), carrier.Get());
    EXPECT_TRUE(carrier.Get()->HasChild(coins[0]->GetId()));
    EXPECT_FLOAT_EQ(coins[0]->GetPosition().x, 5.0f);
}

TEST_F(SpawnLeaveBehindTest, AnAmbushTurnsItsPhysicsOffOnceTheTrackedEntityDies)
{
    Load("SP_AMBUSH", "{ *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"SPHERE\" *RADIUS 0.5 } }\n"
                      "{ *COMPONENT \"SPAWN_ON_CREATE\" *PARAMS { *ARCHETYPE \"SP_ROCK\" *ARCHETYPE2 \"DMG_VICTIM\" "
                      "*AMBUSH_BEHAVIOUR 1 } }");
    Acquire("SP_AMBUSH");
    const CHandle<CEntity> ambush = Make("SP_AMBUSH");
    auto* spawn = dynamic_cast<CComponentSpawnOnCreate*>(ambush.Get()->GetComponent(COMPONENT_SPAWN_ON_CREATE));
    ASSERT_NE(spawn, nullptr);
    const CHandle<CEntity> victim = spawn->GetTracked();
    ASSERT_NE(victim.Get(), nullptr);
    // There is one tracked handle for two spawns, and the later one wins; the ambush thus waits
    // for the victim and not for the rock.
    EXPECT_EQ(victim.Get()->GetName(), "DMG_VICTIM") << "the second archetype replaces the first";
    IComponent* physic = ambush.Get()->GetComponent(COMPONENT_PHYSIC);
    ASSERT_NE(physic, nullptr);
    // The component is updated by hand, so the test decides exactly when it looks at the victim.
    // The first update shows that a living victim leaves the physics on.
    spawn->Update(kTick);
    EXPECT_TRUE(physic->IsEnabled());
    Health(victim)->Kill({});
    // The death is noticed at the next update, and it is the ambush's own physics component that
    // goes off, not the victim's.
    spawn->Update(kTick);
    EXPECT_FALSE(physic->IsEnabled());
    // Deinit drops the tracked handle, so the component no longer refers to the victim afterwards.
    spawn->Deinit();
    EXPECT_FALSE(spawn->GetTracked().IsValid());
}

} // namespace
