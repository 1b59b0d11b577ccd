/*
 * These tests compile small text descriptions into model files, write them into a pack and check
 * what the model manager makes of them. The first group covers binding, refusal of broken data,
 * the instance list and wrappers. Later groups cover clip planes, motion history, poses and
 * animation layers. Nearly every test gets its instance through Make or CreateInstanceByName and
 * must call Release itself, since the instance list lives in the manager and is checked for
 * leftovers. Expected positions follow from the node offsets in kFigure, so a change to that text
 * changes the numbers here.
 */
#include "tests/engine/scene/models/ModelInstanceTestUtil.h"

#include "anim/Animation.h"
#include "engine/resources/Mesh.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "tests/engine/scene/SceneTestUtil.h"
#include "tests/engine/scene/models/SwingLayers.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace ModelInstanceTest;

namespace {

using Patch = void (*)(Bytes& file);

// Where a resource's data begins, by its tag and its place among those of the tag.
std::size_t DataOffset(const Bytes& file, const char* tag, std::size_t nth = 0)
{
    // The tag is compared first, so nth counts down only on resources of that tag: with nth 1 the
    // first match is passed over and the second is returned. The 32 bytes added step over what
    // precedes the data in the span.
    for (const ModelTest::SResourceSpan& span : ModelTest::ListResources(file))
        if (span.tag == tag && nth-- == 0)
            return span.offset + 32;
    // ADD_FAILURE marks the test as failed without ending it, so the caller still gets a value and
    // carries on with offset 0.
    ADD_FAILURE() << "no resource " << tag;
    return 0;
}

void Put32(Bytes& file, std::size_t at, std::uint32_t value) { WriteLittleEndian32(file.data() + at, value); }

} // namespace

class ModelInstanceBinding : public ModelInstanceFixture {};

TEST_F(ModelInstanceBinding, AModelBindsWithItsMeshRecordsAndDeclarations)
{
    // Make passes node flags 0 here, which is why the light mask further down is 2, the value of
    // an instance that is not static.
    CModelInstance* instance = Make(kFigure);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->IsValid());
    EXPECT_EQ(instance->GetBoneCount(), 4u);
    ASSERT_EQ(instance->GetMeshCount(), 1u);
    SMeshInstanceData* record = instance->GetMeshInstance(0);
    EXPECT_NE(record->Skin.GetJob(), nullptr); // skinned
    for (CVertexDeclaration* declaration : record->Declarations)
        EXPECT_NE(declaration, nullptr);
    // The six skinning elements and texture coordinate 0, 76 bytes a vertex.
    EXPECT_EQ(record->Mesh->GetVertexBuffer()->GetFormat(), 0x17Eu);
    // 0x17E has seven bits set, bits 1 to 6 and bit 8, which agrees with the seven elements named
    // above.
    EXPECT_EQ(GetVertexSize(0x17E), 76u);
    // The skinned column reads the skinned vertex from stream 1, and with velocity once more from 2.
    bool fromStream2 = false;
    // The element order is left open: it is enough that one element of the velocity declaration
    // reads stream 2.
    for (const SVertexDeclElement& element : record->Declarations[MESH_DECL_SKINNED_VELOCITY]->GetElements())
        fromStream2 = fromStream2 || element.stream == 2;
    EXPECT_TRUE(fromStream2);
    // Bones are numbered in the order of the node lines: hips 0, spine 1, head 2, leg 3. An
    // unknown name gives -1 and not a bone.
    EXPECT_EQ(instance->FindBone("head"), 2);
    EXPECT_EQ(instance->FindBone("tail"), -1);
    EXPECT_EQ(instance->GetLightMask(), 2u);
    EXPECT_FALSE(instance->IsBusy());
    instance->Release();
}

TEST_F(ModelInstanceBinding, AModelWithoutMeshesBindsAndDrawsNothing)
{
    // A lone node gives the model a skeleton but no mesh, so marking it visible must work with an
    // empty set of mesh records.
    CModelInstance* instance = Make("node root -1 0 0 0\n");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetMeshCount(), 0u);
    instance->SetPosition({0, 0, 10});
    instance->MarkVisible();
    for (std::uint32_t list = 0; list < RENDER_LIST_COUNT; ++list)
        EXPECT_EQ(ListSize(list), 0u);
    instance->Release();
}

TEST_F(ModelInstanceBinding, ASkinnedMeshWithoutBlendIndicesIsRefusedAndLeavesTheList)
{
    // A plain mesh flagged skinned, with the four influence ranges its data then needs.
    Bytes file = Compile(kCrate);
    ASSERT_FALSE(file.empty());
    const std::vector<ModelTest::SResourceSpan> spans = ModelTest::ListResources(file);
    for (const ModelTest::SResourceSpan& span : spans)
        if (span.tag == "MESH") {
            // The flag word lies 4 bytes into the mesh data, ahead of the insertion point at 32,
            // so the insertion does not move it. The 32 zero bytes are four ranges of 8 bytes
            // each. The loop stops after this mesh because the insertion makes the offsets listed
            // in spans out of date.
            Put32(file, span.offset + 32 + 4, kMeshFlagSkinned);
            ModelTest::InsertIntoResource(file, span, 32, Bytes(32, 0));
            break;
        }
    WriteModels({{"Models/Test.mdl", file}});
    const std::int32_t handle = models->Acquire("Models/Test.mdl");
    ASSERT_NE(handle, -1); // it loads; only an instance needs the skinning elements
    // The size is taken after the model has loaded, so the comparison shows that the refused
    // instance did not stay in the list.
    const std::size_t before = models->GetInstances().size();
    EXPECT_EQ(models->CreateInstance(handle, 0), nullptr);
    EXPECT_EQ(models->GetInstances().size(), before);
    models->Release(handle);
}

TEST_F(ModelInstanceBinding, TheShadowMaskFollowsTheStaticFlagAndTheShadowSwitch)
{
    struct SCase {
        std::uint32_t nodeFlags;
        bool castShadows;
        std::uint32_t mask;
        bool accepted;
    };
    // A static instance answers to bit 1 and any other to bit 2; one shared bit is enough, so mask
    // 3 accepts a moving instance. With shadows switched off the answer is no whatever the mask,
    // as the two cases with false show.
    const SCase cases[] = {
        {CDrawableEngineNode::kStatic, true, 1, true}, {CDrawableEngineNode::kStatic, true, 2, false},
        {0, true, 2, true},                            {0, true, 1, false},
        {0, true, 3, true},                            {0, false, 3, false},
        {CDrawableEngineNode::kStatic, false, 1, false},
    };
    const Bytes file = Compile(kCrate);
    WriteModels({{"Models/Crate.mdl", file}});
    for (const SCase& c : cases) {
        CModelInstance* instance = models->CreateInstanceByName("Models/Crate.mdl", c.nodeFlags);
        ASSERT_NE(instance, nullptr);
        instance->SetCastShadows(c.castShadows);
        EXPECT_EQ(instance->AcceptsLightMask(c.mask), c.accepted)
            << "flags " << c.nodeFlags << " shadows " << c.castShadows << " mask " << c.mask;
        instance->Release();
    }
}

// The instance that fills the gap must also be told its new index. Here made[1] goes from place 1
// to place 0, and its own release afterwards still finds it and empties the list.
TEST_F(ModelInstanceBinding, TheInstanceListSwapsTheLastIntoAFreedPlace)
{
    WriteModels({{"Models/Crate.mdl", Compile(kCrate)}});
    CModelInstance* made[3] = {};
    for (CModelInstance*& instance : made)
        instance = models->CreateInstanceByName("Models/Crate.mdl", 0);
    ASSERT_EQ(models->GetInstances().size(), 3u);
    made[2]->Release(); // the last: the others keep their places
    EXPECT_EQ(made[0]->GetListIndex(), 0);
    EXPECT_EQ(made[1]->GetListIndex(), 1);
    made[0]->Release(); // the first: the last moves to 0
    ASSERT_EQ(models->GetInstances().size(), 1u);
    EXPECT_EQ(models->GetInstances()[0], made[1]);
    EXPECT_EQ(made[1]->GetListIndex(), 0);
    made[1]->Release();
    EXPECT_TRUE(models->GetInstances().empty());
}

// The count of 1 belongs to the wrapper, so the test never calls Release: deleting the wrapper
// drops the last reference and takes the instance out of the list.
TEST_F(ModelInstanceBinding, AWrapperKeepsTheOnlyReferenceAndHandsOutTheInstance)
{
    WriteModels({{"Models/Crate.mdl", Compile(kCrate)}});
    CEngineModelWrapper* wrapper = models->CreateModelWrapperByName("Models/Crate.mdl", 0);
    ASSERT_NE(wrapper, nullptr);
    CModelInstance* instance = wrapper->GetNode();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetRefCount(), 1);
    // The cast matters because a base class may start at another address inside the object; it
    // turns the instance pointer into the interface pointer before the two are compared.
    EXPECT_EQ(wrapper->GetAnimableModelInstance(), static_cast<Anim::IAnimableModelInstance*>(instance));
    delete wrapper;
    EXPECT_TRUE(models->GetInstances().empty());
    // A missing path and the handle -1 both give no wrapper at all, so callers test the wrapper
    // and not the node inside it.
    EXPECT_EQ(models->CreateModelWrapperByName("Models/Missing.mdl", 0), nullptr);
    EXPECT_EQ(models->CreateModelWrapper(-1, 0), nullptr);
}

// Broken model data, each made by patching what modelc wrote. The loader
// already refuses some of these; the rest reach the first instance, which
// must refuse them before the pose or a draw reads outside an array.
TEST_F(ModelInstanceBinding, BrokenModelsAreRefusedAtTheirFirstInstance)
{
    struct SCase {
        const char* name;
        const char* description;
        // The patches below capture nothing, which is what lets a lambda convert to this plain
        // function pointer.
        Patch patch;
    };
    // The parent patches reach node 1, the spine, at 172 + 160 = 332 bytes into the data. Its
    // parent should be 0, and a parent must come before its child, so both 3 and 1 break the
    // order. 0xFFFFFFFE reads as -2 when signed. The index patch turns the sixth 16-bit index into
    // 0x7FFF, or 32767. Bone 4 is one past the last of four bones. The influence patch writes the
    // second word of the fourth range.
    const SCase cases[] = {
        {"parent after its bone", kFigure,
         [](Bytes& f) { Put32(f, DataOffset(f, "MDEL") + kNodeParentOffset + kNodeBytes, 3); }},
        {"parent at its own bone", kFigure,
         [](Bytes& f) { Put32(f, DataOffset(f, "MDEL") + kNodeParentOffset + kNodeBytes, 1); }},
        {"parent below -1", kFigure,
         [](Bytes& f) { Put32(f, DataOffset(f, "MDEL") + kNodeParentOffset, 0xFFFFFFFEu); }},
        {"part range past the index buffer", kCrate,
         [](Bytes& f) { Put32(f, DataOffset(f, "MESH") + 32 + 4 + 12 + 8, 1000); }},
        {"index value past the vertices", kCrate,
         [](Bytes& f) { f[DataOffset(f, "IDXB") + 32 + 2 * 5] = 0xFF, f[DataOffset(f, "IDXB") + 33 + 2 * 5] = 0x7F; }},
        {"mesh on a bone past the bones", kFigure, [](Bytes& f) { Put32(f, DataOffset(f, "MESH"), 4); }},
        {"influence range past the vertices", kFigure,
         [](Bytes& f) { Put32(f, DataOffset(f, "MESH") + 32 + 8 * 3 + 4, 100000); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = Compile(c.description);
        ASSERT_FALSE(file.empty());
        c.patch(file);
        WriteModels({{"Models/Broken.mdl", file}});
        // Only the creation is captured, so a message printed by the later Acquire cannot satisfy
        // the search for the path.
        testing::internal::CaptureStderr();
        EXPECT_EQ(models->CreateInstanceByName("Models/Broken.mdl", 0), nullptr);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(models->GetInstances().empty());
        // A model that loads is named when an instance refuses it.
        const std::int32_t handle = models->Acquire("Models/Broken.mdl");
        // A handle of -1 means the loader itself refused the file, and then no message from an
        // instance is expected.
        if (handle != -1) {
            EXPECT_NE(said.find("Models/Broken.mdl"), std::string::npos) << said;
            models->Release(handle);
        }
        // Each case reuses the same path, so the models are let go before the next broken file is
        // written under it.
        TexturesTest::ReleaseAll(*models);
    }
}

TEST_F(ModelInstanceBinding, TheFirstSoundModelCheckIsKeptForLaterInstances)
{
    WriteModels({{"Models/Crate.mdl", Compile(kCrate)}});
    CModelInstance* first = models->CreateInstanceByName("Models/Crate.mdl", 0);
    ASSERT_NE(first, nullptr);
    // The result is kept on the model and not on the instance. The second instance is made from
    // the same model handle, so it meets a model that already carries the 1.
    EXPECT_EQ(first->GetModel()->GetInstanceCheck(), 1);
    CModelInstance* second = models->CreateInstance(first->GetModelHandle(), 0);
    EXPECT_NE(second, nullptr);
    second->Release();
    first->Release();
}

class ModelInstanceState : public ModelInstanceFixture {};

// Between push and pop the plane list is frozen: the added plane and the clear both leave the
// count at 5. The pop must take back just the four planes that went on, not five, or it would
// remove planes pushed by others.
TEST_F(ModelInstanceState, ClipPlanesArePushedAndPoppedOneForOneAndHeldWhileApplied)
{
    CModelInstance* instance = Make(kCrate);
    ASSERT_NE(instance, nullptr);
    for (int i = 0; i < 5; ++i)
        instance->AddClipPlane({1, 0, 0, static_cast<float>(i)});
    EXPECT_TRUE(instance->HasClipPlanes());
    instance->PushClipPlanes();
    EXPECT_TRUE(instance->AreClipPlanesApplied());
    EXPECT_EQ(rasterizer->GetClipPlaneCount(), 4u); // the rasterizer keeps four
    instance->AddClipPlane({0, 1, 0, 0});
    instance->ClearClipPlanes();
    EXPECT_EQ(instance->GetClipPlanes().size(), 5u);
    instance->PopClipPlanes();
    EXPECT_EQ(rasterizer->GetClipPlaneCount(), 0u);
    EXPECT_FALSE(instance->AreClipPlanesApplied());
    // The same call that had no effect while the planes were applied now empties the list.
    instance->ClearClipPlanes();
    EXPECT_FALSE(instance->HasClipPlanes());
    EXPECT_TRUE(instance->GetClipPlanes().empty());
    instance->Release();
}

TEST_F(ModelInstanceState, TheMotionHistoryKeepsLastFramesMatricesUntilAReset)
{
    CModelInstance* instance = Make(kFigure);
    ASSERT_NE(instance, nullptr);
    instance->SetPosition({0, 0, 10});
    instance->Update(0.1f);
    // This is a reference into the instance's own poses, so the checks below read new values after
    // each update without fetching it again.
    const SBonePose& head = instance->GetBonePoses()[2];
    // The returned transform is dropped. The call is made after each Update so that the pose is
    // worked out before its matrices are read.
    instance->GetAttachTransform(2);
    // A new instance starts its history: nothing moved.
    SceneTest::ExpectNear(head.PrevWorldMatrix, head.WorldMatrix);
    SceneTest::ExpectNear(head.World.position, {0, 2, 10});

    // MoveTo leaves the history in place, so the previous matrix still holds x = 0 while the
    // current one is at 1. The next move to 4 then leaves 1 behind.
    instance->MoveTo({1, 0, 10});
    instance->Update(0.1f);
    instance->GetAttachTransform(2);
    SceneTest::ExpectNear(head.World.position, {1, 2, 10});
    SceneTest::ExpectNear(head.PrevWorldMatrix.GetTranslation(), {0, 2, 10});

    // Each frame without a reset keeps the one before it.
    instance->MoveTo({4, 0, 10});
    instance->Update(0.1f);
    instance->GetAttachTransform(2);
    SceneTest::ExpectNear(head.World.position, {4, 2, 10});
    SceneTest::ExpectNear(head.PrevWorldMatrix.GetTranslation(), {1, 2, 10});

    instance->MoveTo({2, 0, 10});
    // The reset comes after the move and before the update, so the previous matrix takes the new
    // place, x = 2, and not the 4 of the frame before.
    instance->ResetPreviousTransform();
    instance->Update(0.1f);
    instance->GetAttachTransform(2);
    SceneTest::ExpectNear(head.PrevWorldMatrix, head.WorldMatrix);
    instance->Release();
}

TEST_F(ModelInstanceState, ThePoseGivesSkinMatricesBoundsAndAttachPoints)
{
    CModelInstance* instance = Make(kFigure);
    ASSERT_NE(instance, nullptr);
    instance->SetPosition({3, 0, 10});
    // In the bind pose every skinning matrix is the identity.
    instance->GetAttachTransform(0);
    // The node stands at (3, 0, 10), yet the matrices are identities: they work in model space and
    // leave the node's placement out.
    for (std::uint32_t b = 0; b < instance->GetBoneCount(); ++b)
        SceneTest::ExpectNear(instance->GetSkinMatrices()[b], CMatrix44());
    // Index -1 stands for the node itself. For the leg the offsets add up: hips (0, 1, 0) plus
    // (0.2, -0.5, 0) gives (0.2, 0.5, 0), and the node's place makes it (3.2, 0.5, 10).
    SceneTest::ExpectNear(instance->GetAttachTransform(-1).position, {3, 0, 10});
    SceneTest::ExpectNear(instance->GetAttachTransform(3).position, {3.2f, 0.5f, 10});
    const CBoundingBox& box = instance->GetBoundingBox();
    // The head's box is 0.2 high around y = 2, so it ends at 2.1. The leg's box, 0.8 high around
    // 0.5, would end at 0.1.
    EXPECT_NEAR(box.max.y, 2.1f, 1e-4f); // the head's box
    EXPECT_NEAR(box.min.y, 0.0f, 1e-4f); // the node's own position, below the leg
    instance->Release();
}

class ModelInstanceLayers : public ModelInstanceFixture {
protected:
    void SetUp() override
    {
        ModelInstanceFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no layer test runs
        // without animation.
        ASSERT_TRUE(InitAnimation());
    }
};

TEST_F(ModelInstanceLayers, LayersAreAddedByBoneRemovedByIndexAndCleared)
{
    CModelInstance* instance = Make(kFigure);
    ASSERT_NE(instance, nullptr);
    // Adding returns the new layer's index. Bone -1 is accepted although it names no bone, while 9
    // is refused because the figure has only bones 0 to 3.
    EXPECT_EQ(instance->AddAnimLayer("spine", 1.0f), 0);
    EXPECT_EQ(instance->AddAnimLayerAtBone(-1, 0.5f), 1);
    EXPECT_EQ(instance->AddAnimLayerAtBone(9, 1.0f), -1); // past the bones
    EXPECT_EQ(instance->GetAnimLayerCount(), 2u);
    instance->RemoveAnimLayer(-1);
    instance->RemoveAnimLayer(5);
    EXPECT_EQ(instance->GetAnimLayerCount(), 2u);
    // Removing index 0 moves the later layer down, so indices held from earlier calls are no
    // longer valid. A null node is accepted for a layer that exists, and index 3 fails because
    // only one layer is left.
    instance->RemoveAnimLayer(0);
    EXPECT_EQ(instance->GetAnimLayerCount(), 1u);
    EXPECT_EQ(instance->GetAnimLayerNode(0), nullptr);
    EXPECT_TRUE(instance->SetAnimLayerNode(0, nullptr));
    EXPECT_FALSE(instance->SetAnimLayerNode(3, nullptr));
    instance->ClearLayers();
    EXPECT_EQ(instance->GetAnimLayerCount(), 0u);
    instance->Release();
}

namespace {

// Layers that turn the spine (bone 1) half a turn about Z and leave the rest.
SAnimLayerOps HalfTurnOps()
{
    // The other operations stay those of SwingOps; only the blend is replaced.
    SAnimLayerOps ops = SwingOps();
    // The quaternion is (0, 0, sin 90°, cos 90°), half the angle of the 180 degree turn. The count
    // check keeps the write inside poses that have a bone 1.
    ops.blend = [](const Anim::CAnimLayerInstance*, CTransform* pose, std::uint32_t count) {
        if (count > 1)
            pose[1].rotation = {0.0f, 0.0f, 1.0f, 0.0f};
    };
    return ops;
}

} // namespace

class ModelInstancePose : public ModelInstanceFixture {
protected:
    void SetUp() override
    {
        ModelInstanceFixture::SetUp();
        // The operations are set for the whole program and not for one instance, so TearDown has
        // to put the defaults back for the tests that follow.
        SetAnimLayerOps(HalfTurnOps());
    }
    void TearDown() override
    {
        // The base goes first, so whatever it releases still finds the operations it was used
        // with.
        ModelInstanceFixture::TearDown();
        SetAnimLayerOps(SAnimLayerOps{});
    }
};

TEST_F(ModelInstancePose, ThePoseTurnsABoneAboutItsRestPlaceAndTheSkinUndoesTheBind)
{
    // Rest places in the model: hips (0, 1, 0), spine (0, 1.5, 0), head (0, 2, 0).
    CModelInstance* instance = Make(kFigure);
    ASSERT_NE(instance, nullptr);
    instance->SetPosition({3, 0, 10});
    // Bone -1 and weight 1 hand the whole pose to the blend, which turns bone 1 alone.
    ASSERT_EQ(instance->AddAnimLayerAtBone(-1, 1.0f), 0);
    instance->Update(0.1f);
    // The spine turns where it rests (rest offset, then the pose), so it stays
    // at 1.5 and carries the head half a metre below it.
    SceneTest::ExpectNear(instance->GetAttachTransform(1).position, {3, 1.5f, 10});
    SceneTest::ExpectNear(instance->GetAttachTransform(2).position, {3, 1.0f, 10});
    SceneTest::ExpectNear(instance->GetAttachTransform(0).position, {3, 1, 10});
    // Skin matrices take bind-pose model points to posed model points: the
    // spine's turns about (0, 1.5, 0), the head's rest point follows the spine.
    const CMatrix44* skin = instance->GetSkinMatrices();
    // A half turn about (0, 1.5) maps (x, y) to (-x, 3 - y): (0, 2.5) goes to (0, 0.5) and (1,
    // 1.5) to (-1, 1.5). The head has no turn of its own, so it follows the same rule and (0, 3)
    // lands on (0, 0). The hips are the spine's parent and stay put, so their matrix leaves any
    // point alone.
    SceneTest::ExpectNear(skin[1].TransformPoint({0, 1.5f, 0}), {0, 1.5f, 0});
    SceneTest::ExpectNear(skin[1].TransformPoint({0, 2.5f, 0}), {0, 0.5f, 0});
    SceneTest::ExpectNear(skin[1].TransformPoint({1, 1.5f, 0}), {-1, 1.5f, 0});
    SceneTest::ExpectNear(skin[2].TransformPoint({0, 2, 0}), {0, 1, 0});
    SceneTest::ExpectNear(skin[2].TransformPoint({0, 3, 0}), {0, 0, 0});
    SceneTest::ExpectNear(skin[0].TransformPoint({5, 6, 7}), {5, 6, 7});
    instance->Release();
}
