/*
 * Steps emitters whose particles each carry a child emitter, and groups of sibling emitters, and
 * checks how life, state, colour, position and bounds pass between parent and children.
 * Definitions are parsed from text by the fixture, turned into an instance by
 * CreateEmitterInstance and driven by Update. Most rates are 10 with steps of 0.1, so one emission
 * per step is expected and the counts can be worked out by hand. An instance is released while its
 * definition is still in scope.
 */
#include "engine/particles/EmittersEmitterInst.h"

#include "engine/particles/EmitterDef.h"
#include "tests/engine/particles/ParticleTestUtil.h"

#include <gtest/gtest.h>

#include <string>

using namespace Engine;

namespace {

CTransform At(float x, float y = 0.0f, float z = 0.0f)
{
    CTransform t;
    t.position = CVector3(x, y, z);
    return t;
}

class Carriers : public ::testing::Test, public ParticleTest::CParticleFixture {
protected:
    // Room for one carrier living 0.15, whose child emits particles living 0.5.
    std::unique_ptr<CBaseEmitter> OneCarrier(bool wait)
    {
        // With a single slot a second carrier can only appear once the first is freed, so a change
        // of id proves the release. The life of 0.15 falls between two steps: the carrier is 0.1
        // old after the first, 0.2 after the second, and its end is acted on in the third.
        return Emitters(std::string("{ *EMITTER_TYPE EMITTERS *MAX_PARTICLES 1 *EMIT_RATE 10 ") +
                        "*WAIT_PARTICLES " + (wait ? "1" : "0") +
                        " *INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 0.15 } } } "
                        "*EMITTER_ARQUETYPE { *EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD "
                        "*EMIT_RATE 10 *INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 0.5 } } } } } } }");
    }
    // The cast is unchecked, so pass only definitions of type EMITTERS. A failed creation stays
    // null through the cast, which is what the callers assert on.
    static CEmittersEmitterInst* Make(const CBaseEmitter* definition)
    {
        return static_cast<CEmittersEmitterInst*>(CreateEmitterInstance(nullptr, definition));
    }
};

} // namespace

TEST_F(Carriers, ACarrierWaitsForItsChildsParticlesOnlyWhenAsked)
{
    for (bool wait : {true, false}) {
        auto definition = OneCarrier(wait);
        ASSERT_NE(definition, nullptr);
        CEmittersEmitterInst* emitter = Make(definition.get());
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->GetEmitterPool()->GetCapacity(), 1u) << "one child per slot, built at once";
        // The carrier count is 1 before and after a replacement, so only the id tells the two
        // apart: 0 for the first carrier, 1 for the next. The pool is asked again on every call,
        // and the result is dereferenced, so a carrier must be present.
        const auto carrierId = [&] { return emitter->GetParticlePool()->CollectAndGetFirst()->id; };
        emitter->Update(0.1f, At(1.0f));
        ASSERT_EQ(emitter->GetCarrierCount(), 1u);
        // Kept across steps, but read only in the waiting branch and only while carrier 0 still
        // holds this child.
        CBaseEmitterInst* child = emitter->GetChild(0);
        EXPECT_EQ(emitter->GetParticleCount(), 1u) << "the child's particle; carriers never count";
        emitter->Update(0.1f, At(1.0f)); // carrier age 0.2
        EXPECT_EQ(emitter->GetParticleCount(), 2u);
        emitter->Update(0.1f, At(1.0f)); // the carrier's life has run out
        // Holds in both cases for different reasons: a waiting carrier keeps its slot, while one
        // that does not wait has already been replaced in it.
        ASSERT_EQ(emitter->GetCarrierCount(), 1u);
        if (wait) {
            EXPECT_EQ(carrierId(), 0u);
            EXPECT_TRUE(child->IsStopRequested());
            EXPECT_EQ(emitter->GetParticleCount(), 3u) << "told in this step, it stops at the step's end";
            emitter->Update(0.1f, At(1.0f));
            // A child still emitting would have a fourth particle by now. None has died either,
            // since the oldest is about 0.4 into its life of 0.5.
            EXPECT_EQ(emitter->GetParticleCount(), 3u);
            EXPECT_EQ(child->GetState(), EMITTER_STATE_STOPPED);
            // This reaches step six, when the child's last particle, born in step three, is still
            // short of 0.5.
            for (int i = 0; i < 2; ++i)
                emitter->Update(0.1f, At(1.0f));
            EXPECT_EQ(carrierId(), 0u) << "still holding its child's particles";
            // Six more steps end at step twelve, 0.9 after the child's last emission, so its
            // particles are gone with time to spare.
            for (int i = 0; i < 6; ++i)
                emitter->Update(0.1f, At(1.0f));
            EXPECT_EQ(carrierId(), 1u) << "freed once its child had no particle left, and replaced";
        } else {
            EXPECT_EQ(carrierId(), 1u) << "freed at once, and replaced in the same step";
            EXPECT_EQ(emitter->GetParticleCount(), 1u) << "the old child's particles went with it";
        }
        EXPECT_EQ(emitter->GetParticlePool()->GetCount(), emitter->GetCarrierCount()) << "the pools stay paired";
        EXPECT_TRUE(emitter->AreBoundsValid());
        emitter->Release();
    }
}

TEST_F(Carriers, ChildrenFollowTheirCarrierAndTakeTheEmittersState)
{
    // The life of 100 keeps both carriers through the test. The child's own Z offset of 0.5 would
    // show up clearly against the tolerance of 1e-4 if it were added to the carrier's position.
    auto definition = Emitters("{ *EMITTER_TYPE EMITTERS *MAX_PARTICLES 3 *EMIT_RATE 10 "
                               "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 100 *START_VELOCITY_X 10 } } } "
                               "*MODIFIERS { { *NAME UPDATE_POS } } "
                               "*EMITTER_ARQUETYPE { *EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD "
                               "*EMIT_RATE 10 *RELATIVE_POS_Z 0.5 } } } }");
    ASSERT_NE(definition, nullptr);
    CEmittersEmitterInst* emitter = Make(definition.get());
    ASSERT_NE(emitter, nullptr);
    emitter->Update(0.1f, At(2.0f, 1.0f));
    emitter->Update(0.1f, At(2.0f, 1.0f));
    ASSERT_EQ(emitter->GetCarrierCount(), 2u);
    // Used only up to the Reset below, with no Update in between, so it keeps describing the same
    // two carriers.
    const SParticle* carriers = emitter->GetParticlePool()->CollectAndGetFirst();
    // Carrier and child are matched by index: the child at i belongs to the particle at i.
    for (std::uint32_t i = 0; i < 2; ++i) {
        CBaseEmitterInst* child = emitter->GetChild(i);
        // Stepped with the transform the carrier emitter was given, offset to the carrier.
        const CVector3 placed = child->GetCurrentTransform().position;
        EXPECT_NEAR(placed.x, carriers[i].worldPosition.x, 1e-4f) << i;
        EXPECT_NEAR(placed.y, carriers[i].worldPosition.y, 1e-4f) << i;
        EXPECT_NEAR(placed.z, carriers[i].worldPosition.z, 1e-4f) << "the child's own offset is replaced";
        // This includes the carrier emitted by the second step, so a new carrier is already away
        // from the emitter's x of 2 when its first step ends.
        EXPECT_GT(carriers[i].worldPosition.x, 2.0f) << "carriers move with their modifiers";
        EXPECT_NEAR(carriers[i].worldPosition.y, 1.0f, 1e-5f);
    }
    EXPECT_GT(emitter->GetParticleCount(), 0u);
    EXPECT_GE(emitter->GetBoundsMax().x, carriers[0].worldPosition.x) << "the children's bounds are merged";

    // No Update runs between the setters and their checks, so the calls themselves have to reach
    // the children.
    emitter->SetState(EMITTER_STATE_PAUSED);
    EXPECT_EQ(emitter->GetChild(0)->GetState(), EMITTER_STATE_PAUSED);
    emitter->SetColor(CColor(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(emitter->GetChild(1)->GetColor().g, 0.0f);
    emitter->Reset();
    EXPECT_EQ(emitter->GetCarrierCount(), 0u);
    EXPECT_EQ(emitter->GetParticlePool()->GetCount(), 0u);
    emitter->Release();
}

TEST_F(Carriers, ACarrierEmitterWithoutItsChildrenFailsToInitialise)
{
    auto definition = Emitters("{ *EMITTER_TYPE EMITTERS *MAX_PARTICLES 2 *EMITTER_ARQUETYPE { *EMITTERS { "
                               "{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD } } } }");
    ASSERT_NE(definition, nullptr);
    auto* carriers = static_cast<CEmittersEmitter*>(definition.get());
    CBaseEmitter* archetype = carriers->archetype;
    // Creation has to fail as a whole here, not yield a carrier emitter with no children.
    carriers->archetype = nullptr;
    EXPECT_EQ(CreateEmitterInstance(nullptr, definition.get()), nullptr);
    // Puts the definition back together before it is destroyed. The check above is an EXPECT, so
    // this line runs even when that check fails.
    carriers->archetype = archetype;
}

TEST_F(Carriers, AGroupStopsWhenItsLastChildStops)
{
    // Two emitters side by side parse into a group without any type being named for it. Their
    // lives of 1 and 3 leave a stretch in which one has stopped and the other has not.
    auto definition = Emitters("{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *EMIT_RATE 10 *LIFE 1 } "
                               "{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *EMIT_RATE 10 *LIFE 3 }");
    ASSERT_NE(definition, nullptr);
    ASSERT_EQ(definition->GetType(), EMITTER_TYPE_GROUP);
    auto* group = static_cast<CEmittersGroupInst*>(CreateEmitterInstance(nullptr, definition.get()));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetChildCount(), 2u);
    EXPECT_TRUE(group->HasFiniteLife());
    // Twelve steps make 1.2, past the first child's life and well inside the second's.
    for (int i = 0; i < 12; ++i)
        group->Update(0.1f, CTransform());
    EXPECT_EQ(group->GetChild(0)->GetState(), EMITTER_STATE_STOPPED);
    EXPECT_EQ(group->GetState(), EMITTER_STATE_ACTIVE);
    EXPECT_TRUE(group->IsEmitting());
    // Now at 3.2 in total, past the longer life as well, so the group itself has to stop.
    for (int i = 0; i < 20; ++i)
        group->Update(0.1f, CTransform());
    EXPECT_FALSE(group->IsEmitting());
    EXPECT_EQ(group->GetState(), EMITTER_STATE_STOPPED);
    EXPECT_EQ(group->GetChild(1)->GetState(), EMITTER_STATE_STOPPED);
    EXPECT_TRUE(group->IsAlive()) << "particles live on";
    EXPECT_EQ(group->GetParticleCount(), group->GetChild(0)->GetParticleCount() + group->GetChild(1)->GetParticleCount());
    group->Submit();
    EXPECT_EQ(group->GetSubmittedCount(), group->GetParticleCount());
    // A negative life counts as endless, and setting it on the group is enough to change the
    // answer.
    group->SetLife(-1.0f);
    EXPECT_FALSE(group->HasFiniteLife());
    group->Release();
}

TEST_F(Carriers, PausingAGroupPausesEveryChildAndReactivationMarksTheirNextParticles)
{
    // The third entry yields no child, and the group is still made from the other two. The
    // particle life of 100 keeps the indices used below in order of emission.
    auto definition = Emitters("{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *EMIT_RATE 10 "
                               "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 100 } } } } "
                               "{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *EMIT_RATE 10 "
                               "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 100 } } } } "
                               "{ *EMITTER_TYPE SPARKS }");
    ASSERT_NE(definition, nullptr);
    auto* group = static_cast<CEmittersGroupInst*>(CreateEmitterInstance(nullptr, definition.get()));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetChildCount(), 2u);
    group->Update(0.2f, CTransform());
    group->SetState(EMITTER_STATE_PAUSED);
    // At 10 a second this would add five particles to each child if time passed for them; both
    // count and elapsed time must stay at their values from before the pause.
    group->Update(0.5f, CTransform());
    for (std::uint32_t i = 0; i < 2; ++i) {
        auto* child = static_cast<CSingleEmitterInst*>(group->GetChild(i));
        EXPECT_EQ(child->GetState(), EMITTER_STATE_PAUSED);
        EXPECT_EQ(child->GetParticleCount(), 2u);
        EXPECT_NEAR(child->GetElapsed(), 0.2f, 1e-6f);
    }
    group->SetState(EMITTER_STATE_ACTIVE);
    group->Update(0.1f, CTransform());
    for (std::uint32_t i = 0; i < 2; ++i) {
        auto* child = static_cast<CSingleEmitterInst*>(group->GetChild(i));
        ASSERT_EQ(child->GetParticleCount(), 3u);
        const SParticle* particles = child->GetParticlePool()->CollectAndGetFirst();
        // Particle 1 was emitted before the pause and particle 2 is the first after it, so the
        // mark belongs to the start of a new run of emission.
        EXPECT_EQ(particles[1].flags & kParticleFirstEmitted, 0u);
        EXPECT_NE(particles[2].flags & kParticleFirstEmitted, 0u) << i;
    }
    group->Release();
}

TEST_F(Carriers, AStoppedCarrierEmitterEmitsNoMoreCarriers)
{
    // Room for 20 and a carrier life of 100 rule out a full pool or dying carriers as the reason
    // for the final count. Ten steps without a stop would give ten carriers; the life of 0.2
    // allows two.
    auto definition = Emitters("{ *EMITTER_TYPE EMITTERS *MAX_PARTICLES 20 *EMIT_RATE 10 *LIFE 0.2 "
                               "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 100 } } } "
                               "*EMITTER_ARQUETYPE { *EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD } } } }");
    ASSERT_NE(definition, nullptr);
    CEmittersEmitterInst* emitter = Make(definition.get());
    ASSERT_NE(emitter, nullptr);
    for (int i = 0; i < 10; ++i)
        emitter->Update(0.1f, At(0.0f));
    EXPECT_EQ(emitter->GetState(), EMITTER_STATE_STOPPED);
    EXPECT_EQ(emitter->GetCarrierCount(), 2u) << "one a step while its life lasted";
    EXPECT_EQ(emitter->GetChild(0)->GetState(), EMITTER_STATE_STOPPED) << "stopping reaches the children";
    emitter->Release();
}
