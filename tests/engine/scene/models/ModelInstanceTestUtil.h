#pragma once
// The model-instance fixture: models compiled by modelc into a pack of the
// test, instances made through the rasterizer's model manager on the
// recording device, a camera looking down +Z from the origin, and byte
// patches of compiled models (for the broken ones).

#include "engine/device/Rasterizer.h"
#include "engine/device/VertexFormat.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/scene/models/ModelInstance.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/models/ModelTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ModelInstanceTest {

using ModelTest::Bytes;

// Two props and a skinned figure small enough to read at a glance.
inline const char* const kCrate = "material wood\n"
                                  "material metal\n"
                                  "mesh\n"
                                  "usemtl wood\n"
                                  "box 1 1 1\n"
                                  "usemtl metal\n"
                                  "offset 0 0.6 0\n"
                                  "plane 0.8 0.8\n";

inline const char* const kFigure = "node hips -1 0 1 0\n"
                                   "node spine 0 0 0.5 0\n"
                                   "node head 1 0 0.5 0\n"
                                   "node leg 0 0.2 -0.5 0\n"
                                   "material skin\n"
                                   "mesh -1 skinned\n"
                                   "weights hips 1\n"
                                   "offset 0 1 0\n"
                                   "box 0.4 0.3 0.3\n"
                                   "weights spine 0.5 hips 0.5\n"
                                   "offset 0 1.5 0\n"
                                   "box 0.3 0.5 0.3\n"
                                   "weights head 1\n"
                                   "offset 0 2 0\n"
                                   "box 0.2 0.2 0.2\n"
                                   "weights leg 0.5 hips 0.25 spine 0.25\n"
                                   "offset 0.2 0.5 0\n"
                                   "box 0.1 0.8 0.1\n";

// The offset of node i's parent field in a compiled model's data.
constexpr std::size_t kNodeParentOffset = 24 + 148;
constexpr std::size_t kNodeBytes = 160;

class ModelInstanceFixture : public ModelTest::ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        renderer = rasterizer->GetRenderer();
        ASSERT_NE(renderer, nullptr);
        camera = std::make_unique<Engine::CCamera>(rasterizer);
        camera->Apply();
    }
    void TearDown() override
    {
        if (renderer)
            renderer->ResetFrame();
        if (Engine::CLightManager* lights = rasterizer ? rasterizer->GetLightManager() : nullptr)
            lights->GetCasterElements().clear();
        camera.reset();
        Engine::CCamera::ClearCurrentCamera();
        ModelFixture::TearDown();
    }
    // Every model of the list under its path in one pack.
    void WriteModels(const std::vector<std::pair<std::string, Bytes>>& files)
    {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& [path, bytes] : files)
            entries.push_back({path, std::string(bytes.begin(), bytes.end())});
        WritePack(entries);
    }
    // The compiled description as the only model of the pack, made into an instance.
    Engine::CModelInstance* Make(const char* description, std::uint32_t nodeFlags = 0,
                                 const char* path = "Models/Test.mdl")
    {
        const Bytes file = Compile(description);
        EXPECT_FALSE(file.empty());
        WriteModels({{path, file}});
        return models->CreateInstanceByName(path, nodeFlags);
    }
    std::size_t ListSize(std::uint32_t list) { return renderer->GetRenderList(list).Elements.size(); }
    const Engine::SRenderElem& Elem(std::uint32_t list, std::size_t i) { return renderer->GetRenderList(list).Elements[i]; }

    Engine::CRenderer* renderer = nullptr;
    std::unique_ptr<Engine::CCamera> camera;
};

} // namespace ModelInstanceTest
