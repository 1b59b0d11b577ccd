// Bumpers, accelerator pads and magnets on the client: the local player's
// body is thrown or pulled during the prediction replay through the real
// client physics world, and the bumper flashes once per bump whether it was
// predicted, confirmed or both.

#include "client/components/ComponentBumperClient.h"
#include "client/components/ComponentMagnetClient.h"
#include "client/components/ComponentPhysicClient.h"
#include "game/world/physics/PhysicBody.h"
#include "tests/client/components/MachinesTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace MachinesTest;

constexpr std::uint16_t kLocal = 4;
constexpr std::uint16_t kOther = 5;
constexpr std::uint16_t kMachine = 9;

class LevelMachines : public MachinesWorld {
protected:
    void SetUp() override
    {
        MachinesWorld::SetUp();
        world.SetLocalEntityId(kLocal);
        mover = Spawn(kLocal, "MC_MOVER", {1.0f, 0.0f, 0.0f});
        ASSERT_NE(mover, nullptr);
        ASSERT_NE(Physic(mover), nullptr);
    }
    static CComponentPhysicClient* Physic(CClientEntity* entity)
    {
        return dynamic_cast<CComponentPhysicClient*>(entity->GetComponent(COMPONENT_PHYSIC));
    }
    CVector3 Velocity() { return Physic(mover)->GetVelocity(); }
    void Rest() { Physic(mover)->SetVelocity(CVector3()); }
    // The machine's bump word: the bumped entity's id above its counter.
    SNetEntityState BumpState(std::uint16_t id, std::uint16_t counter, std::uint32_t flags = kLive)
    {
        SNetEntityState state = State("MC_BUMPER", {}, flags);
        state.*SnapshotLayout::kBumpState = (std::uint32_t{id} << 16) | counter;
        return state;
    }

    CClientEntity* mover = nullptr;
};

TEST_F(LevelMachines, ABumperThrowsOncePerRepeatDelayInTheReplay)
{
    CClientEntity* bumper = Spawn(kMachine, "MC_BUMPER", {});
    ASSERT_NE(bumper, nullptr);
    auto* component = dynamic_cast<CComponentBumperClient*>(bumper->GetComponent(COMPONENT_BUMPER));
    ASSERT_NE(component, nullptr);
    const auto touchAndStep = [&] {
        Touch(*bumper, *mover, nullptr, Physic(mover)->GetBody());
        ReplayStep();
        const CVector3 v = Velocity();
        Rest();
        return v;
    };

    // Thrown straight away from the bumper's centre, at its impulse.
    const CVector3 first = touchAndStep();
    EXPECT_NEAR(first.x, 20.0f, 1e-3f);
    EXPECT_NEAR(first.z, 0.0f, 1e-3f);
    // The second step of the same frame's replay: still within the delay.
    EXPECT_NEAR(touchAndStep().Length(), 0.0f, 1e-4f);
    EXPECT_NEAR(touchAndStep().Length(), 0.0f, 1e-4f);
    // Once the delay has run down in replay steps, it throws again.
    ReplayStep();
    ReplayStep();
    EXPECT_NEAR(touchAndStep().x, 20.0f, 1e-3f);

    // The next frame replays from its start: a fresh delay.
    bumper->Update(kStep);
    EXPECT_NEAR(touchAndStep().x, 20.0f, 1e-3f);
}

TEST_F(LevelMachines, ABumpFlashesOnceWhetherPredictedConfirmedOrBoth)
{
    SetClientPredictionEnabled(true);
    CClientEntity* bumper = Apply(kMachine, BumpState(0xFFFF, 0));
    auto* component = dynamic_cast<CComponentBumperClient*>(bumper->GetComponent(COMPONENT_BUMPER));
    ASSERT_NE(component, nullptr);

    // Predicted: the flash at once, then the server's word of the same bump.
    Touch(*bumper, *mover, nullptr, Physic(mover)->GetBody());
    ReplayStep();
    EXPECT_EQ(component->GetFlashCount(), 1u);
    EXPECT_TRUE(component->IsPending(kLocal));
    bumper->Update(kStep);
    EXPECT_TRUE(component->IsLightOn());
    Apply(kMachine, BumpState(kLocal, 0));
    EXPECT_EQ(component->GetFlashCount(), 1u);

    // Another entity's bump always flashes.
    Apply(kMachine, BumpState(kOther, 0));
    EXPECT_EQ(component->GetFlashCount(), 2u);

    // A bump of the local player that was never predicted flashes on the
    // server's word; a state that repeats the pair flashes nothing more.
    for (int i = 0; i < 12; ++i)
        bumper->Update(kStep);
    EXPECT_FALSE(component->IsPending(kLocal));
    Apply(kMachine, BumpState(kLocal, 1));
    Apply(kMachine, BumpState(kLocal, 1));
    EXPECT_EQ(component->GetFlashCount(), 3u);

    // Without prediction every confirmed bump flashes, pending or not.
    SetClientPredictionEnabled(false);
    Touch(*bumper, *mover, nullptr, Physic(mover)->GetBody());
    ReplayStep();
    const std::uint32_t predicted = component->GetFlashCount();
    Apply(kMachine, BumpState(kLocal, 2));
    EXPECT_EQ(component->GetFlashCount(), predicted + 1);
}

// The bump pair has its own word: the entity's flag bits (active, visible,
// whatever the counter's parity) neither make nor hide a bump.
TEST_F(LevelMachines, TheBumpPairComesFromItsOwnWordNotTheFlagWord)
{
    CClientEntity* bumper = Apply(kMachine, BumpState(0xFFFF, 0));
    auto* component = dynamic_cast<CComponentBumperClient*>(bumper->GetComponent(COMPONENT_BUMPER));
    ASSERT_NE(component, nullptr);
    Apply(kMachine, BumpState(kOther, 2));
    EXPECT_EQ(component->GetFlashCount(), 1u);
    // The flag word changes, the pair does not: no bump.
    Apply(kMachine, BumpState(kOther, 2, kLive & ~SnapshotLayout::kWord0Visible));
    Apply(kMachine, BumpState(kOther, 2, kLive | 0x100u));
    EXPECT_EQ(component->GetFlashCount(), 1u);
    // An even counter on a live bumper still counts.
    Apply(kMachine, BumpState(kOther, 4));
    EXPECT_EQ(component->GetFlashCount(), 2u);
    EXPECT_TRUE(bumper->IsAlive());
}

TEST_F(LevelMachines, TheFlashLightFadesOverLightTimeAndStaysOffWithoutOne)
{
    struct SCase {
        const char* archetype;
        bool lit;
    } cases[] = {{"MC_BUMPER", true}, {"MC_DARK_BUMPER", false}};
    std::uint16_t id = kMachine;
    for (const SCase& c : cases) {
        CClientEntity* bumper = Spawn(id, c.archetype, {});
        auto* component = dynamic_cast<CComponentBumperClient*>(bumper->GetComponent(COMPONENT_BUMPER));
        ASSERT_NE(component, nullptr) << c.archetype;
        Apply(id, BumpState(kOther, 1));
        bumper->Update(0.1f);
        EXPECT_EQ(component->IsLightOn(), c.lit) << c.archetype;
        // Half of the default 0.2 s gone: half the light.
        bumper->Update(0.1f);
        EXPECT_NEAR(component->GetLightLevel(), c.lit ? 0.5f : 0.0f, 1e-4f) << c.archetype;
        bumper->Update(0.2f);
        EXPECT_FALSE(component->IsLightOn()) << c.archetype;
        ++id;
    }
}

TEST_F(LevelMachines, APadLaunchesAlongItsFacingWhatHasABody)
{
    CClientEntity* pad = Spawn(kMachine, "MC_ACCELERATOR", {}, kLive, HALF_PI);
    CClientEntity* tower = Spawn(kOther, "MC_TOWER", {2.0f, 0.0f, 0.0f});
    ASSERT_NE(pad, nullptr);
    Touch(*pad, *mover, nullptr, Physic(mover)->GetBody());
    Touch(*pad, *tower, nullptr, nullptr);
    ReplayStep();
    const CVector3 v = Velocity();
    // The yaw travels as a half float.
    EXPECT_NEAR(v.x, 30.0f, 0.05f);
    EXPECT_NEAR(v.z, 0.0f, 0.05f);
}

TEST_F(LevelMachines, AMagnetPullsOnlyWhileOnAndInTheWorld)
{
    constexpr std::uint32_t kOn = CComponentMagnetClient::kFlagOn;
    CClientEntity* magnet = Spawn(kMachine, "MC_MAGNET", {}, kLive & ~SnapshotLayout::kWord0Active);
    CClientEntity* heavy = Spawn(kOther, "MC_HEAVY", {0.0f, 1.0f, 2.0f});
    ASSERT_NE(magnet, nullptr);
    auto* component = dynamic_cast<CComponentMagnetClient*>(magnet->GetComponent(COMPONENT_MAGNET));
    ASSERT_NE(component, nullptr);
    ASSERT_NE(component->GetBody(), nullptr);

    struct SCase {
        const char* what;
        std::uint32_t flags;
        bool active;
    } cases[] = {{"on without the active bit", (kLive & ~SnapshotLayout::kWord0Active) | kOn, false},
                 {"active and off", kLive, false},
                 {"active and on", kLive | kOn, true}};
    for (const SCase& c : cases) {
        Apply(kMachine, State("MC_MAGNET", {}, c.flags));
        EXPECT_EQ(component->IsActive(), c.active) << c.what;
        EXPECT_EQ(component->GetBody()->IsInWorld(), (c.flags & SnapshotLayout::kWord0Active) != 0) << c.what;
        Rest();
        Touch(*magnet, *mover, component->GetBody(), Physic(mover)->GetBody());
        Touch(*magnet, *heavy, component->GetBody(), Physic(heavy)->GetBody());
        ReplayStep();
        // The contacts of one step pull in the next.
        ReplayStep();
        const CVector3 v = Velocity();
        if (c.active) {
            EXPECT_NEAR(v.x, -5.0f, 1e-2f) << c.what;
        } else {
            EXPECT_NEAR(v.Length(), 0.0f, 1e-4f) << c.what;
        }
        EXPECT_NEAR(Physic(heavy)->GetVelocity().Length(), 0.0f, 1e-4f) << c.what;
    }
    // A contact with another of the magnet's bodies does not count.
    Rest();
    Touch(*magnet, *mover, nullptr, Physic(mover)->GetBody());
    ReplayStep();
    ReplayStep();
    EXPECT_NEAR(Velocity().Length(), 0.0f, 1e-4f);
}

TEST_F(LevelMachines, AMagnetsParticlesFadeInAndOutOverAFifthOfASecond)
{
    constexpr std::uint32_t kOn = CComponentMagnetClient::kFlagOn;
    CClientEntity* magnet = Spawn(kMachine, "MC_MAGNET", {}, kLive | kOn);
    auto* component = dynamic_cast<CComponentMagnetClient*>(magnet->GetComponent(COMPONENT_MAGNET));
    ASSERT_NE(component, nullptr);
    const float expected[] = {0.5f, 1.0f, 1.0f};
    for (float alpha : expected) {
        magnet->Update(0.1f);
        EXPECT_NEAR(component->GetParticleAlpha(), alpha, 1e-4f);
    }
    Apply(kMachine, State("MC_MAGNET", {}, kLive));
    magnet->Update(0.1f);
    EXPECT_NEAR(component->GetParticleAlpha(), 0.5f, 1e-4f);
    magnet->Update(0.1f);
    magnet->Update(0.1f);
    EXPECT_NEAR(component->GetParticleAlpha(), 0.0f, 1e-4f);
}

} // namespace
