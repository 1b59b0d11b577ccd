// The map path: how many stamps lie between the end points and where, the
// drop shadow, the repeatable jitter, the stamp picture and the step
// distance read as at least one unit.

#include "engine/device/TextureFormat.h"
#include "engine/resources/TextureManager.h"
#include "gui/hud/MapPath.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using GUI::CMapPath;
using GUI::SMapPathStamp;

namespace {

class MapPathTest : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        const std::vector<std::uint32_t> pixels(20 * 10, 0xffffffffu);
        ASSERT_TRUE(manager.Init());
        dot = textures->CreateTextureFromData("Test/Dot", pixels.data(), 20, 10, Engine::TEXFMT_A8R8G8B8);
        ASSERT_NE(dot, -1);
    }
    // Runs even when SetUp stopped at a failed assertion, so both the path and the texture may be
    // missing; -1 stands for no texture. The path goes before the picture it may be using.
    void TearDown() override
    {
        if (path)
            path->Release();
        if (dot != -1)
            textures->Release(dot);
        ManagerFixture::TearDown();
    }
    // Releases the former path first, so a test can build several in a row and must drop older
    // pointers. A control of another kind is released and gives null.
    CMapPath* Build(const std::string& keys)
    {
        if (path)
            path->Release();
        GUI::CControl* control = GUITest::BuildTree(manager, "*TYPE \"MAP_PATH\" *NAME \"Path\" " + keys + "\n");
        path = dynamic_cast<CMapPath*>(control);
        if (!path && control)
            control->Release();
        return path;
    }

    std::int32_t dot = -1;
    CMapPath* path = nullptr;
};

} // namespace

TEST_F(MapPathTest, StampsAreSpacedEvenlyBetweenTheInsetEndPoints)
{
    struct SCase {
        const char* keys;
        CVector2 end;
        float margin;
        std::vector<float> xs;
    };
    // The inset segment is cut into equal parts with a stamp in the middle of each. A length of
    // 100 at step 32 gives three parts of 33.3, so centres at 16.7, 50 and 83.3. A length of 20
    // with margin 5 leaves 10 units, less than a step, and still gets one stamp at 10.
    const SCase cases[] = {
        {"*STEP_DIST 32", {100, 0}, 0, {100.0f / 6, 50, 500.0f / 6}},
        // A step of 0 is read as 1: one stamp a unit.
        {"*STEP_DIST 0", {4, 0}, 0, {0.5f, 1.5f, 2.5f, 3.5f}},
        {"*STEP_DIST -3", {3, 0}, 0, {0.5f, 1.5f, 2.5f}},
        // A margin past the middle still leaves one stamp between the inset points.
        {"*STEP_DIST 32", {100, 0}, 60, {50}},
        {"*STEP_DIST 32", {20, 0}, 5, {10}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_NE(Build(c.keys), nullptr);
        EXPECT_GE(path->GetStepDistance(), 1.0f);
        path->SetEndpoints(CVector2(0, 0), c.end, c.margin);
        const std::vector<SMapPathStamp> stamps = path->ComputeStamps(false);
        ASSERT_EQ(stamps.size(), c.xs.size());
        for (std::size_t i = 0; i < stamps.size(); ++i) {
            // The jitter moves a centre by up to a tenth of the default dot size of 16, so 1.6
            // units either way on each axis. The small extra allows for float rounding.
            EXPECT_NEAR(stamps[i].centre.x, c.xs[i], 0.1f * 16.0f + 1e-4f) << i;
            EXPECT_NEAR(stamps[i].centre.y, 0.0f, 0.1f * 16.0f + 1e-4f) << i;
            // The width varies between half and 1.1 times the dot size, 8 to 17.6 units, and the
            // height is 0.7 of whatever width was drawn.
            EXPECT_GE(stamps[i].size.x, 16.0f * 0.5f - 1e-4f);
            EXPECT_LE(stamps[i].size.x, 16.0f * 1.1f + 1e-4f);
            EXPECT_FLOAT_EQ(stamps[i].size.y, stamps[i].size.x * 0.7f);
        }
    }
}

TEST_F(MapPathTest, EqualOrBrokenEndPointsDrawNothing)
{
    ASSERT_NE(Build(""), nullptr);
    // A segment without length has no direction to lay stamps along. NaN and infinite ends give an
    // empty result as well, so no broken position reaches the drawing.
    path->SetEndpoints(CVector2(5, 5), CVector2(5, 5), 0);
    EXPECT_TRUE(path->ComputeStamps(false).empty());
    path->SetEndpoints(CVector2(0, 0), CVector2(NAN, 0), 0);
    EXPECT_TRUE(path->ComputeStamps(false).empty());
    path->SetEndpoints(CVector2(0, 0), CVector2(INFINITY, 0), 0);
    EXPECT_TRUE(path->ComputeStamps(false).empty());
    // Far apart, the count stops at its bound.
    path->SetEndpoints(CVector2(0, 0), CVector2(1e15f, 0), 0);
    EXPECT_EQ(path->ComputeStamps(false).size(), CMapPath::kMaxStamps);
}

TEST_F(MapPathTest, TheShadowIsABlackCopyEightUnitsLowerInTheTurnedFrame)
{
    // Unequal scales and a quarter turn make a mix-up of axes, or a wrong order of scaling and
    // turning, visible in the numbers below.
    ASSERT_NE(Build("*POS_X 200 *POS_Y 100 *ROT 90 *SCALE_X 2 *SCALE_Y 3 *COLOR_R 0.5 *COLOR_A 0.8"), nullptr);
    // The stamps are computed without any update having run, so the interpolated placement is
    // snapped first.
    path->SnapInterpolation();
    path->SetEndpoints(CVector2(0, 0), CVector2(100, 0), 0);
    const std::vector<SMapPathStamp> normal = path->ComputeStamps(false);
    const std::vector<SMapPathStamp> shadow = path->ComputeStamps(true);
    ASSERT_EQ(normal.size(), 3u);
    ASSERT_EQ(shadow.size(), normal.size());
    for (std::size_t i = 0; i < normal.size(); ++i) {
        SCOPED_TRACE(i);
        // Turned a quarter: local y runs along -x, scaled by 3.
        EXPECT_NEAR(shadow[i].centre.x - normal[i].centre.x, -24.0f, 1e-3f);
        // The drop of 8 local units times the y scale of 3 makes the 24 above, and after the turn
        // none of it is left on y.
        EXPECT_NEAR(shadow[i].centre.y - normal[i].centre.y, 0.0f, 1e-3f);
        EXPECT_FLOAT_EQ(shadow[i].size.x, normal[i].size.x);
        EXPECT_FLOAT_EQ(shadow[i].textureRotation, normal[i].textureRotation);
        EXPECT_EQ(shadow[i].colour.r, 0.0f);
        EXPECT_EQ(shadow[i].colour.g, 0.0f);
        EXPECT_FLOAT_EQ(shadow[i].colour.a, normal[i].colour.a);
        // Red and alpha of a stamp are scaled by the same factor, so their ratio stays that of the
        // control's colour whatever alpha the stamp itself gets.
        EXPECT_FLOAT_EQ(normal[i].colour.r / normal[i].colour.a, 0.5f / 0.8f);
        EXPECT_NEAR(normal[i].centre.x, 200.0f, 3.0f * 1.6f + 1e-3f);
    }
    // The middle stamp lies at local x 50, which the turn and the x scale of 2 carry to 100 units
    // down from y 100. The jitter of 1.6 doubles along with it.
    EXPECT_NEAR(normal[1].centre.y, 100.0f + 2.0f * 50.0f, 2.0f * 1.6f + 1e-3f);

    // The same stamps in every frame.
    const std::vector<SMapPathStamp> again = path->ComputeStamps(false);
    for (std::size_t i = 0; i < normal.size(); ++i) {
        // Compared exactly: the jitter has to repeat to the bit, or the path would flicker from
        // frame to frame.
        EXPECT_EQ(again[i].centre.x, normal[i].centre.x);
        EXPECT_EQ(again[i].textureRotation, normal[i].textureRotation);
    }
}

TEST_F(MapPathTest, ThePictureSetsTheDotSizeAndTheSizeFollowsTheSegment)
{
    ASSERT_NE(Build("*BITMAP \"Test/Dot\" *SHADOW 0"), nullptr);
    EXPECT_EQ(path->GetTexture(), dot);
    EXPECT_FLOAT_EQ(path->GetDotSize(), 20.0f);
    EXPECT_FALSE(path->HasShadow());
    EXPECT_FLOAT_EQ(path->GetStepDistance(), 32.0f);
    // The size is the extent of the segment plus one dot: 60 + 20 wide and 40 + 20 high. The
    // direction does not matter, since y runs from 40 down to 0.
    path->SetEndpoints(CVector2(10, 40), CVector2(70, 0), 0);
    EXPECT_FLOAT_EQ(path->GetSize().x, 80.0f);
    EXPECT_FLOAT_EQ(path->GetSize().y, 60.0f);

    // A size given in the layout stays as it is, even after the end points are set. Without a
    // picture the dot falls back to 16 units.
    ASSERT_NE(Build("*SIZE_X 5 *SIZE_Y 7"), nullptr);
    EXPECT_EQ(path->GetTexture(), -1);
    EXPECT_FLOAT_EQ(path->GetDotSize(), 16.0f);
    EXPECT_TRUE(path->HasShadow());
    path->SetEndpoints(CVector2(10, 40), CVector2(70, 0), 0);
    EXPECT_FLOAT_EQ(path->GetSize().x, 5.0f);
    EXPECT_FLOAT_EQ(path->GetSize().y, 7.0f);
}
