// The local player's predicted movement against the server's player brain,
// both in this process: the same inputs give the same velocities and yaws.

#include "client/components/ComponentBrainPlayerClient.h"
#include "client/components/ComponentPhysicClient.h"
#include "core/math/MathUtils.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentBrainPlayer.h"
#include "game/components/combat/ComponentTavorak.h"
#include "game/rules/ComponentLoa.h"
#include "game/session/VectorPacking.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "tests/game/components/ClientComponentTestUtil.h"
#include "tests/game/components/NavigationTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Feeds the same inputs to a server hero and to its client twin and compares the velocity and yaw
// each ends up with. SetUp builds the server side first, then a client world on the same `meta`,
// then the client entity from a hand-filled snapshot state at the hero's place. In each round the
// client brain first takes the server's movement speed, then both sides take the input, then the
// results are read. Velocities are not reset between inputs, so each round starts from where the
// last one left both bodies.
constexpr CVector3 kAt{4.5f, 1.0f, 4.5f};
constexpr float kStep = 1.0f / 30.0f;
// Used for the applied entity state, for the local entity and for the player block, so that all
// three speak of one entity.
constexpr std::uint16_t kClientId = 20;

template <class T> IClientComponent* Make(CClientEntity* owner, const IComponentDef* def) { return new T(owner, def); }

class PredictedMovement : public NavigationTest::NavigationWorld {
protected:
    // The constructor runs before SetUp, so the real classes are chosen before the base fixture's
    // SetUp and before the hero is spawned.
    PredictedMovement()
    {
        for (const EComponentType type : {COMPONENT_BRAIN_PLAYER, COMPONENT_TAVORAK, COMPONENT_LOA, COMPONENT_SHOOTINFO})
            UseGameClasses(type);
    }
    void SetUp() override
    {
        NavigationWorld::SetUp();
        // The three replaced classes are in place before an archetype file is loaded or an entity
        // is made, so the entities below are built with them.
        probe = std::make_unique<ComponentTest::CScopedComponentClass>(COMPONENT_ANIMATION, &DamageTest::MakeSpawnProbe);
        physicClass = std::make_unique<ClientComponentTest::CScopedClientClass>(COMPONENT_PHYSIC,
                                                                                &Make<CComponentPhysicClient>);
        brainClass = std::make_unique<ClientComponentTest::CScopedClientClass>(COMPONENT_BRAIN_PLAYER,
                                                                               &Make<CComponentBrainPlayerClient>);
        world.GetArchetypeManager()->GetGameInfo()->AddGod("PB_GOD");
        for (const char* file : {"Archetypes/PlayerBrain/Hero.def", "Archetypes/Rules/FrenzyTarget.def",
                                 "Archetypes/Rules/TavorakExplosion.def"}) {
            CArchetype* archetype = world.GetArchetypeManager()->LoadArchetypeFile(file);
            ASSERT_NE(archetype, nullptr) << file;
            ASSERT_TRUE(archetype->ResolveBase()) << file;
        }
        // Slot 0 is made active before the hero is given owner index 0; the test later sends the
        // server's input through that slot.
        world.GetPlayerManager()->SetPlayerState(0, PLAYER_STATE_ACTIVE);
        hero = Spawn("PB_HERO", kAt);
        ASSERT_TRUE(hero.IsValid());
        hero.Get()->SetOwnerPlayerIndex(0);
        Step(kStep);

        ASSERT_TRUE(client.Init());
        CArchetype* runner = client.GetArchetypeManager().LoadArchetypeFile("Archetypes/ClientCharacters/Runner.def");
        ASSERT_NE(runner, nullptr);
        SNetEntityState state{};
        state.flags = SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible | 0x4u;
        state.archetypeId = static_cast<std::uint16_t>(runner->GetId());
        // Same point and same owner index as the hero, so neither side starts from a different
        // place or player.
        PackVector3Short(kAt, state.position);
        state.parentId = 0xFFFF;
        state.ownerPlayerIndex = 0;
        client.GetEntityManager().ApplyEntityState(kClientId, state, client.GetEntityManager().GetApplyCounter(), 0);
        client.SetLocalEntityId(kClientId);
        entity = client.GetEntityManager().GetEntityAnyState(kClientId).Get();
        ASSERT_NE(entity, nullptr);
        // The local `state` hides the member, hence `this->`; the test passes the member to
        // ApplyServerState with each block.
        this->state = state;
    }
    void TearDown() override
    {
        // Client entities go first, while their replaced classes are still registered, and the
        // client's archetypes go last of the client world. The animation probe is kept until the
        // server world has been torn down.
        client.GetEntityManager().Clear();
        client.Shutdown();
        client.GetArchetypeManager().Clear();
        brainClass.reset();
        physicClass.reset();
        NavigationWorld::TearDown();
        probe.reset();
    }

    // Needs a spawned hero whose COMPONENT_BRAIN is a CComponentBrainPlayer, since the result of
    // the cast is dereferenced at once.
    CComponentBrainPlayer& ServerBrain() const
    {
        return *dynamic_cast<CComponentBrainPlayer*>(hero.Get()->GetComponent(COMPONENT_BRAIN));
    }
    CComponentPhysicClient& ClientBody() const
    {
        return *dynamic_cast<CComponentPhysicClient*>(entity->GetComponent(COMPONENT_PHYSIC));
    }
    CComponentBrainPlayerClient& ClientBrain() const
    {
        return *dynamic_cast<CComponentBrainPlayerClient*>(entity->GetComponent(COMPONENT_BRAIN_PLAYER));
    }

    std::unique_ptr<ComponentTest::CScopedComponentClass> probe;
    std::unique_ptr<ClientComponentTest::CScopedClientClass> physicClass;
    std::unique_ptr<ClientComponentTest::CScopedClientClass> brainClass;
    CHandle<CEntity> hero;
    // `meta` belongs to the base fixture, which is constructed before this member and destroyed
    // after it.
    CClientWorld client{&meta};
    CClientEntity* entity = nullptr;
    SNetEntityState state{};
};

// No physics step on either side: what is compared is the brain's own
// turning of each input into a velocity and a facing.
TEST_F(PredictedMovement, ThirteenRecordedInputsGiveTheServersVelocitiesAndYaws)
{
    // Rows mix full, partial and zero amounts; the ninth stops a moving body. The four firing rows
    // are the ones with a facing other than 0, and it differs from their move angle, such as 45
    // against 270.
    const struct {
        float moveAngle, moveAmount, facing;
        bool fire;
    } inputs[] = {
        {0.0f, 1.0f, 0.0f, false},    {90.0f, 1.0f, 0.0f, false},   {90.0f, 0.5f, 0.0f, false},
        {180.0f, 1.0f, 0.0f, false},  {180.0f, 0.1f, 0.0f, false},  {270.0f, 1.0f, 45.0f, true},
        {270.0f, 1.0f, 45.0f, true},  {0.0f, 0.8f, 300.0f, true},   {0.0f, 0.0f, 0.0f, false},
        {45.0f, 1.0f, 0.0f, false},   {135.0f, 0.6f, 0.0f, false},  {225.0f, 1.0f, 90.0f, true},
        {315.0f, 1.0f, 0.0f, false},
    };
    auto* serverBody = NavigationWorld::Physic(hero);
    // The hero has already been through a step in SetUp, so its velocity is copied over to give
    // both sides one start.
    ClientBody().SetVelocity(serverBody->GetLinearVelocity());
    CComponentStats* stats = CComponentStats::Of(hero.Get());
    ASSERT_NE(stats, nullptr);
    int step = 0;
    for (const auto& in : inputs) {
        SPlayerInput input;
        input.moveAngle = FloatToHalf(in.moveAngle);
        // The cast cuts off the fraction: 0.5 gives 127.5 and so 127. Both sides get this same
        // rounded input, so the rounding cannot set them apart.
        input.moveAmount = static_cast<std::uint8_t>(in.moveAmount * 255.0f);
        input.facingAngle = FloatToHalf(in.facing);
        input.fireAmount = in.fire ? 255 : 0;

        // The speed the server moves with this tick, as its block carries it.
        SNetPlayerBlock block;
        block.entityId = kClientId;
        block.movementSpeed = FloatToHalf(stats->GetStat(STAT_MOVEMENT_SPEED));
        ClientBrain().ApplyServerState(block, state);

        // The server reads the input from its player slot, the client is handed it directly. The
        // speed block must come before this, or the client would move with the speed of the round
        // before.
        world.GetPlayerManager()->GetPlayerInSlot(0)->SetInput(input);
        ServerBrain().Update(kStep);
        entity->ApplyInput(kStep, input);

        const CVector3 expected = serverBody->GetLinearVelocity();
        const CVector3 predicted = ClientBody().GetVelocity();
        EXPECT_NEAR(predicted.x, expected.x, 1e-4f) << "input " << step;
        EXPECT_NEAR(predicted.y, expected.y, 1e-4f) << "input " << step;
        EXPECT_NEAR(predicted.z, expected.z, 1e-4f) << "input " << step;
        EXPECT_NEAR(AngleDifference(entity->GetRotation(), hero.Get()->GetYaw()), 0.0f, 1e-4f) << "input " << step;
        ++step;
    }
    // The inputs moved the body: the comparison was not of two resting ones.
    EXPECT_GT(serverBody->GetLinearVelocity().Length(), 1.0f);
}

} // namespace
