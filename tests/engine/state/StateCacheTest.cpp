/*
 * Checks which requests the state cache passes to the device and which it holds back. The tests
 * call setters on the fixture's cache, then read the calls the recording device logged and the
 * reference counts in the resource table. A request equal to the cached value makes no device
 * call, unless a reset has left the device behind the cache. Indexed draws need shaders,
 * declaration, streams and indices bound first. A test releases the buffers it made after the
 * cache has dropped its own references to them.
 */
#include "StateFixture.h"

#include "core/files/FileSystem.h"
#include "engine/device/Buffers.h"
#include "engine/device/VertexFormat.h"

#include <cstring>

namespace {

using namespace StateTest;
using Engine::CRasterizerStateCache;
using Gfx::ERenderState;

class StateCacheTest : public CStateFixture {
protected:
    // The caller owns one reference to the result and must release it. The cache adds its own
    // while the buffer is bound.
    Engine::CVertexBuffer* MakeVertices(std::uint32_t mask, std::uint32_t count)
    {
        return cache.CreateVertexBufferForFormat(mask, count);
    }
    // Zeroed indices all point at vertex 0, so they pass the range check of DrawIndexed with any
    // stream that has a vertex. The block is two bytes per index to match INDEX_TYPE_16, and it is
    // handed to the new buffer and not freed here.
    Engine::CIndexBuffer* MakeIndices(std::uint32_t primitive, std::uint32_t count)
    {
        void* data = FileAlloc(count * 2u, 0);
        std::memset(data, 0, count * 2u);
        return cache.CreateIndexBuffer(Engine::INDEX_TYPE_16, primitive, data, count);
    }
    // Registers handles 1 and 2 under the device ids 101 and 102. With pixel false the pixel
    // shader is registered but left unbound, so a test can draw without it and bind handle 2
    // later.
    void BindShaders(bool pixel = true)
    {
        resources.AddShader(Gfx::EShaderStage::Vertex, 1, Gfx::ShaderId{101});
        resources.AddShader(Gfx::EShaderStage::Pixel, 2, Gfx::ShaderId{102});
        cache.SetVertexShader(1);
        if (pixel)
            cache.SetPixelShader(2);
    }
};

TEST_F(StateCacheTest, BlendTableAndRedundantCalls)
{
    cache.SetBlendFunc(1, 0); // the default pair: nothing to send
    EXPECT_EQ(Count("SetRenderState"), 0u);

    cache.SetBlendFunc(4, 5);
    // Leaving the default pair sends three states: the blend switch, the source factor and the
    // destination factor.
    EXPECT_EQ(StateValues(ERenderState::AlphaBlendEnable), std::vector<std::uint64_t>{1});
    EXPECT_EQ(StateValues(ERenderState::SrcBlend), std::vector<std::uint64_t>{Value(Gfx::EBlend::SrcAlpha)});
    EXPECT_EQ(StateValues(ERenderState::DestBlend), std::vector<std::uint64_t>{Value(Gfx::EBlend::InvSrcAlpha)});
    cache.SetBlendFunc(4, 5);
    // The repeated pair adds nothing to the three calls from before.
    EXPECT_EQ(Count("SetRenderState"), 3u);

    // One and zero amount to no blending, so the switch goes off again.
    cache.SetBlendFunc(1, 0);
    EXPECT_EQ(StateValues(ERenderState::AlphaBlendEnable).back(), 0u);

    struct SCase {
        std::uint32_t source, dest;
        Gfx::EBlend deviceSource, deviceDest;
    };
    // Source and destination numbers are translated separately: 2 is the destination colour as a
    // source but the source colour as a destination. Sources 8 and 42 end up as One, and
    // destination 9 as Zero.
    const SCase cases[] = {
        {8, 0, Gfx::EBlend::One, Gfx::EBlend::Zero},
        {2, 2, Gfx::EBlend::DestColor, Gfx::EBlend::SrcColor},
        {3, 3, Gfx::EBlend::InvDestColor, Gfx::EBlend::InvSrcColor},
        {42, 9, Gfx::EBlend::One, Gfx::EBlend::Zero},
    };
    for (const SCase& c : cases) {
        // Cleared for each case, so that back() cannot pick up a call from the case before. The
        // first case follows the pair (1, 0) and means the same factors, yet it still has to be
        // sent because the numbers differ.
        device.ClearCalls();
        cache.SetBlendFunc(c.source, c.dest);
        EXPECT_EQ(StateValues(ERenderState::SrcBlend).back(), Value(c.deviceSource)) << c.source;
        EXPECT_EQ(StateValues(ERenderState::DestBlend).back(), Value(c.deviceDest)) << c.dest;
    }
}

TEST_F(StateCacheTest, DepthCullAndOtherCachedSetters)
{
    cache.SetDepthState(true, true, 3); // the defaults
    EXPECT_EQ(Count("SetRenderState"), 0u);
    // Function 9 reaches the device as LessEqual, while 4 below is Greater.
    cache.SetDepthState(false, true, 9);
    EXPECT_EQ(StateValues(ERenderState::ZEnable), std::vector<std::uint64_t>{0});
    EXPECT_EQ(StateValues(ERenderState::ZFunc), std::vector<std::uint64_t>{Value(Gfx::ECompare::LessEqual)});
    cache.SetDepthState(false, true, 4);
    EXPECT_EQ(StateValues(ERenderState::ZFunc).back(), Value(Gfx::ECompare::Greater));

    // The depth calls above are dropped from the log, because the block that follows must leave it
    // completely empty. Its values equal what a new cache holds.
    device.ClearCalls();
    cache.SetCullMode(2);
    cache.SetWireframe(false);
    cache.SetScissorEnable(false);
    cache.SetStencilEnable(false);
    cache.SetTwoSidedStencil(false);
    cache.SetStencilRef(0);
    cache.SetStencilMask(255);
    cache.SetStencilWriteMask(255);
    cache.SetStencilOps({});
    cache.SetBackStencilOps({});
    cache.SetDepthBias(0.0f);
    cache.SetSlopeScaleDepthBias(0.0f);
    cache.SetColorWriteMask(0, 15);
    cache.SetColorWriteMask(7, 0); // not a target
    cache.SetAlphaTest(false, 0);
    cache.SetVSIntConstant(1);
    EXPECT_TRUE(device.GetCalls().empty());

    cache.SetCullMode(1);
    // Mode 5 is treated as counter-clockwise culling and is sent, since the cached mode is 1.
    cache.SetCullMode(5);
    EXPECT_EQ(StateValues(ERenderState::CullMode),
              (std::vector<std::uint64_t>{static_cast<std::uint64_t>(Gfx::ECull::Clockwise),
                                          static_cast<std::uint64_t>(Gfx::ECull::CounterClockwise)}));
    cache.SetColorWriteMask(2, 8 | 1); // red and alpha
    // Each target has a colour write state of its own, so a mask for target 2 must not touch the
    // state of target 0.
    EXPECT_EQ(StateValues(ERenderState::ColorWriteEnable2),
              std::vector<std::uint64_t>{Gfx::kColorWriteRed | Gfx::kColorWriteAlpha});
    cache.SetStencilOps({2, 1, 6, 9});
    EXPECT_EQ(StateValues(ERenderState::StencilPass), std::vector<std::uint64_t>{Value(Gfx::EStencilOp::Incr)});
    EXPECT_EQ(StateValues(ERenderState::StencilFunc), std::vector<std::uint64_t>{Value(Gfx::ECompare::LessEqual)});
    cache.SetScissorRect({1, 2, 3, 4});
    cache.SetScissorRect({1, 2, 3, 4});
    // The second, equal rectangle is held back.
    EXPECT_EQ(Count("SetScissorRect"), 1u);
    cache.SetVSIntConstant(3);
    // The integer goes out as a float shader constant, at the register kRegIntConstant.
    EXPECT_EQ(Calls("SetShaderConstantF").back().args[1], Engine::kRegIntConstant);
}

TEST_F(StateCacheTest, TextureBindingsShareSamplerCaches)
{
    Engine::SStateCacheTexture aniso;
    aniso.texture = Gfx::TextureId{7};
    aniso.minKind = 7;
    resources.AddTexture(10, aniso);
    // Same sampler settings under another device texture, so that switching between the two needs
    // no sampler calls.
    Engine::SStateCacheTexture another = aniso;
    another.texture = Gfx::TextureId{8};
    resources.AddTexture(11, another);

    cache.SetTexture(0, 10);
    cache.SetTexture(0, 10);
    // Binding the same handle twice takes one reference and makes one device call.
    EXPECT_EQ(resources.GetTextureRefs(10), 1);
    EXPECT_EQ(Count("SetTexture"), 1u);
    // Kind 7: anisotropic with a point mip filter; magnification and addressing match the defaults.
    const auto samplers = Calls("SetSamplerState");
    // Only the two filters that differ from the defaults are sent, the minification filter first
    // and the mip filter second.
    ASSERT_EQ(samplers.size(), 2u);
    EXPECT_EQ(samplers[0].args[1], static_cast<std::uint64_t>(Gfx::ESamplerState::MinFilter));
    EXPECT_EQ(samplers[0].args[2], Value(Gfx::ETextureFilter::Anisotropic));
    EXPECT_EQ(samplers[1].args[2], Value(Gfx::ETextureFilter::Point));

    device.ClearCalls();
    // The sampler cache belongs to the slot and not to the texture, so only the texture itself is
    // sent. The reference moves from handle 10 to handle 11.
    cache.SetTexture(0, 11);
    EXPECT_EQ(Count("SetSamplerState"), 0u);
    EXPECT_EQ(Count("SetTexture"), 1u);
    EXPECT_EQ(resources.GetTextureRefs(10), 0);
    EXPECT_EQ(resources.GetTextureRefs(11), 1);

    // A handle that does not resolve binds nothing but stays cached.
    cache.SetTexture(1, 99);
    // Id 0 stands for no texture on the device.
    EXPECT_EQ(Calls("SetTexture").back().args[1], 0u);
    EXPECT_EQ(cache.GetTexture(1), 99);

    // Unbinding gives the references back and leaves -1, the handle for nothing bound.
    cache.UnbindAll();
    EXPECT_EQ(resources.GetTextureRefs(11), 0);
    EXPECT_EQ(cache.GetTexture(0), -1);
}

TEST_F(StateCacheTest, ShaderBindingsHoldOneReference)
{
    BindShaders();
    // BindShaders has already bound handle 1, so this call must neither reach the device nor take
    // a second reference.
    cache.SetVertexShader(1);
    EXPECT_EQ(Count("SetVertexShader"), 1u);
    EXPECT_EQ(resources.GetShaderRefs(Gfx::EShaderStage::Vertex, 1), 1);
    // Handle -1 unbinds: the device gets id 0 and the reference is dropped.
    cache.SetPixelShader(-1);
    EXPECT_EQ(resources.GetShaderRefs(Gfx::EShaderStage::Pixel, 2), 0);
    EXPECT_EQ(Calls("SetPixelShader").back().args[0], 0u);
}

TEST_F(StateCacheTest, StreamSourcesAfterInstancedStreamsReachTheDevice)
{
    Engine::CVertexBuffer* mesh = MakeVertices(0x182, 16);
    Engine::CInstancingBuffer* instances = cache.CreateInstancingBuffer(64);
    ASSERT_TRUE(mesh && instances);

    cache.SetStreamSources(mesh, nullptr, nullptr);
    cache.SetStreamSources(mesh, nullptr, nullptr);
    // One call for each of the three streams, empty ones included. The second request is identical
    // and adds none.
    EXPECT_EQ(Count("SetStreamSource"), 3u);
    EXPECT_EQ(Calls("SetStreamSource")[0].args[3], 24u);
    // One reference belongs to the test and one to the cache.
    EXPECT_EQ(mesh->GetRefCount(), 2);

    // The batch is closed before it is bound. Its five records become the instance count that the
    // stream frequency carries.
    ASSERT_EQ(instances->Begin(5), 5u);
    instances->End();
    device.ClearCalls();
    cache.SetInstancedStreams(mesh, instances);
    const auto freqs = Calls("SetStreamSourceFreq");
    ASSERT_EQ(freqs.size(), 2u);
    // Stream 0 repeats the indexed mesh five times, and stream 1 moves on by one record per
    // instance.
    EXPECT_EQ(freqs[0].args[1], Gfx::kStreamIndexedData | 5u);
    EXPECT_EQ(freqs[1].args[1], Gfx::kStreamInstanceData | 1u);
    EXPECT_EQ(Calls("SetStreamSource")[1].args[3], Engine::kInstanceStride);

    // The same three buffers as before the instanced binding must still reset the device.
    device.ClearCalls();
    cache.SetStreamSources(mesh, nullptr, nullptr);
    EXPECT_EQ(Count("SetStreamSource"), 3u);
    // The frequency must return to 1, or the next plain draw would still be instanced.
    EXPECT_EQ(Calls("SetStreamSourceFreq")[0].args[1], 1u);
    EXPECT_EQ(cache.GetInstanceStream(), nullptr);
    // The cache has let go of the instance buffer, which leaves the test's reference.
    EXPECT_EQ(instances->GetRefCount(), 1);
    EXPECT_EQ(mesh->GetRefCount(), 2);

    cache.UnbindAll();
    EXPECT_EQ(mesh->GetRefCount(), 1);
    mesh->Release();
    instances->Release();
    // The last release also takes a buffer off the cache's own count.
    EXPECT_EQ(cache.GetBufferCount(), 0u);
}

TEST_F(StateCacheTest, DrawIndexedGatesAndCounts)
{
    Engine::CVertexBuffer* vertices = MakeVertices(0x182, 300);
    Engine::CIndexBuffer* triangles = MakeIndices(Engine::PRIM_TRIANGLE_LIST, 300);
    Engine::CIndexBuffer* lines = MakeIndices(Engine::PRIM_LINE_LIST, 300);
    Engine::CIndexBuffer* strip = MakeIndices(Engine::PRIM_TRIANGLE_STRIP, 300);
    Engine::CIndexBuffer* lineStrip = MakeIndices(Engine::PRIM_LINE_STRIP, 300);
    ASSERT_TRUE(vertices && triangles && lines && strip && lineStrip);

    EXPECT_EQ(cache.DrawIndexed(0, 300), -1); // nothing bound
    // Binds the vertex shader alone, to set up the draw that has colour writes on but nothing to
    // produce a colour.
    BindShaders(false);
    cache.SetVertexDeclaration(cache.GetVertexDeclaration(0x182, 0, false));
    cache.SetStreamSources(vertices, nullptr, nullptr);
    cache.SetIndexBuffer(triangles);
    EXPECT_EQ(cache.DrawIndexed(0, 300), -1); // colour writes on, no pixel shader
    // A depth-only pass: the device gets colour writes off, no pixel shader and the whole draw.
    device.ClearCalls();
    cache.SetColorWriteMask(0, 0);
    EXPECT_EQ(cache.DrawIndexed(0, 300), 0);
    EXPECT_EQ(StateValues(ERenderState::ColorWriteEnable), std::vector<std::uint64_t>{0});
    // No pixel shader was bound before, so there is no call to make.
    EXPECT_EQ(Count("SetPixelShader"), 0u);
    ASSERT_EQ(Count("DrawIndexedPrimitive"), 1u);
    // The fourth value is the vertex count, the fifth the first index and the last the primitive
    // count: 300 indices / 3 = 100 triangles.
    EXPECT_EQ(Calls("DrawIndexedPrimitive")[0].args,
              (std::vector<std::uint64_t>{static_cast<std::uint64_t>(Gfx::EPrimitive::TriangleList), 0, 0, 300, 0,
                                          100}));
    // The draw has to come last, after the state it depends on has been sent.
    EXPECT_EQ(device.GetCalls().back().name, "DrawIndexedPrimitive");
    // Colour writes are on again, so the cases below need the pixel shader too.
    cache.SetColorWriteMask(0, 15);
    cache.SetPixelShader(2);

    struct SCase {
        Engine::CIndexBuffer* buffer;
        std::uint32_t primitives;
    };
    // From 300 indices: 300 / 3 = 100 triangles, 300 / 2 = 150 lines, 300 - 2 = 298 strip
    // triangles and 300 - 1 = 299 strip lines.
    const SCase cases[] = {{triangles, 100}, {lines, 150}, {strip, 298}, {lineStrip, 299}};
    for (const SCase& c : cases) {
        cache.SetIndexBuffer(c.buffer);
        EXPECT_EQ(cache.DrawIndexed(6, 300), 0);
        const auto draw = Calls("DrawIndexedPrimitive").back();
        EXPECT_EQ(draw.args[3], 300u); // stream 0's vertex count
        EXPECT_EQ(draw.args[4], 6u);
        EXPECT_EQ(draw.args[5], c.primitives) << c.buffer->GetPrimitiveType();
    }
    // The depth-only draw and the four cases. Draws refused with -1 are not counted.
    EXPECT_EQ(cache.GetDrawCallCount(), 5u);
    // Too few indices for one strip triangle: no draw.
    cache.SetIndexBuffer(strip);
    EXPECT_EQ(cache.DrawIndexed(0, 1), -1);

    cache.SetIndexBuffer(nullptr);
    EXPECT_EQ(cache.DrawIndexed(0, 300), -1);
    // A draw without indices still works with no index buffer. Its last argument is already a
    // primitive count and is passed on unchanged, where DrawIndexed takes a number of indices.
    EXPECT_EQ(cache.DrawPrimitive(Engine::PRIM_TRIANGLE_STRIP, 0, 4), 0);
    EXPECT_EQ(Calls("DrawPrimitive").back().args[2], 4u);

    // An index past the stream's vertices is refused, not drawn.
    auto* far = static_cast<std::uint16_t*>(FileAlloc(6, 0));
    far[0] = 0;
    far[1] = 1;
    // The stream holds 300 vertices, so 299 is the last valid index and 300 the first one past the
    // end.
    far[2] = 300;
    Engine::CIndexBuffer* outOfRange = cache.CreateIndexBuffer(Engine::INDEX_TYPE_16, Engine::PRIM_TRIANGLE_LIST, far, 3);
    // Creating the buffer succeeds, because the range can only be judged against the stream bound
    // at the draw.
    ASSERT_NE(outOfRange, nullptr);
    cache.SetIndexBuffer(outOfRange);
    // Remembered so that the refusal is seen on the device as well as in the return value.
    const std::size_t draws = Count("DrawIndexedPrimitive");
    EXPECT_EQ(cache.DrawIndexed(0, 3), -1);
    EXPECT_EQ(Count("DrawIndexedPrimitive"), draws);

    cache.Clear(CColor(1.0f, 0.0f, 0.0f, 1.0f), true, false, true);
    // The three flags stand for colour, depth and stencil in that order, so depth is left out
    // here.
    EXPECT_EQ(Calls("Clear").back().args[0], Gfx::kClearTarget | Gfx::kClearStencil);
    // The colour is packed with alpha in the top byte, followed by red, green and blue.
    EXPECT_EQ(Calls("Clear").back().args[1], 0xFFFF0000u);

    // The cache drops its references first, so the releases below are the last ones.
    cache.UnbindAll();
    for (Engine::IBuffer* buffer :
         std::initializer_list<Engine::IBuffer*>{vertices, triangles, lines, strip, lineStrip, outOfRange})
        buffer->Release();
}

TEST_F(StateCacheTest, DrawUPFromMemory)
{
    Engine::CVertexBuffer* vertices = MakeVertices(0x182, 6);
    // Six vertices of six floats, 24 bytes each, which is the stride expected below.
    const float data[6 * 6] = {};
    BindShaders();
    cache.SetVertexDeclaration(cache.GetVertexDeclaration(0x182, 0, false));
    // The same buffer sits on two streams, so both bindings have to be given up before its count
    // can return to 1.
    cache.SetStreamSources(vertices, vertices, nullptr);
    // Null data is refused before anything changes, so the streams stay bound.
    EXPECT_EQ(cache.DrawUP(Engine::PRIM_TRIANGLE_LIST, nullptr, 6), -1);
    EXPECT_EQ(cache.GetStreamSource(0), vertices);

    EXPECT_EQ(cache.DrawUP(Engine::PRIM_TRIANGLE_LIST, data, 6), 0);
    const auto draw = Calls("DrawPrimitiveUP").back();
    // Six vertices make 6 / 3 = 2 triangles as a list. The fan below makes 6 - 2 = 4.
    EXPECT_EQ(draw.args[1], 2u);
    EXPECT_EQ(draw.args[2], 24u);
    // Drawing from memory replaces stream 0 on the device, so the cache must not go on believing
    // that its buffers are bound.
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(cache.GetStreamSource(i), nullptr);
    EXPECT_EQ(vertices->GetRefCount(), 1);

    EXPECT_EQ(cache.DrawUP(Engine::PRIM_TRIANGLE_FAN, data, 6), 0);
    EXPECT_EQ(Calls("DrawPrimitiveUP").back().args[1], 4u);
    // The refused call with null data is not counted.
    EXPECT_EQ(cache.GetDrawCallCount(), 2u);
    vertices->Release();
}

TEST_F(StateCacheTest, RenderTargetsAndTheirReset)
{
    Engine::SStateCacheTexture color;
    color.width = 256;
    color.height = 128;
    color.colorSurface = Gfx::SurfaceId{500};
    resources.AddTexture(20, color);
    Engine::SStateCacheTexture depth;
    depth.depthSurface = Gfx::SurfaceId{501};
    resources.AddTexture(21, depth);
    Engine::SStateCacheTargets targets;
    targets.color[0] = 20;
    targets.depth = 21;
    // A made-up address used as a key in the resource table, never as an object.
    auto* frameBuffer = reinterpret_cast<Engine::CFrameBuffer*>(0x1000);
    resources.AddFrameBuffer(frameBuffer, targets);

    cache.SetRenderTarget(frameBuffer);
    EXPECT_EQ(resources.GetFrameBufferRefs(frameBuffer), 1);
    EXPECT_EQ(cache.GetTargetWidth(), 256u);
    // The scissor rectangle follows the new target: bottom 128, then right 256.
    EXPECT_EQ(cache.GetScissorRect(), (Engine::SScissorRect{0, 0, 128, 256}));
    EXPECT_EQ(Calls("SetDepthStencilSurface").back().args[0], 501u);
    // The fourth call carries the colour surface. The three before it deal with the other target
    // slots.
    EXPECT_EQ(Calls("SetRenderTarget")[3].args[1], 500u);

    // Switched on here so that the return to the back buffer can be seen to switch it off.
    cache.SetScissorEnable(true);
    cache.SetRenderTarget(nullptr);
    EXPECT_EQ(resources.GetFrameBufferRefs(frameBuffer), 0);
    // Without a frame buffer the size falls back to the fixture's 640x480 screen.
    EXPECT_EQ(cache.GetTargetWidth(), 640u);
    EXPECT_EQ(cache.GetTargetHeight(), 480u);
    EXPECT_EQ(cache.GetScissorRect(), (Engine::SScissorRect{0, 0, 480, 640}));
    EXPECT_FALSE(cache.GetScissorEnable());
    // One viewport call for each of the two target changes.
    EXPECT_EQ(Calls("SetViewport").size(), 2u);
    EXPECT_NE(Calls("SetRenderTarget").back().args[1], 0u); // the back buffer
}

TEST_F(StateCacheTest, DeclarationCache)
{
    Engine::CVertexDeclaration* first = cache.GetVertexDeclaration(0x182, 0, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.GetVertexDeclaration(0x182, 0, false), first);
    // The flag is part of the cache key, and so is the instanced form in the next request.
    EXPECT_NE(cache.GetVertexDeclaration(0x182, 0, true), first);
    EXPECT_NE(cache.GetInstancedVertexDeclaration(0x182, 0), first);
    // Four requests but three creations, because the second one was answered from the cache.
    EXPECT_EQ(Count("CreateVertexDeclaration"), 3u);

    // Sixteen elements plus duplicated stream elements: never cached, tried each time.
    EXPECT_EQ(cache.GetVertexDeclaration(0x1FFFE, 0x2, true), nullptr);
    EXPECT_EQ(cache.GetVertexDeclaration(0x1FFFE, 0x2, true), nullptr);
    // The failed requests left no entry behind.
    EXPECT_EQ(cache.GetDeclarationCacheSize(), 3u);
    // 0x182 is 0x100 + 0x80 + 0x2, so both streams would supply element 0x100.
    EXPECT_EQ(cache.GetInstancedVertexDeclaration(0x182, 0x100), nullptr); // overlapping masks

    cache.SetVertexDeclaration(first);
    cache.SetVertexDeclaration(first);
    EXPECT_EQ(Count("SetVertexDeclaration"), 1u);
}

TEST_F(StateCacheTest, DefaultStatesResetTheCaches)
{
    // Moves several values off their defaults, so that the reset has something to undo.
    cache.SetBlendFunc(4, 5);
    cache.SetStencilEnable(true);
    cache.SetColorWriteMask(1, 0);
    Engine::STexCoordAnim scroll;
    scroll.kind = 1;
    cache.SetTexCoordAnimation(3, scroll);
    device.ClearCalls();
    cache.SetDefaultStates(4);
    EXPECT_EQ(cache.GetBlendSource(), 1u);
    EXPECT_FALSE(cache.GetStencilEnable());
    EXPECT_EQ(cache.GetColorWriteMask(1), 15u);
    EXPECT_EQ(cache.GetTexCoordAnimation(3).kind, Engine::kTexCoordAnimNone);
    EXPECT_EQ(cache.GetTexCoordAnimation(0).kind, 0u);
    EXPECT_EQ(cache.GetSamplerCache(5).minKind, 8u);
    // No texture was bound in this test, yet all 56 sampler calls go out: the reset does not
    // compare with the cache first.
    EXPECT_EQ(Count("SetSamplerState"), 8u * 7u);
    // The device is told as well: a blend left on must not hide behind the cached (1, 0).
    EXPECT_EQ(StateValues(ERenderState::AlphaBlendEnable), std::vector<std::uint64_t>{0});
    EXPECT_EQ(StateValues(ERenderState::SrcBlend), std::vector<std::uint64_t>{Value(Gfx::EBlend::One)});
    EXPECT_EQ(StateValues(ERenderState::DestBlend), std::vector<std::uint64_t>{Value(Gfx::EBlend::Zero)});
    device.ClearCalls();
    // Cache and device agree after the reset, so the default pair is held back again.
    cache.SetBlendFunc(1, 0);
    EXPECT_EQ(Count("SetRenderState"), 0u);
}

// Where the cache forgets a binding or resets a value without a device call,
// the next request that equals the cache must still reach the device.
TEST_F(StateCacheTest, RequestsAfterAForgettingResetReachTheDevice)
{
    // A frame buffer bound at the end of a scene.
    Engine::SStateCacheTexture color;
    color.width = 64;
    color.height = 32;
    color.colorSurface = Gfx::SurfaceId{700};
    resources.AddTexture(30, color);
    Engine::SStateCacheTargets targets;
    targets.color[0] = 30;
    // Only a key for the resource table, as in the other render target test.
    auto* frameBuffer = reinterpret_cast<Engine::CFrameBuffer*>(0x2000);
    resources.AddFrameBuffer(frameBuffer, targets);
    cache.SetRenderTarget(frameBuffer);
    // From here the cache says no frame buffer while the device still has surface 700.
    cache.UnbindAll();
    EXPECT_EQ(cache.GetRenderTarget(), nullptr);
    device.ClearCalls();
    // Equal to the cached null, and still it must be sent, or later drawing would go on into the
    // old surface.
    cache.SetRenderTarget(nullptr);
    const auto targets0 = Calls("SetRenderTarget");
    EXPECT_TRUE(!targets0.empty() && targets0.back().args[0] == 0u &&
                targets0.back().args[1] == static_cast<std::uint64_t>(cache.GetDefaultColorSurface()))
        << "the back buffer goes back on the device";
    device.ClearCalls();
    // A second null request is the real repeat.
    cache.SetRenderTarget(nullptr); // now the device agrees: skipped
    EXPECT_EQ(Count("SetRenderTarget"), 0u);

    // Streams forgotten by UnbindAll stay on the device until cleared.
    Engine::CVertexBuffer* mesh = MakeVertices(0x182, 16);
    ASSERT_NE(mesh, nullptr);
    cache.SetStreamSources(mesh, nullptr, nullptr);
    // Drops the cache's reference to the mesh without clearing the device's streams.
    cache.UnbindAll();
    device.ClearCalls();
    cache.SetStreamSources(nullptr, nullptr, nullptr);
    const auto streams = Calls("SetStreamSource");
    // All three streams are sent, and id 0 for stream 0 takes the mesh off the device.
    EXPECT_TRUE(streams.size() == 3u && streams[0].args[1] == 0u) << "stream 0 cleared on the device";
    device.ClearCalls();
    cache.SetStreamSources(nullptr, nullptr, nullptr);
    // Once cleared on the device, the same request is held back.
    EXPECT_EQ(Count("SetStreamSource"), 0u);
    mesh->Release();

    // The scissor reset changes only the cache and the switch; the rectangle it
    // cached is sent when asked for.
    cache.SetScissorRect({10, 10, 20, 20});
    // Takes width before height and leaves {0, 0, 480, 640} in the cache, so the request below
    // equals the cached value although the device still has the small rectangle.
    cache.ResetScissorState(640, 480);
    device.ClearCalls();
    cache.SetScissorRect({0, 0, 480, 640});
    const auto rects = Calls("SetScissorRect");
    // The device takes the right edge before the bottom one, the reverse of the order in
    // SScissorRect.
    EXPECT_TRUE(rects.size() == 1u && rects[0].args == (std::vector<std::uint64_t>{0, 0, 640, 480}))
        << "the whole screen's rectangle sent";
    cache.SetScissorRect({0, 0, 480, 640});
    // Still the one call from before, as the repeated rectangle now matches the device.
    EXPECT_EQ(Count("SetScissorRect"), 1u);
}

} // namespace
