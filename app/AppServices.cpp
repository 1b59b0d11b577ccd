/*
 * Forwards the application's startup, frame and shutdown calls to the process-wide subsystems, and
 * offers free accessors that reach engine parts through the rasterizer. Subsystem pointers are
 * looked up again at each use and not cached, so a service may come or go between calls; in the
 * service methods a lookup that finds nothing becomes a skipped call, a false result or a null
 * passed on. The service object's own state is its debug passes, used while drawing and released
 * just before the rasterizer is destroyed.
 */
#include "app/AppServices.h"

#include "app/DbgApp.h"
#include "app/DebugPasses.h"
#include "app/MainApp.h"
#include "app/PreloadList.h"
#include "game/rules/LevelInfo.h"
#include "game/session/PlayerProfile.h"
#include "app/ProfilerSteps.h"
#include "audio/AudioManager.h"
#include "audio/SoundFX.h"
#include "core/files/FileSystem.h"
#include "core/input/InputManager.h"
#include "core/memory/MemoryManager.h"
#include "engine/device/DbgDraw.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/resources/FontManager.h"
#include "engine/resources/Model.h"
#include "engine/resources/TextureManager.h"
#include "gui/GUIManager.h"
#include "frontend/FrontEndServices.h"
#include "net/Client.h"
#include "net/NetTransport.h"
#include "net/ServerThread.h"
#include "net/SteamPlatform.h"
#include "platform/steam/SteamApi.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

namespace {

// Takes the block from the memory manager when there is one and from the aligned heap otherwise,
// so crypto code can allocate before the manager exists.
void* CryptoAllocate(std::size_t bytes)
{
    // The manager takes a 32-bit size; without this test a request of 4 GiB + 16 bytes would be
    // cut down to 16.
    if (bytes > UINT32_MAX)
        return nullptr;
    if (CMemoryManager* manager = GetMemoryManager())
        return manager->Alloc(static_cast<std::uint32_t>(bytes), MEMCAT_DEFAULT);
    return AlignedMalloc(bytes);
}

// Picks the allocator by the same test as CryptoAllocate, made at release time. A block has to go
// back where it came from, so the manager must be present at both calls or absent at both.
void CryptoRelease(void* block)
{
    if (CMemoryManager* manager = GetMemoryManager())
        manager->Free(block);
    else
        AlignedFree(block);
}

Engine::CRasterizer* Rasterizer()
{
    return Engine::GetRasterizer();
}

// The process's services: the singletons of every subsystem.
class CProcessServices final : public IAppServices {
public:
    // Sets both hooks together, since a block from one allocator cannot be handed to another's
    // release. It belongs before the first crypto allocation for the same reason.
    void InstallCryptoAllocator() override
    {
        ::SetCryptoAllocator(&CryptoAllocate);
        ::SetCryptoRelease(&CryptoRelease);
    }
    // The leading :: is needed here and in the other forwards that share a name with their target:
    // the plain name would find this method, which would then call itself without end.
    void SetNetworkSimulation(float ping, float loss, std::uint32_t upload) override
    {
        ::SetNetworkSimulation(ping, loss, upload);
    }
    bool InitNetTransport() override { return ::InitNetTransport(); }
    // Translates the startup settings into the device's own and passes on the result of Init. The
    // rasterizer object has to exist already, as it is not created here; without it the answer is
    // false.
    bool InitRasterizer(const SStartupSettings& settings) override
    {
        Engine::CRasterizer* rasterizer = Rasterizer();
        if (!rasterizer)
            return false;
        Engine::SRasterizerSettings device;
        device.window = settings.window;
        device.displayMode = settings.displayMode;
        device.graphics = settings.graphics;
        // The startup flags are numbers and any value but 0 means on, so 2 becomes true as well.
        device.fullScreen = settings.fullScreen != 0;
        device.verticalSync = settings.verticalSync != 0;
        device.finalTextures = settings.finalTextures != 0;
        return rasterizer->Init(device);
    }
    bool CreateAudio(const SAudioSettings& audio) override { return ::CreateAudio(audio); }
    bool CreateInputManager() override { return ::CreateInputManager(); }
    void SetNotifyConnectionEvents(bool notify) override
    {
        if (CInputManager* input = GetInputManager())
            input->SetNotifyConnectionEvents(notify);
    }
    bool CreateGUIManager() override { return ::CreateGUIManager(); }
    // Collects the managers afresh for each phase, because a later phase may find services that an
    // earlier one did not. A missing rasterizer or audio manager does not stop the load; its
    // entries keep their defaults and the list is loaded with what is there.
    bool LoadPreloadPhase(CPreloadList& list, int phase) override
    {
        SPreloadManagers managers;
        if (Engine::CRasterizer* rasterizer = Rasterizer()) {
            managers.textures = rasterizer->GetTextureManager();
            managers.particles = rasterizer->GetParticleSystemManager();
            managers.fonts = rasterizer->GetFontManager();
        }
        if (CAudioManager* audio = ::GetAudioManager())
            managers.sounds = audio->GetSoundFXManager();
        list.SetManagers(managers);
        return list.Load(phase);
    }
    bool CreateLevelInfoManager() override { return ::CreateLevelInfoManager(); }
    // Without a rasterizer the font manager passed here is null.
    bool CreateDebugApp(CMainApp* application) override
    {
        return ::CreateDebugApp(application, FontManager());
    }
    bool CreateDebugOverlay(CMainApp* application) override
    {
        return ::CreateDebugOverlay(application, FontManager());
    }
    // True means only that an input manager was there to take the receiver. RemoveInputReceiver is
    // the matching call.
    bool AddInputReceiver(IInputReceiver* receiver) override
    {
        CInputManager* input = GetInputManager();
        if (input)
            input->AddReceiver(receiver);
        return input != nullptr;
    }
    bool CreatePlayerProfile(CMainApp* application) override
    {
        // The name is asked for only while Steam runs. An empty one is passed as null, so the
        // profile sees a single form of "no name"; the pointer is good only until this method
        // returns.
        const std::string persona = IsSteamRunning() ? Platform::Steam::GetPersonaName() : std::string();
        return ::CreatePlayerProfile(application, persona.empty() ? nullptr : persona.c_str());
    }
    // The front end is installed before the client is returned, so the caller does not get one
    // without it. No pointer is kept here and this interface has no matching destroy call, so the
    // client's lifetime is the caller's to manage.
    CClient* CreateClient(CMainApp* application) override
    {
        auto* client = new CClient(application);
        InstallFrontEnd(*client);
        return client;
    }
    bool StartServerThread(const SServerStartValues& values) override { return ::StartServerThread(values); }
    bool AttachProfiler(std::uint32_t firstPage) override
    {
        return AttachProfilerInput(firstPage);
    }

    void UpdateMemoryManager(float dt) override
    {
        if (CMemoryManager* manager = GetMemoryManager())
            manager->Update(dt);
    }
    void UpdateFileSystem(float dt) override
    {
        if (CFileSystem* files = GetFileSystem())
            files->Update(dt);
    }
    void UpdateProfileStorage(float dt) override
    {
        if (CPlayerProfile* profile = GetPlayerProfile())
            profile->UpdateStorage(dt);
    }
    void UpdateSteam(float dt) override
    {
        if (CSteamPlatform* steam = GetSteamPlatform())
            steam->Update(dt);
    }
    void AdvanceFrame() override
    {
        if (Engine::CRasterizer* rasterizer = Rasterizer())
            rasterizer->AdvanceFrame();
    }
    void UpdateAudio(float dt) override
    {
        if (CAudioManager* audio = ::GetAudioManager())
            audio->Update(dt);
    }
    // Updates the frame statistics and, when there is a model manager, the model fades with the
    // same time step.
    void UpdateFrameStats(float dt) override
    {
        Engine::CRasterizer* rasterizer = Rasterizer();
        if (!rasterizer)
            return;
        rasterizer->GetFrameStats().UpdateStats(dt);
        if (Engine::CModelManager* models = rasterizer->GetModelManager())
            models->UpdateFade(dt);
    }
    void UpdateEngine(float dt) override
    {
        if (Engine::CRasterizer* rasterizer = Rasterizer())
            rasterizer->Update(dt);
    }
    void UpdateGUI(float dt) override
    {
        if (GUI::CGUIManager* gui = GetGUIManager())
            gui->Update(dt);
    }
    void PollServerEvents() override { PollServerThreadEvents(); }

    // The profiled frame opens after the rasterizer's own begin and also runs without a
    // rasterizer, so it stays paired with the close in EndFrame.
    void BeginFrame() override
    {
        if (Engine::CRasterizer* rasterizer = Rasterizer())
            rasterizer->BeginFrame();
        BeginProfiledFrame();
    }
    void UploadEnvironmentConstants() override
    {
        if (Engine::CEnvironmentManager* environment = GetEnvironmentManager())
            environment->UploadShaderConstants();
    }
    void SubmitParticles() override
    {
        if (Engine::CRasterizer* rasterizer = Rasterizer())
            if (Engine::CParticleSystemManager* particles = rasterizer->GetParticleSystemManager())
                particles->SubmitAll();
    }
    void SubmitDecals() override
    {
        if (Engine::CRasterizer* rasterizer = Rasterizer())
            if (Engine::CDecalManager* decals = rasterizer->GetDecalManager())
                decals->SubmitAll();
    }
    void RenderGUI() override
    {
        if (GUI::CGUIManager* gui = GetGUIManager())
            gui->Render();
    }
    void BuildRenderLists() override
    {
        if (Engine::CRenderer* renderer = GetRenderer())
            renderer->BuildRenderLists();
    }
    void RenderFrame() override
    {
        if (Engine::CRenderer* renderer = GetRenderer())
            renderer->RenderFrame();
    }
    // The debug passes get the rasterizer as it is now, null included; the same goes for
    // RenderPrimitives2D.
    void FlushPrimitives3D() override { debugPasses.FlushPrimitives3D(Rasterizer()); }
    void ApplyPostFilters() override
    {
        if (Engine::CRenderer* renderer = GetRenderer())
            renderer->ApplyPostFilters();
    }
    void RenderPrimitives2D() override { debugPasses.RenderPrimitives2D(Rasterizer()); }
    // Closes the profiled frame last, so the rasterizer's end of frame is counted in it while its
    // begin is not.
    void EndFrame() override
    {
        if (Engine::CRasterizer* rasterizer = Rasterizer())
            rasterizer->EndFrame();
        EndProfiledFrame();
    }

    // Tells an initialised rasterizer from one that merely exists, which a null check on the
    // pointer cannot do.
    bool IsRasterizerReady() override
    {
        Engine::CRasterizer* rasterizer = Rasterizer();
        return rasterizer && rasterizer->IsInitialised();
    }
    // False covers both a missing rasterizer and a refused mode.
    bool SetDisplayMode(const SDisplayMode& mode, bool fullScreen, bool verticalSync, bool resizeWindow) override
    {
        Engine::CRasterizer* rasterizer = Rasterizer();
        return rasterizer && rasterizer->SetDisplayMode(mode, fullScreen, verticalSync, resizeWindow);
    }
    // Lets a caller tell a missing GUI from a refused size, as SetGUIResolution answers false to
    // both.
    bool HasGUIManager() override { return GetGUIManager() != nullptr; }
    bool SetGUIResolution(std::uint32_t width, std::uint32_t height) override
    {
        GUI::CGUIManager* gui = GetGUIManager();
        return gui && gui->SetResolution(width, height);
    }
    void AddDisconnectedPad(std::int32_t pad) override
    {
        if (CInputManager* input = GetInputManager())
            input->AddDisconnectedPad(pad);
    }
    void RemoveDisconnectedPad(std::int32_t pad) override
    {
        if (CInputManager* input = GetInputManager())
            input->RemoveDisconnectedPad(pad);
    }

    void StopServerThread() override { ::StopServerThread(); }
    void RemoveInputReceiver(IInputReceiver* receiver) override
    {
        if (CInputManager* input = GetInputManager())
            input->RemoveReceiver(receiver);
    }
    void DestroyPlayerProfile() override { ::DestroyPlayerProfile(); }
    void DestroyLevelInfoManager() override { ::DestroyLevelInfoManager(); }
    void DestroyDebugApp() override { ::DestroyDbgApp(); }
    void DestroyDebugOverlay() override { ::DestroyDebugOverlay(); }
    void DestroyGUIManager() override { ::DestroyGUIManager(); }
    void DestroyInputManager() override { ::DestroyInputManager(); }
    void DestroyAudio() override { ShutdownAudio(); }
    void DestroyRasterizer() override
    {
        // Has to come before the shutdown: the debug passes are released through the rasterizer,
        // which must still exist at this point.
        debugPasses.Release(Rasterizer());
        ShutdownRasterizer();
    }
    void ShutdownNetTransport() override { ::ShutdownNetTransport(); }
    void SuspendServer() override { PostServerSuspend(); }
    void ResumeServer() override { PostServerResume(); }

private:
    CDebugPasses debugPasses;
    // Hands out the font manager as the plain resource interface that the debug application and
    // overlay take; null without a rasterizer.
    static IResourceManager* FontManager()
    {
        Engine::CRasterizer* rasterizer = Rasterizer();
        return rasterizer ? rasterizer->GetFontManager() : nullptr;
    }
};

} // namespace

// Built on the first call, once even if several threads arrive together. It is not deleted, so its
// debug passes are released by DestroyRasterizer and not by a destructor.
IAppServices& GetProcessServices()
{
    // Outlives every static object: the application object shuts down at exit too.
    static IAppServices* services = new CProcessServices();
    return *services;
}

// The pointer is borrowed from the rasterizer, here and in the three accessors below. Fetch it
// again when needed and do not hold it past ShutdownRasterizer.
Engine::CPrimitives2D* GetPrimitives2D()
{
    Engine::CRasterizer* rasterizer = Rasterizer();
    return rasterizer ? rasterizer->GetPrimitives2D() : nullptr;
}

Engine::CPrimitives3D* GetPrimitives3D()
{
    Engine::CRasterizer* rasterizer = Rasterizer();
    return rasterizer ? rasterizer->GetPrimitives3D() : nullptr;
}

// BuildRenderLists, RenderFrame and ApplyPostFilters go through this, so all three do nothing
// while there is no rasterizer.
Engine::CRenderer* GetRenderer()
{
    Engine::CRasterizer* rasterizer = Rasterizer();
    return rasterizer ? rasterizer->GetRenderer() : nullptr;
}

Engine::CEnvironmentManager* GetEnvironmentManager()
{
    Engine::CRasterizer* rasterizer = Rasterizer();
    return rasterizer ? rasterizer->GetEnvironmentManager() : nullptr;
}

// Copies the four volumes unchanged, with no clamping here; the effects volume of the settings
// becomes the sound volume.
bool CreateAudio(const SAudioSettings& audio)
{
    SAudioVolumes volumes;
    volumes.master = audio.masterVolume;
    volumes.music = audio.musicVolume;
    volumes.sound = audio.effectsVolume;
    volumes.video = audio.videoVolume;
    return CreateAudioManager(volumes);
}

void ShutdownAudio()
{
    DestroyAudioManager();
}

// Does not release the debug passes. CProcessServices::DestroyRasterizer does that first, so
// shutdown of the running program should go through it.
void ShutdownRasterizer()
{
    Engine::DestroyRasterizer();
}
