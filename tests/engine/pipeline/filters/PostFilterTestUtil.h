/*
 * Turns the flat call log of the recording device into one complete snapshot per draw that a test
 * can inspect. Begin saves the current bindings and constants and empties the log, the test then
 * runs its filter, and Replay applies the logged calls to a copy of the saved state and stores
 * that copy at each draw. Begin has to come before the work under test, since Replay starts from
 * what it saved. The lookups turn engine handles into device ids to compare with a draw's fields,
 * with 0 where there is no resource.
 */
#pragma once
// The post filters on the recording device: each draw replayed from the
// call record with the state it drew with (shaders, target, textures,
// constants, render states), named by the engine's handles.

#include "engine/device/Shader.h"
#include "engine/device/Texture.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace PostFilterTest {

namespace Gfx = Platform::Gfx;

struct SDraw {
    std::uint64_t pixelShader = 0;
    std::uint64_t vertexShader = 0;
    std::uint64_t target = 0;
    std::uint64_t textures[8] = {};
    std::vector<float> pc;
    std::vector<float> vc;
    std::map<std::uint64_t, std::uint64_t> states; // render states sent since Begin
    bool indexed = false;
    // Constants lie four floats to a register, so register 3 starts at float 12. The pointer goes
    // into this draw's own vector and is good only as long as the draw lives.
    const float* PS(std::uint32_t reg) const { return &pc[reg * 4]; }
    const float* VS(std::uint32_t reg) const { return &vc[reg * 4]; }
    std::uint64_t State(Gfx::ERenderState state) const
    {
        auto at = states.find(static_cast<std::uint64_t>(state));
        // All bits set stands for a state not sent since Begin, because 0 is a value a state can
        // really have.
        return at == states.end() ? ~0ull : at->second;
    }
};

class CPostFilterFixture : public PipelineTest::CPipelineFixture {
protected:
    static constexpr std::uint32_t kWidth = 64;
    static constexpr std::uint32_t kHeight = 32;

    void SetUp() override
    {
        CPipelineFixture::SetUp();
        ASSERT_TRUE(Start(kWidth, kHeight));
        source = Target("Source", kWidth, kHeight);
        full = Target("Destination", kWidth, kHeight);
        destination = FrameBuffer(full);
        // From 64 x 32 the pairs come out at 32 x 16, 16 x 8 and 8 x 4.
        for (std::uint32_t i = 0; i < 2; ++i) {
            halves[i] = FrameBuffer(Target(i ? "Half2" : "Half1", kWidth / 2, kHeight / 2));
            quarters[i] = FrameBuffer(Target(i ? "Quarter2" : "Quarter1", kWidth / 4, kHeight / 4));
            octs[i] = FrameBuffer(Target(i ? "Oct2" : "Oct1", kWidth / 8, kHeight / 8));
        }
        gbuffer = std::make_unique<Engine::CGBuffer>(rasterizer);
        ASSERT_TRUE(gbuffer->Init(full, -1));
    }
    void TearDown() override
    {
        // Goes before the base tear-down because it was built on the fixture's rasterizer.
        gbuffer.reset();
        CPipelineFixture::TearDown();
    }

    // Starts a record: what the device holds now is the replay's start.
    void Begin()
    {
        // Stays 0 when no frame buffer is bound.
        startTarget = 0;
        if (const Engine::CFrameBuffer* bound = rasterizer->GetRenderTarget())
            startTarget = Surface(bound->GetColorTarget(0));
        for (std::uint32_t stage = 0; stage < 8; ++stage)
            startTextures[stage] = Texture(rasterizer->GetTexture(stage));
        startPixelShader = PixelShader(rasterizer->GetPixelShader());
        startVertexShader = VertexShader(rasterizer->GetVertexShader());
        // Zeros first, so a register for which the device returns null reads as 0 in the replay.
        startPc.assign(Gfx::kPixelConstantCount * 4, 0.0f);
        startVc.assign(Gfx::kVertexConstantCount * 4, 0.0f);
        for (std::uint32_t reg = 0; reg < Gfx::kPixelConstantCount; ++reg)
            if (const float* v = Recording().GetConstantF(Gfx::EShaderStage::Pixel, reg))
                std::copy(v, v + 4, startPc.begin() + reg * 4);
        for (std::uint32_t reg = 0; reg < Gfx::kVertexConstantCount; ++reg)
            if (const float* v = Recording().GetConstantF(Gfx::EShaderStage::Vertex, reg))
                std::copy(v, v + 4, startVc.begin() + reg * 4);
        // Comes last: the saved state and the first logged call must meet without a gap or an
        // overlap.
        Recording().ClearCalls();
    }
    // Every draw since Begin with its state.
    std::vector<SDraw> Replay()
    {
        // The running state. Its render states start empty, unlike the bindings and constants,
        // which carry over from Begin. The log is only read, so a second call gives the same draws
        // again.
        SDraw state;
        state.target = startTarget;
        std::copy(std::begin(startTextures), std::end(startTextures), state.textures);
        state.pixelShader = startPixelShader;
        state.vertexShader = startVertexShader;
        state.pc = startPc;
        state.vc = startVc;
        std::vector<SDraw> draws;
        for (const Gfx::SRecordedCall& call : Recording().GetCalls()) {
            if (call.name == "SetPixelShader")
                state.pixelShader = call.args[0];
            else if (call.name == "SetVertexShader")
                state.vertexShader = call.args[0];
            else if (call.name == "SetTexture" && call.args[0] < 8)
                state.textures[call.args[0]] = call.args[1];
            else if (call.name == "SetRenderTarget" && call.args[0] == 0)
                state.target = call.args[1];
            else if (call.name == "SetRenderState")
                state.states[call.args[0]] = call.args[1];
            else if (call.name == "SetShaderConstantF" && call.args.size() > 3) {
                // The arguments are the stage, the first register, one value not needed here, and
                // then the floats from index 3 on.
                std::vector<float>& regs = call.args[0] == static_cast<std::uint64_t>(Gfx::EShaderStage::Pixel)
                                               ? state.pc
                                               : state.vc;
                for (std::size_t i = 3; i < call.args.size(); ++i) {
                    // Each argument carries the bit pattern of a float, not its number, so it is
                    // copied bitwise: 0x3F800000 becomes 1.0.
                    const auto bits = static_cast<std::uint32_t>(call.args[i]);
                    float value;
                    std::memcpy(&value, &bits, 4);
                    // One call can span registers: with first register 5, argument 8 lands at 5 *
                    // 4 + 5 = 25, the y of register 6.
                    regs[call.args[1] * 4 + (i - 3)] = value;
                }
            } else if (call.name == "DrawPrimitiveUP" || call.name == "DrawIndexedPrimitive") {
                state.indexed = call.name == "DrawIndexedPrimitive";
                // Stores a copy, so later calls do not alter the draws already taken.
                draws.push_back(state);
            }
        }
        return draws;
    }

    std::uint64_t PixelShader(std::int32_t handle)
    {
        const Engine::CShader* shader = rasterizer->GetPixelShaderManager()->GetResource(handle);
        return shader ? static_cast<std::uint64_t>(shader->GetDeviceShader()) : 0;
    }
    std::uint64_t VertexShader(std::int32_t handle)
    {
        const Engine::CShader* shader = rasterizer->GetVertexShaderManager()->GetResource(handle);
        return shader ? static_cast<std::uint64_t>(shader->GetDeviceShader()) : 0;
    }
    // The pixel shader loaded under a path (a reference held until the test ends).
    std::uint64_t PixelShaderOf(const char* path)
    {
        const std::int32_t handle = rasterizer->GetPixelShaderManager()->Acquire(path, 0);
        // An EXPECT, because gtest allows ASSERT only in functions that return void.
        EXPECT_NE(handle, -1) << path;
        // The id is read before Release gives back the reference taken above.
        const std::uint64_t id = PixelShader(handle);
        rasterizer->GetPixelShaderManager()->Release(handle);
        return id;
    }
    std::uint64_t Texture(std::int32_t handle)
    {
        // Handle -1 means no texture and is answered here without asking the manager.
        const Engine::CTexture* texture = handle == -1 ? nullptr : textures->GetResource(handle);
        return texture ? static_cast<std::uint64_t>(texture->GetDeviceTexture()) : 0;
    }
    std::uint64_t Surface(std::int32_t handle)
    {
        const Engine::CTexture* texture = handle == -1 ? nullptr : textures->GetResource(handle);
        // The colour surface is what a draw's target holds; the texture id from Texture() is for
        // comparing with its texture stages.
        return texture ? static_cast<std::uint64_t>(texture->GetColorSurface()) : 0;
    }
    std::uint64_t SurfaceOf(const Engine::CFrameBuffer* frameBuffer) { return Surface(frameBuffer->GetColorTarget(0)); }
    // Gives the engine handle, not a device id; pass it through Texture() before comparing it with
    // a draw.
    std::int32_t TextureOf(const Engine::CFrameBuffer* frameBuffer) { return frameBuffer->GetColorTarget(0); }

    std::int32_t source = -1;
    std::int32_t full = -1;
    Engine::CFrameBuffer* destination = nullptr;
    Engine::CFrameBuffer* halves[2] = {};
    Engine::CFrameBuffer* quarters[2] = {};
    Engine::CFrameBuffer* octs[2] = {};
    std::unique_ptr<Engine::CGBuffer> gbuffer;

private:
    std::uint64_t startTarget = 0;
    std::uint64_t startTextures[8] = {};
    std::uint64_t startPixelShader = 0;
    std::uint64_t startVertexShader = 0;
    // Empty until Begin sizes it to four floats per register; Replay writes into a copy of that
    // size.
    std::vector<float> startPc;
    std::vector<float> startVc;
};

inline void ExpectRegister(const float* actual, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(actual[0], x);
    EXPECT_FLOAT_EQ(actual[1], y);
    EXPECT_FLOAT_EQ(actual[2], z);
    EXPECT_FLOAT_EQ(actual[3], w);
}

} // namespace PostFilterTest
