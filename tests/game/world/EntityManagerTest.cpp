/*
 * Spawns and destroys entities through a CEntityManager that sits on a CWorld and test archetypes,
 * with a fake server behind the world. The tests follow an id through its life: it is given from a
 * counter, its entity is marked for destruction, a flush removes the entity and tells the server,
 * and the id waits in a free queue. RefreshFreeIds then makes waiting ids reusable if the server
 * agrees, and a later spawn prefers those to the counter. Other tests cover serials, spawn groups,
 * parent chains, the entity limit and the order of the update list.
 */
#include "game/world/EntityManager.h"

#include "game/components/ComponentParams.h"
#include "game/session/GameSettings.h"
#include "game/session/Server.h"
#include "game/components/ComponentSet.h"
#include "game/world/Entity.h"
#include "game/world/World.h"
#include "tests/game/world/ArchetypeTestUtil.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

// Records the destroyed-entity notices and answers the id-reuse test from a
// set of ids still held by some client.
class CFakeServer : public IServer {
public:
    // The send calls drop their data and, where they return something, report false. With zero
    // clients and a null GetClient, the world sees a server with nobody connected.
    bool SendLogicCommand(std::uint8_t, std::uint16_t, const void*, std::uint32_t) override { return false; }
    bool SendLogicCommandToOwner(std::uint8_t, std::uint16_t, const void*, std::uint32_t) override { return false; }
    bool SendLogicCommandChannel2(std::uint8_t, std::uint16_t, const void*, std::uint32_t) override { return false; }
    bool SendMessageToClients(std::uint8_t, std::uint8_t, const void*, std::uint32_t) override { return false; }
    void SendChatToClients(std::uint8_t, std::uint8_t, const char*, std::uint8_t) override {}
    void SendWideChatToClients(std::uint8_t, std::uint8_t, const char16_t*, std::uint8_t) override {}
    int GetClientCount() const override { return 0; }
    int CountConnectedClients() const override { return 0; }
    std::uint32_t GetClientLatency(std::uint8_t) const override { return 0; }
    IServerClient* GetClient(std::uint8_t) override { return nullptr; }
    // Notices are kept in the order they arrive, so a test can check which entity went first as
    // well as the notify flag.
    void NotifyEntityDestroyed(std::uint16_t id, bool notify) override { destroyed.emplace_back(id, notify); }
    bool IsIdReusable(std::uint16_t id) const override
    {
        ++reuseQuestions;
        return !held.contains(id);
    }
    void SetLevelToLoad(const CLevelInfo*) override {}
    void BeginMapChange() override {}
    void SendRunMapToClients(bool) override {}
    const SGameSettings& GetGameSettings() const override { return settings; }

    std::vector<std::pair<std::uint16_t, bool>> destroyed;
    // Ids in here are refused for reuse. The set starts empty, so by default an id is reusable as
    // soon as the server is asked.
    std::set<std::uint16_t> held;
    mutable int reuseQuestions = 0;
    SGameSettings settings;
};

class EntityManagerTest : public ArchetypeTest::ArchetypeWorld {
protected:
    void SetUp() override
    {
        ArchetypeWorld::SetUp();
        TestSupport::RegisterWorldTestClasses(classes);
        ASSERT_TRUE(manager.LoadArchetypes());
        // The entity manager is handed only the world and the archetypes, so its notices and reuse
        // questions reach the fake server by way of the world.
        world.SetServer(&server);
        entities = std::make_unique<CEntityManager>(&world, &manager);
        entities->Init();
    }
    void TearDown() override
    {
        // The entities give their archetypes back before those go.
        entities.reset();
        ArchetypeWorld::TearDown();
    }

    // Spawns at the origin without velocity. By default there is no parent and the zone is -1,
    // which a child replaces with its parent's zone.
    CHandle<CEntity> Spawn(const std::string& name, const CHandle<CEntity>& parent = {}, bool attach = false,
                           std::int32_t zone = -1)
    {
        return entities->SpawnEntityWithDefaultTeam(name, {}, {}, parent, zone, CComponentParamsMap(), 0, attach, 0,
                                                    0);
    }
    // A creation that fails at Init: its id goes to the free queue.
    void Fail() { EXPECT_FALSE(entities->CreateEntity(2, nullptr, {}, {}, {}, -1, {}, 0, false, 0, 0).IsValid()); }

    CFakeServer server;
    CWorld world;
    std::unique_ptr<CEntityManager> entities;
};

// Ids start at 0, serials at 1 and groups at 0, so the third entity has id 2 and serial 3.
TEST_F(EntityManagerTest, IdsSerialsAndGroupsCountUpFromTheirStarts)
{
    const CHandle<CEntity> first = Spawn("ENEMY");
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(first.Get()->GetId(), 0);
    EXPECT_EQ(first.Get()->GetSerial(), 1);
    EXPECT_EQ(first.Get()->GetSpawnGroup(), 0);
    EXPECT_EQ(first.Get()->GetTeam(), Get("ENEMY")->GetDefaultTeam());
    EXPECT_EQ(first.Get()->GetEntityManager(), entities.get());

    // The first spawn moved the group counter from 0 to 1. The hold keeps it there, so both
    // entities spawned inside share group 1.
    entities->BeginSpawnGroup();
    const CHandle<CEntity> a = Spawn("ENEMY");
    const CHandle<CEntity> b = Spawn("PLAYER");
    entities->EndSpawnGroup();
    const CHandle<CEntity> after = Spawn("ENEMY");
    EXPECT_EQ(a.Get()->GetId(), 1);
    EXPECT_EQ(b.Get()->GetSerial(), 3);
    EXPECT_EQ(a.Get()->GetSpawnGroup(), 1);
    EXPECT_EQ(b.Get()->GetSpawnGroup(), 1);
    // The counter moves on only after the next entity outside the hold.
    EXPECT_EQ(after.Get()->GetSpawnGroup(), 1);
    EXPECT_EQ(Spawn("ENEMY").Get()->GetSpawnGroup(), 2);

    EXPECT_EQ(entities->GetEntityById(1), a);
    EXPECT_FALSE(entities->GetEntityById(40).IsValid());
    EXPECT_FALSE(Spawn("NO_SUCH_ARCHETYPE").IsValid());
    // Five entities: the first, the two of the group, the one after it and the one whose handle
    // was dropped at once. Dropping a handle doesn't destroy its entity, and the unknown archetype
    // added none.
    EXPECT_EQ(entities->GetEntityCount(), 5u);
}

TEST_F(EntityManagerTest, AFailedCreationQueuesItsIdUntilTheWorldCallsItReusable)
{
    Fail();
    EXPECT_EQ(entities->GetEntityCount(), 0u);
    EXPECT_EQ(entities->GetFreeIdCount(), 1u);
    // Not yet reusable: the counter goes on.
    EXPECT_EQ(Spawn("ENEMY").Get()->GetId(), 1);
    // The failed creation used id 0 and the spawn after it took 1 from the counter. Only this call
    // makes the queued 0 available.
    entities->RefreshFreeIds();
    EXPECT_EQ(Spawn("ENEMY").Get()->GetId(), 0);
    EXPECT_EQ(entities->GetFreeIdCount(), 0u);
    // Reusing 0 did not move the counter, which goes on at 2.
    EXPECT_EQ(Spawn("ENEMY").Get()->GetId(), 2);
}

TEST_F(EntityManagerTest, AfterWrappingTheCounterSkipsIdsInUseAndFailsWhenNoneIsFree)
{
    const CHandle<CEntity> kept = Spawn("ENEMY"); // id 0
    // Ids 1 to 0xFFFE wait in the free queue, none reusable yet.
    for (std::uint32_t i = 1; i < 0xFFFF; ++i)
        Fail();
    // The loop leaves out RefreshFreeIds on purpose: a reusable id would be taken before the
    // counter, which would then never reach its end.
    EXPECT_EQ(entities->GetFreeIdCount(), 0xFFFEu);
    // Left: 0xFFFF (never given) and 0 (registered): nothing is free.
    EXPECT_FALSE(Spawn("ENEMY").IsValid());
    EXPECT_EQ(entities->GetEntityCount(), 1u);
    EXPECT_EQ(entities->GetEntityById(0), kept);

    entities->RefreshFreeIds();
    const CHandle<CEntity> reused = Spawn("ENEMY");
    ASSERT_TRUE(reused.IsValid());
    // The queue is first in, first out, so the id of the earliest failure comes back first.
    EXPECT_EQ(reused.Get()->GetId(), 1);
}

TEST_F(EntityManagerTest, TheSerialSkipsZeroAfterWrapping)
{
    for (std::uint32_t i = 0; i < 0xFFFF; ++i) {
        Fail();
        // Makes the failed id reusable at once, so the next round takes it again and the ids don't
        // run out as they do in the test above.
        entities->RefreshFreeIds();
    }
    const CHandle<CEntity> entity = Spawn("ENEMY");
    ASSERT_TRUE(entity.IsValid());
    // Counting up from 1 in 16 bits, 0xFFFF steps lead to 0. The entity gets 1 instead.
    EXPECT_EQ(entity.Get()->GetSerial(), 1);
}

TEST_F(EntityManagerTest, CreationFailsAtTheEntityLimit)
{
    std::set<std::uint16_t> ids;
    for (std::size_t i = 0; i < CEntityManager::kMaxEntities; ++i) {
        const CHandle<CEntity> entity = Spawn("WALL");
        ASSERT_TRUE(entity.IsValid()) << i;
        ids.insert(entity.Get()->GetId());
    }
    // A set drops duplicates, so this size shows that no two live entities share an id.
    EXPECT_EQ(ids.size(), CEntityManager::kMaxEntities);
    EXPECT_FALSE(Spawn("WALL").IsValid());
    EXPECT_EQ(entities->GetEntityCount(), CEntityManager::kMaxEntities);
}

TEST_F(EntityManagerTest, AChildTakesItsParentsZoneAndOwnerAndIsRecordedUpTheChain)
{
    const CHandle<CEntity> top = Spawn("PLAYER", {}, false, 4);
    top.Get()->SetOwnerPlayerIndex(2);
    // The zone is left at -1 here and for the leaf, so the 4 checked below can only have come down
    // from the top. The owner index 2 reaches the leaf the same way, through the middle.
    const CHandle<CEntity> middle = Spawn("ENEMY", top, true);
    const CHandle<CEntity> leaf = Spawn("ENEMY", middle, false);
    ASSERT_TRUE(leaf.IsValid());
    EXPECT_EQ(middle.Get()->GetZoneId(), 4);
    EXPECT_EQ(leaf.Get()->GetZoneId(), 4);
    EXPECT_EQ(leaf.Get()->GetOwnerPlayerIndex(), 2);
    EXPECT_TRUE(middle.Get()->FollowsParent());
    EXPECT_FALSE(middle.Get()->RotatesWithParent());
    EXPECT_TRUE(top.Get()->HasChild(middle.Get()->GetId()));
    // HasChild is about attached children: the leaf has the middle as its parent but was spawned
    // without attach, so it is not counted. The descendant lists below do include it.
    EXPECT_FALSE(middle.Get()->HasChild(leaf.Get()->GetId()));
    EXPECT_FALSE(leaf.Get()->FollowsParent());
    // Every ancestor records the descendant, none of them orbit.
    EXPECT_EQ(top.Get()->GetDescendants().size(), 2u);
    EXPECT_EQ(top.Get()->GetOtherDescendants().size(), 2u);
    EXPECT_EQ(middle.Get()->GetDescendants().size(), 1u);
    EXPECT_TRUE(middle.Get()->GetOrbitingDescendants().empty());
}

TEST_F(EntityManagerTest, DestructionWaitsForTheFlushAndTwoRequestsMakeOne)
{
    const CHandle<CEntity> entity = Spawn("ENEMY");
    const std::uint16_t id = entity.Get()->GetId();
    ComponentTest::Log().clear();
    // This request asks for the effect but no notice, the next one for the notice but no effect.
    // The effect flag of the first one stands, while the notice is sent if either wants it.
    entities->DestroyEntityByHandle(entity, false, true);
    entities->DestroyEntityByHandle(entity, true, false);
    // Once per component, with the first request's effect flag.
    for (const std::string& heard : ComponentTest::Entries("OnDestroyed"))
        EXPECT_TRUE(heard.ends_with(" 1")) << heard;
    EXPECT_EQ(ComponentTest::Entries("OnDestroyed").size(), entity.Get()->GetComponentSet()->GetComponents().size());
    // A request only marks the entity. Its handle still resolves and the server hears nothing
    // until the flush.
    EXPECT_TRUE(entity.IsValid());
    EXPECT_TRUE(entities->IsPendingDestruction(id));
    EXPECT_TRUE(server.destroyed.empty());
    // An empty handle is ignored: the flush below reports a single entity.
    entities->DestroyEntityByHandle(CHandle<CEntity>(), true, true);

    entities->FlushPendingDestructions();
    EXPECT_FALSE(entity.IsValid());
    EXPECT_FALSE(entities->GetEntityById(id).IsValid());
    EXPECT_EQ(server.destroyed, (std::vector<std::pair<std::uint16_t, bool>>{{id, true}}));
    EXPECT_EQ(entities->GetMode(), ENTITY_MANAGER_NORMAL);
}

// Two requests for one entity tell the server once, with the notice asked by
// either of them, whichever came first.
TEST_F(EntityManagerTest, EitherOfTwoRequestsAskingForTheNoticeGetsIt)
{
    // The expected notice is the logical OR of the two flags, tried in all four combinations.
    const struct {
        bool first;
        bool second;
        bool told;
    } cases[] = {{true, false, true}, {false, true, true}, {false, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        // The server lives through the whole loop, so notices of the previous case have to go
        // before the exact comparison.
        server.destroyed.clear();
        const CHandle<CEntity> entity = Spawn("ENEMY");
        const std::uint16_t id = entity.Get()->GetId();
        entities->DestroyEntityByHandle(entity, c.first, false);
        entities->DestroyEntityByHandle(entity, c.second, false);
        entities->FlushPendingDestructions();
        EXPECT_EQ(server.destroyed, (std::vector<std::pair<std::uint16_t, bool>>{{id, c.told}}))
            << c.first << " then " << c.second;
    }
}

TEST_F(EntityManagerTest, AFreedIdWaitsForTheServerAndOnlyTheFrontIsLookedAt)
{
    const CHandle<CEntity> a = Spawn("ENEMY"); // 0
    const CHandle<CEntity> b = Spawn("ENEMY"); // 1
    Spawn("ENEMY");                            // 2
    // Only id 0 is held by a client. Id 1 is free to reuse, but it is queued behind 0 because its
    // entity was destroyed second.
    server.held = {0};
    entities->DestroyEntityByHandle(a, false, false);
    entities->DestroyEntityByHandle(b, false, false);
    entities->FlushPendingDestructions();
    entities->RefreshFreeIds();
    // 0 is held at the front, so 1 behind it is not taken either.
    EXPECT_EQ(Spawn("ENEMY").Get()->GetId(), 3);
    server.held.clear();
    // With the front released, one refresh frees both waiting ids. They are given in queue order,
    // and then the counter goes on at 4, since 3 was used above.
    entities->RefreshFreeIds();
    EXPECT_EQ(Spawn("ENEMY").Get()->GetId(), 0);
    EXPECT_EQ(Spawn("ENEMY").Get()->GetId(), 1);
    EXPECT_EQ(Spawn("ENEMY").Get()->GetId(), 4);
}

TEST_F(EntityManagerTest, ADestroyedParentTakesOnlyItsFollowers)
{
    const CHandle<CEntity> parent = Spawn("PLAYER");
    const CHandle<CEntity> follower = Spawn("ENEMY", parent, true);
    const CHandle<CEntity> loose = Spawn("ENEMY", parent, false);
    // The id is copied now because the follower's handle no longer resolves after the flush.
    const std::uint16_t followerId = follower.Get()->GetId();
    entities->DestroyEntityByHandle(parent, true, false);
    entities->FlushPendingDestructions();
    EXPECT_FALSE(parent.IsValid());
    EXPECT_FALSE(follower.IsValid());
    EXPECT_FALSE(entities->GetEntityById(followerId).IsValid());
    // The loose child was spawned without attach, so it outlives its parent and merely loses the
    // link to it.
    EXPECT_TRUE(loose.IsValid());
    EXPECT_FALSE(loose.Get()->GetParentHandle().IsValid());
    // The follower's notice goes out without the notify flag.
    ASSERT_EQ(server.destroyed.size(), 2u);
    // The follower's notice comes before its parent's, and the true passed for the parent is not
    // handed down to it.
    EXPECT_EQ(server.destroyed[0], std::make_pair(followerId, false));
    EXPECT_EQ(server.destroyed[1].second, true);
}

TEST_F(EntityManagerTest, DestroyingAnUnknownIdStillTellsTheServer)
{
    entities->DestroyEntityNow(77, true);
    EXPECT_EQ(server.destroyed, (std::vector<std::pair<std::uint16_t, bool>>{{77, true}}));
    // The unknown id must not enter the free queue: the counter has yet to reach 77, so it could
    // otherwise be given out twice.
    EXPECT_EQ(entities->GetFreeIdCount(), 0u);
}

TEST_F(EntityManagerTest, TheUpdateListTakesActiveAlwaysUpdatedEntitiesAndTheirChildrenByPriority)
{
    // The priorities 1, 9 and 5 differ from the order of spawning, so a list in spawn order would
    // fail. FOCUS leaves out the always-update flag and can get into the list only through a
    // parent.
    for (const auto& [file, text] : std::vector<std::pair<std::string, std::string>>{
             {"Low.def", "*NAME \"LOW\" *BASE_ARCHETYPE \"ENEMY\" *ALLWAYS_UPDATE 1 *PRIORITY 1\n"},
             {"High.def", "*NAME \"HIGH\" *BASE_ARCHETYPE \"ENEMY\" *ALLWAYS_UPDATE 1 *PRIORITY 9\n"},
             {"Focus.def", "*NAME \"FOCUS\" *BASE_ARCHETYPE \"ENEMY\" *PRIORITY 5\n" +
                               ComponentTest::ComponentsBlock("COMPONENTS", {"FOCUS_POINT"})}}) {
        Rewrite("Archetypes/Test/" + file, text);
        CArchetype* archetype = manager.LoadArchetypeFile(("Archetypes/Test/" + file).c_str());
        ASSERT_NE(archetype, nullptr) << file;
        // These files are loaded one by one after LoadArchetypes has run, so their base is
        // resolved here before anything is spawned from them.
        ASSERT_TRUE(archetype->ResolveBase()) << file;
    }
    const CHandle<CEntity> low = Spawn("LOW");
    const CHandle<CEntity> high = Spawn("HIGH");
    const CHandle<CEntity> unseen = Spawn("ENEMY");
    const CHandle<CEntity> inactive = Spawn("HIGH");
    inactive.Get()->SetActive(false, 0.0f);
    entities->BuildUpdateList();
    // Higher priority comes first, 9 before 1. The plain ENEMY is missing because it isn't always
    // updated, and the second HIGH because it is inactive.
    EXPECT_EQ(entities->GetUpdateList(), (std::vector<CEntity*>{high.Get(), low.Get()}));
    EXPECT_FALSE(entities->HasFocusPoint());

    // A child of an updated parent is updated with it, whatever its own say.
    const CHandle<CEntity> focus = Spawn("FOCUS", low);
    entities->BuildUpdateList();
    // Priority alone sets the order: the child with 5 stands before its own parent with 1.
    EXPECT_EQ(entities->GetUpdateList(), (std::vector<CEntity*>{high.Get(), focus.Get(), low.Get()}));
    EXPECT_TRUE(entities->HasFocusPoint());

    // A destroyed entity leaves the list at once.
    entities->DestroyEntityNow(high.Get()->GetId(), false);
    // There is no BuildUpdateList in between. The list holds raw pointers, so an entry left behind
    // would point to a destroyed entity.
    EXPECT_EQ(entities->GetUpdateList(), (std::vector<CEntity*>{focus.Get(), low.Get()}));
}

} // namespace
