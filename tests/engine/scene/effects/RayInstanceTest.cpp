/*
 * Builds beams from small definitions written by the fixture and checks their vertices, bounds,
 * queued elements and lifetime on a device that records its calls. A test makes a ray between two
 * points and has one of its beams written into the ray manager's ring buffer. It then finds the
 * draws among the recorded calls and reads the vertices back from the ring at the offsets those
 * draws name. The ring is shared state: a build continues where the last one stopped, and ending
 * the frame moves on to another ring.
 */
#include "engine/device/Buffers.h"
#include "engine/pipeline/renderer/RenderList.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "tests/engine/scene/effects/EffectsTestUtil.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>

using namespace Engine;

namespace {

// Holds one reference to each ray that Make returns and gives it back in TearDown. A test that
// releases a ray itself has to create it through the manager instead, or the ray would be released
// twice.
class RayInstanceTest : public EffectsTest::EffectsFixture {
protected:
    void SetUp() override
    {
        // The base comes first, since it sets up the rasterizer and the managers that the lines
        // below use.
        EffectsFixture::SetUp();
        // The material type binds the shaders in a frame; a draw needs one.
        rasterizer->SetVertexShader(decals->GetForwardVertexShader());
        rasterizer->SetPixelShader(decals->GetForwardPixelShader(0));
        // Flat and Aligned have no noise, so their corners can be worked out exactly. One has
        // noise, two colours and texture scales, Two has a pair of beams with different extents,
        // and Zero asks for no subdivisions at all.
        WritePack({{"Rays/One.def", "*RAYS { { *SUBS_PER_METER 2 *WIDTH 0.5 *NOISE_SCALE_X 0.3 *NOISE_SCALE_Y 0.2\n"
                                    "  *START_COLOR_R 1 *START_COLOR_G 0 *START_COLOR_B 0 *START_COLOR_A 1\n"
                                    "  *END_COLOR_R 0 *END_COLOR_G 0 *END_COLOR_B 1 *END_COLOR_A 0.5\n"
                                    "  *TEXTURE_SCALE 2 *TEXTURE_ANIM_SCALE 0.5 } }"},
                   {"Rays/Flat.def", "*RAYS { { *SUBS_PER_METER 1 *WIDTH 0.5 *NOISE_SCALE_X 0 *NOISE_SCALE_Y 0 } }"},
                   {"Rays/Aligned.def", "*RAYS { { *SUBS_PER_METER 1 *WIDTH 0.5 *NOISE_SCALE_X 0 *NOISE_SCALE_Y 0\n"
                                        "  *CAMERA_ALLIGNED 1 } }"},
                   {"Rays/Two.def", "*RAYS { { *NOISE_SCALE_Y 0.5 *WIDTH 0.2 } { *NOISE_SCALE_Y 0.1 *WIDTH 0.6 } }"},
                   {"Rays/Zero.def", "*RAYS { { *SUBS_PER_METER 0 } }"}});
    }
    void TearDown() override
    {
        // The rays go before the base class takes down the managers they were made by.
        for (CRayInstance* ray : made)
            ray->Release();
        made.clear();
        EffectsFixture::TearDown();
    }
    CRayInstance* Make(const char* definition, const CVector3& start, const CVector3& end)
    {
        const std::int32_t handle = rays->Acquire(definition);
        EXPECT_NE(handle, -1) << definition;
        CRayInstance* ray = rays->CreateRay(handle, 0);
        // The ray keeps its definition alive by itself, so the handle is given back at once,
        // whether or not the creation worked.
        rays->Release(handle);
        EXPECT_NE(ray, nullptr) << definition;
        if (!ray)
            return nullptr;
        made.push_back(ray);
        ray->SetPosition(start);
        ray->GetEndNode()->SetPosition(end);
        return ray;
    }
    // The vertices beam i of the ray writes and draws.
    std::vector<SBeamVertex> Build(CRayInstance& ray, std::uint32_t beam = 0)
    {
        // Remembers where the recording stands, so that draws of earlier builds are not read
        // again.
        const std::size_t first = Recording().GetCalls().size();
        ray.BuildGeometry(beam);
        std::vector<SBeamVertex> out;
        CPrimitiveBuffer* ring = rays->GetBeamBuffer();
        const auto& calls = Recording().GetCalls();
        for (std::size_t i = first; i < calls.size(); ++i) {
            if (calls[i].name != "DrawPrimitive")
                continue;
            // The draw names its first vertex and its triangle count. With three unshared vertices
            // to a triangle, a draw of 10 triangles covers 30 vertices.
            const auto start = static_cast<std::uint32_t>(calls[i].args[1]);
            const auto triangles = static_cast<std::uint32_t>(calls[i].args[2]);
            const std::uint32_t bytes = triangles * 3 * sizeof(SBeamVertex);
            auto* data = static_cast<const unsigned char*>(ring->Lock(start * sizeof(SBeamVertex), bytes, false, true));
            // A refused lock gives back what was gathered so far, which the callers notice by the
            // vertex count.
            if (!data)
                return out;
            // Appends, so a beam split over several draws comes out as one run in drawing order.
            const std::size_t at = out.size();
            out.resize(at + triangles * 3);
            std::memcpy(out.data() + at, data, bytes);
            ring->Unlock();
        }
        return out;
    }
    static CVector3 Position(const SBeamVertex& v) { return {v.x, v.y, v.z}; }
    // The colour is packed as ARGB with alpha in the top byte: 0x80FF0000 gives 0x80.
    static std::uint32_t Alpha(const SBeamVertex& v) { return v.color >> 24; }

    std::vector<CRayInstance*> made;
};

void ExpectNear(const CVector3& a, const CVector3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

} // namespace

TEST_F(RayInstanceTest, CoincidingEndsAreNudgedSoTheBeamAndItsBoundsAreNotEmpty)
{
    struct SCase {
        CVector3 end;
        CVector3 drawnEnd;
    };
    const CVector3 s(1.0f, 2.0f, 3.0f);
    // Equal ends, and ends only 5e-6 apart, get 0.1 added to the end on each axis; the tiny offset
    // is kept, not replaced. An end half a unit away stays as it is.
    const SCase cases[] = {{s, {1.1f, 2.1f, 3.1f}},
                           {{1.0f + 5e-6f, 2.0f, 3.0f - 5e-6f}, {1.1f + 5e-6f, 2.1f, 3.1f - 5e-6f}},
                           {{1.0f, 2.0f, 3.5f}, {1.0f, 2.0f, 3.5f}}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.end.z);
        ExpectNear(CRayInstance::NudgedEnd(s, c.end), c.drawnEnd);
    }
    CRayInstance* ray = Make("Rays/Flat.def", s, s);
    ASSERT_NE(ray, nullptr);
    const CBoundingBox& box = ray->GetBoundingBox();
    EXPECT_LT(box.min.x, 1.0f);
    EXPECT_GT(box.max.x, 1.1f);
    EXPECT_GT(box.max.z, 3.1f);
    EXPECT_GT(ray->GetBoundingSphere().radius, 0.0f);
    const std::vector<SBeamVertex> v = Build(*ray);
    // 0.17 units at one subdivision a metre: one quad, ending on the nudged point.
    ASSERT_EQ(v.size(), 6u);
    // In each six-vertex segment, corners 1 and 2 are the two edges at the far end, so their
    // midpoint lies on the beam's centre line.
    ExpectNear((Position(v[1]) + Position(v[2])) * 0.5f, {1.1f, 2.1f, 3.1f});
}

TEST_F(RayInstanceTest, SegmentsFollowTheLengthAndTheTipsSitOnTheEndsTransparent)
{
    const CVector3 s(0.5f, 0.0f, 1.0f), e(0.5f, 0.0f, 3.3f);
    CRayInstance* ray = Make("Rays/One.def", s, e);
    ASSERT_NE(ray, nullptr);
    const std::vector<SBeamVertex> v = Build(*ray);
    // 2.3 units at 2 a metre: 5 segments of two triangles.
    ASSERT_EQ(v.size(), 30u);
    const SBeamVertex* first = &v[0];
    // The fifth segment starts at vertex 4 * 6 = 24.
    const SBeamVertex* last = &v[24];
    ExpectNear((Position(first[0]) + Position(first[5])) * 0.5f, s);
    ExpectNear((Position(last[1]) + Position(last[2])) * 0.5f, e);
    // Corners 0, 3 and 5 lie at a segment's near end and 1, 2 and 4 at its far end, so these are
    // the vertices on the beam's two tips.
    for (int k : {0, 3, 5})
        EXPECT_EQ(Alpha(first[k]), 0u) << k;
    for (int k : {1, 2, 4})
        EXPECT_EQ(Alpha(last[k]), 0u) << k;
    // Inside, the colour runs from start to end with its own alpha; a
    // point shared by two segments is written the same twice, noise and all.
    const std::uint32_t second = CColor(0.8f, 0.0f, 0.2f, 0.9f).ToARGB();
    // The first inner point is one fifth along: red falls from 1 to 0.8, blue rises from 0 to 0.2,
    // and alpha goes from 1 towards 0.5, giving 0.9.
    EXPECT_EQ(first[1].color, second);
    EXPECT_EQ(v[6].color, second);
    ExpectNear(Position(first[1]), Position(v[6]));
    ExpectNear(Position(first[2]), Position(v[11]));
    // The interior is pushed off the straight line by the noise.
    bool displaced = false;
    // Both ends have y = 0 and the side vector for this camera and direction runs along X, so
    // without noise no vertex would leave y = 0.
    for (const SBeamVertex& vertex : v)
        displaced = displaced || std::fabs(vertex.y) > 1e-3f;
    EXPECT_TRUE(displaced);
    // u from |S|^2 times the animation scale, 2 a unit along; v 0 and 1 on the edges.
    EXPECT_FLOAT_EQ(first[0].u, 1.25f * 0.5f);
    // One segment is 2.3 / 5 = 0.46 long, so u goes from 0.625 to 0.625 + 0.92 = 1.545.
    EXPECT_FLOAT_EQ(first[1].u, 1.25f * 0.5f + 0.46f * 2.0f);
    EXPECT_EQ(first[0].v, 0.0f);
    EXPECT_EQ(first[5].v, 1.0f);

    // A second moves the texture by 100 times the animation scale.
    rays->EndFrame();
    ray->Update(1.0f);
    EXPECT_FLOAT_EQ(ray->GetTime(), 1.0f);
    const std::vector<SBeamVertex> later = Build(*ray);
    ASSERT_EQ(later.size(), 30u);
    // One second * 100 * 0.5 = 50.
    EXPECT_NEAR(later[0].u - first[0].u, 50.0f, 1e-3f);
}

TEST_F(RayInstanceTest, TheSideComesFromTheCameraAxisOrFallsBackToX)
{
    // The fixture's camera looks from (0, 10, -10) at the origin.
    CMatrix44 cameraWorld = camera->GetWorldMatrix();
    // Columns 1 and 2 of the camera's world matrix are its up and view axes.
    const CVector3 cameraY = cameraWorld.GetColumn3(1), cameraZ = cameraWorld.GetColumn3(2);
    struct SCase {
        const char* name;
        const char* definition;
        CVector3 direction;
        CVector3 side;
    };
    const CVector3 x(1.0f, 0.0f, 0.0f);
    // The side is the normalized cross product of the beam's direction and a camera axis: the view
    // axis normally, the up axis for an aligned beam. When the two are parallel the product
    // vanishes and cannot be normalized, which is where X steps in.
    const SCase cases[] = {
        {"along the view: no side, X", "Rays/Flat.def", cameraZ, x},
        {"camera aligned along the camera's up: X", "Rays/Aligned.def", cameraY, x},
        {"across the view", "Rays/Flat.def", x, CVector3::Cross(x, cameraZ).GetNormalized()},
        {"camera aligned across", "Rays/Aligned.def", x, CVector3::Cross(x, cameraY).GetNormalized()},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CVector3 s(0.0f, 1.0f, 0.0f);
        // Three units at one subdivision a metre give three segments, hence the 18 vertices.
        CRayInstance* ray = Make(c.definition, s, s + c.direction * 3.0f);
        ASSERT_NE(ray, nullptr);
        const std::vector<SBeamVertex> v = Build(*ray);
        ASSERT_EQ(v.size(), 18u);
        // Width 0.5: the edges a quarter unit either side of the tip.
        ExpectNear(Position(v[0]), s - c.side * 0.25f);
        ExpectNear(Position(v[5]), s + c.side * 0.25f);
    }
}

TEST_F(RayInstanceTest, BoundsWidenByTheLargestNoiseAndWidth)
{
    CRayInstance* ray = Make("Rays/Two.def", CVector3(0.0f, 0.0f, 0.0f), CVector3(0.0f, 0.0f, 4.0f));
    ASSERT_NE(ray, nullptr);
    const CBoundingBox& box = ray->GetBoundingBox();
    // Along +Z the beam frame is the world's: x 0.2 + 0.3, y 0.5 + 0.3, z half the length.
    ExpectNear(box.min, {-0.5f, -0.8f, 0.0f});
    // The largest noise and the largest half width are taken separately, even from different
    // beams: y is 0.5 from the first plus 0.3 from the second, although the first alone reaches
    // 0.6 and the second 0.4.
    ExpectNear(box.max, {0.5f, 0.8f, 4.0f});
    ExpectNear(ray->GetVisibilityBox().min, box.min);
    // The radius is half the box's diagonal, from half extents 0.5, 0.8 and 2: about 2.21.
    EXPECT_NEAR(ray->GetBoundingSphere().radius, std::sqrt(0.25f + 0.64f + 4.0f), 1e-4f);
    EXPECT_TRUE(ray->IsBusy());
}

TEST_F(RayInstanceTest, MarkVisibleQueuesOneElementPerBeam)
{
    CRayInstance* ray = Make("Rays/Two.def", CVector3(0.0f, 0.0f, 0.0f), CVector3(0.0f, 0.0f, 4.0f));
    ASSERT_NE(ray, nullptr);
    CRenderer* renderer = rasterizer->GetRenderer();
    // Empties the lists first, so the count below is this ray's alone.
    renderer->ResetFrame();
    ray->MarkVisible();
    const SRenderList& blended = renderer->GetRenderList(RENDER_LIST_BLENDED);
    ASSERT_EQ(blended.Elements.size(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const SRenderElem& elem = blended.Elements[i];
        EXPECT_EQ(elem.Renderable, ray->GetRenderable());
        // The mesh index tells the beams of one ray apart; the part index stays 0.
        EXPECT_EQ(elem.MeshIndex, i);
        EXPECT_EQ(elem.PartIndex, 0u);
        EXPECT_EQ(elem.InstanceKey, -1);
        EXPECT_EQ(elem.MaterialInstance, nullptr);
        EXPECT_EQ(elem.Properties.DepthFunc, 3);
        EXPECT_EQ(elem.Material, ray->GetDefinition()->GetSingleRay(i)->renderParams.materialSet);
        // The sort depth is taken at the ray's start, not at its middle.
        EXPECT_FLOAT_EQ(elem.ViewDepth, GetViewDepth(*camera, CVector3(0.0f, 0.0f, 0.0f)));
    }
    // The elements hold the ray until the frame lets go of them.
    EXPECT_EQ(ray->GetRefCount(), 3);
    renderer->ResetFrame();
    // The count was the fixture's reference plus one for each of the two elements; the reset drops
    // the latter.
    EXPECT_EQ(ray->GetRefCount(), 1);
    CMatrix44 world, second;
    // Beam vertices are written in world space, so any other transform would move them a second
    // time.
    ray->GetRenderable()->GetInstanceTransform(0, CMatrix44(), world, second, false);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(world.m[k], CMatrix44::IDENTITY.m[k]);
}

TEST_F(RayInstanceTest, ABeamWithoutSubdivisionsReturnsBeforeDividingByThem)
{
    CRayInstance* ray = Make("Rays/Zero.def", CVector3(0.0f, 0.0f, 0.0f), CVector3(0.0f, 0.0f, 4.0f));
    ASSERT_NE(ray, nullptr);
    // Brings the transform up to date beforehand, leaving just the beam's own arithmetic under the
    // traps.
    ray->EnsureWorldTransform();
    const std::size_t before = Recording().GetCalls().size();
    // Division by zero traps here: the beam must not form D / n at all.
    std::feclearexcept(FE_ALL_EXCEPT);
    // Until the traps are off again, a division by zero or an invalid operation raises SIGFPE and
    // stops the process instead of failing an expectation.
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
    ray->BuildGeometry(0);
    fedisableexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(Recording().GetCalls().size(), before);
}

TEST_F(RayInstanceTest, ARefusedLockEndsTheBeamInsteadOfAskingForEver)
{
    CRayInstance* ray = Make("Rays/One.def", CVector3(0.0f, 0.0f, 0.0f), CVector3(0.0f, 0.0f, 4.0f));
    ASSERT_NE(ray, nullptr);
    CPrimitiveBuffer* ring = rays->GetBeamBuffer();
    // Held by someone else: every lock of the ring fails.
    ASSERT_NE(ring->Lock(0, sizeof(SBeamVertex), false, false), nullptr);
    // This call has to return: a loop that retried until all segments were written would hang
    // here.
    ray->BuildGeometry(0);
    EXPECT_EQ(Recording().Count("DrawPrimitive"), 0u);
    ring->Unlock();
    // With the ring free again the beam draws in full.
    EXPECT_EQ(Build(*ray).size(), 48u);
}

TEST_F(RayInstanceTest, ABeamCutByTheRingsEndWritesTheSameVerticesAsInOneBatch)
{
    CRayInstance* ray = Make("Rays/One.def", CVector3(0.5f, 0.0f, 1.0f), CVector3(0.5f, 0.0f, 3.3f));
    ASSERT_NE(ray, nullptr);
    const std::vector<SBeamVertex> whole = Build(*ray);
    ASSERT_EQ(whole.size(), 30u);
    // Fill the ring until three of the five segments fit: the beam goes on
    // after a restart, and the point at the cut must be the one before it.
    rays->EndFrame();
    // Fetched after the frame's end, because that switches rings and an earlier pointer would fill
    // the wrong one.
    CPrimitiveBuffer* ring = rays->GetBeamBuffer();
    const std::uint32_t triangles = ring->GetSize() / ring->GetPrimitiveSize();
    // Leaves room for six triangles, which is three segments of two.
    ASSERT_EQ(ring->Begin(triangles - 6, 1), triangles - 6);
    ring->End();
    const std::size_t first = Recording().GetCalls().size();
    const std::vector<SBeamVertex> cut = Build(*ray);
    std::size_t draws = 0;
    for (std::size_t i = first; i < Recording().GetCalls().size(); ++i)
        draws += Recording().GetCalls()[i].name == "DrawPrimitive";
    // The first draw takes three segments and the second the other two: 18 + 12 = 30 vertices.
    EXPECT_EQ(draws, 2u);
    ASSERT_EQ(cut.size(), whole.size());
    // Compared bit for bit, which works because the ray's time has not advanced between the two
    // builds.
    for (std::size_t i = 0; i < whole.size(); ++i)
        EXPECT_EQ(std::memcmp(&cut[i], &whole[i], sizeof(SBeamVertex)), 0) << i;
}

TEST_F(RayInstanceTest, CreationFailuresLeaveNothingAndRingsRotateEmptied)
{
    EXPECT_EQ(rays->CreateRay(-1, 0), nullptr);
    EXPECT_EQ(rays->CreateRay(4321, 0), nullptr);
    EXPECT_EQ(rays->CreateRayWrapper(-1, 0), nullptr);
    EXPECT_EQ(rays->GetRayCount(), 0u);

    const std::int32_t handle = rays->Acquire("Rays/Flat.def");
    CEngineRayWrapper* wrapper = rays->CreateRayWrapper(handle, 0);
    ASSERT_NE(wrapper, nullptr);
    CRayInstance* a = rays->CreateRay(handle, 0);
    rays->Release(handle);
    ASSERT_EQ(rays->GetRayCount(), 2u);
    // The wrapper holds the sole reference to its ray, so deleting the wrapper removes the ray
    // from the manager too.
    EXPECT_EQ(rays->GetRayInstance(0)->GetRefCount(), 1);
    EXPECT_TRUE(wrapper->GetEndTransform().ApproxEqual(CTransform(), 1e-6f));
    delete wrapper;
    ASSERT_EQ(rays->GetRayCount(), 1u);
    EXPECT_EQ(rays->GetRayInstance(0), a);
    // The remaining ray moved from slot 1 to slot 0, and its own record of the slot must follow,
    // since the manager's list and the ray have to agree.
    EXPECT_EQ(a->GetManagerSlot(), 0);

    a->SetPosition(CVector3(0.0f, 0.0f, 0.0f));
    a->GetEndNode()->SetPosition(CVector3(0.0f, 0.0f, 3.0f));
    CPrimitiveBuffer* ring = rays->GetBeamBuffer();
    a->BuildGeometry(0);
    EXPECT_GT(ring->GetWriteOffset(), 0u);
    for (int i = 0; i < 3; ++i)
        rays->EndFrame();
    // Three frame ends come round to the same ring, now emptied for writing from its start.
    EXPECT_EQ(rays->GetBeamBuffer(), ring);
    EXPECT_EQ(ring->GetWriteOffset(), 0u);
    a->Release();
    EXPECT_EQ(rays->GetRayCount(), 0u);
    // The definition was held by its rays alone after the handle was released, so it leaves with
    // the last of them.
    EXPECT_EQ(rays->Find("Rays/Flat.def"), -1);
}

TEST_F(RayInstanceTest, DecalsAndBeamsHeldElsewhereMayOutliveTheirManagers)
{
    // Managers of the test's own, so they can be destroyed while the decal and the ray are still
    // held.
    auto decalManager = std::make_unique<CDecalManager>(rasterizer);
    auto rayManager = std::make_unique<CRayManager>(rasterizer);
    ASSERT_TRUE(decalManager->Init(3));
    ASSERT_TRUE(rayManager->Init());
    WritePack({{"Decals/Plain.def", "// nothing set\n"}});
    const std::int32_t decalHandle = decalManager->Acquire("Decals/Plain.def");
    const std::int32_t rayHandle = rayManager->Acquire("Rays/Flat.def");
    CDecal* decal = decalManager->CreateDecal(decalHandle, 0, 4);
    CRayInstance* ray = rayManager->CreateRay(rayHandle, 0);
    decalManager->Release(decalHandle);
    rayManager->Release(rayHandle);
    ASSERT_TRUE(decal && ray);
    // Marked for the frame as well, so the manager goes away with a decal still in use.
    decal->MarkVisible();
    decalManager.reset();
    rayManager.reset();
    // Their definitions went with the managers; their own release reaches neither.
    EXPECT_FALSE(decal->IsBound());
    EXPECT_FALSE(ray->IsBound());
    EXPECT_EQ(ray->GetEndNode(), nullptr);
    decal->Release();
    ray->Release();
}
