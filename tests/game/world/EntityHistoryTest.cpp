// The ten-tick history of the entities, the rewind and replay that judge a
// late player's input, and the correction of a lag-compensated player's
// projectiles.
#include "core/math/MathUtils.h"
#include "game/components/ComponentParams.h"
#include "game/session/NetSwitches.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using ComponentTest::Entries;
using ComponentTest::Log;

class EntityHistoryTest : public TestSupport::WorldFixture {
protected:
    void TearDown() override
    {
        SetLagCompensationEnabled(true);
        WorldFixture::TearDown();
    }

    // Ticks with the entity put at x = first, first + 1, ... before each, as
    // its physics would (not a move: the history entries stay unmoved).
    void TickAlongX(const CHandle<CEntity>& entity, float first, int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            entity.Get()->SetPosition(CVector3(first + static_cast<float>(i), 0.0f, 0.0f));
            Tick();
        }
    }

    // The ticks back of each re-simulation that the physics components heard.
    static std::vector<std::string> PhysicsExtrapolations()
    {
        std::vector<std::string> ticks;
        const std::string prefix = "UpdateExtrapolate " + std::to_string(COMPONENT_PHYSIC) + " ";
        for (const std::string& entry : Entries("UpdateExtrapolate")) {
            if (entry.rfind(prefix, 0) == 0)
                ticks.push_back(entry.substr(prefix.size()));
        }
        return ticks;
    }

    CHandle<CEntity> Shoot(const CHandle<CEntity>& shooter, const CVector3& at, const CVector3& velocity)
    {
        return Entities().SpawnEntityWithDefaultTeam("WORLD_BOLT", at, velocity, shooter, -1, CComponentParamsMap(),
                                                     0, false, 0, 0);
    }

    // A shooter at the origin facing +z, on slot 0.
    CHandle<CEntity> Shooter(const std::string& archetype)
    {
        const CHandle<CEntity> shooter = Spawn(archetype);
        shooter.Get()->SetOwnerPlayerIndex(0);
        shooter.Get()->SetYawImmediate(0.0f);
        return shooter;
    }
};

TEST_F(EntityHistoryTest, ARewindGoesBackAtMostEightTicksBeforeTheLastRecorded)
{
    const CHandle<CEntity> entity = Spawn("WORLD_PARENT");
    // Ticks 0 to 9 record x = 1 to 10.
    TickAlongX(entity, 1.0f, 10);
    const struct {
        std::uint32_t ticks;
        float x;
    } cases[] = {{0, 10.0f}, {1, 9.0f}, {7, 3.0f}, {8, 2.0f}, {9, 2.0f}, {1000, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        Entities().RewindEntities(c.ticks);
        EXPECT_FLOAT_EQ(entity.Get()->GetPosition().x, c.x);
    }
}

TEST_F(EntityHistoryTest, AReplayResimulatesOnlyLagCompensatedEntitiesThatDidNotMoveTheTickBefore)
{
    const CHandle<CEntity> player = Spawn("WORLD_PLAYER");
    const CHandle<CEntity> other = Spawn("WORLD_PARENT");
    for (int i = 1; i <= 10; ++i) {
        player.Get()->SetPosition(CVector3(static_cast<float>(i), 0.0f, 0.0f));
        other.Get()->SetPosition(CVector3(static_cast<float>(i), 0.0f, 0.0f));
        Tick();
    }
    Log().clear();
    Entities().RewindEntities(3);
    EXPECT_FLOAT_EQ(player.Get()->GetPosition().x, 7.0f);
    for (std::uint32_t k = 3; k >= 1; --k)
        Entities().ReplayTick(k, 1.0f / 30.0f);
    // The player re-simulates from its rewound place; the other one walks
    // its recorded places back up.
    EXPECT_EQ(PhysicsExtrapolations(), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_FLOAT_EQ(player.Get()->GetPosition().x, 7.0f);
    EXPECT_FLOAT_EQ(other.Get()->GetPosition().x, 10.0f);
    // What the replay made is recorded unmoved in place of the old entries.
    EXPECT_FLOAT_EQ(player.Get()->GetHistoryEntry(player.Get()->GetTickCounter() - 1).position.x, 7.0f);
    EXPECT_FALSE(player.Get()->GetHistoryEntry(player.Get()->GetTickCounter() - 1).moved);
}

TEST_F(EntityHistoryTest, AReplayAcrossATeleportRestoresTheRecordedStates)
{
    const CHandle<CEntity> player = Spawn("WORLD_PLAYER");
    TickAlongX(player, 1.0f, 10);
    player.Get()->Teleport(CVector3(50.0f, 0.0f, 0.0f));
    for (const auto& entry : {0, 3, 9})
        EXPECT_TRUE(player.Get()->GetHistoryEntry(static_cast<std::uint32_t>(entry)).moved);
    // The teleport's own tick is recorded as moved; two unmoved ticks follow.
    TickAlongX(player, 51.0f, 3);
    Log().clear();
    Entities().RewindEntities(4);
    EXPECT_FLOAT_EQ(player.Get()->GetPosition().x, 50.0f);
    std::vector<float> replayed;
    for (std::uint32_t k = 4; k >= 1; --k) {
        Entities().ReplayTick(k, 1.0f / 30.0f);
        replayed.push_back(player.Get()->GetPosition().x);
    }
    // Only the last tick follows an unmoved entry.
    EXPECT_EQ(replayed, (std::vector<float>{50.0f, 51.0f, 52.0f, 52.0f}));
    EXPECT_EQ(PhysicsExtrapolations(), (std::vector<std::string>{"1"}));
}

TEST_F(EntityHistoryTest, AnEntityYoungerThanTheRewindReplaysFromItsOwnEntries)
{
    for (const char* archetype : {"WORLD_PARENT", "WORLD_PLAYER"}) {
        SCOPED_TRACE(archetype);
        const CHandle<CEntity> entity = Spawn(archetype);
        // Three ticks at x = 1, 2, 3; the older entries are the spawn's, moved.
        TickAlongX(entity, 1.0f, 3);
        ASSERT_EQ(entity.Get()->GetTickCounter(), 3u);
        Log().clear();
        entity.Get()->RewindTo(8);
        EXPECT_FLOAT_EQ(entity.Get()->GetPosition().x, 0.0f);
        entity.Get()->SetPosition(CVector3(9.0f, 0.0f, 0.0f));
        entity.Get()->ReplayTick(8, 1.0f / 30.0f);
        // The entry eight ticks back is the spawn's, and so is the one before.
        EXPECT_FLOAT_EQ(entity.Get()->GetPosition().x, 0.0f);
        EXPECT_TRUE(PhysicsExtrapolations().empty());
        Entities().DestroyEntityNow(entity.Get()->GetId(), false);
    }
}

TEST_F(EntityHistoryTest, TheLagCompensatedPositionLeadsByTheOwnersLatencyUpTo150Ms)
{
    const CHandle<CEntity> player = Shooter("WORLD_PLAYER");
    const CHandle<CEntity> other = Shooter("WORLD_PARENT");
    for (const CHandle<CEntity>& entity : {player, other}) {
        entity.Get()->SetPosition(CVector3(1.0f, 0.0f, 0.0f));
        entity.Get()->SetVelocity(CVector3(10.0f, 0.0f, 0.0f));
    }
    const struct {
        std::uint32_t latency;
        bool enabled;
        float playerX;
    } cases[] = {{0, true, 1.0f}, {100, true, 2.0f}, {150, true, 2.5f}, {400, true, 2.5f}, {100, false, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latency << " ms, " << (c.enabled ? "on" : "off"));
        server.latency = c.latency;
        SetLagCompensationEnabled(c.enabled);
        EXPECT_FLOAT_EQ(player.Get()->GetLagCompensatedPosition().x, c.playerX);
        // Not lag-compensated and not a player.
        EXPECT_FLOAT_EQ(other.Get()->GetLagCompensatedPosition().x, 1.0f);
    }
}

TEST_F(EntityHistoryTest, AProjectileLeavesFromWhereTheShooterIsNowForItsLatencyUpTo75Ms)
{
    const struct {
        const char* shooter;
        std::uint32_t latency;
        std::uint32_t time;
        int correctedTicks;
    } cases[] = {
        {"WORLD_PLAYER", 200, 75, 3}, // 75, 42 and 9 ms left at the ticks
        {"WORLD_PLAYER", 40, 40, 2},
        {"WORLD_PLAYER", 0, 0, 0},
        // Without LAG_COMPENSATION the shooter's projectiles are left alone.
        {"WORLD_PARENT", 200, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shooter << " " << c.latency << " ms");
        server.latency = c.latency;
        const CHandle<CEntity> shooter = Shooter(c.shooter);
        const CHandle<CEntity> bolt = Shoot(shooter, CVector3(0.0f, 0.0f, 1.0f), CVector3(0.0f, 0.0f, 10.0f));
        ASSERT_TRUE(bolt.IsValid());
        EXPECT_EQ(bolt.Get()->GetLagCorrectionTime(), c.time);
        for (int tick = 1; tick <= 4; ++tick) {
            SCOPED_TRACE(tick);
            // The shooter turns; the bolt keeps its place in front of it,
            // one unit ahead of where the shooter stood.
            shooter.Get()->SetYawImmediate(0.1f * static_cast<float>(tick));
            Tick();
            const float yaw = 0.1f * static_cast<float>(std::min(tick, c.correctedTicks));
            EXPECT_NEAR(bolt.Get()->GetPosition().x, std::sin(yaw), 1e-5f);
            EXPECT_NEAR(bolt.Get()->GetPosition().z, std::cos(yaw), 1e-5f);
            EXPECT_NEAR(std::atan2(bolt.Get()->GetVelocity().x, bolt.Get()->GetVelocity().z), yaw, 1e-5f);
        }
        EXPECT_EQ(bolt.Get()->GetLagCorrectionTime(), 0u);
        Entities().DestroyEntityNow(bolt.Get()->GetId(), false);
        Entities().DestroyEntityNow(shooter.Get()->GetId(), false);
    }
}

TEST_F(EntityHistoryTest, AProjectileTurnsWithItsShooterUntilTheTurnChangesSide)
{
    const struct {
        float secondYaw;
        bool goesOn;
    } cases[] = {
        {1.0f, true},
        // Not turned any further: within the tolerance is no side, which is
        // not the stored one either.
        {0.5f, false},
        {-0.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondYaw);
        server.latency = 200;
        const CHandle<CEntity> shooter = Shooter("WORLD_PLAYER");
        const CHandle<CEntity> bolt = Shoot(shooter, CVector3(0.0f, 0.0f, 1.0f), CVector3(0.0f, 0.0f, 10.0f));
        CEntity& b = *bolt.Get();
        const auto fly = [&b] { b.SetPosition(b.GetPosition() + b.GetVelocity() * (1.0f / 30.0f)); };

        fly();
        shooter.Get()->SetYawImmediate(0.5f);
        Tick();
        // Turned to the left of where it flew: the shot bends with it.
        EXPECT_EQ(b.GetLagCorrectionSide(), 1);
        EXPECT_NEAR(std::atan2(b.GetVelocity().x, b.GetVelocity().z), 0.5f, 1e-5f);

        fly();
        const CVector3 flown = b.GetPosition();
        shooter.Get()->SetYawImmediate(c.secondYaw);
        Tick();
        if (c.goesOn) {
            EXPECT_GT(b.GetLagCorrectionTime(), 0u);
            EXPECT_NEAR(std::atan2(b.GetVelocity().x, b.GetVelocity().z), c.secondYaw, 1e-5f);
        } else {
            // Back across the shot: it flies on as it is, for good.
            EXPECT_EQ(b.GetLagCorrectionTime(), 0u);
            EXPECT_FLOAT_EQ(b.GetPosition().x, flown.x);
            EXPECT_FLOAT_EQ(b.GetPosition().z, flown.z);
            shooter.Get()->SetYawImmediate(1.0f);
            Tick();
            EXPECT_FLOAT_EQ(b.GetPosition().x, flown.x);
            EXPECT_NEAR(std::atan2(b.GetVelocity().x, b.GetVelocity().z), 0.5f, 1e-5f);
        }
        Entities().DestroyEntityNow(bolt.Get()->GetId(), false);
        Entities().DestroyEntityNow(shooter.Get()->GetId(), false);
    }
}

} // namespace
