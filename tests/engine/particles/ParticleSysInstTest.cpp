/*
 * Checks placed particle systems, both bare CParticleSysInst objects and ones driven through a
 * CEngineParticleWrapper, without a rasterizer. A test registers a billboard definition from text,
 * makes a system from the handle, steps it by fixed times where it needs particles, and reads
 * particles, tint, state or bounds back. Wrappers live in a WrapperPtr that deletes them, while
 * systems from CreateInstance are released by hand. Registered handles go on the fixture's list,
 * which its TearDown releases after the test body.
 */
#include "engine/particles/ParticleSysInst.h"

#include "engine/particles/EngineParticleWrapper.h"
#include "engine/particles/Particle.h"
#include "tests/engine/particles/PlacedSystemTestUtil.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Engine;

namespace {

// A failed ASSERT_ returns from the test body at once. Holding the wrapper in a unique_ptr
// destroys it on that path too, while the fixture's manager still exists.
struct SWrapperDeleter {
    void operator()(CEngineParticleWrapper* wrapper) const { delete wrapper; }
};
using WrapperPtr = std::unique_ptr<CEngineParticleWrapper, SWrapperDeleter>;

class PlacedSystems : public ParticleTest::CPlacedSystemFixture {};

} // namespace

TEST_F(PlacedSystems, AnImmediateMoveEmitsAtTheNewPlaceWhileAnInterpolatedOneSpreadsAlongThePath)
{
    // At 200 per second a step of 0.1 s is worth about 20 particles, so the two steps stay far
    // below the cap of 400 and still leave enough to spread along the path.
    const std::int32_t handle = RegisterBillboards("ParticleSystems/Dots.ps", "*EMIT_RATE 200");
    ASSERT_NE(handle, -1);
    struct SCase {
        const char* name;
        bool immediate;
        bool spread;
    };
    for (const SCase c : {SCase{"immediate", true, false}, SCase{"interpolated", false, true}}) {
        WrapperPtr wrapper(manager.CreateParticleWrapper(handle, 0));
        ASSERT_NE(wrapper, nullptr) << c.name;
        wrapper->SetPositionImmediate(At(0.0f));
        wrapper->Interpolate(0.1f, 1.0f);
        // The population emitted at x = 0. The second step has to push the count above it, or the
        // position checks below would look at old particles alone.
        const std::size_t before = Particles(wrapper->GetNode()).size();
        ASSERT_GT(before, 0u) << c.name;
        if (c.immediate) {
            wrapper->SetPositionImmediate(At(10.0f));
        } else {
            wrapper->SetPosition(At(10.0f));
            wrapper->Flush();
        }
        wrapper->Interpolate(0.1f, 1.0f);
        std::size_t between = 0, atEnd = 0;
        const std::vector<SParticle> all = Particles(wrapper->GetNode());
        ASSERT_GT(all.size(), before) << c.name;
        // Particles of the first step sit at 0 and those emitted after the move can reach 10, so
        // margins of half a unit keep both ends out of between. Each comparison adds 0 or 1. After
        // an immediate move between has to stay 0.
        for (const SParticle& p : all) {
            between += p.worldPosition.x > 0.5f && p.worldPosition.x < 9.5f;
            atEnd += p.worldPosition.x >= 9.5f;
        }
        EXPECT_EQ(between > 0, c.spread) << c.name << ": " << between << " between the two places";
        EXPECT_GT(atEnd, 0u) << c.name;
    }
}

TEST_F(PlacedSystems, TheTintIsTheInstanceColourScaledByWhatTheDissolveLeaves)
{
    const std::int32_t handle = RegisterBillboards("ParticleSystems/Dots.ps", "*EMIT_RATE 10");
    CParticleSysInst* system = manager.CreateInstance(handle, 0);
    ASSERT_NE(system, nullptr);
    struct SCase {
        float dissolve;
        CColor tint;
    };
    system->SetInstanceColor(CColor(1.0f, 0.5f, 0.25f, 0.8f), true);
    // The expected tint is the colour times (1 - dissolve) in all four channels, alpha included: a
    // dissolve of 0.5 turns 0.8 alpha into 0.4.
    for (const SCase c : {SCase{0.0f, CColor(1.0f, 0.5f, 0.25f, 0.8f)}, SCase{0.5f, CColor(0.5f, 0.25f, 0.125f, 0.4f)},
                          SCase{1.0f, CColor(0.0f, 0.0f, 0.0f, 0.0f)},
                          // Clamped: a tint never turns negative or grows.
                          SCase{3.0f, CColor(0.0f, 0.0f, 0.0f, 0.0f)}, SCase{-1.0f, CColor(1.0f, 0.5f, 0.25f, 0.8f)}}) {
        system->SetDissolve(c.dissolve, true);
        const CColor& tint = system->GetRoot()->GetColor();
        EXPECT_FLOAT_EQ(tint.r, c.tint.r) << c.dissolve;
        EXPECT_FLOAT_EQ(tint.g, c.tint.g) << c.dissolve;
        EXPECT_FLOAT_EQ(tint.b, c.tint.b) << c.dissolve;
        EXPECT_FLOAT_EQ(tint.a, c.tint.a) << c.dissolve;
    }
    // A colour set while dissolved keeps the dissolve.
    system->SetDissolve(0.75f, true);
    system->SetInstanceColor(CColor(1.0f, 1.0f, 1.0f, 1.0f), true);
    // White times (1 - 0.75) leaves 0.25. A setter that wrote the colour straight to the root
    // would show 1 here.
    EXPECT_FLOAT_EQ(system->GetRoot()->GetColor().a, 0.25f);
    system->Release();
}

TEST_F(PlacedSystems, AWrappersDissolveOfOneMakesTheEffectTransparentBlack)
{
    const std::int32_t handle = RegisterBillboards("ParticleSystems/Dots.ps", "*EMIT_RATE 10");
    WrapperPtr wrapper(manager.CreateParticleWrapper(handle, 0));
    ASSERT_NE(wrapper, nullptr);
    wrapper->SetInstanceColor(CColor(0.2f, 0.4f, 0.6f, 1.0f));
    wrapper->SetDissolve(1.0f);
    wrapper->Flush();
    const CColor& tint = wrapper->GetNode()->GetRoot()->GetColor();
    // One sum stands for four checks: the channels do not go negative, so it is exactly zero just
    // when each of them is.
    EXPECT_EQ(tint.r + tint.g + tint.b + tint.a, 0.0f);
    EXPECT_TRUE(wrapper->GetNode()->IsFullyDissolved());
}

TEST_F(PlacedSystems, RestartEmptiesAStoppedSystemAndItsFirstNewParticleStartsATrail)
{
    const std::int32_t handle = RegisterBillboards("ParticleSystems/Short.ps", "*EMIT_RATE 50 *LIFE 0.2");
    WrapperPtr wrapper(manager.CreateParticleWrapper(handle, 0));
    ASSERT_NE(wrapper, nullptr);
    CParticleSysInst* system = wrapper->GetNode();
    // Five steps make 0.5 s, well past the emitter's life of 0.2 s but far short of the particles'
    // own 10 s. The system is therefore stopped while its particles remain.
    for (int i = 0; i < 5; ++i)
        wrapper->Interpolate(0.1f, 1.0f);
    EXPECT_EQ(system->GetState(), EMITTER_STATE_STOPPED) << "a finite life stops the root, and the system follows";
    EXPECT_TRUE(wrapper->IsAlive()) << "its particles live on";
    EXPECT_GT(system->GetParticleCount(), 0u);
    wrapper->Restart();
    EXPECT_EQ(system->GetParticleCount(), 0u);
    EXPECT_EQ(system->GetState(), EMITTER_STATE_ACTIVE);
    EXPECT_EQ(system->GetRoot()->GetState(), EMITTER_STATE_ACTIVE);
    // 0.05 s at 50 per second is worth 2.5 particles: enough for more than one, so that a single
    // flagged particle means something, and still inside the new life of 0.2 s.
    wrapper->Interpolate(0.05f, 1.0f);
    const std::vector<SParticle> fresh = Particles(system);
    ASSERT_FALSE(fresh.empty());
    std::uint32_t flagged = 0;
    for (const SParticle& p : fresh)
        flagged += (p.flags & kParticleFirstEmitted) != 0;
    EXPECT_EQ(flagged, 1u);
    EXPECT_NE(fresh.front().flags & kParticleFirstEmitted, 0u) << "the first new particle carries it";
}

TEST_F(PlacedSystems, StateAndEmissionForwardToTheRootAndPausingStopsTheClock)
{
    const std::int32_t handle = RegisterBillboards("ParticleSystems/Dots.ps", "*EMIT_RATE 10");
    WrapperPtr wrapper(manager.CreateParticleWrapper(handle, 0));
    ASSERT_NE(wrapper, nullptr);
    CParticleSysInst* system = wrapper->GetNode();
    EXPECT_TRUE(system->IsBusy());
    EXPECT_TRUE(system->IsEmitting());
    EXPECT_FALSE(system->HasFiniteLife());
    wrapper->Interpolate(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(system->GetElapsed(), 0.5f);
    wrapper->SetState(EMITTER_STATE_PAUSED);
    EXPECT_EQ(system->GetRoot()->GetState(), EMITTER_STATE_PAUSED);
    const std::uint32_t count = system->GetParticleCount();
    wrapper->Interpolate(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(system->GetElapsed(), 0.5f);
    EXPECT_EQ(system->GetParticleCount(), count);
    EXPECT_EQ(system->GetState(), EMITTER_STATE_PAUSED);
    wrapper->SetState(EMITTER_STATE_ACTIVE);
    // 0.5 s have already elapsed, so a life of 0.75 s makes the system finite without ending it on
    // the spot.
    system->SetLife(0.75f);
    EXPECT_TRUE(system->HasFiniteLife());
    wrapper->StopEmitting();
    EXPECT_FALSE(system->IsEmitting());
    // Not emitting is not the same as dead: the particles of the first half second last 10 s and
    // keep the system alive.
    EXPECT_TRUE(wrapper->IsAlive());
}

TEST_F(PlacedSystems, BoundsAreTheTreesOrAZeroSphereAtThePlaceWhenThereIsNothing)
{
    const std::int32_t handle = RegisterBillboards("ParticleSystems/Dots.ps", "*EMIT_RATE 40");
    CParticleSysInst* system = manager.CreateInstance(handle, 0);
    ASSERT_NE(system, nullptr);
    system->SetPosition(At(3.0f, 4.0f, 5.0f));
    // Stopped before the first update, the system has no particle and no extent, so the sphere can
    // take nothing but the position set above.
    system->StopEmitting();
    EXPECT_EQ(system->GetParticleCount(), 0u);
    EXPECT_FALSE(system->IsAlive());
    CSphere sphere = system->GetBoundingSphere();
    EXPECT_EQ(sphere.radius, 0.0f);
    EXPECT_FALSE(sphere.centre.Differs(At(3.0f, 4.0f, 5.0f)));

    system->Restart();
    system->MoveTo(At(6.0f, 4.0f, 5.0f));
    system->Update(0.1f);
    system->Update(0.1f);
    ASSERT_GT(system->GetParticleCount(), 0u);
    ASSERT_TRUE(system->GetRoot()->AreBoundsValid());
    const CBoundingBox& box = system->GetBoundingBox();
    EXPECT_FALSE(box.min.Differs(system->GetRoot()->GetBoundsMin()));
    EXPECT_FALSE(box.max.Differs(system->GetRoot()->GetBoundsMax()));
    EXPECT_FLOAT_EQ(system->GetBoundingSphere().radius, box.GetBoundingSphere().radius);
    system->Release();
}

TEST_F(PlacedSystems, InitBindsOnlyABuiltTreeAndKeepsNoReferenceWhenItFails)
{
    const std::int32_t good = RegisterBillboards("ParticleSystems/Dots.ps", "*EMIT_RATE 10");
    CParticleSystem* unloaded = manager.CreateResource(0);
    ASSERT_NE(unloaded, nullptr);
    unloaded->SetName("ParticleSystems/Unloaded.ps");
    const std::int32_t notLoaded = manager.AddResource(unloaded);
    // This resource bypasses Register, so its handle is put on the list by hand for TearDown to
    // release.
    handles.push_back(notLoaded);
    struct SCase {
        const char* name;
        std::int32_t handle;
        bool bound;
    };
    for (const SCase c : {SCase{"none", -1, false}, SCase{"not loaded", notLoaded, false},
                          SCase{"never registered", 99, false}, SCase{"loaded", good, true}}) {
        // Stays 0 for -1 and for 99, which have no resource, and the reference check below is then
        // skipped.
        const int before = c.handle >= 0 && manager.GetResource(c.handle) ? manager.GetResource(c.handle)->GetRefCount() : 0;
        // This system lives on the stack and is not in the manager's list. The slot is its index
        // there, so -1 marks it as unlisted before it is destroyed at the end of the turn.
        CParticleSysInst system(nullptr, 0, &manager);
        system.SetManagerSlot(-1);
        EXPECT_EQ(system.Init(c.handle), c.bound) << c.name;
        EXPECT_EQ(system.HasResource(), c.bound) << c.name;
        EXPECT_EQ(system.GetRoot() != nullptr, c.bound) << c.name;
        EXPECT_EQ(system.GetResourceHandle(), c.bound ? c.handle : -1) << c.name;
        if (before) {
            EXPECT_EQ(manager.GetResource(c.handle)->GetRefCount(), before + (c.bound ? 1 : 0)) << c.name;
        }
        CParticleSysInst* made = manager.CreateInstance(c.handle, 0);
        EXPECT_EQ(made != nullptr, c.bound) << c.name;
        if (made)
            made->Release();
    }
    EXPECT_EQ(manager.GetInstanceCount(), 0u) << "failed systems are gone, the one made is released";
}
