/*
 * Runs emitter instances frame by frame and checks how many particles are born, where, at what
 * age, and when they are freed. A description becomes a definition, an instance made from it is
 * held by SHeld, and Update() cuts the frame into steps that reach Emit(). The instance keeps a
 * pointer to its definition, so the definition is declared first and destroyed last. Results are
 * read from the pool's serial numbers, its particles, the accumulator and the clock. Chance mode
 * also draws from the global random generator, which its test seeds.
 */
#include "engine/particles/EmitterInst.h"

#include "core/math/Random.h"
#include "engine/particles/EmitterDef.h"
#include "engine/particles/ParticleInstanceFactory.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/particles/EmittersEmitterInst.h"
#include "tests/engine/particles/ParticleTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Holds one reference to an instance.
template <typename T> struct SHeld {
    T* p = nullptr;
    // Takes over the reference the instance was created with: nothing is added here, so the one
    // Release in the destructor balances the creation. A borrowed pointer must not be passed in.
    explicit SHeld(T* instance) : p(instance) {}
    // A copy would hold the same single reference and release it a second time.
    SHeld(const SHeld&) = delete;
    SHeld& operator=(const SHeld&) = delete;
    ~SHeld()
    {
        // Null when a factory refused, which tests can check through get().
        if (p)
            p->Release();
    }
    T* operator->() const { return p; }
    T* get() const { return p; }
};

// A particle emitter that notes the step of every Emit.
class CStepRecorder final : public CParticleEmitterInst {
public:
    using CParticleEmitterInst::CParticleEmitterInst;
    // Runs once per sub-step. The step is noted first and then handed on unchanged, so a test can
    // look at the steps and at the particles they made.
    void Emit(float step, const CTransform& parent) override
    {
        steps.push_back(step);
        CParticleEmitterInst::Emit(step, parent);
    }
    // Grows from frame to frame; a test that wants one frame clears it or counts past the earlier
    // entries.
    std::vector<float> steps;
};

CTransform At(float x, float y = 0.0f, float z = 0.0f)
{
    CTransform t;
    t.position = CVector3(x, y, z);
    return t;
}

class EmitterInsts : public ::testing::Test, public ParticleTest::CParticleFixture {
protected:
    // A BILLBOARD emitter with the given keys.
    std::unique_ptr<CBaseEmitter> Particles(const std::string& keys)
    {
        return Emitters("{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD " + keys + " }");
    }
    // The cast holds only for PARTICLES definitions, such as Particles() gives. The holder is
    // returned as a temporary built in place, so the deleted copy constructor is not needed.
    static SHeld<CParticleEmitterInst> Make(const CBaseEmitter* definition)
    {
        return SHeld<CParticleEmitterInst>(static_cast<CParticleEmitterInst*>(CreateEmitterInstance(nullptr, definition)));
    }
    // Particles emitted so far: the pool's serial numbers.
    static std::uint32_t Emitted(const CSingleEmitterInst& instance)
    {
        // Ids start at 0 and go up by one per birth, so the next id is the number of births so
        // far, including particles freed since. GetParticleCount() counts living ones instead.
        return instance.GetParticlePool()->GetNextId();
    }
    static const SParticle* First(const CSingleEmitterInst& instance)
    {
        // Tests index the result as an array in order of birth, with [0] the oldest. Fetch it
        // again after an Update, which can free or add particles.
        return instance.GetParticlePool()->CollectAndGetFirst();
    }
};

} // namespace

TEST_F(EmitterInsts, TheFactoryMakesEachKindAndRefusesAMismatchedDefinition)
{
    auto particles = Particles("");
    auto carriers = Emitters("{ *EMITTER_TYPE EMITTERS *MAX_PARTICLES 2 *EMITTER_ARQUETYPE { *EMITTERS { "
                             "{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD } } } }");
    auto group = Emitters("*RELATIVE_POS_Y 2");
    ASSERT_TRUE(particles && carriers && group);
    const CBaseEmitter* definitions[] = {particles.get(), carriers.get(), group.get()};
    for (std::uint32_t type = 1; type <= 3; ++type) {
        SHeld<CBaseEmitterInst> made(manager.NewEmitterInstance(nullptr, type));
        ASSERT_NE(made.get(), nullptr);
        EXPECT_EQ(static_cast<std::uint32_t>(made->GetType()), type);
        for (const CBaseEmitter* definition : definitions) {
            const bool matches = static_cast<std::uint32_t>(definition->GetType()) == type;
            // One instance goes through the three definitions in turn, so a refused Init after a
            // good one must leave it uninitialised again, not still bound to the earlier
            // definition.
            EXPECT_EQ(made->Init(definition), matches) << type;
            EXPECT_EQ(made->IsInitialised(), matches);
        }
        SHeld<CBaseEmitterInst> created(manager.CreateEmitterInstance(nullptr, definitions[type - 1]));
        ASSERT_NE(created.get(), nullptr);
        // The instance keeps the very pointer it was given, so the definition has to outlive it.
        EXPECT_EQ(created->GetDefinition(), definitions[type - 1]);
    }
    EXPECT_EQ(manager.NewEmitterInstance(nullptr, 0), nullptr);
    EXPECT_EQ(manager.NewEmitterInstance(nullptr, 4), nullptr);
    EXPECT_EQ(manager.CreateEmitterInstance(nullptr, nullptr), nullptr);
    SHeld<CBaseEmitterInst> grouped(CreateEmitterInstance(nullptr, group.get()));
    EXPECT_EQ(grouped->GetOffsetTransform().position.y, 2.0f) << "the offset starts at the relative position";
}

TEST_F(EmitterInsts, RateModeCarriesFractionsWhateverTheFrameRate)
{
    // At 0.25 a second a particle is due every 4 s, so the count is the whole part of a quarter of
    // the total time: 170 x 0.05 = 8.5 s gives 2.125, so 2.
    struct SCase {
        float frame;
        std::uint32_t frames;
        std::uint32_t emitted;
    } cases[] = {
        {0.1f, 39, 0},  // 3.9 s: not yet
        {0.1f, 41, 1},  // 4.1 s
        {0.05f, 170, 2}, // 8.5 s
        {0.25f, 17, 1},
        {1.0f, 9, 2},
        {0.016f, 500, 2}, // 8 s less a little: the second is born at the last frame or later
    };
    auto definition = Particles("*EMIT_RATE 0.25 *MAX_PARTICLES 10 *INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 100 } } }");
    for (const SCase& c : cases) {
        auto emitter = Make(definition.get());
        for (std::uint32_t i = 0; i < c.frames; ++i)
            emitter->Update(c.frame, CTransform());
        // 500 x 0.016 lands on 8 s, just where the second particle is due, and rounding decides on
        // which side. So only the first birth, due at 4 s, is demanded.
        if (c.frame == 0.016f)
            EXPECT_GE(Emitted(*emitter.get()), 1u);
        else
            EXPECT_EQ(Emitted(*emitter.get()), c.emitted) << c.frame << " x " << c.frames;
        // Whole particles are taken out in the step that reaches them, so what stays behind is a
        // fraction below 1.
        EXPECT_GE(emitter->GetAccumulator(), 0.0f);
        EXPECT_LT(emitter->GetAccumulator(), 1.0f);
    }
}

TEST_F(EmitterInsts, RateModeKeepsTheFractionPastEachWholeParticle)
{
    // 12 a second in steps of 1/16 s: 0.75 a step, so the accumulator runs
    // 0.75, 1.5 -> 0.5, 1.25 -> 0.25, 1.0 -> 0 and three are born every four steps.
    auto definition = Particles("*EMIT_RATE 12 *MAX_PARTICLES 100 *INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 100 } } }");
    auto emitter = Make(definition.get());
    const std::uint32_t emitted[] = {0, 1, 2, 3, 3, 4, 5, 6};
    const float left[] = {0.75f, 0.5f, 0.25f, 0.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    for (std::size_t i = 0; i < std::size(emitted); ++i) {
        emitter->Update(0.0625f, CTransform());
        EXPECT_EQ(Emitted(*emitter.get()), emitted[i]) << "step " << i;
        // Exact equality works because 12 x 0.0625 = 0.75 and the quarters that follow have exact
        // binary forms.
        EXPECT_EQ(emitter->GetAccumulator(), left[i]) << "step " << i;
    }
}

TEST_F(EmitterInsts, ChanceModeEmitsOneWithTheThresholdAsPercent)
{
    // A negative rate means a chance per step instead of a count. Scale 0 and rate -200 test the
    // two ends: no chance at all, and more than 100 percent.
    struct SCase {
        float rate;
        float scale;
    } cases[] = {{-5.0f, 1.0f}, {-50.0f, 1.0f}, {-5.0f, 0.0f}, {-200.0f, 1.0f}};
    for (const SCase& c : cases) {
        // The cap of 5000 lies above the 2000 updates with one birth at most in each, so it does
        // not hold any back.
        auto definition = Particles("*EMIT_RATE " + std::to_string(c.rate) + " *MAX_PARTICLES 5000");
        auto emitter = Make(definition.get());
        emitter->SetEmissionScale(c.scale);
        // Seeded after the instance is made, so earlier draws do not matter. The replay then draws
        // the same numbers in lockstep, one per update; the definition lists no initializers that
        // could draw in between.
        GetGlobalRandom().SetSeed(77);
        CRandom replay(77);
        // For -5 at scale 1 this gives 5 x 0.1 x 10 = 5 percent for a step of 0.1 s.
        const float threshold = -c.rate * 0.1f * c.scale * 10.0f;
        std::uint32_t expected = 0;
        for (int i = 0; i < 2000; ++i) {
            emitter->Update(0.1f, CTransform());
            // The comparison is strict, so with a threshold of 0 even a draw of 0 emits nothing.
            expected += threshold > static_cast<float>(replay.Next()) * 100.0f / 32767.0f ? 1 : 0;
        }
        EXPECT_EQ(Emitted(*emitter.get()), expected) << c.rate << " at " << c.scale;
        // 5 percent of 2000 draws is about 100. The bounds check the spread of the draws, which
        // the replay cannot do because it uses the same generator.
        if (c.rate == -5.0f && c.scale == 1.0f) {
            EXPECT_GT(expected, 60u);
            EXPECT_LT(expected, 140u);
        }
        if (c.scale == 0.0f) {
            EXPECT_EQ(expected, 0u) << "never at 0";
        }
        if (c.rate == -200.0f) {
            EXPECT_EQ(expected, 2000u) << "certain from 100 up";
        }
    }
}

TEST_F(EmitterInsts, FramesAreCutIntoAtMostTenSubStepsOfATenth)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct SCase {
        const char* what;
        float frame;
        std::vector<float> steps;
    };
    const std::vector<float> ten(10, 0.1f);
    // Even a frame of 0 runs one step, so the list is never empty. At the other end 5 s advances
    // by only 10 x 0.1 = 1 s.
    const SCase cases[] = {
        {"a quarter", 0.25f, {0.1f, 0.1f, 0.05f}},
        {"nothing", 0.0f, {0.0f}},
        {"one tenth", 0.1f, {0.1f}},
        {"a long frame drops what is past ten steps", 5.0f, ten},
        {"a frame too long for the subtraction to change", 1e30f, ten},
        {"infinite", inf, {0.0f}},
        {"NaN", nan, {0.0f}},
    };
    auto definition = Particles("*EMIT_RATE 1");
    for (const SCase& c : cases) {
        // Made with new because the factory would give a plain instance, so Init has to be called
        // by hand.
        SHeld<CStepRecorder> emitter(new CStepRecorder(nullptr));
        ASSERT_TRUE(emitter->Init(definition.get()));
        emitter->Update(c.frame, CTransform());
        ASSERT_EQ(emitter->steps.size(), c.steps.size()) << c.what;
        // Near rather than equal, since the 0.05 is what is left after taking off 0.1f twice and
        // carries rounding.
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_NEAR(emitter->steps[i], c.steps[i], 1e-6f) << c.what << " step " << i;
        // An infinite or NaN frame must not reach the clock: once added, it would stay there for
        // the frames that follow.
        EXPECT_TRUE(std::isfinite(emitter->GetElapsed())) << c.what;
    }
}

TEST_F(EmitterInsts, ASpaceClockThatJumpsInfinitelyFarStillEndsTheFrame)
{
    auto definition = Particles("*TIME_MODE SPACE *EMIT_RATE 1");
    SHeld<CStepRecorder> emitter(new CStepRecorder(nullptr));
    ASSERT_TRUE(emitter->Init(definition.get()));
    emitter->Update(0.1f, At(0.0f));
    emitter->steps.clear();
    // The distance between the two places overflows a float to infinity, and the frame then runs
    // as a single step of 0, as an infinite frame time does.
    emitter->Update(0.1f, At(std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()));
    EXPECT_EQ(emitter->steps, std::vector<float>{0.0f});
    emitter->steps.clear();
    emitter->Update(0.1f, At(0.25f));
    EXPECT_EQ(emitter->steps, std::vector<float>{0.0f}) << "and back";
    emitter->steps.clear();
    // The previous place is 0.25 by now, so the travel is 5: that would be 50 steps of 0.1, of
    // which ten run.
    emitter->Update(0.1f, At(5.25f));
    EXPECT_EQ(emitter->steps.size(), CBaseEmitterInst::kMaxSubSteps) << "an ordinary jump of 5, cut at ten";
}

TEST_F(EmitterInsts, ParticlesAreFreedAtTheFirstStepThatBeginsPastTheirLife)
{
    // One particle at the first step; then none (the accumulator needs 100 s more).
    auto definition = Particles("*EMIT_RATE 10 *MAX_PARTICLES 1");
    // At 10 a second a step of 0.1 s brings one particle, and MAX_PARTICLES 1 blocks the next
    // until the slot is free. Without an initializer the life is 1.
    auto emitter = Make(definition.get());
    emitter->Update(0.1f, CTransform());
    ASSERT_EQ(emitter->GetParticleCount(), 1u);
    EXPECT_FLOAT_EQ(First(*emitter.get())->age, 0.1f) << "born with the full step as its age";
    // Ages 0.2 .. 1.0 (each step begins at or below 1): alive.
    for (int i = 0; i < 9; ++i)
        emitter->Update(0.1f, CTransform());
    EXPECT_EQ(Emitted(*emitter.get()), 1u) << "the cap held the rest back";
    ASSERT_EQ(emitter->GetParticleCount(), 1u);
    const float age = First(*emitter.get())->age;
    // Ten additions of 0.1f come out slightly above 1 in float, so the life is already passed
    // here, but the particle stays until the next step begins.
    EXPECT_GT(age, 1.0f);
    // This step begins above the life: freed, and a new one takes the slot.
    emitter->Update(0.1f, CTransform());
    // The old particle must be freed before the same step emits; the other way round the cap of 1
    // would still block the new one.
    EXPECT_EQ(Emitted(*emitter.get()), 2u);
    EXPECT_EQ(First(*emitter.get())->id, 1u);
}

TEST_F(EmitterInsts, AParticleWhoseAgeEqualsItsLifeLivesOneMoreStep)
{
    // Steps of 1/16 s add up exactly. Born at the second (0.625 a step), with
    // the step as its age: after 17 the age is exactly the life of 1.
    auto definition = Particles("*EMIT_RATE 10 *MAX_PARTICLES 1");
    // The accumulator goes 0.625, 1.25, so the birth falls in step 2 with an age of 0.0625.
    // Fifteen more steps bring it to 16 x 0.0625 = 1 after step 17.
    auto emitter = Make(definition.get());
    for (int i = 0; i < 17; ++i)
        emitter->Update(0.0625f, CTransform());
    ASSERT_EQ(emitter->GetParticleCount(), 1u);
    // ASSERT, because the steps below test the boundary only if age and life are exactly equal
    // here.
    ASSERT_EQ(First(*emitter.get())->life, 1.0f);
    ASSERT_EQ(First(*emitter.get())->age, 1.0f);
    // Not past its life at the start of this step: kept and aged.
    emitter->Update(0.0625f, CTransform());
    EXPECT_EQ(Emitted(*emitter.get()), 1u);
    EXPECT_EQ(First(*emitter.get())->id, 0u);
    EXPECT_EQ(First(*emitter.get())->age, 1.0625f);
    // Past it now: freed (the accumulator holds no whole particle this step).
    emitter->Update(0.0625f, CTransform());
    EXPECT_EQ(emitter->GetParticleCount(), 0u);
    EXPECT_EQ(Emitted(*emitter.get()), 1u);
}

TEST_F(EmitterInsts, DelayAndLifeBoundEmissionThenTheOnDeathEmitterStarts)
{
    auto definition = Particles("*EMIT_RATE 10 *DELAY 2 *LIFE 3 *MAX_PARTICLES 100 "
                                "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 100 } } } "
                                "*ON_DEATH_EMITTER { *EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD "
                                "*EMIT_RATE 10 } } }");
    ASSERT_NE(definition, nullptr);
    auto emitter = Make(definition.get());
    // The on-death instance exists from the start; it does not run until the emitter stops.
    ASSERT_NE(emitter->GetOnDeathInstance(), nullptr);
    EXPECT_TRUE(emitter->HasFiniteLife());
    // The stages follow one another without a reset, so their frames add up to 19, 24, 31 and 41.
    // LIFE counts from the start and includes the DELAY, which leaves 3 - 2 = 1 s of emission at
    // one particle a step, so 10.
    struct SStage {
        std::uint32_t frames;
        std::uint32_t emitted;
        EEmitterState state;
        bool onDeath;
    } stages[] = {
        {19, 0, EMITTER_STATE_ACTIVE, false},  // 1.9 s
        {5, 4, EMITTER_STATE_ACTIVE, false},   // 2.4 s: born at 2.1 .. 2.4 (2.0 itself is not past the delay yet)
        {7, 10, EMITTER_STATE_STOPPED, true},  // 3.1 s: stopped at the step that reaches the life
        {10, 10, EMITTER_STATE_STOPPED, true}, // no more
    };
    for (const SStage& stage : stages) {
        for (std::uint32_t i = 0; i < stage.frames; ++i)
            emitter->Update(0.1f, CTransform());
        // One particle of tolerance, because rounding in the repeated sums of 0.1f decides whether
        // the step next to 2 s or 3 s still counts.
        EXPECT_NEAR(static_cast<float>(Emitted(*emitter.get())), static_cast<float>(stage.emitted), 1.0f)
            << "at " << emitter->GetElapsed();
        EXPECT_EQ(emitter->GetState(), stage.state) << "at " << emitter->GetElapsed();
        EXPECT_EQ(emitter->IsOnDeathRunning(), stage.onDeath) << "at " << emitter->GetElapsed();
    }
    EXPECT_FALSE(emitter->IsEmitting());
    EXPECT_TRUE(emitter->IsAlive()) << "its particles live on";
    auto* onDeath = static_cast<CSingleEmitterInst*>(emitter->GetOnDeathInstance());
    EXPECT_EQ(onDeath->GetState(), EMITTER_STATE_ACTIVE);
    EXPECT_GT(Emitted(*onDeath), 0u);
    // The count takes in the on-death emitter's particles; the pool holds just the emitter's own.
    EXPECT_EQ(emitter->GetParticleCount(), emitter->GetParticlePool()->GetCount() + onDeath->GetParticleCount());
    // Reset empties the emitter and halts the on-death one but does not restart emission, which
    // stays off until the state is changed.
    emitter->Reset();
    EXPECT_FALSE(emitter->IsOnDeathRunning());
    EXPECT_EQ(emitter->GetParticleCount(), 0u);
    EXPECT_EQ(emitter->GetState(), EMITTER_STATE_STOPPED) << "a reset keeps the state";
}

TEST_F(EmitterInsts, PausedFreezesEverythingAndReactivationMarksTheNextParticle)
{
    auto definition = Particles("*EMIT_RATE 10 *INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 100 } } }");
    auto emitter = Make(definition.get());
    // Three steps of 0.1 s at 10 a second, with one birth in each.
    emitter->Update(0.3f, CTransform());
    ASSERT_EQ(emitter->GetParticleCount(), 3u);
    EXPECT_NE(First(*emitter.get())[0].flags & kParticleFirstEmitted, 0u) << "the first after construction";
    EXPECT_EQ(First(*emitter.get())[1].flags & kParticleFirstEmitted, 0u);
    emitter->SetState(EMITTER_STATE_PAUSED);
    const float elapsed = emitter->GetElapsed();
    const float age = First(*emitter.get())[0].age;
    // Neither the second that passes nor the move to 5 may leave a trace in the clock, the ages or
    // the count.
    emitter->Update(1.0f, At(5.0f));
    EXPECT_EQ(emitter->GetElapsed(), elapsed);
    EXPECT_EQ(First(*emitter.get())[0].age, age);
    EXPECT_EQ(emitter->GetParticleCount(), 3u);
    emitter->SetState(EMITTER_STATE_ACTIVE);
    emitter->Update(0.1f, At(5.0f));
    ASSERT_EQ(emitter->GetParticleCount(), 4u);
    // Going back to ACTIVE arms the mark again, so it sits on the newest particle, index 3.
    EXPECT_NE(First(*emitter.get())[3].flags & kParticleFirstEmitted, 0u);
    // STOPPED: no emission, but the particles age on.
    emitter->SetState(EMITTER_STATE_STOPPED);
    emitter->Update(0.1f, At(5.0f));
    EXPECT_EQ(emitter->GetParticleCount(), 4u);
    EXPECT_GT(First(*emitter.get())[0].age, age);
}

TEST_F(EmitterInsts, ASpaceClockRunsInDistanceTravelled)
{
    auto definition = Particles("*TIME_MODE SPACE *EMIT_RATE 10 *INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 100 } } }");
    SHeld<CStepRecorder> emitter(new CStepRecorder(nullptr));
    ASSERT_TRUE(emitter->Init(definition.get()));
    emitter->Update(0.5f, At(0.0f));
    EXPECT_EQ(emitter->steps, std::vector<float>{0.0f}) << "the first frame measures no movement";
    emitter->Update(0.5f, At(0.25f));
    // The list still holds the 0 of the first frame; 0.25 of travel adds 0.1, 0.1 and 0.05 as
    // entries 1 to 3.
    ASSERT_EQ(emitter->steps.size(), 4u);
    EXPECT_NEAR(emitter->steps[3], 0.05f, 1e-6f);
    EXPECT_NEAR(emitter->GetElapsed(), 0.25f, 1e-6f);
    // 10 per unit of distance x 0.25 = 2.5, so two particles; the frame's 0.5 s plays no part.
    ASSERT_EQ(emitter->GetParticleCount(), 2u);
    const float age = First(*emitter.get())[0].age;
    for (int i = 0; i < 5; ++i)
        emitter->Update(1.0f, At(0.25f));
    EXPECT_EQ(First(*emitter.get())[0].age, age) << "a standing emitter does not age its particles";
}

TEST_F(EmitterInsts, SpaceEmissionSpreadsParticlesAlongThePath)
{
    auto definition = Particles("*EMIT_MODE SPACE *EMIT_RATE 2 *PARENT_VELOCITY_SCALE 1 *MAX_PARTICLES 50 "
                                "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 100 } } }");
    auto emitter = Make(definition.get());
    emitter->Update(0.1f, At(0.0f));
    ASSERT_EQ(emitter->GetParticleCount(), 0u);
    emitter->Update(0.1f, At(3.0f));
    // Three units of travel at 2 a unit give six births in one step. They lie 0.5 apart from the
    // old place onwards, at x = 0, 0.5 and so on up to 2.5.
    ASSERT_EQ(emitter->GetParticleCount(), 6u);
    const SParticle* p = First(*emitter.get());
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(p[i].position.x, 0.5f * static_cast<float>(i), 1e-5f) << i;
        // The first belongs to the start of the step and is a full 0.1 old; each later one is a
        // sixth of a step younger.
        EXPECT_NEAR(p[i].age, 0.1f - 0.1f / 6.0f * static_cast<float>(i), 1e-5f) << i;
        // The displacement over the count and the step.
        EXPECT_NEAR(p[i].velocity.x, 0.5f / 0.1f, 1e-3f) << i;
    }
    // The margin is half the diagonal of a cube of side 1, about 0.866. The maximum starts from
    // the emitter at 3, beyond the last particle at 2.5, and the minimum from 0.
    EXPECT_NEAR(emitter->GetBoundsMax().x, 3.0f + std::sqrt(3.0f) / 2.0f, 1e-5f) << "from the emitter's own place";
    EXPECT_NEAR(emitter->GetBoundsMin().x, -std::sqrt(3.0f) / 2.0f, 1e-5f);
    EXPECT_TRUE(emitter->AreBoundsValid());
}

TEST_F(EmitterInsts, SpaceEmissionInAStepOfZeroGivesRestingParticles)
{
    // Both scales matter: dividing the displacement by a step of 0 would give infinity at scale 1,
    // and infinity times 0 is NaN at scale 0. UPDATE_POS would carry either into the positions.
    for (const char* scale : {"0", "1"}) {
        auto definition = Particles(std::string("*EMIT_MODE SPACE *EMIT_RATE 2 *MAX_PARTICLES 50 "
                                                "*PARENT_VELOCITY_SCALE ") +
                                    scale + " *MODIFIERS { { *NAME UPDATE_POS } }");
        auto emitter = Make(definition.get());
        emitter->Update(0.1f, At(0.0f));
        // Travel without time: the count still follows the distance, 3 x 2 = 6.
        emitter->Update(0.0f, At(3.0f));
        ASSERT_EQ(emitter->GetParticleCount(), 6u) << scale;
        const SParticle* p = First(*emitter.get());
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(p[i].velocity.x, 0.0f) << scale << " " << i;
            EXPECT_TRUE(std::isfinite(p[i].worldPosition.x)) << scale << " " << i;
        }
        emitter->Update(0.1f, At(3.0f));
        EXPECT_TRUE(std::isfinite(emitter->GetBoundsMin().x) && std::isfinite(emitter->GetBoundsMax().x)) << scale;
    }
}

TEST_F(EmitterInsts, AttachedParticlesAreBornAtTheOriginAndFollowTheEmitter)
{
    auto definition = Particles("*ATTACHED_PARTICLES 1 *EMIT_RATE 10 *RELATIVE_POS_X 1 "
                                "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 100 } } }");
    auto emitter = Make(definition.get());
    emitter->Update(0.1f, At(0.0f, 5.0f));
    ASSERT_EQ(emitter->GetParticleCount(), 1u);
    // An attached particle's position is relative to the emitter, and worldPosition adds the
    // emitter's place: parent 0 + relative 1 = 1 in x.
    EXPECT_EQ(First(*emitter.get())->position.x, 0.0f);
    EXPECT_EQ(First(*emitter.get())->worldPosition.x, 1.0f) << "the relative position places the emitter";
    EXPECT_EQ(First(*emitter.get())->worldPosition.y, 5.0f);
    // 0.05 s brings half a particle, so none is born and First() gives the same one, now at 10 + 1
    // = 11.
    emitter->Update(0.05f, At(10.0f, 5.0f));
    EXPECT_EQ(First(*emitter.get())->worldPosition.x, 11.0f);
    EXPECT_EQ(emitter->GetCurrentTransform().position.x, 11.0f);
    // After Update the previous transform has caught up with the current one, so the next frame
    // measures its travel from here.
    EXPECT_EQ(emitter->GetPreviousTransform().position.x, 11.0f);
}

TEST_F(EmitterInsts, TheCapCutsEmissionAndDropsWhatItCut)
{
    auto definition = Particles("*EMIT_RATE 100 *MAX_PARTICLES 4 *INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 100 } } }");
    auto emitter = Make(definition.get());
    // 100 a second over 0.1 s makes ten births due, and the cap lets four through.
    emitter->Update(0.1f, CTransform());
    EXPECT_EQ(emitter->GetParticleCount(), 4u);
    // If the cut ones were kept, they would come out in a burst as soon as slots were free.
    EXPECT_EQ(emitter->GetAccumulator(), 0.0f) << "the cut six are not carried over";
    // Stopping ends emission only: the instance counts as alive while particles remain, and these
    // have a life of 100.
    emitter->StopEmitting();
    emitter->Update(0.1f, CTransform());
    EXPECT_EQ(emitter->GetState(), EMITTER_STATE_STOPPED);
    EXPECT_TRUE(emitter->IsAlive());
}
