// The shipped torch and sentry in a small room of floor tiles and pillars,
// drawn by the renderer's frame on llvmpipe: the torch's flickering light
// and its flame, and the sentry's spot light, alerted, aimed at the point it
// watches on the floor. After a deliberate change of what this draws,
// regenerate the golden once with FJT_UPDATE_GOLDENS=1.

#include "client/components/ClientComponentRegistry.h"
#include "client/components/ComponentFX.h"
#include "client/components/ComponentLight.h"
#include "core/math/Random.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/SnapshotLayout.h"
#include "game/session/VectorPacking.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientStateStandins.h"
#include "game/world/ClientWorld.h"
#include "tests/engine/scene/models/ModelSceneGlFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr float kStep = 1.0f / 30.0f;

class LightFXGlTest : public ModelSceneTest::CModelSceneGlFixture {
protected:
    void SetUp() override
    {
        CModelSceneGlFixture::SetUp();
        savedRandom = GetGlobalRandom();
        GetGlobalRandom().SetSeed(77);
        previousEffects = GetEnvironmentEffectsFlagStandin();
        SetEnvironmentEffectsFlagStandin(true);
        RegisterClientComponents();
        goldenFolder = "tests/client/components/golden";
        ASSERT_NO_FATAL_FAILURE(StartRenderer(640, 360, PipelineTest::SingleFrameSettings()));
        // The shipped configuration's light level: the shipped lights ask for 2 at least.
        ASSERT_TRUE(rasterizer->GetLightManager()->SetLightQuality(3));
        ASSERT_TRUE(renderer->BuildQuadTree({-16, -16}, {16, 16}, 0.0f));
        Engine::CEnvironmentManager& environment = *rasterizer->GetEnvironmentManager();
        environment.ambientColor = ::CColor(0.12f, 0.12f, 0.16f, 1.0f);
        environment.fogType = 0;
        PipelineTest::UseSceneLightsOnly(environment);
        MakeCamera(60.0f);
        models = rasterizer->GetModelManager();
        ASSERT_TRUE(world.Init());
        for (const char* file : {"Archetypes/WatcherTarget.def", "Archetypes/ProjLaser.def", "Archetypes/Torch.def",
                                 "Archetypes/Sentry.def", "Archetypes/Shrine.def", "Archetypes/BaseProjectile.def",
                                 "Archetypes/ProjPlayer.def"})
            ASSERT_NE(world.GetArchetypeManager().LoadArchetypeFile(file), nullptr) << file;
        ASSERT_TRUE(world.GetArchetypeManager().ResolveAllBases());
    }
    void TearDown() override
    {
        world.Shutdown();
        world.GetArchetypeManager().Clear();
        if (rasterizer && rasterizer->GetParticleSystemManager())
            rasterizer->GetParticleSystemManager()->DestroyAll();
        SetEnvironmentEffectsFlagStandin(previousEffects);
        GetGlobalRandom() = savedRandom;
        CModelSceneGlFixture::TearDown();
    }

    CClientEntity* Spawn(std::uint16_t id, const char* archetype, const ::CVector3& at, std::uint16_t target = 0xFFFF,
                         std::uint32_t flags2 = 0)
    {
        const CArchetype* found = world.GetArchetypeManager().FindArchetype(archetype);
        EXPECT_NE(found, nullptr) << archetype;
        SNetEntityState state{};
        state.flags = SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
        state.flags2 = flags2;
        state.archetypeId = found ? static_cast<std::uint16_t>(found->GetId()) : 0xFFFF;
        PackVector3Short(at, state.position);
        state.parentId = 0xFFFF;
        state.ownerPlayerIndex = 255;
        state.value46 = target;
        CClientEntityManager& manager = world.GetEntityManager();
        manager.ApplyEntityState(id, state, manager.GetApplyCounter(), 0);
        return manager.GetEntityAnyState(id).Get();
    }

    CClientWorld world{nullptr, nullptr, nullptr};
    CRandom savedRandom;
    bool previousEffects = true;
};

} // namespace

TEST_F(LightFXGlTest, ATorchAndItsFlameBesideAnAlertedSentrysSpotLight)
{
    Floor(3, 4);
    for (float x : {-5.0f, -2.5f, 2.5f, 5.0f})
        Place("Models/Pillar.mdl", {x, 0.0f, 8.5f});
    Look({0.0f, 6.0f, -3.0f}, {0.0f, 0.8f, 4.5f});

    CClientEntity* torch = Spawn(1, "TORCH", {-2.2f, 0.0f, 4.0f});
    ASSERT_NE(torch, nullptr);
    CClientEntity* watched = Spawn(2, "WATCHER_TARGET", {2.0f, 0.0f, 2.5f});
    ASSERT_NE(watched, nullptr);
    CClientEntity* sentry =
        Spawn(3, "SENTRY", {2.8f, 0.0f, 5.5f}, 2, SnapshotLayout::kWord1LaserAlerted);
    ASSERT_NE(sentry, nullptr);
    ASSERT_NE(dynamic_cast<CComponentLight*>(torch->GetComponent(COMPONENT_LIGHT)), nullptr);
    ASSERT_NE(dynamic_cast<CComponentFX*>(torch->GetComponent(COMPONENT_FX)), nullptr);
    auto* spot = dynamic_cast<CComponentLight*>(sentry->GetComponent(COMPONENT_LIGHT));
    ASSERT_NE(spot, nullptr);
    ASSERT_TRUE(spot->IsAlerted());

    // A second of flame, stepped at the fixed rate.
    CClientEntityManager& manager = world.GetEntityManager();
    for (int frame = 0; frame < 30; ++frame) {
        manager.Update(kStep);
        manager.UpdateVisuals(kStep, 1.0f);
    }
    EXPECT_FALSE(spot->IsFirstAim()) << "aimed at the watched point";
    renderer->Update(kStep);
    for (Engine::CModelInstance* instance : instances)
        instance->Submit();
    manager.RenderAll(false);
    DrawFrame();
    ExpectGolden("TorchAndAlertedSentry");
}

// The shipped shrine hangs its three systems on the nodes of its stone; the
// player's shot carries its glow, leaves streaks as it flies and hands its
// glow over when it goes.
TEST_F(LightFXGlTest, TheShrinesBoneEffectsAndTheShotsTrail)
{
    CClientEntity* shrine = Spawn(1, "SHRINE", {0.0f, 0.0f, 4.0f});
    ASSERT_NE(shrine, nullptr);
    auto* shrineFX = dynamic_cast<CComponentFX*>(shrine->GetComponent(COMPONENT_FX));
    ASSERT_NE(shrineFX, nullptr);
    ASSERT_EQ(shrineFX->GetAttachedParticles().size(), 3u);
    for (const auto& [name, system] : shrineFX->GetAttachedParticles())
        EXPECT_NE(system->GetNode()->GetParent(), nullptr) << name;

    Engine::CParticleSystemManager* particles = rasterizer->GetParticleSystemManager();
    Engine::CDecalManager* decals = rasterizer->GetDecalManager();
    decals->ClearAll();
    CClientEntity* shot = Spawn(2, "PROJ_PLAYER", {0.5f, 0.0f, 0.5f});
    ASSERT_NE(shot, nullptr);
    auto* shotFX = dynamic_cast<CComponentFX*>(shot->GetComponent(COMPONENT_FX));
    ASSERT_NE(shotFX, nullptr);
    ASSERT_NE(shotFX->GetParticles(), nullptr);
    // Nearer the origin than a streak's spacing: one streak, then one more
    // every metre and a half of flight.
    EXPECT_EQ(decals->GetLiveDecals().size(), 1u);
    shotFX->Update(kStep);
    EXPECT_EQ(decals->GetLiveDecals().size(), 1u);
    CClientEntityManager& manager = world.GetEntityManager();
    manager.RemoveEntities({2}, true, false);
    EXPECT_EQ(particles->GetFreeRunningCount(), 1u) << "the glow dies out where the shot ended";
}
