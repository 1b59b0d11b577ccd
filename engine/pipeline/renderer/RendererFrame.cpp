// The renderer's frame: the deferred and the forward path, the silhouette
// outlines and the post filters' routing from FULL_RT to the back buffer.

#include "core/math/Color.h"
#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"
#include "engine/device/Texture.h"
#include "engine/pipeline/ShaderSlots.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/filters/BlurFilters.h"
#include "engine/pipeline/filters/Filter.h"
#include "engine/pipeline/filters/HDRFilter.h"
#include "engine/pipeline/filters/LookFilters.h"
#include "engine/pipeline/layers/DeferredAmbient.h"
#include "engine/pipeline/layers/DeferredSSAO.h"
#include "engine/pipeline/layers/LightPrePassBuffer.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/lights/PassStates.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/pipeline/renderer/PostRoute.h"
#include "engine/pipeline/renderer/RenderSection.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/pipeline/renderer/SilhouetteBounds.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/scene/nodes/Camera.h"

#include <algorithm>

namespace Engine {

namespace {

// Stencil operation and compare codes of the rasterizer.
constexpr std::uint32_t kStencilKeep = 0;
// With the compare set to always, this writes the stencil reference wherever a scene draw passes
// the depth test. With the compare set to equal and this code in the fail slot, it writes the
// reference where the compare fails.
constexpr std::uint32_t kStencilReplace = 2;
// Saturating, so that many overlapping silhouettes cannot wrap the count back to 0, which
// ApplySilhouettes would read as a pixel no silhouette covers.
constexpr std::uint32_t kStencilIncrementSaturate = 3;
constexpr std::uint32_t kCompareEqual = 2;
constexpr std::uint32_t kCompareAlways = 7;

// Maps a step of the post route to its slot in filters, because the running order differs from the
// order of ERendererFilter. Entry 2 is edge AA, for example, and gives slot 3. The entries must
// stay in the same order as kStepNames in ApplyPostFilters, as both are indexed by step.filter.
constexpr std::uint32_t kPostFilterIndex[POST_COPY + 1] = {
    FILTER_HDR,         FILTER_FOG_OF_WAR, FILTER_EDGE_AA,       FILTER_HEAT_DISTORTION,
    FILTER_DEPTH_OF_FIELD, FILTER_MOTION_BLUR, FILTER_BLOOM,      FILTER_SUN_RAYS,
    FILTER_COLOR_GRADING, FILTER_ASCII,     FILTER_RETRO,         FILTER_COPY};

} // namespace

// Walks the filters in running order and chains their images: each step reads what the step before
// it left, and the last one other than fog of war writes the back buffer. With HDR, edge AA and
// colour grading on at light quality 2, the steps are full to temp 1, temp 1 to temp 2, temp 2 to
// back buffer. Nothing is drawn here; ApplyPostFilters turns the steps into calls.
std::vector<SPostStep> ComputePostRoute(const bool (&runs)[POST_FILTER_COUNT], std::uint32_t lightQuality)
{
    std::vector<SPostStep> steps;
    std::uint32_t current = IMAGE_FULL;
    bool anyButFogOfWar = false;
    for (std::uint32_t filter = 0; filter < POST_FILTER_COUNT; ++filter) {
        if (!runs[filter])
            continue;
        bool later = false;
        // Fog of war does not count as a later step because it draws in place and passes no image
        // on. If HDR and fog of war alone run, HDR already goes to the back buffer and fog of war
        // is then drawn over it there.
        for (std::uint32_t next = filter + 1; next < POST_FILTER_COUNT; ++next)
            later = later || (runs[next] && next != POST_FOG_OF_WAR);
        SPostStep step;
        step.filter = filter;
        step.source = current;
        // Drawn onto the current image, so current stays as it is and the next filter reads the
        // same image with the fog of war on it.
        if (filter == POST_FOG_OF_WAR) {
            step.destination = current;
        } else {
            anyButFogOfWar = true;
            // The order of these cases matters: a last filter goes to the back buffer even if it
            // is sun rays, and only sun rays with a follower stay in place. The others alternate
            // between the two temporary images, so they do not read the image they write; from the
            // full image the first choice is temp 1.
            if (!later)
                step.destination = IMAGE_BACK_BUFFER;
            else if (filter == POST_SUN_RAYS)
                step.destination = current;
            else
                step.destination = current == IMAGE_TEMP_1 ? IMAGE_TEMP_2 : IMAGE_TEMP_1;
            current = step.destination;
        }
        steps.push_back(step);
    }
    // Below light quality 2 HDR does not run, so the frame may still be in the full image here.
    // With fog of war alone, the steps are full to full and then this copy to the back buffer.
    // From quality 2 up ApplyPostFilters turns HDR on, and that filter or a later one fills the
    // back buffer.
    if (lightQuality < 2 && !anyButFogOfWar)
        steps.push_back(SPostStep{POST_COPY, current, IMAGE_BACK_BUFFER});
    return steps;
}

// There is one saved copy, so a save must be followed by its RestoreStencil before the next save;
// a nested pair would lose the outer state. The masks and the reference are not saved, and a pass
// that changes them has to set them back itself.
void CRenderer::SaveStencil()
{
    savedStencilEnable = rasterizer->GetStencilEnable() ? 1 : 0;
    const SStencilOps& ops = rasterizer->GetStencilOps();
    savedStencilOps[0] = ops.fail;
    savedStencilOps[1] = ops.depthFail;
    savedStencilOps[2] = ops.pass;
    savedStencilOps[3] = ops.function;
}

void CRenderer::RestoreStencil()
{
    rasterizer->SetStencilOps(SStencilOps{savedStencilOps[0], savedStencilOps[1], savedStencilOps[2],
                                          savedStencilOps[3]});
    rasterizer->SetStencilEnable(savedStencilEnable != 0);
}

// Draws list 0 and the sky, then one of two paths: forward takes lists 2 and 4, deferred takes
// list 1 before the lights and list 3 after them. Lists 5 and 6 follow on both paths. The Begin
// and Render calls of a path come in pairs, since the first saves the stencil state and the second
// restores it.
void CRenderer::RenderFrame()
{
    CCamera* camera = GetActiveCamera();
    if (!camera || !rasterizer || !ready)
        return;
    {
        CRenderSection section(rasterizer, "Sky");
        RenderList(0);
        if (CEnvironmentManager* environment = rasterizer->GetEnvironmentManager()) {
            environment->Render(camera);
            environment->RenderSun(!IsSunRaysEnabled());
        }
    }
    if (forwardPath != 0) {
        CRenderSection section(rasterizer, "Forward");
        BeginForward();
        RenderList(2);
        RenderList(4);
        RenderForward();
    } else {
        {
            CRenderSection section(rasterizer, "G-buffer");
            BeginDeferred();
            RenderList(1);
        }
        RenderDeferred();
        {
            CRenderSection section(rasterizer, "Forward after lights");
            RenderList(3);
        }
        if (IsFogEnabled() && layers[LAYER_FOG]) {
            CRenderSection section(rasterizer, "Fog");
            layers[LAYER_FOG]->Run(gbuffer, lightPrePassBuffer, camera, frameBuffers[FRAME_FULL]);
        }
    }
    {
        CRenderSection section(rasterizer, "Transparent");
        RenderList(5);
    }
    // An empty list 6 skips the whole pass, including the walk over the bounds in
    // BeginSilhouettes.
    if (!renderLists[6].Elements.empty()) {
        CRenderSection section(rasterizer, "Silhouettes");
        // No silhouette on the screen: nothing to outline.
        if (BeginSilhouettes()) {
            RenderList(6);
            ApplySilhouettes();
        }
    }
}

// Prepares the G-buffer pass: whatever list 1 draws past the depth test also writes the stencil
// reference, limited to the scene bits so that the silhouette count bits are left alone.
// RenderDeferred must follow, as it restores the target and the saved stencil state.
void CRenderer::BeginDeferred()
{
    CCamera* camera = GetActiveCamera();
    if (camera)
        gbuffer->ClearDeferred(*camera);
    SaveStencil();
    rasterizer->SetStencilEnable(true);
    rasterizer->SetStencilOps(SStencilOps{kStencilKeep, kStencilKeep, kStencilReplace, kCompareAlways});
    rasterizer->SetStencilWriteMask(kStencilSceneMask);
}

// Turns the filled G-buffer into the lit frame. The order follows the data: decals change the
// G-buffer before anything reads it, the down-sampled depth comes before SSAO, the occlusion
// result feeds both ambient and lights, and the albedo pass takes the finished light buffer to
// FULL_RT.
void CRenderer::RenderDeferred()
{
    CCamera* camera = GetActiveCamera();
    gbuffer->RestoreTarget();
    RestoreStencil();

    CDecalManager* decals = rasterizer->GetDecalManager();
    // A missing decal manager counts as quality 0, which skips the decal block below, where the
    // pointer is used without another test.
    const std::uint32_t decalQuality = decals ? decals->GetQuality() : 0;
    // With no decal in view and no rain the pass would only copy the normals
    // for readers that do not come.
    CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    const bool raining = environment && environment->GetRainIntensity() > 0.0f;
    if (decalQuality > 0 && (raining || (decals && !decals->GetVisibleDecals().empty()))) {
        CRenderSection section(rasterizer, "Decals");
        gbuffer->BeginDecals(decalQuality);
        decals->RenderDecals(0, gbuffer);
        decals->RenderWaterDecal(gbuffer);
        gbuffer->EndDecals();
    }
    auto* ssao = static_cast<CDeferredSSAO*>(layers[LAYER_SSAO]);
    {
        CRenderSection section(rasterizer, "Down-sample");
        // The half-size normals have one reader, SSAO at its half-size quality.
        if (ssao && ssao->GetQuality() == 1)
            gbuffer->DownSample();
        else
            gbuffer->DownSampleDepth();
    }

    auto* ambient = static_cast<CDeferredAmbient*>(layers[LAYER_AMBIENT]);
    // Stays bound through SSAO, ambient and lights, and is unbound before the albedo pass takes it
    // as an input.
    lightPrePassBuffer->Bind();
    {
        CRenderSection section(rasterizer, "SSAO");
        ssao->Run(gbuffer, lightPrePassBuffer, camera, nullptr, frameBuffers[FRAME_TEMP_1],
                  frameBuffers[FRAME_HALF_1]);
    }
    const std::int32_t occlusion = ssao->GetResultTexture();
    {
        CRenderSection section(rasterizer, "Ambient");
        ambient->SetOcclusionTexture(occlusion);
        ambient->Run(gbuffer, lightPrePassBuffer, camera, lightPrePassBuffer->GetSingleFrameBuffer());
        ambient->ReleaseOcclusionTexture();
    }
    {
        CRenderSection section(rasterizer, "Lights");
        // The lights come after ambient in the same buffer and take the same occlusion texture.
        // boundsEmpty is passed inverted, as a flag that the shadow-caster bounds hold something.
        lightPrePassBuffer->BeginLights();
        if (CLightManager* lights = rasterizer->GetLightManager())
            lights->RenderLights(gbuffer, occlusion, shadowCasterBounds, boundsEmpty == 0, frameBuffers[FRAME_TEMP_1],
                                 frameBuffers[FRAME_HALF_1], frameBuffers[FRAME_OCT_1]);
        lightPrePassBuffer->EndLights();
        lightPrePassBuffer->Unbind();
    }
    CRenderSection section(rasterizer, "Apply albedo");
    layers[LAYER_APPLY_ALBEDO]->Run(gbuffer, lightPrePassBuffer, camera, frameBuffers[FRAME_FULL]);
}

void CRenderer::BeginForward()
{
    CCamera* camera = GetActiveCamera();
    if (camera)
        gbuffer->ClearForward(*camera);
    SaveStencil();
    rasterizer->SetStencilEnable(true);
    rasterizer->SetStencilOps(SStencilOps{kStencilKeep, kStencilKeep, kStencilReplace, kCompareAlways});
    rasterizer->SetStencilWriteMask(kStencilSceneMask);
}

// Ends what BeginForward set up. Depth alone is down-sampled here, and decals are drawn after the
// scene lists, with 1 as the first argument where the deferred path passes 0.
void CRenderer::RenderForward()
{
    RestoreStencil();
    gbuffer->RestoreTarget();
    gbuffer->DownSampleDepth();
    CDecalManager* decals = rasterizer->GetDecalManager();
    if (decals && decals->GetQuality() > 0)
        decals->RenderDecals(1, gbuffer);
}

// Works out the screen area first and touches the rasterizer only once that area is known not to
// be empty, so a false return needs no ApplySilhouettes. After true, ApplySilhouettes must run: it
// puts back the render target and stencil state saved here.
bool CRenderer::BeginSilhouettes()
{
    CCamera* camera = GetActiveCamera();
    if (!camera)
        return false;
    // The silhouettes' own target, the size of the frame they are blended over.
    auto [width, height] = rasterizer->GetTextureManager()->GetTextureSize(targets[TARGET_TEMP_1]);
    // A size of 0 from the texture manager falls back to the screen size, so the bounds are still
    // computed against a real area.
    if (width == 0 || height == 0) {
        width = rasterizer->GetScreenWidth();
        height = rasterizer->GetScreenHeight();
    }
    silhouetteSize[0] = width;
    silhouetteSize[1] = height;
    const SScreenRect bounds = GetSilhouetteScreenBounds(renderLists[6], camera->GetViewProjectionMatrix(),
                                                         camera->GetWorldMatrix(), width, height);
    // Must follow the same choice as the blur filter in ApplySilhouettes, small on the forward
    // path. A radius smaller than the filter's would cut the outline off at the edge of the
    // region.
    const std::uint32_t radius = forwardPath != 0 ? kSmallBlurRadius : kBlurRadius;
    silhouetteRegions = GrowSilhouetteBounds(bounds, width, height, radius);
    if (IsEmptyRect(silhouetteRegions.apply))
        return false;
    silhouetteSaved = rasterizer->GetRenderTarget();
    rasterizer->SetRenderTarget(frameBuffers[FRAME_TEMP_1]);
    // Cleared to zero in colour and alpha, so that only silhouette pixels add anything to the
    // blur.
    rasterizer->Clear(CColor(0.0f, 0.0f, 0.0f, 0.0f), true, false, false);
    SaveStencil();
    rasterizer->SetStencilEnable(true);
    // The read mask set below is 0, so both sides of the equal compare become 0 and each pixel
    // passes. Every silhouette draw that also passes the depth test therefore raises the count at
    // that pixel, and the write mask keeps the scene bits unchanged.
    rasterizer->SetStencilOps(SStencilOps{kStencilKeep, kStencilKeep, kStencilIncrementSaturate, kCompareEqual});
    rasterizer->SetStencilWriteMask(kStencilCountMask);
    rasterizer->SetStencilMask(0);
    rasterizer->SetStencilRef(0);
    return true;
}

// Blurs the silhouettes into HALF_RT_1 and blends the result over the saved target only where no
// silhouette was drawn, which leaves the outline around the shapes. Call it only after
// BeginSilhouettes returned true.
void CRenderer::ApplySilhouettes()
{
    // Off during the blur, so that its draws are neither tested against the silhouette counts nor
    // change them.
    rasterizer->SetStencilEnable(false);
    CFilter* blur = filters[forwardPath != 0 ? FILTER_DOWN_SAMPLE_AND_SMALL_BLUR : FILTER_DOWN_SAMPLE_AND_BLUR];
    const std::int32_t half = targets[TARGET_HALF_1];
    // Blurred and blended only around the silhouettes: elsewhere the
    // outline is nothing and the blend would leave the frame as it is.
    const float width = static_cast<float>(std::max(silhouetteSize[0], 1u));
    const float height = static_cast<float>(std::max(silhouetteSize[1], 1u));
    const SScreenRect& region = silhouetteRegions.blur;
    if (blur) {
        // Given as fractions of the full size, so one region fits targets of any size: a left edge
        // of 480 in a width of 1920 is 0.25, which is pixel 240 in a target 960 wide. It is
        // cleared after the run so that it does not carry over to the filter's next use.
        blur->SetDrawRegion(static_cast<float>(region.left) / width, static_cast<float>(region.top) / height,
                            static_cast<float>(region.right) / width, static_cast<float>(region.bottom) / height);
        blur->Run(targets[TARGET_TEMP_1], frameBuffers[FRAME_HALF_1], frameBuffers[FRAME_HALF_2]);
        blur->ClearDrawRegion();
    }
    rasterizer->SetRenderTarget(silhouetteSaved);
    CScissorState scissor(rasterizer, silhouetteRegions.apply);
    scissor.Apply();

    CBlendState blend(rasterizer);
    blend.source = 4;
    blend.dest = 5;
    blend.Apply();
    rasterizer->SetStencilEnable(true);
    // Pixels with a count of 0 pass and take the blurred colour. Covered pixels fail, keep their
    // colour and have the count replaced by the reference, 0. One quad thus draws the outline and
    // resets the counts, but only inside the scissor, so the apply region has to cover all the
    // silhouettes.
    rasterizer->SetStencilOps(SStencilOps{kStencilReplace, kStencilKeep, kStencilKeep, kCompareEqual});
    rasterizer->SetStencilWriteMask(kStencilCountMask);
    rasterizer->SetStencilMask(kStencilCountMask);
    rasterizer->SetStencilRef(0);
    CTextureManager* textures = rasterizer->GetTextureManager();
    textures->SetFilter(half, kFilterLinear, kFilterLinear);
    rasterizer->SetVertexShader(simpleVertexShader);
    rasterizer->SetPixelShader(silhouettePixelShader);
    // Unbound first, so that the stage takes the linear filter.
    rasterizer->SetTexture(0, -1);
    rasterizer->SetTexture(0, half);
    rasterizer->DrawScreenQuad(CColor(1.0f, 1.0f, 1.0f, 1.0f));
    // The linear filter is needed only to enlarge the half-size image; the texture goes back to
    // point filtering for its other uses.
    textures->SetFilter(half, kFilterPoint, kFilterPoint);
    rasterizer->SetTexture(0, -1);
    scissor.Restore();
    blend.Restore();
    // SaveStencil does not cover the reference and the masks, so they are set back to the scene's
    // values by hand before the switch and operations are restored.
    rasterizer->SetStencilRef(0);
    rasterizer->SetStencilWriteMask(kStencilSceneMask);
    rasterizer->SetStencilMask(kStencilSceneMask);
    RestoreStencil();
    silhouetteSaved = nullptr;
}

// Decides which filters run this frame, has ComputePostRoute lay out their images and runs the
// steps in that order. A filter needs its switch, where it has one, and whatever it reads, such as
// the environment, the camera or a valid texture.
void CRenderer::ApplyPostFilters()
{
    if (!rasterizer || !ready)
        return;
    CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    auto* colorGrading = static_cast<CColorGradingFilter*>(filters[FILTER_COLOR_GRADING]);
    if (environment) {
        environment->UpdateColorGrading();
        // Set before runs is filled, because HasValidLUT below decides whether colour grading
        // takes part.
        colorGrading->SetLUT(environment->GetColorGradingTexture());
    }
    CCamera* camera = GetActiveCamera();
    CLightManager* lights = rasterizer->GetLightManager();
    const std::uint32_t lightQuality = lights ? lights->GetLightQuality() : 0;
    const bool environmentBloom = environment && environment->IsBloomEnabled();

    bool runs[POST_FILTER_COUNT] = {};
    runs[POST_HDR] = lightQuality >= 2;
    runs[POST_FOG_OF_WAR] = IsFogOfWarEnabled() && environment && environment->IsFogOfWarEnabled() &&
                            environment->GetFogOfWarTexture() != -1 && camera;
    runs[POST_EDGE_AA] = IsEdgeAAEnabled();
    runs[POST_HEAT_DISTORTION] =
        IsHeatDistortionEnabled() && environment && environment->IsHeatDistortionEnabled() && camera;
    runs[POST_DEPTH_OF_FIELD] = IsDOFEnabled() && camera && camera->IsDepthOfFieldOn();
    runs[POST_MOTION_BLUR] = IsMotionBlurEnabled() && camera && camera->KeepsLastFrameMatrices();
    // Bloom is done in one of two places: from light quality 2 the HDR filter is told to add it,
    // below that this separate step does. The two conditions exclude each other, so bloom is not
    // applied twice.
    runs[POST_BLOOM] = lightQuality < 2 && IsBloomEnabled() && environmentBloom;
    runs[POST_SUN_RAYS] = IsSunRaysEnabled() && environment && environment->IsSunEnabled() && camera;
    runs[POST_COLOR_GRADING] = IsColorGradingEnabled() && colorGrading->HasValidLUT();
    runs[POST_ASCII] = environment && environment->IsASCIIEnabled();
    runs[POST_RETRO] = environment && environment->IsRetroEnabled();
    if (runs[POST_HDR])
        static_cast<CHDRFilter*>(filters[FILTER_HDR])->SetBloom(IsBloomEnabled() && environmentBloom);

    // Both tables are indexed by the image numbers of the route. The back buffer is the fourth
    // image and has a frame buffer but no texture here, so a step that reads from it is given -1
    // as its source.
    const std::int32_t imageTextures[3] = {targets[TARGET_FULL], targets[TARGET_TEMP_1], targets[TARGET_TEMP_2]};
    CFrameBuffer* const imageFrames[4] = {frameBuffers[FRAME_FULL], frameBuffers[FRAME_TEMP_1],
                                          frameBuffers[FRAME_TEMP_2], backBuffer};
    CFrameBuffer* const* f = frameBuffers;
    static constexpr const char* kStepNames[POST_COPY + 1] = {
        "HDR", "Fog of war", "Edge AA", "Heat distortion", "Depth of field", "Motion blur",
        "Bloom", "Sun rays", "Colour grading", "ASCII", "Retro", "Copy"};
    CRenderSection postSection(rasterizer, "Post");
    for (const SPostStep& step : ComputePostRoute(runs, lightQuality)) {
        CFilter* filter = filters[kPostFilterIndex[step.filter]];
        if (!filter)
            continue;
        CRenderSection section(rasterizer, step.filter <= POST_COPY ? kStepNames[step.filter] : "Filter");
        const std::int32_t source = step.source < 3 ? imageTextures[step.source] : -1;
        CFrameBuffer* destination = imageFrames[step.destination];
        switch (step.filter) {
        case POST_HDR:
            // The quarter and eighth-size buffers are work space that HDR and bloom both use. The
            // half-size pair serves depth of field, motion blur and sun rays in the same way, so
            // nothing kept in these buffers outlasts the step that wrote it.
            filter->Run(source, destination, f[FRAME_QUARTER_1], f[FRAME_QUARTER_2], f[FRAME_OCT_1], f[FRAME_OCT_2]);
            break;
        case POST_FOG_OF_WAR:
        case POST_HEAT_DISTORTION:
            filter->Run(source, destination, nullptr, nullptr, nullptr, nullptr, gbuffer, camera);
            break;
        case POST_EDGE_AA:
            filter->Run(source, destination, nullptr, nullptr, nullptr, nullptr, gbuffer);
            break;
        case POST_DEPTH_OF_FIELD:
            filter->Run(source, destination, f[FRAME_HALF_1], f[FRAME_HALF_2], nullptr, nullptr, gbuffer, camera);
            break;
        case POST_MOTION_BLUR:
            filter->Run(source, destination, f[FRAME_HALF_1], f[FRAME_HALF_2], nullptr, nullptr, gbuffer);
            break;
        case POST_BLOOM:
            filter->Run(source, destination, f[FRAME_QUARTER_1], f[FRAME_QUARTER_2], f[FRAME_OCT_1], f[FRAME_OCT_2]);
            break;
        case POST_SUN_RAYS:
            filter->Run(source, destination, f[FRAME_HALF_1], f[FRAME_HALF_2], nullptr, nullptr, nullptr, camera);
            break;
        default:
            filter->Run(source, destination);
            break;
        }
    }
    // Leaves the back buffer bound whatever the last step had as its target, so later drawing
    // lands on the finished picture.
    rasterizer->SetRenderTarget(backBuffer);
}

} // namespace Engine
