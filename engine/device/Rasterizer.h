#pragma once
// The one owner of the graphics device: device creation and its capability
// gate, the display modes, every engine manager, the frame with its present
// and device loss, the viewport stack and the pass stamp. The cached state
// setters and the draws build on it.

#include "core/ForceSync.h"
#include "core/math/Color.h"
#include "engine/device/AnimGraphHook.h"
#include "engine/device/DisplaySettings.h"
#include "engine/device/EngineManaged.h"
#include "engine/device/EngineManagers.h"
#include "engine/device/RasterizerStateCache.h"
#include "engine/device/Viewport.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace Engine {

class CRasterizerContext;

// The cached states, bindings, draws and transforms are the state cache's.
class CRasterizer final : public IForceSync, public CRasterizerStateCache {
public:
    static constexpr std::uint32_t kTextureStages = 8;
    static constexpr std::uint32_t kRenderTargets = 4;

    CRasterizer();
    ~CRasterizer() override;
    CRasterizer(const CRasterizer&) = delete;
    CRasterizer& operator=(const CRasterizer&) = delete;

    // Creation.
    bool EnumerateModes();
    bool Init(const SRasterizerSettings& settings);
    bool CreateDevice(const SRasterizerSettings& settings);
    bool CreateDefaultSurfaces();
    void ReleaseDefaultSurfaces();
    void Shutdown();

    void ForceSync() override;
    std::uint32_t GetDrawCallCount() override { return drawCallCount; }
    std::uint32_t GetScreenWidth() const override { return screenWidth; }
    std::uint32_t GetScreenHeight() const override { return screenHeight; }

    bool HasDisplayMode(const SDisplayMode& mode) const;
    const std::vector<SDisplayMode>& GetDisplayModes() const { return displayModes; }
    SDisplayMode GetDesktopMode() const { return desktopMode; }
    const SDisplayMode& GetDisplayMode() const { return displayMode; }
    std::uint32_t GetWidth() const { return screenWidth; }
    std::uint32_t GetHeight() const { return screenHeight; }
    std::uint32_t GetBackBufferWidth() const;
    std::uint32_t GetBackBufferHeight() const;
    bool SupportsNullRenderTarget() const { return nullRenderTargetSupported; }
    bool SupportsNonPow2Conditional() const { return nonPow2Conditional; }
    bool IsInitialised() const { return initialised; }
    bool IsFullScreen() const { return fullScreen; }
    bool IsVerticalSync() const { return verticalSync; }
    Platform::Gfx::SurfaceId GetDefaultColorSurface() const override { return defaultColorSurface; }
    Platform::Gfx::SurfaceId GetDefaultDepthSurface() const override { return defaultDepthSurface; }

    // Per update.
    void AdvanceFrame();
    void Update(float frameSeconds);
    void ResetEffects();
    std::uint32_t GetFrameIndex() const { return frameIndex; }
    std::uint32_t GetPreviousFrameIndex() const { return previousFrameIndex; }
    std::uint32_t GetPassCounter() const { return passCounter; }
    std::uint32_t GetPassStamp() const { return passStamp; }

    // Per frame.
    bool BeginScene();
    void EndScene();
    bool Present();
    bool IsDeviceLost() const { return deviceLost; }
    void BeginFrame();
    void BeginFrame(const SViewport& viewport);
    void EndFrame();
    void PushViewport(const SViewport& viewport);
    void PopViewport();
    void SetViewport(const SViewport& viewport);
    void SetViewportForTarget(const SViewport& viewport, CFrameBuffer* frameBuffer);
    const SViewport& GetViewport() const { return viewport; }
    std::size_t GetViewportStackDepth() const { return viewportStack.size(); }
    std::uint32_t GetTargetWidth() const override { return viewport.width; }
    std::uint32_t GetTargetHeight() const override { return viewport.height; }
    void SetTargetViewport(std::uint32_t width, std::uint32_t height) override;
    bool IsPixelProjectionValid() const { return IsScreenProjectionValid(); }
    void EndFrameResets();
    void SetDefaultStates();

    // Device management.
    bool HandleLostDevice();
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();
    bool ResetDevice(const SDisplayMode& mode, bool fullScreen, bool verticalSync);
    bool SetDisplayMode(const SDisplayMode& mode, bool fullScreen, bool verticalSync, bool resizeWindow);
    CRasterizerContext* CreateContext(bool deviceObjects = true);

    // The options menu's apply: the forward path, the quality levels and the
    // switches go to the renderer and the managers unchanged (levels are not
    // limited here), and the record becomes the current one.
    void ApplyGraphicsSettings(const SGraphicsSettings& settings);
    const SGraphicsSettings& GetGraphicsSettings() const { return graphicsSettings; }

    // A frame buffer over texture-manager handles (-1 for none), with one
    // reference held by the caller; null when its targets are refused. Frame
    // buffers are not listed: their textures handle device loss.
    CFrameBuffer* CreateFrameBuffer(std::int32_t color0, std::int32_t color1, std::int32_t color2,
                                    std::int32_t color3, std::int32_t depth);

    // The managers.
    CTextureManager* GetTextureManager() const { return textureManager; }
    CFontManager* GetFontManager() const { return fontManager; }
    CPrimitives2D* GetPrimitives2D() const { return primitives2D; }
    CPrimitives3D* GetPrimitives3D() const { return primitives3D; }
    CRenderer* GetRenderer() const { return renderer; }
    CDbgDraw* GetDbgDraw() const { return dbgDraw; }
    CVertexShaderManager* GetVertexShaderManager() const { return vertexShaderManager; }
    CPixelShaderManager* GetPixelShaderManager() const { return pixelShaderManager; }
    CModelManager* GetModelManager() const { return modelManager; }
    Anim::CAnimGraphManager* GetAnimGraphManager() const { return animGraphManager; }
    CMaterialTypesManager* GetMaterialTypesManager() const { return materialTypesManager; }
    CLightManager* GetLightManager() const { return lightManager; }
    CEnvironmentManager* GetEnvironmentManager() const { return environmentManager; }
    CParticleSystemManager* GetParticleSystemManager() const { return particleSystemManager; }
    CDecalManager* GetDecalManager() const { return decalManager; }
    CRayManager* GetRayManager() const { return rayManager; }

    bool IsEngineDebug() const { return engineDebug; }
    void SetEngineDebug(bool on) { engineDebug = on; }

private:
    static void ShowError(const char* text);
    bool CheckCaps(const Platform::Gfx::SCaps& caps) const;
    void ReportCaps(const Platform::Gfx::SCaps& caps) const;
    void FillPresentParams(const SDisplayMode& mode, bool fullScreenMode, bool verticalSyncMode);
    // withLevels false: the forward path and switches only, as at start-up,
    // where the levels reach the managers through their initialisation.
    void HandOnGraphicsSettings(const SGraphicsSettings& settings, bool withLevels);
    void DeleteManagers();

    IWindow* mainWindow = nullptr;
    bool initialised = false;
    bool fullScreen = false;
    bool verticalSync = false;
    std::uint32_t screenWidth = 0;
    std::uint32_t screenHeight = 0;
    std::uint32_t maxAnisotropy = 4;

    // The viewport; every other cached state is the state cache's.
    SViewport viewport;
    std::vector<SViewport> viewportStack;

    CVertexDeclaration* screenQuadDeclaration = nullptr;
    CVertexDeclaration* fullScreenQuadDeclaration = nullptr;

    std::uint32_t frameIndex = 0;
    std::uint32_t previousFrameIndex = 0xFFFFFFFFu;
    std::uint32_t passCounter = 0;
    std::uint32_t passStamp = 0;

    CTextureManager* textureManager = nullptr;
    CFontManager* fontManager = nullptr;
    CPrimitives2D* primitives2D = nullptr;
    CPrimitives3D* primitives3D = nullptr;
    CRenderer* renderer = nullptr;
    CDbgDraw* dbgDraw = nullptr;
    CVertexShaderManager* vertexShaderManager = nullptr;
    CPixelShaderManager* pixelShaderManager = nullptr;
    CModelManager* modelManager = nullptr;
    Anim::CAnimGraphManager* animGraphManager = nullptr;
    CMaterialTypesManager* materialTypesManager = nullptr;
    CLightManager* lightManager = nullptr;
    CEnvironmentManager* environmentManager = nullptr;
    CParticleSystemManager* particleSystemManager = nullptr;
    CDecalManager* decalManager = nullptr;
    CRayManager* rayManager = nullptr;

    bool engineDebug = false;

    std::vector<SDisplayMode> displayModes;
    SDisplayMode desktopMode{1280, 720, 11};
    SDisplayMode displayMode{1280, 720, 11};
    SGraphicsSettings graphicsSettings;

    Platform::Gfx::ISystem* system = nullptr;
    Platform::Gfx::SPresentParams* presentParams = nullptr;
    bool deviceLost = false;
    Platform::Gfx::SurfaceId defaultColorSurface = Platform::Gfx::SurfaceId::None;
    Platform::Gfx::SurfaceId defaultDepthSurface = Platform::Gfx::SurfaceId::None;
    Platform::Gfx::QueryId eventQuery = Platform::Gfx::QueryId::None;
    bool nullRenderTargetSupported = false;
    bool nonPow2Conditional = false;
};

// The process-wide rasterizer.
bool CreateRasterizer();
void DestroyRasterizer();
CRasterizer* GetRasterizer();

} // namespace Engine
