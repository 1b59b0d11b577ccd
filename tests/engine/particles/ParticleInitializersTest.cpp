/*
 * Builds particle initializers from definition text, applies them to single particles and compares
 * the fields with numbers worked out by hand. Many of these depend on the order of random draws,
 * so the fixture puts the global generator at seed 0 around each test. Run works on a copy of the
 * start particle and does not reseed, so a second Run carries on in the sequence. A test that
 * needs the beginning again calls SetSeed(0) itself.
 */
#include "core/math/Random.h"
#include "core/math/Transform.h"
#include "engine/particles/ParticleInitializers.h"
#include "tests/engine/particles/ParticleTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Engine;
using ParticleTest::MakeParticle;

namespace {

class ParticleInitializers : public ::testing::Test, public ParticleTest::CParticleFixture {
protected:
    void SetUp() override { GetGlobalRandom().SetSeed(0); }
    void TearDown() override { GetGlobalRandom().SetSeed(0); }

    // The start particle is copied, so one start can serve several runs. If the text makes no
    // initializer, the expectation fails and the copy comes back unchanged.
    SParticle Run(const std::string& text, const SParticle& start = MakeParticle(), const CTransform& t = CTransform::IDENTITY)
    {
        SParticle particle = start;
        auto initializer = Initializer(text);
        EXPECT_NE(initializer, nullptr) << text;
        if (initializer)
            initializer->Apply(t, &particle, 1, 0.0f);
        return particle;
    }
};

void ExpectVector(const CVector3& actual, const CVector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

} // namespace

// From state 0 the generator gives 38, 7719, 21238, 2437, 8855, 11797, 8365,
// 32285, 10450, 30612, 5853, 28100, ...; the values below were worked out
// from that sequence in single precision, outside the code under test.
TEST_F(ParticleInitializers, RandomDrawsVelocityRotationSizeMassLifeInOrder)
{
    SParticle start = MakeParticle();
    start.velocity = CVector3(10, 0, 0); // inherited: added to
    const SParticle p = Run("*NAME RANDOM *PARAMS { *VELOCITY_JITTER_X 1 *VELOCITY_JITTER_Y 2 *VELOCITY_JITTER_Z 4 "
                            "*ROTATION_JITTER_X 0.5 *SIZE_JITTER_X 0.25 *MASS_JITTER 0.5 *LIFE_JITTER 1 }",
                            start);
    // A draw n with jitter j becomes -j + n * 2j / 32767. For x, n = 38 and j = 1 give -1 + 76 /
    // 32767 = -0.99768, added to the inherited 10; y takes 7719 and z takes 21238.
    EXPECT_FLOAT_EQ(p.velocity.x, 10.0f - 0.9976806044578552f);
    EXPECT_FLOAT_EQ(p.velocity.y, -1.0577105283737183f);
    EXPECT_FLOAT_EQ(p.velocity.z, 1.1852169036865234f);
    EXPECT_FLOAT_EQ(p.rotation.x, -0.42562639713287354f);
    EXPECT_EQ(p.rotation.y, 0.0f); // a jitter of 0 still draws
    // The seventh draw, because rotation y and z have used up 8855 and 11797: 1 - 0.25 + 8365 *
    // 0.5 / 32767 = 0.87764.
    EXPECT_FLOAT_EQ(p.size.x, 0.8776436448097229f);
    EXPECT_FLOAT_EQ(p.size.y, 1.242645025253296f);  // SIZE_JITTER_Y defaults to _X
    EXPECT_FLOAT_EQ(p.size.z, 0.9094592332839966f);
    EXPECT_FLOAT_EQ(p.mass, 1.4342325925827026f);
    EXPECT_FLOAT_EQ(p.life, 0.3572496771812439f);
    EXPECT_EQ(GetGlobalRandom().Next(), 28100u) << "eleven draws";
}

TEST_F(ParticleInitializers, RandomSizesFollowTheFirstAxisAndTheEmitter)
{
    // A quarter turn about Y, which takes +X to -Z. The translation must show up in neither size
    // nor velocity.
    const CTransform turned(CVector3(5, 5, 5), CQuaternion(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)), CVector3(2, 3, 4));
    SParticle p = Run("*NAME RANDOM *PARAMS { *START_SIZE_X 2 *START_VELOCITY_X 1 }", MakeParticle(), turned);
    ExpectVector(p.size, CVector3(4, 6, 8), "sizes from START_SIZE_X, times the scale");
    ExpectVector(p.velocity, CVector3(0, 0, -2), "local velocity: scaled, then turned");
    p = Run("*NAME RANDOM *PARAMS { *START_VELOCITY_X 1 *VELOCITY_IN_LOCAL_SPACE 0 }", MakeParticle(), turned);
    ExpectVector(p.velocity, CVector3(2, 0, 0), "world velocity: scaled only");

    GetGlobalRandom().SetSeed(0);
    p = Run("*NAME RANDOM *PARAMS { *SIZE_JITTER_X 1 *LOCK_ASPECT 1 }");
    EXPECT_EQ(p.size.x, p.size.y);
    EXPECT_EQ(p.size.x, p.size.z);
    // A second generator with the same seed takes 3 + 3 + 1 + 1 + 1 = 9 steps. If the locked size
    // still drew three numbers, the global one would be two ahead and the next values would
    // differ.
    CRandom expected(0);
    for (int i = 0; i < 9; ++i) // velocity, rotation, one size, mass, life
        expected.Next();
    EXPECT_EQ(GetGlobalRandom().Next(), expected.Next()) << "one size draw only";
}

TEST_F(ParticleInitializers, ShapesDrawTheirCoordinatesInTheGivenOrder)
{
    // Z is drawn first, over half the size either way: -3 + 38 * 6 / 32767 = -2.99304. Then y gets
    // 7719 and x gets 21238.
    SParticle p = Run("*NAME CUBE *PARAMS { *CUBE_SIZE_X 2 *CUBE_SIZE_Y 4 *CUBE_SIZE_Z 6 }");
    ExpectVector(p.position, CVector3(0.29630422592163086f, -1.0577105283737183f, -2.993041753768921f), "z, y, x");

    GetGlobalRandom().SetSeed(0);
    // The first draw sets the angle: 38 / 32767 = 0.00116 radians, which is why z is so small
    // beside x (2.866 * 0.00116 = 0.0033).
    p = Run("*NAME CONE *PARAMS { *SMALL_RADIUS 1 *BIG_RADIUS 2 *HEIGHT 4 *MIN_ANG 0 *MAX_ANG 1 }");
    ExpectVector(p.position, CVector3(2.866025924682617f, 1.6804046630859375f, 0.0033237412571907043f), "angle, radius, height");

    p = Run("*NAME CONE *PARAMS { *HEIGHT 0 }");
    ExpectVector(p.position, CVector3(), "a cone of no height is its apex");

    for (int i = 0; i < 20; ++i) {
        p = Run("*NAME SPHERE *PARAMS { *SMALL_RADIUS 1 *BIG_RADIUS 1 }", MakeParticle(),
                CTransform(CVector3(3, 0, 0), CQuaternion::IDENTITY, CVector3(1, 1, 1)));
        EXPECT_NEAR((p.position - CVector3(3, 0, 0)).Length(), 1.0f, 1e-5f);
    }
    // A cube of size (2, 0, 0) is a line along the emitter's X axis.
    const CTransform turned(CVector3(), CQuaternion(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)), CVector3(1, 1, 1));
    // The quarter turn about Z lays the emitter's X axis along world Y, so only y may vary, by
    // half the size at most.
    for (int i = 0; i < 10; ++i) {
        p = Run("*NAME CUBE *PARAMS { *CUBE_SIZE_X 2 }", MakeParticle(), turned);
        EXPECT_NEAR(p.position.x, 0.0f, 1e-6f);
        EXPECT_LE(std::fabs(p.position.y), 1.0f);
        EXPECT_NEAR(p.position.z, 0.0f, 1e-6f);
    }
}

TEST_F(ParticleInitializers, CircleLiesInTheTurnedPlane)
{
    for (int i = 0; i < 10; ++i) {
        const SParticle flat = Run("*NAME CIRCLE *PARAMS { *SMALL_RADIUS 2 *BIG_RADIUS 2 }");
        EXPECT_NEAR(flat.position.y, 0.0f, 1e-6f);
        EXPECT_NEAR(std::hypot(flat.position.x, flat.position.z), 2.0f, 1e-5f);
        const SParticle upright = Run("*NAME CIRCLE *PARAMS { *SMALL_RADIUS 2 *BIG_RADIUS 2 *RELATIVE_ROT_X 90 }");
        EXPECT_NEAR(upright.position.z, 0.0f, 1e-5f);
        EXPECT_NEAR(std::hypot(upright.position.x, upright.position.y), 2.0f, 1e-5f);
    }
    // Edited, the angle is in radians about the named axis.
    auto circle = Initializer("*NAME CIRCLE *PARAMS { *SMALL_RADIUS 2 *BIG_RADIUS 2 }");
    circle->SetValue("RELATIVE_ROT_X", 1.5707964f);
    SParticle p = MakeParticle();
    circle->Apply(CTransform::IDENTITY, &p, 1, 0.0f);
    EXPECT_NEAR(p.position.z, 0.0f, 1e-5f);
}

TEST_F(ParticleInitializers, ExplosionReplacesTheVelocityAwayFromTheCentre)
{
    SParticle start = MakeParticle();
    start.position = CVector3(3, 4, 0);
    start.velocity = CVector3(100, 100, 100);
    start.mass = 2.0f;
    // The offset is scaled by 10 / (5.001 * 2), about 0.9998: distance 5 plus 0.001, times the
    // mass. The starting velocity must be gone, not added to.
    const SParticle p = Run("*NAME EXPLOSION *PARAMS { *SCALE 10 }", start);
    ExpectVector(p.velocity, CVector3(3, 4, 0) * (10.0f / (5.001f * 2.0f)), "away from the centre");
    start.position = CVector3(1, 1, 1);
    // Offset and distance are both 0 here. Dividing by the bare distance would give NaN, which
    // EXPECT_NEAR rejects.
    const SParticle centred = Run("*NAME EXPLOSION *PARAMS { *RELATIVE_POS_X 1 *RELATIVE_POS_Y 1 *RELATIVE_POS_Z 1 }", start);
    ExpectVector(centred.velocity, CVector3(), "at the centre");
    EXPECT_EQ(GetGlobalRandom().Next(), 38u) << "no draws";
}

TEST_F(ParticleInitializers, SubTexturesAndFlipsDrawCellThenHorizontalThenVertical)
{
    // The rows must run in this order from seed 0, because each particle takes the next three
    // numbers. Row 0 gets 38, 7719 and 21238: cell 2 + 38 % 3 = 4, odd sets the horizontal bit
    // 0x1, even leaves the vertical bit 0x2 clear. Row 1 gets 2437, 8855 and 11797: cell 3 and
    // both bits.
    struct SCase {
        std::uint16_t id;
        std::uint8_t cell;
        std::uint32_t flags;
    } recorded[] = {{0, 4, 0x1}, {1, 3, 0x3}, {2, 3, 0x1}, {3, 2, 0x1}};
    auto random = Initializer("*NAME RANDOM_SUBTEXTURE *PARAMS { *FIRST_SUB_TEXTURE 2 *NUM_SUB_TEXTURES 3 "
                              "*FLIP_MODE_X RANDOM *FLIP_MODE_Y RANDOM }");
    for (const SCase& c : recorded) {
        SParticle p = MakeParticle();
        p.id = c.id;
        random->Apply(CTransform::IDENTITY, &p, 1, 0.0f);
        EXPECT_EQ(p.subTexture, c.cell) << c.id;
        EXPECT_EQ(p.baseSubTexture, c.cell) << c.id;
        EXPECT_EQ(p.flags, c.flags) << c.id;
    }
    // A cell count of 0 must not end in a modulo by zero. Mode names are case sensitive, so "flip"
    // counts as no flip.
    auto alternate = Initializer("*NAME RANDOM_SUBTEXTURE *PARAMS { *FIRST_SUB_TEXTURE 2 *NUM_SUB_TEXTURES 0 "
                                 "*FLIP_MODE_X ALTERNATE *FLIP_MODE_Y flip }");
    for (std::uint16_t id = 0; id < 6; ++id) {
        SParticle p = MakeParticle();
        p.id = id;
        alternate->Apply(CTransform::IDENTITY, &p, 1, 0.0f);
        EXPECT_EQ(p.subTexture, 2) << "no cells: always the first";
        EXPECT_EQ(p.flags, id % 2 == 0 ? 0x1u : 0x0u) << "unlisted vertical mode: none";
    }
    alternate->SetText("FLIP_MODE_Y", "FLIP");
    alternate->SetValue("NUM_SUB_TEXTURES", 1.6f); // rounded: two cells
    auto* sub = static_cast<CRandomSubTextureInitializer*>(alternate.get());
    EXPECT_EQ(sub->lastCell, 3);
    EXPECT_EQ(sub->flipModeY, FLIP_MODE_FLIP);
}

TEST_F(ParticleInitializers, ColourAndFacingBits)
{
    const SParticle colour = Run("*NAME RANDOM_COLOR *PARAMS { *START_COLOR_R 0.5 *COLOR_JITTER_R 0 *COLOR_JITTER_G 0 "
                                 "*COLOR_JITTER_B 0.5 *START_COLOR_B 0 *COLOR_JITTER_A 0 }");
    // Blue: 0 + u(-0.5, 0.5) from the third draw, 21238.
    const float blue = -0.5f + 21238.0f * 1.0f * (1.0f / 32767.0f);
    // Conversion truncates: 0.5 * 255 = 127.5 packs as 127, and blue is 0.14815 * 255 = 37.8, so
    // 37. Red and green draw even with a jitter of 0, which puts blue on the third number.
    EXPECT_EQ(colour.color, PackARGB(127, 255, static_cast<std::uint32_t>(blue * 255.0f), 255));
    // Turning an axis off sets a bit, 0x04 for X and 0x08 for Y; vertical adds 0x40 and velocity
    // 0x20. The third row is therefore 0x10 + 0x08 + 0x40 = 0x58.
    struct SCase {
        const char* params;
        std::uint32_t bits;
    } cases[] = {{"", 0x10},
                 {"*FACING_X 0", 0x14},
                 {"*FACING_Y 0 *FACING_VERTICAL 1", 0x58},
                 {"*FACING_VELOCITY 1", 0x30}};
    for (const SCase& c : cases) {
        SParticle start = MakeParticle();
        start.flags = 0x10; // bits are only ever added
        EXPECT_EQ(Run(std::string("*NAME FACING *PARAMS { ") + c.params + " }", start).flags, c.bits) << c.params;
    }
}
