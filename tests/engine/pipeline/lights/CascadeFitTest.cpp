// The directional cascades' fitting as plain numbers.

#include "engine/pipeline/lights/DirectionalLight.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// With near 1 and far 100 the expected numbers fit 100 to the power (i / 3)^p, where p is 0.5, or
// 0.4 for the low quality: 100^0.577 = 14.28 and 100^0.644 = 19.44.
TEST(CascadeFitTest, SplitDistancesFollowTheExponentOfTheQuality)
{
    struct SCase {
        bool low;
        float splits[3];
    };
    for (const SCase& c : {SCase{false, {14.28f, 42.95f, 100.0f}}, SCase{true, {19.44f, 50.18f, 100.0f}}})
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(Engine::CascadeSplitDistance(i + 1, 3, 1.0f, 100.0f, c.low), c.splits[i], 0.01f)
                << c.low << " " << i;
    // Index 0 is the near distance itself, whatever the far one is.
    EXPECT_FLOAT_EQ(Engine::CascadeSplitDistance(0, 3, 2.0f, 100.0f, false), 2.0f);
}

TEST(CascadeFitTest, AtlasRowsPlaceTheThreeCascadesInTheirCells)
{
    // Each row is scale x, scale y, offset x, offset y: the cascades take the top left, top right
    // and bottom left quarters of the atlas.
    const float expected[3][4] = {{0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f, 0.5f}};
    const CBoundingBox box(CVector3(-2.0f, -4.0f, 1.0f), CVector3(2.0f, 4.0f, 11.0f));
    for (std::uint32_t i = 0; i < 3; ++i) {
        float scale[4], offset[4], atlas[4];
        Engine::CascadeRows(box, 512.0f / 1024.0f, 512.0f / 1024.0f, i, scale, offset, atlas);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(atlas[k], expected[i][k]) << i << k;
        // The box's corners land on the cell's texture corners and depth range.
        EXPECT_NEAR(scale[0] * box.min.x + offset[0], 0.0f, 1e-6f);
        EXPECT_NEAR(scale[0] * box.max.x + offset[0], 1.0f, 1e-6f);
        // The y scale has to be negative: with y from -4 to 4 it is -1/8 and the offset 0.5, so y
        // = 4 gives 0.
        EXPECT_NEAR(scale[1] * box.max.y + offset[1], 0.0f, 1e-6f) << "v = 0 at the top";
        EXPECT_NEAR(scale[1] * box.min.y + offset[1], 1.0f, 1e-6f);
        EXPECT_NEAR(scale[2] * box.min.z + offset[2], 0.0f, 1e-6f);
        EXPECT_NEAR(scale[2] * box.max.z + offset[2], 1.0f, 1e-6f);
        EXPECT_EQ(scale[3], 1.0f);
        EXPECT_EQ(offset[3], 0.0f);
    }
}

TEST(CascadeFitTest, BoxesAreSquaredToTheSliceSnappedAndKeepTheirInnerPart)
{
    // A slice 2 wide and 4 high in light space, depth 5..9.
    CVector3 corners[8];
    // The bits of k pick the side on x, y and z: corner 5 is (1, -2, 9).
    for (int k = 0; k < 8; ++k)
        corners[k] = CVector3((k & 1) ? 1.0f : -1.0f, (k & 2) ? 2.0f : -2.0f, (k & 4) ? 9.0f : 5.0f);
    struct SCase {
        bool low;
        float zmin;
        float farZ;
        float expectedMinZ;
        float expectedMaxZ;
    };
    // The near end is the lesser of zmin and the slice's 5. The far end is the greater of farZ and
    // the slice's 9, but in low quality the slice's 9 alone.
    for (const SCase& c : {SCase{false, 3.0f, 20.0f, 3.0f, 20.0f}, SCase{true, 3.0f, 20.0f, 3.0f, 9.0f},
                           SCase{false, 7.0f, 8.0f, 5.0f, 9.0f}}) {
        const Engine::SCascadeBox fit = Engine::FitCascadeBox(corners, c.farZ, c.zmin, c.low, 3.0f, 64);
        EXPECT_FLOAT_EQ(fit.box.min.z, c.expectedMinZ);
        EXPECT_FLOAT_EQ(fit.box.max.z, c.expectedMaxZ);
        EXPECT_FLOAT_EQ(fit.padX, 2.0f) << "radius 3 against a half width of 1";
        EXPECT_FLOAT_EQ(fit.padY, 1.0f);
        // Both ends floored to whole texels of the squared 6 x 6 box.
        const float texel = 6.0f / 64.0f;
        // Here 3 / 0.09375 is exactly 32, so the snapped ends stay at -3 and 3.
        EXPECT_FLOAT_EQ(fit.box.min.x, std::floor(-3.0f / texel) * texel);
        EXPECT_FLOAT_EQ(fit.box.max.x, std::floor(3.0f / texel) * texel);
        EXPECT_NEAR(fit.box.max.x - fit.box.min.x, 6.0f, texel);
        EXPECT_FLOAT_EQ(fit.inner.min.x, fit.box.min.x + 2.0f);
        EXPECT_FLOAT_EQ(fit.inner.max.y, fit.box.max.y - 1.0f);
        EXPECT_FLOAT_EQ(fit.inner.min.z, fit.box.min.z);
    }
    // A slice wider than its radius is not grown.
    const Engine::SCascadeBox wide = Engine::FitCascadeBox(corners, 0.0f, 100.0f, true, 0.5f, 64);
    // Radius 0.5 is below the half widths 1 and 2, so the padding stops at 0 instead of going
    // negative.
    EXPECT_EQ(wide.padX, 0.0f);
    EXPECT_EQ(wide.padY, 0.0f);
}

} // namespace
