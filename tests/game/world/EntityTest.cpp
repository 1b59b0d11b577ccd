/*
 * Exercises single entities that the tests construct, initialise and delete themselves, without an
 * entity manager to spawn or tick them. Make stops after construction, while Spawn goes on through
 * Init with an archetype and then PostInit. The test components write what reaches them to a
 * shared log, which a test clears just before the step it checks and then reads back. Since
 * nothing ticks here, delays are run down by calling the update methods with a chosen time, and
 * resetting the owning pointer is what triggers teardown.
 */
#include "game/world/Entity.h"

#include "core/math/MathUtils.h"
#include "game/components/Component.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentSet.h"
#include "game/world/GameDefs.h"
#include "tests/game/world/ArchetypeTestUtil.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ComponentTest::Entries;
using ComponentTest::Log;
using ComponentTest::Reached;

class EntityTest : public ArchetypeTest::ArchetypeWorld {
protected:
    // The component classes have to be registered before the archetypes load, since those name
    // their components. The assertion is fatal, so a test body does not run on archetypes that
    // failed to load.
    void SetUp() override
    {
        ArchetypeWorld::SetUp();
        TestSupport::RegisterWorldTestClasses(classes);
        ASSERT_TRUE(manager.LoadArchetypes());
    }

    // An entity of the manager's world, not yet initialised.
    std::unique_ptr<CEntity> Make(std::uint16_t id = 7, const CVector3& at = {}, std::int32_t direction = 1,
                                  const CHandle<CEntity>& parent = {})
    {
        // The tests rely on these values: serial 3, link value 11, spawn group 4 and team 2, which
        // makes the entity an enemy. The caller owns the result.
        return std::make_unique<CEntity>(nullptr, &manager, id, 3, 11, 4, -1, -1, 2, direction, at, parent, 0, 0);
    }
    // The expectations are not fatal: on a failed Init the entity is still returned and the test
    // goes on with the failure recorded. Everything made here has id 7, parent and child alike, so
    // a test that tells entities apart by id uses Make.
    std::unique_ptr<CEntity> Spawn(const std::string& archetype, const CVector3& at = {},
                                   const CHandle<CEntity>& parent = {})
    {
        auto entity = Make(7, at, 1, parent);
        EXPECT_TRUE(entity->Init(Get(archetype), CVector3(), CComponentParamsMap()));
        EXPECT_TRUE(entity->PostInit());
        return entity;
    }
    // Loads one more archetype after SetUp has loaded the rest, and resolves its base in a step of
    // its own. The result is null when loading fails; the failure is recorded, but a caller that
    // uses the pointer has to check it.
    CArchetype* LoadExtra(const std::string& file, const std::string& text)
    {
        Rewrite("Archetypes/Test/" + file, text);
        CArchetype* archetype = manager.LoadArchetypeFile(("Archetypes/Test/" + file).c_str());
        EXPECT_NE(archetype, nullptr);
        if (archetype != nullptr) {
            EXPECT_TRUE(archetype->ResolveBase());
        }
        return archetype;
    }
};

TEST_F(EntityTest, ConstructionStoresThePlaceAndStartsFromTheDefaults)
{
    const auto entity = Make(9, {1, 2, 3}, 2);
    EXPECT_FALSE(entity->IsInitialised());
    EXPECT_EQ(entity->GetId(), 9);
    EXPECT_EQ(entity->GetSerial(), 3);
    EXPECT_EQ(entity->GetLinkValue(), 11u);
    EXPECT_EQ(entity->GetSpawnGroup(), 4);
    EXPECT_EQ(entity->GetTeamMask(), GetTeamMask(2, false));
    EXPECT_TRUE(entity->IsEnemyTeam());
    for (const CVector3& place : {entity->GetPosition(), entity->GetPreviousPosition(), entity->GetHomePosition()}) {
        EXPECT_FLOAT_EQ(place.x, 1.0f);
        EXPECT_FLOAT_EQ(place.z, 3.0f);
    }
    EXPECT_EQ(entity->GetCollisionGroup(), 9);
    EXPECT_EQ(entity->GetOnlineRefreshRate(), 1);
    EXPECT_FLOAT_EQ(entity->GetOnlineRadius(), 1.0f);
    EXPECT_EQ(entity->GetPendingDirection(), 5);
    EXPECT_EQ(entity->GetOwnerPlayerIndex(), 255);
    EXPECT_EQ(entity->GetCreationLevel(), 1);
    EXPECT_TRUE(entity->IsActive());
    EXPECT_TRUE(entity->IsVisible());
    EXPECT_EQ(entity->GetComponent(COMPONENT_PHYSIC), nullptr);
}

TEST_F(EntityTest, InitCopiesTheArchetypeAndMakesItsComponents)
{
    CArchetype* player = Get("PLAYER");
    ASSERT_NE(player, nullptr);
    const auto entity = Make(7, {}, 3);
    ASSERT_TRUE(entity->Init(player, CVector3(), CComponentParamsMap()));
    EXPECT_TRUE(entity->IsInitialised());
    EXPECT_EQ(entity->GetArchetypeId(), player->GetId());
    EXPECT_EQ(entity->GetName(), "PLAYER");
    EXPECT_EQ(entity->GetCollisionGroup(), player->GetEntityProfile());
    EXPECT_EQ(entity->GetPriority(), 3);
    EXPECT_FLOAT_EQ(entity->GetOnlineRadius(), 2.5f);
    EXPECT_TRUE(entity->IsPlayer());
    EXPECT_TRUE(entity->HasLagCompensation());
    // One definition with a client part makes the entity networked.
    EXPECT_TRUE(entity->IsNetworked());
    EXPECT_FALSE(entity->HasFocusPoint());
    EXPECT_EQ(player->GetAcquireCount(), 1u);
    EXPECT_FLOAT_EQ(entity->GetYaw(), GetDirectionYaw(3));
    EXPECT_FLOAT_EQ(entity->GetDisplayedYaw(), GetDirectionYaw(3));
    for (EComponentType type : {COMPONENT_PHYSIC, COMPONENT_STATS, COMPONENT_LIFE_TIME})
        EXPECT_NE(entity->GetComponent(type), nullptr) << type;
    EXPECT_NE(entity->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_PLAYER), nullptr);
    // As many components are reached as the set holds, so none is passed over even though the map
    // is empty.
    EXPECT_EQ(Reached("ApplyParamsFromMap").size(), entity->GetComponentSet()->GetComponents().size());
    EXPECT_TRUE(entity->PostInit());
}

TEST_F(EntityTest, TeardownGivesBackTheArchetypeAndTheComponents)
{
    CArchetype* enemy = Get("ENEMY");
    auto entity = Spawn("ENEMY");
    const std::size_t made = entity->GetComponentSet()->GetComponents().size();
    EXPECT_EQ(enemy->GetAcquireCount(), 1u);
    // A second Init starts over: one acquisition is held, not two.
    ASSERT_TRUE(entity->Init(enemy, CVector3(), CComponentParamsMap()));
    EXPECT_EQ(enemy->GetAcquireCount(), 1u);
    // Cleared after the second Init, so only the teardown is counted. It has to destroy as many
    // components as one Init made; a first set still alive would double the number.
    Log().clear();
    entity.reset();
    EXPECT_EQ(enemy->GetAcquireCount(), 0u);
    EXPECT_EQ(Reached("Destroyed").size(), made);
}

TEST_F(EntityTest, InitFailsWithoutAnArchetypeOrWhenItsAcquisitionFails)
{
    auto bare = Make();
    EXPECT_FALSE(bare->Init(nullptr, CVector3(), CComponentParamsMap()));
    // PostInit succeeds even though Init has just failed, so the result of Init is the one to go
    // by.
    EXPECT_TRUE(bare->PostInit());

    CArchetype* failing = LoadExtra("FailingAcquire.def", "*NAME \"FAILING\" *ENTITY_PROFILE \"CHARACTERS\"\n" +
                                                              ComponentTest::ComponentsBlock(
                                                                  "COMPONENTS", {"STATS:*FAIL_ACQUIRE 1"}));
    ASSERT_NE(failing, nullptr);
    auto entity = Make();
    EXPECT_FALSE(entity->Init(failing, CVector3(), CComponentParamsMap()));
    EXPECT_FALSE(entity->IsInitialised());
    // The failed acquisition still counted; deleting the entity gives it back.
    entity.reset();
    EXPECT_EQ(failing->GetAcquireCount(), 0u);
}

TEST_F(EntityTest, SetYawHonoursTheLock)
{
    struct SCase {
        const char* name;
        bool lockFirst;
        bool lockSecond;
        float expectedYaw;
        float expectedLock;
    };
    const float blend = GetYawBlendTime();
    // Row two, traced: SetYaw(1, true) sets yaw 1 and the lock; SetYaw(2, false) is then refused,
    // so the yaw stays 1 and the lock, with no time passing, keeps its whole blend time. With true
    // the second call passes the lock and the yaw becomes 2.
    const SCase cases[] = {
        {"unlocked after unlocked applies", false, false, 2.0f, 0.0f},
        {"unlocked during a lock is ignored", true, false, 1.0f, blend},
        {"locked during a lock applies and restarts it", true, true, 2.0f, blend},
        {"locked after unlocked applies", false, true, 2.0f, blend},
    };
    for (const SCase& c : cases) {
        const auto entity = Spawn("ENEMY");
        entity->SetYaw(1.0f, c.lockFirst);
        const float displayed = entity->GetDisplayedYaw();
        entity->SetYaw(2.0f, c.lockSecond);
        EXPECT_FLOAT_EQ(entity->GetYaw(), c.expectedYaw) << c.name;
        EXPECT_FLOAT_EQ(entity->GetYawLock(), c.expectedLock) << c.name;
        // The displayed yaw is left to turn towards the new one.
        EXPECT_FLOAT_EQ(entity->GetDisplayedYaw(), displayed) << c.name;
    }
}

TEST_F(EntityTest, SetYawImmediateWrapsEndsTheLockAndMovesTheDisplayedYaw)
{
    const auto entity = Spawn("ENEMY");
    entity->SetYaw(1.0f, true);
    Log().clear();
    // The immediate call passes the running lock and wraps into the range from 0 to a full turn:
    // -PI / 2 becomes 3 * PI / 2. The displayed yaw goes there at once instead of turning.
    entity->SetYawImmediate(-PI / 2);
    EXPECT_NEAR(entity->GetYaw(), 3 * PI / 2, 1e-5f);
    EXPECT_FLOAT_EQ(entity->GetDisplayedYaw(), entity->GetYaw());
    EXPECT_FLOAT_EQ(entity->GetYawLock(), 0.0f);
    EXPECT_FALSE(Reached("OnYawChanged").empty());
}

TEST_F(EntityTest, APendingDirectionAppliesAfterItsDelayAndFiveMeansNone)
{
    const auto entity = Spawn("ENEMY");
    entity->SetDirectionIndex(1);
    entity->SetDirectionDelayed(5);
    entity->UpdateDirectionDelay(1.0f);
    EXPECT_EQ(entity->GetDirectionIndex(), 1);

    entity->SetDirectionDelayed(2);
    // The direction waits for more than 0.25 and at most 0.5 seconds. Applying it sets the pending
    // value back to 5, so it is applied once.
    entity->UpdateDirectionDelay(0.25f);
    EXPECT_EQ(entity->GetDirectionIndex(), 1);
    EXPECT_EQ(entity->GetPendingDirection(), 2);
    entity->UpdateDirectionDelay(0.25f);
    EXPECT_EQ(entity->GetDirectionIndex(), 2);
    EXPECT_EQ(entity->GetPendingDirection(), 5);
}

TEST_F(EntityTest, TeleportingAnAttachedEntityPutsItAtTheParentRelativePlace)
{
    auto parent = Spawn("ENEMY", {10, 0, 0});
    parent->SetYawImmediate(PI / 2);
    const auto child = Spawn("ENEMY", {}, parent->GetHandle());
    // The offset and the added yaw are relative to the parent. They decide where the child ends up
    // below: x is 10 + 1 = 11 instead of the asked 50, and the yaw is PI / 2 + 0.5 instead of 0.
    child->SetAttachment(true, true, {0, 0, 1}, 0.5f);
    Log().clear();
    child->Teleport({50, 0, 50});
    // (0, 0, 1) turned by a quarter turn is (1, 0, 0).
    EXPECT_NEAR(child->GetPosition().x, 11.0f, 1e-5f);
    EXPECT_NEAR(child->GetPosition().z, 0.0f, 1e-5f);
    EXPECT_NEAR(child->GetPreviousPosition().x, 11.0f, 1e-5f);
    EXPECT_EQ(child->GetTeleportCount(), 1);
    // The home stays the creation place; the components hear the asked place.
    EXPECT_FLOAT_EQ(child->GetHomePosition().x, 0.0f);
    const std::vector<std::string> heard = Entries("OnTeleported");
    ASSERT_FALSE(heard.empty());
    EXPECT_NE(heard.front().find("50,0,50"), std::string::npos) << heard.front();

    // Rotating with the parent: the yaw follows it whatever is asked.
    child->SetYawImmediate(0.0f);
    EXPECT_NEAR(child->GetYaw(), PI / 2 + 0.5f, 1e-5f);

    // Without the parent the given place holds.
    const CHandle<CEntity> kept = parent->GetHandle();
    parent.reset();
    EXPECT_FALSE(kept.IsValid());
    child->MoveTo({3, 0, 4});
    EXPECT_FLOAT_EQ(child->GetPosition().x, 3.0f);
}

TEST_F(EntityTest, TheRootIdIsTheTopmostAncestors)
{
    // Construction alone sets the parent link, so no Init is needed. The climb from leaf goes 3,
    // 2, 1; top has no parent and returns its own id.
    const auto top = Make(1);
    const auto middle = Make(2, {}, 1, top->GetHandle());
    const auto leaf = Make(3, {}, 1, middle->GetHandle());
    EXPECT_EQ(leaf->GetRootId(), 1);
    EXPECT_EQ(top->GetRootId(), 1);
}

TEST_F(EntityTest, NotificationsReachTheComponentsOnlyWhileActive)
{
    const auto entity = Spawn("ENEMY");
    Log().clear();
    entity->NotifyDestroyed(true);
    entity->NotifyEntityEntered(CHandle<CEntity>());
    EXPECT_FALSE(Reached("OnDestroyed").empty());
    EXPECT_FALSE(Reached("OnEntityEntered").empty());

    entity->SetActive(false, 0.0f);
    // Cleared after SetActive, which itself reports to the components; otherwise the log would not
    // be empty even with the three notifications held back.
    Log().clear();
    entity->NotifyDestroyed(true);
    entity->NotifyEntityEntered(CHandle<CEntity>());
    entity->NotifyEntityLeft(CHandle<CEntity>());
    EXPECT_TRUE(Log().empty());
}

TEST_F(EntityTest, AnActivationDelayKeepsPhysicsAndBrainsOffUntilItRunsOut)
{
    const auto entity = Spawn("ENEMY");
    entity->SetActive(true, 1.0f);
    IComponent* physic = entity->GetComponent(COMPONENT_PHYSIC);
    IComponent* brain = entity->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_CHASE_ENEMY);
    IComponent* stats = entity->GetComponent(COMPONENT_STATS);
    ASSERT_NE(physic, nullptr);
    ASSERT_NE(brain, nullptr);
    EXPECT_FALSE(physic->IsEnabled());
    EXPECT_FALSE(brain->IsEnabled());
    EXPECT_TRUE(stats->IsEnabled());

    // The stats stay on during the delay. Two halves use up the full second: after the first, 0.5
    // is left and the physics are still off; after the second, physics and brain both come on.
    entity->UpdateActivationDelay(0.5f);
    EXPECT_FALSE(physic->IsEnabled());
    entity->UpdateActivationDelay(0.5f);
    EXPECT_TRUE(physic->IsEnabled());
    EXPECT_TRUE(brain->IsEnabled());
    EXPECT_FLOAT_EQ(entity->GetActivationDelay(), 0.0f);

    // A new activation cuts a running delay short before starting its own.
    entity->SetActive(true, 2.0f);
    entity->SetActive(true, 0.0f);
    EXPECT_TRUE(physic->IsEnabled());
}

TEST_F(EntityTest, IgnoreDelayMakesTheActivationImmediate)
{
    LoadExtra("NoDelay.def", "*NAME \"NO_DELAY\" *BASE_ARCHETYPE \"ENEMY\" *IGNORE_DELAY 1\n");
    const auto entity = Spawn("NO_DELAY");
    Log().clear();
    entity->SetActive(true, 1.0f);
    EXPECT_TRUE(entity->GetComponent(COMPONENT_PHYSIC)->IsEnabled());
    EXPECT_FLOAT_EQ(entity->GetActivationDelay(), 0.0f);
    const std::vector<std::string> heard = Entries("OnActiveChanged");
    ASSERT_FALSE(heard.empty());
    // The components hear the delay that really applies, 0, not the 1 that was asked for.
    EXPECT_NE(heard.front().find("1,0"), std::string::npos) << heard.front();
}

} // namespace
