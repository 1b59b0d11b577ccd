// A compiled model loaded on llvmpipe: its buffers are real device buffers.

#include "tests/engine/models/ModelTestUtil.h"

#include <gtest/gtest.h>

namespace {

// Runs the model loader on a real OpenGL device layer where the other model tests use the
// fixture's default one.
class ModelGlTest : public ModelTest::ModelFixture {
protected:
    void SetUp() override
    {
        // The factory and the mode must be set before the base SetUp, which starts the rasterizer
        // with them.
        factory = [] { return Platform::Gfx::CreateSystem(Platform::Gfx::EBackend::OpenGLSurfaceless); };
        startMode = ::SDisplayMode(16, 16, 6);
        ModelFixture::SetUp();
    }
};

} // namespace

TEST_F(ModelGlTest, ACompiledModelLoadsWithItsBoxAndMeshes)
{
    const ModelTest::Bytes file = Compile("node root -1 0 0 0\nnode top 0 0 2 0\nmesh 0\ncylinder 1 2 12\n"
                                          "mesh 1\nsphere 0.5\nmesh\nplane 6 6\n");
    ASSERT_FALSE(file.empty());
    WritePack({{"Models/Tower.mdl", FontTest::AsText(file)}});
    const std::int32_t handle = models->Acquire("Models/Tower.mdl");
    ASSERT_NE(handle, -1);
    const Engine::CModel* model = Model(handle);
    ASSERT_EQ(model->GetMeshCount(), 3u);
    // Each limit comes from a different mesh: the plane of 6 gives 3 on x and z, and the sphere on
    // the node at height 2 gives 2 + 0.5 = 2.5.
    const CBoundingBox& box = model->GetBoundingBox();
    EXPECT_NEAR(box.min.x, -3.0f, 1e-4f);
    EXPECT_NEAR(box.max.z, 3.0f, 1e-4f);
    EXPECT_NEAR(box.min.y, 0.0f, 1e-4f);
    EXPECT_NEAR(box.max.y, 2.5f, 1e-4f);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const Engine::CMesh* mesh = model->GetMesh(i);
        // An id other than None shows that the device really created the buffer.
        EXPECT_NE(mesh->GetVertexBuffer()->GetDeviceBuffer(), Platform::Gfx::BufferId::None);
        EXPECT_NE(mesh->GetPositionBuffer()->GetDeviceBuffer(), Platform::Gfx::BufferId::None);
        EXPECT_NE(mesh->GetIndexBuffer()->GetDeviceBuffer(), Platform::Gfx::BufferId::None);
        // Indices form whole triangles.
        EXPECT_EQ(mesh->GetIndexBuffer()->GetIndexCount() % 3, 0u);
    }
    models->Release(handle);
}
