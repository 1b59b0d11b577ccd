/*
 * Runs particle modifiers over small arrays of hand-made particles and compares the result with
 * values worked out for a chosen time step and emitter transform. Run takes the usual path: it
 * builds the modifier from definition text, checks that it is loaded and applies it once to the
 * whole array in place. The ramp editing and SetValue tests construct a modifier directly on the
 * fixture's manager instead, because they look at its own fields rather than at particles.
 */
#include "core/math/Random.h"
#include "core/math/Transform.h"
#include "engine/particles/ParticleModifiers.h"
#include "tests/engine/particles/ParticleTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Engine;
using ParticleTest::MakeParticle;

namespace {

class ParticleModifiers : public ::testing::Test, public ParticleTest::CParticleFixture {
protected:
    // Applies the modifier to the particles in one call.
    void Run(const std::string& text, std::vector<SParticle>& particles, float dt, const CTransform& t = CTransform::IDENTITY)
    {
        auto modifier = Modifier(text);
        // A failed ASSERT_NE returns from Run only, and needs a void function, so results come
        // back through the vector. The caller then goes on with untouched particles.
        ASSERT_NE(modifier, nullptr) << text;
        EXPECT_TRUE(modifier->IsLoaded());
        modifier->Apply(t, particles.data(), static_cast<std::uint32_t>(particles.size()), dt);
    }
};

void ExpectVector(const CVector3& actual, const CVector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

} // namespace

TEST_F(ParticleModifiers, OnlyListedNamesMakeModifiers)
{
    // Names are matched by case, so the lower-case spelling of a listed name makes nothing.
    EXPECT_EQ(Modifier("*NAME update_pos"), nullptr);
    EXPECT_EQ(Modifier("*NAME UNKNOW"), nullptr);
    EXPECT_EQ(Modifier("*PARAMS { }"), nullptr);
    EXPECT_EQ(manager.CreateParticleModifier(12), nullptr);
    for (std::uint32_t type = 1; type <= 11; ++type) {
        // The caller owns what CreateParticleModifier returns; the unique_ptr deletes it after
        // each pass.
        std::unique_ptr<IParticleModifier> modifier(manager.CreateParticleModifier(type));
        EXPECT_NE(modifier, nullptr) << type;
    }
}

TEST_F(ParticleModifiers, UpdatePosAcceleratesThenRubsThenMoves)
{
    // The third row fixes the order of the steps. Acceleration first: 1 + 10 * 0.1 = 2; friction
    // then keeps 1 - 0.5 * 0.1 = 0.95 of it, 1.9; the move uses that new velocity, 1.9 * 0.1 =
    // 0.19. Friction before acceleration would give 1.95.
    struct SCase {
        const char* params;
        CVector3 scale;
        CVector3 velocity;
        CVector3 expectedVelocity;
        CVector3 expectedPosition;
    } cases[] = {
        // 90 % of the velocity stays after the step's acceleration is added.
        {"*FRICTION 1", {1, 1, 1}, {10, 0, -5}, {9, 0, -4.5f}, {0.9f, 0, -0.45f}},
        {"*GLOBAL_ACCELERATION_Y -10", {1, 2, 1}, {0, 0, 0}, {0, -2, 0}, {0, -0.2f, 0}},
        {"*GLOBAL_ACCELERATION_X 10 *FRICTION 0.5", {1, 1, 1}, {1, 0, 0}, {1.9f, 0, 0}, {0.19f, 0, 0}},
        // Without an environment there is no wind: the wind scale changes nothing.
        {"*WIND_SCALE 3", {1, 1, 1}, {1, 0, 0}, {1, 0, 0}, {0.1f, 0, 0}},
    };
    for (const SCase& c : cases) {
        std::vector<SParticle> particles(1, MakeParticle());
        particles[0].velocity = c.velocity;
        // A leftover wind velocity: the step must set it to zero and not let it move the particle.
        particles[0].windVelocity = CVector3(5, 5, 5);
        Run(std::string("*NAME UPDATE_POS *PARAMS { ") + c.params + " }", particles, 0.1f,
            CTransform(CVector3(), CQuaternion::IDENTITY, c.scale));
        ExpectVector(particles[0].velocity, c.expectedVelocity, c.params);
        ExpectVector(particles[0].position, c.expectedPosition, c.params);
        ExpectVector(particles[0].windVelocity, CVector3(), c.params);
    }
}

TEST_F(ParticleModifiers, ForceIsDividedByMassAndScaled)
{
    std::vector<SParticle> particles(2, MakeParticle());
    particles[1].mass = 4.0f;
    // Velocity grows by force * scale * dt / mass. On z that is -2 * 3 * 0.5 = -3 for mass 1 and
    // -0.75 for mass 4.
    Run("*NAME FORCE *PARAMS { *FORCE_X 8 *FORCE_Z -2 }", particles, 0.5f,
        CTransform(CVector3(), CQuaternion::IDENTITY, CVector3(1, 1, 3)));
    ExpectVector(particles[0].velocity, CVector3(4, 0, -3), "mass 1");
    ExpectVector(particles[1].velocity, CVector3(1, 0, -0.75f), "mass 4");
}

TEST_F(ParticleModifiers, FadeOffGoesFromOpaqueToClearOverLife)
{
    // Alpha is (1 - age / life) * 256 held to 255, so a quarter of the life gives 0.75 * 256 =
    // 192. A life of 0 or less has to be caught before the division: 0.5 / -2 would make the
    // factor 1.25 and the particle opaque, where 0 is expected.
    struct SCase {
        float age;
        float life;
        std::uint32_t alpha;
    } cases[] = {
        {0.5f, 1.0f, 128},  {0.25f, 1.0f, 192}, {1.5f, 1.0f, 0}, {1.0f, 1.0f, 0},
        {0.0f, 1.0f, 255},  // born this step: opaque, not 256's low byte
        {-1.0f, 1.0f, 255}, // f above 1 is held at 1
        {0.0f, 0.0f, 0},    // no life: no 0 / 0
        {0.5f, -2.0f, 0},   // a negative life after jitter
    };
    std::vector<SParticle> particles;
    for (const SCase& c : cases) {
        SParticle p = MakeParticle();
        p.age = c.age;
        p.life = c.life;
        // The old alpha of 0x80 must be replaced, not multiplied in, and the three colour bytes
        // below it must survive.
        p.color = 0x80123456u;
        particles.push_back(p);
    }
    Run("*NAME FADE_OFF", particles, 0.0f);
    for (std::size_t i = 0; i < particles.size(); ++i) {
        EXPECT_EQ(particles[i].color >> 24, cases[i].alpha) << "age " << cases[i].age << " life " << cases[i].life;
        EXPECT_EQ(particles[i].color & 0xFFFFFFu, 0x123456u);
    }
}

TEST_F(ParticleModifiers, BlackHolePullsAndStopsTheCloseAndTheFast)
{
    // The pull is 26680 over the squared distance. At 100 units it adds 2.668 * 0.05 = 0.1334
    // towards the hole; at 10 units it would add 266.8 * 0.05 = 13.34, which is over the speed
    // limit of 10, so the velocity becomes zero. The first row is stopped by distance, as 0.3
    // squared is 0.09, below 0.1.
    struct SCase {
        CVector3 position;
        CVector3 velocity;
        CVector3 expected;
    } cases[] = {
        {{0.3f, 0, 0}, {1, 0, 0}, {0, 0, 0}},       // inside sqrt(0.1)
        {{100, 0, 0}, {0, 0, 0}, {-0.13340f, 0, 0}}, // 26680 / 10000 pull, dt 0.05
        {{10, 0, 0}, {0, 0, 0}, {0, 0, 0}},          // pulled past speed 10
        {{100, 0, 0}, {0, 11, 0}, {0, 0, 0}},        // already too fast
    };
    std::vector<SParticle> particles;
    for (const SCase& c : cases) {
        SParticle p = MakeParticle();
        p.position = c.position;
        p.velocity = c.velocity;
        particles.push_back(p);
    }
    Run("*NAME BLACK_HOLE *PARAMS { *RELATIVE_POS_X 0 }", particles, 0.05f);
    for (std::size_t i = 0; i < particles.size(); ++i)
        ExpectVector(particles[i].velocity, cases[i].expected, "black hole");
}

TEST_F(ParticleModifiers, MagicBoxWrapsOnlyOnAxesWithASize)
{
    // A size of 10 gives bounds of -5 and 5, and a particle moves by whole box lengths: 5.5 - 10 =
    // -4.5 and -27 + 30 = 3. One length would not bring the second particle back inside.
    std::vector<SParticle> particles(4, MakeParticle());
    particles[0].position = CVector3(5.5f, 3.0f, -2.0f);  // out on x: wraps; y and z have no size
    particles[1].position = CVector3(-27.0f, 0.0f, 0.0f); // two boxes and a bit out on the low side
    particles[2].position = CVector3(4.0f, 0.0f, 0.0f);   // inside
    particles[3].position = CVector3(0.0f, 1e6f, -1e6f);  // far out on the axes without size
    Run("*NAME MAGIC_BOX *PARAMS { *SIZE_X 10 }", particles, 0.0f);
    ExpectVector(particles[0].position, CVector3(-4.5f, 3.0f, -2.0f), "wrapped");
    ExpectVector(particles[1].position, CVector3(3.0f, 0.0f, 0.0f), "wrapped from below");
    ExpectVector(particles[2].position, CVector3(4.0f, 0.0f, 0.0f), "inside");
    // Compared exactly, because an axis without a size must not be touched at all; a wrap by a
    // length of 0 has no meaning.
    EXPECT_EQ(particles[3].position.y, 1e6f);
    EXPECT_EQ(particles[3].position.z, -1e6f);
    // The box follows the emitter: centre (100, 0, 0), bounds scaled, the
    // point taken into the emitter's frame and the wrap by the unscaled size.
    std::vector<SParticle> moved(1, MakeParticle());
    // In the emitter's frame x is (122 - 100) / 2 = 11, outside the scaled bound of 10. Two
    // unscaled lengths of 10 take it to -9, and scaling and moving back gives 100 - 18 = 82.
    moved[0].position = CVector3(122.0f, 0.0f, 0.0f);
    Run("*NAME MAGIC_BOX *PARAMS { *SIZE_X 10 *SIZE_Y 10 *SIZE_Z 10 }", moved, 0.0f,
        CTransform(CVector3(100, 0, 0), CQuaternion::IDENTITY, CVector3(2, 2, 2)));
    ExpectVector(moved[0].position, CVector3(82.0f, 0.0f, 0.0f), "scaled box");
}

TEST_F(ParticleModifiers, TextureAnimCountsCellsFromTheBaseCell)
{
    // The frame step is trunc(age * FPS), wrapped when looping or held at the last frame when not,
    // then added to FIRST_FRAME. In the third row trunc(2.4) = 2 joins the base cell 1 and first
    // frame 2 to make 5. In the last row 250 + 9 = 259 leaves 3 in 8 bits.
    struct SCase {
        const char* params;
        float age;
        std::uint8_t base;
        std::uint8_t expected;
    } cases[] = {
        {"*FIRST_FRAME 2 *NUM_FRAMES 4 *FPS 8", 0.6f, 0, 2},            // trunc(4.8) mod 4
        {"*FIRST_FRAME 2 *NUM_FRAMES 4 *FPS 8 *LOOP 0", 0.6f, 0, 5}, // held on the last
        {"*FIRST_FRAME 2 *NUM_FRAMES 4 *FPS 8", 0.3f, 1, 5},            // 1 + 2
        {"*NUM_FRAMES 0 *FPS 8", 3.0f, 0, 0},                            // no frames counts as one
        {"*NUM_FRAMES 0 *FPS 8 *LOOP 0", 3.0f, 0, 0},
        {"*FIRST_FRAME 250 *NUM_FRAMES 10 *FPS 1", 9.5f, 0, 3},          // kept to 8 bits
    };
    for (const SCase& c : cases) {
        std::vector<SParticle> particles(1, MakeParticle());
        particles[0].age = c.age;
        // The count starts from baseSubTexture while the result goes to subTexture. Counting from
        // the result would add the step again on every update.
        particles[0].baseSubTexture = c.base;
        Run(std::string("*NAME TEXTURE_ANIM *PARAMS { ") + c.params + " }", particles, 0.0f);
        EXPECT_EQ(particles[0].subTexture, c.expected) << c.params;
    }
}

TEST_F(ParticleModifiers, SnowOffsetsBetweenItsVectorsAndSizeIncGrows)
{
    std::vector<SParticle> particles(3, MakeParticle());
    for (std::uint16_t i = 0; i < 3; ++i) {
        particles[i].id = i;
        particles[i].age = 0.3f * i;
        // A leftover offset that must be overwritten. With equal minimum and maximum vectors the
        // noise has no range to act on, so every age and id gives the same drift.
        particles[i].offset = CVector3(9, 9, 9);
    }
    Run("*NAME SNOW *PARAMS { *MIN_VECTOR_X 2 *MAX_VECTOR_X 2 *MIN_VECTOR_Y -1 *MAX_VECTOR_Y -1 *MIN_VECTOR_Z 0 "
        "*MAX_VECTOR_Z 0 }",
        particles, 1.0f);
    for (const SParticle& p : particles)
        ExpectVector(p.offset, CVector3(2, -1, 0), "constant drift");
    Run("*NAME SNOW", particles, 1.0f);
    // The noise's three octaves stay within 1.3125 of 0; n is not clamped.
    for (const SParticle& p : particles) {
        EXPECT_GE(p.offset.x, -1.3125f);
        EXPECT_LE(p.offset.x, 1.3125f);
        EXPECT_EQ(p.offset.y, 0.0f);
    }
    // Size grows by increment * dt * scale: x is 1 + 1 * 0.5 * 2 = 2 and z is 1 - 2 * 0.5 = 0.
    Run("*NAME SIZE_INC *PARAMS { *SIZE_INC_X 1 *SIZE_INC_Z -2 }", particles, 0.5f,
        CTransform(CVector3(), CQuaternion::IDENTITY, CVector3(2, 1, 1)));
    ExpectVector(particles[0].size, CVector3(2, 1, 0), "size increase");
}

TEST_F(ParticleModifiers, RotationJitterIsFixedPerId)
{
    std::vector<SParticle> particles(3, MakeParticle());
    particles[0].id = 7;
    particles[1].id = 7;
    particles[2].id = 8;
    Run("*NAME ROTATION *PARAMS { *ANGULAR_VEL_Z 2 *ANGULAR_VEL_JITTER_X 1 *ANGULAR_VEL_JITTER_Z 1 }", particles, 0.5f);
    ExpectVector(particles[0].rotation, particles[1].rotation, "same id");
    EXPECT_NE(particles[0].rotation.x, particles[2].rotation.x);
    EXPECT_EQ(particles[0].rotation.y, 0.0f);
    // The jitter comes from a generator seeded with the id.
    CRandom random(7);
    const float jx = -1.0f + static_cast<float>(random.Next()) * 2.0f * 1.0f / 32767.0f;
    EXPECT_FLOAT_EQ(particles[0].rotation.x, jx * 0.5f);
}

TEST_F(ParticleModifiers, ColorRampInterpolatesStablySortedKeys)
{
    // The keys are listed out of order and sort to 0, 0.5, 0.5, 1. The two at 0.5 must keep their
    // listed order: green ends the first segment and clear blue starts the last. If they swapped,
    // x = 0.25 would blend red with clear blue instead of green. Half of 255 is cut to 0x7F.
    const std::string ramp = "*NAME COLOR_RAMP *PARAMS { *COLOR_RAMP { "
                             "{ *POS 1 *R 0 *G 0 *B 1 } { *POS 0 *R 1 *G 0 *B 0 } { *POS 0.5 *G 1 *R 0 *B 0 } "
                             "{ *POS 0.5 *R 0 *G 0 *B 1 *A 0 } } }";
    struct SCase {
        float x;
        std::uint32_t expected;
    } cases[] = {
        {0.0f, 0xFFFF0000u},  {0.25f, 0xFF7F7F00u}, // red to green
        {0.5f, 0x000000FFu},                        // two keys at 0.5: the later one, the empty segment skipped
        {0.75f, 0x7F0000FFu}, {1.0f, 0xFF0000FFu}, {3.0f, 0xFF0000FFu},
        {-0.5f, 0xFFFF0000u}, // below the first key the first segment extends (clamped when packed)
    };
    std::vector<SParticle> particles;
    for (const SCase& c : cases) {
        SParticle p = MakeParticle();
        // With a life of 2 the age is twice x, so a ramp read by age instead of age / life would
        // fail.
        p.age = c.x * 2.0f;
        p.life = 2.0f;
        particles.push_back(p);
    }
    Run(ramp, particles, 0.0f);
    for (std::size_t i = 0; i < particles.size(); ++i)
        EXPECT_EQ(particles[i].color, cases[i].expected) << "x " << cases[i].x;

    // One key: that colour everywhere; none: the particle keeps its colour.
    std::vector<SParticle> one(2, MakeParticle());
    one[1].age = 0.9f;
    // Components left out of a key default to 1, so only red is missing from the packed colour.
    Run("*NAME COLOR_RAMP *PARAMS { *COLOR_RAMP { { *POS 0.3 *R 0 } } }", one, 0.0f);
    EXPECT_EQ(one[0].color, 0xFF00FFFFu);
    EXPECT_EQ(one[1].color, 0xFF00FFFFu);
    std::vector<SParticle> none(1, MakeParticle());
    none[0].color = 0x12345678u;
    Run("*NAME COLOR_RAMP", none, 0.0f);
    EXPECT_EQ(none[0].color, 0x12345678u);
}

TEST_F(ParticleModifiers, SizeRampScalesByTheEmitterAndStartsWithTwoKeys)
{
    CSizeModifier fresh(&manager);
    ASSERT_EQ(fresh.ramp.keys.size(), 2u);
    CVector3 half;
    ASSERT_TRUE(fresh.Evaluate(0.5f, half));
    ExpectVector(half, CVector3(0.5f, 0.5f, 0.5f), "constructed ramp");

    std::vector<SParticle> particles(1, MakeParticle());
    particles[0].age = 0.5f;
    // The second key leaves out Y and Z, which count as 1. Halfway that gives x (2 + 4) / 2 = 3
    // and y (2 + 1) / 2 * 10 = 15.
    Run("*NAME SIZE *PARAMS { *SIZE_RAMP { { *POS 0 *X 2 *Y 2 *Z 2 } { *POS 1 *X 4 } } }", particles, 0.0f,
        CTransform(CVector3(), CQuaternion::IDENTITY, CVector3(1, 10, 1)));
    ExpectVector(particles[0].size, CVector3(3.0f, 15.0f, 1.5f), "ramp times scale");
    // A SIZE without SIZE_RAMP reads as an empty ramp and leaves sizes alone.
    particles[0].size = CVector3(7, 7, 7);
    // Reading the definition must drop the two keys the constructor put in, or the size would
    // change here.
    Run("*NAME SIZE", particles, 0.0f);
    ExpectVector(particles[0].size, CVector3(7, 7, 7), "empty ramp");
}

TEST_F(ParticleModifiers, RampEditingAddsRemovesAndSetsKeysByPosition)
{
    CColorRampModifier ramp(&manager);
    ramp.AddKey(1.0f);
    ramp.AddKey(0.0f);
    ramp.AddKey(0.0f);
    ASSERT_EQ(ramp.ramp.keys.size(), 3u);
    // AddKey keeps the keys in order of position, so the two at 0 now come before the one at 1.
    ramp.SetKeyValue(0.000005f, "R", 0.25f); // within tolerance of 0: the first such key
    ramp.SetKeyValue(0.5f, "G", 0.0f);       // no key there: nothing changes
    ramp.SetKeyValue(1.0f, "Q", 0.0f);       // no such component: the key keeps its value
    EXPECT_FLOAT_EQ(ramp.ramp.keys[0].color.r, 0.25f);
    EXPECT_FLOAT_EQ(ramp.ramp.keys[1].color.r, 1.0f);
    EXPECT_FLOAT_EQ(ramp.ramp.keys[2].color.g, 1.0f);
    ramp.RemoveKey(0.3f);
    EXPECT_EQ(ramp.ramp.keys.size(), 3u);
    // Only the first of the two keys at 0 goes, the one whose red was set to 0.25; the next check
    // finds the other's 1.
    ramp.RemoveKey(0.0f);
    ASSERT_EQ(ramp.ramp.keys.size(), 2u);
    EXPECT_FLOAT_EQ(ramp.ramp.keys[0].color.r, 1.0f);
    // Clearing also ends the loaded state. That differs from a COLOR_RAMP read from text without
    // keys, which Run requires to be loaded.
    ramp.Clear();
    EXPECT_TRUE(ramp.ramp.keys.empty());
    EXPECT_FALSE(ramp.IsLoaded());
}

TEST_F(ParticleModifiers, SetValueFollowsEachKeysType)
{
    CTextureAnimModifier anim(&manager);
    // An empty node makes ReadParams fill in the defaults, such as the 8 frames per second in the
    // first rows.
    anim.ReadParams(DefinitionBlock::CDefNodeRef());
    // The rows share one modifier, so each expectation carries over the earlier edits. NUM_FRAMES
    // is cut to an integer and held at 0 from below, because converting a negative float to
    // unsigned is undefined. LOOP is true only very close to 1: 0.999995 passes and 0.99 does not.
    struct SCase {
        const char* key;
        float value;
        std::uint32_t frames;
        bool loop;
        float fps;
    } cases[] = {
        {"NUM_FRAMES", 3.9f, 3, true, 8.0f},   {"NUM_FRAMES", -2.0f, 0, true, 8.0f},
        {"LOOP", 0.999995f, 0, true, 8.0f},    {"LOOP", 0.99f, 0, false, 8.0f},
        {"FPS", 2.5f, 0, false, 2.5f},         {"NOT_A_KEY", 1.0f, 0, false, 2.5f},
    };
    for (const SCase& c : cases) {
        anim.SetValue(c.key, c.value);
        EXPECT_EQ(anim.frameCount, c.frames) << c.key << " " << c.value;
        EXPECT_EQ(anim.loop, c.loop) << c.key << " " << c.value;
        EXPECT_EQ(anim.framesPerSecond, c.fps) << c.key << " " << c.value;
    }
}
