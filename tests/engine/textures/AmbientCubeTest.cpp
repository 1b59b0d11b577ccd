/*
 * Checks the filtering of a cube map into small ambient cube faces, and the packing of a noise
 * texture. Build hands six source faces and a seeded generator to BuildAmbientCubeFaces and
 * receives one block of texels per face. The tests light whole faces or halves of them and compare
 * texels, which pins down the tone curve, the face order, the texel directions and the dependence
 * on the seed without needing exact sample positions.
 */
#include "core/math/Random.h"
#include "engine/device/Texture.h"
#include "engine/resources/TextureManager.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace Engine;

namespace {

constexpr std::uint32_t kFaceSize = 8;
constexpr std::uint32_t kTexels = kAmbientCubeSize * kAmbientCubeSize;
using Faces = std::array<std::vector<std::uint32_t>, kCubeFaceCount>;
using Output = std::uint32_t[kCubeFaceCount][kTexels];

Faces SolidFaces(std::uint32_t argb)
{
    Faces faces;
    for (auto& face : faces)
        face.assign(kFaceSize * kFaceSize, argb);
    return faces;
}

void Build(const Faces& faces, Output& out, std::uint32_t seed = 0)
{
    const void* pointers[kCubeFaceCount];
    for (std::uint32_t face = 0; face < kCubeFaceCount; ++face)
        pointers[face] = faces[face].data();
    CRandom random(seed);
    ASSERT_TRUE(BuildAmbientCubeFaces(pointers, kFaceSize, out, random));
}

std::uint32_t Red(std::uint32_t argb) { return (argb >> 16) & 0xFF; }
std::uint32_t At(const Output& out, std::uint32_t face, std::uint32_t x, std::uint32_t y)
{
    return out[face][y * kAmbientCubeSize + x];
}

} // namespace

TEST(AmbientCube, AUniformCubeGivesTheToneCurveOfItsColour)
{
    // Grey 128: m = 128/255, c = 1.5 (m^2 + m/2) = 0.7544, grey stays grey; alpha 1 becomes 2.25, clamped.
    static Output out;
    Build(SolidFaces(0xFF808080), out);
    // With one colour everywhere the sample directions make no difference, so texels can be
    // compared exactly. 0.7544 * 255 = 192.4 is cut to 192 = 0xC0.
    for (std::uint32_t face = 0; face < kCubeFaceCount; ++face)
        for (std::uint32_t i = 0; i < kTexels; ++i)
            ASSERT_EQ(out[face][i], 0xFFC0C0C0u) << face << " " << i;

    // Pure red: r = 2.25 pulled a third towards l = 0.673, g and b pulled up to 0.222.
    Build(SolidFaces(0x00FF0000), out);
    // Red stays above 1 after the pull and clamps to 0xFF; 0.222 * 255 = 56.6 is cut to 56 = 0x38.
    // Alpha 0 ends as 0x54 = 84, the whole part of 0.33 * 255.
    EXPECT_EQ(out[0][0], 0x54FF3838u);
}

TEST(AmbientCube, EachFaceSeesMostOfItsOwnSource)
{
    static Output out;
    for (std::uint32_t lit = 0; lit < kCubeFaceCount; ++lit) {
        Faces faces = SolidFaces(0xFF000000);
        faces[lit].assign(kFaceSize * kFaceSize, 0xFFFFFFFF);
        Build(faces, out);
        // The lit face's centre is the brightest centre; the opposite face sees nothing of it.
        const std::uint32_t opposite = lit ^ 1u;
        for (std::uint32_t face = 0; face < kCubeFaceCount; ++face) {
            if (face != lit) {
                EXPECT_GT(Red(At(out, lit, 8, 8)), Red(At(out, face, 8, 8))) << lit << " vs " << face;
            }
        }
        EXPECT_EQ(Red(At(out, opposite, 8, 8)), 0u) << lit;
    }
}

TEST(AmbientCube, FaceCoordinatesRunLeftToRightAndTopToBottom)
{
    static Output out;
    for (std::uint32_t face = 0; face < kCubeFaceCount; ++face) {
        // Left half of one face lit: its left texels are brighter than its right ones.
        Faces left = SolidFaces(0xFF000000);
        for (std::uint32_t y = 0; y < kFaceSize; ++y)
            for (std::uint32_t x = 0; x < kFaceSize / 2; ++x)
                left[face][y * kFaceSize + x] = 0xFFFFFFFF;
        Build(left, out);
        EXPECT_GT(Red(At(out, face, 3, 8)), Red(At(out, face, 12, 8))) << face;

        Faces top = SolidFaces(0xFF000000);
        // Rows are stored top first, so the first 32 of the 64 texels are rows 0 to 3.
        for (std::uint32_t i = 0; i < kFaceSize * kFaceSize / 2; ++i)
            top[face][i] = 0xFFFFFFFF;
        Build(top, out);
        EXPECT_GT(Red(At(out, face, 8, 3)), Red(At(out, face, 8, 12))) << face;
    }
}

TEST(AmbientCube, DrawsFromTheGivenGenerator)
{
    static Output first, again, other;
    Faces faces = SolidFaces(0xFF000000);
    // One coloured face among black ones makes the result depend on where the samples fall; with a
    // uniform cube the seeds could not be told apart.
    faces[2].assign(kFaceSize * kFaceSize, 0xFF20A0FF);
    Build(faces, first, 7);
    Build(faces, again, 7);
    Build(faces, other, 8);
    EXPECT_EQ(std::vector<std::uint32_t>(&first[0][0], &first[0][0] + 6 * kTexels),
              std::vector<std::uint32_t>(&again[0][0], &again[0][0] + 6 * kTexels));
    EXPECT_NE(std::vector<std::uint32_t>(&first[0][0], &first[0][0] + 6 * kTexels),
              std::vector<std::uint32_t>(&other[0][0], &other[0][0] + 6 * kTexels));

    const void* missing[kCubeFaceCount] = {faces[0].data(), nullptr, faces[2].data(),
                                           faces[3].data(), faces[4].data(), faces[5].data()};
    CRandom random(0);
    // A single null face pointer makes the build refuse the cube.
    EXPECT_FALSE(BuildAmbientCubeFaces(missing, kFaceSize, first, random));
}

TEST(NoiseTexture, RotationsArePackedTheSameEveryTime)
{
    std::uint32_t texels[16], again[16];
    BuildNoiseTexels(texels);
    BuildNoiseTexels(again);
    bool allEqual = true;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t a = texels[i] >> 24, r = (texels[i] >> 16) & 0xFF, g = (texels[i] >> 8) & 0xFF,
                            b = texels[i] & 0xFF;
        EXPECT_EQ(r, a) << i;
        // Green holds x and blue holds -x, both mapped from -1..1 to 0..255 and cut to a whole
        // number. The exact values add up to 255, so cutting loses at most one: 14.8 and 240.2
        // become 14 + 240 = 254.
        EXPECT_TRUE(g + b == 254 || g + b == 255) << i << ": " << g << " + " << b;
        EXPECT_EQ(texels[i], again[i]);
        allEqual = allEqual && texels[i] == texels[0];
    }
    EXPECT_FALSE(allEqual);
    // The first draws of the generator from 0 are 38 and 7719: (x, y) = (-0.9977, -0.5289),
    // the unit vector (-0.8836, -0.4684) packed as red = alpha = 0x43, green 0x0E, blue 0xF0.
    EXPECT_EQ(texels[0], 0x43430EF0u);
}
