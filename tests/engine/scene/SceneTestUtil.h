#pragma once
// Comparisons, small nodes and the rasterizer fixture shared by the scene
// tests.

#include "engine/device/Rasterizer.h"
#include "engine/scene/nodes/Camera.h"
#include "engine/scene/nodes/EngineNode.h"
#include "platform/MessageBox.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MaterialShaders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace SceneTest {

inline void ExpectNear(const CVector3& actual, const CVector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectNear(const CMatrix44& actual, const CMatrix44& expected, float tolerance = 1e-4f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

inline CTransform At(float x, float y, float z)
{
    return {{x, y, z}, CQuaternion::IDENTITY, {1.0f, 1.0f, 1.0f}};
}

// A node with one bone, "hand", one unit along its +X.
class CBonedNode : public Engine::CEngineNode {
public:
    using CEngineNode::CEngineNode;
    std::int32_t FindBone(const char* name) const override { return std::strcmp(name, "hand") == 0 ? 0 : -1; }
    CTransform GetAttachTransform(std::int32_t bone) override
    {
        CTransform attach = GetWorldTransform();
        if (bone == 0)
            attach.Combine(attach, At(1.0f, 0.0f, 0.0f));
        return attach;
    }
};

inline Platform::Gfx::ISystem* MakeRecordingSystem()
{
    auto* system = new Platform::Gfx::CRecordingSystem();
    system->modes = {{1280, 720, 60, Platform::Gfx::EFormat::X8R8G8B8}};
    return system;
}

// A rasterizer on the recording device, back buffer and viewport 1280 x 720.
// A fixture with other settings calls StartRasterizer from its own SetUp.
class CRecordingRasterizerTest : public ::testing::Test {
protected:
    void SetUp() override { StartRasterizer(Engine::SRasterizerSettings{}); }
    // settings: all but the window and the display mode, which are set here.
    void StartRasterizer(Engine::SRasterizerSettings settings)
    {
        Platform::SetMessageBoxHeadless(true);
        Platform::Gfx::SetSystemFactory(MakeRecordingSystem);
        // The material types find their sources in the built content.
        ASSERT_TRUE(TestSupport::MountBuiltContent());
        ASSERT_TRUE(Engine::CreateRasterizer());
        settings.window = &window;
        settings.displayMode = SDisplayMode(1280, 720, 11);
        ASSERT_TRUE(Raster().Init(settings));
        Raster().SetViewport(Engine::SViewport{0, 0, 1280, 720, 0.0f, 1.0f, 0});
    }
    void TearDown() override
    {
        Engine::CCamera::ClearCurrentCamera();
        Engine::DestroyRasterizer();
        Platform::Gfx::SetSystemFactory(nullptr);
        TestSupport::UnmountBuiltContent();
    }

    Engine::CRasterizer& Raster() { return *Engine::GetRasterizer(); }
    Platform::Gfx::CRecordingDevice& Device()
    {
        return *static_cast<Platform::Gfx::CRecordingDevice*>(Raster().GetDevice());
    }

    TestSupport::CHeadlessWindow window;
};

} // namespace SceneTest
