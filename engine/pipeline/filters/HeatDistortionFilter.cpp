/*
 * Redraws the scene through a large open-sided cylinder mesh around the camera, shifting the image
 * by a scrolling heat texture. Create loads the shaders and texture and builds the mesh once; each
 * Apply advances the scroll, centres the mesh on the eye, fills the constants from the camera and
 * the environment's heat settings, and draws. The scroll offset is the state carried from one
 * Apply to the next. Matrices, depth and cull state are put back at the end.
 */
#include "engine/pipeline/filters/HeatDistortionFilter.h"

#include "core/files/FileSystem.h"
#include "core/math/Color.h"
#include "engine/device/Buffers.h"
#include "engine/device/EngineManagers.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"
#include "engine/device/Texture.h"
#include "engine/device/VertexFormat.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/nodes/Camera.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Engine {

namespace {

constexpr std::int32_t kVertexMemory = 20;
constexpr std::int32_t kIndexMemory = 21;
constexpr float kMinHeatRange = 1e-5f;

void PutHeatVertex(std::uint8_t* at, float x, float y, float z, std::uint32_t color, float u, float v)
{
    // Position at byte 0, colour at 12 and texture coordinates at 16 make 24 bytes, an order that
    // has to agree with the vertex format the buffer is created with.
    const float position[3] = {x, y, z};
    const float uv[2] = {u, v};
    std::memcpy(at, position, 12);
    std::memcpy(at + 12, &color, 4);
    std::memcpy(at + 16, uv, 8);
}

} // namespace

void BuildHeatMesh(std::uint8_t vertices[kHeatVertexCount * kHeatVertexBytes], std::uint16_t indices[kHeatIndexCount])
{
    // The ring colours differ only in the top byte: 0 at both ends and 255 in the middle.
    // Interpolation makes it fade towards the ends, to about 128 halfway.
    const struct {
        float y;
        float v;
        std::uint32_t color;
    } rings[3] = {{-1.0f, -2.0f, 0x00FFFFFFu}, {0.0f, 0.0f, 0xFFFFFFFFu}, {1.0f, 2.0f, 0x00FFFFFFu}};
    for (std::uint32_t ring = 0; ring < 3; ++ring)
        for (std::uint32_t i = 0; i < kHeatRingVertices; ++i) {
            // Twelve steps make the circle, so i = 3 gives (1, y, 0) with u = 2. Index 12 repeats
            // the position of index 0 but has u = 8; without this extra vertex the last slice
            // would run u backwards to 0.
            const double theta = 2.0 * std::numbers::pi * i / 12.0;
            PutHeatVertex(vertices + (ring * kHeatRingVertices + i) * kHeatVertexBytes,
                          static_cast<float>(std::sin(theta)), rings[ring].y, static_cast<float>(std::cos(theta)),
                          rings[ring].color, 8.0f * static_cast<float>(i) / 12.0f, rings[ring].v);
        }
    // The loops below write 10 + 24 + 24 + 10 = 68 triangles, so n ends at 204. The index array
    // must hold that many.
    std::uint32_t n = 0;
    auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        indices[n++] = static_cast<std::uint16_t>(a);
        indices[n++] = static_cast<std::uint16_t>(b);
        indices[n++] = static_cast<std::uint16_t>(c);
    };
    // A fan from vertex 0 closes the lower ring of 12 corners with 10 triangles. Its winding is
    // the reverse of the upper fan's, so both ends face the same way relative to the inside.
    for (std::uint32_t i = 0; i < 10; ++i)
        triangle(0, i + 2, i + 1);
    for (std::uint32_t i = 0; i < 12; ++i) {
        triangle(i, i + 1, i + 14);
        triangle(i, i + 14, i + 13);
    }
    for (std::uint32_t i = 0; i < 12; ++i) {
        triangle(i + 13, i + 14, i + 27);
        triangle(i + 13, i + 27, i + 26);
    }
    for (std::uint32_t i = 0; i < 10; ++i)
        triangle(26, i + 27, i + 28);
}

void AdvanceHeatScroll(float offset[2], const float speed[2], float dt)
{
    for (int i = 0; i < 2; ++i) {
        float value = offset[i] + dt * speed[i];
        // Keeps the fraction in both directions: 1.2 becomes 0.2 and -0.2 becomes 0.8. Without the
        // wrap the offset would grow and lose precision over a long run.
        value -= std::floor(value);
        // A tiny negative value rounds up to exactly 1 after the subtraction;
        // and a NaN speed must not stick.
        if (!(value >= 0.0f && value < 1.0f))
            value = 0.0f;
        offset[i] = value;
    }
}

void ComputeHeatRangeConstant(float start, float end, float startAmount, float endAmount, float out[4])
{
    out[0] = start;
    // A range from 10 to 60 gives 0.02. An end at or before the start is floored to 1e-5, giving a
    // factor of about 100000, not a division by zero or a negative slope.
    out[1] = 1.0f / std::max(end - start, kMinHeatRange);
    out[2] = startAmount;
    out[3] = endAmount;
}

CHeatDistortionFilter::CHeatDistortionFilter(CRasterizer* rasterizer) : CFilter(rasterizer) {}

CHeatDistortionFilter::~CHeatDistortionFilter() { ReleaseAll(); }

void CHeatDistortionFilter::ReleaseAll()
{
    ready = false;
    if (vertexBuffer) {
        if (rasterizer->GetStreamSource(0) == vertexBuffer)
            rasterizer->SetStreamSources(nullptr, nullptr, nullptr);
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
    if (indexBuffer) {
        if (rasterizer->GetIndexBuffer() == indexBuffer)
            rasterizer->SetIndexBuffer(nullptr);
        indexBuffer->Release();
        indexBuffer = nullptr;
    }
    // The declaration came from the rasterizer's lookup and is just forgotten here, unlike the
    // buffers, which are released.
    declaration = nullptr;
    if (heatTexture != -1) {
        rasterizer->GetTextureManager()->Release(heatTexture);
        heatTexture = -1;
    }
    ReleaseShaders();
}

bool CHeatDistortionFilter::CreateMesh()
{
    declaration = rasterizer->GetVertexDeclaration(kFormatScreenQuad, 0, false);
    if (!declaration)
        return false;
    auto* vertices = static_cast<std::uint8_t*>(FileAlloc(std::uint64_t(kHeatVertexCount) * kHeatVertexBytes, kVertexMemory));
    auto* indices = static_cast<std::uint16_t*>(FileAlloc(std::uint64_t(kHeatIndexCount) * 2, kIndexMemory));
    if (!vertices || !indices) {
        FileFree(vertices);
        FileFree(indices);
        return false;
    }
    BuildHeatMesh(vertices, indices);
    // The buffers own the arrays from here, also when they fail.
    vertexBuffer = rasterizer->CreateVertexBuffer(kFormatScreenQuad, vertices, kHeatVertexCount);
    // Created even when the vertex buffer failed, since this call also takes over the index array.
    // A buffer left alone by a failure is released by ReleaseAll.
    indexBuffer = rasterizer->CreateIndexBuffer(INDEX_TYPE_16, PRIM_TRIANGLE_LIST, indices, kHeatIndexCount);
    return vertexBuffer && indexBuffer;
}

bool CHeatDistortionFilter::Create()
{
    ReleaseAll();
    if (!LoadShaders("Shaders/HeatDistortion.vs", "Shaders/HeatDistortion.ps", 0))
        return false;
    heatTexture = rasterizer->GetTextureManager()->Load(kHeatTexture);
    if (heatTexture == -1)
        return false;
    // The distortion tiles; the content build clamps its textures.
    rasterizer->GetTextureManager()->SetAddressMode(heatTexture, 1, 1);
    if (!CreateMesh())
        return false;
    ready = true;
    return true;
}

void CHeatDistortionFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer*, CFrameBuffer*,
                                  CFrameBuffer*, CFrameBuffer*, CGBuffer* gbuffer, CCamera* camera)
{
    CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    if (!ready || !gbuffer || !camera || !environment)
        return;
    const float* heat = environment->heatParams;
    // Moves on with each Apply that gets this far, so running the filter twice in one frame
    // scrolls twice as fast.
    AdvanceHeatScroll(offset, environment->heatScroll, rasterizer->GetFrameStats().GetFrameTime());

    CStoreMatricesState matrices(rasterizer);
    matrices.Apply();
    const float farDistance = camera->GetFarPlane();
    // With a far plane of 1000 the cylinder has radius 500 and reaches 500 above and below the
    // eye. Its rims are then about 707 away, still nearer than the far plane. The matrix has no
    // rotation, so the mesh does not turn with the camera.
    const float scale = 0.5f * farDistance;
    const CVector3 eye = camera->GetWorldPosition();
    const CMatrix44 world(scale, 0.0f, 0.0f, eye.x, 0.0f, scale, 0.0f, eye.y, 0.0f, 0.0f, scale, eye.z, 0.0f, 0.0f,
                          0.0f, 1.0f);
    rasterizer->SetWorldMatrix(world);
    rasterizer->SetSecondWorldMatrix(world);

    float w = 1.0f;
    float h = 1.0f;
    GetTextureSize(source, w, h);
    float heatWidth = 1.0f;
    float heatHeight = 1.0f;
    GetTextureSize(heatTexture, heatWidth, heatHeight);
    rasterizer->SetVSConstantMatrix(70, CRasterizerStateCache::MakeScreenToTextureMatrix(w, h));
    rasterizer->SetVSConstant(74, offset[0], offset[1], 0.0f, 0.0f);

    const CMatrix44 toTexture = CRasterizerStateCache::MakeViewportToTextureMatrix(
        offset[0], -offset[1], -1.0f / 16.0f, -1.0f / 16.0f, heatWidth, heatHeight);
    CMatrix44 ortho;
    ortho.SetOrthoOffCenter(-0.5f, 0.5f, -0.5f, 0.5f, 0.0f, 1.0f);
    CMatrix44 look;
    look.SetLookAt(CVector3(0.0f, 0.0f, 0.0f), CVector3(0.0f, -1.0f, 0.0f), CVector3(0.0f, 1.0f, 0.0f));
    // Applied from right to left: view space to world, then the view from above, a one-unit
    // square, and last the scrolled texture coordinates.
    const CMatrix44 distortion = toTexture * (ortho * (look * camera->GetWorldMatrix()));
    rasterizer->SetPSConstantMatrix(3, distortion);

    // The far plane's half height is tan(fov / 2) times its distance. With 90 degrees, distance
    // 1000 and aspect 1.5, c0 ends in (1500, -1000).
    const float tanHalf = std::tan(0.5f * camera->GetFieldOfView());
    rasterizer->SetPSConstant(0, camera->GetNearPlane(), farDistance,
                              tanHalf * farDistance * camera->ComputeAspectRatio(), -tanHalf * farDistance);
    // Dividing by the source size turns texels into texture coordinates, so a strength of 1 means
    // 32 texels on both axes whatever the resolution.
    rasterizer->SetPSConstant(1, 32.0f * heat[0] / w, 32.0f * heat[0] / h, 0.0f, 0.0f);
    float range[4];
    ComputeHeatRangeConstant(heat[1], heat[2], heat[3], heat[4], range);
    rasterizer->SetPSConstants(2, range, 1);

    CZState depth(rasterizer, false, false, rasterizer->GetDepthFunction());
    CCullState cull(rasterizer, 1);
    depth.Apply();
    cull.Apply();
    {
        // Has to come before the source is bound, because its constructor unbinds stages holding
        // that texture.
        CPassTextureFilter linear(rasterizer, source, kFilterLinear);
        rasterizer->SetRenderTarget(destination);
        rasterizer->SetTexture(0, source);
        rasterizer->SetTexture(1, gbuffer->GetDepth());
        rasterizer->SetTexture(2, heatTexture);
        rasterizer->SetVertexShader(vertexShader);
        rasterizer->SetPixelShader(pixelShader);
        rasterizer->SetVertexDeclaration(declaration);
        rasterizer->SetStreamSources(vertexBuffer, nullptr, nullptr);
        rasterizer->SetIndexBuffer(indexBuffer);
        rasterizer->DrawIndexed(0, kHeatIndexCount);
        rasterizer->SetStreamSources(nullptr, nullptr, nullptr);
        rasterizer->SetIndexBuffer(nullptr);
    }
    // Stage 0 needs no line here, as the filter guard unbound the source when its block ended.
    rasterizer->SetTexture(1, -1);
    rasterizer->SetTexture(2, -1);
    cull.Restore();
    depth.Restore();
    matrices.Restore();
}

} // namespace Engine
