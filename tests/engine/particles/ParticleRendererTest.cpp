/*
 * Checks the vertices and draw calls that the billboard and trail renderers produce, without a
 * graphics card. FillVertices writes particles into a ring buffer and issues draws through a state
 * cache onto a recording device; the fixture finds those draws among the recorded calls and copies
 * their vertices back out of the ring. Because the recording keeps growing, a test clears it
 * before each fill it wants to measure on its own. The fills also depend on a current camera,
 * which the fixture applies and later withdraws. The first two tests need none of this and check
 * colour and cell arithmetic alone, while the last two run whole emitters parsed from text through
 * the same setup.
 */
#include "engine/particles/ParticleRenderer.h"

#include "engine/device/Buffers.h"
#include "engine/device/RasterizerStateCache.h"
#include "tests/support/StateCacheTable.h"
#include "engine/particles/EmitterDef.h"
#include "engine/particles/EmitterInst.h"
#include "engine/particles/ParticleInstanceFactory.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/scene/nodes/Camera.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/engine/particles/ParticleTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

using namespace Engine;
namespace Gfx = Platform::Gfx;

namespace {

// The back buffer matches the 64 by 64 screen size that the fixture gives the state cache.
Gfx::SPresentParams MakeParams()
{
    Gfx::SPresentParams params;
    params.backBufferWidth = 64;
    params.backBufferHeight = 64;
    return params;
}

// Sets the world position only; the rest stays at the defaults, which draw as a quad of side 1,
// half a unit to each side of that point.
SParticle At(float x, float y, float z)
{
    SParticle p = GetDefaultParticle();
    p.worldPosition = CVector3(x, y, z);
    return p;
}

// The renderers over a state cache on the recording device, with a camera at
// z = -10 looking along +z; what was drawn is read back from the ring.
class ParticleRenderers : public ::testing::Test {
protected:
    ParticleRenderers() : device(MakeParams(), Gfx::GetRecordingDefaultCaps()), camera(nullptr)
    {
        cache.SetDevice(&device);
        cache.SetResources(&resources);
        cache.SetScreenSize(64, 64);
        cache.SetDefaultStates(4);
        // The shaders are registered under the numbers 1 and 2 first, since the cache is then told
        // to use them by those numbers.
        resources.AddShader(Gfx::EShaderStage::Vertex, 1, Gfx::ShaderId{1});
        resources.AddShader(Gfx::EShaderStage::Pixel, 2, Gfx::ShaderId{2});
        cache.SetVertexShader(1);
        cache.SetPixelShader(2);
        camera.SetPosition(CVector3(0.0f, 0.0f, -10.0f));
        // Apply makes this the current camera, the one FillVertices works from. Without a current
        // camera it draws nothing, and the tests would find no vertices.
        camera.Apply();
    }
    ~ParticleRenderers() override
    {
        // The current camera is held outside the fixture, so it has to be cleared before the
        // member camera is destroyed, or a dangling pointer would reach the next test. The cache
        // lets go of its bindings and declarations here while the device still exists.
        CCamera::ClearCurrentCamera();
        cache.UnbindAll();
        cache.DeleteDeclarations();
    }

    // The start is counted in vertices, not bytes, so it has to be multiplied by the vertex size
    // before it can be used as an offset into the ring.
    struct SDraw {
        std::uint32_t start;
        std::uint32_t triangles;
    };
    std::vector<SDraw> Draws() const
    {
        // Collects each DrawPrimitive since the last ClearCalls, so draws left over from an
        // earlier case would be returned too.
        std::vector<SDraw> out;
        for (const Gfx::SRecordedCall& call : device.GetCalls())
            if (call.name == "DrawPrimitive")
                out.push_back({static_cast<std::uint32_t>(call.args[1]), static_cast<std::uint32_t>(call.args[2])});
        return out;
    }
    // Every vertex drawn from the renderer's current ring, in draw order.
    std::vector<SParticleVertex> Drawn(IParticleRenderer& renderer) const
    {
        std::vector<SParticleVertex> out;
        // Only the current ring is read. Draws recorded before a NextBuffer went to another ring,
        // and their offsets would pick up unrelated bytes here, so the calls are cleared when the
        // ring changes.
        CPrimitiveBuffer* ring = renderer.GetCurrentBuffer();
        for (const SDraw& draw : Draws()) {
            // Triangle lists share no vertices between triangles, hence three per triangle: a quad
            // of two triangles reads back as six.
            const std::uint32_t bytes = draw.triangles * 3 * sizeof(SParticleVertex);
            auto* data = static_cast<const std::uint8_t*>(ring->Lock(draw.start * sizeof(SParticleVertex), bytes, false, true));
            if (!data)
                return out;
            // Grows the result by one draw and appends behind what is there, which keeps the
            // vertices in draw order across several draws.
            const std::size_t first = out.size();
            out.resize(first + draw.triangles * 3);
            std::memcpy(out.data() + first, data, bytes);
            ring->Unlock();
        }
        return out;
    }

    // The device and the shader table come before the cache that points to them. Members are
    // destroyed in reverse order, so both outlive it.
    Gfx::CRecordingDevice device;
    TestSupport::CStateCacheTable resources;
    CRasterizerStateCache cache;
    CCamera camera;
    SParticleRenderParams params;
    const CColor white{1.0f, 1.0f, 1.0f, 1.0f};
};

// Spread of one vertex component, chosen by member pointer: the largest value minus the smallest.
// The list must not be empty, because the iterators are dereferenced unchecked; callers assert the
// vertex count first.
float Extent(const std::vector<SParticleVertex>& v, float SParticleVertex::*axis)
{
    auto [low, high] = std::minmax_element(v.begin(), v.end(), [&](const auto& a, const auto& b) { return a.*axis < b.*axis; });
    return (*high).*axis - (*low).*axis;
}

} // namespace

TEST(ParticleColors, ModulationAndTintPacking)
{
    // A full byte has to act as 256 and not 255 for white to leave a colour unchanged: 0x10
    // against 0xFF gives (16 * 256) >> 8 = 16, where (16 * 255) >> 8 would darken it to 15.
    struct SCase {
        std::uint32_t a, b, out;
    } cases[] = {
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {0x7FFFFFFFu, 0xFF102030u, 0x7F102030u}, // half-transparent tint, alpha (127 * 256) >> 8
        {0xFF808080u, 0x80FF0000u, 0x80800000u},
        {0x00000000u, 0xFFFFFFFFu, 0x00000000u},
        {0xFFFFFFFFu, 0x00000000u, 0x00000000u},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(ModulateColor(c.a, c.b), c.out) << std::hex << c.a << " x " << c.b;
    // 0.5 * 255 = 127.5 is cut off, not rounded up, which is why half-transparent vertices are
    // expected with alpha 0x7F throughout this file.
    EXPECT_EQ(CColor(1.0f, 1.0f, 1.0f, 0.5f).ToARGB() >> 24, 127u);
}

TEST(ParticleCells, CellsWrapAndFlipsSwapTheEdges)
{
    // Four columns by two rows. Cell 5 lies in column 5 % 4 = 1 and row 5 / 4 = 1, so u runs from
    // 0.25 to 0.5. Rows count down from v = 1: row 0 spans 1.0 to 0.5 and row 1 spans 0.5 to 0.0.
    SParticleRenderParams params;
    params.columns = 4;
    params.rows = 2;
    params.cellWidth = 0.25f;
    params.cellHeight = 0.5f;
    struct SCase {
        std::uint8_t subTexture;
        std::uint32_t flags;
        SParticleCell cell;
    } cases[] = {
        {5, 0, {0.25f, 0.5f, 0.5f, 0.0f}},
        {5, kParticleFlipU, {0.5f, 0.25f, 0.5f, 0.0f}},
        {5, kParticleFlipV, {0.25f, 0.5f, 0.0f, 0.5f}},
        {5, kParticleFlipU | kParticleFlipV, {0.5f, 0.25f, 0.0f, 0.5f}},
        {0, 0, {0.0f, 0.25f, 1.0f, 0.5f}},
        {13, 0, {0.25f, 0.5f, 0.5f, 0.0f}}, // row 3 wraps to row 1
    };
    for (const SCase& c : cases) {
        SParticle p = GetDefaultParticle();
        p.subTexture = c.subTexture;
        p.flags = c.flags;
        const SParticleCell cell = GetParticleCell(params, p);
        EXPECT_FLOAT_EQ(cell.uLeft, c.cell.uLeft) << int(c.subTexture) << " flags " << c.flags;
        EXPECT_FLOAT_EQ(cell.uRight, c.cell.uRight) << int(c.subTexture) << " flags " << c.flags;
        EXPECT_FLOAT_EQ(cell.vA, c.cell.vA) << int(c.subTexture) << " flags " << c.flags;
        EXPECT_FLOAT_EQ(cell.vB, c.cell.vB) << int(c.subTexture) << " flags " << c.flags;
    }
    // Set only after the table has run, since the cases above expect cells without any shift.
    params.uOffset = 0.5f;
    params.vOffset = 0.25f;
    SParticle p = GetDefaultParticle();
    const SParticleCell offset = GetParticleCell(params, p);
    EXPECT_FLOAT_EQ(offset.uLeft, 0.5f);
    EXPECT_FLOAT_EQ(offset.vA, 0.75f);
}

TEST_F(ParticleRenderers, ThreeRingsOfTheDocumentedSizesInTurn)
{
    CParticleBillboardRenderer billboards(&cache);
    CParticleTrailRenderer trails(&cache);
    ASSERT_TRUE(billboards.Init());
    ASSERT_TRUE(trails.Init());
    // A vertex takes 24 bytes. 43,690 is the number of whole vertices that fit into 1 MiB, and
    // 10,922 the number that fit into 256 KiB, so a larger vertex would lower both.
    EXPECT_EQ(billboards.GetBuffer(0)->GetVertexCount(), 43690u);
    EXPECT_EQ(trails.GetBuffer(2)->GetVertexCount(), 10922u);
    EXPECT_EQ(billboards.GetBuffer(1)->GetPrimitiveType(), static_cast<std::uint32_t>(PRIM_TRIANGLE_LIST));
    SParticle p = At(0, 0, 0);
    billboards.FillVertices(&p, 1, params, CTransform(), white, nullptr);
    CPrimitiveBuffer* first = billboards.GetCurrentBuffer();
    // One quad is six vertices of 24 bytes, 144 in all. The offset serves below as a mark that
    // shows whether this ring has been touched.
    EXPECT_EQ(first->GetWriteOffset(), 144u);
    billboards.NextBuffer();
    billboards.NextBuffer();
    EXPECT_EQ(first->GetWriteOffset(), 144u) << "untouched for two frames";
    // The third step comes round to the first ring again, and its offset goes back to zero at that
    // moment, not when the ring was left. What was written stays in place for the two frames
    // between.
    billboards.NextBuffer();
    EXPECT_EQ(billboards.GetCurrentBuffer(), first);
    EXPECT_EQ(first->GetWriteOffset(), 0u);
    billboards.ReleaseBuffers();
    EXPECT_FALSE(billboards.IsReady());
    billboards.FillVertices(&p, 1, params, CTransform(), white, nullptr); // nothing to write into: nothing
    // Without a state cache Init has to report failure rather than go on to create buffers.
    CParticleBillboardRenderer orphan(nullptr);
    EXPECT_FALSE(orphan.Init());
}

TEST_F(ParticleRenderers, ARotatedBillboardSeenHeadOnTurnsItsSize)
{
    CParticleBillboardRenderer renderer(&cache);
    ASSERT_TRUE(renderer.Init());
    // A quarter turn about the view axis exchanges the extents, so 2 by 1 becomes 1 by 2, and a
    // half turn restores them. The particle stands off the view axis and its quad is still flat in
    // z: the quad follows the camera's axes instead of turning towards the camera's position.
    struct SCase {
        float angle;
        float width, height;
    } cases[] = {{0.0f, 2.0f, 1.0f}, {std::numbers::pi_v<float> / 2.0f, 1.0f, 2.0f}, {std::numbers::pi_v<float>, 2.0f, 1.0f}};
    for (const SCase& c : cases) {
        // Without this the second case would read back twelve vertices, its own six behind those
        // of the first.
        device.ClearCalls();
        SParticle p = At(1.0f, 2.0f, 3.0f);
        p.size = CVector3(2.0f, 1.0f, 1.0f);
        p.rotation.z = c.angle;
        renderer.FillVertices(&p, 1, params, CTransform(), white, nullptr);
        const std::vector<SParticleVertex> v = Drawn(renderer);
        ASSERT_EQ(v.size(), 6u);
        EXPECT_NEAR(Extent(v, &SParticleVertex::x), c.width, 1e-5f) << c.angle;
        EXPECT_NEAR(Extent(v, &SParticleVertex::y), c.height, 1e-5f) << c.angle;
        EXPECT_NEAR(Extent(v, &SParticleVertex::z), 0.0f, 1e-5f) << c.angle;
        for (const SParticleVertex& vertex : v)
            EXPECT_EQ(vertex.color, 0xFFFFFFFFu);
    }
    // Unrotated, the corners in their order: the first at the lower left (u left, v at B).
    device.ClearCalls();
    SParticle p = At(0.0f, 0.0f, 0.0f);
    renderer.FillVertices(&p, 1, params, CTransform(), white, nullptr);
    const std::vector<SParticleVertex> v = Drawn(renderer);
    ASSERT_EQ(v.size(), 6u);
    // Two triangles over four corners, taken as 0, 1, 2 and 0, 2, 3. The ring is drawn without
    // indices, so corners 0 and 2 appear twice, at places 3 and 4.
    const float expected[6][4] = {{-0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 1.0f, 0.0f}, {0.5f, -0.5f, 1.0f, 1.0f},
                                  {-0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, -0.5f, 1.0f, 1.0f}, {-0.5f, -0.5f, 0.0f, 1.0f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(v[i].x, expected[i][0], 1e-6f) << i;
        EXPECT_NEAR(v[i].y, expected[i][1], 1e-6f) << i << ": the height runs down the screen's up axis";
        EXPECT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_EQ(v[i].v, expected[i][3]) << i;
    }
}

TEST_F(ParticleRenderers, VelocityAlignedQuadsFollowTheMotionAndCollapseAtRest)
{
    CParticleBillboardRenderer renderer(&cache);
    ASSERT_TRUE(renderer.Init());
    // Velocity and wind both give the direction: with no velocity of its own, a particle blown
    // along -x lays its height of 2 along x. Speed does not stretch the quad, as moving up at 3
    // still gives a height of 2. In the last case the height points along the view, so only the
    // width of 1 is left on the screen.
    struct SCase {
        const char* what;
        CVector3 velocity;
        CVector3 wind;
        float width, height; // on x and y
    } cases[] = {
        {"at rest", {0, 0, 0}, {0, 0, 0}, 0.0f, 0.0f},
        {"up", {0, 3, 0}, {0, 0, 0}, 1.0f, 2.0f},
        {"sideways by the wind", {0, 0, 0}, {-4, 0, 0}, 2.0f, 1.0f},
        {"straight at the camera: the screen's right", {0, 0, -1}, {0, 0, 0}, 1.0f, 0.0f},
    };
    for (const SCase& c : cases) {
        device.ClearCalls();
        SParticle p = At(0, 0, 0);
        p.flags = kParticleVelocityAligned;
        p.size = CVector3(1.0f, 2.0f, 1.0f);
        p.velocity = c.velocity;
        p.windVelocity = c.wind;
        renderer.FillVertices(&p, 1, params, CTransform(), white, nullptr);
        const std::vector<SParticleVertex> v = Drawn(renderer);
        ASSERT_EQ(v.size(), 6u) << c.what;
        EXPECT_NEAR(Extent(v, &SParticleVertex::x), c.width, 1e-5f) << c.what;
        EXPECT_NEAR(Extent(v, &SParticleVertex::y), c.height, 1e-5f) << c.what;
        // At rest there is no direction to normalize, and a division by a zero length would give
        // NaN. Comparisons with NaN are false, so the extents alone could not be trusted to notice
        // it.
        for (const SParticleVertex& vertex : v)
            EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y) && std::isfinite(vertex.z)) << c.what;
    }
    // Emitter axes: width along the emitter's X, height along its Z (or Y).
    CTransform turned;
    // A quarter turn about y carries the emitter's X onto the world's z axis and its Z onto the x
    // axis. Every emitter axis then ends up where an unturned one would not be, so a renderer that
    // ignored the rotation would fail.
    turned.rotation.FromAxisAngle(CVector3(0, 1, 0), std::numbers::pi_v<float> / 2.0f);
    for (std::uint32_t flags : {kParticleEmitterXWidth | kParticleEmitterHeight,
                                kParticleEmitterXWidth | kParticleEmitterHeight | kParticleEmitterYHeight}) {
        device.ClearCalls();
        SParticle p = At(0, 0, 0);
        p.flags = flags;
        p.size = CVector3(1.0f, 2.0f, 1.0f);
        renderer.FillVertices(&p, 1, params, turned, white, nullptr);
        const std::vector<SParticleVertex> v = Drawn(renderer);
        ASSERT_EQ(v.size(), 6u);
        EXPECT_NEAR(Extent(v, &SParticleVertex::z), 1.0f, 1e-5f) << "X turned onto z";
        const bool alongY = (flags & kParticleEmitterYHeight) != 0;
        EXPECT_NEAR(Extent(v, &SParticleVertex::y), alongY ? 2.0f : 0.0f, 1e-5f) << flags;
        EXPECT_NEAR(Extent(v, &SParticleVertex::x), alongY ? 0.0f : 2.0f, 1e-5f) << "Z turned onto x";
    }
}

TEST_F(ParticleRenderers, QuadsFollowTheSortArrayAndBatchesSplitAtTheRingsEnd)
{
    CParticleBillboardRenderer renderer(&cache);
    ASSERT_TRUE(renderer.Init());
    std::vector<SParticle> particles;
    for (int i = 0; i < 3; ++i)
        particles.push_back(At(static_cast<float>(i) * 10.0f, 0, 0));
    // The keys are all equal and only the indices differ, so the draw order can come from the
    // array alone. Particles 2, 0 and 1 stand at x = 20, 0 and 10, and their left edges are
    // expected at 19.5, -0.5 and 9.5, six vertices apart.
    const SParticleSortEntry sort[3] = {{0.0f, 2}, {0.0f, 0}, {0.0f, 1}};
    renderer.FillVertices(particles.data(), 3, params, CTransform(), white, sort);
    std::vector<SParticleVertex> v = Drawn(renderer);
    ASSERT_EQ(v.size(), 18u);
    EXPECT_NEAR(v[0].x, 19.5f, 1e-5f);
    EXPECT_NEAR(v[6].x, -0.5f, 1e-5f);
    EXPECT_NEAR(v[12].x, 9.5f, 1e-5f);

    // 10,000 quads: a ring holds 7,281; the rest start the ring again.
    device.ClearCalls();
    // Moves to a ring that is still empty, so the first batch begins at vertex 0 and has the full
    // capacity to itself.
    renderer.NextBuffer();
    particles.assign(10000, At(0, 0, 0));
    CColor half(1.0f, 1.0f, 1.0f, 0.5f);
    renderer.FillVertices(particles.data(), 10000, params, CTransform(), half, nullptr);
    const std::vector<SDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].start, 0u);
    // 43,690 vertices hold 7,281 whole quads of six, which is 14,562 triangles; the four vertices
    // left over stay unused. The second batch carries the other 2,719 quads.
    EXPECT_EQ(draws[0].triangles, 14562u);
    EXPECT_EQ(draws[1].start, 0u);
    EXPECT_EQ(draws[1].triangles, 2u * (10000u - 7281u));
    EXPECT_EQ(device.Count("IssueQuery"), 1u) << "the restart waited for the card";
    // The second batch was written over the beginning of the first, so the ring no longer holds
    // what the first draw used. Only the last vertex is examined, which belongs to the batch
    // written last.
    v = Drawn(renderer);
    EXPECT_EQ(v.back().color, 0x7FFFFFFFu);

    // No camera: nothing.
    device.ClearCalls();
    CCamera::ClearCurrentCamera();
    renderer.FillVertices(particles.data(), 1, params, CTransform(), white, nullptr);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(ParticleRenderers, TrailsFadeInAndOutAndBreakAtAFlaggedParticle)
{
    CParticleTrailRenderer renderer(&cache);
    ASSERT_TRUE(renderer.Init());
    std::vector<SParticle> line;
    for (int i = 0; i < 6; ++i) {
        line.push_back(At(static_cast<float>(i), 0, 0));
        line.back().size = CVector3(1.0f, 2.0f, 1.0f);
    }
    renderer.FillVertices(line.data(), 2, params, CTransform(), white, nullptr);
    EXPECT_TRUE(Draws().empty()) << "two particles draw nothing";

    // Each particle contributes one segment of six vertices, so three give 18. A run this short is
    // all fade-in and fade-out: each segment has to be either fully transparent or without height,
    // and nothing can be seen.
    renderer.FillVertices(line.data(), 3, params, CTransform(), white, nullptr);
    std::vector<SParticleVertex> v = Drawn(renderer);
    ASSERT_EQ(v.size(), 18u);
    for (std::size_t s = 0; s < 3; ++s) {
        const bool transparent = std::all_of(v.begin() + 6 * s, v.begin() + 6 * s + 6,
                                             [](const SParticleVertex& x) { return (x.color >> 24) == 0; });
        const bool flat = Extent(std::vector<SParticleVertex>(v.begin() + 6 * s, v.begin() + 6 * s + 6),
                                 &SParticleVertex::y) == 0.0f;
        EXPECT_TRUE(transparent || flat) << "segment " << s;
    }

    // The draw with three particles is still recorded and would put its 18 vertices ahead of
    // these, shifting the indices used below.
    device.ClearCalls();
    renderer.FillVertices(line.data(), 6, params, CTransform(), white, nullptr);
    v = Drawn(renderer);
    ASSERT_EQ(v.size(), 36u);
    // Segment 2 (particles 1 -> 2): opaque at 2, full width 2 across the line.
    const SParticleVertex* s2 = &v[12];
    EXPECT_EQ(s2[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(s2[1].color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(s2[0].x, 2.0f);
    EXPECT_FLOAT_EQ(s2[1].x, 1.0f);
    EXPECT_NEAR(std::fabs(s2[5].y - s2[0].y), 2.0f, 1e-5f);
    EXPECT_EQ(s2[0].u, 0.0f) << "u runs from c (left) to prev (right)";
    EXPECT_EQ(s2[1].u, 1.0f);
    // Segment 1 fades in from its first point.
    EXPECT_EQ(v[6].color, 0xFFFFFFFFu);
    EXPECT_EQ(v[7].color >> 24, 0u);
    // The last two points fade out; the last has no width.
    EXPECT_EQ(v[24].color >> 24, 0u);
    EXPECT_EQ(v[30].color >> 24, 0u);
    // Vertices 30 and 35 are the two edges of the ribbon at particle 5. Equal heights mean that it
    // closes to a point there.
    EXPECT_FLOAT_EQ(v[30].y, v[35].y);

    // A particle flagged as first after a reset closes the run before it.
    device.ClearCalls();
    line[3].flags = kParticleFirstEmitted;
    renderer.FillVertices(line.data(), 6, params, CTransform(), white, nullptr);
    v = Drawn(renderer);
    // A break removes no vertices: the count stays at 36, and the segments around the gap are
    // hidden by zero alpha instead of being left out.
    ASSERT_EQ(v.size(), 36u);
    for (int i = 18; i < 24; ++i)
        EXPECT_EQ(v[i].color >> 24, 0u) << "the flagged particle ends its run: " << i;
    // With no previous particle in its run, segment 4 takes particle 4 for both of its ends, so
    // all six vertices lie at x = 4 and no strip can reach back across the gap.
    for (int i = 24; i < 30; ++i) {
        EXPECT_EQ(v[i].color >> 24, 0u) << "the next one opens a new run with no previous: " << i;
        EXPECT_FLOAT_EQ(v[i].x, 4.0f);
    }
}

namespace {

// Joins the recorded drawing setup to the helper that parses emitter definitions from text, so
// that whole emitters can be checked down to their vertices.
class EmitterDrawing : public ParticleRenderers, public ParticleTest::CParticleFixture {};

} // namespace

TEST_F(EmitterDrawing, SortsAreDescendingByDepthOrByNegatedAge)
{
    // Depths 30, 10 and 20 sort to 0, 2, 1, the farthest first, as blending from back to front
    // needs. Ages 5, 3 and 1 are negated to -5, -3 and -1, and the same descending order then puts
    // the youngest first: 2, 1, 0.
    struct SCase {
        const char* sort;
        std::vector<std::uint32_t> order;
    } cases[] = {{"DEPTH", {0, 2, 1}}, {"AGE", {2, 1, 0}}};
    for (const SCase& c : cases) {
        // A rate of zero keeps the emitter from adding particles, so the pool holds just the three
        // placed by hand and their indices are known.
        auto definition = Emitters(std::string("{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *EMIT_RATE 0 *SORT ") +
                                   c.sort + " }");
        ASSERT_NE(definition, nullptr);
        auto* emitter = static_cast<CParticleEmitterInst*>(CreateEmitterInstance(nullptr, definition.get()));
        ASSERT_NE(emitter, nullptr);
        ASSERT_NE(emitter->GetSortArray(), nullptr);
        CParticlePool* pool = emitter->GetParticlePool();
        const float depth[3] = {30.0f, 10.0f, 20.0f};
        for (int i = 0; i < 3; ++i) {
            SParticle* p = pool->NewParticle();
            p->worldPosition = CVector3(0, 0, depth[i]);
            p->age = 5.0f - 2.0f * static_cast<float>(i); // the last is the youngest
        }
        emitter->SortParticles();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(emitter->GetSortArray()[i].index, c.order[i]) << c.sort << " " << i;
        emitter->Release();
    }
}

TEST_F(EmitterDrawing, TheRenderableDrawsThroughTheRendererAndHoldsTheSystemToo)
{
    auto definition = Emitters("{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *EMIT_RATE 10 }");
    ASSERT_NE(definition, nullptr);
    auto* particles = static_cast<CParticleEmitter*>(definition.get());
    CParticleBillboardRenderer renderer(&cache);
    ASSERT_TRUE(renderer.Init());
    // The definition draws through this renderer; its own goes back before the definition does.
    struct SSwap {
        // A destructor does the restoring because a failed ASSERT leaves the test early. Locals
        // are destroyed in reverse order, so the slot gets its own renderer back before the stack
        // renderer and the definition go, and the definition is never destroyed while it points to
        // the stack object.
        IParticleRenderer*& slot;
        IParticleRenderer* kept;
        ~SSwap() { slot = kept; }
    } swap{particles->renderer, particles->renderer};
    particles->renderer = &renderer;
    auto* system = new CParticleSysInst(nullptr, 0, nullptr);
    auto* emitter = static_cast<CParticleEmitterInst*>(CreateEmitterInstance(system, definition.get()));
    ASSERT_NE(emitter, nullptr);
    CTransform place;
    place.position = CVector3(0, 0, 5);
    // 0.3 at a rate of 10 makes three particles, which accounts for the submitted count of 3 and
    // the 18 vertices further down.
    emitter->Update(0.3f, place);
    ASSERT_EQ(emitter->GetParticleCount(), 3u);
    emitter->Submit(); // no renderer to take the element: nothing but the count
    EXPECT_EQ(emitter->GetSubmittedCount(), 3u);

    IRenderable& renderable = emitter->GetRenderable();
    // One AddRef on the renderable raises both counts, the emitter's and the system's, and one
    // Release has to lower both again. A queued element therefore keeps alive everything it needs
    // until it is drawn.
    renderable.AddRef();
    EXPECT_EQ(emitter->GetRefCount(), 2);
    EXPECT_EQ(system->GetRefCount(), 2) << "a queued element keeps the system alive too";
    renderable.Release();
    EXPECT_EQ(emitter->GetRefCount(), 1);
    EXPECT_EQ(system->GetRefCount(), 1);
    EXPECT_TRUE(renderable.IsActive());
    EXPECT_EQ(renderable.GetBoundingBox().min.z, emitter->GetBoundsMin().z);
    CMatrix44 world, second;
    // Nonzero values are planted in both matrices first, so a call that left its outputs alone
    // would be caught. The translations must come back as zero, or the world-space vertices would
    // be moved a second time.
    world(0, 3) = second(1, 3) = 9.0f;
    renderable.GetInstanceTransform(0, CMatrix44(), world, second, false);
    EXPECT_EQ(world(0, 3), 0.0f) << "vertices are in world space";
    EXPECT_EQ(second(1, 3), 0.0f);

    emitter->SetColor(CColor(1.0f, 1.0f, 1.0f, 0.5f));
    EXPECT_EQ(renderable.GetInstanceColor(false).a, 0.5f);
    device.ClearCalls();
    // Called directly, without a render list. The emitter's half alpha has to arrive in the
    // vertices as 0x7F, and its place at z = 5 as their depth.
    renderable.Render(0, 0);
    const std::vector<SParticleVertex> v = Drawn(renderer);
    ASSERT_EQ(v.size(), 18u);
    EXPECT_EQ(v[0].color, 0x7FFFFFFFu);
    EXPECT_NEAR(v[0].z, 5.0f, 1e-5f);
    emitter->SetWorldConstants(&cache);
    // The emitter is released before the system it was created in. The system's count stood at one
    // while the emitter was alive, so the emitter does not keep it alive by itself, and the
    // reverse order would take the system away first.
    emitter->Release();
    system->Release();
}
