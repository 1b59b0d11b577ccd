// The small effect clients in a client world over its real physics world:
// energy balls, a champion's look by its kind, the growing area's decal and
// the beam of a ray, whose far end comes from a ray test every frame.

#include "client/components/ComponentEnergyBallClient.h"
#include "client/components/ComponentIncreasingAreaClient.h"
#include "client/components/ComponentRayClient.h"
#include "client/components/ComponentSpecialEnemyClient.h"
#include "client/components/ComponentVisualization.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "game/rules/RuleNames.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicShape.h"
#include "tests/client/components/MachinesTestUtil.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace MachinesTest;

constexpr std::uint16_t kOwner = 3;
constexpr std::uint16_t kBeam = 6;
constexpr std::uint16_t kThing = 8;

// Unbound wrappers for every resource, even an absent one: they keep what
// they are given, so the beam's placements can be read back.
class CTestRay : public CComponentRayClient {
public:
    using CComponentRayClient::CComponentRayClient;

protected:
    Engine::CEngineRayWrapper* CreateRayWrapper(std::int32_t) override { return new Engine::CEngineRayWrapper(nullptr); }
    Engine::CEngineParticleWrapper* CreateParticleWrapper(std::int32_t) override
    {
        return new Engine::CEngineParticleWrapper(nullptr);
    }
};

class EffectClients : public MachinesWorld {
protected:
    void SetUp() override
    {
        MachinesWorld::SetUp();
        // New entities start without the prediction's delay: lifetimes start full.
        SetClientPredictionEnabled(false);
    }
    void TearDown() override
    {
        ray.reset();
        beam.reset();
        if (wall)
            world.GetPhysicWorld().DestroyBody(wall);
        if (wallShape)
            wallShape->Release();
        MachinesWorld::TearDown();
    }
    // A beam entity owned by kOwner at the origin, facing +Z, outside the manager.
    void MakeBeam()
    {
        beam = std::make_unique<CClientEntity>(&world.GetEntityManager(), kBeam, kOwner, 255, CVector3(), 0.0f, 0, 0,
                                               false);
        const CArchetype* archetype = world.GetArchetypeManager().FindArchetype("MC_BEAM");
        ASSERT_NE(archetype, nullptr);
        ray = std::make_unique<CTestRay>(beam.get(), archetype->GetComponentDef(COMPONENT_RAY));
        ASSERT_TRUE(ray->Init(0));
    }
    // A wall across the beam's way, three units ahead.
    void BuildWall()
    {
        wallShape = world.GetPhysicWorld().CreateBoxShape(CVector3(6.0f, 6.0f, 1.0f));
        ASSERT_NE(wallShape, nullptr);
        wall = world.GetPhysicWorld().CreateBodySimple(false, COLLISION_GROUP_STATIC_WALL, 0, 0, wallShape,
                                                       CVector3(0.0f, 0.0f, 3.0f), 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0);
        ASSERT_NE(wall, nullptr);
    }
    SNetEntityState BeamState(bool off)
    {
        SNetEntityState state = State("MC_BEAM", {}, kLive | (off ? CComponentRayClient::kFlagOff : 0u));
        state.*SnapshotLayout::kAuxiliaryId = CClientEntity::kNoEntity;
        return state;
    }

    std::unique_ptr<CClientEntity> beam;
    std::unique_ptr<CTestRay> ray;
    CPhysicBody* wall = nullptr;
    CPhysicShape* wallShape = nullptr;
};

TEST_F(EffectClients, AnEnergyBallWithoutParticlesStillLivesAndShowsNothing)
{
    CClientEntity* ball = Spawn(kThing, "MC_BALL", {}, kLive | CComponentEnergyBallClient::kFlagMoving);
    ASSERT_NE(ball, nullptr);
    auto* component = dynamic_cast<CComponentEnergyBallClient*>(ball->GetComponent(COMPONENT_ENERGYBALL));
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->IsActive());
    EXPECT_EQ(component->GetParticles(), nullptr);
    ball->Update(kStep);
    ball->Render(false);
}

TEST_F(EffectClients, AChampionThatTurnsTankThenFireEndsLargerAndRed)
{
    SNetEntityState state = State("MC_CHAMPION", {});
    CClientEntity* champion = Apply(kThing, state);
    ASSERT_NE(champion, nullptr);
    auto* look = dynamic_cast<CComponentVisualization*>(champion->GetComponent(COMPONENT_VISUALIZATION));
    ASSERT_NE(look, nullptr);
    for (const std::int16_t kind : {SPECIAL_ENEMY_TANK, SPECIAL_ENEMY_FIRE}) {
        state.*SnapshotLayout::kSpecialKind = kind;
        Apply(kThing, state);
    }
    // Each kind multiplies again: 1.5 then 1.3.
    EXPECT_NEAR(look->GetScaleMultiplier().x, 1.95f, 1e-4f);
    EXPECT_NEAR(look->GetScaleMultiplier().y, 1.95f, 1e-4f);
    EXPECT_EQ(look->GetSilhouetteMode(), CComponentVisualizationDef::NORMAL);
    const CColor red = look->GetSilhouetteColour();
    EXPECT_FLOAT_EQ(red.r, 1.0f);
    EXPECT_FLOAT_EQ(red.g, 0.0f);
    EXPECT_FLOAT_EQ(red.b, 0.0f);
    // The same kind again is no change; an unknown kind changes nothing.
    Apply(kThing, state);
    state.*SnapshotLayout::kSpecialKind = 77;
    Apply(kThing, state);
    EXPECT_NEAR(look->GetScaleMultiplier().x, 1.95f, 1e-4f);
}

TEST_F(EffectClients, AnAreaOfRadiusThreeIsSixAcrossAndFadesInItsLastHalfSecond)
{
    SNetEntityState state = State("MC_AREA", {});
    state.*SnapshotLayout::kRadiusHalf = FloatToHalf(3.0f);
    CClientEntity* area = Apply(kThing, state);
    ASSERT_NE(area, nullptr);
    auto* component = dynamic_cast<CComponentIncreasingAreaClient*>(area->GetComponent(COMPONENT_INCREASING_AREA));
    ASSERT_NE(component, nullptr);
    EXPECT_FLOAT_EQ(component->GetDiameter(), 6.0f);
    // A radius off the wire that is no size keeps the last one.
    state.*SnapshotLayout::kRadiusHalf = 0x7C00; // infinity
    Apply(kThing, state);
    EXPECT_FLOAT_EQ(component->GetDiameter(), 6.0f);

    // Two seconds of life in quarters: whole until the last half second.
    const float alphas[] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f};
    for (float alpha : alphas) {
        area->Update(0.25f);
        EXPECT_NEAR(component->GetAlpha(), alpha, 1e-3f);
    }
}

TEST_F(EffectClients, ABeamWithoutItsOwnerIsNeitherAttachedNorDrawn)
{
    MakeBeam();
    ray->ApplySnapshot(BeamState(false), BeamState(false), true);
    ray->Update(kStep);
    EXPECT_FALSE(ray->IsAttached());
    ray->Render(false);
    EXPECT_EQ(ray->GetLastRendered(), 0);
}

TEST_F(EffectClients, ABeamEndsRangeAheadAndAUnitUpOrAtTheWall)
{
    MakeBeam();
    const CVector3 open = ray->ComputeEndPoint();
    // The start is half a unit behind and a unit up: (0, 1, -0.5).
    EXPECT_NEAR(open.x, 0.0f, 1e-4f);
    EXPECT_NEAR(open.y, 2.0f, 1e-4f);
    EXPECT_NEAR(open.z, 5.5f, 1e-4f);
    BuildWall();
    const CVector3 hit = ray->ComputeEndPoint();
    EXPECT_LT(hit.z, 3.0f);
    EXPECT_GT(hit.z, 1.0f);
}

TEST_F(EffectClients, TheFirstAttachedUpdateSetsTheFarPointAtOnceThenBlends)
{
    MakeBeam();
    Engine::CEngineRayWrapper* wrapper = ray->GetBeam();
    ASSERT_NE(wrapper, nullptr);
    ray->Update(kStep);
    EXPECT_FALSE(ray->IsAttached());

    ASSERT_NE(Spawn(kOwner, "MC_TOWER", {0.0f, 0.0f, -1.0f}), nullptr);
    ray->Update(kStep);
    EXPECT_TRUE(ray->IsAttached());
    EXPECT_FALSE(wrapper->IsTransformDirty());
    EXPECT_NEAR(wrapper->GetPreviousTransform().position.z, 5.5f, 1e-4f);

    BuildWall();
    ray->Update(kStep);
    EXPECT_TRUE(wrapper->IsTransformDirty());
    EXPECT_NEAR(wrapper->GetPreviousTransform().position.z, 5.5f, 1e-4f);
    EXPECT_LT(wrapper->GetPendingTransform().position.z, 3.0f);
    ray->Render(false);
    EXPECT_EQ(ray->GetLastRendered(), 1);
    ray->Render(true);
    EXPECT_EQ(ray->GetLastRendered(), 2);
}

TEST_F(EffectClients, SwitchingTheBeamOffKeepsItsWrappersAndStopsTheParticles)
{
    MakeBeam();
    ASSERT_NE(Spawn(kOwner, "MC_TOWER", {0.0f, 0.0f, -1.0f}), nullptr);
    ray->ApplySnapshot(BeamState(false), BeamState(false), true);
    ray->Update(kStep);
    ray->ApplySnapshot(BeamState(true), BeamState(false), false);
    EXPECT_FALSE(ray->IsOn());
    EXPECT_FALSE(ray->AreParticlesEmitting());
    EXPECT_NE(ray->GetBeam(), nullptr);
    EXPECT_NE(ray->GetParticles(), nullptr);
    ray->Update(kStep);
    ray->Render(false);
    EXPECT_EQ(ray->GetLastRendered(), 0);

    ray->ApplySnapshot(BeamState(false), BeamState(true), false);
    EXPECT_TRUE(ray->AreParticlesEmitting());
    ray->Update(kStep);
    ray->Render(false);
    EXPECT_EQ(ray->GetLastRendered(), 1);

    // Destroyed: the particles leave with the entity's effects.
    ray->OnDestroyed(true);
    EXPECT_EQ(ray->GetParticles(), nullptr);
    EXPECT_NE(ray->GetBeam(), nullptr);
}

} // namespace
