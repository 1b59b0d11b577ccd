// modelc's skeletons and skinned meshes: bones placed and turned under their
// parents, vertices written by their number of bones with the four ranges,
// weights normalised, mesh flags; materials with their keys and texture
// slots; bad descriptions fail with the line.

#include "tests/core/files/FilesTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using FilesTest::CScratch;

// Puts together a little-endian 32-bit value. The top byte is widened first because a byte of 0x80
// or more, shifted by 24 as an int, would run into the sign bit. There is no bounds check, so four
// bytes must exist from the offset on.
std::uint32_t U32(const FilesTest::Bytes& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

// Copies the bits instead of casting the pointer, which would break the aliasing rules and might
// read a misaligned address.
float F32(const FilesTest::Bytes& b, std::size_t at)
{
    const std::uint32_t bits = U32(b, at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The data offset of the nth resource of the tag.
std::size_t Data(const FilesTest::Bytes& file, const char* tag, int nth = 0)
{
    // Each resource is a 32-byte header, with its tag at 4 and its data size at 12, followed by
    // that many bytes of data, so the step is 32 plus the size. The count nth goes down only when
    // the tag matches, since && stops before it otherwise.
    for (std::size_t at = 0; at + 32 <= file.size(); at += 32 + U32(file, at + 12))
        if (std::memcmp(file.data() + at + 4, tag, 4) == 0 && nth-- == 0)
            return at + 32;
    // This failure does not stop the caller, which carries on with offset 0, so the checks after
    // it may fail too.
    ADD_FAILURE() << "no " << tag;
    return 0;
}

// Runs modelc on a description in a scratch folder. The tests then read the written model back by
// raw byte offsets, so a change to the record layout shows up here as wrong values.
class ModelCTest : public testing::Test {
protected:
    // The file names are fixed, so a later call in the same test overwrites the description and
    // the log. The log is handed back only when the caller passes a string for it.
    int Run(const std::string& description, std::string* log = nullptr)
    {
        scratch.Write("model.txt", description);
        const int status = TestSupport::RunTool("modelc",
                                                TestSupport::Quote(scratch.Path("model.txt")) + " " +
                                                    TestSupport::Quote(scratch.Path("model.mdl")),
                                                scratch.Path("log.txt"));
        if (log)
            *log = TestSupport::ReadFile(scratch.Path("log.txt"));
        return status;
    }
    CScratch scratch;
};

} // namespace

TEST_F(ModelCTest, SkinnedVerticesComeInInfluenceOrderWithTheirRanges)
{
    // The shapes come in the order two bones, one bone, four bones, so the tool has to reorder
    // them. The second weights line names its bone by index, the others by name. No shape has
    // three bones, which leaves one range empty.
    const std::string description = "node a -1 0 1 0\n"
                                    "node b 0 1 0 0 0 90 0\n"
                                    "node c 1 0 0 1\n"
                                    "node d 2 0 0 1\n"
                                    "mesh -1 skinned noshadow billboard\n"
                                    "weights a 3 b 1\n"
                                    "plane 1 1\n"
                                    "weights 0 1\n"
                                    "box 1 1 1\n"
                                    "weights a 1 b 1 c 1 d 1\n"
                                    "plane 1 1\n";
    std::string log;
    ASSERT_EQ(Run(description, &log), 0) << log;
    const FilesTest::Bytes file = scratch.Read("model.mdl");

    // Bones: c sits one unit from b, turned with b off b's +Z.
    const std::size_t model = Data(file, "MDEL");
    // Bone records are 160 bytes each and start 24 bytes into the data. The three floats at 108
    // are the position with the parents applied: b is offset by 1 0 0 from a, which is at 0 1 0,
    // so b is expected at 1 1 0.
    auto bindPosition = [&](int node, int axis) { return F32(file, model + 24 + 160 * node + 108 + 4 * axis); };
    EXPECT_FLOAT_EQ(bindPosition(1, 0), 1.0f);
    EXPECT_FLOAT_EQ(bindPosition(1, 1), 1.0f);
    // The first check asks that c is still one unit from b, the next that this unit lies wholly
    // along x. The sign is left open, so the direction of the turn is not pinned.
    const float dx = bindPosition(2, 0) - 1.0f, dz = bindPosition(2, 2);
    EXPECT_NEAR(dx * dx + dz * dz, 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(dx), 1.0f, 1e-5f); // turned a quarter about Y
    // The field at 148 is the parent's index: d names node 2, which is c.
    EXPECT_EQ(static_cast<std::int32_t>(U32(file, model + 24 + 160 * 3 + 148)), 2);

    const std::size_t mesh = Data(file, "MESH");
    // Equality, not a bit test, so a flag nobody asked for fails as well.
    EXPECT_EQ(U32(file, mesh + 4), 0x1u | 0x4u | 0x10u);
    // Start and count for one to four bones. The box gives 36 vertices and each plane 6, so the
    // ranges begin at 0, 36, 42 and 42. The empty one still has the start where its vertices would
    // go.
    const std::uint32_t ranges[4][2] = {{0, 36}, {36, 6}, {42, 0}, {42, 6}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(U32(file, mesh + 32 + 8 * k), ranges[k][0]) << k + 1 << " bones";
        EXPECT_EQ(U32(file, mesh + 36 + 8 * k), ranges[k][1]) << k + 1 << " bones";
    }
    const std::size_t vertices = Data(file, "VTXB");
    EXPECT_EQ(U32(file, vertices), 0x17Eu);
    ASSERT_EQ(U32(file, vertices + 4), 48u);
    // A vertex takes 76 bytes here, which the lambdas below use as their stride.
    EXPECT_EQ(U32(file, vertices + 8), 48u * 76u);
    const std::size_t first = vertices + 32;
    // The four weights are floats from byte 12 of a vertex, and the four bone indices are single
    // bytes from 28, right behind them.
    auto weight = [&](int vertex, int i) { return F32(file, first + 76 * vertex + 12 + 4 * i); };
    auto bone = [&](int vertex, int i) { return file[first + 76 * vertex + 28 + i]; };
    // Vertices 0, 36 and 42 are the first of their ranges. Weights 3 and 1 are divided by their
    // sum of 4 to give 0.75 and 0.25, and four equal weights give 0.25 each.
    EXPECT_FLOAT_EQ(weight(0, 0), 1.0f);
    EXPECT_EQ(bone(0, 0), 0);
    EXPECT_FLOAT_EQ(weight(36, 0), 0.75f);
    EXPECT_FLOAT_EQ(weight(36, 1), 0.25f);
    EXPECT_EQ(bone(36, 1), 1);
    EXPECT_FLOAT_EQ(weight(42, 3), 0.25f);
    EXPECT_EQ(bone(42, 3), 3);
    // The tangent frame is at right angles to the normal.
    const float n[3] = {F32(file, first + 32), F32(file, first + 36), F32(file, first + 40)};
    const float t[3] = {F32(file, first + 44), F32(file, first + 48), F32(file, first + 52)};
    EXPECT_NEAR(n[0] * t[0] + n[1] * t[1] + n[2] * t[2], 0.0f, 1e-6f);
    // Triangles still name the vertices they were made with: every index in range.
    const std::size_t indices = Data(file, "IDXB");
    // The indices are two bytes each, low byte first, after a 32-byte head.
    const std::uint32_t count = U32(file, indices + 8);
    for (std::uint32_t i = 0; i < count; ++i)
        ASSERT_LT(file[indices + 32 + 2 * i] | (file[indices + 33 + 2 * i] << 8), 48);
}

// The shaders read specular and gloss from the first parameter register's x
// and y, emissive from z, rim from w, and take the material's textures in
// slot-key order whatever order the description names them in.
TEST_F(ModelCTest, MaterialKeysReachTheirRecordFieldsAndSlotsComeInKeyOrder)
{
    // The metal line names its detail map before its normal map, so keeping the written order
    // would fail the slot checks. The mesh uses metal alone, yet all three materials must be in
    // the set.
    const std::string description =
        "material plain\n"
        "material metal Textures/A.tex detailmap Textures/D.tex specular 0.8 gloss 0.7 normalmap Textures/N.tex\n"
        "material glow emissive 2 rim 0.5 color 1 0 0 1 color2 0 1 0 0.25 reflection twosided type 10\n"
        "mesh\nusemtl metal\nbox 1 1 1\n";
    std::string log;
    ASSERT_EQ(Run(description, &log), 0) << log;
    const FilesTest::Bytes file = scratch.Read("model.mdl");
    const std::size_t set = Data(file, "MMAT");
    ASSERT_EQ(U32(file, set + 64), 3u);
    // Records are 144 bytes each, behind the count at 64. With three materials, record(3) is the
    // first byte after the last one, where the slot list begins.
    auto record = [&](int i) { return set + 68 + 144 * std::size_t(i); };

    // A material without keys is the neutral one: white, nothing shiny, no slots.
    EXPECT_EQ(U32(file, record(0) + 64), 0u);
    EXPECT_EQ(U32(file, record(0) + 76), 0u);
    EXPECT_EQ(U32(file, record(0) + 80), 0u);
    EXPECT_EQ(U32(file, record(0) + 96), 0u);
    EXPECT_EQ(U32(file, record(0) + 100), 0xFFFFFFFFu);
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(F32(file, record(0) + 108 + 4 * p), 0.0f) << p;

    // The material's slot keys combined into one mask; the same three values come back one by one
    // in the slot list below.
    EXPECT_EQ(U32(file, record(1) + 80), 0x1u | 0x2u | 0x20u);
    EXPECT_EQ(U32(file, record(1) + 92), 0u);
    EXPECT_EQ(U32(file, record(1) + 96), 3u);
    EXPECT_FLOAT_EQ(F32(file, record(1) + 108), 0.8f);
    EXPECT_FLOAT_EQ(F32(file, record(1) + 112), 0.7f);

    EXPECT_EQ(U32(file, record(2) + 64), 10u);
    EXPECT_EQ(U32(file, record(2) + 76), 0x1u | 0x2u | 0x4u | 0x8u);
    EXPECT_EQ(U32(file, record(2) + 96), 0u);
    // Colours are packed with alpha in the top byte, then red, green and blue, so 1 0 0 1 becomes
    // 0xFFFF0000. The second colour is masked to its lower 24 bits, as its alpha is checked as a
    // float further on.
    EXPECT_EQ(U32(file, record(2) + 100), 0xFFFF0000u);
    EXPECT_EQ(U32(file, record(2) + 104) & 0x00FFFFFFu, 0x0000FF00u);
    EXPECT_FLOAT_EQ(F32(file, record(2) + 116), 0.5f);  // rim
    EXPECT_FLOAT_EQ(F32(file, record(2) + 120), 0.25f); // second colour's alpha
    EXPECT_FLOAT_EQ(F32(file, record(2) + 124), 2.0f);  // emissive

    const std::size_t slots = record(3);
    ASSERT_EQ(U32(file, slots), 3u);
    const char* paths[] = {"Textures/A.tex", "Textures/N.tex", "Textures/D.tex"};
    const std::uint32_t keys[] = {0x1, 0x2, 0x20};
    for (int i = 0; i < 3; ++i) {
        // Slots are 92 bytes each, behind a four-byte count. The path comes first and has to end
        // in a zero byte, because it is compared as a C string.
        const std::size_t slot = slots + 4 + 92 * std::size_t(i);
        EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + slot), paths[i]);
        EXPECT_EQ(U32(file, slot + 68), 9u); // no animation
        EXPECT_EQ(U32(file, slot + 88), keys[i]);
    }
}

TEST_F(ModelCTest, BadSkeletonsAndSkinsFailWithTheirLine)
{
    struct SCase {
        const char* description;
        // A piece of text that must occur somewhere in the log, not the whole message.
        const char* says;
    };
    // In order: weights in a mesh that is not skinned, five influences, an unknown bone, weights
    // that sum to zero and so cannot be normalised, an unknown mesh word, a skinned mesh without a
    // skeleton, and two angles where three are needed.
    const SCase cases[] = {
        {"node a -1 0 0 0\nmesh\nweights a 1\nbox 1 1 1\n", "line 3"},
        {"node a -1 0 0 0\nmesh -1 skinned\nweights a 1 a 1 a 1 a 1 a 1\nbox 1 1 1\n", "four"},
        {"node a -1 0 0 0\nmesh -1 skinned\nweights z 1\nbox 1 1 1\n", "no bone z"},
        {"node a -1 0 0 0\nmesh -1 skinned\nweights a 0\nbox 1 1 1\n", "line 3"},
        {"node a -1 0 0 0\nmesh -1 skinny\nbox 1 1 1\n", "skinny"},
        {"mesh -1 skinned\nbox 1 1 1\n", "bones"},
        {"node a -1 0 0 0 90 0\nmesh\nbox 1 1 1\n", "three angles"},
    };
    for (const SCase& c : cases) {
        std::string log;
        // EXPECT rather than ASSERT, so one wrong case does not hide the rest.
        EXPECT_NE(Run(c.description, &log), 0) << c.description;
        EXPECT_NE(log.find(c.says), std::string::npos) << c.description << " said: " << log;
    }
}

TEST_F(ModelCTest, BadMaterialKeysFailWithTheKey)
{
    // Type 2 is refused although the test above gets 10 accepted, and color needs its fourth
    // number, the alpha. The last case has no name at all and expects the usage text.
    const char* const cases[][2] = {
        {"material m T.tex shiny 1\n", "unknown material key shiny"},
        {"material m specular\n", "specular"},
        {"material m gloss -1\n", "gloss"},
        {"material m color 1 1 1\n", "color"},
        {"material m normalmap\n", "normalmap"},
        {"material m type 2\n", "type"},
        {"material\n", "material NAME"},
    };
    for (const auto& c : cases) {
        std::string log;
        // A plain mesh follows the bad line, so the description does not fail merely for having
        // nothing to build.
        EXPECT_NE(Run(std::string(c[0]) + "mesh\nbox 1 1 1\n", &log), 0) << c[0];
        EXPECT_NE(log.find(c[1]), std::string::npos) << c[0] << " said: " << log;
    }
}
