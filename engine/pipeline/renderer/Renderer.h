#pragma once
// The renderer: the seven render lists of the frame, the screen-size targets
// with their frame buffers, the G-buffer, the light pre-pass buffer, the
// deferred layers and post filters, the instancing buffers and the quad tree
// the drawables are filed in, with the graphics switches the passes read.
// Init builds them in order and stops at the first that cannot be made;
// what was made stays until the next Release, which Init runs first.

#include "core/math/BoundingBox.h"
#include "core/math/Vector2.h"
#include "engine/device/DisplaySettings.h"
#include "engine/device/EngineManaged.h"
#include "engine/pipeline/renderer/RenderList.h"
#include "engine/pipeline/renderer/SilhouetteBounds.h"

#include <cstdint>
#include <vector>

namespace Engine {

class CFrameBuffer;
class CFilter;
class CGBuffer;
class CLightPrePassBuffer;
class CDeferredLayer;
class CQuadTree;

enum ERendererTarget : std::uint32_t {
    TARGET_TEMP_1 = 0,
    TARGET_TEMP_2 = 1,
    TARGET_FULL = 2,
    TARGET_DEPTH = 3, // never made: -1 means the device's depth-stencil surface
    TARGET_HALF_1 = 4,
    TARGET_HALF_2 = 5,
    TARGET_QUARTER_1 = 6,
    TARGET_QUARTER_2 = 7,
    TARGET_OCT_1 = 8,
    TARGET_OCT_2 = 9,
    TARGET_COUNT = 10,
};

// Frame buffers, one per target but the depth texture.
enum ERendererFrameBuffer : std::uint32_t {
    FRAME_TEMP_1 = 0,
    FRAME_TEMP_2 = 1,
    FRAME_FULL = 2,
    FRAME_HALF_1 = 3,
    FRAME_HALF_2 = 4,
    FRAME_QUARTER_1 = 5,
    FRAME_QUARTER_2 = 6,
    FRAME_OCT_1 = 7,
    FRAME_OCT_2 = 8,
    FRAME_COUNT = 9,
};

enum ERendererLayer : std::uint32_t {
    LAYER_AMBIENT = 0,
    LAYER_APPLY_ALBEDO = 1,
    LAYER_SSAO = 2,
    LAYER_FOG = 3,
    LAYER_COUNT = 4,
};

enum ERendererFilter : std::uint32_t {
    FILTER_HDR = 0,
    FILTER_FOG_OF_WAR = 1,
    FILTER_DEPTH_OF_FIELD = 2,
    FILTER_EDGE_AA = 3,
    FILTER_SUN_RAYS = 4,
    FILTER_BLOOM = 5,
    FILTER_MOTION_BLUR = 6,
    FILTER_COPY = 7,
    FILTER_HEAT_DISTORTION = 8,
    FILTER_COLOR_GRADING = 9,
    FILTER_DOWN_SAMPLE_AND_BLUR = 10,
    FILTER_DOWN_SAMPLE_AND_SMALL_BLUR = 11,
    FILTER_ASCII = 12,
    FILTER_RETRO = 13,
    FILTER_COUNT = 14,
};

enum ERendererSwitch : std::uint32_t {
    SWITCH_FOG = 0,
    SWITCH_BLOOM = 1,
    SWITCH_EDGE_AA = 2,
    SWITCH_SUN_RAYS = 3,
    SWITCH_MOTION_BLUR = 4,
    SWITCH_DEPTH_OF_FIELD = 5,
    SWITCH_SOFT_ALPHA = 6,
    SWITCH_HEAT_DISTORTION = 7,
    SWITCH_COLOR_GRADING = 8,
    SWITCH_FOG_OF_WAR = 9,
    SWITCH_INSTANCING = 10,
    SWITCH_FORWARD_Z_FILL = 11,
    SWITCH_COUNT = 12,
};

class CRenderer : public IEngineManaged {
public:
    static constexpr const char* kTargetNames[TARGET_COUNT] = {
        "TEMP_RT_1", "TEMP_RT_2", "FULL_RT", "", "HALF_RT_1", "HALF_RT_2", "QUARTER_RT_1", "QUARTER_RT_2",
        "OCT_RT_1", "OCT_RT_2"};
    static constexpr const char* kSimpleVertexShader = "Shaders/Simple.vs";
    static constexpr const char* kSilhouettePixelShader = "Shaders/ApplySilhouette.ps";
    static constexpr std::uint32_t kInstancingBufferCount = 3;
    static constexpr std::uint32_t kInstancesPerBuffer = 16384;

    explicit CRenderer(CRasterizer* rasterizer);
    ~CRenderer() override;
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    bool Init(const SGraphicsSettings& settings);
    // Harmless twice: every pointer null and every handle -1 after the first.
    void Release();
    bool IsReady() const { return ready != 0; }

    bool CreateRenderTargets(std::uint32_t width, std::uint32_t height, std::uint32_t lightQuality);
    bool CreateFullTarget(std::uint32_t width, std::uint32_t height, std::uint32_t lightQuality);
    void ReleaseRenderTargets();
    void ReleaseFullTarget();
    // FULL_RT again in the format of the level, with the frame buffers over it.
    bool SetLightQuality(std::uint32_t level);
    bool SetSSAOQuality(std::uint32_t level);
    std::uint32_t GetSSAOQuality() const;

    bool BuildQuadTree(const CVector2& min, const CVector2& max, float floorHeight);
    void Update(float frameSeconds);

    // The frame's lists.
    void AddRenderElem(std::uint32_t listIndex, const SRenderElem& elem);
    void BuildRenderLists();
    void RenderList(std::uint32_t listIndex);
    // Lists emptied, the next instancing buffer emptied and made current, the
    // shadow-caster bounds marked empty.
    void ResetFrame();

    // The frame (RendererFrame.cpp): lists 0 and 5, the sky and sun, the
    // deferred or the forward path, fog, silhouettes; then the post filters
    // from FULL_RT to the back buffer.
    void RenderFrame();
    void BeginDeferred();
    void RenderDeferred();
    void BeginForward();
    void RenderForward();
    // False, with nothing drawn or set, when no silhouette is on the screen.
    bool BeginSilhouettes();
    void ApplySilhouettes();
    void ApplyPostFilters();

    SRenderList& GetRenderList(std::uint32_t index) { return renderLists[index % RENDER_LIST_COUNT]; }
    const SRenderList& GetRenderList(std::uint32_t index) const { return renderLists[index % RENDER_LIST_COUNT]; }
    const CBoundingBox& GetShadowCasterBounds() const { return shadowCasterBounds; }
    bool AreShadowCasterBoundsEmpty() const { return boundsEmpty != 0; }
    CInstancingBuffer* GetInstancingBuffer() const { return instancingBuffers[currentInstancingBuffer]; }
    CInstancingBuffer* GetInstancingBuffer(std::uint32_t index) const
    {
        return index < kInstancingBufferCount ? instancingBuffers[index] : nullptr;
    }
    std::uint32_t GetCurrentInstancingBufferIndex() const { return currentInstancingBuffer; }
    // The draw loop's material begins and binds; the game's by default.
    void SetRenderListMaterials(IRenderListMaterials* materials);

    CQuadTree* GetQuadTree() const { return quadTree; }
    CGBuffer* GetGBuffer() const { return gbuffer; }
    CLightPrePassBuffer* GetLightPrePassBuffer() const { return lightPrePassBuffer; }
    CDeferredLayer* GetLayer(std::uint32_t index) const { return index < LAYER_COUNT ? layers[index] : nullptr; }
    CFilter* GetFilter(std::uint32_t index) const { return index < FILTER_COUNT ? filters[index] : nullptr; }
    std::int32_t GetTargetTexture(std::uint32_t index) const { return index < TARGET_COUNT ? targets[index] : -1; }
    CFrameBuffer* GetTargetFrameBuffer(std::uint32_t index) const
    {
        return index < FRAME_COUNT ? frameBuffers[index] : nullptr;
    }
    CFrameBuffer* GetBackBuffer() const { return backBuffer; }
    std::int32_t GetSimpleVertexShader() const { return simpleVertexShader; }
    std::int32_t GetSilhouettePixelShader() const { return silhouettePixelShader; }

    // The switches.
    bool IsFogEnabled() const { return switches[SWITCH_FOG] != 0; }
    bool IsBloomEnabled() const { return switches[SWITCH_BLOOM] != 0; }
    bool IsEdgeAAEnabled() const { return switches[SWITCH_EDGE_AA] != 0; }
    bool IsSunRaysEnabled() const { return switches[SWITCH_SUN_RAYS] != 0; }
    bool IsMotionBlurEnabled() const { return switches[SWITCH_MOTION_BLUR] != 0; }
    bool IsDOFEnabled() const { return switches[SWITCH_DEPTH_OF_FIELD] != 0; }
    bool IsSoftAlpha() const { return switches[SWITCH_SOFT_ALPHA] != 0; }
    bool IsSoftAlphaEnabled() const { return IsSoftAlpha(); }
    bool IsHeatDistortionEnabled() const { return switches[SWITCH_HEAT_DISTORTION] != 0; }
    bool IsColorGradingEnabled() const { return switches[SWITCH_COLOR_GRADING] != 0; }
    bool IsFogOfWarEnabled() const { return switches[SWITCH_FOG_OF_WAR] != 0; }
    bool IsInstancingEnabled() const { return switches[SWITCH_INSTANCING] != 0; }
    bool IsForwardZFillEnabled() const { return switches[SWITCH_FORWARD_Z_FILL] != 0; }
    bool IsDeferredDisabled() const { return forwardPath != 0; }
    std::uint32_t GetForwardPath() const { return forwardPath; }
    std::uint8_t GetSwitch(std::uint32_t index) const { return index < SWITCH_COUNT ? switches[index] : 0; }

    void SetFog(std::uint8_t on) { switches[SWITCH_FOG] = on; }
    void SetBloom(std::uint8_t on) { switches[SWITCH_BLOOM] = on; }
    void SetEdgeAA(std::uint8_t on) { switches[SWITCH_EDGE_AA] = on; }
    void SetSunRays(std::uint8_t on) { switches[SWITCH_SUN_RAYS] = on; }
    void SetMotionBlur(std::uint8_t on) { switches[SWITCH_MOTION_BLUR] = on; }
    void SetDOF(std::uint8_t on) { switches[SWITCH_DEPTH_OF_FIELD] = on; }
    void SetSoftAlpha(std::uint8_t on) { switches[SWITCH_SOFT_ALPHA] = on; }
    void SetHeatDistortion(std::uint8_t on) { switches[SWITCH_HEAT_DISTORTION] = on; }
    void SetColorGrading(std::uint8_t on) { switches[SWITCH_COLOR_GRADING] = on; }
    void SetFogOfWar(std::uint8_t on) { switches[SWITCH_FOG_OF_WAR] = on; }
    void SetInstancing(std::uint8_t on) { switches[SWITCH_INSTANCING] = on; }
    void SetForwardZFill(std::uint8_t on) { switches[SWITCH_FORWARD_Z_FILL] = on; }
    void SetForwardPath(std::uint32_t forward) { forwardPath = forward; }
    // Debug views, switched from the debug menu and drawn by the application's debug passes.
    void SetQuadTreeDebug(bool on) { quadTreeDebug = on; }
    bool IsQuadTreeDebugOn() const { return quadTreeDebug; }
    void SetRendererDebug(bool on) { rendererDebug = on; }
    bool IsRendererDebugOn() const { return rendererDebug; }
    void SetLightPrePassDebug(bool on) { lightPrePassDebug = on; }
    bool IsLightPrePassDebugOn() const { return lightPrePassDebug; }
    void SetSSAODebug(bool on) { ssaoDebug = on; }
    bool IsSSAODebugOn() const { return ssaoDebug; }

private:
    bool CreateTarget(std::uint32_t target, std::uint32_t frame, std::uint32_t width, std::uint32_t height,
                      std::uint32_t format);
    void ReleaseTarget(std::uint32_t target, std::uint32_t frame);
    // Unbinds the texture from every stage and a frame buffer over it as the
    // target, so that the bindings hold no reference to it.
    void Unbind(std::int32_t texture, const CFrameBuffer* frameBuffer);
    // The stencil switch and operations around the scene passes.
    void SaveStencil();
    void RestoreStencil();

    std::uint8_t ready = 0;
    SRenderList renderLists[RENDER_LIST_COUNT];
    CGBuffer* gbuffer = nullptr;
    CLightPrePassBuffer* lightPrePassBuffer = nullptr;
    std::int32_t targets[TARGET_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    CFrameBuffer* backBuffer = nullptr; // not owned
    CFrameBuffer* frameBuffers[FRAME_COUNT] = {};
    CDeferredLayer* layers[LAYER_COUNT] = {};
    CFilter* filters[FILTER_COUNT] = {};
    std::uint8_t switches[SWITCH_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    CBoundingBox shadowCasterBounds;
    std::uint8_t boundsEmpty = 1;
    CQuadTree* quadTree = nullptr;
    std::int32_t simpleVertexShader = -1;
    std::int32_t silhouettePixelShader = -1;
    CInstancingBuffer* instancingBuffers[kInstancingBufferCount] = {};
    std::uint32_t currentInstancingBuffer = 0;
    std::uint32_t forwardPath = 0;
    bool quadTreeDebug = false;
    bool rendererDebug = false;
    bool lightPrePassDebug = false;
    bool ssaoDebug = false;
    CFrameBuffer* silhouetteSaved = nullptr; // not owned
    SSilhouetteRegions silhouetteRegions;
    std::uint32_t silhouetteSize[2] = {0, 0};
    std::uint8_t savedStencilEnable = 0;
    std::uint32_t savedStencilOps[4] = {0, 0, 0, 7};

    // Sort scratch, kept between frames.
    std::vector<SRenderElem> sortScratch;
    CRenderListMaterials gameMaterials;
    IRenderListMaterials* listMaterials = &gameMaterials;
};

} // namespace Engine
