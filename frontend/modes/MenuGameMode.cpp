/*
 * Runs the main menu. Load builds the backdrop, font, screens and character, Init starts the music
 * and activates the scene, and Update steps a small phase machine. That machine requests the
 * profile, waits for it, then serves a pending join or opens the first screen, and afterwards
 * keeps polling for joins. The character's head follows the mask selected in the profile, which
 * Update compares with headMask. Shutdown takes this apart again and also runs at the start of
 * Load and from the destructor.
 */
#include "frontend/modes/MenuGameMode.h"

#include "anim/AnimGraphInstance.h"
#include "anim/AnimGraphManager.h"
#include "audio/MusicPlayer.h"
#include "core/StringUtils.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/FontManager.h"
#include "engine/resources/Model.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "frontend/screens/DeathMatchMenu.h"
#include "game/rules/GameInfo.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "net/StartRequests.h"

#include <cstdio>
#include <new>

namespace {

// One value for the whole process, as the setter is static. A test that sets it has to put null
// back, or later loads use it too.
CMenuGameMode::FHalloweenTest halloweenTest = nullptr;

// Null while there is no rasterizer, so callers check it before they acquire or release a font.
Engine::CFontManager* FontManager()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetFontManager() : nullptr;
}

} // namespace

CMenuGameMode::CMenuGameMode(CClient* client) : IGameMode(client) {}

// The qualified call names this class's own Shutdown, since virtual dispatch no longer reaches a
// derived class from here. Cleanup added in an override has to run from that class's destructor.
CMenuGameMode::~CMenuGameMode() { CMenuGameMode::Shutdown(); }

void CMenuGameMode::SetHalloweenTest(FHalloweenTest test)
{
    halloweenTest = test;
}

// Load asks this when it picks the scene file, so a test function has to be set before Load to
// change the backdrop.
bool CMenuGameMode::IsHalloween()
{
    return halloweenTest ? halloweenTest() : IsHalloweenDate();
}

bool CMenuGameMode::IsIpServerMode()
{
    return GetStartRequests().directAddress;
}

// Without a client this is -1, the value headMask has while no mask was applied, so Update then
// finds nothing to change.
std::int32_t CMenuGameMode::SelectedMask() const
{
    return GetClient() ? GetClient()->GetServices().GetProfile().selectedMask : -1;
}

// Null when the client or its world is absent. GetMaskCount then gives 0 and AttachHead refuses
// every index.
const CGameInfo* CMenuGameMode::GetGameInfo() const
{
    CClientWorld* world = GetClient() ? GetClient()->GetClientWorld() : nullptr;
    return world ? world->GetArchetypeManager().GetGameInfo() : nullptr;
}

std::int32_t CMenuGameMode::GetMaskCount() const
{
    const CGameInfo* info = GetGameInfo();
    return info ? static_cast<std::int32_t>(info->GetMaskTable().size()) : 0;
}

std::string CMenuGameMode::GetMaskModel(std::int32_t mask) const
{
    const CGameInfo* info = GetGameInfo();
    const SMaskInfo* def = info ? info->GetMaskDef(mask) : nullptr;
    return def ? def->model : std::string();
}

// The font is required, unlike the backdrop and the character: -1 makes Load fail.
std::int32_t CMenuGameMode::AcquireFont()
{
    Engine::CFontManager* fonts = FontManager();
    return fonts ? fonts->Acquire(kFont) : -1;
}

bool CMenuGameMode::Load()
{
    // Gives back the font, graph and models of an earlier Load before their members are
    // overwritten.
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
    // The screens are created in this order up to the first failure, and the options screen
    // follows only when these seven exist.
    for (std::int32_t id : kFirstStates) {
        if (!loaded)
            break;
        loaded = CreateState(id);
    }
    if (loaded)
        loaded = CreateState(STATE_OPTIONS);
    // Without its character the menus still work.
    CreateCharacter();
    // Update would attach the head too, but only at its first step; here it is in place before
    // that.
    if (character)
        AttachHead(SelectedMask());
    return loaded;
}

// Runs after the scene is loaded, because the placement comes from a dummy in it. A missing
// rasterizer, model manager or model ends the work early, while a missing dummy or graph skips
// only its own step.
void CMenuGameMode::CreateCharacter()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CModelManager* models = rasterizer ? rasterizer->GetModelManager() : nullptr;
    if (!models)
        return;
    character.reset(models->CreateModelWrapperByName(kCharacter, 0));
    if (!character)
        return;
    CTransform dummy;
    if (scene && scene->GetDummyTransform(kCharacterDummy, dummy)) {
        // The whole transform goes first and the position replaces part of it; the other way round
        // the dummy's own height would win. A dummy at height 3.0 puts the character at 3.0 - 1.1
        // = 1.9.
        character->SetTransformImmediate(dummy);
        character->SetScaleImmediate(CVector3(kCharacterScale, kCharacterScale, kCharacterScale));
        character->SetPositionImmediate(dummy.position - CVector3(0.0f, kCharacterLowering, 0.0f));
    }
    Anim::CAnimGraphManager* graphs = rasterizer->GetAnimGraphManager();
    // The graph gets this mode as its info provider and, below, as a listener, so it must be
    // destroyed before the mode is.
    graph = graphs ? graphs->CreateGraphHandle(kCharacterGraph, this) : nullptr;
    if (graph) {
        graph->SetModel(character.get());
        graph->SetLayerState(0, kCharacterState);
        graph->AddEventListener(this, Anim::ANIM_CHANNEL_GRAPHICS);
    }
}

void CMenuGameMode::OnAnimEvent(const Anim::SAnimEvent& event)
{
    if (event.type != Anim::ANIM_EVENT_PARTICLE_INSTANCE || !character)
        return;
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CParticleSystemManager* particles = rasterizer ? rasterizer->GetParticleSystemManager() : nullptr;
    if (!particles)
        return;
    // A bone the model lacks gives a negative index. The effect then starts at the character's own
    // place instead of being dropped.
    const std::int32_t bone = character->FindBone(event.params2);
    const CTransform at = bone >= 0 ? character->GetBoneTransform(bone)
                                       : character->GetNode()->GetWorldTransform();
    if (particles->SpawnParticleSystemByName(event.params, 0, at.position, CVector3(1.0f, 1.0f, 1.0f), at.rotation,
                                             CColor(1.0f, 1.0f, 1.0f, 1.0f), -1.0f))
        ++effects;
}

// Missing music is skipped and so is a scene that did not load, but a loaded scene that refuses to
// activate makes Init fail.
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

// Leaves headMask alone; AttachHead and Shutdown set it afterwards.
void CMenuGameMode::DeleteHead()
{
    // A child left on the bone would still be drawn with the character.
    if (head && character && headAttached)
        character->DetachChild(head.get());
    head.reset();
    headAttached = false;
}

// A repeated or out-of-range mask returns before the old head is touched. With a table of 5, masks
// 0 to 4 pass, while 5 and -1 keep the current head.
void CMenuGameMode::AttachHead(std::int32_t mask)
{
    if (mask == headMask || mask < 0 || mask >= GetMaskCount())
        return;
    DeleteHead();
    const std::string model = GetMaskModel(mask);
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CModelManager* models = rasterizer ? rasterizer->GetModelManager() : nullptr;
    if (models && !model.empty())
        head.reset(models->CreateModelWrapperByName(model.c_str(), 0));
    // Recorded even when no model came of it. Otherwise Update would see a difference at every
    // step and try the same load again.
    headMask = mask;
    if (head && character) {
        character->AttachToBone(kHeadBone, head.get());
        // Whether the bone exists decides who draws the head: the character, or Render by itself.
        // DeleteHead uses the same flag to know if there is a child to detach. On the bone the
        // head gets scale 1 / 2.0 = 0.5, which the character's 2.0 brings back to 1.
        headAttached = character->FindBone(kHeadBone) >= 0;
        // The masks are made at their size in the world; the bone carries
        // the character's own scale. Set after the attachment, which puts
        // the child's placement back to none.
        if (headAttached)
            head->SetScaleImmediate(CVector3(1.0f, 1.0f, 1.0f) / kCharacterScale);
    }
}

// A connect goes before a lobby join; when both are pending, the lobby join is dropped with it.
bool CMenuGameMode::HandlePendingJoin()
{
    SStartRequests& requests = GetStartRequests();
    IGameModeState* multiplayer = GetState(STATE_DEATH_MATCH_MENU);
    // The id decides whether a join can be served, the class only whether the panel and lobby
    // calls can be made.
    const bool hasScreen = multiplayer && multiplayer->GetStateId() == STATE_DEATH_MATCH_MENU;
    bool joined = false;
    auto* screen = dynamic_cast<CDeathMatchMenuState*>(multiplayer);
    if (requests.connect.pending) {
        if (hasScreen) {
            ChangeState(STATE_MAIN_MENU);
            ChangeState(STATE_DEATH_MATCH_MENU);
            if (screen)
                screen->ShowPanels();
            if (GetClient())
                GetClient()->Connect(requests.connect.address, requests.connect.local, false, IsIpServerMode());
            joined = true;
        }
    } else if (requests.lobbyJoin.pending && hasScreen) {
        ChangeState(STATE_MAIN_MENU);
        ChangeState(STATE_DEATH_MATCH_MENU);
        if (screen) {
            screen->ShowPanels();
            SLobbyConnectInfo entry;
            entry.lobby = requests.lobbyJoin.lobby;
            screen->JoinLobby(entry);
        }
        joined = true;
    }
    // Cleared even when the screen was missing, so the running phase does not repeat the same
    // request at every update.
    requests.connect.pending = false;
    requests.lobbyJoin.pending = false;
    return joined;
}

// The phase logic comes last, so the screens, scene and models keep moving while the profile
// loads.
void CMenuGameMode::Update(float dt)
{
    UpdateStates(dt);
    if (scene && sceneLoaded)
        scene->Update(dt);
    if (character)
        character->Flush();
    if (head)
        head->Flush();
    const std::int32_t selected = SelectedMask();
    if (selected != headMask)
        AttachHead(selected);
    if (phase == kPhaseStarting) {
        // Every return to the menus reads the save file again.
        if (GetClient())
            GetClient()->GetServices().RequestProfileLoad();
        phase = kPhaseWaitingForProfile;
    } else if (phase == kPhaseWaitingForProfile) {
        // Returning keeps the phase, so the check repeats at the next step. Without a client there
        // is nothing to wait for.
        if (GetClient() && !GetClient()->GetServices().IsProfileLoadDone())
            return;
        // A served join has already opened its screen, and changing to the main menu here would
        // replace it.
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
    // The graph poses the character after its wrapper placed it.
    if (character)
        character->Interpolate(dt, alpha);
    if (head)
        head->Interpolate(dt, alpha);
    if (graph)
        graph->Update(dt, 0.0f);
}

void CMenuGameMode::Render()
{
    IGameMode::Render();
    if (scene && sceneLoaded)
        scene->SubmitAll();
    // A head on the bone goes with the character's children.
    if (character)
        character->Submit();
    if (head && !headAttached)
        head->Submit();
}

void CMenuGameMode::OnText(const char16_t* line)
{
    if (IGameModeState* state = GetCurrentState())
        state->OnText(line);
}

void CMenuGameMode::Shutdown()
{
    // The graph poses the character: it goes first.
    if (graph) {
        // The listener goes before Destroy, which deletes the handle; after that the pointer must
        // not be used.
        graph->RemoveEventListener(this);
        graph->Destroy();
        graph = nullptr;
    }
    // Comes before the character is released, since detaching the head needs both models.
    DeleteHead();
    character.reset();
    effects = 0;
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
