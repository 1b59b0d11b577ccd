/*
 * Checks how CParticleSystemManager makes, lists and lets go of particle systems, by handle and by
 * name. A system is held by a wrapper, a pool or a caller's reference, or by the manager's
 * free-running list, which takes spawned systems and wrappers handed back. GetInstanceCount covers
 * all of these and GetFreeRunningCount just the last kind, so comparing the two shows who still
 * holds what. Free-running systems advance through the manager's Update and leave the list when
 * they end, while wrapped ones advance through their own Interpolate.
 */
#include "engine/resources/EffectDefs.h"

#include "engine/particles/EngineParticleWrapper.h"
#include "engine/particles/ParticlePool.h"
#include "engine/particles/ParticleSysInst.h"
#include "tests/engine/particles/PlacedSystemTestUtil.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

class ParticleManager : public ParticleTest::CPlacedSystemFixture {
protected:
    // Steps the free-running effects until none is left or the time is up.
    float RunOut(float limit, float dt = 0.1f)
    {
        // A result below limit proves that the list ran empty. While an endless effect is listed
        // the loop runs to the limit, so the method also serves to step the manager for a given
        // time. An empty list gives 0 without a step.
        float t = 0.0f;
        while (manager.GetFreeRunningCount() > 0 && t < limit) {
            manager.Update(dt);
            t += dt;
        }
        return t;
    }
    // Holds a reference to watch a system die.
    static int Refs(CParticleSysInst* system) { return system->GetRefCount(); }
};

const CQuaternion kNoTurn{};
const CVector3 kUnit(1.0f, 1.0f, 1.0f);
const CColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

} // namespace

TEST_F(ParticleManager, NullAndUnknownGiveNothingAndLeaveNothingListed)
{
    // A null that got into the free-running list would be met by the next Update, so the count has
    // to stay 0 after both calls.
    manager.ReleaseParticleWrapper(nullptr, At(1.0f));
    manager.ReleaseInstance(nullptr, At(1.0f));
    EXPECT_EQ(manager.GetFreeRunningCount(), 0u);
    EXPECT_EQ(manager.CreateInstance(-1, 0), nullptr);
    EXPECT_EQ(manager.CreateParticleWrapper(-1, 0), nullptr);
    EXPECT_EQ(manager.CreateParticleWrapperByName("ParticleSystems/Missing.ps", 0), nullptr);
    EXPECT_EQ(manager.CreateInstanceByName(nullptr, 0), nullptr);
    EXPECT_FALSE(manager.SpawnParticleSystem(-1, 0, At(0.0f), kUnit, kNoTurn, kWhite, -1.0f));
    EXPECT_FALSE(manager.SpawnParticleSystemByName("ParticleSystems/Missing.ps", 0, At(0.0f), kUnit, kNoTurn, kWhite, -1.0f));
    EXPECT_EQ(manager.CreateSystemPool(-1, 0, 2), nullptr);
    EXPECT_EQ(manager.GetInstanceCount(), 0u);
    EXPECT_EQ(manager.GetFreeRunningCount(), 0u);
}

TEST_F(ParticleManager, ByNameTheSystemHoldsTheOnlyReferenceBeyondTheRegistration)
{
    const std::int32_t handle = RegisterBillboards("ParticleSystems/Dots.ps", "*EMIT_RATE 10");
    // The baseline with no system made. Each system adds one reference to the resource, and the
    // count has to come back to this value once both are gone.
    const int registered = manager.GetResource(handle)->GetRefCount();
    // The name differs from the registered one in case and in the slash, and still has to find the
    // same resource.
    CEngineParticleWrapper* wrapper = manager.CreateParticleWrapperByName("particlesystems\\DOTS.ps", 0);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(Refs(wrapper->GetNode()), 1) << "the wrapper holds the only reference";
    EXPECT_EQ(manager.GetResource(handle)->GetRefCount(), registered + 1);
    CParticleSysInst* placed = manager.CreateInstanceByName("ParticleSystems/Dots.ps", 0);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(manager.GetResource(handle)->GetRefCount(), registered + 2);
    EXPECT_EQ(manager.GetInstanceCount(), 2u);
    placed->Release();
    delete wrapper;
    EXPECT_EQ(manager.GetInstanceCount(), 0u);
    EXPECT_EQ(manager.GetResource(handle)->GetRefCount(), registered);
}

TEST_F(ParticleManager, AReleasedWrapperStopsAtOnceDriftsAndGoesWithItsLastParticle)
{
    // Particles of 0.3 s and an on-death burst, which starts when an effect
    // stops emitting by itself, but not for one handed back.
    const std::int32_t handle =
        Register("ParticleSystems/Burst.ps",
                 "{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *EMIT_RATE 50 "
                 "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 0.3 } } } "
                 "*ON_DEATH_EMITTER { *EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *EMIT_RATE 100 "
                 "*LIFE 1 } } } }");
    ASSERT_NE(handle, -1);
    struct SCase {
        const char* name;
        bool released;
    };
    for (const SCase c : {SCase{"stopped in the wrapper", false}, SCase{"released", true}}) {
        CEngineParticleWrapper* wrapper = manager.CreateParticleWrapper(handle, 0);
        ASSERT_NE(wrapper, nullptr);
        CParticleSysInst* system = wrapper->GetNode();
        // The definition has a single emitter, so the root is a CSingleEmitterInst and the cast
        // needs no check.
        auto* single = static_cast<CSingleEmitterInst*>(system->GetRoot());
        ASSERT_NE(single->GetOnDeathInstance(), nullptr) << c.name;
        wrapper->SetPositionImmediate(At(1.0f));
        wrapper->Interpolate(0.2f, 1.0f);
        ASSERT_GT(system->GetParticleCount(), 0u);
        // The control case: stopping inside the wrapper does start the burst. Without it, the
        // burst staying silent after a release could just as well mean that the definition has
        // none.
        if (!c.released) {
            wrapper->StopEmitting();
            wrapper->Interpolate(0.1f, 1.0f);
            EXPECT_TRUE(single->IsOnDeathRunning()) << c.name;
            delete wrapper;
            continue;
        }
        // Both system and single are read after the list has dropped the effect. Without this
        // reference they would be dangling by then.
        system->AddRef(); // the test's, to watch it
        // The wrapper is given up here and must not be deleted or used afterwards, unlike on the
        // other path. The system moves on to the free-running list, which holds the second of the
        // two references counted below.
        manager.ReleaseParticleWrapper(wrapper, At(0.0f, 2.0f, 0.0f));
        EXPECT_EQ(manager.GetFreeRunningCount(), 1u);
        EXPECT_EQ(Refs(system), 2);
        EXPECT_EQ(system->GetState(), EMITTER_STATE_STOPPED);
        EXPECT_FALSE(system->IsEmitting());
        const std::uint32_t count = system->GetParticleCount();
        manager.Update(0.1f);
        EXPECT_LE(system->GetParticleCount(), count) << "no new particles";
        // The velocity is 2 along y, so one step of 0.1 s moves the system by 0.2, while x keeps
        // the 1 set through the wrapper.
        EXPECT_NEAR(system->GetLocalPosition().y, 0.2f, 1e-5f) << "drifts with the velocity";
        EXPECT_NEAR(system->GetLocalPosition().x, 1.0f, 1e-5f);
        RunOut(2.0f);
        EXPECT_EQ(manager.GetFreeRunningCount(), 0u);
        EXPECT_FALSE(single->IsOnDeathRunning()) << c.name;
        EXPECT_EQ(Refs(system), 1) << "the list let go";
        system->Release();
    }
    EXPECT_EQ(manager.GetInstanceCount(), 0u);
}

TEST_F(ParticleManager, AReleasedWrapperWithoutParticlesGoesAtTheNextUpdate)
{
    const std::int32_t handle = RegisterBillboards("ParticleSystems/Dots.ps", "*EMIT_RATE 10");
    CEngineParticleWrapper* wrapper = manager.CreateParticleWrapper(handle, 0);
    ASSERT_NE(wrapper, nullptr);
    manager.ReleaseParticleWrapper(wrapper, At(0.0f));
    // Handing the wrapper back destroys nothing by itself, even with no particle. The system is
    // dropped by the Update that finds it empty.
    EXPECT_EQ(manager.GetInstanceCount(), 1u);
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetFreeRunningCount(), 0u);
    EXPECT_EQ(manager.GetInstanceCount(), 0u) << "destroyed";
}

TEST_F(ParticleManager, ASpawnedLifeEndsAnEndlessEmitterThenTheEffectVanishes)
{
    const std::int32_t handle = Register("ParticleSystems/Endless.ps",
                                         "{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *EMIT_RATE 20 "
                                         "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 0.5 } } } }");
    const CColor tint(0.5f, 0.5f, 0.5f, 1.0f);
    // The last argument is the life in seconds, given to an emitter whose definition has none.
    // At() is used here as a plain vector maker, for the scale as well as the place.
    ASSERT_TRUE(manager.SpawnParticleSystem(handle, 0, At(2.0f, 0.0f, 3.0f), At(2.0f, 2.0f, 2.0f), kNoTurn, tint, 0.5f));
    ASSERT_EQ(manager.GetFreeRunningCount(), 1u);
    // A borrowed pointer: the list holds the reference, so it may be used only while the effect is
    // still listed.
    CParticleSysInst* system = manager.GetFreeRunning(0);
    EXPECT_FALSE(system->GetLocalPosition().Differs(At(2.0f, 0.0f, 3.0f)));
    EXPECT_FALSE(system->GetLocalScale().Differs(At(2.0f, 2.0f, 2.0f)));
    EXPECT_FLOAT_EQ(system->GetRoot()->GetColor().r, 0.5f);
    for (int i = 0; i < 4; ++i)
        manager.Update(0.1f);
    EXPECT_TRUE(system->IsEmitting()) << "0.4 s of 0.5";
    // Two steps rather than one: the float sum of five times 0.1 can fall on either side of 0.5,
    // so the check waits until 0.6 s, where the result is clear.
    manager.Update(0.1f);
    manager.Update(0.1f);
    EXPECT_FALSE(system->IsEmitting()) << "0.6 s of 0.5";
    ASSERT_EQ(manager.GetFreeRunningCount(), 1u) << "its particles still live";
    // The last particles appear at about 0.5 s and live 0.5 s, so the list should run empty long
    // before the limit. From here on system is no longer valid.
    EXPECT_LT(RunOut(2.0f), 2.0f);
    EXPECT_EQ(manager.GetInstanceCount(), 0u);

    // A negative life keeps the definitions' own: endless stays until DestroyAll.
    ASSERT_TRUE(manager.SpawnParticleSystemByName("ParticleSystems/Endless.ps", 0, At(0.0f), kUnit, kNoTurn, kWhite, -1.0f));
    EXPECT_GE(RunOut(3.0f), 2.99f);
    EXPECT_EQ(manager.GetFreeRunningCount(), 1u);
    manager.DestroyAll();
    EXPECT_EQ(manager.GetInstanceCount(), 0u);
}

TEST_F(ParticleManager, DestroyAllLeavesWrappedEffectsRunningAndDrawing)
{
    const std::int32_t handle = RegisterBillboards("ParticleSystems/Dots.ps", "*EMIT_RATE 20");
    CEngineParticleWrapper* wrapper = manager.CreateParticleWrapper(handle, CDrawableEngineNode::kAlwaysVisible);
    ASSERT_NE(wrapper, nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(manager.SpawnParticleSystem(handle, 0, At(float(i)), kUnit, kNoTurn, kWhite, -1.0f));
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetInstanceCount(), 4u);
    manager.DestroyAll();
    EXPECT_EQ(manager.GetFreeRunningCount(), 0u);
    EXPECT_EQ(manager.GetInstanceCount(), 1u);
    // The manager's Update steps the free-running effects, so the wrapped one needs its own step:
    // 0.2 s at 20 per second is worth 4 particles.
    wrapper->Interpolate(0.2f, 1.0f);
    EXPECT_GT(wrapper->GetNode()->GetParticleCount(), 0u);
    wrapper->Submit();
    EXPECT_NE(wrapper->GetNode()->GetFrameStamp(), 0xFFFFFFFFu) << "still submitted";
    EXPECT_GT(wrapper->GetNode()->GetSubmittedCount(), 0u);
    delete wrapper;
}

TEST_F(ParticleManager, RemovingASystemMovesTheLastIntoItsPlace)
{
    const std::int32_t handle = RegisterBillboards("ParticleSystems/Dots.ps", "*EMIT_RATE 10");
    CParticleSysInst* systems[4];
    for (int i = 0; i < 4; ++i) {
        systems[i] = manager.CreateInstance(handle, 0);
        ASSERT_NE(systems[i], nullptr);
        EXPECT_EQ(systems[i]->GetManagerSlot(), i);
    }
    // The list has no gaps and does not keep its order. Releasing slot 1 of 0 1 2 3 gives 0 3 2,
    // releasing system 2 gives 0 3, and releasing system 0 leaves 3 in slot 0. A slot number
    // therefore holds only until the next release.
    systems[1]->Release();
    ASSERT_EQ(manager.GetInstanceCount(), 3u);
    EXPECT_EQ(manager.GetInstance(1), systems[3]);
    EXPECT_EQ(systems[3]->GetManagerSlot(), 1);
    EXPECT_EQ(manager.GetInstance(0), systems[0]);
    EXPECT_EQ(manager.GetInstance(2), systems[2]);
    systems[2]->Release(); // the last one: nothing moves
    ASSERT_EQ(manager.GetInstanceCount(), 2u);
    EXPECT_EQ(manager.GetInstance(1), systems[3]);
    systems[0]->Release();
    EXPECT_EQ(manager.GetInstance(0), systems[3]);
    EXPECT_EQ(systems[3]->GetManagerSlot(), 0);
    systems[3]->Release();
    EXPECT_EQ(manager.GetInstanceCount(), 0u);
}

TEST_F(ParticleManager, FreeRunningEffectsAreSubmittedInOrderAndErasedInPlace)
{
    const std::int32_t lasting = RegisterBillboards("ParticleSystems/Dots.ps", "*EMIT_RATE 20");
    // Emitter and particles both last 0.1 s, so this effect is over well within the 0.5 s run
    // below, while its two neighbours have no end.
    const std::int32_t brief = Register("ParticleSystems/Brief.ps",
                                        "{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *EMIT_RATE 20 *LIFE 0.1 "
                                        "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 0.1 } } } }");
    const std::uint32_t visible = CDrawableEngineNode::kAlwaysVisible;
    ASSERT_TRUE(manager.SpawnParticleSystem(lasting, visible, At(0.0f), kUnit, kNoTurn, kWhite, -1.0f));
    ASSERT_TRUE(manager.SpawnParticleSystem(brief, visible, At(1.0f), kUnit, kNoTurn, kWhite, -1.0f));
    ASSERT_TRUE(manager.SpawnParticleSystem(lasting, visible, At(2.0f), kUnit, kNoTurn, kWhite, -1.0f));
    // Taken before the run, so that the entries left can be compared by identity. Unlike the
    // manager's list of all systems, this one closes the gap by shifting and keeps the order of
    // spawning.
    CParticleSysInst* first = manager.GetFreeRunning(0);
    CParticleSysInst* third = manager.GetFreeRunning(2);
    RunOut(0.5f);
    ASSERT_EQ(manager.GetFreeRunningCount(), 2u) << "the brief one went";
    EXPECT_EQ(manager.GetFreeRunning(0), first);
    EXPECT_EQ(manager.GetFreeRunning(1), third) << "the next entry took its index";
    manager.SubmitAll();
    EXPECT_NE(first->GetFrameStamp(), 0xFFFFFFFFu);
    EXPECT_NE(third->GetFrameStamp(), 0xFFFFFFFFu);
}

TEST_F(ParticleManager, PoolsAreMadeOfTheManagersSystems)
{
    const std::int32_t handle = RegisterBillboards("ParticleSystems/Dots.ps", "*EMIT_RATE 10");
    CParticleSysPool* pool = manager.CreateSystemPoolByName("ParticleSystems/Dots.ps", 0, 3);
    ASSERT_NE(pool, nullptr);
    // The pool makes its systems up front: all three are counted before the first Acquire.
    EXPECT_EQ(manager.GetInstanceCount(), 3u);
    CParticleSysInst* system = pool->Acquire();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetResourceHandle(), handle);
    EXPECT_EQ(system->GetState(), EMITTER_STATE_ACTIVE);
    // Deleting the pool destroys the system still acquired from it as well, so system must not be
    // used after this.
    delete pool;
    EXPECT_EQ(manager.GetInstanceCount(), 0u);
}

TEST_F(ParticleManager, ASystemOutlivingItsManagerDoesNotCallBack)
{
    // A manager of the test's own, because the fixture's cannot be destroyed halfway through a
    // test.
    auto* own = new CParticleSystemManager(nullptr);
    CParticleSystem* resource = own->CreateResource(0);
    resource->SetName("ParticleSystems/Dots.ps");
    ASSERT_TRUE(resource->LoadDefinition(ParticleTest::Parse(
        "*PARTICLE_SYSTEM { *EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *EMIT_RATE 10 } } }")));
    const std::int32_t handle = own->AddResource(resource);
    CEngineParticleWrapper* wrapper = own->CreateParticleWrapper(handle, 0);
    ASSERT_NE(wrapper, nullptr);
    // The handle belongs to this manager and is not on the fixture's list, so the registration is
    // released here. The wrapped system still holds its own reference to the resource.
    own->Release(handle);
    delete own;
    // The manager clears the back pointer of a system that outlives it. Stepping and deleting the
    // wrapper below would otherwise reach into freed memory.
    EXPECT_EQ(wrapper->GetNode()->GetManager(), nullptr);
    EXPECT_FALSE(wrapper->IsAlive());
    wrapper->Interpolate(0.1f, 1.0f);
    delete wrapper;
}
