// Skinning on the model manager's worker: one run per frame stamped with its
// slots, no device call on the worker, the velocity streams, and a stress run
// of moving instances (some requested and never drawn, some released while
// their jobs are pending) checked against inline skinning of twins.
//
// The bones move through the swinging stand-in layers, so every pose
// update rewrites the skinning matrices.

#include "engine/scene/models/SkinBuffer.h"
#include "engine/scene/models/SkinningJob.h"
#include "engine/scene/models/SkinningKernels.h"
#include "tests/engine/scene/models/ModelInstanceTestUtil.h"
#include "tests/engine/scene/models/SwingLayers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Engine;
using namespace ModelInstanceTest;

namespace {

std::string FullSkinFigure()
{
    std::string description = kFigure;
    description.replace(description.find("mesh -1 skinned"), std::strlen("mesh -1 skinned"), "mesh -1 skinned fullskin");
    return description;
}

// The skinned vertices a record's current slot holds.
std::vector<float> SlotVertices(const SMeshInstanceData& record)
{
    const CSkinHandoff::CSettled skin = record.Skin.Settle();
    const CSkinBuffer* buffer = skin.GetCurrentBuffer();
    if (!buffer || !buffer->GetVertexBuffer(0) || !buffer->GetVertexBuffer(0)->GetCopy())
        return {};
    const std::int32_t count = skin.GetVertexCount(skin.GetSlot());
    std::vector<float> out(std::size_t(count) * 16);
    std::memcpy(out.data(), buffer->GetVertexBuffer(0)->GetCopy(), out.size() * sizeof(float));
    return out;
}

// The portable kernels over the mesh's ranges with the instance's matrices.
std::vector<float> Reference(CModelInstance& instance)
{
    const CMesh& mesh = *instance.GetMeshInstance(0)->Mesh;
    const CVertexBuffer& source = *mesh.GetVertexBuffer();
    const std::uint32_t stride = GetVertexSize(source.GetFormat());
    std::vector<float> out(std::size_t(source.GetVertexCount()) * 16);
    for (std::uint32_t k = 0; k < kMeshSkinRangeCount; ++k) {
        const SMeshSkinRange& range = mesh.GetSkinRanges()[k];
        GetPortableSkinKernel(k + 1)(out.data() + std::size_t(range.firstVertex) * 16,
                                     source.GetCopy() + std::size_t(range.firstVertex) * stride,
                                     instance.GetSkinMatrices(), stride, range.vertexCount);
    }
    return out;
}

void ExpectNearAll(const std::vector<float>& a, const std::vector<float>& b, float tolerance)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], tolerance) << "value " << i;
}

class SkinningJobs : public ModelInstanceFixture {
protected:
    void SetUp() override
    {
        ModelInstanceFixture::SetUp();
        SetAnimLayerOps(ModelInstanceTest::SwingOps());
        ASSERT_TRUE(models->HasSkinningWorker());
    }
    void TearDown() override
    {
        ModelInstanceFixture::TearDown();
        SetAnimLayerOps(SAnimLayerOps{});
    }
    // What the end of a rendered frame does to the counters.
    void EndFrame()
    {
        renderer->ResetFrame();
        rasterizer->GetLightManager()->GetCasterElements().clear();
        rasterizer->EndFrameResets();
        rasterizer->AdvanceFrame();
    }
    CModelInstance* MakeFigure(float phase)
    {
        CModelInstance* figure = models->CreateInstanceByName("Models/Figure.mdl", 0);
        if (!figure)
            return nullptr;
        figure->SetPosition({0, -1.2f, 3.0f});
        figure->AddAnimLayerAtBone(1, 1.0f);
        figure->Update(phase);
        return figure;
    }
    void WriteFigure() { WriteModels({{"Models/Figure.mdl", Compile(FullSkinFigure())}}); }
};

} // namespace

TEST_F(SkinningJobs, SkinOncePerFrameIntoTheSlotOfTheRequestWithoutDeviceCalls)
{
    WriteFigure();
    CModelInstance* figure = MakeFigure(0.1f);
    ASSERT_NE(figure, nullptr);
    SMeshInstanceData& record = *figure->GetMeshInstance(0);
    const std::int32_t vertices = static_cast<std::int32_t>(record.Mesh->GetVertexBuffer()->GetVertexCount());
    std::int32_t lastFrame = -1;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        figure->Update(1.0f / 30.0f);
        const std::int32_t frame = static_cast<std::int32_t>(rasterizer->GetFrameIndex());
        const std::int32_t slot = models->GetCurrentSlot();
        const std::int32_t previousSlot = models->GetPreviousSlot();
        const std::size_t created = Recording().Count("CreateBuffer");
        const std::uint32_t setups = record.Skin.GetJob()->GetSetupCount();
        // Two requests of one frame: the colour pass, then a shadow pass.
        figure->MarkVisible();
        figure->SubmitShadowCaster();
        figure->WaitForSkinning();
        EXPECT_EQ(Recording().Count("CreateBuffer"), created) << "the worker made a device object";
        EXPECT_EQ(record.Skin.Settle().GetSkinnedFrame(), frame);
        EXPECT_EQ(record.Skin.Settle().GetPreviousSkinnedFrame(), lastFrame);
        EXPECT_EQ(record.Skin.Settle().GetSlot(), slot);
        EXPECT_EQ(record.Skin.Settle().GetPreviousSlot(), previousSlot);
        EXPECT_EQ(record.Skin.Settle().GetVertexCount(slot), vertices);
        EXPECT_EQ(record.Skin.Settle().GetSkinnedFrames(), std::min(k + 1, 2));
        // The shadow request's first-bone quality did not lower the frame's.
        ExpectNearAll(SlotVertices(record), Reference(*figure), 1e-5f);
        // A request after the run changes nothing.
        figure->SubmitShadowCaster();
        figure->WaitForSkinning();
        EXPECT_EQ(record.Skin.Settle().GetPreviousSkinnedFrame(), lastFrame);
        EXPECT_EQ(record.Skin.GetJob()->GetSetupCount(), setups + 1) << "one job queued a frame";

        // The draw uploads; with velocity, stream 2 is last frame's slot once there is one.
        figure->PrepareMesh(0, CMatrix44(), true, false);
        EXPECT_EQ(Recording().Count("CreateBuffer"), created + (k < 4 ? 1u : 0u));
        CVertexBuffer* current = record.Skin.Settle().GetBuffer(slot)->GetVertexBuffer(0);
        EXPECT_EQ(rasterizer->GetStreamSource(1), current);
        CVertexBuffer* expectedSecond =
            k == 0 ? current : record.Skin.Settle().GetBuffer(previousSlot)->GetVertexBuffer(0);
        EXPECT_EQ(rasterizer->GetStreamSource(2), expectedSecond);
        figure->FinishMesh(0);
        rasterizer->UnbindAll();
        lastFrame = frame;
        EndFrame();
    }
    figure->Release();
}

TEST_F(SkinningJobs, AFrameSkippedBreaksTheVelocityChain)
{
    WriteFigure();
    CModelInstance* figure = MakeFigure(0.0f);
    ASSERT_NE(figure, nullptr);
    SMeshInstanceData& record = *figure->GetMeshInstance(0);
    for (int k = 0; k < 3; ++k) {
        figure->Update(1.0f / 30.0f);
        if (k != 1) // not seen in the middle frame
            figure->MarkVisible();
        figure->PrepareMesh(0, CMatrix44(), true, false);
        if (k == 2) {
            EXPECT_EQ(record.Skin.Settle().GetSkinnedFrames(), 2);
            EXPECT_EQ(rasterizer->GetStreamSource(2), rasterizer->GetStreamSource(1));
        }
        figure->FinishMesh(0);
        rasterizer->UnbindAll();
        EndFrame();
    }
    figure->Release();
}

TEST_F(SkinningJobs, TwoHundredMovingInstancesMatchInlineSkinning)
{
    WriteFigure();
    constexpr int kCount = 200;
    constexpr int kFrames = 12;
    std::vector<CModelInstance*> jobs(kCount), twins(kCount);
    std::vector<int> madeAt(kCount, 0);
    // Let go of them also when an assertion ends the test early.
    struct SRelease {
        std::vector<CModelInstance*>& list;
        ~SRelease()
        {
            for (CModelInstance*& instance : list)
                if (instance)
                    std::exchange(instance, nullptr)->Release();
        }
    } releaseJobs{jobs}, releaseTwins{twins};
    for (int i = 0; i < kCount; ++i) {
        jobs[i] = MakeFigure(0.01f * i);
        twins[i] = MakeFigure(0.01f * i);
        ASSERT_TRUE(jobs[i] && twins[i]);
    }
    int compared = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int i = 0; i < kCount; ++i) {
            for (CModelInstance* instance : {jobs[i], twins[i]}) {
                instance->SetPosition({0.01f * i, -1.2f, 3.0f + 0.02f * frame});
                instance->Update(1.0f / 30.0f);
            }
            // Every fifth is only asked for by a shadow pass and never drawn.
            if (i % 5 == 0)
                jobs[i]->SubmitShadowCaster();
            else
                jobs[i]->MarkVisible();
            // The twins' four slot buffers are made by their own jobs first.
            if (frame - madeAt[i] < 4)
                twins[i]->MarkVisible();
        }
        // Some are let go while their jobs may still run, and made again.
        if (frame % 3 == 1) {
            for (int i = 3; i < kCount; i += 17) {
                jobs[i]->Release();
                jobs[i] = MakeFigure(0.01f * i);
                twins[i]->Release();
                twins[i] = MakeFigure(0.01f * i);
                ASSERT_TRUE(jobs[i] && twins[i]);
                madeAt[i] = frame + 1;
                for (int f = 0; f < frame; ++f)
                    for (CModelInstance* instance : {jobs[i], twins[i]})
                        instance->Update(1.0f / 30.0f);
            }
        }
        for (int i = 0; i < kCount; ++i) {
            if (i % 5 == 0)
                continue;
            SCOPED_TRACE(testing::Message() << "frame " << frame << ", instance " << i);
            jobs[i]->PrepareMesh(0, CMatrix44(), true, false);
            jobs[i]->FinishMesh(0);
            const SMeshInstanceData& record = *jobs[i]->GetMeshInstance(0);
            if (record.Skin.Settle().GetSkinnedFrame() != static_cast<std::int32_t>(rasterizer->GetFrameIndex()))
                continue; // made again this frame, after the requests
            if (frame - madeAt[i] >= 4) {
                twins[i]->EnsureDependentState();
                twins[i]->SkinInline(0);
                const std::vector<float> inline_ = SlotVertices(*twins[i]->GetMeshInstance(0));
                ASSERT_FALSE(inline_.empty());
                ExpectNearAll(SlotVertices(record), inline_, 0.0f);
                ++compared;
            } else {
                twins[i]->WaitForSkinning();
            }
        }
        rasterizer->UnbindAll();
        EndFrame();
    }
    EXPECT_GT(compared, kCount / 2 * (kFrames - 4));
}

TEST_F(SkinningJobs, InlineSkinningMakesNoBufferAndSkipsASkinnedFrame)
{
    WriteFigure();
    CModelInstance* figure = MakeFigure(0.2f);
    ASSERT_NE(figure, nullptr);
    SMeshInstanceData& record = *figure->GetMeshInstance(0);
    figure->Update(1.0f / 30.0f);
    figure->SkinInline(0);
    EXPECT_EQ(record.Skin.Settle().GetBuffer(models->GetCurrentSlot()), nullptr);
    EXPECT_EQ(record.Skin.Settle().GetSkinnedFrame(), -1);
    // Once the slot has its buffer, the inline run fills it as a job would.
    figure->MarkVisible();
    figure->WaitForSkinning();
    const std::vector<float> byJob = SlotVertices(record);
    for (int k = 0; k < 4; ++k)
        EndFrame(); // the same slot again, four frames on
    figure->SkinInline(0);
    EXPECT_EQ(record.Skin.Settle().GetSkinnedFrame(), static_cast<std::int32_t>(rasterizer->GetFrameIndex()));
    ExpectNearAll(SlotVertices(record), Reference(*figure), 1e-5f);
    record.Skin.SetQuality(0);
    figure->SkinInline(0); // already skinned this frame: first-bone skinning does not run
    ExpectNearAll(SlotVertices(record), Reference(*figure), 1e-5f);
    EXPECT_FALSE(byJob.empty());
    figure->Release();
}

TEST_F(SkinningJobs, APoseUpdateAndAReleaseWaitForAJobThatWasNeverDrawn)
{
    // Large enough that its job is still running when the main thread goes on.
    const std::string big = "node a -1 0 1 0\nnode b 0 0 1 0\nnode c 1 0 1 0\nmaterial skin\n"
                            "mesh -1 skinned fullskin\nweights a 0.5 b 0.3 c 0.2\nsphere 1 160\n";
    WriteModels({{"Models/Figure.mdl", Compile(big)}});
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        CModelInstance* figure = MakeFigure(0.05f * k);
        ASSERT_NE(figure, nullptr);
        SMeshInstanceData& record = *figure->GetMeshInstance(0);
        ASSERT_GT(record.Mesh->GetVertexBuffer()->GetVertexCount(), 20000u);
        figure->MarkVisible();
        // The next pose, with the job of this request not waited for by any draw.
        figure->Update(1.0f / 30.0f);
        figure->EnsureDependentState();
        EXPECT_FALSE(record.Skin.GetJob()->IsPending());
        EndFrame();
        figure->Update(1.0f / 30.0f);
        figure->MarkVisible();
        figure->Release(); // while the job may run
    }
}
