#pragma once
// The run map as the client shows it between two levels: the graph rebuilt
// from the seed the server sent, its nodes as round buttons with the icon of
// their theme or kind, joined by painted paths, over a particle backdrop; the
// players' markers walking from node to node, and the level-information
// window from which the party enters the node they all stand on. The map
// scrolls with the mouse, the screen edges and the right stick; the pad's
// directions pick the next node.

#include "core/input/InputEvent.h"
#include "core/math/Vector2.h"
#include "game/runmap/DungeonMaster.h"
#include "game/session/Snapshot.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CClientWorld;
class CGameInfo;
class CInputManager;
class CSceneCamera;
namespace Engine {
class CEngineParticleWrapper;
}
namespace GUI {
class CGUIControlWrapper;
class CGUIManager;
} // namespace GUI

// The client's copy of the run state: the map's parameters, the level the
// server started the run with, then per node index whether it is open, done,
// and the low byte of its challenge id.
struct SRunMapState : SRunMapParams {
    static constexpr std::size_t kMaxNodes = 48;

    // The parameters as SRunMapParams::Init sets them, nothing open.
    void Init(std::uint8_t type);
    std::size_t GetNodeCount() const { return static_cast<std::size_t>(columns) * rows; }

    std::uint16_t playerLevel = 0;
    std::uint8_t open[kMaxNodes] = {};
    std::uint8_t done[kMaxNodes] = {};
    std::uint8_t challenge[kMaxNodes] = {};
};

struct SMapNodeButton {
    GUI::CGUIControlWrapper* wrapper = nullptr; // owned by the map layout; null when it did not load
    CVector2 position;
    CVector2 size;
    std::uint8_t node = kNoRunMapNode;
};

struct SMapPath {
    std::uint8_t from = kNoRunMapNode;
    std::uint8_t to = kNoRunMapNode;
    GUI::CGUIControlWrapper* wrapper = nullptr; // owned by the map layout
};

// One player's marker; it walks from node to node toward the node its
// player chose, jumping instead until it first rests on it.
struct SMapPlayerMarker {
    bool present = false;
    std::uint8_t targetNode = kNoRunMapNode;
    std::uint8_t nextNode = kNoRunMapNode;
    std::uint8_t restNode = kNoRunMapNode; // none while it walks
    std::uint8_t fromNode = kNoRunMapNode;
    bool snap = true;
    bool hidden = true;
    CVector2 position;
    GUI::CGUIControlWrapper* wrapper = nullptr; // owned by the map layout
};

class CDungeonMasterClient : public CDungeonMaster, public IInputReceiver {
public:
    static constexpr std::int32_t kPlayerSlots = 8;
    static constexpr float kNodeSpacing = 270.0f;
    static constexpr float kNodeOffset = 395.0f; // half a spacing, a margin of 60 and 200 of border
    static constexpr float kBorder = 200.0f;
    static constexpr float kPathMargin = 60.0f;
    static constexpr float kReferenceHeight = 1080.0f;
    static constexpr float kMarkerSpeed = 250.0f;
    static constexpr float kOtherMarkerScale = 0.75f;
    static constexpr std::int32_t kLocalMarkerPriority = 21;
    static constexpr std::int32_t kPathPriority = -10;
    static constexpr float kEdgeWidth = 30.0f;
    static constexpr float kStickScrollSpeed = 360.0f;
    static constexpr float kDragDamping = 0.75f;
    static constexpr std::size_t kLevelTextUnits = 32;

    static constexpr const char* kHudLayout = "GUI/DungeonMasterHUD.gui";
    static constexpr const char* kMapLayout = "GUI/DungeonMasterMap.gui";
    static constexpr const char* kLevelInfoLayout = "GUI/DungeonMasterLevelInfo.gui";
    static constexpr const char* kButtonLayout = "GUI/DungeonMasterButton.gui";
    static constexpr const char* kPathLayout = "GUI/MapPath.gui";
    static constexpr const char* kMarkerLayout = "GUI/DungeonMasterPlayer.gui";

    // The world (not owned, may be null in tests) gives the local player, the
    // client the choices go to and the players' colours.
    explicit CDungeonMasterClient(CClientWorld* world);
    ~CDungeonMasterClient() override;

    void Clear() override;
    void Reset() override;
    void Update(float dt) override;
    // Builds the graph and the screen; false at the first layout that does
    // not load (what was made stays until Reset).
    virtual bool CreateScreen(const SRunMapState& state, const CGameInfo* gameInfo);
    virtual bool ApplyState(const SRunMapState& state);
    virtual void Render();
    virtual void SetShown(bool shown);

    void Interpolate(float dt, float alpha);
    void ApplyPlayerData(const CSnapshot& snapshot);
    void HideLevelInfo();
    bool OnInputEvent(const SInputEvent& event) override;

    // The next node of a marker's walk from a toward b; indexes at or beyond
    // the node count stand for no node.
    std::uint8_t GetPathStep(std::uint8_t a, std::uint8_t b) const;
    void UpdateMarkers(float dt);
    static CVector2 GetNodeScreenPosition(const SRunMapParams& params, std::uint32_t index);

    // A node the client's flows ask about; null at or beyond the node count.
    const SRunMapNode* GetNode(std::uint32_t index) const
    {
        return index <= 0xFF ? CDungeonMaster::GetNode(static_cast<std::uint8_t>(index)) : nullptr;
    }

    // Where the screen's managers come from: the program's own unless a
    // test sets others (null: the global one at CreateScreen).
    void SetGUIManager(GUI::CGUIManager* manager) { guiOverride = manager; }
    void SetInputManager(CInputManager* manager) { inputOverride = manager; }
    // The screen edges scroll in full screen only; null rasterizer: windowed.
    void SetFullScreenOverride(int fullScreen) { fullScreenOverride = fullScreen; }

    bool IsShown() const { return visible; }
    // The state last applied.
    const SRunMapState& GetState() const { return lastState; }
    std::int32_t GetLevelInfoHides() const { return levelInfoHides; }
    bool IsRegistered() const { return registered; }
    const CVector2& GetMapPosition() const { return mapPosition; }
    const CVector2& GetBoundsMin() const { return boundsMin; }
    const CVector2& GetBoundsMax() const { return boundsMax; }
    const CVector2& GetScrollVelocity() const { return scrollVelocity; }
    const CVector2& GetViewMin() const { return viewMin; }
    const CVector2& GetViewMax() const { return viewMax; }
    const CVector2& GetCameraTarget() const { return cameraTarget; }
    const std::map<std::uint8_t, SMapNodeButton>& GetNodeButtons() const { return nodeButtons; }
    const std::vector<SMapPath>& GetPaths() const { return paths; }
    const SMapPlayerMarker& GetMarker(std::int32_t slot) const { return playerMarkers[slot]; }
    GUI::CGUIControlWrapper* GetHud() const { return hud; }
    GUI::CGUIControlWrapper* GetMapLayout() const { return mapLayout; }
    GUI::CGUIControlWrapper* GetLevelInfo() const { return levelInfo; }
    const std::map<std::int32_t, CSnapshot::SPlayerEntry>& GetPlayerData() const { return playerData; }
    // A test's player entries, as a snapshot would give them.
    void SetPlayerData(const std::map<std::int32_t, CSnapshot::SPlayerEntry>& entries) { playerData = entries; }

private:
    struct STextures {
        std::int32_t background = -1;
        std::int32_t icon = -1;
    };

    GUI::CGUIManager* Gui() const;
    CInputManager* Input() const;
    bool IsFullScreen() const;
    std::uint8_t LocalSlot() const;
    // An index at or beyond the node count becomes no node.
    std::uint8_t Checked(std::uint32_t node) const;
    bool LoadTextures();
    void BuildButtons(const SRunMapState& state);
    void BuildPaths();
    void BuildMarkers();
    void FitToScreen();
    void Scroll(float dt);
    void UpdateLevelInfo();
    const SRunMapNode* PadCandidate(std::int32_t kind, std::uint8_t cur) const;

    bool visible = true;
    SRunMapState lastState;
    std::int32_t levelInfoHides = 0;
    std::map<std::string, STextures> nodeTextures;
    std::map<std::uint8_t, SMapNodeButton> nodeButtons;
    std::vector<SMapPath> paths;
    GUI::CGUIControlWrapper* hud = nullptr;
    GUI::CGUIControlWrapper* mapLayout = nullptr;
    GUI::CGUIControlWrapper* levelInfo = nullptr;
    CVector2 mapPosition;
    CVector2 boundsMin;
    CVector2 boundsMax;
    bool dragging = false;
    CVector2 lastCursor;
    CVector2 scrollVelocity;
    bool registered = false;
    CInputManager* registeredWith = nullptr;
    GUI::CGUIManager* listenedOn = nullptr;
    std::unique_ptr<CSceneCamera> sceneCamera;
    std::unique_ptr<Engine::CEngineParticleWrapper> backdrop;
    CVector2 viewMin;
    CVector2 viewMax;
    CVector2 cameraTarget;
    std::map<std::int32_t, CSnapshot::SPlayerEntry> playerData;
    SMapPlayerMarker playerMarkers[kPlayerSlots];
    CClientWorld* clientWorld = nullptr;
    const CGameInfo* gameInfo = nullptr;
    GUI::CGUIManager* guiOverride = nullptr;
    CInputManager* inputOverride = nullptr;
    int fullScreenOverride = -1;
};
