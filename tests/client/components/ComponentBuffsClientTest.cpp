// The buff effects of one entity driven by the snapshot's buff word, with the
// engine's effects replaced by bare wrappers: starting, lasting, ending and
// restarting, and dropped on the local player's death and at a level start.

#include "client/components/ComponentBuffsClient.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/components/SnapshotLayout.h"
#include "game/rules/GameInfo.h"
#include "game/world/ClientEntity.h"
#include "game/world/SnapshotRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Replaces the calls through which the component reaches game info, effects and the entity's
// velocity, and records the effects made and handed back, in call order.
class CTestBuffs : public CComponentBuffsClient {
public:
    using CComponentBuffsClient::CComponentBuffsClient;
    // Deinit runs here, while the overrides are still in place. Virtual calls made from the base
    // class destructor would no longer reach them.
    ~CTestBuffs() override { Deinit(); }

    const CGameInfo* info = nullptr;
    std::vector<std::string> created;
    // Addresses for comparison only: the wrappers behind them are already deleted.
    std::vector<const void*> finished;

protected:
    const CGameInfo* GameInfo() const override { return info; }
    Engine::CEngineParticleWrapper* CreateParticle(std::int32_t, const std::string& name) override
    {
        created.push_back(name);
        return new Engine::CEngineParticleWrapper(nullptr);
    }
    Engine::CEngineModelWrapper* CreateModel(std::int32_t, const std::string& name) override
    {
        created.push_back(name);
        return new Engine::CEngineModelWrapper(nullptr);
    }
    void FinishParticle(Engine::CEngineParticleWrapper* particle) override
    {
        // Takes over the particle: its address is noted first, then the wrapper is deleted.
        finished.push_back(particle);
        delete particle;
    }
    bool IsRogueLikeWorld() const override { return false; }
    CVector3 Velocity() const override { return velocity; }

public:
    CVector3 velocity;
};

// Builds a state with just the buff word and the health filled in through the layout's member
// pointers. The default health of 10 keeps the entity alive where a test is not about death.
SNetEntityState Buffs(std::uint32_t word, std::uint32_t health = 10)
{
    SNetEntityState state;
    state.*SnapshotLayout::kBuff = word;
    state.*SnapshotLayout::kHealth = health;
    return state;
}

class BuffsClient : public ::testing::Test {
protected:
    // Buffs are numbered in the order they are added, and the number is the bit in the buff word:
    // SPARKS is 0x1, RING 0x2 and PLAIN 0x4. SPARKS has a start and a lasting particle effect,
    // RING a lasting model only, and PLAIN nothing.
    void SetUp() override
    {
        info.AddBuff("SPARKS");
        info.AddBuff("RING");
        info.AddBuff("PLAIN");
        // GetBuffDef returns a pointer to const, and AddBuff is given just a name, so the cast is
        // the way to fill in the effects.
        auto* sparks = const_cast<SBuffInfo*>(info.GetBuffDef(0));
        sparks->fxType = BUFF_FX_PARTICLES;
        sparks->fxInit = "ParticleSystems/PuffBurst.ps";
        sparks->fxIdle = "ParticleSystems/TrailSparks.ps";
        auto* ring = const_cast<SBuffInfo*>(info.GetBuffDef(1));
        ring->fxType = BUFF_FX_MODEL;
        ring->fxIdle = "Models/BuffSpeedRing.mdl";
        ring->rotSpeed = 2.0f;
        component.info = &info;
        ASSERT_TRUE(component.Init(0));
    }
    // Remembers each state as the previous one for the next call, so successive calls act like a
    // stream of snapshots. The first Apply is compared with a word of 0, which makes each bit in
    // it a starting buff.
    void Apply(std::uint32_t word, bool reset = false)
    {
        const SNetEntityState state = Buffs(word);
        component.ApplySnapshot(state, previous, reset);
        previous = state;
    }

    // The component holds pointers to info and entity, so both are declared before it and outlive
    // it, including the Deinit in its destructor.
    CGameInfo info;
    CClientEntity entity{nullptr, 3, 0xFFFF, 255, CVector3(), 0.0f, 2, 0, false};
    CTestBuffs component{&entity, nullptr};
    SNetEntityState previous = Buffs(0);
};

TEST_F(BuffsClient, AStartingBuffPlaysItsStartEffectAndKeepsItsLastingOne)
{
    Apply(0x1);
    EXPECT_EQ(component.created,
              (std::vector<std::string>{"ParticleSystems/PuffBurst.ps", "ParticleSystems/TrailSparks.ps"}));
    // The start effect is counted apart from the slot's record, which holds the lasting effect.
    EXPECT_EQ(component.GetStartEffectCount(), 1u);
    const auto* lasting = component.GetRecord(0).particle;
    ASSERT_NE(lasting, nullptr);
    // Still active: nothing new is made and the lasting effect stays.
    Apply(0x1);
    EXPECT_EQ(component.created.size(), 2u);
    EXPECT_EQ(component.GetRecord(0).particle, lasting);
    // A start effect that has finished goes at the next update.
    component.Update(1.0f / 30.0f);
    // The bare wrapper has no engine effect behind it, so a single update is enough for it to
    // count as finished.
    EXPECT_EQ(component.GetStartEffectCount(), 0u);
}

TEST_F(BuffsClient, AnEndedBuffHandsItsParticleBackAndRestartsWhenItComesBack)
{
    Apply(0x1);
    const auto* lasting = component.GetRecord(0).particle;
    Apply(0x0);
    EXPECT_EQ(component.GetRecord(0).particle, nullptr);
    // Only the lasting particle was handed back. The start effect is still waiting for an update,
    // since none has run.
    EXPECT_EQ(component.finished, std::vector<const void*>{lasting});
    Apply(0x1);
    EXPECT_NE(component.GetRecord(0).particle, nullptr);
    EXPECT_EQ(component.created.size(), 4u) << "start and lasting effects again";
}

TEST_F(BuffsClient, AModelBuffSpinsAboutTheVerticalAxis)
{
    Apply(0x2);
    ASSERT_NE(component.GetRecord(1).model, nullptr);
    EXPECT_EQ(component.GetRecord(1).particle, nullptr);
    component.Update(0.5f);
    // The angle grows by rotSpeed times the elapsed time: 2.0 * 0.5 = 1.0.
    EXPECT_FLOAT_EQ(component.GetRecord(1).spinAngle, 1.0f);
    Apply(0x0);
    EXPECT_EQ(component.GetRecord(1).model, nullptr);
}

TEST_F(BuffsClient, AFadingParticleFollowsTheEntitysSpeed)
{
    // Switched on for this test alone; the fixture leaves it unset.
    auto* sparks = const_cast<SBuffInfo*>(info.GetBuffDef(0));
    sparks->speedAlphaMod = true;
    Apply(0x1);
    const Engine::CEngineParticleWrapper* lasting = component.GetRecord(0).particle;
    ASSERT_NE(lasting, nullptr);
    component.velocity = CVector3(0.3f, 0.0f, 0.4f);
    component.Update(1.0f / 30.0f);
    // The alpha is the length of the velocity: (0.3, 0, 0.4) gives sqrt(0.09 + 0.16) = 0.5. The
    // second velocity has length 5 and is cut to 1.
    EXPECT_NEAR(lasting->GetPendingInstanceColor().a, 0.5f, 1e-5f);
    component.velocity = CVector3(3.0f, 0.0f, 4.0f);
    component.Update(1.0f / 30.0f);
    EXPECT_EQ(lasting->GetPendingInstanceColor().a, 1.0f) << "clamped at 1";
}

TEST_F(BuffsClient, BuffsWithoutEffectsOrGameInfoRecordsAreSkipped)
{
    // Bit 2 has no effect, bits 3 and 31 name no buff of the table.
    Apply(0x80000004u | 0x8u);
    EXPECT_TRUE(component.created.empty());
    // The table has three buffs, numbers 0 to 2, so a bit beyond them must not be used as an index
    // into it. Checking each slot also shows that no other record was touched.
    for (std::size_t i = 0; i < CComponentBuffsClient::kBuffSlots; ++i) {
        EXPECT_EQ(component.GetRecord(i).particle, nullptr) << i;
        EXPECT_EQ(component.GetRecord(i).model, nullptr) << i;
    }
}

// Word 0x3 starts SPARKS and RING together, so both a particle and a model have to go.
TEST_F(BuffsClient, ALocalPlayersDeathAndALevelStartDropEveryLastingEffect)
{
    Apply(0x3);
    component.ApplyServerState(SNetPlayerBlock(), Buffs(0x3, 5));
    EXPECT_NE(component.GetRecord(0).particle, nullptr) << "alive: kept";
    // The buff bits are still set here; health 0 alone makes the difference from the call above.
    component.ApplyServerState(SNetPlayerBlock(), Buffs(0x3, 0));
    EXPECT_EQ(component.GetRecord(0).particle, nullptr);
    EXPECT_EQ(component.GetRecord(1).model, nullptr);

    // Goes back to a state without buffs, so that the next Apply presents both bits as newly set.
    previous = Buffs(0);
    Apply(0x3);
    EXPECT_NE(component.GetRecord(1).model, nullptr);
    component.OnLevelLoaded();
    EXPECT_EQ(component.GetRecord(0).particle, nullptr);
    EXPECT_EQ(component.GetRecord(1).model, nullptr);
}

} // namespace
