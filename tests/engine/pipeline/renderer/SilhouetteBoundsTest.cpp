// The silhouettes' screen bounds and the regions the outline pass draws in.

#include "engine/pipeline/renderer/SilhouetteBounds.h"
#include "tests/engine/pipeline/RenderListTestUtil.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// The expected pixels below all follow from this size: -1..1 spans 256 pixels across and 144 down,
// with the centre at (128, 72).
constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 144;

// x / z and y / z as the screen's -1..1: the camera at the origin looking along z.
CMatrix44 Perspective()
{
    // The last row copies z into w, which gives the division by z. The point (0.5, 0.5, 2) becomes
    // (0.25, 0.25), that is x 128 + 32 = 160 and y 72 - 18 = 54, as y runs down the screen.
    return {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
}

// A renderable whose silhouette draws at a scale about its origin.
class CScaledRenderable : public RenderListTest::CFakeRenderable {
public:
    CScaledRenderable() : CFakeRenderable("scaled", nullptr) {}
    // The scale is applied just when the caller asks for the silhouette's transform. Bounds taken
    // from the ordinary transform would therefore be too small in the scaled case.
    void GetInstanceTransform(std::uint32_t, const CMatrix44&, CMatrix44& world, CMatrix44&, bool silhouette) override
    {
        world = transform;
        if (silhouette)
            world.ScaleAxes(CVector3(scale, scale, scale));
    }
    float scale = 1.0f;
};

// Shared edges count as inside, so a rectangle contains itself.
bool Contains(const SScreenRect& outer, const SScreenRect& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

} // namespace

TEST(SilhouetteBoundsTest, BoundsCoverWhatTheSilhouettesMayDraw)
{
    // The fields are initialised as top, left, bottom, right, so {54, 96, 90, 160} is y 54..90 and
    // x 96..160.
    const SScreenRect whole{0, 0, kHeight, kWidth};
    const SScreenRect none{};
    // The centred box (-0.5, -0.5, 2)..(0.5, 0.5, 3) projects to x 96..160, y 54..90.
    const CBoundingBox centred(CVector3(-0.5f, -0.5f, 2.0f), CVector3(0.5f, 0.5f, 3.0f));
    // The result may be padded, so it is held between two rectangles: atLeast is the exact
    // projection and atMost the largest accepted. A box that crosses the camera plane has no
    // usable projection, and one that is missing says nothing, so both must give the whole screen.
    const struct {
        const char* name;
        CBoundingBox box;
        float scale;
        SScreenRect atLeast;
        SScreenRect atMost;
    } cases[] = {
        {"centred", centred, 1.0f, {54, 96, 90, 160}, {40, 80, 104, 176}},
        // Twice the size about (0, 0, 2.5): x -1..1 from z 1.5, 43..213 by 24..120.
        {"silhouette scale", centred, 2.0f, {24, 43, 120, 213}, {0, 5, kHeight, 251}},
        {"across the left edge", CBoundingBox(CVector3(-5.0f, -0.5f, 2.0f), CVector3(0.0f, 0.5f, 3.0f)), 1.0f,
         {54, 0, 90, 128}, {40, 0, 104, 170}},
        {"off the right", CBoundingBox(CVector3(8.0f, -0.5f, 2.0f), CVector3(9.0f, 0.5f, 3.0f)), 1.0f, none, none},
        {"through the camera plane", CBoundingBox(CVector3(-0.5f, -0.5f, -1.0f), CVector3(0.5f, 0.5f, 3.0f)), 1.0f,
         whole, whole},
        {"no box", CBoundingBox(), 1.0f, whole, whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CScaledRenderable renderable;
        renderable.box = c.box;
        renderable.scale = c.scale;
        // Puts the renderable's origin at the centre of its box, so the silhouette scale grows the
        // box evenly on both sides.
        renderable.transform = CMatrix44::MakeTranslation(c.box.GetCenter());
        SRenderList list;
        list.Elements.push_back(RenderListTest::MakeElem(&renderable, 9));
        const SScreenRect bounds = GetSilhouetteScreenBounds(list, Perspective(), CMatrix44(), kWidth, kHeight);
        // An empty rectangle is tested for emptiness alone, since its coordinates carry no meaning
        // to compare.
        if (IsEmptyRect(c.atMost)) {
            EXPECT_TRUE(IsEmptyRect(bounds));
            continue;
        }
        EXPECT_TRUE(Contains(bounds, c.atLeast));
        EXPECT_TRUE(Contains(c.atMost, bounds));
        list.Clear();
    }
    // With no elements there is nothing to outline, which must give empty bounds and not the whole
    // screen.
    EXPECT_TRUE(IsEmptyRect(GetSilhouetteScreenBounds(SRenderList(), Perspective(), CMatrix44(), kWidth, kHeight)));
}

TEST(SilhouetteBoundsTest, RegionsGrowByTheBlurAndStayOnTheScreen)
{
    const struct {
        const char* name;
        SScreenRect bounds;
        std::uint32_t radius;
        SScreenRect apply;
        SScreenRect blur;
    } cases[] = {
        // Reach 2 * 16 + 4 = 36 pixels, the blur's region twice that.
        {"middle", {60, 100, 80, 150}, 16, {24, 64, 116, 186}, {0, 28, kHeight, 222}},
        {"small blur", {60, 100, 80, 150}, 4, {48, 88, 92, 162}, {36, 76, 104, 174}},
        {"corner", {0, 230, 10, kWidth}, 16, {0, 194, 46, kWidth}, {0, 158, 82, kWidth}},
        {"empty", {}, 16, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For radius 4 the reach is 2 * 4 + 4 = 12: top 60 becomes 48 for apply and 36 for blur.
        // Results are cut at the screen edges, and empty bounds must stay empty, not grow into a
        // rectangle around the origin.
        const SSilhouetteRegions regions = GrowSilhouetteBounds(c.bounds, kWidth, kHeight, c.radius);
        EXPECT_EQ(regions.apply, c.apply);
        EXPECT_EQ(regions.blur, c.blur);
    }
}
