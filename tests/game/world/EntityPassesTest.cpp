// The entity manager's per-tick passes, rebuild, broadcasts, hot reload and
// clear, on a world built by its own Init.
#include "game/components/ComponentParams.h"
#include "game/components/ComponentSet.h"
#include "game/rules/GameInfo.h"
#include "game/world/Archetype.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/PlayerList.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicWorld.h"
#include "core/BitStream.h"
#include "tests/support/NullDbgDraw.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using ComponentTest::Entries;
using ComponentTest::Log;
using ComponentTest::Reached;

class EntityPassesTest : public TestSupport::WorldFixture {
protected:
    // The SYNCHRONIZED_TICK values that the physics component of the entity heard.
    static std::vector<std::string> Heartbeats() { return Entries("HandleEntityEvent"); }

    CArchetype* LoadExtra(const std::string& file, const std::string& text)
    {
        Rewrite("Archetypes/Test/" + file, text);
        CArchetype* archetype = world.GetArchetypeManager()->LoadArchetypeFile(("Archetypes/Test/" + file).c_str());
        EXPECT_NE(archetype, nullptr);
        if (archetype != nullptr) {
            EXPECT_TRUE(archetype->ResolveBase());
        }
        return archetype;
    }
};

TEST_F(EntityPassesTest, TheWorldBuildsItsManagersOverTheDataRoot)
{
    EXPECT_TRUE(world.IsInitialised());
    ASSERT_NE(world.GetPhysicWorld(), nullptr);
    EXPECT_TRUE(world.GetPhysicWorld()->IsReady());
    ASSERT_NE(world.GetArchetypeManager(), nullptr);
    EXPECT_NE(world.GetArchetypeManager()->FindArchetype("WORLD_ENEMY"), nullptr);
    EXPECT_EQ(Entities().GetWorld(), &world);
    EXPECT_TRUE(Entities().IsInitialised());
    EXPECT_EQ(world.GetStageIndex(), -1);
    EXPECT_EQ(world.GetLevelNumber(), 1);
    ASSERT_NE(world.GetPlayerManager(), nullptr);
    EXPECT_EQ(world.GetPlayerManager()->GetPlayerCount(true), 0u);
    EXPECT_EQ(Entities().GetEntityCount(), kAvatars);

    const CHandle<CEntity> enemy = Spawn("WORLD_ENEMY");
    ASSERT_TRUE(enemy.IsValid());
    EXPECT_EQ(enemy.Get()->GetCreationLevel(), 1);
    // The test physics made its body in the world's physics world.
    const auto* physic = static_cast<TestSupport::CTestPhysic*>(enemy.Get()->GetComponent(COMPONENT_PHYSIC));
    ASSERT_NE(physic->GetBody(), nullptr);
    EXPECT_EQ(physic->GetBody()->GetOwner(), enemy.Get());

    world.Clear();
    EXPECT_FALSE(world.IsInitialised());
    EXPECT_FALSE(enemy.IsValid());
    EXPECT_EQ(world.GetEntityManager(), nullptr);
}

TEST_F(EntityPassesTest, TheHeartbeatReachesActiveUpdatedEntitiesEveryHalfSecond)
{
    const CHandle<CEntity> updated = Spawn("WORLD_PARENT");
    const CHandle<CEntity> asleep = Spawn("WORLD_PARENT");
    asleep.Get()->SetActive(false, 0.0f);
    Spawn("WALL"); // nobody sees it, so it is not updated
    Log().clear();
    // 0.5 s runs out over five ticks of 0.1 s; the sixth beats.
    for (int tick = 0; tick < 5; ++tick)
        Tick(0.1f);
    EXPECT_TRUE(Heartbeats().empty());
    Tick(0.1f);
    const std::string first = "HandleEntityEvent 17 " + std::to_string(ENTITY_EVENT_SYNCHRONIZED_TICK) + ",0";
    EXPECT_EQ(Heartbeats(), std::vector<std::string>{first});
    EXPECT_EQ(Entities().GetHeartbeatCount(), 1u);
    Log().clear();
    for (int tick = 0; tick < 5; ++tick)
        Tick(0.1f);
    EXPECT_TRUE(Heartbeats().empty());
    Tick(0.1f);
    const std::string second = "HandleEntityEvent 17 " + std::to_string(ENTITY_EVENT_SYNCHRONIZED_TICK) + ",1";
    EXPECT_EQ(Heartbeats(), std::vector<std::string>{second});
}

TEST_F(EntityPassesTest, ACharacterEnemyOffTheFloorForMoreThanASecondIsDestroyed)
{
    world.floorLimit = 10.0f;
    const CHandle<CEntity> enemy = Spawn("WORLD_NO_EVADE", {20.0f, 0.0f, 0.0f});
    const CHandle<CEntity> friendly = Spawn("WORLD_PARENT", {20.0f, 0.0f, 0.0f});
    const std::uint16_t id = enemy.Get()->GetId();
    for (int tick = 0; tick < 4; ++tick)
        Tick(0.25f);
    // A whole second is not more than one.
    ASSERT_TRUE(enemy.IsValid());
    // Back on the floor the time starts again.
    enemy.Get()->MoveTo({0.0f, 0.0f, 0.0f});
    Tick(0.25f);
    EXPECT_FLOAT_EQ(enemy.Get()->GetOutOfLevelTime(), 0.0f);
    enemy.Get()->MoveTo({20.0f, 0.0f, 0.0f});
    for (int tick = 0; tick < 4; ++tick)
        Tick(0.25f);
    ASSERT_TRUE(enemy.IsValid());
    Log().clear();
    Tick(0.25f);
    EXPECT_FALSE(enemy.IsValid());
    // Destroyed with effects, and the clients are not told of a kill.
    EXPECT_FALSE(Entries("OnDestroyed").empty());
    for (const std::string& heard : Entries("OnDestroyed"))
        EXPECT_TRUE(heard.ends_with(" 1")) << heard;
    EXPECT_EQ(server.destroyed, (std::vector<std::pair<std::uint16_t, bool>>{{id, false}}));
    // Only character-class enemies leave the level.
    EXPECT_TRUE(friendly.IsValid());
}

TEST_F(EntityPassesTest, OneContactPerBodyPairReachesTheComponentsAndTheTickEndsThem)
{
    // Two overlapping sensor spheres: the contact pass over CEntity reports
    // the pair to both owners, which keep one record of it however many
    // points and sub-steps its manifold had. The avatars wait well away.
    world.GetPlayerManager()->PlacePlayersAt({100.0f, 0.0f, 100.0f});
    const CHandle<CEntity> a = Spawn("WORLD_NO_EVADE", {0.0f, 0.0f, 0.0f});
    const CHandle<CEntity> b = Spawn("WORLD_NO_EVADE", {0.3f, 0.0f, 0.0f});
    Entities().Update(1.0f / 30.0f);
    world.GetPhysicWorld()->Step(1.0f / 30.0f, false, true, CPhysicWorld::kEveryEntity);
    ASSERT_FALSE(a.Get()->GetContacts().empty());
    ASSERT_FALSE(b.Get()->GetContacts().empty());
    EXPECT_EQ(a.Get()->GetContacts().front().otherEntity, b);
    for (const auto& pair : {std::pair{a, b}, std::pair{b, a}}) {
        const CHandle<CEntity>& other = pair.second;
        const auto& contacts = pair.first.Get()->GetContacts();
        EXPECT_EQ(std::count_if(contacts.begin(), contacts.end(),
                                [&](const SPhysicContactEx& contact) { return contact.otherEntity == other; }),
                  1);
    }

    // A second body pair for a: one more dispatch, whatever the points.
    const auto* bodyA = static_cast<TestSupport::CTestPhysic*>(a.Get()->GetComponent(COMPONENT_PHYSIC))->GetBody();
    const auto* bodyB = static_cast<TestSupport::CTestPhysic*>(b.Get()->GetComponent(COMPONENT_PHYSIC))->GetBody();
    CPhysicBody* ownA = const_cast<CPhysicBody*>(bodyA);
    CPhysicBody* otherB = const_cast<CPhysicBody*>(bodyB);
    a.Get()->AddContact(nullptr, nullptr, ownA, COLLISION_GROUP_STATIC_GROUND, false, {}, {});
    a.Get()->AddContact(nullptr, nullptr, ownA, COLLISION_GROUP_STATIC_GROUND, false, {}, {});
    a.Get()->AddContact(b.Get(), otherB, ownA, COLLISION_GROUP_CHARACTERS, true, {}, {});

    Log().clear();
    Entities().PostUpdate();
    // Per entity, one OnCollision per enabled component and body pair.
    const std::size_t componentsA = a.Get()->GetComponentSet()->GetComponents().size();
    const std::size_t componentsB = b.Get()->GetComponentSet()->GetComponents().size();
    EXPECT_EQ(Reached("OnCollision").size(), 2 * componentsA + componentsB);
    EXPECT_TRUE(a.Get()->GetContacts().empty());
    EXPECT_TRUE(b.Get()->GetContacts().empty());
    EXPECT_FALSE(Entries("ClearFrameState").empty());

    // An inactive entity collects nothing.
    b.Get()->SetActive(false, 0.0f);
    b.Get()->AddContact(a.Get(), ownA, otherB, COLLISION_GROUP_CHARACTERS, true, {}, {});
    EXPECT_TRUE(b.Get()->GetContacts().empty());
}

TEST_F(EntityPassesTest, TheRecordedTickStoresTheStateAndWhetherTheEntityMoved)
{
    const CHandle<CEntity> entity = Spawn("WORLD_PARENT", {1.0f, 0.0f, 0.0f});
    CEntity& e = *entity.Get();
    Tick();
    EXPECT_EQ(e.GetTickCounter(), 1u);
    EXPECT_FALSE(e.GetHistoryEntry(0).moved);
    e.MoveTo({2.0f, 0.0f, 0.0f});
    e.SetVelocity({0.0f, 0.0f, 3.0f});
    Log().clear();
    Tick();
    const SEntityHistoryEntry& entry = e.GetHistoryEntry(1);
    EXPECT_TRUE(entry.moved);
    EXPECT_FLOAT_EQ(entry.position.x, 2.0f);
    EXPECT_FLOAT_EQ(entry.velocity.z, 3.0f);
    EXPECT_EQ(Reached("OnNetworkTick").size(), e.GetComponentSet()->GetComponents().size());
    // The flag goes with the tick that recorded it.
    Tick();
    EXPECT_FALSE(e.GetHistoryEntry(2).moved);
    EXPECT_FLOAT_EQ(e.GetPreviousPosition().x, 2.0f);

    // A teleport rewrites every entry from the new place, marked as moved.
    e.Teleport({5.0f, 0.0f, 0.0f});
    for (std::uint32_t tick = 0; tick < CEntity::kHistoryLength; ++tick) {
        EXPECT_TRUE(e.GetHistoryEntry(tick).moved) << tick;
        EXPECT_FLOAT_EQ(e.GetHistoryEntry(tick).position.x, 5.0f) << tick;
    }
}

TEST_F(EntityPassesTest, EntitiesNobodySeesLoseTheirCollisionsAndStopEvading)
{
    const CHandle<CEntity> seen = Spawn("WORLD_NO_EVADE");
    // The base enemy is not always updated: without players nobody sees it.
    const CHandle<CEntity> unseen = Spawn("ENEMY");
    unseen.Get()->SetEvading(true);
    unseen.Get()->MoveTo({30.0f, 0.0f, 0.0f});
    Entities().BuildUpdateList();
    const auto* seenPhysic = dynamic_cast<TestSupport::CTestPhysic*>(seen.Get()->GetComponent(COMPONENT_PHYSIC));
    const auto* unseenPhysic = dynamic_cast<TestSupport::CTestPhysic*>(unseen.Get()->GetComponent(COMPONENT_PHYSIC));
    ASSERT_NE(seenPhysic, nullptr);
    ASSERT_NE(unseenPhysic, nullptr);
    EXPECT_TRUE(seenPhysic->HasCollisions());
    EXPECT_FALSE(unseenPhysic->HasCollisions());
    // Home again, no longer evading.
    EXPECT_FALSE(unseen.Get()->IsEvading());
    EXPECT_FLOAT_EQ(unseen.Get()->GetPosition().x, 0.0f);

    // Seen again (a parent that is updated), its collisions come back.
    unseen.Get()->SetParentHandle(seen);
    Entities().BuildUpdateList();
    EXPECT_TRUE(unseenPhysic->HasCollisions());
}

TEST_F(EntityPassesTest, ATickEndsTheSpawnGroupAndAsksTheServerAboutFreedIds)
{
    const CHandle<CEntity> gone = Spawn("WALL");
    const std::uint16_t goneId = gone.Get()->GetId();
    Entities().DestroyEntityByHandle(gone, false, false);
    Entities().FlushPendingDestructions();
    server.held = {goneId};
    Entities().BeginSpawnGroup();
    const std::uint16_t group = Spawn("WALL").Get()->GetSpawnGroup();
    Tick();
    // The first entity after the hold still takes the held group; the
    // counter moves on after it.
    EXPECT_EQ(Spawn("WALL").Get()->GetSpawnGroup(), group);
    const CHandle<CEntity> after = Spawn("WALL");
    EXPECT_EQ(after.Get()->GetSpawnGroup(), group + 1);
    EXPECT_NE(after.Get()->GetId(), goneId);
    server.held.clear();
    const int asked = server.reuseQuestions;
    Tick();
    EXPECT_GT(server.reuseQuestions, asked);
    EXPECT_EQ(Spawn("WALL").Get()->GetId(), goneId);
}

TEST_F(EntityPassesTest, SpawnAtAttachesToTheParentAndTheChildFollowsIt)
{
    const CHandle<CEntity> parent = Spawn("WORLD_PARENT", {10.0f, 0.0f, 0.0f});
    parent.Get()->SetYawImmediate(HALF_PI);
    const CHandle<CEntity> child =
        Entities().SpawnEntityAt("WORLD_CHILD", parent, true, {0.0f, 0.0f, 2.0f}, 0.5f, CComponentParamsMap(), false);
    ASSERT_TRUE(child.IsValid());
    CEntity& c = *child.Get();
    // Turned by the parent's yaw: +z becomes +x.
    EXPECT_NEAR(c.GetPosition().x, 12.0f, 1e-4f);
    EXPECT_NEAR(c.GetPosition().z, 0.0f, 1e-4f);
    EXPECT_NEAR(c.GetYaw(), HALF_PI + 0.5f, 1e-5f);
    EXPECT_NEAR(c.GetDisplayedYaw(), HALF_PI + 0.5f, 1e-5f);
    EXPECT_TRUE(c.FollowsParent());
    EXPECT_TRUE(c.RotatesWithParent());
    EXPECT_EQ(c.GetTeam(), parent.Get()->GetTeam());
    EXPECT_TRUE(parent.Get()->HasChild(c.GetId()));

    // The parent moves and turns; the child follows in its update, visible as it is.
    parent.Get()->MoveTo({0.0f, 0.0f, 0.0f});
    parent.Get()->SetYawImmediate(0.0f);
    parent.Get()->SetVisible(false);
    Tick();
    EXPECT_NEAR(c.GetPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(c.GetPosition().z, 2.0f, 1e-4f);
    EXPECT_NEAR(c.GetYaw(), 0.5f, 1e-5f);
    EXPECT_FALSE(c.IsVisible());

    EXPECT_FALSE(Entities()
                     .SpawnEntityAt("NO_SUCH_ARCHETYPE", parent, false, {}, 0.0f, CComponentParamsMap(), false)
                     .IsValid());
    EXPECT_FALSE(
        Entities().SpawnEntityAt("WORLD_CHILD", {}, false, {}, 0.0f, CComponentParamsMap(), false).IsValid());
}

TEST_F(EntityPassesTest, ARebuildKeepsTheIdSerialAndHandlesAndTakesTheFollowersAtOnce)
{
    const CHandle<CEntity> old = Spawn("WORLD_PARENT", {3.0f, 0.0f, 0.0f});
    const CHandle<CEntity> follower = Spawn("WORLD_CHILD", {}, old, true);
    const std::uint16_t id = old.Get()->GetId();
    const std::uint16_t serial = old.Get()->GetSerial();
    const std::uint16_t followerId = follower.Get()->GetId();
    Log().clear();

    const CHandle<CEntity> rebuilt = Entities().RebuildEntity(id, true);
    ASSERT_TRUE(rebuilt.IsValid());
    EXPECT_EQ(rebuilt.Get()->GetId(), id);
    EXPECT_EQ(rebuilt.Get()->GetSerial(), serial);
    EXPECT_FLOAT_EQ(rebuilt.Get()->GetPosition().x, 3.0f);
    EXPECT_EQ(Entities().GetEntityById(id), rebuilt);
    // The old handle reaches the new entity.
    EXPECT_EQ(old.Get(), rebuilt.Get());
    // The old components heard of their end without effects.
    EXPECT_FALSE(Entries("OnDestroyed").empty());
    for (const std::string& heard : Entries("OnDestroyed"))
        EXPECT_TRUE(heard.ends_with(" 0")) << heard;
    // The follower went at once, the clients told; the rebuilt one is not.
    EXPECT_FALSE(follower.IsValid());
    EXPECT_EQ(server.destroyed, (std::vector<std::pair<std::uint16_t, bool>>{{followerId, false}}));

    // Without keeping the handles the old ones go empty.
    const CHandle<CEntity> kept = rebuilt;
    const CHandle<CEntity> fresh = Entities().RebuildEntity(id, false);
    ASSERT_TRUE(fresh.IsValid());
    EXPECT_FALSE(kept.IsValid());
    EXPECT_FALSE(Entities().RebuildEntity(999, true).IsValid());
}

TEST_F(EntityPassesTest, ARebuildDropsAPendingDestructionAndLeavesNoStalePointerInTheUpdateList)
{
    const CHandle<CEntity> entity = Spawn("WORLD_PARENT");
    const std::uint16_t id = entity.Get()->GetId();
    Entities().Update(1.0f / 30.0f);
    Entities().DestroyEntityByHandle(entity, true, false);
    // Rebuilt mid-tick (a component may ask for it): the passes that follow
    // walk the update list, which must not hold the deleted entity.
    const CHandle<CEntity> rebuilt = Entities().RebuildEntity(id, true);
    ASSERT_TRUE(rebuilt.IsValid());
    Entities().PostUpdate();
    Entities().RecordTick();
    Entities().FlushPendingDestructions();
    // The destruction was asked of the old entity; the new one stays.
    EXPECT_TRUE(rebuilt.IsValid());
    EXPECT_EQ(Entities().GetEntityById(id), rebuilt);
    EXPECT_TRUE(server.destroyed.empty());
    Tick();
    EXPECT_EQ(Entities().GetUpdateList(), std::vector<CEntity*>{rebuilt.Get()});
}

TEST_F(EntityPassesTest, ARebuildThatFailsTellsTheClientsAndQueuesTheId)
{
    const CHandle<CEntity> entity = Spawn("WORLD_ENEMY");
    const std::uint16_t id = entity.Get()->GetId();
    ComponentTest::CRecordingComponent::FailPostInit().insert(COMPONENT_BRAIN_CHASE_ENEMY);
    const CHandle<CEntity> rebuilt = Entities().RebuildEntity(id, true);
    ComponentTest::CRecordingComponent::FailPostInit().clear();
    EXPECT_FALSE(rebuilt.IsValid());
    EXPECT_FALSE(entity.IsValid());
    EXPECT_FALSE(Entities().GetEntityById(id).IsValid());
    EXPECT_EQ(server.destroyed, (std::vector<std::pair<std::uint16_t, bool>>{{id, false}}));
    EXPECT_EQ(Entities().GetFreeIdCount(), 1u);
    // The id comes back once the clients let it go.
    Tick();
    EXPECT_EQ(Spawn("WALL").Get()->GetId(), id);
}

TEST_F(EntityPassesTest, MessagesReachEveryEntityAndEnemyHealthIsReset)
{
    const CHandle<CEntity> enemy = Spawn("WORLD_NO_EVADE");
    const CHandle<CEntity> friendly = Spawn("WORLD_PARENT");
    friendly.Get()->SetActive(false, 0.0f);
    EXPECT_TRUE(CEntityManager::IsLiveEnemy(*enemy.Get()));
    EXPECT_FALSE(CEntityManager::IsLiveEnemy(*friendly.Get()));

    Log().clear();
    const std::vector<std::uint8_t> bytes{1, 2};
    CBitReader reader(bytes.data(), bytes.size());
    world.BroadcastMessage(7, 3, reader);
    // Inactive entities hear messages as well, the inactive avatars among them.
    std::size_t avatarComponents = 0;
    for (std::uint32_t slot = 0; slot < kAvatars; ++slot) {
        const CEntity* avatar = world.GetPlayerManager()->GetPlayerInSlot(slot)->GetEntityHandle().Get();
        avatarComponents += avatar->GetComponentSet()->GetComponents().size();
    }
    EXPECT_EQ(Reached("HandleMessage").size(), enemy.Get()->GetComponentSet()->GetComponents().size() +
                                                   friendly.Get()->GetComponentSet()->GetComponents().size() +
                                                   avatarComponents);
    EXPECT_NE(Entries("HandleMessage").front().find("7,3"), std::string::npos);

    // The live enemy's health goes back (to its HEALTH stat).
    Log().clear();
    Entities().ResetEnemyHealth();
    EXPECT_EQ(Reached("ResetHealth"), (std::vector<int>{COMPONENT_TAKE_DAMAGE}));
}

TEST_F(EntityPassesTest, AHotReloadRebuildsTheEntitiesOfAChangedArchetypeKeepingTheirVelocity)
{
    const CHandle<CEntity> changed = Spawn("WORLD_PARENT");
    const CHandle<CEntity> untouched = Spawn("WALL");
    changed.Get()->SetVelocity({0.0f, 0.0f, 4.0f});
    Rewrite("Archetypes/Test/WorldParent.def", "*NAME \"WORLD_PARENT\" *ENTITY_PROFILE \"CHARACTERS\"\n"
                                               "*DEFAULT_ENTITY_TEAM \"PLAYERS\" *PRIORITY 6 *ALLWAYS_UPDATE 1\n"
                                               "*COMPONENTS { { *COMPONENT \"PHYSIC\" } }\n");
    Log().clear();
    EXPECT_TRUE(world.ReloadChangedArchetypes());
    ASSERT_TRUE(changed.IsValid());
    EXPECT_EQ(changed.Get()->GetPriority(), 6);
    EXPECT_FLOAT_EQ(changed.Get()->GetVelocity().z, 4.0f);
    EXPECT_NE(changed.Get()->GetComponent(COMPONENT_PHYSIC), nullptr);
    // The released components heard of their end without effects.
    EXPECT_EQ(Entries("OnDestroyed"), std::vector<std::string>{"OnDestroyed 17 0"});
    EXPECT_TRUE(untouched.IsValid());

    // An archetype that no longer loads keeps its entity, without components,
    // until a later reload of a mended file builds it again.
    const std::uint16_t id = changed.Get()->GetId();
    Rewrite("Archetypes/Test/WorldParent.def", "*NAME \"WORLD_PARENT\"\n");
    EXPECT_FALSE(world.ReloadChangedArchetypes());
    ASSERT_TRUE(changed.IsValid());
    EXPECT_EQ(Entities().GetEntityById(id), changed);
    EXPECT_EQ(changed.Get()->GetComponent(COMPONENT_PHYSIC), nullptr);
    EXPECT_TRUE(server.destroyed.empty());
    EXPECT_EQ(Entities().GetFreeIdCount(), 0u);
    EXPECT_TRUE(untouched.IsValid());
    world.Update(1.0f / 30.0f);

    Rewrite("Archetypes/Test/WorldParent.def", "*NAME \"WORLD_PARENT\" *ENTITY_PROFILE \"CHARACTERS\"\n"
                                               "*DEFAULT_ENTITY_TEAM \"PLAYERS\" *PRIORITY 7 *ALLWAYS_UPDATE 1\n"
                                               "*COMPONENTS { { *COMPONENT \"PHYSIC\" } }\n");
    EXPECT_TRUE(world.ReloadChangedArchetypes());
    ASSERT_TRUE(changed.IsValid());
    EXPECT_EQ(changed.Get()->GetPriority(), 7);
    EXPECT_NE(changed.Get()->GetComponent(COMPONENT_PHYSIC), nullptr);
}

TEST_F(EntityPassesTest, AClearIgnoresTheRequestsOfTheGoingEntitiesAndStartsTheIdsAgain)
{
    const CHandle<CEntity> parent = Spawn("WORLD_PARENT");
    Spawn("WORLD_CHILD", {}, parent, true);
    Spawn("WORLD_CHILD", {}, parent, true);
    const std::uint16_t serial = Spawn("WALL").Get()->GetSerial();
    Entities().DestroyEntityByHandle(parent, true, false);
    Entities().Clear();
    EXPECT_FALSE(parent.IsValid());
    EXPECT_EQ(Entities().GetEntityCount(), 0u);
    EXPECT_FALSE(Entities().IsPendingDestruction(0));
    EXPECT_EQ(Entities().GetFreeIdCount(), 0u);
    // Nothing is told: the clients are cleared as a whole.
    EXPECT_TRUE(server.destroyed.empty());
    const CHandle<CEntity> next = Spawn("WALL");
    EXPECT_EQ(next.Get()->GetId(), 0);
    EXPECT_EQ(next.Get()->GetSerial(), serial + 1);
}

TEST_F(EntityPassesTest, TheDebugDrawingShowsTheUpdatedEntitiesOnlyWhenSwitchedOn)
{
    class CSpheres : public TestSupport::CNullDbgDraw {
    public:
        void DrawWireSphere(const CVector3& centre, float radius, const CColor&) override
        {
            if (radius == 0.1f)
                centres.push_back(centre.x);
        }
        std::vector<float> centres;
    };
    Spawn("WORLD_PARENT", {4.0f, 1.0f, 0.0f});
    Spawn("WALL", {9.0f, 0.0f, 0.0f}); // not updated
    Tick();
    CSpheres drawer;
    Entities().DebugDraw(drawer);
    EXPECT_TRUE(drawer.centres.empty());
    Entities().SetDebugDraw(true);
    Log().clear();
    Entities().DebugDraw(drawer);
    EXPECT_EQ(drawer.centres, std::vector<float>{4.0f});
    // The entity's components draw their own part.
    EXPECT_EQ(Reached("DebugDraw"), std::vector<int>{COMPONENT_PHYSIC});
}

} // namespace
