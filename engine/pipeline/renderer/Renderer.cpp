/*
 * Owns what a frame is drawn with, from render targets, deferred layers and post filters to
 * instancing buffers and the quad tree, and runs the render lists. Init builds these in order of
 * need and stops at the first failure; Release can take down a half-built renderer. Within a
 * frame, AddRenderElem fills the lists, BuildRenderLists sorts and groups them and binds the full
 * target, RenderList draws one list, and ResetFrame empties them for the next frame. A texture or
 * shader index of -1 and a null pointer mark an empty slot.
 */
#include "engine/pipeline/renderer/Renderer.h"

#include "engine/device/Buffers.h"
#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Texture.h"
#include "engine/device/TextureFormat.h"
#include "engine/pipeline/filters/BloomFilter.h"
#include "engine/pipeline/filters/BlurFilters.h"
#include "engine/pipeline/filters/FogOfWarFilter.h"
#include "engine/pipeline/filters/HDRFilter.h"
#include "engine/pipeline/filters/HeatDistortionFilter.h"
#include "engine/pipeline/filters/LookFilters.h"
#include "engine/pipeline/filters/SampleFilters.h"
#include "engine/pipeline/filters/SceneFilters.h"
#include "engine/pipeline/filters/SunRaysFilter.h"
#include "engine/pipeline/layers/LightPrePassBuffer.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "engine/pipeline/layers/DeferredAmbient.h"
#include "engine/pipeline/layers/DeferredApplyAlbedo.h"
#include "engine/pipeline/layers/DeferredFog.h"
#include "engine/pipeline/layers/DeferredSSAO.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/nodes/Camera.h"
#include "engine/scene/nodes/QuadTree.h"

#include <new>

namespace Engine {

namespace {

constexpr std::uint32_t kTargetUsage = kTextureRenderTarget | kTextureBackBufferRatio;
constexpr std::uint32_t kTargetMemory = 3;
constexpr std::uint32_t kFogLayerQuality = 3;

// The eight smaller targets: texture slot, frame buffer slot and size shift.
struct SSmallTarget {
    std::uint32_t target;
    std::uint32_t frame;
    // Both sides are shifted right by this: 3 divides by 8, so 1920 by 1080 becomes 240 by 135.
    std::uint32_t shift;
};
constexpr SSmallTarget kSmallTargets[] = {
    {TARGET_TEMP_1, FRAME_TEMP_1, 0},       {TARGET_TEMP_2, FRAME_TEMP_2, 0},
    {TARGET_HALF_1, FRAME_HALF_1, 1},       {TARGET_HALF_2, FRAME_HALF_2, 1},
    {TARGET_QUARTER_1, FRAME_QUARTER_1, 2}, {TARGET_QUARTER_2, FRAME_QUARTER_2, 2},
    {TARGET_OCT_1, FRAME_OCT_1, 3},         {TARGET_OCT_2, FRAME_OCT_2, 3},
};

std::uint32_t FullTargetFormat(std::uint32_t lightQuality)
{
    // From level 2 the full target has 16-bit float channels, which can hold values above 1; below
    // that it has 8 bits a channel.
    return lightQuality >= 2 ? TEXFMT_A16B16G16R16F : TEXFMT_A8R8G8B8;
}

template <typename T> void Delete(T*& object)
{
    // Deleting null does nothing, and the emptied slot leaves nothing for a second Release to
    // delete.
    delete object;
    object = nullptr;
}

} // namespace

CRenderer::CRenderer(CRasterizer* owner) : IEngineManaged(owner) {}

CRenderer::~CRenderer() { Release(); }

void CRenderer::SetRenderListMaterials(IRenderListMaterials* materials)
{
    listMaterials = materials ? materials : &gameMaterials;
}

bool CRenderer::Init(const SGraphicsSettings& settings)
{
    // A repeated Init starts from empty slots, so what the last one made is not leaked.
    Release();
    if (!rasterizer)
        return false;
    const std::uint32_t width = rasterizer->GetBackBufferWidth();
    const std::uint32_t height = rasterizer->GetBackBufferHeight();
    const std::uint32_t lightLevel = settings.lightLevel;
    // Each step keeps what it made and leaves its result in the ready flag.
    auto step = [this](bool ok) {
        // The flag follows the latest step, so after a failed one it reads 0 while the objects
        // made so far stay in their slots for Release.
        ready = ok ? 1 : 0;
        return ok;
    };

    // The targets come first because the G-buffer is built over the texture in TARGET_FULL.
    if (!step(CreateRenderTargets(width, height, lightLevel)))
        return false;

    gbuffer = new (std::nothrow) CGBuffer(rasterizer);
    if (!step(gbuffer && gbuffer->Init(targets[TARGET_FULL], targets[TARGET_DEPTH])))
        return false;
    lightPrePassBuffer = new (std::nothrow) CLightPrePassBuffer(rasterizer);
    if (!step(lightPrePassBuffer && lightPrePassBuffer->Init(lightLevel, targets[TARGET_DEPTH])))
        return false;

    // Each made only when the one before it succeeded.
    auto layer = [&](std::uint32_t index, CDeferredLayer* made, std::uint32_t level) {
        // Stored before it is tested, so that a layer whose Init fails is still found and deleted
        // by Release. The filters below are handled the same way.
        layers[index] = made;
        return step(made && made->Init(level, width, height));
    };
    if (!layer(LAYER_AMBIENT, new (std::nothrow) CDeferredAmbient(rasterizer), lightLevel) ||
        !layer(LAYER_APPLY_ALBEDO, new (std::nothrow) CDeferredApplyAlbedo(rasterizer), lightLevel) ||
        !layer(LAYER_SSAO, new (std::nothrow) CDeferredSSAO(rasterizer), settings.ssaoLevel) ||
        !layer(LAYER_FOG, new (std::nothrow) CDeferredFog(rasterizer), kFogLayerQuality))
        return false;

    auto filter = [&](std::uint32_t index, CFilter* made) {
        filters[index] = made;
        return step(made && made->Create());
    };
    CRasterizer* r = rasterizer;
    if (!filter(FILTER_HDR, new (std::nothrow) CHDRFilter(r)) ||
        !filter(FILTER_BLOOM, new (std::nothrow) CBloomFilter(r)) ||
        !filter(FILTER_EDGE_AA, new (std::nothrow) CEdgeAAFilter(r)) ||
        !filter(FILTER_COPY, new (std::nothrow) CCopyFilter(r)) ||
        !filter(FILTER_SUN_RAYS, new (std::nothrow) CSunRaysFilter(r)) ||
        !filter(FILTER_MOTION_BLUR, new (std::nothrow) CMotionBlurFilter(r)) ||
        !filter(FILTER_DEPTH_OF_FIELD, new (std::nothrow) CDOFFilter(r)) ||
        !filter(FILTER_HEAT_DISTORTION, new (std::nothrow) CHeatDistortionFilter(r)) ||
        !filter(FILTER_COLOR_GRADING, new (std::nothrow) CColorGradingFilter(r)) ||
        !filter(FILTER_FOG_OF_WAR, new (std::nothrow) CFogOfWarFilter(r)) ||
        !filter(FILTER_DOWN_SAMPLE_AND_BLUR, new (std::nothrow) CDownSampleAndBlurFilter(r)) ||
        !filter(FILTER_DOWN_SAMPLE_AND_SMALL_BLUR, new (std::nothrow) CDownSampleAndSmallBlurFilter(r)) ||
        !filter(FILTER_ASCII, new (std::nothrow) CAsciiFilter(r)) ||
        !filter(FILTER_RETRO, new (std::nothrow) CRetroFilter(r)))
        return false;

    CVertexShaderManager* vertexShaders = rasterizer->GetVertexShaderManager();
    CPixelShaderManager* pixelShaders = rasterizer->GetPixelShaderManager();
    // A missing manager counts like a shader that cannot be acquired: both give -1 and fail the
    // step.
    simpleVertexShader = vertexShaders ? vertexShaders->Acquire(kSimpleVertexShader) : -1;
    if (!step(simpleVertexShader != -1))
        return false;
    silhouettePixelShader = pixelShaders ? pixelShaders->Acquire(kSilhouettePixelShader) : -1;
    if (!step(silhouettePixelShader != -1))
        return false;

    for (CInstancingBuffer*& buffer : instancingBuffers) {
        buffer = rasterizer->CreateInstancingBuffer(kInstancesPerBuffer);
        if (!step(buffer != nullptr))
            return false;
    }
    currentInstancingBuffer = 0;

    quadTree = new (std::nothrow) CQuadTree(rasterizer);
    // A starting area of 200 by 200 units around the origin, so that a tree exists before
    // BuildQuadTree gives it other bounds.
    const CVector2 min{-100.0f, -100.0f};
    const CVector2 max{100.0f, 100.0f};
    if (!step(quadTree && quadTree->Build(min, max, 0.0f, QuadTreeDepthForSize(min, max))))
        return false;

    // Clearing a vector keeps its capacity, so frames within these sizes add elements without
    // allocating.
    for (SRenderList& list : renderLists) {
        list.Elements.reserve(kRenderListElemReserve);
        list.Groups.reserve(kRenderListGroupReserve);
    }
    gameMaterials.SetTypes(rasterizer->GetMaterialTypesManager());
    return step(true);
}

// Takes things down in nearly the reverse of Init's order; the G-buffer goes before the targets,
// since it was built over one of them. Each slot emptied here is left null or -1, so the call may
// be repeated and may follow an Init that stopped halfway.
void CRenderer::Release()
{
    Delete(quadTree);
    for (CInstancingBuffer*& buffer : instancingBuffers) {
        if (buffer) {
            // The device streams must not keep a buffer that is going.
            if (rasterizer && rasterizer->GetInstanceStream() == buffer)
                rasterizer->SetInstancedStreams(nullptr, nullptr);
            buffer->Release();
        }
        buffer = nullptr;
    }
    currentInstancingBuffer = 0;
    for (SRenderList& list : renderLists)
        list.Clear();
    CVertexShaderManager* vertexShaders = rasterizer ? rasterizer->GetVertexShaderManager() : nullptr;
    CPixelShaderManager* pixelShaders = rasterizer ? rasterizer->GetPixelShaderManager() : nullptr;
    if (silhouettePixelShader != -1) {
        // The shader is unbound first if the device still uses it, so that no index stays bound
        // after its reference is given back. The vertex shader below is treated alike.
        if (rasterizer && rasterizer->GetPixelShader() == silhouettePixelShader)
            rasterizer->SetPixelShader(-1);
        if (pixelShaders)
            pixelShaders->Release(silhouettePixelShader);
        silhouettePixelShader = -1;
    }
    if (simpleVertexShader != -1) {
        if (rasterizer && rasterizer->GetVertexShader() == simpleVertexShader)
            rasterizer->SetVertexShader(-1);
        if (vertexShaders)
            vertexShaders->Release(simpleVertexShader);
        simpleVertexShader = -1;
    }
    for (std::uint32_t index : {FILTER_RETRO, FILTER_ASCII, FILTER_DOWN_SAMPLE_AND_SMALL_BLUR,
                                FILTER_DOWN_SAMPLE_AND_BLUR, FILTER_FOG_OF_WAR, FILTER_COLOR_GRADING,
                                FILTER_HEAT_DISTORTION, FILTER_DEPTH_OF_FIELD, FILTER_MOTION_BLUR, FILTER_SUN_RAYS,
                                FILTER_COPY, FILTER_EDGE_AA, FILTER_BLOOM, FILTER_HDR})
        Delete(filters[index]);
    for (std::uint32_t index : {LAYER_FOG, LAYER_SSAO, LAYER_APPLY_ALBEDO, LAYER_AMBIENT})
        Delete(layers[index]);
    Delete(lightPrePassBuffer);
    Delete(gbuffer);
    ReleaseRenderTargets();
    backBuffer = nullptr;
    shadowCasterBounds = CBoundingBox();
    boundsEmpty = 1;
    ready = 0;
}

// Ends each use of a target that is about to go: texture stages that read it, a bound frame buffer
// that is the given one or draws into the texture, and the remembered back buffer. Callers run it
// before releasing, while the index and pointer can still be compared.
void CRenderer::Unbind(std::int32_t texture, const CFrameBuffer* frameBuffer)
{
    if (!rasterizer)
        return;
    for (std::uint32_t stage = 0; texture != -1 && stage < CRasterizer::kTextureStages; ++stage)
        if (rasterizer->GetTexture(stage) == texture)
            rasterizer->SetTexture(stage, -1);
    const CFrameBuffer* bound = rasterizer->GetRenderTarget();
    bool holds = bound && bound == frameBuffer;
    // Without the test for -1, an empty target slot could match the unused colour targets of a
    // frame buffer and unbind something unrelated.
    for (std::uint32_t i = 0; bound && texture != -1 && i < kFrameBufferColorTargets; ++i)
        holds = holds || bound->GetColorTarget(i) == texture;
    if (holds)
        rasterizer->SetRenderTarget(nullptr);
    if (backBuffer && backBuffer == frameBuffer)
        backBuffer = nullptr;
}

bool CRenderer::CreateTarget(std::uint32_t target, std::uint32_t frame, std::uint32_t width, std::uint32_t height,
                             std::uint32_t format)
{
    CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr;
    if (!textures)
        return false;
    // The index and the frame buffer go straight into their slots, so a failure at either step
    // leaves what was made for ReleaseTarget to free.
    targets[target] = textures->CreateTexture(kTargetNames[target], width, height, format, kTargetUsage, kTargetMemory);
    if (targets[target] == -1)
        return false;
    textures->SetAddressMode(targets[target], 0, 0);
    textures->SetFilter(targets[target], 0, 0);
    frameBuffers[frame] = rasterizer->CreateFrameBuffer(targets[target], -1, -1, -1, -1);
    return frameBuffers[frame] != nullptr;
}

void CRenderer::ReleaseTarget(std::uint32_t target, std::uint32_t frame)
{
    // Unbinding comes first, then the frame buffer goes, and last the texture it draws into.
    Unbind(targets[target], frameBuffers[frame]);
    if (frameBuffers[frame]) {
        frameBuffers[frame]->Release();
        frameBuffers[frame] = nullptr;
    }
    if (targets[target] != -1) {
        if (CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr)
            textures->Release(targets[target]);
        targets[target] = -1;
    }
}

// Releases the old set and makes the full target, then all the smaller textures, and only then
// their frame buffers. A failed texture ends it at once, while a failed frame buffer is noted and
// the rest are still made. Either way the parts made stay in their slots.
bool CRenderer::CreateRenderTargets(std::uint32_t width, std::uint32_t height, std::uint32_t lightQuality)
{
    ReleaseRenderTargets();
    if (!CreateFullTarget(width, height, lightQuality))
        return false;
    CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr;
    if (!textures)
        return false;
    for (const SSmallTarget& small : kSmallTargets) {
        targets[small.target] = textures->CreateTexture(kTargetNames[small.target], width >> small.shift,
                                                        height >> small.shift, TEXFMT_A8R8G8B8, kTargetUsage,
                                                        kTargetMemory);
        if (targets[small.target] == -1)
            return false;
    }
    for (const SSmallTarget& small : kSmallTargets) {
        textures->SetAddressMode(targets[small.target], 0, 0);
        textures->SetFilter(targets[small.target], 0, 0);
    }
    bool all = true;
    for (const SSmallTarget& small : kSmallTargets) {
        frameBuffers[small.frame] = rasterizer->CreateFrameBuffer(targets[small.target], -1, -1, -1, -1);
        all = all && frameBuffers[small.frame] != nullptr;
    }
    return all;
}

bool CRenderer::CreateFullTarget(std::uint32_t width, std::uint32_t height, std::uint32_t lightQuality)
{
    ReleaseFullTarget();
    return CreateTarget(TARGET_FULL, FRAME_FULL, width, height, FullTargetFormat(lightQuality));
}

void CRenderer::ReleaseRenderTargets()
{
    for (const SSmallTarget& small : kSmallTargets)
        ReleaseTarget(small.target, small.frame);
    ReleaseFullTarget();
}

void CRenderer::ReleaseFullTarget() { ReleaseTarget(TARGET_FULL, FRAME_FULL); }

// Changes the light quality of a renderer already set up. The order matters: the old full target
// is unbound, the G-buffer's targets and then the texture are released, and only after that is a
// new one created in the format of the new level and the G-buffer's targets made over it. A failed
// step does not stop the later ones; the answer is true only if all succeeded.
bool CRenderer::SetLightQuality(std::uint32_t level)
{
    if (!rasterizer)
        return false;
    // The texture manager hands out a texture that still has a reference by
    // its name, whatever format is asked for: the G-buffer's forward frame
    // buffer lets go of the old FULL_RT too, and is made again over the new one.
    const std::int32_t oldFull = targets[TARGET_FULL];
    if (gbuffer) {
        Unbind(oldFull, gbuffer->GetForwardFrameBuffer());
        gbuffer->ReleaseTargets();
    }
    ReleaseFullTarget();
    bool ok = true;
    // The old value of ok stands on the right of &&, so each call is made even when an earlier one
    // failed.
    for (std::uint32_t index : {LAYER_AMBIENT, LAYER_APPLY_ALBEDO})
        ok = (layers[index] && layers[index]->SetQuality(level)) && ok;
    ok = CreateFullTarget(rasterizer->GetBackBufferWidth(), rasterizer->GetBackBufferHeight(), level) && ok;
    if (gbuffer)
        ok = gbuffer->CreateTargets(targets[TARGET_FULL], targets[TARGET_DEPTH]) && ok;
    ok = (lightPrePassBuffer && lightPrePassBuffer->SetQuality(level, targets[TARGET_DEPTH])) && ok;
    return ok;
}

bool CRenderer::SetSSAOQuality(std::uint32_t level)
{
    return layers[LAYER_SSAO] && layers[LAYER_SSAO]->SetQuality(level);
}

std::uint32_t CRenderer::GetSSAOQuality() const { return layers[LAYER_SSAO] ? layers[LAYER_SSAO]->GetQuality() : 0; }

bool CRenderer::BuildQuadTree(const CVector2& min, const CVector2& max, float floorHeight)
{
    return quadTree && quadTree->BuildForLevel(min, max, floorHeight, QuadTreeDepthForSize(min, max));
}

void CRenderer::Update(float frameSeconds)
{
    // The cast holds because Init puts nothing but a CHDRFilter in this slot.
    if (filters[FILTER_HDR])
        static_cast<CHDRFilter*>(filters[FILTER_HDR])->SetFrameSeconds(frameSeconds);
    if (quadTree)
        quadTree->NewFrame();
}

void CRenderer::AddRenderElem(std::uint32_t listIndex, const SRenderElem& elem)
{
    // A list index from outside the seven would write past the lists.
    if (listIndex >= RENDER_LIST_COUNT)
        return;
    // The copy takes its own references, which last until ResetFrame or Release clears the list.
    renderLists[listIndex].Elements.push_back(elem);
    IRenderable* renderable = elem.Renderable;
    if (!renderable || !renderable->IsActive() || !renderable->CastsShadows())
        return;
    const CBoundingBox box = renderable->GetBoundingBox();
    // ResetFrame only raises the flag and leaves the old box, so the frame's first caster replaces
    // it and later ones widen it. Merging at once would drag the last frame's extent along.
    if (boundsEmpty) {
        shadowCasterBounds = box;
        boundsEmpty = 0;
    } else {
        shadowCasterBounds.Merge(box);
    }
}

void CRenderer::BuildRenderLists()
{
    if (CCamera* camera = GetActiveCamera())
        if (quadTree)
            quadTree->QueryFrustum(camera->GetFrustum(), true, false, 0);
    // The lists share one scratch vector. An element added after this point belongs to no group
    // and so is not drawn.
    for (std::uint32_t i = 0; i < RENDER_LIST_COUNT; ++i) {
        SortRenderList(i, renderLists[i], sortScratch);
        GroupRenderList(renderLists[i]);
    }
    if (!rasterizer)
        return;
    // The target bound on entry is remembered before the full target takes its place.
    backBuffer = rasterizer->GetRenderTarget();
    rasterizer->SetRenderTarget(frameBuffers[FRAME_FULL]);
    rasterizer->Clear(CColor(0, 0, 0, 0), true, true, true);
}

void CRenderer::RenderList(std::uint32_t listIndex)
{
    CCamera* camera = GetActiveCamera();
    if (!camera || listIndex >= RENDER_LIST_COUNT)
        return;
    SRenderListPass pass;
    pass.materials = listMaterials;
    pass.instancing = instancingBuffers[currentInstancingBuffer];
    pass.cameraWorld = camera->GetWorldMatrix();
    // By the table only list 1 may write velocity, and then just when motion blur is on and the
    // camera keeps its last frame's matrices; for the other lists this is false whatever the
    // settings.
    pass.velocityOutput = kRenderListVelocity[listIndex] && IsMotionBlurEnabled() && camera->KeepsLastFrameMatrices();
    pass.silhouette = kRenderListSilhouette[listIndex] != 0;
    DrawRenderList(renderLists[listIndex], pass);
}

void CRenderer::ResetFrame()
{
    // Clearing destroys the elements and so gives back the references they hold.
    for (SRenderList& list : renderLists)
        list.Clear();
    // The buffers are used in turn, the remainder wrapping the index to 0 after the last. Only the
    // one now current is reset, so with more than one buffer the one just filled is left alone
    // while the next frame is written.
    currentInstancingBuffer = (currentInstancingBuffer + 1) % kInstancingBufferCount;
    if (CInstancingBuffer* buffer = instancingBuffers[currentInstancingBuffer])
        buffer->Reset();
    boundsEmpty = 1;
}

} // namespace Engine
