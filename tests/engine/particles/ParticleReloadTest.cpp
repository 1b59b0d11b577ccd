// "Reload Particles" over a definition file in a pack of the test's own, on
// the rasterizer's manager with the recording device.

#include "engine/particles/EmitterInst.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/resources/EffectDefs.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

class ParticleReload : public PipelineTest::CPipelineFixture {};

} // namespace

TEST_F(ParticleReload, EverySystemIsEmptiedAndRebuiltInTheStateItHad)
{
    // Particles get a life of 10, far beyond the 0.3 stepped before the reload, so they are still
    // there to be emptied. The nested death emitter gives the reload a definition inside a
    // definition to rebuild.
    WritePack("ParticleSystems/Reload.ps",
              "*PARTICLE_SYSTEM { *EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *EMIT_RATE 20 "
              "*ON_DEATH_EMITTER { *EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *EMIT_RATE 5 } } } "
              "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 10 } } } } } }");
    ASSERT_TRUE(Start(64, 64));
    CParticleSystemManager* manager = rasterizer->GetParticleSystemManager();
    ASSERT_NE(manager, nullptr);
    // The environment's two rain systems would count among the test's.
    rasterizer->GetEnvironmentManager()->Release();
    CEngineParticleWrapper* playing = manager->CreateParticleWrapperByName("ParticleSystems/Reload.ps", 0);
    CEngineParticleWrapper* paused = manager->CreateParticleWrapperByName("ParticleSystems/Reload.ps", 0);
    ASSERT_NE(playing, nullptr);
    ASSERT_NE(paused, nullptr);
    // The test keeps no handle on this third system: it reaches it later through GetFreeRunning(0)
    // and leaves its stepping to the manager's Update.
    ASSERT_TRUE(manager->SpawnParticleSystemByName("ParticleSystems/Reload.ps", 0, CVector3(), CVector3(1, 1, 1),
                                                   CQuaternion(), CColor(1, 1, 1, 1), -1.0f));
    for (int i = 0; i < 3; ++i) {
        playing->Interpolate(0.1f, 1.0f);
        paused->Interpolate(0.1f, 1.0f);
        manager->Update(0.1f);
    }
    // Paused only after it has emitted, so the reload meets a system with particles to drop and a
    // state other than the playing one's to carry over.
    paused->SetState(EMITTER_STATE_PAUSED);
    ASSERT_GT(paused->GetNode()->GetParticleCount(), 0u);

    manager->ReloadAll();
    for (CEngineParticleWrapper* wrapper : {playing, paused}) {
        ASSERT_NE(wrapper->GetNode()->GetRoot(), nullptr);
        EXPECT_EQ(wrapper->GetNode()->GetParticleCount(), 0u) << "emptied";
        EXPECT_EQ(wrapper->GetNode()->GetRootDefinition(), wrapper->GetNode()->GetRoot()->GetDefinition())
            << "the tree reads the reloaded definitions";
    }
    ASSERT_EQ(manager->GetFreeRunningCount(), 1u);
    EXPECT_EQ(manager->GetFreeRunning(0)->GetParticleCount(), 0u);
    // The state sits on the node and on its root emitter. A rebuilt root left active would
    // disagree with its paused node, so both are checked.
    EXPECT_EQ(paused->GetNode()->GetState(), EMITTER_STATE_PAUSED);
    EXPECT_EQ(paused->GetNode()->GetRoot()->GetState(), EMITTER_STATE_PAUSED);
    EXPECT_EQ(playing->GetNode()->GetRoot()->GetState(), EMITTER_STATE_ACTIVE);
    // At a rate of 20, a step of 0.2 is worth about four particles: the playing system has to show
    // some, the paused one none.
    playing->Interpolate(0.2f, 1.0f);
    paused->Interpolate(0.2f, 1.0f);
    EXPECT_GT(playing->GetNode()->GetParticleCount(), 0u);
    EXPECT_EQ(paused->GetNode()->GetParticleCount(), 0u) << "still paused";
    // The wrappers are the test's to delete, the free-running system goes with DestroyAll; a count
    // of zero then shows that the reload left no extra instance behind.
    delete playing;
    delete paused;
    manager->DestroyAll();
    EXPECT_EQ(manager->GetInstanceCount(), 0u);
}
