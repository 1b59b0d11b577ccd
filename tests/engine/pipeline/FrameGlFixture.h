#pragma once
// The renderer's own frame on llvmpipe: the GL back buffer with the
// rasterizer's renderer, a camera, and the back buffer read and compared
// with golden PNGs. After a deliberate change of what a test draws,
// regenerate its goldens once with FJT_UPDATE_GOLDENS=1.

#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace PipelineTest {

// How far a channel may stray from its golden: llvmpipe rounds alike run
// to run, but not across its versions.
constexpr int kGoldenTolerance = 3;

// The picture of one frame alone: no filter that carries over from frame
// to frame, one light level, shadows on, no ambient occlusion.
inline ::SGraphicsSettings SingleFrameSettings()
{
    ::SGraphicsSettings settings;
    settings.lightLevel = 1;
    settings.shadowLevel = 1;
    settings.ssaoLevel = 0;
    settings.motionBlur = 0;
    settings.bloom = 0;
    settings.depthOfField = 0;
    settings.sunRays = 0;
    settings.heatDistortion = 0;
    return settings;
}

class CFrameGlFixture : public CPipelineFixture {
protected:
    void SetUp() override
    {
        factory = MakeGlSystem;
        CPipelineFixture::SetUp();
        keepRenderer = true;
    }
    // A derived fixture releases what it placed first.
    void TearDown() override
    {
        if (renderer)
            renderer->ResetFrame();
        camera.reset();
        Engine::CCamera::ClearCurrentCamera();
        CPipelineFixture::TearDown();
    }

    // The width x height back buffer and the rasterizer's renderer with these
    // settings, at light quality 1. Call under ASSERT_NO_FATAL_FAILURE.
    void StartRenderer(std::uint32_t width, std::uint32_t height, const ::SGraphicsSettings& settings)
    {
        frameWidth = width;
        frameHeight = height;
        ASSERT_TRUE(Start(width, height)) << "no GL 3.3 context on EGL surfaceless";
        renderer = rasterizer->GetRenderer();
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->Init(settings));
        ASSERT_TRUE(rasterizer->GetLightManager()->SetLightQuality(1));
    }
    // The tests' camera: a field of view of 0.9 from 0.5 to the far plane,
    // at the origin looking along +z until moved.
    void MakeCamera(float farPlane)
    {
        camera = std::make_unique<Engine::CCamera>(rasterizer);
        camera->SetFieldOfView(0.9f);
        camera->SetNearPlane(0.5f);
        camera->SetFarPlane(farPlane);
        camera->Update(1.0f / 30.0f);
        camera->Apply();
    }
    void Look(const ::CVector3& from, const ::CVector3& to)
    {
        ::CQuaternion rotation;
        rotation.SetLookAt(from, to);
        camera->SetPosition(from);
        camera->SetRotation(rotation);
        camera->Update(1.0f / 30.0f);
        camera->Apply();
    }

    TestSupport::SImage ReadBack()
    {
        TestSupport::SImage picture;
        picture.width = frameWidth;
        picture.height = frameHeight;
        picture.pixels.resize(std::size_t(frameWidth) * frameHeight);
        const Gfx::SRect rect{0, 0, static_cast<std::int32_t>(frameWidth), static_cast<std::int32_t>(frameHeight)};
        rasterizer->UnbindAll();
        EXPECT_TRUE(rasterizer->GetDevice()->ReadSurface(rasterizer->GetDefaultColorSurface(), rect,
                                                         picture.pixels.data(), frameWidth * 4));
        return picture;
    }
    // Against "<goldenFolder>/<name>.png", goldenFolder taken from the source tree's root.
    void ExpectGolden(const TestSupport::SImage& picture, const std::string& name)
    {
        const std::string path = std::string(FJT_SOURCE_DIR) + "/" + goldenFolder + "/" + name + ".png";
        std::string report;
        EXPECT_TRUE(TestSupport::MatchesGolden(picture, path, kGoldenTolerance, &report)) << name << ": " << report;
    }
    void ExpectGolden(const std::string& name) { ExpectGolden(ReadBack(), name); }

    // Pixels with a channel further apart than the golden tolerance.
    static std::size_t Differing(const TestSupport::SImage& a, const TestSupport::SImage& b)
    {
        std::size_t count = 0;
        for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF)) >
                    kGoldenTolerance) {
                    ++count;
                    break;
                }
        return count;
    }
    // Pixels whose colour differs from the top-left corner's, which the tests keep empty.
    static std::size_t Lit(const TestSupport::SImage& picture)
    {
        std::size_t count = 0;
        const std::uint32_t background = picture.pixels.empty() ? 0 : picture.pixels[0] & 0x00FFFFFFu;
        for (std::uint32_t p : picture.pixels)
            count += (p & 0x00FFFFFFu) != background;
        return count;
    }

    std::string goldenFolder; // relative to the source tree
    std::uint32_t frameWidth = 0;
    std::uint32_t frameHeight = 0;
    Engine::CRenderer* renderer = nullptr;
    std::unique_ptr<Engine::CCamera> camera;
};

} // namespace PipelineTest
