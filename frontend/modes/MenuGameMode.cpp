#include "frontend/modes/MenuGameMode.h"

#include "audio/MusicPlayer.h"
#include "core/StringUtils.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/FontManager.h"
#include "net/Client.h"
#include "net/StartRequests.h"

#include <cstdio>
#include <new>

namespace {

CMenuGameMode::FHalloweenTest halloweenTest = nullptr;

Engine::CFontManager* FontManager()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetFontManager() : nullptr;
}

} // namespace

void CMenuGameMode::SetHalloweenTest(FHalloweenTest test)
{
    halloweenTest = test;
}

bool CMenuGameMode::IsHalloween()
{
    return halloweenTest ? halloweenTest() : IsHalloweenDate();
}

bool CMenuGameMode::IsIpServerMode()
{
    return GetStartRequests().directAddress;
}

std::int32_t CMenuGameMode::SelectedMask() const
{
    return GetClient() ? GetClient()->GetServices().GetProfile().selectedMask : -1;
}

std::int32_t CMenuGameMode::AcquireFont()
{
    Engine::CFontManager* fonts = FontManager();
    return fonts ? fonts->Acquire(kFont) : -1;
}

bool CMenuGameMode::Load()
{
    Shutdown();
    bool loaded = IGameMode::Load();
    if (loaded) {
        // A backdrop: without its file the menus still work.
        scene.reset(new (std::nothrow) CScene());
        if (scene) {
            const char* file = IsHalloween() ? kHalloweenScene : kScene;
            // A refused file reads as an empty scene: that is no backdrop either.
            sceneLoaded = scene->LoadSceneFile(file) &&
                          (!scene->GetLights().empty() || !scene->GetModels().empty() ||
                           !scene->GetParticles().empty() || scene->HasSun());
            if (!sceneLoaded)
                std::fprintf(stderr, "The menu scene %s could not be read; the menu has no backdrop\n", file);
            scene->SetCameraSway(true);
        }
    }
    if (loaded) {
        font = AcquireFont();
        loaded = font != -1;
    }
    // The music is opened and started in Init, on the main thread.
    static constexpr std::int32_t kFirstStates[] = {STATE_MAIN_MENU, STATE_STORY_NEW_GAME, STATE_DEATH_MATCH_MENU,
                                                   STATE_CUSTOMIZE_PLAYER, STATE_CREDITS, STATE_MAIN_VEVE,
                                                   STATE_LIBRARY};
    for (std::int32_t id : kFirstStates) {
        if (!loaded)
            break;
        loaded = CreateState(id);
    }
    if (loaded)
        loaded = CreateState(STATE_OPTIONS);
    AttachHead(SelectedMask());
    return loaded;
}

bool CMenuGameMode::Init()
{
    const bool ready = IGameMode::Init();
    if (!ready)
        return false;
    if (CMusicPlayer* music = GetClient() ? GetClient()->GetMusicPlayer() : nullptr) {
        music->Play(0, kMusic);
        music->PlayExtra(kAmbience, 1.0f);
        music->SwitchTo(0, 0.0f, true);
        music->FadeInExtra();
    }
    if (scene && sceneLoaded)
        return scene->Activate();
    return ready;
}

void CMenuGameMode::AttachHead(std::int32_t mask)
{
    if (mask == headMask || mask < 0 || mask >= GetMaskCount())
        return;
    headMask = mask;
}

bool CMenuGameMode::HandlePendingJoin()
{
    SStartRequests& requests = GetStartRequests();
    IGameModeState* multiplayer = GetState(STATE_DEATH_MATCH_MENU);
    const bool hasScreen = multiplayer && multiplayer->GetStateId() == STATE_DEATH_MATCH_MENU;
    bool joined = false;
    if (requests.connect.pending) {
        if (hasScreen) {
            ChangeState(STATE_MAIN_MENU);
            ChangeState(STATE_DEATH_MATCH_MENU);
            if (GetClient())
                GetClient()->Connect(requests.connect.address, requests.connect.local, false, IsIpServerMode());
            joined = true;
        }
    } else if (requests.lobbyJoin.pending && hasScreen) {
        ChangeState(STATE_MAIN_MENU);
        ChangeState(STATE_DEATH_MATCH_MENU);
        joined = true;
    }
    requests.connect.pending = false;
    requests.lobbyJoin.pending = false;
    return joined;
}

void CMenuGameMode::Update(float dt)
{
    UpdateStates(dt);
    if (scene && sceneLoaded)
        scene->Update(dt);
    const std::int32_t selected = SelectedMask();
    if (selected != headMask)
        AttachHead(selected);
    if (phase == kPhaseStarting) {
        // Every return to the menus reads the save file again.
        if (GetClient())
            GetClient()->GetServices().RequestProfileLoad();
        phase = kPhaseWaitingForProfile;
    } else if (phase == kPhaseWaitingForProfile) {
        if (GetClient() && !GetClient()->GetServices().IsProfileLoadDone())
            return;
        if (!HandlePendingJoin()) {
            ChangeState(STATE_MAIN_MENU);
            const std::int32_t first = GetClient() ? GetClient()->GetFirstMenuState() : STATE_MAIN_MENU;
            if (first != STATE_MAIN_MENU)
                ChangeState(first);
        }
        phase = kPhaseRunning;
    } else {
        HandlePendingJoin();
    }
}

void CMenuGameMode::Interpolate(float dt, float alpha)
{
    IGameMode::Interpolate(dt, alpha);
    if (scene && sceneLoaded)
        scene->Interpolate(dt, alpha);
}

void CMenuGameMode::Render()
{
    IGameMode::Render();
    if (scene && sceneLoaded)
        scene->SubmitAll();
}

void CMenuGameMode::OnText(const char16_t* line)
{
    if (IGameModeState* state = GetCurrentState())
        state->OnText(line);
}

void CMenuGameMode::Shutdown()
{
    if (CMusicPlayer* music = GetClient() ? GetClient()->GetMusicPlayer() : nullptr) {
        music->Stop(0);
        music->StopExtra();
    }
    if (font != -1) {
        if (Engine::CFontManager* fonts = FontManager())
            fonts->Release(font);
        font = -1;
    }
    scene.reset();
    sceneLoaded = false;
    headMask = -1;
    IGameMode::Shutdown();
}
