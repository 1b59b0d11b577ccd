// The light manager's shadow map and caster queue: the one depth target all
// lights render into in turn, and the sorted, grouped draw of the casters a
// light collected.

#include "engine/device/Buffers.h"
#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Shader.h"
#include "engine/device/Texture.h"
#include "engine/device/TextureFormat.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {

// Indexed by shadow quality: a smaller divisor means a larger map, and qualities 1 and 2 give the
// same size.
constexpr std::uint32_t kShadowDivisors[4] = {3u, 2u, 2u, 1u};
// A depth texture with a companion colour surface, as render target.
constexpr std::uint32_t kShadowMapUsage = kTextureRenderTarget | kTextureDepthColorSurface;
constexpr std::uint32_t kShadowMapMemory = 2;
// These bits select shader variants at load time. They differ from the flag bits of the elements,
// which are translated to a variant index when drawing.
constexpr std::uint32_t kVertexAnimFlag = 1u << 24;
constexpr std::uint32_t kDissolveFlag = 1u << 25;
constexpr std::uint32_t kInstancingFlag = 1u << 28;
constexpr std::uint8_t kDissolveAlphaRef = 128;
constexpr float kSlopeBiasPerTexel = 2000.0f;
constexpr float kDepthBias = 0.001f;

// The caster runs: equal flags, and for instanceable elements the same part
// of the same mesh as the element before.
bool JoinsGroup(const SLightRenderElem& element, const SLightRenderElem& previous, std::uint32_t groupFlags)
{
    if (element.flags != groupFlags)
        return false;
    // Without instancing each element is drawn by its own call, so equal flags are enough to share
    // the state.
    if (!(groupFlags & SLightRenderElem::kInstanced))
        return true;
    // An instanced draw takes mesh and part from the first element, so the whole run must agree on
    // them.
    return element.modelHandle == previous.modelHandle && element.mesh == previous.mesh &&
           element.part == previous.part;
}

} // namespace

bool CLightManager::CreateShadowMap(std::uint32_t quality)
{
    ReleaseShadowMap();
    // Quality values above 3 count as 3.
    shadowDivisor = kShadowDivisors[std::min(quality, 3u)];
    directionalShadowSize = 1024 / shadowDivisor;
    spotSizeLimit = pointFaceLimit = 512 / shadowDivisor;
    // The one map has to hold the largest use: a 2 x 2 block of directional size, one spot map, or
    // the 3 x 2 point atlas. Divisor 1 gives max(2048, 512, 1536) = 2048; divisor 3 gives max(682,
    // 170, 512) = 682, which still holds three faces of 170.
    const std::uint32_t width = std::max({2 * directionalShadowSize, 512 / shadowDivisor, 3 * 512 / shadowDivisor});
    const std::uint32_t height = std::max({2 * directionalShadowSize, 512 / shadowDivisor, 2 * 512 / shadowDivisor});
    CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr;
    if (!textures)
        return false;
    shadowMap = textures->CreateTexture(kShadowMapName, width, height, TEXFMT_D24X8, kShadowMapUsage, kShadowMapMemory);
    if (shadowMap == -1)
        return false;
    // The same texture is passed as first and last attachment, matching its usage as depth with a
    // companion colour surface. If this fails, the texture stays held until ReleaseShadowMap.
    shadowFrameBuffer = rasterizer->CreateFrameBuffer(shadowMap, -1, -1, -1, shadowMap);
    return shadowFrameBuffer != nullptr;
}

void CLightManager::ReleaseShadowMap()
{
    if (shadowFrameBuffer) {
        shadowFrameBuffer->Release();
        shadowFrameBuffer = nullptr;
    }
    if (shadowMap != -1) {
        if (CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr)
            textures->Release(shadowMap);
        shadowMap = -1;
    }
}

bool CLightManager::LoadShadowMapShaders()
{
    ReleaseShadowMapShaders();
    if (!rasterizer)
        return false;
    bool ok = true;
    for (std::uint32_t v = 0; v < 8; ++v) {
        // The bit order of v is a contract with RenderShadowCasters, which builds the same index:
        // 1 for animation, 2 for instancing, 4 for dissolve. Variant 5 is animation with dissolve.
        const std::uint32_t flags = ((v & 1) ? kVertexAnimFlag : 0u) | ((v & 2) ? kInstancingFlag : 0u) |
                                    ((v & 4) ? kDissolveFlag : 0u);
        shadowMapVertexShaders[v] =
            rasterizer->GetVertexShaderManager()->Acquire(kShadowMapVertexShader, static_cast<std::int32_t>(flags));
        // The loop goes on after a failure, so each slot ends up with a handle or -1 and can be
        // released in the usual way.
        ok = ok && shadowMapVertexShaders[v] != -1;
    }
    for (std::uint32_t v = 0; v < 2; ++v) {
        shadowMapPixelShaders[v] = rasterizer->GetPixelShaderManager()->Acquire(
            kShadowMapPixelShader, static_cast<std::int32_t>(v ? kDissolveFlag : 0u));
        ok = ok && shadowMapPixelShaders[v] != -1;
    }
    return ok;
}

void CLightManager::ReleaseShadowMapShaders()
{
    if (!rasterizer)
        return;
    for (std::int32_t& handle : shadowMapPixelShaders) {
        if (handle != -1)
            rasterizer->GetPixelShaderManager()->Release(handle);
        // Set to -1 so that a second release skips the slot.
        handle = -1;
    }
    for (std::int32_t& handle : shadowMapVertexShaders) {
        if (handle != -1)
            rasterizer->GetVertexShaderManager()->Release(handle);
        handle = -1;
    }
}

void CLightManager::ClearCasterLists()
{
    // Destroying the elements also drops the references they hold on their renderables.
    casterElements.clear();
    casterGroups.clear();
}

// Draws the queued casters in three steps: sort, cut into groups that share state, then draw each
// group instanced or one by one. The target, viewport, matrices and depth states must already be
// set by the light. The queue is kept, so the caller clears it before collecting the next view.
void CLightManager::RenderShadowCasters(const CMatrix44&, const CMatrix44& cameraMatrix, const CVector3&,
                                        float texelSize)
{
    if (!rasterizer)
        return;
    // Flags are the first sort key, then model, mesh and part, so elements that can share a group
    // become neighbours and one pass over the list finds the groups.
    std::sort(casterElements.begin(), casterElements.end());
    casterGroups.clear();
    for (std::size_t i = 0; i < casterElements.size(); ++i) {
        const SLightRenderElem& element = casterElements[i];
        if (!casterGroups.empty()) {
            SLightRenderElemGroup& group = casterGroups.back();
            // A group exists only once element 0 has been handled, so i - 1 is a valid index here.
            if (JoinsGroup(element, casterElements[i - 1], group.flags)) {
                ++group.count;
                continue;
            }
        }
        casterGroups.emplace_back(static_cast<std::int32_t>(i), 1, element.flags);
    }

    CInstancingBuffer* buffer = GetInstancingBuffer();
    const float savedBias = rasterizer->GetDepthBias();
    const float savedSlope = rasterizer->GetSlopeScaleDepthBias();
    const bool savedAlphaTest = rasterizer->GetAlphaTest();
    const std::uint8_t savedAlphaRef = rasterizer->GetAlphaRef();
    const std::uint32_t savedCull = rasterizer->GetCullMode();

    // The bias grows with the texel: a point face of 170 passes 1 / 170, which gives a slope bias
    // of about 11.8, and a face of 512 about 3.9.
    rasterizer->SetSlopeScaleDepthBias(kSlopeBiasPerTexel * texelSize);
    rasterizer->SetDepthBias(kDepthBias);
    rasterizer->SetTexCoordAnimation(0, STexCoordAnim{0, {0.0f, 0.0f, 0.0f, 0.0f}});
    if (CEnvironmentManager* environment = rasterizer->GetEnvironmentManager())
        rasterizer->SetTexture(0, environment->GetDissolveTexture());

    for (const SLightRenderElemGroup& group : casterGroups) {
        const std::uint32_t flags = group.flags;
        const bool dissolve = (flags & SLightRenderElem::kDissolve) != 0;
        // The flag only allows instancing. A group that is too small, or for which the buffer is
        // missing or full, falls through to single draws.
        const bool instanced = (flags & SLightRenderElem::kInstanced) && group.count >= kMinInstancedCasters &&
                               buffer && buffer->HasRoom(static_cast<std::uint32_t>(group.count));
        if (flags & SLightRenderElem::kTwoSided)
            rasterizer->SetCullMode(0);
        // Uses the outcome of the test above, not the element flag, because single draws need a
        // vertex shader that reads no instance data.
        const std::uint32_t vertexVariant = ((flags & SLightRenderElem::kVertexAnimation) ? 1u : 0u) +
                                            (instanced ? 2u : 0u) + (dissolve ? 4u : 0u);
        if (dissolve)
            rasterizer->SetAlphaTest(true, kDissolveAlphaRef);
        rasterizer->SetVertexShader(shadowMapVertexShaders[vertexVariant]);
        rasterizer->SetPixelShader(shadowMapPixelShaders[dissolve ? 1 : 0]);

        if (instanced) {
            DrawCastersInstanced(buffer, group.first, group.count, cameraMatrix);
        } else {
            IRenderable* begun = nullptr;
            std::uint32_t begunMesh = 0;
            for (std::int32_t i = group.first; i < group.first + group.count; ++i) {
                const SLightRenderElem& element = casterElements[static_cast<std::size_t>(i)];
                if (!element.renderable)
                    continue;
                // Begin and End enclose a run of parts of the same renderable and mesh. For A part
                // 0, A part 1, B part 0 the calls are begin A, two draws, end A, begin B, one
                // draw, end B.
                if (element.renderable != begun || element.mesh != begunMesh) {
                    if (begun)
                        begun->EndShadowRender(begunMesh);
                    element.renderable->BeginShadowRender(element.mesh, cameraMatrix, dissolve);
                }
                // Set per element, since elements of one group may be dissolved by different
                // amounts.
                if (dissolve)
                    rasterizer->SetPSConstant(3, 0.0f, 0.0f, 0.0f, element.dissolveAmount);
                element.renderable->RenderShadowPart(element.mesh, element.part);
                begun = element.renderable;
                begunMesh = element.mesh;
            }
            // Closes the last run; begun is still null when the group had no renderable at all.
            if (begun)
                begun->EndShadowRender(begunMesh);
        }
        // Put back after each group, so two-sided culling or the dissolve alpha test does not
        // carry over into the next one.
        rasterizer->SetCullMode(savedCull);
        rasterizer->SetAlphaTest(savedAlphaTest, savedAlphaRef);
    }

    rasterizer->SetSlopeScaleDepthBias(savedSlope);
    rasterizer->SetDepthBias(savedBias);
}

void CLightManager::DrawCastersInstanced(CInstancingBuffer* buffer, std::int32_t first, std::int32_t count,
                                         const CMatrix44& cameraMatrix)
{
    // The range test subtracts instead of adding first and count, so it cannot overflow.
    if (!buffer || first < 0 || count <= 0 || static_cast<std::size_t>(first) >= casterElements.size() ||
        static_cast<std::size_t>(count) > casterElements.size() - static_cast<std::size_t>(first))
        return;
    const SLightRenderElem& head = casterElements[static_cast<std::size_t>(first)];
    if (!head.renderable)
        return;
    std::size_t next = static_cast<std::size_t>(first);
    std::uint32_t remaining = static_cast<std::uint32_t>(count);
    unsigned char record[kInstanceStride];
    while (remaining > 0) {
        // The buffer may grant fewer records than asked for, and the loop then draws in batches:
        // 100 casters with 64 granted leave 36 for the next turn. A grant of 0 ends the loop, or
        // it would never finish.
        const std::uint32_t granted = buffer->Begin(remaining);
        if (granted == 0)
            break;
        for (std::uint32_t n = 0; n < granted; ++n, ++next) {
            const SLightRenderElem& element = casterElements[next];
            CMatrix44 world;
            CMatrix44 second;
            CColor color(1.0f, 1.0f, 1.0f, 1.0f);
            // An element without a renderable still writes a record, with the default matrix and
            // white, so the number appended equals the number granted.
            if (element.renderable) {
                element.renderable->GetInstanceTransform(element.mesh, cameraMatrix, world, second, false);
                color = element.renderable->GetInstanceColor(false);
            }
            float transposed[16];
            // Stores the matrix column by column: world(0, 3) goes to index 12.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    transposed[c * 4 + r] = world(r, c);
            const std::uint32_t packed = color.ToARGB();
            // A record is 64 bytes of matrix followed by 4 bytes of packed colour, so
            // kInstanceStride must be at least 68.
            std::memcpy(record, transposed, sizeof(transposed));
            std::memcpy(record + sizeof(transposed), &packed, sizeof(packed));
            buffer->Append(record);
        }
        buffer->End();
        // Drawn after End has closed the batch. The first element stands for the whole run, which
        // JoinsGroup has limited to one part of one mesh.
        head.renderable->RenderInstancedShadow(head.mesh, head.part, buffer);
        remaining -= granted;
    }
}

} // namespace Engine
