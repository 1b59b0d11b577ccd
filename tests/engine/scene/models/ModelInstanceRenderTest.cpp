/*
 * Checks what a model instance hands to the renderer and what it sets on the device. The first
 * group of tests places an instance, marks it visible or submits it as a shadow caster, and reads
 * the elements that land in the renderer's lists and in the light manager's caster list. The
 * second group calls the instance's drawing, transform, segment and debug methods directly and
 * reads back the bound state, the constants or the results. The lists are shared by the rounds of
 * a test, so loops over cases empty them before the next round.
 */
#include "tests/engine/scene/models/ModelInstanceTestUtil.h"

#include "engine/device/DbgDraw.h"
#include "engine/device/Primitives3D.h"
#include "engine/pipeline/lights/LightRenderElem.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/MultiMaterial.h"
#include "platform/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace ModelInstanceTest;

namespace {

constexpr std::size_t kMaterialFlagsOffset = 64 + 4 + 76; // set name and count, then the record's flags

// The crate with its second material's flags set.
Bytes CrateWithSecondMaterialFlags(Bytes file, std::uint32_t flags)
{
    // Works on its own copy of the file, which is returned unchanged if it has no MMAT resource.
    for (const ModelTest::SResourceSpan& span : ModelTest::ListResources(file))
        if (span.tag == "MMAT") {
            // The set's name and count (64 + 4 bytes) stand once before the records, so adding one
            // record size to the first record's flags offset of 144 lands on the same field of the
            // second record.
            WriteLittleEndian32(file.data() + span.offset + 32 + kMaterialFlagsOffset + Engine::kMaterialRecordBytes,
                                flags);
            break;
        }
    return file;
}

// Gives the floats of a vertex constant register as the device recorded them. The cast is
// unchecked, so the rasterizer must be running on a CRecordingDevice.
const float* VertexConstant(CRasterizer& rasterizer, std::uint32_t reg)
{
    // The value is read from the device and not from the rasterizer, so constants still waiting in
    // the rasterizer have to be sent first.
    rasterizer.ForceSync();
    return static_cast<Platform::Gfx::CRecordingDevice*>(rasterizer.GetDevice())
        ->GetConstantF(Platform::Gfx::EShaderStage::Vertex, reg);
}

} // namespace

class ModelInstanceElements : public ModelInstanceFixture {
protected:
    // Packs the crate anew and places an instance ten units along z. With the default of 0 the
    // second material's flags are still written, as zero. The result can be null, which callers
    // assert against, and the caller owns one reference.
    CModelInstance* Crate(std::uint32_t secondFlags = 0)
    {
        WriteModels({{"Models/Crate.mdl", CrateWithSecondMaterialFlags(Compile(kCrate), secondFlags)}});
        CModelInstance* instance = models->CreateInstanceByName("Models/Crate.mdl", 0);
        if (instance)
            instance->SetPosition({0, 0, 10});
        return instance;
    }
};

TEST_F(ModelInstanceElements, EachOpaquePartGivesOneDeferredElementOnItsMaterial)
{
    CModelInstance* crate = Crate();
    ASSERT_NE(crate, nullptr);
    crate->MarkVisible();
    ASSERT_EQ(ListSize(RENDER_LIST_DEFERRED), 2u);
    for (std::uint32_t j = 0; j < 2; ++j) {
        const SRenderElem& elem = Elem(RENDER_LIST_DEFERRED, j);
        EXPECT_EQ(GetModelInstance(elem.Renderable), crate);
        EXPECT_EQ(elem.PartIndex, j);
        EXPECT_EQ(elem.SubMaterial, static_cast<std::int32_t>(j));
        EXPECT_EQ(elem.InstanceKey, crate->GetModelHandle());
        // The crate's origin is at depth 10 and its faces lie half a unit from it, so 0.7 accepts
        // a depth taken anywhere through the crate along z.
        EXPECT_NEAR(elem.ViewDepth, 10.0f, 0.7f);
        EXPECT_EQ(elem.Properties, SRenderElemProperties(0, 0, 0, 1, 0, 3));
    }
    for (std::uint32_t list : {0u, 2u, 3u, 4u, 5u, 6u})
        EXPECT_EQ(ListSize(list), 0u) << "list " << list;
    EXPECT_EQ(crate->GetRefCount(), 3); // the creator's and one per element
    // Resetting the frame drops the two references the elements held, leaving the creator's for
    // the Release below.
    renderer->ResetFrame();
    EXPECT_EQ(crate->GetRefCount(), 1);
    crate->Release();
}

TEST_F(ModelInstanceElements, ABlendedPartGoesToTheBlendedListWithoutCopies)
{
    CModelInstance* crate = Crate(kMaterialFlagTranslucent);
    ASSERT_NE(crate, nullptr);
    // The forward path, the z-fill and the object colour would each bring further elements for an
    // opaque part. All three are on, so the missing ones for part 1 are due to its translucent
    // material alone.
    renderer->SetForwardPath(1);
    renderer->SetForwardZFill(1);
    crate->SetObjectColor({1, 0, 0, 1}, false);
    crate->MarkVisible();
    ASSERT_EQ(ListSize(RENDER_LIST_BLENDED), 1u);
    EXPECT_EQ(Elem(RENDER_LIST_BLENDED, 0).PartIndex, 1u);
    // The opaque part alone gets the z-fill and the additive copy.
    EXPECT_EQ(ListSize(RENDER_LIST_FORWARD), 1u);
    EXPECT_EQ(ListSize(RENDER_LIST_ZFILL), 1u);
    EXPECT_EQ(ListSize(RENDER_LIST_FORWARD_ADD), 1u);
    EXPECT_EQ(Elem(RENDER_LIST_ZFILL, 0).PartIndex, 0u);
    crate->Release();
}

TEST_F(ModelInstanceElements, TheForwardZFillSwitchDecidesTheSecondElement)
{
    for (std::uint8_t zFill : {0, 1}) {
        SCOPED_TRACE(zFill);
        CModelInstance* crate = Crate();
        ASSERT_NE(crate, nullptr);
        renderer->SetForwardPath(1);
        renderer->SetForwardZFill(zFill);
        crate->MarkVisible();
        EXPECT_EQ(ListSize(RENDER_LIST_FORWARD), 2u);
        EXPECT_EQ(Elem(RENDER_LIST_FORWARD, 0).Properties.MaterialType, 5); // deferred type 0 remapped
        // One z-fill element for each of the crate's two parts, or none at all with the switch
        // off.
        ASSERT_EQ(ListSize(RENDER_LIST_ZFILL), zFill ? 2u : 0u);
        if (zFill) {
            EXPECT_EQ(Elem(RENDER_LIST_ZFILL, 0).Properties, SRenderElemProperties(8, 0, 0, 1, 0, 3));
            EXPECT_EQ(Elem(RENDER_LIST_ZFILL, 0).Priority, 0u);
        }
        // Without the reset the second round would count the first round's elements too and find
        // four in the forward list. It also gives back the elements' references before the crate
        // is released.
        renderer->ResetFrame();
        crate->Release();
    }
}

TEST_F(ModelInstanceElements, ColouredDissolvingOrHighlightedPartsGetAdditiveCopies)
{
    struct SCase {
        const char* name;
        bool forward;
        void (*set)(CModelInstance&);
        // Flags expected on the copy in addition to kElemCopy; zero for an object colour, which
        // has no flag of its own here.
        std::uint32_t extraFlags;
    };
    const SCase cases[] = {
        {"object colour, deferred", false, [](CModelInstance& m) { m.SetObjectColor({0.5f, 0, 0, 1}, false); }, 0},
        {"object colour, forward", true, [](CModelInstance& m) { m.SetObjectColor({0.5f, 0, 0, 1}, false); }, 0},
        {"dissolving", false, [](CModelInstance& m) { m.SetDissolve(0.5f, false); }, kElemDissolving},
        {"highlighted", false, [](CModelInstance& m) { m.SetHighlight(true, {1, 1, 0, 1}, false); }, kElemHighlighted},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CModelInstance* crate = Crate();
        ASSERT_NE(crate, nullptr);
        renderer->SetForwardPath(c.forward ? 1 : 0);
        renderer->SetInstancing(1);
        crate->SetInstancingAllowed(true);
        c.set(*crate);
        // The renderer's switch and the instance's flag are both on, so the refusal comes from the
        // changed look alone.
        EXPECT_FALSE(crate->CanInstance(0, 0));
        crate->MarkVisible();
        const std::uint32_t list = c.forward ? RENDER_LIST_FORWARD_ADD : RENDER_LIST_DEFERRED_ADD;
        ASSERT_EQ(ListSize(list), 2u);
        const SRenderElemProperties& copy = Elem(list, 0).Properties;
        EXPECT_EQ(copy.MaterialType, c.forward ? 12 : 1);
        EXPECT_EQ(copy.Flags, kElemCopy | c.extraFlags);
        EXPECT_EQ(copy.SrcBlend, 1);
        EXPECT_EQ(copy.DstBlend, 1);
        EXPECT_EQ(copy.DepthFunc, 2);
        // The main element never carries the highlight bit.
        const std::uint32_t mainList = c.forward ? RENDER_LIST_FORWARD : RENDER_LIST_DEFERRED;
        // The mask leaves kElemDissolving in the dissolving case and 0 in the other three.
        EXPECT_EQ(Elem(mainList, 0).Properties.Flags, c.extraFlags & kElemDissolving);
        renderer->ResetFrame();
        crate->Release();
    }
}

TEST_F(ModelInstanceElements, ASilhouetteAddsAListSixCopyAndMarksTheMainElement)
{
    CModelInstance* crate = Crate();
    ASSERT_NE(crate, nullptr);
    crate->SetSilhouette(true, false);
    // This 6 must come back as the last value of the silhouette element's properties below.
    crate->SetSilhouetteDepthCompare(6, false);
    crate->MarkVisible();
    ASSERT_EQ(ListSize(RENDER_LIST_SILHOUETTE), 2u);
    EXPECT_EQ(Elem(RENDER_LIST_SILHOUETTE, 0).Properties, SRenderElemProperties(9, kElemCopy, 0, 4, 5, 6));
    // The equality is exact: the main element gets the silhouette mark but not kElemCopy, which
    // belongs to the added element.
    EXPECT_EQ(Elem(RENDER_LIST_DEFERRED, 0).Properties.Flags, kElemSilhouette);
    crate->Release();
}

TEST_F(ModelInstanceElements, InstancingNeedsTheSwitchTheFlagAndAnUnchangedLook)
{
    struct SCase {
        const char* name;
        void (*set)(CRenderer&, CModelInstance&);
        bool instanced;
        bool instancedInShadows;
    };
    // The last two columns differ for a highlight and an object colour: these change the colour
    // only, so the shadows can still be instanced. Dissolving and clip planes change which pixels
    // exist, so they rule it out in both.
    const SCase cases[] = {
        {"allowed", [](CRenderer&, CModelInstance&) {}, true, true},
        {"switch off", [](CRenderer& r, CModelInstance&) { r.SetInstancing(0); }, false, false},
        {"flag off", [](CRenderer&, CModelInstance& m) { m.SetInstancingAllowed(false); }, false, false},
        {"highlighted", [](CRenderer&, CModelInstance& m) { m.SetHighlight(true, {1, 1, 1, 1}, false); }, false, true},
        {"object colour", [](CRenderer&, CModelInstance& m) { m.SetObjectColor({0, 0, 0, 0.5f}, false); }, false, true},
        {"dissolving", [](CRenderer&, CModelInstance& m) { m.SetDissolve(0.3f, false); }, false, false},
        {"clip plane", [](CRenderer&, CModelInstance& m) { m.AddClipPlane({0, 1, 0, 0}); }, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CModelInstance* crate = Crate();
        ASSERT_NE(crate, nullptr);
        renderer->SetInstancing(1);
        crate->SetInstancingAllowed(true);
        c.set(*renderer, *crate);
        EXPECT_EQ(crate->CanInstance(0, 1), c.instanced);
        crate->MarkVisible();
        // The element's flag must agree with what CanInstance answered just before.
        EXPECT_EQ((Elem(RENDER_LIST_DEFERRED, 1).Properties.Flags & kElemInstanced) != 0, c.instanced);
        crate->SubmitShadowCaster();
        // Held by reference, so that the clear below empties the light manager's own list and the
        // next case again finds exactly two casters.
        auto& casters = rasterizer->GetLightManager()->GetCasterElements();
        ASSERT_EQ(casters.size(), 2u);
        EXPECT_EQ((casters[0].flags & kElemInstanced) != 0, c.instancedInShadows);
        casters.clear();
        renderer->ResetFrame();
        crate->Release();
    }
    // A skinned mesh never is.
    CModelInstance* figure = Make(kFigure);
    ASSERT_NE(figure, nullptr);
    // The renderer's switch is still on from the last round of the loop, so with the flag set here
    // only the skinning is left to refuse.
    figure->SetInstancingAllowed(true);
    EXPECT_FALSE(figure->CanInstance(0, 0));
    figure->Release();
}

TEST_F(ModelInstanceElements, SkinningQualityFollowsTheScreenSizeAndOnlyRisesWithinAFrame)
{
    struct SCase {
        const char* name;
        const char* meshLine;
        float distance;
        std::int32_t quality;
    };
    // Distance alone lowers the quality from 1 at 3 units to 0 at 60; the fullskin word in the
    // mesh line keeps it at 1 at the same 60.
    const SCase cases[] = {
        {"near", "mesh -1 skinned", 3.0f, 1},
        {"far", "mesh -1 skinned", 60.0f, 0},
        {"far, always full", "mesh -1 skinned fullskin", 60.0f, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string description = kFigure;
        // Swaps the mesh line inside the figure's description, which for the first two cases puts
        // back the same text. kFigure must contain "mesh -1 skinned": if it is not found, replace
        // throws std::out_of_range.
        description.replace(description.find("mesh -1 skinned"), std::strlen("mesh -1 skinned"), c.meshLine);
        CModelInstance* figure = Make(description.c_str());
        ASSERT_NE(figure, nullptr);
        figure->SetPosition({0, -1.2f, c.distance});
        figure->MarkVisible();
        const SMeshInstanceData& record = *figure->GetMeshInstance(0);
        EXPECT_EQ(record.Skin.GetQuality(), c.quality);
        // The request is stamped with the current frame, which is how a later request can be told
        // to belong to the same frame.
        EXPECT_EQ(record.Skin.GetRequestFrame(), static_cast<std::int32_t>(rasterizer->GetFrameIndex()));
        EXPECT_EQ(ListSize(RENDER_LIST_DEFERRED), 1u);
        EXPECT_EQ(Elem(RENDER_LIST_DEFERRED, 0).Properties.Flags, kElemSkinned);
        // A shadow request of the same frame does not lower it.
        figure->SubmitShadowCaster();
        EXPECT_EQ(record.Skin.GetQuality(), c.quality);
        rasterizer->GetLightManager()->GetCasterElements().clear();
        renderer->ResetFrame();
        figure->Release();
    }
}

TEST_F(ModelInstanceElements, MeshesThatCastNoShadowGiveNoCasters)
{
    // Two meshes, of which only the second is marked noshadow, so the single caster must name mesh
    // 0. The dissolve set below has to reach that caster as both a flag and an amount.
    CModelInstance* both = Make("material a\nmesh\nbox 1 1 1\nmesh -1 noshadow\nbox 2 2 2\n");
    ASSERT_NE(both, nullptr);
    both->SetDissolve(0.25f, false);
    both->SubmitShadowCaster();
    auto& casters = rasterizer->GetLightManager()->GetCasterElements();
    ASSERT_EQ(casters.size(), 1u);
    EXPECT_EQ(casters[0].mesh, 0u);
    EXPECT_EQ(casters[0].flags, kElemDissolving);
    EXPECT_FLOAT_EQ(casters[0].dissolveAmount, 0.25f);
    casters.clear();
    both->Release();
}

// These tests call the instance's methods themselves instead of going through a drawn frame, so
// each PrepareMesh or BeginShadowRender needs its own FinishMesh.
class ModelInstanceCallbacks : public ModelInstanceFixture {};

TEST_F(ModelInstanceCallbacks, AnUnskinnedFrameDrawsFromTheMeshBufferWithItsStencilAndColour)
{
    CModelInstance* figure = Make(kFigure);
    ASSERT_NE(figure, nullptr);
    figure->SetInstanceColor({0.25f, 0.5f, 0.75f, 1}, false);
    const SMeshInstanceData& record = *figure->GetMeshInstance(0);
    // The mesh's own buffer and the unskinned declaration are expected with and without velocity,
    // and nothing on the second stream.
    for (bool velocity : {false, true}) {
        figure->PrepareMesh(0, CMatrix44(), velocity, false);
        // The clip planes count as applied from PrepareMesh until FinishMesh, even for an instance
        // that has none.
        EXPECT_TRUE(figure->AreClipPlanesApplied());
        EXPECT_EQ(rasterizer->GetBoundDeclaration(), record.Declarations[MESH_DECL_UNSKINNED]);
        EXPECT_EQ(rasterizer->GetStreamSource(0), record.Mesh->GetVertexBuffer());
        EXPECT_EQ(rasterizer->GetStreamSource(1), nullptr);
        EXPECT_EQ(rasterizer->GetStencilRef(), 64);
        const float* color = VertexConstant(*rasterizer, CModelInstance::kInstanceColorRegister);
        EXPECT_FLOAT_EQ(color[1], 0.5f);
        figure->FinishMesh(0);
        EXPECT_FALSE(figure->AreClipPlanesApplied());
    }
    // The silhouette pass reads through the complement of the silhouette stencil.
    figure->PrepareMesh(0, CMatrix44(), false, true);
    // 131 is 255 - 124, the complement of 124 in eight bits.
    EXPECT_EQ(rasterizer->GetStencilMask(), 131);
    // The silhouette pass doesn't use the instance colour: green reads 1.0 here, where the normal
    // pass above gave 0.5.
    EXPECT_FLOAT_EQ(VertexConstant(*rasterizer, CModelInstance::kInstanceColorRegister)[1], 1.0f);
    figure->FinishMesh(0);
    // Depth only: positions alone.
    figure->BeginShadowRender(0, CMatrix44(), false);
    EXPECT_EQ(rasterizer->GetBoundDeclaration(), record.Declarations[MESH_DECL_POSITION]);
    EXPECT_EQ(rasterizer->GetStreamSource(0), record.Mesh->GetPositionBuffer());
    figure->FinishMesh(0);
    figure->Release();
}

TEST_F(ModelInstanceCallbacks, VertexAnimationConstantsTakeTheMinimumHeight)
{
    // The box is 1.2 high and raised by 0.6, so it stands on the ground from 0 to 1.2.
    CModelInstance* tree = Make("material a\nmesh -1 vertexanim\noffset 0 0.6 0\nbox 0.6 1.2 0.8\n");
    ASSERT_NE(tree, nullptr);
    tree->SetMeshShaderConstants(0);
    const float* size = VertexConstant(*rasterizer, CModelInstance::kVertexAnimSizeRegister);
    // The real height of 1.2 is below the minimum, so 3 is used, and the third value is the
    // reciprocal of that raised height. The second is sqrt(0.36 + 0.64) / 2 = 0.5, and the fourth,
    // 2, is its reciprocal.
    EXPECT_FLOAT_EQ(size[0], 3.0f);
    EXPECT_FLOAT_EQ(size[1], 0.5f); // half the 0.6 x 0.8 diagonal
    EXPECT_FLOAT_EQ(size[2], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(size[3], 2.0f);
    EXPECT_FLOAT_EQ(VertexConstant(*rasterizer, CModelInstance::kVertexAnimModeRegister)[3], 0.0f);
    tree->Release();
}

TEST_F(ModelInstanceCallbacks, SilhouettesScaleAndBillboardsTurnAwayFromTheEye)
{
    CModelInstance* sign = Make("material a\nmesh -1 billboard\nplane 1 1\n");
    ASSERT_NE(sign, nullptr);
    sign->SetPosition({0, 0, 10});
    sign->SetScale({2, 2, 2});
    sign->SetSilhouetteScale(1.5f, false);
    CMatrix44 eye = CMatrix44::MakeTranslation({0, 0, 0});
    CMatrix44 world, previous;
    // The last argument selects the silhouette pass. It is false here, so the silhouette scale of
    // 1.5 must leave the lengths at 2.
    sign->GetInstanceTransform(0, eye, world, previous, false);
    // Third axis from the eye to the sign, scale and place kept.
    CVector3 lengths;
    world.GetAxisLengths(lengths);
    EXPECT_NEAR(lengths.x, 2.0f, 1e-4f);
    // The axis is divided by its length to take out the scale. The eye is at the origin and the
    // sign straight ahead on z, so the unit axis must be (0, 0, 1).
    EXPECT_NEAR(world.GetColumn3(2).z / lengths.z, 1.0f, 1e-4f);
    EXPECT_NEAR(world.GetTranslation().z, 10.0f, 1e-4f);
    sign->GetInstanceTransform(0, eye, world, previous, true);
    world.GetAxisLengths(lengths);
    // The instance scale of 2 times the silhouette scale of 1.5.
    EXPECT_NEAR(lengths.y, 3.0f, 1e-4f);
    sign->Release();
}

TEST_F(ModelInstanceCallbacks, ASegmentHitsTheNearestTriangleInWorldSpace)
{
    CModelInstance* crate = Make(kCrate);
    ASSERT_NE(crate, nullptr);
    crate->SetPosition({5, 0, 0});
    CVector3 point, normal;
    // The segment runs through the whole crate along z and crosses its faces at -0.5 and 0.5. The
    // hit nearest the start is wanted, with a normal facing back towards it, and x = 5 shows that
    // the point is in world space.
    ASSERT_TRUE(crate->IntersectSegment({5, 0, -5}, {5, 0, 5}, point, normal));
    EXPECT_NEAR(point.z, -0.5f, 1e-4f);
    EXPECT_NEAR(point.x, 5.0f, 1e-4f);
    EXPECT_LT(normal.z, 0.0f);
    // At y = 3 the segment passes above the crate.
    EXPECT_FALSE(crate->IntersectSegment({5, 3, -5}, {5, 3, 5}, point, normal));
    crate->Release();
}

TEST_F(ModelInstanceCallbacks, EngineDebugDrawsTheNodeTheBonesTheMeshBoxesAndTheBounds)
{
    CModelInstance* figure = Make(kFigure);
    ASSERT_NE(figure, nullptr);
    figure->SetPosition({0, 0, 10});
    CPrimitives3D& lines = *rasterizer->GetPrimitives3D();
    CDbgDraw& draw = *rasterizer->GetDbgDraw();
    // What one box of each kind costs in lines.
    lines.Clear();
    // The costs are measured instead of written down, so the total below holds however many lines
    // a box takes.
    draw.DrawBox(CBoundingBox({0, 0, 0}, {1, 1, 1}), CColor(1, 0, 0, 1));
    const std::uint32_t box = lines.GetLineCount();
    lines.Clear();
    draw.DrawOrientedBox(COrientedBox(), CColor(0, 1, 0, 1));
    const std::uint32_t orientedBox = lines.GetLineCount();
    lines.Clear();

    figure->MarkVisible();
    EXPECT_EQ(lines.GetLineCount(), 0u); // off by default
    // Switched on for a single MarkVisible, so that the lines are counted exactly once.
    rasterizer->SetEngineDebug(true);
    figure->MarkVisible();
    rasterizer->SetEngineDebug(false);
    // Node axes, then per bone a line to its parent and its axes, one box per mesh, the bounds.
    EXPECT_EQ(lines.GetLineCount(), 3u + 4u * (1u + 3u) + orientedBox + box);
    lines.Clear();
    figure->Release();
}
