#pragma once
// The client's mirror of the server world: its own physics world, debris,
// archetypes and entities, the client halves of the match and quest rules,
// the cameras, the minimap, the HUD messages, the end-of-life dialog, the two
// announcers, the level's random dungeon and the run map's client. The client
// session drives it once per step, once per frame and from its messages.
// Everything runs on the main thread but the dungeon's building, which runs on
// the loader thread while the main thread leaves the world alone.

#include "core/input/InputEvent.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "engine/scene/cameras/FreeCamera.h"
#include "game/presentation/GameCamera.h"
#include "game/rules/ClientMatchLinks.h"
#include "game/rules/DropDefsOwner.h"
#include "game/runmap/DungeonMasterClient.h"
#include "game/session/Snapshot.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientMetaManager.h"
#include "game/world/ClientWorldServices.h"
#include "game/presentation/HUDMessageManager.h"
#include "game/presentation/MinimapManager.h"
#include "game/world/ClientWorldStandins.h"
#include "game/world/physics/PhysicWorld.h"
#include "gui/GUIEvent.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CBitReader;
class CClientEntity;
class CClientMatchManager;
class CClientRandomDungeon;
class CDebrisManager;
class CQuestManagerClient;
class IDbgDraw;
class IMetaManager;
struct SLevelRecord;
struct SPlayerInput;

class CClientWorld : public IDialogBoxOpener,
                     public IInputReceiver,
                     public GUI::IGUIEventListener,
                     public CDropDefsOwner,
                     public IClientMatchLinks,
                     public IGameCameraWorld {
public:
    static constexpr std::uint16_t kNoEntity = 0xFFFF;
    static constexpr float kSlowMotionScale = 0.4f;
    // Time scale change per second, both ways.
    static constexpr float kTimeScaleRate = 2.0f;
    static constexpr std::size_t kAnnouncementUnits = 128;
    static constexpr std::int32_t kCommandEnvironmentBlend = 44;
    static constexpr std::int32_t kCommandLightning = 45;
    static constexpr const char* kAnnouncerPath = "GUI/Announcer.gui";
    static constexpr const char* kAnnouncerRogueLikePath = "GUI/AnnouncerRogueLike.gui";
    static constexpr const char* kEndLevelPopupPath = "GUI/EndLevelPopup.gui";

    // The client's world, its resources from the client's meta manager or,
    // when given, from another one (the tests'). No pointer is owned; null
    // services load no GUI (InitClientWorld then fails at its dialog), a null
    // client answers as a stand-alone one.
    CClientWorld(IClientWorldClient* client, IClientWorldServices* services, IMetaManager* resources = nullptr);
    // The entity tests' world: resources from the given meta manager (not
    // owned), the fallback making the client-only definitions (null: none).
    explicit CClientWorld(IMetaManager* metaManager, FComponentDefFallback fallback = nullptr);
    CClientWorld(const CClientWorld&) = delete;
    CClientWorld& operator=(const CClientWorld&) = delete;
    ~CClientWorld() override;

    // The whole world in its fifteen steps; false at the first that fails.
    bool InitClientWorld();
    // The physics world and the entity manager only (the entity tests).
    bool Init();
    void Clear();
    // An empty world for a new connection or level.
    void Reset();
    // Leaves the game.
    void Shutdown();
    void ResetEntities(bool keepLocalPlayer, bool keepClientOnly);
    bool IsInitialised() const { return initialised; }

    // Per step and per frame.
    void ClearMinimapMarkers();
    void Update(float dt);
    void UpdateRunMap(float dt);
    void Interpolate(float dt, float alpha);
    void InterpolateRunMap(float dt, float alpha);
    void Render();
    void RenderRunMap();
    void DrawPhysicsDebug();

    // Snapshots and prediction. While the level loads (IsLevelLoading) the
    // snapshot operations change nothing: the ring keeps the snapshots.
    void ApplyServerState(const CSnapshot& snapshot);
    void ApplyWorldState(const CSnapshot& snapshot, std::uint32_t latencyMs);
    void RemoveEntities(const std::vector<std::uint16_t>& ids, bool destroyFlag, bool silent);
    void BeginPredictionReplay();
    void ReplayInputStep(float dt, const SPlayerInput& input);
    void EndPredictionReplay();
    void UpdateLocalPrediction(float dt);
    void ExtrapolateEntities(float dt, std::uint32_t latencyMs);
    void SnapEntities();
    void SetPauseFlags(bool paused, bool worldPaused);
    void SetSlowMotion(bool on);
    void SetDialogState(std::int32_t state);

    // Messages. A world command: the payload's bytes (read by the world for
    // its own commands and by the match and quest managers) and a bit reader
    // over the same bytes for the entities. False while the level loads: the
    // command was not taken and must be given again after OnLevelLoaded.
    bool ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader, const std::uint8_t* payload,
                              std::size_t size);
    // While the level loads the header waits and is applied by OnLevelLoaded.
    void ApplyWorldHeader(const SSnapshotHeader& header);
    bool ReadMatchState(const std::uint8_t* data, std::size_t size);
    void CreateDungeonMasterClient(const SRunMapState& state);
    void UpdateDungeonMasterClient(const SRunMapState& state);

    // Level loading. CreateRandomDungeon runs on the loader thread, while the
    // main thread waits: a new dungeon on this world's physics world,
    // archetypes and entities, kept even when its generation fails (the next
    // level or Clear deletes it). The old one is expected gone already.
    bool CreateRandomDungeon(const SLevelRecord& record, std::uint32_t seed, std::uint32_t levelIndex,
                             std::int32_t stage, std::uint32_t flag);
    // On the main thread after a successful generation: the dungeon's build;
    // false without a dungeon. The entities are told in every case.
    bool OnLevelLoaded();
    void DestroyRandomDungeon();
    // From CreateRandomDungeon's start until OnLevelLoaded or DestroyRandomDungeon.
    bool IsLevelLoading() const { return levelLoading.load(); }

    // Bases.
    void OnDialogResult(CDialogBox* dialog, std::int32_t kind, std::int32_t button) override
    {
        OnDialogBoxResult(dialog, kind, button);
    }
    void OnDialogBoxResult(CDialogBox* dialog, std::int32_t kind, std::int32_t button);
    bool OnInputEvent(const SInputEvent& event) override;
    void OnGUIEvent(const GUI::SGUIEvent& event) override;
    const IClient* GetClient() const override { return client; }
    IMatchMinimap* GetMinimapManager() override { return minimap.get(); }
    IProfileHook* GetProfileHook() override { return nullptr; }
    IDbgDraw* GetHudDrawer() override { return services ? services->GetDebugDraw() : nullptr; }
    std::unique_ptr<IMatchArrow> CreateOffScreenArrow(IOffScreenArrowOwner& owner, int ownerData) override;
    bool FindCameraTarget(std::uint16_t id, STarget& out) override;
    bool GetCameraBounds(CVector2& min, CVector2& max) override;
    void AddCameraInputReceiver(IInputReceiver* receiver) override;
    void RemoveCameraInputReceiver(IInputReceiver* receiver) override;

    // Queries.
    IClientWorldClient* GetWorldClient() const { return client; }
    IClientWorldServices* GetServices() const { return services; }
    CArchetypeManager& GetArchetypeManager() { return archetypeManager; }
    CPhysicWorld& GetPhysicWorld() { return physicWorld; }
    CClientEntityManager& GetEntityManager() { return entityManager; }
    CDebrisManager* GetDebrisManager() const { return debrisManager.get(); }
    CClientMatchManager* GetMatchManager() const { return matchManager.get(); }
    CQuestManagerClient* GetQuestManager() const { return questManager.get(); }
    CGameCamera* GetGameCamera() const { return gameCamera.get(); }
    CFreeCamera* GetFreeCamera() const { return freeCamera.get(); }
    CMinimapManager* GetMinimap() const { return minimap.get(); }
    CHUDMessageManager* GetHUDMessageManager() const { return hudMessages.get(); }
    CDungeonMasterClient* GetDungeonMasterClient() const { return dungeonMasterClient.get(); }
    CEndGameDialog* GetEndGameDialog() const { return endGameDialog.get(); }
    IClientWorldGUI* GetAnnouncer() const { return announcer.get(); }
    IClientWorldGUI* GetRogueLikeAnnouncer() const { return rogueLikeAnnouncer.get(); }

    void SetLocalEntityId(std::uint16_t id) { localEntityId = id; }
    std::uint16_t GetLocalEntityId() const { return localEntityId; }
    std::uint16_t GetFocusEntityId() const { return focusEntityId; }
    // The local player's entity while it is mapped and alive, else null.
    CClientEntity* GetLocalPlayerEntity();
    CClientEntity* GetLocalPlayerEntityAnyState();
    CVector3 GetLocalPlayerPosition();
    const CVector3& GetLastServerPosition() const { return lastServerPosition; }
    std::uint8_t GetLocalPlayerIndex() const;
    bool IsConsoleTyping() const;
    // Without a dungeon nothing is under the fog of war.
    bool IsHiddenByFog(const CVector3& position) const;
    // Null outside a generated level.
    CClientRandomDungeon* GetClientRandomDungeon() const;
    bool IsRogueLike() const;
    void SetRogueLike(bool on);
    bool IsFreeCameraActive() const { return freeCameraActive; }
    void SetFreeCameraActive(bool on);
    std::int16_t GetLevelNumber() const { return levelNumber; }
    std::int16_t GetLives() const { return lives; }
    bool IsLivesAnnouncementPending() const { return livesAnnouncementPending; }
    float GetTimeScale() const { return timeScale; }
    float GetTargetTimeScale() const { return targetTimeScale; }
    float GetLightBase() const { return lightBase; }
    std::int32_t GetDialogState() const { return dialogState; }
    bool IsPaused() const { return paused; }
    bool IsWorldPaused() const { return worldPaused; }
    const std::map<std::int32_t, CSnapshot::SPlayerEntry>& GetPlayerData() const { return playerData; }
    // World commands refused for a bad record.
    std::uint32_t GetRefusedCommandCount() const { return refusedCommands; }

    void ShowAnnouncement(const std::u16string& text, const CColor& colour);
    bool ReloadChangedArchetypes();

    // The debug menu's switches: the dungeon's debug drawing, and its room
    // numbers (which only a dungeon has).
    void SetDrawDungeonDebug(bool on) { drawDungeonDebug = on; }
    bool IsDrawingDungeonDebug() const { return drawDungeonDebug; }
    void ToggleDrawDungeonRoomIds();
    // The dungeon's debug drawing while its switch is on.
    void DrawDungeonDebug(IDbgDraw* draw) const;

private:
    // False only when a rasterizer exists and refuses the camera.
    static bool AcquireCamera(CLogicCamera& camera);
    void AnnounceLives();
    void ApplyHeaderNow(const SSnapshotHeader& header);

    IClientWorldClient* client = nullptr;     // not owned
    IClientWorldServices* services = nullptr; // not owned
    IMetaManager* externalMeta = nullptr;     // not owned; the tests'
    bool initialised = false;
    bool paused = false;
    bool worldPaused = false;
    // Before the archetype manager, which keeps a pointer to it.
    CClientMetaManager metaManager{this};
    CPhysicWorld physicWorld{false};
    CArchetypeManager archetypeManager;
    CClientEntityManager entityManager{this};
    std::unique_ptr<CQuestManagerClient> questManager;
    std::unique_ptr<CClientMatchManager> matchManager;
    std::unique_ptr<CGameCamera> gameCamera;
    std::unique_ptr<CFreeCamera> freeCamera;
    std::unique_ptr<CDebrisManager> debrisManager;
    // After the physics world: its bodies go first.
    std::unique_ptr<CClientRandomDungeon> randomDungeon;
    std::unique_ptr<CDungeonMasterClient> dungeonMasterClient;
    bool freeCameraActive = false;
    std::uint16_t localEntityId = kNoEntity;
    std::uint16_t focusEntityId = kNoEntity;
    CVector3 lastServerPosition;
    std::unique_ptr<CMinimapManager> minimap;
    std::unique_ptr<CHUDMessageManager> hudMessages;
    float lightBase = 1.0f;
    float timeScale = 1.0f;
    float targetTimeScale = 1.0f;
    std::int32_t dialogState = 0;
    std::unique_ptr<CEndGameDialog> endGameDialog;
    bool guiListenerRegistered = false;
    bool inputReceiverRegistered = false;
    std::int16_t lives = 0;
    bool livesAnnouncementPending = false;
    std::int16_t levelNumber = 1;
    std::map<std::int32_t, CSnapshot::SPlayerEntry> playerData;
    std::unique_ptr<IClientWorldGUI> announcer;
    std::unique_ptr<IClientWorldGUI> rogueLikeAnnouncer;
    bool drawDungeonDebug = false;
    std::atomic<bool> levelLoading{false};
    bool headerWaiting = false;
    SSnapshotHeader waitingHeader;
    std::uint32_t refusedCommands = 0;
};
