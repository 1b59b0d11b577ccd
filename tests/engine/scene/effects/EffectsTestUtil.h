#pragma once
// Fixtures of the decal and beam tests: the rasterizer's decal and ray
// managers on the recording device over the test's own packs, a camera, and
// a replay of the device calls that tells, at every draw, the render states,
// textures, pixel shader, pixel constants and scissor rectangle in force.

#include "engine/device/Texture.h"
#include "engine/device/Shader.h"
#include "engine/resources/ShaderManager.h"
#include "engine/scene/effects/Decal.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/scene/effects/RayInstance.h"
#include "engine/scene/effects/RayManager.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/models/ModelTestUtil.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace EffectsTest {

namespace Gfx = Platform::Gfx;

// What was in force at one draw.
struct SDrawState {
    std::string kind; // "DrawIndexedPrimitive", "DrawPrimitive" or "DrawPrimitiveUP"
    std::map<Gfx::ERenderState, std::uint64_t> states;
    std::map<std::uint64_t, std::uint64_t> textures; // stage -> device texture, unbound stages left out
    std::uint64_t pixelShader = 0;
    std::array<std::array<float, 4>, 32> pixelConstants{};
    std::array<std::uint64_t, 4> scissor{}; // left, top, right, bottom
    std::uint64_t primitives = 0;

    // fallback: the device's own value for a state never set.
    std::uint64_t State(Gfx::ERenderState state, std::uint64_t fallback = ~0ull) const
    {
        auto found = states.find(state);
        return found == states.end() ? fallback : found->second;
    }
    std::uint64_t Texture(std::uint64_t stage) const
    {
        auto found = textures.find(stage);
        return found == textures.end() ? 0 : found->second;
    }
};

inline float FromBits(std::uint64_t bits)
{
    const auto word = static_cast<std::uint32_t>(bits);
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

// Every draw of the recorded calls from first on, with the state replayed
// from the very first call.
inline std::vector<SDrawState> ReplayDraws(const Gfx::CRecordingDevice& device, std::size_t first)
{
    std::vector<SDrawState> draws;
    SDrawState state;
    const auto& calls = device.GetCalls();
    const auto pixel = static_cast<std::uint64_t>(Gfx::EShaderStage::Pixel);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Gfx::SRecordedCall& call = calls[i];
        const auto& a = call.args;
        if (call.name == "SetRenderState" && a.size() == 2)
            state.states[static_cast<Gfx::ERenderState>(a[0])] = a[1];
        else if (call.name == "SetTexture" && a.size() == 2) {
            if (a[1])
                state.textures[a[0]] = a[1];
            else
                state.textures.erase(a[0]);
        } else if (call.name == "SetPixelShader" && a.size() == 1)
            state.pixelShader = a[0];
        else if (call.name == "SetScissorRect" && a.size() == 4)
            state.scissor = {a[0], a[1], a[2], a[3]};
        else if (call.name == "SetShaderConstantF" && a.size() >= 3 && a[0] == pixel) {
            for (std::uint64_t r = 0; r < a[2]; ++r)
                if (a[1] + r < state.pixelConstants.size() && a.size() >= 3 + 4 * (r + 1))
                    for (std::uint64_t k = 0; k < 4; ++k)
                        state.pixelConstants[a[1] + r][k] = FromBits(a[3 + 4 * r + k]);
        } else if (i >= first && (call.name == "DrawIndexedPrimitive" || call.name == "DrawPrimitive" ||
                                  call.name == "DrawPrimitiveUP")) {
            state.kind = call.name;
            const std::size_t count = call.name == "DrawIndexedPrimitive" ? 5 : call.name == "DrawPrimitive" ? 2 : 1;
            state.primitives = a.size() > count ? a[count] : 0;
            draws.push_back(state);
        }
    }
    return draws;
}

class EffectsFixture : public ModelTest::ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        camera = std::make_unique<Engine::CCamera>(rasterizer);
        camera->SetFarPlane(100.0f);
        LookFrom(CVector3(0.0f, 10.0f, -10.0f), CVector3(0.0f, 0.0f, 0.0f));
        camera->Apply();
    }
    void TearDown() override
    {
        if (decals)
            decals->EndFrame();
        camera.reset();
        Engine::CCamera::ClearCurrentCamera();
        ModelFixture::TearDown();
    }
    void LookFrom(const CVector3& eye, const CVector3& target)
    {
        CQuaternion rotation;
        CQuaternion::FromDirectionAndTurn(rotation, target - eye, 0.0f);
        camera->SetTransform(CTransform(eye, rotation, CVector3(1.0f, 1.0f, 1.0f)));
        camera->Update(0.0f);
    }
    Gfx::CRecordingDevice& Recording() { return *static_cast<Gfx::CRecordingDevice*>(rasterizer->GetDevice()); }
    std::uint64_t DeviceTexture(std::int32_t handle)
    {
        const Engine::CTexture* texture = textures->GetResource(handle);
        return texture ? static_cast<std::uint64_t>(texture->GetDeviceTexture()) : 0;
    }
    std::uint64_t DevicePixelShader(std::int32_t handle)
    {
        const Engine::CShader* shader = rasterizer->GetPixelShaderManager()->GetResource(handle);
        return shader ? static_cast<std::uint64_t>(shader->GetDeviceShader()) : 0;
    }

    std::unique_ptr<Engine::CCamera> camera;
};

} // namespace EffectsTest
