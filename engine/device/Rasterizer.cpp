/*
 * Owns the graphics device and the managers that draw with it, and takes them through start-up,
 * frames, mode changes and device loss. CreateRasterizer makes the one global object and lists the
 * display modes; Init then creates the device and the managers in a fixed order, and Shutdown
 * removes them in reverse. A scene runs from BeginScene to EndScene, which also clears the
 * managers' per-frame data, and Present shows it. When Present reports a lost device, device
 * objects are released, the device is reset and the objects are restored; ResetDevice takes the
 * same path for a new mode.
 */
#include "engine/device/Rasterizer.h"

#include "core/Threads.h"
#include "engine/device/DbgDraw.h"
#include "engine/device/FrameBuffer.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/RasterizerContext.h"
#include "engine/device/TextureFormat.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/scene/effects/RayManager.h"
#include "engine/resources/FontManager.h"
#include "engine/resources/Model.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/nodes/Camera.h"
#include "platform/MessageBox.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <type_traits>

namespace Engine {

using namespace Platform::Gfx;

namespace {

CRasterizer* globalRasterizer = nullptr;

const char* const kErrorTitle = "Rasterizer error";

template <typename E>
std::uint32_t Raw(E value)
{
    return static_cast<std::uint32_t>(value);
}

// Deletes a manager and clears its pointer.
template <typename T>
void DeleteManager(T*& manager)
{
    delete manager;
    manager = nullptr;
}

} // namespace

bool CreateRasterizer()
{
    // An earlier rasterizer is destroyed first, so pointers from GetRasterizer do not survive this
    // call.
    DestroyRasterizer();
    globalRasterizer = new (std::nothrow) CRasterizer();
    // A rasterizer without a usable mode list is not kept: the global pointer is null again and
    // the function returns false.
    if (globalRasterizer && !globalRasterizer->EnumerateModes())
        DestroyRasterizer();
    return globalRasterizer != nullptr;
}

void DestroyRasterizer()
{
    delete globalRasterizer;
    globalRasterizer = nullptr;
}

CRasterizer* GetRasterizer()
{
    return globalRasterizer;
}

CRasterizer::CRasterizer() : CRasterizerStateCache(this) {}

CRasterizer::~CRasterizer()
{
    Shutdown();
}

void CRasterizer::ShowError(const char* text)
{
    Platform::ShowMessageBox(kErrorTitle, text);
}

// Creates the system object that CreateDevice needs and builds the mode list. Shutdown deletes
// that object, so this must run again before another Init can succeed.
bool CRasterizer::EnumerateModes()
{
    delete system;
    system = CreateDefaultSystem();
    if (!system) {
        ShowError("Direct3DCreate9 error!");
        return false;
    }
    SDisplayModeDesc desktop;
    if (!system->GetDesktopMode(desktop)) {
        ShowError("Error getting display mode!");
        return false;
    }
    desktopMode = SDisplayMode(desktop.width, desktop.height, FromDeviceFormat(desktop.format));

    displayModes.clear();
    const std::uint32_t count = system->GetModeCount(desktop.format);
    displayModes.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        SDisplayModeDesc mode;
        if (!system->GetMode(desktop.format, i, mode))
            continue;
        // Modes narrower than 1024 or lower than 720 are left out: 1280x720 stays, 1024x600 does
        // not. If nothing remains, the whole call fails.
        if (mode.width < 1024 || mode.height < 720)
            continue;
        const SDisplayMode entry(mode.width, mode.height, desktopMode.format);
        // Modes that differ only in refresh rate become one entry.
        if (std::find(displayModes.begin(), displayModes.end(), entry) == displayModes.end())
            displayModes.push_back(entry);
    }
    // Sorted by width, then by height, so 1280x1024 comes before 1920x1080, and that before
    // 1920x1200.
    std::sort(displayModes.begin(), displayModes.end(), [](const SDisplayMode& a, const SDisplayMode& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    if (displayModes.empty()) {
        ShowError("No valid adapter modes found!!!");
        return false;
    }
    return true;
}

bool CRasterizer::HasDisplayMode(const SDisplayMode& mode) const
{
    return std::find(displayModes.begin(), displayModes.end(), mode) != displayModes.end();
}

// The present parameters win over screenWidth because ResetDevice fills them before the loss and
// reset hooks run. During a mode change the hooks therefore read the new size here, while
// screenWidth changes only once SetDisplayMode has succeeded.
std::uint32_t CRasterizer::GetBackBufferWidth() const
{
    return presentParams ? presentParams->backBufferWidth : screenWidth;
}

std::uint32_t CRasterizer::GetBackBufferHeight() const
{
    return presentParams ? presentParams->backBufferHeight : screenHeight;
}

bool CRasterizer::Init(const SRasterizerSettings& settings)
{
    mainWindow = settings.window;
    // Without a window no device is attempted, and the failure goes through the same Shutdown as
    // any later one.
    bool ok = mainWindow != nullptr && CreateDevice(settings);
    if (ok)
        displayMode = settings.displayMode;
    // Each manager is made with the rasterizer as its owner; a missing object
    // counts as its step's failure.
    auto make = [&](auto*& manager, auto&& init, auto&&... arguments) {
        // After the first failure the remaining calls do nothing, so the steps below need no
        // checks of their own, and managers not reached stay null.
        if (!ok)
            return;
        using T = std::remove_reference_t<decltype(*manager)>;
        manager = new (std::nothrow) T(this, arguments...);
        ok = manager != nullptr && init(*manager);
    };
    make(textureManager, [&](CTextureManager& m) { return m.Init(settings.finalTextures); });
    // The state cache gets the texture manager's resources before any other manager is made.
    // DeleteManagers takes them away again just before the texture manager goes.
    if (ok)
        SetResources(textureManager->GetStateResources());
    make(vertexShaderManager, [](CVertexShaderManager& m) { return m.Init(); });
    make(pixelShaderManager, [](CPixelShaderManager& m) { return m.Init(); });
    make(fontManager, [](CFontManager& m) { return m.Init(); });
    make(primitives2D, [](CPrimitives2D& m) { return m.Init(); });
    make(primitives3D, [](CPrimitives3D& m) { return m.Init(); }, this);
    make(modelManager, [](CModelManager& m) { return m.Init(); });
    // This manager is optional: with no factory registered the pointer stays null and Init goes
    // on. A registered factory that returns null is a failure.
    if (ok && HasAnimGraphManagerFactory()) {
        animGraphManager = CreateAnimGraphManager();
        ok = animGraphManager != nullptr;
    }
    make(particleSystemManager, [](CParticleSystemManager& m) { return m.Init(); });
    make(materialTypesManager, [](CMaterialTypesManager& m) { return m.Init(); });
    make(renderer, [&](CRenderer& m) { return m.Init(settings.graphics); });
    make(lightManager,
         [&](CLightManager& m) { return m.Init(settings.graphics.lightLevel, settings.graphics.shadowLevel); });
    make(decalManager, [&](CDecalManager& m) { return m.Init(settings.graphics.decalLevel); });
    make(rayManager, [](CRayManager& m) { return m.Init(); });
    make(environmentManager, [](CEnvironmentManager& m) { return m.Init(); });
    // Comes last because it is handed the line, font and 2D managers made above. Its arguments are
    // read at this call, when those pointers are already set.
    make(dbgDraw, [](CDbgDraw& m) { return m.Init(); }, this, primitives3D, fontManager, primitives2D);
    if (ok) {
        screenQuadDeclaration = GetVertexDeclaration(0x182, 0, false);
        fullScreenQuadDeclaration = GetVertexDeclaration(0x302, 0, false);
        ok = screenQuadDeclaration && fullScreenQuadDeclaration;
    }
    if (!ok) {
        // Shutdown copes with a partly built rasterizer because unused pointers are null. It also
        // deletes the system object, so a retry has to start from EnumerateModes.
        Shutdown();
        return false;
    }
    // The levels are left out because the renderer, light and decal managers have just received
    // them in their Init calls; only the switches still need handing on.
    HandOnGraphicsSettings(settings.graphics, false);
    initialised = true;
    return true;
}

void CRasterizer::ApplyGraphicsSettings(const SGraphicsSettings& settings)
{
    HandOnGraphicsSettings(settings, true);
}

// Passes the settings to the managers that exist and then stores them. With withLevels set, the
// ambient occlusion, decal, light and shadow levels are sent too, as ApplyGraphicsSettings needs
// for a change at run time.
void CRasterizer::HandOnGraphicsSettings(const SGraphicsSettings& settings, bool withLevels)
{
    if (renderer)
        renderer->SetForwardPath(settings.forwardPath);
    if (withLevels) {
        if (renderer)
            renderer->SetSSAOQuality(settings.ssaoLevel);
        if (decalManager)
            decalManager->SetOption(settings.decalLevel);
        if (lightManager) {
            lightManager->SetLightQuality(settings.lightLevel);
            lightManager->SetShadowQuality(settings.shadowLevel);
        }
    }
    if (renderer) {
        renderer->SetMotionBlur(settings.motionBlur);
        renderer->SetEdgeAA(settings.edgeAA);
        renderer->SetBloom(settings.bloom);
        renderer->SetDOF(settings.depthOfField);
        renderer->SetHeatDistortion(settings.heatDistortion);
        renderer->SetSunRays(settings.sunRays);
        renderer->SetSoftAlpha(settings.softAlpha);
    }
    graphicsSettings = settings;
}

// Returns null both when the allocation fails and when the targets cannot be set; in the second
// case the half-made object is released here. Otherwise the caller receives the new frame buffer.
CFrameBuffer* CRasterizer::CreateFrameBuffer(std::int32_t color0, std::int32_t color1, std::int32_t color2,
                                             std::int32_t color3, std::int32_t depth)
{
    auto* frameBuffer = new (std::nothrow) CFrameBuffer(this);
    if (frameBuffer && !frameBuffer->SetTargets(color0, color1, color2, color3, depth)) {
        frameBuffer->Release();
        return nullptr;
    }
    return frameBuffer;
}

// Writes only the fields that a mode change affects. The window handle and the depth buffer
// settings from CreateDevice stay as they are, so a later Reset uses them again.
void CRasterizer::FillPresentParams(const SDisplayMode& mode, bool fullScreenMode, bool verticalSyncMode)
{
    presentParams->backBufferWidth = mode.width;
    presentParams->backBufferHeight = mode.height;
    presentParams->backBufferFormat = ToDeviceFormat(mode.format);
    presentParams->backBufferCount = 2;
    presentParams->windowed = !fullScreenMode;
    presentParams->verticalSync = verticalSyncMode;
}

bool CRasterizer::CreateDevice(const SRasterizerSettings& settings)
{
    // The shader compiler is part of the device layer: no library to load here.
    delete presentParams;
    // Kept as a member for the life of the device, since every later Reset needs the same
    // parameters.
    presentParams = new (std::nothrow) SPresentParams();
    if (!presentParams || !system) {
        ShowError("Direct3DCreate9 error!");
        return false;
    }
    presentParams->window = settings.window ? settings.window->GetHandle() : nullptr;
    FillPresentParams(settings.displayMode, settings.fullScreen, settings.verticalSync);
    presentParams->autoDepthStencil = true;
    presentParams->depthStencilFormat = EFormat::D24S8;

    device = system->CreateDevice(*presentParams);
    if (!device) {
        ShowError("Error creating D3D9 device!");
        return false;
    }
    SCaps caps;
    if (!device->GetCaps(caps)) {
        ShowError("Error reading device caps!");
        return false;
    }
    // The user sees the capabilities that were found, and Init then fails. This comes before any
    // surface is fetched.
    if (!CheckCaps(caps)) {
        ReportCaps(caps);
        return false;
    }
    if (!CreateDefaultSurfaces()) {
        ShowError("Error creating surfaces and queries!");
        return false;
    }
    nullRenderTargetSupported = system->CheckRenderTargetFormat(presentParams->backBufferFormat, EFormat::NullTarget);
    nonPow2Conditional = caps.nonPow2Conditional;

    screenWidth = settings.displayMode.width;
    screenHeight = settings.displayMode.height;
    fullScreen = settings.fullScreen;
    verticalSync = settings.verticalSync;
    scissorRect = {0, 0, static_cast<std::int32_t>(screenHeight), static_cast<std::int32_t>(screenWidth)};

    // The member and the device are written together, so SetViewport's test for an unchanged
    // viewport starts from what the device really holds.
    viewport = SViewport{0, 0, screenWidth, screenHeight, 0.0f, 1.0f, 0};
    device->SetViewport(Platform::Gfx::SViewport{0, 0, screenWidth, screenHeight, 0.0f, 1.0f});
    return true;
}

bool CRasterizer::CheckCaps(const SCaps& caps) const
{
    const std::uint32_t stencilNeeded = kStencilCapTwoSided | kStencilCapZero | kStencilCapReplace;
    return caps.maxSimultaneousTextures >= 8 && caps.vertexShaderVersion >= MakeShaderVersion(3, 0) &&
           caps.pixelShaderVersion >= MakeShaderVersion(3, 0) && caps.numSimultaneousRTs >= 4 &&
           (caps.primitiveMiscCaps & kMiscCapMrtPostPixelShaderBlending) &&
           (caps.stencilCaps & stencilNeeded) == stencilNeeded && (caps.rasterCaps & kRasterCapScissorTest) &&
           caps.maxUserClipPlanes >= 4 && (caps.primitiveMiscCaps & kMiscCapIndependentWriteMasks);
}

void CRasterizer::ReportCaps(const SCaps& caps) const
{
    char report[512];
    std::snprintf(report, sizeof(report),
                  "Update graphic card drivers!\n(or maybe you don't meet minimum requirements)\nYour specs:\n"
                  "VS version: %d.%d\nPS version: %d.%d\nStencil caps: %08X\nRasterCaps: %08X\n"
                  "PrimitiveMiscCaps: %08X\nMax. textures: %d\nRTs: %d\nClip Planes: %d\n",
                  static_cast<int>((caps.vertexShaderVersion >> 8) & 0xFF),
                  static_cast<int>(caps.vertexShaderVersion & 0xFF),
                  static_cast<int>((caps.pixelShaderVersion >> 8) & 0xFF),
                  static_cast<int>(caps.pixelShaderVersion & 0xFF), caps.stencilCaps, caps.rasterCaps,
                  caps.primitiveMiscCaps, static_cast<int>(caps.maxSimultaneousTextures),
                  static_cast<int>(caps.numSimultaneousRTs), static_cast<int>(caps.maxUserClipPlanes));
    ShowError(report);
}

bool CRasterizer::CreateDefaultSurfaces()
{
    if (!device)
        return false;
    // Releasing first makes the call repeatable after a reset. If a later step fails, the handles
    // already fetched stay in the members, where ReleaseDefaultSurfaces finds them.
    ReleaseDefaultSurfaces();
    defaultColorSurface = device->GetRenderTarget(0);
    if (defaultColorSurface == SurfaceId::None) {
        ShowError("Error getting default surface!");
        return false;
    }
    defaultDepthSurface = device->GetDepthStencilSurface();
    if (defaultDepthSurface == SurfaceId::None) {
        ShowError("Error getting default depth surface!");
        return false;
    }
    eventQuery = device->CreateEventQuery();
    if (eventQuery == QueryId::None) {
        ShowError("Error creating query!");
        return false;
    }
    return true;
}

void CRasterizer::ReleaseDefaultSurfaces()
{
    if (!device)
        return;
    if (eventQuery != QueryId::None)
        device->ReleaseQuery(eventQuery);
    if (defaultColorSurface != SurfaceId::None)
        device->ReleaseSurface(defaultColorSurface);
    if (defaultDepthSurface != SurfaceId::None)
        device->ReleaseSurface(defaultDepthSurface);
    // Resetting the handles to None lets this run twice in a row without releasing anything twice;
    // the restore path does so.
    eventQuery = QueryId::None;
    defaultColorSurface = SurfaceId::None;
    defaultDepthSurface = SurfaceId::None;
}

// Runs in the exact reverse of Init's order, so a manager goes before those it was built on: the
// debug drawing before the line, font and 2D managers it was given, and the texture manager last.
// A new manager needs its place in both lists.
void CRasterizer::DeleteManagers()
{
    DeleteManager(dbgDraw);
    DeleteManager(environmentManager);
    DeleteManager(rayManager);
    DeleteManager(decalManager);
    DeleteManager(lightManager);
    DeleteManager(renderer);
    DeleteManager(materialTypesManager);
    DeleteManager(particleSystemManager);
    DestroyAnimGraphManager(animGraphManager);
    DeleteManager(modelManager);
    DeleteManager(primitives3D);
    DeleteManager(primitives2D);
    DeleteManager(fontManager);
    DeleteManager(pixelShaderManager);
    DeleteManager(vertexShaderManager);
    SetResources(nullptr);
    DeleteManager(textureManager);
}

// Managers and declarations go while the device still exists, then the device, and the system that
// created it after that. Each pointer is cleared, so the destructor can run this again after a
// failed Init or an explicit call.
void CRasterizer::Shutdown()
{
    UnbindAll();
    screenQuadDeclaration = nullptr;
    fullScreenQuadDeclaration = nullptr;
    DeleteManagers();
    DeleteDeclarations();
    // Must come before the default surfaces are released, because that also releases the event
    // query it waits on.
    ForceSync();
    ReleaseDefaultSurfaces();
    delete device;
    device = nullptr;
    delete system;
    system = nullptr;
    delete presentParams;
    presentParams = nullptr;
    initialised = false;
}

// Issues an event query and spins until the device reports it done, which means the commands
// issued before it have been processed. It blocks the calling thread and does nothing without a
// device or query.
void CRasterizer::ForceSync()
{
    if (!device || eventQuery == QueryId::None)
        return;
    device->IssueQuery(eventQuery);
    // A query that fails (a lost device) must not keep us here.
    while (device->GetQueryData(eventQuery, true) == EResult::NotReady) {
    }
}

// Frame counters and the update fan-out ----------------------------------------------

void CRasterizer::AdvanceFrame()
{
    previousFrameIndex = frameIndex;
    ++frameIndex;
    // passCounter is never lowered, while EndFrame lowers passStamp, so a new frame starts with a
    // stamp above those already used. With the counter at 11, one pass uses 12, EndFrame goes back
    // to 11, and the next frame starts at 13.
    ++passCounter;
    passStamp = passCounter;
}

void CRasterizer::Update(float frameSeconds)
{
    if (environmentManager)
        environmentManager->Update(frameSeconds);
    if (particleSystemManager)
        particleSystemManager->Update(frameSeconds);
    if (decalManager)
        decalManager->Update(frameSeconds);
    if (renderer)
        renderer->Update(frameSeconds);
}

void CRasterizer::ResetEffects()
{
    if (particleSystemManager)
        particleSystemManager->DestroyAll();
    if (decalManager)
        decalManager->ClearAll();
}

// The scene ---------------------------------------------------------------------------------

bool CRasterizer::BeginScene()
{
    if (!device || !device->BeginScene()) {
        // A failed start still clears the draw count, so no figure from the previous scene
        // remains.
        drawCallCount = 0;
        return false;
    }
    // The last scene's frame buffer was only forgotten: the device may still
    // draw into it, and the clear belongs to the back buffer.
    SetRenderTarget(nullptr);
    device->Clear(kClearTarget | kClearDepth | kClearStencil, clearColor.ToARGB(), 1.0f, 0);
    SetDefaultStates();
    drawCallCount = 0;
    return true;
}

void CRasterizer::SetDefaultStates()
{
    CRasterizerStateCache::SetDefaultStates(maxAnisotropy);
}

void CRasterizer::EndScene()
{
    if (device)
        device->EndScene();
    // The queues are emptied here, so queued lines and other per-frame work must be drawn before
    // EndScene. It happens even without a device, which keeps the queues from filling up.
    EndFrameResets();
    UnbindAll();
}

void CRasterizer::EndFrameResets()
{
    if (rayManager)
        rayManager->EndFrame();
    if (particleSystemManager)
        particleSystemManager->ResetRenderers();
    if (modelManager)
        modelManager->EndFrame();
    if (renderer)
        renderer->ResetFrame();
    if (decalManager)
        decalManager->EndFrame();
    if (lightManager)
        lightManager->ResetFrame();
    if (primitives3D)
        primitives3D->Clear();
    if (primitives2D)
        primitives2D->EndFrame();
}

bool CRasterizer::Present()
{
    if (!device)
        return true;
    if (device->Present() == EResult::DeviceLost)
        deviceLost = !HandleLostDevice();
    return true;
}

// Viewports and passes ------------------------------------------------------------------

void CRasterizer::BeginFrame()
{
    // Passes and PushViewport share this stack, so their begin and end calls must nest properly;
    // otherwise one restores the other's viewport.
    viewportStack.push_back(viewport);
    ++passStamp;
    ++passCounter;
}

void CRasterizer::BeginFrame(const SViewport& newViewport)
{
    // The current viewport has to be saved before the new one replaces it.
    BeginFrame();
    SetViewport(newViewport);
}

void CRasterizer::EndFrame()
{
    // An unmatched end has nothing to restore.
    if (viewportStack.empty())
        return;
    PopViewport();
    --passStamp;
}

void CRasterizer::PushViewport(const SViewport& newViewport)
{
    viewportStack.push_back(viewport);
    SetViewport(newViewport);
}

void CRasterizer::PopViewport()
{
    if (viewportStack.empty())
        return;
    // Copied by value because pop_back destroys the stack entry, and a reference to it would
    // dangle when SetViewport reads it.
    const SViewport top = viewportStack.back();
    viewportStack.pop_back();
    SetViewport(top);
}

void CRasterizer::SetViewport(const SViewport& newViewport)
{
    if (newViewport == viewport)
        return;
    SetViewportForTarget(newViewport, nullptr);
}

// Writes to the device even when the rectangle is unchanged, unlike SetViewport. The screen
// projection and the active camera's matrices depend on the viewport, so both are invalidated with
// it.
void CRasterizer::SetViewportForTarget(const SViewport& newViewport, CFrameBuffer*)
{
    viewport = newViewport;
    if (device)
        device->SetViewport(Platform::Gfx::SViewport{viewport.x, viewport.y, viewport.width, viewport.height,
                                                     viewport.minZ, viewport.maxZ});
    InvalidateScreenProjection();
    if (CCamera* camera = GetActiveCamera())
        camera->InvalidateMatrices();
}

void CRasterizer::SetTargetViewport(std::uint32_t width, std::uint32_t height)
{
    SetViewportForTarget(SViewport{0, 0, width, height, 0.0f, 1.0f, 0}, GetRenderTarget());
}

// Device loss ---------------------------------------------------------------------------------

bool CRasterizer::HandleLostDevice()
{
    switch (device->TestCooperativeLevel()) {
    case EResult::Ok:
        return true;
    case EResult::DeviceLost:
        SleepMs(10);
        return false;
    case EResult::DeviceNotReset:
        // Direct3D 9 refuses a Reset while default-pool resources are alive, so they must go
        // first. If the Reset fails, the next attempt calls the loss hooks again with no reset
        // hook in between.
        ReleaseDeviceObjects();
        if (device->Reset(*presentParams) != EResult::Ok)
            return false;
        RestoreDeviceObjects();
        return true;
    default:
        return false;
    }
}

void CRasterizer::ReleaseDeviceObjects()
{
    // Bindings are dropped first so that the state cache does not hold on to objects that are
    // about to be released.
    UnbindAll();
    ReleaseDefaultSurfaces();
    for (IEngineManaged* managed : std::initializer_list<IEngineManaged*>{textureManager, fontManager, primitives2D,
                                                                          primitives3D, renderer, dbgDraw})
        if (managed)
            managed->OnDeviceLost();
    OnListedDeviceLost();
}

void CRasterizer::RestoreDeviceObjects()
{
    ReleaseDefaultSurfaces();
    // The default surfaces come back before the reset hooks run, so the managers can rely on them
    // while rebuilding.
    CreateDefaultSurfaces();
    for (IEngineManaged* managed : std::initializer_list<IEngineManaged*>{textureManager, fontManager, primitives2D,
                                                                          primitives3D, renderer, dbgDraw})
        if (managed)
            managed->OnDeviceReset();
    OnListedDeviceReset();
}

bool CRasterizer::ResetDevice(const SDisplayMode& mode, bool fullScreenMode, bool verticalSyncMode)
{
    if (!device || !presentParams)
        return false;
    // A copy, because FillPresentParams overwrites the originals, which are needed to return to
    // the old mode if the device refuses the new one.
    const SPresentParams previous = *presentParams;
    FillPresentParams(mode, fullScreenMode, verticalSyncMode);
    ReleaseDeviceObjects();
    if (device->Reset(*presentParams) == EResult::Ok) {
        RestoreDeviceObjects();
        return true;
    }
    *presentParams = previous;
    if (device->Reset(*presentParams) == EResult::Ok)
        RestoreDeviceObjects();
    // False even when the old mode was brought back, since the requested one was not reached.
    // SetDisplayMode then leaves its own fields untouched.
    return false;
}

bool CRasterizer::SetDisplayMode(const SDisplayMode& mode, bool fullScreenMode, bool verticalSyncMode,
                                 bool resizeWindow)
{
    if (mode == displayMode && fullScreenMode == fullScreen && verticalSyncMode == verticalSync)
        return true;
    if (!ResetDevice(mode, fullScreenMode, verticalSyncMode))
        return false;
    // The window and the stored mode change only after the device has accepted the new mode, so a
    // refusal leaves them describing the old one.
    if (resizeWindow && mainWindow)
        mainWindow->SetMode(mode.width, mode.height, fullScreenMode);
    displayMode = mode;
    screenWidth = mode.width;
    screenHeight = mode.height;
    fullScreen = fullScreenMode;
    verticalSync = verticalSyncMode;
    SetViewport(SViewport{0, 0, mode.width, mode.height, 0.0f, 1.0f, 0});
    return true;
}

// The caller gets a new context, or null when the allocation fails; the rasterizer keeps no
// pointer to it here.
CRasterizerContext* CRasterizer::CreateContext(bool deviceObjects)
{
    return new (std::nothrow) CRasterizerContext(this, deviceObjects);
}

} // namespace Engine
