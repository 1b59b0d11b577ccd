/*
 * Runs the client's side of a level: it owns the entities, physics, cameras, dungeon, HUD and
 * dialogs and passes server data and time steps to them. InitClientWorld builds the parts in
 * stages and Clear takes them down, while Reset empties them between games. Snapshots enter
 * through ApplyServerState and ApplyWorldState, commands through ProcessOnlineCommand and headers
 * through ApplyWorldHeader. While a level loads, snapshots and commands are dropped, but the
 * newest header is kept and applied when loading ends. Update then advances the fixed step,
 * Interpolate prepares the frame between steps and Render draws it, with shorter variants for the
 * run map.
 */
#include "game/world/ClientWorld.h"

#include "core/DbgDraw.h"
#include "core/TextTable.h"
#include "core/math/MathUtils.h"
#include "core/math/Sphere.h"
#include "core/math/Vector2.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/RecordIo.h"
#include "game/components/ClientComponentDefs.h"
#include "game/dungeon/ClientRandomDungeon.h"
#include "game/presentation/OffScreenArrow.h"
#include "game/presentation/ScreenCanvas.h"
#include "game/rules/ClientMatchManager.h"
#include "game/rules/QuestManagerClient.h"
#include "game/session/VectorPacking.h"
#include "game/world/ClientEntity.h"
#include "game/world/DebrisManager.h"
#include "gui/Control.h"
#include "gui/GUIManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The LOGIC_BUTTON kinds the run map's controls send.
constexpr std::int32_t kLogicButtonMap = 3;
constexpr std::int32_t kLogicButtonGoToMapNode = 4;
constexpr std::int32_t kLogicButtonChallengeOption = 6;
constexpr std::int32_t kLogicButtonChallengeResultOk = 7;
// Means that no map node is set; OnGUIEvent sends nothing for it.
constexpr std::uint32_t kNoNode = 255;

} // namespace

// A null resources makes the archetype manager use the world's own metaManager. The client and
// services are held as plain pointers and are not owned.
CClientWorld::CClientWorld(IClientWorldClient* client, IClientWorldServices* services, IMetaManager* resources)
    : client(client), services(services), externalMeta(resources),
      archetypeManager(resources ? resources : &metaManager, &physicWorld, this, &CreateClientComponentDef)
{
}

// Sets neither client nor services, so code that reaches for them has to check for null first. The
// parameter hides the member of the same name, and there is no fallback to the world's own manager
// here.
CClientWorld::CClientWorld(IMetaManager* metaManager, FComponentDefFallback fallback)
    : externalMeta(metaManager), archetypeManager(metaManager, &physicWorld, this, fallback)
{
}

CClientWorld::~CClientWorld()
{
    // Clear unregisters the world from services, so services must outlive the world.
    Clear();
}

// Each stage runs only if the ones before it succeeded, so the first failure skips the rest and
// gives false. What was already built stays until the next Clear, which this method also calls
// first, so it can be called again.
bool CClientWorld::InitClientWorld()
{
    Clear();
    initialised = physicWorld.CreateWorld();
    if (initialised) {
        debrisManager = std::make_unique<CDebrisManager>(&physicWorld);
        gameCamera = std::make_unique<CGameCamera>(this);
        // With a rasterizer, failing to get an engine camera stops the start-up; without one,
        // AcquireCamera accepts the failure.
        initialised = AcquireCamera(*gameCamera);
    }
    if (initialised) {
        freeCamera = std::make_unique<CFreeCamera>();
        initialised = AcquireCamera(*freeCamera);
    }
    initialised = initialised && archetypeManager.LoadArchetypes();
    initialised = initialised && CDropDefsOwner::Load(&archetypeManager);
    initialised = initialised && entityManager.Init();
    if (initialised) {
        questManager = std::make_unique<CQuestManagerClient>(&archetypeManager, this);
        initialised = questManager->Init();
    }
    if (initialised) {
        matchManager = std::make_unique<CClientMatchManager>(this);
        initialised = matchManager->Init();
    }
    if (initialised) {
        minimap = std::make_unique<CMinimapManager>(this);
        initialised = minimap->LoadTextures();
    }
    if (initialised) {
        // Without fonts or layouts (a headless world) the messages still run
        // their timers and draw nothing: the world starts all the same.
        hudMessages = std::make_unique<CHUDMessageManager>(this);
        hudMessages->Init(archetypeManager.GetGameInfo());
    }
    if (initialised) {
        // Without a GUI manager (a headless world) the dialog has no
        // controls: it still opens and closes, and draws nothing.
        endGameDialog = std::make_unique<CEndGameDialog>();
        // Services and the popup's layout file are required even in a headless world; only the
        // opening is skipped without a GUI manager. The popup is opened once to prove that it
        // loads, then closed again at once.
        initialised = services && services->HasGUIFile(kEndLevelPopupPath) &&
                      (!GetGUIManager() || endGameDialog->OpenEndLevelPopup());
        if (initialised)
            endGameDialog->Close();
    }
    if (initialised) {
        // The light factor found at start-up is the base that Update multiplies by the time scale,
        // so it is read once here and never from an already dimmed value.
        lightBase = services ? services->GetLightFactor() : 1.0f;
        // The flag prevents a second registration and tells Clear whether there is one to remove.
        if (services && !guiListenerRegistered) {
            services->AddGUIListener(this);
            guiListenerRegistered = true;
        }
        if (services && !inputReceiverRegistered) {
            services->AddInputReceiver(this);
            inputReceiverRegistered = true;
        }
        initialised = archetypeManager.PreloadArchetypes();
    }
    if (initialised) {
        announcer = services ? services->LoadGUI(kAnnouncerPath) : nullptr;
        initialised = announcer != nullptr;
    }
    if (initialised) {
        // Services needs no check here: the announcer can only have loaded if services is set.
        rogueLikeAnnouncer = services->LoadGUI(kAnnouncerRogueLikePath);
        initialised = rogueLikeAnnouncer != nullptr;
    }
    return initialised;
}

// A smaller start than InitClientWorld: physics, debris and entities only. It does not clear
// first, keeps an existing debris manager and leaves the initialised flag alone.
bool CClientWorld::Init()
{
    if (!physicWorld.CreateWorld())
        return false;
    if (!debrisManager)
        debrisManager = std::make_unique<CDebrisManager>(&physicWorld);
    return entityManager.Init();
}

// Tears down in dependency order and can run on a world that was never or only partly started,
// since the optional parts are checked before use.
void CClientWorld::Clear()
{
    // Goes first because it may apply a waiting header, which needs the match and quest managers
    // that are released further down.
    DestroyRandomDungeon();
    rogueLikeAnnouncer.reset();
    announcer.reset();
    dungeonMasterClient.reset();
    archetypeManager.ReleasePreloadedArchetypes();
    // The world stops receiving input and GUI events before the dialog that those events are
    // forwarded to is destroyed.
    if (inputReceiverRegistered && services)
        services->RemoveInputReceiver(this);
    if (guiListenerRegistered && services)
        services->RemoveGUIListener(this);
    inputReceiverRegistered = false;
    guiListenerRegistered = false;
    endGameDialog.reset();
    // The entities' components may still reach the match and quest managers.
    entityManager.DestroyEntities(-1, false);
    matchManager.reset();
    questManager.reset();
    entityManager.Clear();
    CDropDefsOwner::Unload();
    archetypeManager.Clear();
    freeCamera.reset();
    gameCamera.reset();
    // The debris manager was given a pointer to the physics world, so it is shut down and released
    // before that world is destroyed.
    if (debrisManager)
        debrisManager->Shutdown();
    debrisManager.reset();
    physicWorld.DestroyWorld();
    minimap.reset();
    if (hudMessages)
        hudMessages->ReleaseGUIs();
    hudMessages.reset();
    freeCameraActive = false;
    localEntityId = kNoEntity;
    focusEntityId = kNoEntity;
    playerData.clear();
    initialised = false;
}

// Empties the world for another game but, unlike Clear, keeps the managers, GUIs, cameras and
// registrations, so InitClientWorld need not run again.
void CClientWorld::Reset()
{
    playerData.clear();
    focusEntityId = kNoEntity;
    localEntityId = kNoEntity;
    DestroyRandomDungeon();
    entityManager.DestroyEntities(-1, false);
    if (gameCamera)
        gameCamera->ResetTarget();
    if (questManager)
        questManager->Clear();
    if (matchManager)
        matchManager->Clear();
    if (debrisManager)
        debrisManager->DeleteTimedDebris();
    if (dungeonMasterClient)
        dungeonMasterClient->Clear();
    if (minimap)
        minimap->Clear();
    if (hudMessages)
        hudMessages->ClearMessages();
    if (endGameDialog)
        endGameDialog->Close();
    for (IClientWorldGUI* gui : {announcer.get(), rogueLikeAnnouncer.get()}) {
        // Only a GUI that says it is an announcer is cleared, the same test ShowAnnouncement makes
        // before it announces.
        if (gui && gui->IsAnnouncer())
            gui->Clear();
    }
}

// Ends the level without taking down the world: the dungeon, run map screen and entities go, while
// the physics world, managers and loaded archetypes stay.
void CClientWorld::Shutdown()
{
    if (endGameDialog)
        endGameDialog->Close();
    DestroyRandomDungeon();
    dungeonMasterClient.reset();
    if (minimap)
        minimap->Clear();
    ResetEntities(false, false);
    SetDialogState(0);
}

// An id of -1 spares no entity. The focus is forgotten even when the local player is kept, so the
// camera and listener have no focus entity until the next ApplyWorldState names one.
void CClientWorld::ResetEntities(bool keepLocalPlayer, bool keepClientOnly)
{
    entityManager.DestroyEntities(keepLocalPlayer ? static_cast<std::int32_t>(localEntityId) : -1, keepClientOnly);
    if (gameCamera)
        gameCamera->ResetTarget();
    if (!keepLocalPlayer)
        localEntityId = kNoEntity;
    focusEntityId = kNoEntity;
}

void CClientWorld::ClearMinimapMarkers()
{
    if (minimap)
        minimap->ReleaseMarkerTextures();
}

// Runs one fixed step. Entities and match rules go first, then physics and debris, then cameras,
// dungeon and interface. The pause flag holds back only the dungeon here; the rest runs on.
void CClientWorld::Update(float dt)
{
    if (CClientEntity* local = GetLocalPlayerEntityAnyState()) {
        if (minimap)
            minimap->SetPlayerPosition(local->GetPosition());
    }
    // The dungeon's view point and the sound listener follow the focus entity, which the server
    // names and which can differ from the local player. If it can't be found, both stay where they
    // were.
    if (CClientEntity* focus = entityManager.GetEntityById(focusEntityId).Get()) {
        if (randomDungeon)
            randomDungeon->SetViewPoint(focus->GetPosition());
        const CVector3 offset = gameCamera ? gameCamera->GetListenerOffset()
                                           : CVector3(CGameCamera::kListenerX, CGameCamera::kListenerY,
                                                      CGameCamera::kListenerZ);
        if (services)
            services->SetListenerPosition(focus->GetPosition() + offset);
    }
    if (minimap)
        minimap->Update(dt);
    entityManager.Update(dt);
    if (matchManager)
        matchManager->Update(dt);
    // The step moves debris and contacts; the entities keep what snapshots and
    // prediction gave them.
    entityManager.SaveStates(kNoEntity);
    if (physicWorld.IsReady())
        physicWorld.Step(dt, true, false, kNoEntity);
    if (debrisManager)
        debrisManager->Update(dt);
    // Must follow the physics step and the debris update and pair with the SaveStates above;
    // without it the step would overwrite the positions set by snapshots and prediction.
    entityManager.RestoreStates(kNoEntity);
    if (freeCameraActive && freeCamera)
        freeCamera->Update(dt);
    if (gameCamera)
        gameCamera->Update(dt);
    if (randomDungeon && !paused)
        randomDungeon->Update(dt);
    if (questManager)
        questManager->Update(dt);
    if (hudMessages)
        hudMessages->Update(dt);
    if (endGameDialog)
        endGameDialog->Update(dt);
    for (IClientWorldGUI* gui : {announcer.get(), rogueLikeAnnouncer.get()}) {
        if (gui)
            gui->Update(dt);
    }
    // Moves the time scale towards its target at a fixed rate. The min and max stop it at the
    // target: with 0.02 left to go and a step worth 0.05 it lands exactly on the target instead of
    // swinging around it.
    const int direction = CompareFloats(targetTimeScale, timeScale, GetEpsilon());
    if (direction < 0)
        timeScale = std::max(targetTimeScale, timeScale - kTimeScaleRate * dt);
    else if (direction > 0)
        timeScale = std::min(targetTimeScale, timeScale + kTimeScaleRate * dt);
    if (services) {
        services->SetEnvironmentTimeScale(timeScale);
        // The light dims along with slow motion: a base of 0.8 at a time scale of 0.5 gives 0.4.
        services->SetLightFactor(lightBase * timeScale);
    }
    // ApplyHeaderNow only raises this flag, so several headers between two updates give one
    // announcement, with the latest count.
    if (livesAnnouncementPending) {
        AnnounceLives();
        livesAnnouncementPending = false;
    }
}

void CClientWorld::AnnounceLives()
{
    auto text = [this](const char* key) {
        // Without services the key itself is shown, widened character by character, which works
        // because the keys are plain ASCII.
        return services ? services->GetLocalisedText(key) : std::u16string(key, key + std::char_traits<char>::length(key));
    };
    std::u16string message;
    CColor colour(1.0f, 1.0f, 1.0f, 1.0f);
    // Zero lives gives a red message in two lines, exactly one life has its own text, and higher
    // counts are formatted into the plural text.
    if (lives <= 0) {
        message = text("TEXT_ANNOUNCE_NO_LIFES_PART_1") + u"\n" + text("TEXT_ANNOUNCE_NO_LIFES_PART_2");
        colour = CColor(1.0f, 0.0f, 0.0f, 1.0f);
    } else {
        message = FormatNumberText(text(lives == 1 ? "TEXT_ANNOUNCE_ONE_LIFE" : "TEXT_ANNOUNCE_LIFES"), lives);
    }
    // The buffer of the announcement holds 127 characters and the terminator.
    if (message.size() > kAnnouncementUnits - 1)
        message.resize(kAnnouncementUnits - 1);
    ShowAnnouncement(message, colour);
}

// The run map has no running level, so only the match rules, the map screen and the HUD messages
// advance; entities, physics and cameras stand still.
void CClientWorld::UpdateRunMap(float dt)
{
    if (matchManager)
        matchManager->Update(dt);
    if (dungeonMasterClient)
        dungeonMasterClient->Update(dt);
    if (hudMessages)
        hudMessages->Update(dt);
}

// Prepares a drawn frame, with alpha as the position between two fixed steps. Both cameras are
// brought up to date here, whichever is active; Render chooses the one to apply.
void CClientWorld::Interpolate(float dt, float alpha)
{
    entityManager.UpdateVisuals(dt, alpha);
    if (minimap)
        minimap->Interpolate(dt, alpha);
    if (matchManager)
        matchManager->Layout(dt, alpha);
    if (debrisManager)
        debrisManager->Interpolate(dt, alpha);
    if (gameCamera)
        gameCamera->UpdateEngineCamera(dt, alpha);
    if (freeCamera)
        freeCamera->UpdateEngineCamera(dt, alpha);
    if (questManager)
        questManager->Interpolate(dt, alpha);
    if (endGameDialog)
        endGameDialog->Interpolate(dt, alpha);
    for (IClientWorldGUI* gui : {announcer.get(), rogueLikeAnnouncer.get()}) {
        if (gui)
            gui->Interpolate(dt, alpha);
    }
    if (randomDungeon)
        randomDungeon->UpdateView(dt, alpha);
    if (hudMessages)
        hudMessages->Interpolate(dt, alpha);
}

void CClientWorld::InterpolateRunMap(float dt, float alpha)
{
    if (matchManager)
        matchManager->Layout(dt, alpha);
    if (dungeonMasterClient)
        dungeonMasterClient->Interpolate(dt, alpha);
    if (hudMessages)
        hudMessages->Interpolate(dt, alpha);
}

// Applies the camera before anything is drawn, then goes from the world to the interface. The
// rogue-like flag is read once, so all parts of a frame agree on it.
void CClientWorld::Render()
{
    if (freeCameraActive && freeCamera)
        freeCamera->Apply();
    else if (gameCamera)
        gameCamera->Apply();
    const bool rogueLike = IsRogueLike();
    // The Hide calls are made each frame with the flag as their argument, so the elements can come
    // back when the mode ends.
    if (matchManager)
        matchManager->HideRows(rogueLike);
    if (hudMessages)
        hudMessages->Render(rogueLike);
    entityManager.RenderAll(rogueLike);
    if (matchManager)
        matchManager->HideTimer(rogueLike);
    if (CClientEntity* local = GetLocalPlayerEntity())
        local->RenderLocalPlayer(rogueLike);
    if (debrisManager)
        debrisManager->Render();
    IDbgDraw* draw = services ? services->GetDebugDraw() : nullptr;
    // The dungeon's and the physics world's debug views, each only while its switch is on.
    DrawDungeonDebug(draw);
    DrawPhysicsDebug();
    if (minimap && !rogueLike)
        minimap->Render();
    if (matchManager)
        matchManager->HideHUD(rogueLike);
    if (questManager)
        questManager->Render(rogueLike);
    if (endGameDialog)
        endGameDialog->Render();
    // Both announcers are updated and interpolated, but only the one for the current mode is
    // drawn.
    if (IClientWorldGUI* gui = rogueLike ? rogueLikeAnnouncer.get() : announcer.get())
        gui->Render();
    CClientEntity* local = GetLocalPlayerEntityAnyState();
    if (draw && gameCamera && gameCamera->IsDrawDebugOn() && local) {
        const CVector3 offset = gameCamera->GetListenerOffset();
        const CVector3 p = local->GetPosition() + offset;
        const CColor yellow(1.0f, 1.0f, 0.0f, 1.0f);
        draw->DrawWireSphere(p, 0.3f, yellow);
        // Drops a line from the listener to height 0, which shows where it stands over the ground
        // plane.
        draw->DrawLine(p, CVector3(p.x, 0.0f, p.z), CColor(1.0f, 1.0f, 1.0f, 1.0f));
        draw->DrawText(CVector2(30.0f, 400.0f), 1.0f, yellow, 0, "Listener: X: %.1f   Y: %.1f   Z: %.1f",
                       static_cast<double>(offset.x), static_cast<double>(offset.y), static_cast<double>(offset.z));
    }
}

void CClientWorld::RenderRunMap()
{
    if (dungeonMasterClient)
        dungeonMasterClient->Render();
    if (hudMessages)
        hudMessages->Render(false);
    if (matchManager) {
        matchManager->HideHUD(false);
        matchManager->HideTimer(false);
    }
}

void CClientWorld::DrawPhysicsDebug()
{
    if (physicWorld.IsReady())
        physicWorld.DebugDraw(services ? services->GetDebugDraw() : nullptr);
}

// Puts the local player at the server's state, the starting point for replaying inputs. The id is
// set first, so later lookups of the local player already use it, and the position is kept as the
// fallback for GetLocalPlayerPosition.
void CClientWorld::ApplyServerState(const CSnapshot& snapshot)
{
    if (IsLevelLoading())
        return;
    localEntityId = snapshot.GetHeader().entityId;
    lastServerPosition = UnpackVector3Short(snapshot.GetEntityStates().position);
    entityManager.ApplyLocalPlayerState(snapshot);
    if (minimap)
        minimap->MarkDirty();
}

// Applies what the server says about the whole world: focus, match, player data and entities.
// Dropped while a level loads.
void CClientWorld::ApplyWorldState(const CSnapshot& snapshot, std::uint32_t latencyMs)
{
    if (IsLevelLoading())
        return;
    focusEntityId = snapshot.GetHeader().focusEntityId;
    if (gameCamera)
        gameCamera->SetTargetId(focusEntityId);
    if (matchManager)
        matchManager->ApplySnapshot(snapshot);
    if (dungeonMasterClient)
        dungeonMasterClient->ApplyPlayerData(snapshot);
    // Rebuilt from nothing each time, so a player whose slot is no longer present disappears from
    // the map instead of keeping old data.
    playerData.clear();
    for (int slot = 0; slot < CSnapshot::kPlayerSlots; ++slot) {
        if (snapshot.GetPlayerData()[slot].present)
            playerData[slot] = snapshot.GetPlayerData()[slot];
    }
    entityManager.ApplySnapshot(snapshot, latencyMs);
}

void CClientWorld::RemoveEntities(const std::vector<std::uint16_t>& ids, bool destroyFlag, bool silent)
{
    if (IsLevelLoading())
        return;
    entityManager.RemoveEntities(ids, destroyFlag, silent);
}

// Opens a replay that EndPredictionReplay must close. Each replayed input steps the physics world
// again over time already played, so debris is frozen and entity states are saved first. The local
// entity id must not change in between, since both ends pass it on.
void CClientWorld::BeginPredictionReplay()
{
    entityManager.SaveStates(localEntityId);
    if (debrisManager)
        debrisManager->FreezeAll();
}

// Replays one past input: physics steps first, then the input is applied to the local player, and
// then the extrapolated entities advance by the same time. Either pause flag skips the whole step.
void CClientWorld::ReplayInputStep(float dt, const SPlayerInput& input)
{
    if (paused || worldPaused)
        return;
    if (localEntityId != kNoEntity) {
        if (physicWorld.IsReady())
            physicWorld.Step(dt, true, true, localEntityId);
        if (CClientEntity* local = entityManager.GetEntityAnyState(localEntityId).Get())
            local->ApplyInput(dt, input);
    }
    entityManager.UpdateExtrapolateAll(dt);
}

void CClientWorld::EndPredictionReplay()
{
    if (debrisManager)
        debrisManager->RestoreAll();
    entityManager.RestoreStates(localEntityId);
}

void CClientWorld::UpdateLocalPrediction(float dt)
{
    if (paused || worldPaused)
        return;
    entityManager.UpdateLocalEntity(dt, localEntityId);
}

void CClientWorld::ExtrapolateEntities(float dt, std::uint32_t latencyMs)
{
    entityManager.ExtrapolateAll(dt, latencyMs, localEntityId);
}

void CClientWorld::SnapEntities()
{
    entityManager.SnapAll();
}

void CClientWorld::SetPauseFlags(bool pausedFlag, bool worldPausedFlag)
{
    // Either flag stops replay and local prediction, but only this one stops the dungeon's update.
    paused = pausedFlag;
    worldPaused = worldPausedFlag;
}

void CClientWorld::SetSlowMotion(bool on)
{
    // Only the target changes; Update moves the actual time scale there gradually.
    targetTimeScale = on ? kSlowMotionScale : 1.0f;
}

// State 0 closes the dialog and 1 opens it for the player's death; other values are only recorded.
// OnInputEvent and OnGUIEvent forward to the dialog only while the recorded state is 1.
void CClientWorld::SetDialogState(std::int32_t state)
{
    if (state == 0) {
        if (endGameDialog)
            endGameDialog->Close();
    } else if (state == 1 && endGameDialog) {
        const bool host = client && client->IsServerThreadRunning();
        // Bit 0 means this client runs the server and bit 1 that there are at least two players: a
        // lone host gives 1, a host with company 3, a guest among two or more 2.
        std::int32_t flags = host ? 1 : 0;
        if (matchManager && matchManager->GetPlayerCount() >= 2)
            flags = host ? 3 : 2;
        endGameDialog->SetupDeathDialog(this, flags);
    }
    dialogState = state;
}

// Gives false only while a level loads, when the command is dropped. Otherwise it is true, even
// for a refused or unknown command, because the command is offered to each listener in turn.
bool CClientWorld::ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader, const std::uint8_t* payload,
                                        std::size_t size)
{
    if (IsLevelLoading())
        return false;
    // A null payload counts as empty, so the record readers below never get a length without data.
    if (!payload)
        size = 0;
    if (commandId == kCommandEnvironmentBlend) {
        // A template index and a time; a short record, an index past the
        // environment's templates or a time that is not a finite, non-negative
        // number is refused.
        Engine::CRecordReader record(payload, size);
        const std::uint32_t index = record.U32();
        const float seconds = record.F32();
        // The eight bytes are the index and the time, four each. The size is checked here, after
        // reading, so values from a short record are never used. With 5 templates, index 4 passes
        // and 5 is refused; without services the command is refused too.
        const bool valid = size >= 8 && std::isfinite(seconds) && seconds >= 0.0f && services &&
                           index < services->GetEnvironmentTemplateCount();
        if (valid)
            services->BlendEnvironmentToTemplate(index, seconds);
        else
            ++refusedCommands;
    } else if (commandId == kCommandLightning) {
        if (services)
            services->TriggerLightning();
    }
    entityManager.ProcessOnlineCommand(commandId, reader);
    if (gameCamera)
        gameCamera->OnLogicCommand(commandId, reader);
    const auto id16 = static_cast<std::uint16_t>(commandId);
    if (matchManager) {
        // The match and quest managers each get a fresh reader, so both start at the first byte
        // whatever the other has read.
        Engine::CRecordReader record(payload, size);
        matchManager->OnLogicCommand(id16, record);
    }
    if (questManager) {
        Engine::CRecordReader record(payload, size);
        questManager->OnLogicCommand(id16, record);
    }
    return true;
}

// A header that arrives during loading is kept instead of dropped, and a later one replaces it.
// OnLevelLoaded or DestroyRandomDungeon applies it.
void CClientWorld::ApplyWorldHeader(const SSnapshotHeader& header)
{
    if (IsLevelLoading()) {
        waitingHeader = header;
        headerWaiting = true;
        return;
    }
    ApplyHeaderNow(header);
}

void CClientWorld::ApplyHeaderNow(const SSnapshotHeader& header)
{
    if (matchManager)
        matchManager->UpdateTimer(header);
    if (questManager)
        questManager->ApplySnapshotHeader(header);
    // Must come before lives is overwritten, as it compares the old count with the new. Going from
    // 3 to 2 raises the flag, a second header with 2 keeps it, and a negative count cancels it.
    livesAnnouncementPending = (livesAnnouncementPending || lives > header.lives) && header.lives >= 0;
    lives = header.lives;
    levelNumber = header.level;
}

bool CClientWorld::ReadMatchState(const std::uint8_t* data, std::size_t size)
{
    if (!matchManager)
        return false;
    Engine::CRecordReader reader(data, size);
    return matchManager->ReadMatchState(reader);
}

// The screen is created only on the first call; later calls just apply the new state. Reset clears
// the object but keeps it, so the screen is created again only after Shutdown or Clear.
void CClientWorld::CreateDungeonMasterClient(const SRunMapState& state)
{
    if (!dungeonMasterClient) {
        dungeonMasterClient = std::make_unique<CDungeonMasterClient>(this);
        dungeonMasterClient->CreateScreen(state, archetypeManager.GetGameInfo());
    }
    UpdateDungeonMasterClient(state);
}

void CClientWorld::UpdateDungeonMasterClient(const SRunMapState& state)
{
    if (!dungeonMasterClient)
        return;
    dungeonMasterClient->ApplyState(state);
    dungeonMasterClient->SetShown(true);
}

bool CClientWorld::CreateRandomDungeon(const SLevelRecord& record, std::uint32_t seed, std::uint32_t levelIndex,
                                       std::int32_t stage, std::uint32_t flag)
{
    // Raised before generation starts, so no snapshot or command touches the world while it is
    // being built. It stays up whatever Generate returns, until OnLevelLoaded or
    // DestroyRandomDungeon lowers it.
    levelLoading.store(true);
    randomDungeon = std::make_unique<CClientRandomDungeon>(&physicWorld, &archetypeManager, &entityManager, flag);
    return randomDungeon->Generate(record, seed, levelIndex, stage, 0);
}

// Finishes a load and opens the world to snapshots again. The result tells whether a dungeon was
// built; without one it is false, but the remaining steps still run.
bool CClientWorld::OnLevelLoaded()
{
    bool built = false;
    if (randomDungeon) {
        if (minimap)
            minimap->BuildTileTextures(randomDungeon.get());
        if (hudMessages && !randomDungeon->GetLevelTitle().empty())
            hudMessages->ShowLevelTitle(randomDungeon->GetLevelTitle());
        built = randomDungeon->Build();
    }
    // Both values are set, so slow motion from the previous level neither carries over nor fades
    // out in the new one.
    timeScale = 1.0f;
    targetTimeScale = 1.0f;
    if (gameCamera)
        gameCamera->RequestSnap();
    entityManager.NotifyLevelLoaded();
    // Lowered only after the entities have been notified, so no snapshot is applied before they
    // know of the level.
    levelLoading.store(false);
    if (headerWaiting) {
        // Cleared before applying, so the same header is not applied twice.
        headerWaiting = false;
        ApplyHeaderNow(waitingHeader);
    }
    return built;
}

// Also ends a load that was under way: the loading flag drops and a waiting header is applied at
// once, so its timer and lives are not lost.
void CClientWorld::DestroyRandomDungeon()
{
    randomDungeon.reset();
    levelLoading.store(false);
    if (headerWaiting) {
        headerWaiting = false;
        ApplyHeaderNow(waitingHeader);
    }
}

void CClientWorld::OnDialogBoxResult(CDialogBox* dialog, std::int32_t kind, std::int32_t button)
{
    // Accepts only results of kind 0 from the world's own dialog; buttons other than 0 and 1 do
    // nothing.
    if (kind != 0 || !dialog || dialog != endGameDialog.get() || !client)
        return;
    if (button == 0)
        client->FinishLevelLoad();
    else if (button == 1)
        client->FinishLevelLoadAlt();
}

// Gives the dialog's answer while the death dialog is up, and false otherwise.
bool CClientWorld::OnInputEvent(const SInputEvent& event)
{
    if (dialogState == 1 && endGameDialog)
        return endGameDialog->OnInputEvent(event);
    return false;
}

void CClientWorld::OnGUIEvent(const GUI::SGUIEvent& event)
{
    // The dialog gets its events before the checks below, so it works even when the client is not
    // in a game.
    if (dialogState == 1 && endGameDialog)
        endGameDialog->OnGUIEvent(event);
    if (!client || !client->IsInGame() || event.GetType() != 0)
        return;
    const GUI::CControl* control = event.GetSender();
    if (!control)
        return;
    switch (control->GetLogicButton()) {
    case kLogicButtonGoToMapNode:
        // Compared at full width, before the cast to a byte.
        if (control->GetLogicParam1() != kNoNode)
            client->SendMapNodeChoice(static_cast<std::uint8_t>(control->GetLogicParam1()));
        break;
    case kLogicButtonMap: {
        // The node comes from the local player's data in the last applied snapshot; if that
        // player's slot was not present, nothing is sent.
        const auto found = playerData.find(client->GetLocalPlayerIndex());
        if (found != playerData.end() && found->second.owner.mapNode != kNoNode)
            client->SendGoToMapNode(found->second.owner.mapNode);
        break;
    }
    case kLogicButtonChallengeOption:
        client->HandleDialogAction(static_cast<std::int32_t>(control->GetLogicParam1()),
                                   static_cast<std::int32_t>(control->GetLogicParam2()),
                                   static_cast<std::int32_t>(control->GetLogicParam3()));
        break;
    case kLogicButtonChallengeResultOk:
        client->HideChallengeResult();
        break;
    default:
        break;
    }
}

// Gives null when there is no renderer, so callers must cope with having no arrow.
std::unique_ptr<IMatchArrow> CClientWorld::CreateOffScreenArrow(IOffScreenArrowOwner& owner, int ownerData)
{
    IScreenCanvas& canvas = GetEngineScreenCanvas();
    if (!canvas.HasRenderer())
        return nullptr;
    const std::int32_t texture = canvas.LoadTexture(COffScreenArrow::kDefaultTexture);
    std::unique_ptr<COffScreenArrow> arrow = COffScreenArrow::Create(&owner, ownerData, texture, this);
    // The arrow holds its own reference.
    canvas.ReleaseTexture(texture);
    return arrow;
}

// Null when no local id is known or the lookup by id finds nothing. GetLocalPlayerEntityAnyState
// does the same through the any-state lookup; callers must check both for null.
CClientEntity* CClientWorld::GetLocalPlayerEntity()
{
    if (localEntityId == kNoEntity)
        return nullptr;
    return entityManager.GetEntityById(localEntityId).Get();
}

CClientEntity* CClientWorld::GetLocalPlayerEntityAnyState()
{
    if (localEntityId == kNoEntity)
        return nullptr;
    return entityManager.GetEntityAnyState(localEntityId).Get();
}

CVector3 CClientWorld::GetLocalPlayerPosition()
{
    const CClientEntity* local = GetLocalPlayerEntityAnyState();
    // Falls back to the position of the last server state, so a caller gets a usable place even
    // while the entity does not exist.
    return local ? local->GetPosition() : lastServerPosition;
}

std::uint8_t CClientWorld::GetLocalPlayerIndex() const
{
    // Without a client the answer is 0, which cannot be told apart from a real index 0.
    return client ? client->GetLocalPlayerIndex() : 0;
}

bool CClientWorld::IsConsoleTyping() const
{
    return client && client->IsConsoleTyping();
}

bool CClientWorld::IsHiddenByFog(const CVector3& position) const
{
    return randomDungeon && randomDungeon->IsExploredAt(position);
}

CClientRandomDungeon* CClientWorld::GetClientRandomDungeon() const
{
    // A dungeon that exists but is not yet generated is reported as null, so GetCameraBounds gives
    // no bounds until generation is done.
    return randomDungeon && randomDungeon->IsGenerated() ? randomDungeon.get() : nullptr;
}

bool CClientWorld::IsRogueLike() const
{
    return randomDungeon && randomDungeon->IsRogueLike();
}

// The mode is stored in the dungeon, so setting it without one has no effect and is not remembered
// for the next.
void CClientWorld::SetRogueLike(bool on)
{
    if (randomDungeon)
        randomDungeon->SetRogueLike(on);
}

void CClientWorld::SetFreeCameraActive(bool on)
{
    // Without this, switching on a camera that is already on would throw it back to the game
    // camera's place.
    if (on == freeCameraActive)
        return;
    // The free camera starts from where the game camera looks.
    if (on && freeCamera && gameCamera) {
        freeCamera->SetPosition(gameCamera->GetPosition());
        freeCamera->SetOrientation(gameCamera->GetRotation());
    }
    freeCameraActive = on;
}

bool CClientWorld::AcquireCamera(CLogicCamera& camera)
{
    // A headless world (no rasterizer) follows its target without drawing.
    return camera.AcquireEngineCamera() || !Engine::GetRasterizer();
}

// When the entity is not found, out is left unwritten, so callers must look at the result first.
bool CClientWorld::FindCameraTarget(std::uint16_t id, STarget& out)
{
    CClientEntity* entity = entityManager.GetEntityById(id).Get();
    if (!entity)
        return false;
    out.position = entity->GetSmoothedPosition();
    out.counter = entity->GetTeleportBits();
    return true;
}

bool CClientWorld::GetCameraBounds(CVector2& min, CVector2& max)
{
    CClientRandomDungeon* dungeon = GetClientRandomDungeon();
    if (!dungeon)
        return false;
    min = dungeon->GetBoundsMin();
    max = dungeon->GetBoundsMax();
    return true;
}

void CClientWorld::AddCameraInputReceiver(IInputReceiver* receiver)
{
    if (services)
        services->AddInputReceiver(receiver);
}

void CClientWorld::RemoveCameraInputReceiver(IInputReceiver* receiver)
{
    if (services)
        services->RemoveInputReceiver(receiver);
}

void CClientWorld::ShowAnnouncement(const std::u16string& text, const CColor& colour)
{
    // The mode at the moment of the call picks the announcer; if that one is missing, the text is
    // dropped.
    IClientWorldGUI* gui = IsRogueLike() ? rogueLikeAnnouncer.get() : announcer.get();
    if (gui && gui->IsAnnouncer())
        gui->Announce(text, colour);
}

// The order matters: entities prepare while the old archetypes are still in place, and finish only
// once the changed ones have been reloaded.
bool CClientWorld::ReloadChangedArchetypes()
{
    archetypeManager.MarkChangedArchetypes();
    entityManager.BeginArchetypeReload();
    archetypeManager.ReloadChangedArchetypes();
    return entityManager.FinishArchetypeReload();
}

void CClientWorld::ToggleDrawDungeonRoomIds()
{
    if (randomDungeon)
        randomDungeon->ToggleDrawRoomIds();
}

void CClientWorld::DrawDungeonDebug(IDbgDraw* draw) const
{
    if (drawDungeonDebug && randomDungeon)
        randomDungeon->DrawDebug(draw);
}
