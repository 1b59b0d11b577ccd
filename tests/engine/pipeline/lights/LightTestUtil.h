#pragma once
// The lights on the recording device: a rasterizer with a 1280 x 720 back
// buffer and its light manager, box-shaped drawables to link as casters, and
// readers of the pixel-shader registers the lights write.

#include "engine/device/Rasterizer.h"
#include "engine/pipeline/lights/DirectionalLight.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/lights/PointLight.h"
#include "engine/pipeline/lights/SpotLight.h"
#include "engine/scene/nodes/Camera.h"
#include "engine/scene/nodes/QuadTree.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"
#include "tests/engine/scene/DrawableEngineNodeTestUtil.h"
#include "tests/support/StandinLog.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>

namespace LightTest {

namespace Gfx = Platform::Gfx;
using Engine::CLight;
using Engine::CLightManager;

class CLightFixture : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        CPipelineFixture::SetUp();
        // The light quality reaches the renderer, and the shadow renders its quad tree.
        keepRenderer = true;
        ASSERT_TRUE(Start(1280, 720));
        rasterizer->SetViewport(Engine::SViewport{0, 0, 1280, 720, 0.0f, 1.0f, 0});
        ASSERT_NE(Manager(), nullptr);
        // The environment's sun and lightning lights would count among the test's.
        rasterizer->GetEnvironmentManager()->Release();
        camera = std::make_unique<Engine::CCamera>(rasterizer);
        PlaceCamera(*camera, {0.0f, 0.0f, 0.0f});
        TestSupport::GetStandinLog().clear();
    }
    void TearDown() override
    {
        Manager()->ResetFrame();
        for (CLight* light : lights)
            light->Release();
        lights.clear();
        Engine::CCamera::ClearCurrentCamera();
        camera.reset();
        TestSupport::StopStandinLog();
        CPipelineFixture::TearDown();
    }

    CLightManager* Manager() { return rasterizer->GetLightManager(); }
    Engine::CQuadTree* Tree() { return rasterizer->GetRenderer()->GetQuadTree(); }
    Engine::CCamera& Camera() { return *camera; }
    // Released at the end of the test.
    template <class T = CLight> T* Make(std::int32_t type, std::int32_t quality = 0)
    {
        CLight* light = Manager()->CreateLightNode(type, quality, 0);
        EXPECT_NE(light, nullptr);
        if (light)
            lights.push_back(light);
        return static_cast<T*>(light);
    }
    Engine::CPointLight* Point() { return Make<Engine::CPointLight>(Engine::LIGHT_POINT); }
    Engine::CSpotLight* Spot() { return Make<Engine::CSpotLight>(Engine::LIGHT_SPOT); }
    Engine::CDirectionalLight* Directional() { return Make<Engine::CDirectionalLight>(Engine::LIGHT_DIRECTIONAL); }

    // A camera at the position looking along +Z (up +Y), applied.
    void PlaceCamera(Engine::CCamera& camera, const CVector3& position, float fieldOfView = 0.63f)
    {
        camera.SetPosition(position);
        camera.SetFieldOfView(fieldOfView);
        camera.Apply();
    }

    Gfx::CRecordingDevice& Device() { return Recording(); }
    std::array<float, 4> PS(std::uint32_t reg)
    {
        const float* v = Device().GetConstantF(Gfx::EShaderStage::Pixel, reg);
        return {v[0], v[1], v[2], v[3]};
    }
    // The pixel-shader registers written since the device's calls were cleared.
    std::set<std::uint32_t> WrittenRegisters()
    {
        std::set<std::uint32_t> written;
        for (const auto& call : Device().GetCalls())
            if (call.name == "SetShaderConstantF" &&
                call.args[0] == static_cast<std::uint64_t>(Gfx::EShaderStage::Pixel))
                for (std::uint64_t i = 0; i < call.args[2]; ++i)
                    written.insert(static_cast<std::uint32_t>(call.args[1] + i));
        return written;
    }
    // Caster draws since the calls were cleared: each sets the shadow depth bias.
    std::size_t CasterDraws()
    {
        std::size_t count = 0;
        for (const auto& call : Device().GetCalls())
            if (call.name == "SetRenderState" && call.args[0] == static_cast<std::uint64_t>(Gfx::ERenderState::DepthBias) &&
                Gfx::BitsToFloat(static_cast<std::uint32_t>(call.args[1])) == 0.001f)
                ++count;
        return count;
    }
    std::size_t StandinCalls(const std::string& entry)
    {
        const auto& log = TestSupport::GetStandinLog();
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), entry));
    }

    std::vector<CLight*> lights;
    // At the origin looking along +Z.
    std::unique_ptr<Engine::CCamera> camera;
};

inline bool Same(const CColor& a, const CColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
inline bool Same(const CVector3& a, const CVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool Same(const CQuaternion& a, const CQuaternion& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
inline bool Near(const CVector3& a, const CVector3& b, float tolerance = 1e-5f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

inline std::set<std::uint32_t> Range(std::uint32_t first, std::uint32_t count)
{
    std::set<std::uint32_t> out;
    for (std::uint32_t i = 0; i < count; ++i)
        out.insert(first + i);
    return out;
}

} // namespace LightTest
