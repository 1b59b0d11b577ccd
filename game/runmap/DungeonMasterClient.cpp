/*
 * Shows a run map as a scrollable GUI screen: node buttons, the paths between them, player
 * markers, a HUD and a level panel over a particle backdrop. CreateScreen builds it all from an
 * SRunMapState, and ApplyState repaints open and done nodes from later states. Snapshots fill
 * playerData, from which Update walks the markers node by node; a resting local marker opens the
 * level panel and lets pad input pick a neighbour. That choice goes to the world client and moves
 * nothing here until a snapshot carries it back. The scroll bounds and node buttons set up during
 * creation are read again by the per-frame code.
 */
#include "game/runmap/DungeonMasterClient.h"

#include "core/TextTable.h"
#include "core/input/InputManager.h"
#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "engine/device/Rasterizer.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/cameras/SceneCamera.h"
#include "game/rules/ClientMatchManager.h"
#include "game/rules/GameInfo.h"
#include "game/world/ClientWorld.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/TypedWrappers.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Button.h"
#include "gui/controls/Label.h"
#include "gui/hud/MapPath.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr const char* kTextureFolder = "Textures/GUI/Map/";
constexpr std::uint32_t kTextureFlags = 2;

// Icon key, icon, background (null: none).
struct SIconFiles {
    const char* key;
    const char* icon;
    const char* background;
};
// ApplyState looks these keys up with the result of IconKey, so a key returned there needs a row
// here; without one the node falls back to a default STextures. DONE is not a node's own icon: it
// is the mark laid over finished nodes.
constexpr SIconFiles kIcons[] = {
    {"DEFAULT", "veve_def.tex", nullptr},
    {"CEMENTERY", "veve_cementery.tex", "veve_cementery_BG.tex"},
    {"SWAMP", "veve_swamp.tex", "veve_swamp_BG.tex"},
    {"JUNGLE", "veve_jungle.tex", "veve_jungle_BG.tex"},
    {"LAVA", "veve_lava.tex", "veve_lava_BG.tex"},
    {"BOSS", "veve_boss.tex", "veve_boss_BG.tex"},
    {"VENDOR", "veve_vendor.tex", "veve_vendor_BG.tex"},
    {"GOD", "veve_god.tex", "veve_god_BG.tex"},
    {"CHALLENGE", "veve_secret.tex", "veve_secret_BG.tex"},
    {"DONE", "veve_done.tex", nullptr},
    {"MAZE", "veve_maze.tex", "veve_maze_BG.tex"},
    {"PLAYER_START", "veve_player_start.tex", "veve_player_start_BG.tex"},
    {"QUEST_BONES", "veve_QuestBones.tex", "veve_QuestBones_BG.tex"},
    {"QUEST_BUTTS", "veve_QuestButts.tex", "veve_QuestButts_BG.tex"},
    {"QUEST_FEATHERS", "veve_QuestFeathers.tex", "veve_QuestFeathers_BG.tex"},
    {"QUEST_FLOWERS", "veve_QuestFlower.tex", "veve_QuestFlower_BG.tex"},
    {"QUEST_RUM", "veve_QuestRum.tex", "veve_QuestRum_BG.tex"},
    {"Q3_ESBIRRO1", "veve_QuestHeal.tex", "veve_QuestHeal_BG.tex"},
    {"Q3_ESBIRRO2", "veve_QuestFireRain.tex", "veve_QuestFireRain_BG.tex"},
    {"Q3_ESBIRRO3", "veve_QuestVenoml.tex", "veve_QuestVenoml_BG.tex"},
    {"Q3_ESBIRRO4", "veve_QuestCannons.tex", "veve_QuestCannons_BG.tex"},
};

// Indexed by run type modulo 5, so the modulo in CreateScreen and the number of entries must
// change together. Run type 7, for example, gives entry 2.
constexpr const char* kBackdrops[] = {"ParticleSystems/Mapa01.ps", "ParticleSystems/Mapa02.ps",
                                      "ParticleSystems/Mapa01.ps", "ParticleSystems/Mapa03.ps",
                                      "ParticleSystems/Mapa02.ps"};

const CColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const CColor kGrey(0.5f, 0.5f, 0.5f, 1.0f);
// Alpha of closed nodes and of paths with at least one closed end.
constexpr float kDimAlpha = 0.25f;

// The order of the tests is the priority when a node fits several kinds: a start node that is also
// a vendor shows PLAYER_START. The theme icon is the last resort for nodes of no special kind.
const char* IconKey(const SRunMapNode& node)
{
    if (node.flags & NODE_PLAYER_START)
        return "PLAYER_START";
    if (node.IsChallenge())
        return "CHALLENGE";
    if (node.IsVendor())
        return "VENDOR";
    if (node.IsGod())
        return "GOD";
    if (node.IsBoss())
        return "BOSS";
    if (node.IsMaze())
        return "MAZE";
    return GetRunMapThemeIcon(node.theme);
}

CVector2 Min(const CVector2& a, const CVector2& b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
CVector2 Max(const CVector2& a, const CVector2& b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

// Swaps the texture only on a bitmap, because the cast below is valid for that control type alone;
// other controls are just resized. A null image is accepted, so callers can pass a button's
// optional images directly.
void SetImageTexture(GUI::CControl* image, std::int32_t texture, const CVector2& size)
{
    if (!image)
        return;
    if (image->GetControlType() == GUI::CONTROL_TYPE_BITMAP)
        static_cast<GUI::CBitmap*>(image)->SetTextureId(texture);
    image->SetSizeImmediate(size);
}

// Returns null for a missing parent, a missing child or a child that is not a label. Callers can
// therefore test one pointer, and a layout without the label simply shows no text.
GUI::CLabel* FindLabel(GUI::CGUIControlWrapper* parent, const char* name)
{
    GUI::CGUIControlWrapper* found = parent ? parent->FindChild(name) : nullptr;
    GUI::CControl* control = found ? found->GetControl() : nullptr;
    return control && control->GetControlType() == GUI::CONTROL_TYPE_LABEL ? static_cast<GUI::CLabel*>(control)
                                                                            : nullptr;
}

} // namespace

void SRunMapState::Init(std::uint8_t type)
{
    *this = SRunMapState();
    // Must follow the reset above: the assignment overwrites the whole object, so parameters set
    // before it would be lost.
    SRunMapParams::Init(type);
}

CDungeonMasterClient::CDungeonMasterClient(CClientWorld* world) : clientWorld(world) {}

CDungeonMasterClient::~CDungeonMasterClient()
{
    // The qualified name states which Reset runs; during destruction a virtual call would not
    // reach a further derived class anyway.
    CDungeonMasterClient::Reset();
}

GUI::CGUIManager* CDungeonMasterClient::Gui() const
{
    return guiOverride ? guiOverride : GetGUIManager();
}

CInputManager* CDungeonMasterClient::Input() const
{
    return inputOverride ? inputOverride : GetInputManager();
}

// The override has three states: negative asks the rasterizer, zero forces windowed and a positive
// value forces full screen. With no rasterizer the answer is windowed, which turns edge scrolling
// off.
bool CDungeonMasterClient::IsFullScreen() const
{
    if (fullScreenOverride >= 0)
        return fullScreenOverride != 0;
    const Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer && rasterizer->IsFullScreen();
}

// Falls back to slot 0 without a world. The value is not limited to kPlayerSlots, so code that
// indexes playerMarkers with it has to test the range first.
std::uint8_t CDungeonMasterClient::LocalSlot() const
{
    return clientWorld ? clientWorld->GetLocalPlayerIndex() : 0;
}

// Tests the range before narrowing to eight bits. Otherwise 260 would wrap to 4 and pass for a
// real node.
std::uint8_t CDungeonMasterClient::Checked(std::uint32_t node) const
{
    return node < GetNodeCount() ? static_cast<std::uint8_t>(node) : kNoRunMapNode;
}

CVector2 CDungeonMasterClient::GetNodeScreenPosition(const SRunMapParams& params, std::uint32_t index)
{
    // Nodes are numbered row by row. With 5 columns, index 7 lies in column 2, row 1, giving x = 2
    // * kNodeSpacing + kNodeOffset and y = kNodeSpacing + kNodeOffset. Zero columns count as one
    // to avoid dividing by zero.
    const std::uint32_t columns = params.columns ? params.columns : 1;
    return {static_cast<float>(index % columns) * kNodeSpacing + kNodeOffset,
            static_cast<float>(index / columns) * kNodeSpacing + kNodeOffset};
}

void CDungeonMasterClient::Clear()
{
    CDungeonMaster::Clear();
    playerData.clear();
    // Gives back what LoadTextures took, one Release for each loaded id; -1 marks a texture that
    // was never loaded. This has to happen before nodeTextures is cleared, since the ids are kept
    // there.
    if (Engine::CTextureManager* textures = Engine::GetTextureManager()) {
        for (const auto& [key, pair] : nodeTextures) {
            if (pair.background != -1)
                textures->Release(pair.background);
            if (pair.icon != -1)
                textures->Release(pair.icon);
        }
    }
    nodeTextures.clear();
    nodeButtons.clear();
    paths.clear();
    // The buttons, paths and markers hang under the map layout.
    for (SMapPlayerMarker& marker : playerMarkers)
        marker.wrapper = nullptr;
    // Takes the child widgets with it, which is why the containers and marker pointers that refer
    // to them are emptied first. Deleting null does nothing, so Clear also works on a half-built
    // screen.
    delete mapLayout;
    mapLayout = nullptr;
    delete levelInfo;
    levelInfo = nullptr;
    delete hud;
    hud = nullptr;
}

// Undoes CreateScreen, including one that stopped halfway, and can be called repeatedly. Both
// registrations are removed only if the manager remembered at registration is still the current
// one; a pointer to a replaced manager is dropped without being used.
void CDungeonMasterClient::Reset()
{
    Clear();
    backdrop.reset();
    sceneCamera.reset();
    if (registered) {
        // A manager shut down before the screen has no receivers left.
        if (registeredWith && registeredWith == Input())
            registeredWith->RemoveReceiver(this);
        registeredWith = nullptr;
        registered = false;
    }
    // Mirrors the AddEventListener call in CreateScreen: listenedOn is set only when that call was
    // made.
    if (listenedOn && listenedOn == Gui() && clientWorld)
        listenedOn->RemoveEventListener(clientWorld);
    listenedOn = nullptr;
    CDungeonMaster::Reset();
}

// Returns false as soon as a required piece is missing: the map itself, the GUI manager or one of
// the three layouts. What was built up to then stays in place, and the next Reset or the
// destructor releases it.
bool CDungeonMasterClient::CreateScreen(const SRunMapState& state, const CGameInfo* info)
{
    // 1.
    Reset();
    if (CInputManager* input = Input()) {
        input->AddReceiver(this);
        registeredWith = input;
    }
    // Set even without an input manager; registeredWith tells Reset whether there is a receiver to
    // remove.
    registered = true;
    gameInfo = info;
    GUI::CGUIManager* gui = Gui();
    // The map's buttons reach the client world's listener (a second
    // registration of it changes nothing).
    if (gui && clientWorld) {
        gui->AddEventListener(clientWorld);
        listenedOn = gui;
    }
    // 2.
    SetPlayerLevel(state.playerLevel);
    // Kept before Build, so the state is remembered even when building the map fails.
    lastState = state;
    if (!Build(state, info))
        return false;
    // 3-5. The backdrop is decoration: without a renderer or its effect the
    // map still works, so neither stops the screen.
    auto camera = std::make_unique<CSceneCamera>();
    // The camera is stored only after Init succeeds, so a non-null sceneCamera means a usable one
    // and the other methods need no further test.
    if (camera->Init())
        sceneCamera = std::move(camera);
    if (Engine::CParticleSystemManager* particles = Engine::GetParticleSystemManager()) {
        backdrop.reset(particles->CreateParticleWrapperByName(kBackdrops[state.runType % 5], 0));
        if (backdrop) {
            backdrop->SetPositionImmediate(CVector3(0.0f, 0.0f, 20.0f));
            // Has its own generator although BuildButtons uses the same seed. The tint's draws
            // therefore cannot shift the node layout, which stays the same with or without a
            // backdrop.
            CRandom tint;
            tint.SetSeed(state.seed);
            // The draw order blue, green, red is part of the result: reordering these lines
            // changes the colour a given seed produces. The range starts at 0.5 so that no channel
            // gets darker than half.
            const float blue = RandomRange(tint, 0.5f, 1.0f);
            const float green = RandomRange(tint, 0.5f, 1.0f);
            const float red = RandomRange(tint, 0.5f, 1.0f);
            backdrop->SetColorImmediate(CColor(red, green, blue, 1.0f));
            // The effect starts fully grown.
            for (int i = 0; i < 60; ++i)
                backdrop->Interpolate(0.33f, 0.0f);
        }
    }
    // Checked this late so that the nodes from Build exist even without a GUI; ApplyState can
    // still update them.
    if (!gui)
        return false;
    // 6.
    hud = gui->LoadGUI(kHudLayout);
    if (!hud)
        return false;
    hud->SetVisible(true);
    if (GUI::CLabel* quest = FindLabel(hud, "Quest")) {
        // Without game info or a main quest for this run type, the label keeps the text from its
        // layout.
        const SMainQuestInfo* mainQuest = info ? info->GetMainQuest(state.runType) : nullptr;
        if (mainQuest)
            quest->SetText(mainQuest->name, true);
    }
    mapLayout = gui->LoadGUI(kMapLayout);
    if (!mapLayout)
        return false;
    // 7.
    levelInfo = gui->LoadGUI(kLevelInfoLayout);
    if (!levelInfo)
        return false;
    levelInfo->SetVisible(false);
    // 8.
    mapPosition = boundsMin = boundsMax = lastCursor = scrollVelocity = CVector2();
    // Cleared together with the positions above, so a drag begun on an earlier map cannot carry on
    // here with an old cursor position.
    dragging = false;
    mapLayout->SetPositionImmediate(mapPosition);
    // 9-12.
    LoadTextures();
    // The order matters from here on: BuildPaths takes its endpoints from nodeButtons, ApplyState
    // paints the buttons and paths, and FitToScreen comes last because it scales the finished
    // layout along with the bounds collected by BuildButtons.
    BuildButtons(state);
    BuildPaths();
    BuildMarkers();
    // 13.
    ApplyState(state);
    // 14-15.
    FitToScreen();
    return true;
}

bool CDungeonMasterClient::LoadTextures()
{
    Engine::CTextureManager* textures = Engine::GetTextureManager();
    for (const SIconFiles& files : kIcons) {
        // Skips keys already loaded. A second Load would overwrite the stored id, and Clear could
        // then release just one of the two.
        if (nodeTextures.count(files.key))
            continue;
        STextures pair;
        if (textures) {
            pair.icon = textures->Load((std::string(kTextureFolder) + files.icon).c_str(), kTextureFlags);
            if (files.background)
                pair.background =
                    textures->Load((std::string(kTextureFolder) + files.background).c_str(), kTextureFlags);
        }
        // Stored even without a texture manager, so lookups find the key and get the default ids.
        nodeTextures[files.key] = pair;
    }
    return textures != nullptr;
}

// Places one button for each unlocked node and grows the bounds that later limit scrolling. The
// jitter is seeded from the state, so the same map and seed give the same layout again.
void CDungeonMasterClient::BuildButtons(const SRunMapState& state)
{
    GUI::CGUIManager* gui = Gui();
    CRandom jitter;
    jitter.SetSeed(state.seed);
    bool first = true;
    for (std::size_t i = 0; i < GetNodeCount(); ++i) {
        const SRunMapNode* node = CDungeonMaster::GetNode(static_cast<std::uint8_t>(i));
        if (!node || node->locked)
            continue;
        SMapNodeButton button;
        button.node = static_cast<std::uint8_t>(i);
        // Three draws per unlocked node, in the order size, dy, dx. Locked nodes are skipped
        // before drawing, so adding a draw, reordering these or unlocking a node moves the buttons
        // that follow.
        const float size = RandomRange(jitter, 140.0f, 150.0f);
        const float dy = RandomRange(jitter, -60.0f, 60.0f);
        const float dx = RandomRange(jitter, -60.0f, 60.0f);
        button.position = GetNodeScreenPosition(params, static_cast<std::uint32_t>(i)) + CVector2(dx, dy);
        button.size = CVector2(size, size);
        button.wrapper = gui ? gui->LoadGUI(kButtonLayout) : nullptr;
        if (button.wrapper) {
            button.wrapper->SetName("Node" + std::to_string(i));
            button.wrapper->SetPositionImmediate(button.position);
            button.wrapper->SetEnabled(state.open[i] != 0);
            button.wrapper->SetSizeImmediate(button.size);
            // Puts the node index on the inner control, the part of the layout that is the actual
            // button.
            if (GUI::CGUIControlWrapper* inner = button.wrapper->FindChild("Button"))
                inner->GetControl()->SetLogicParam1(static_cast<std::uint32_t>(i));
            mapLayout->AddChild(button.wrapper);
        }
        // The position is the button's centre, so the bounds reach half the size plus kBorder to
        // each side. A button of size 144 at x = 300 covers 228 - kBorder to 372 + kBorder.
        const CVector2 half = button.size * 0.5f + CVector2(kBorder, kBorder);
        // The first button sets the bounds outright. Growing them from their zero start would
        // always pull the origin into the map area.
        if (first) {
            boundsMin = button.position - half;
            boundsMax = button.position + half;
            first = false;
        } else {
            boundsMin = Min(boundsMin, button.position - half);
            boundsMax = Max(boundsMax, button.position + half);
        }
        // Stored even when the wrapper failed to load; the bounds already include the node, and
        // ApplyState tries the load again.
        nodeButtons[button.node] = button;
    }
}

void CDungeonMasterClient::BuildPaths()
{
    GUI::CGUIManager* gui = Gui();
    std::set<std::uint8_t> walked;
    for (std::size_t i = 0; i < GetNodeCount(); ++i) {
        const auto a = static_cast<std::uint8_t>(i);
        // Marks the node as handled before its links are read, so a link listed at both ends gives
        // one path. For a link between 2 and 5, node 2 creates Path2_5 and node 5 then skips it.
        // Locked nodes are marked too, so no later node draws a path to them.
        walked.insert(a);
        const SRunMapNode* node = CDungeonMaster::GetNode(a);
        if (!node || node->locked)
            continue;
        for (std::uint8_t l : node->links) {
            if (walked.count(l) || !CDungeonMaster::GetNode(l) || !gui)
                continue;
            GUI::CGUIControlWrapper* path = gui->LoadGUI(kPathLayout);
            if (!path)
                continue;
            path->SetPriority(kPathPriority);
            const auto from = nodeButtons.find(a);
            const auto to = nodeButtons.find(l);
            if (path->GetControl()->GetControlType() != GUI::CONTROL_TYPE_MAP_PATH || from == nodeButtons.end() ||
                to == nodeButtons.end()) {
                // The path is not yet a child of the map layout, so nothing else would free it.
                delete path;
                continue;
            }
            path->SetName("Path" + std::to_string(a) + "_" + std::to_string(l));
            static_cast<GUI::CMapPath*>(path->GetControl())
                ->SetEndpoints(from->second.position, to->second.position, kPathMargin);
            mapLayout->AddChild(path);
            paths.push_back({a, l, path});
        }
    }
}

void CDungeonMasterClient::BuildMarkers()
{
    GUI::CGUIManager* gui = Gui();
    for (std::int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        SMapPlayerMarker& marker = playerMarkers[slot];
        // Drops position, target and rest node from an earlier map, whose node numbers mean
        // nothing on this one.
        marker = SMapPlayerMarker();
        marker.wrapper = gui ? gui->LoadGUI(kMarkerLayout) : nullptr;
        if (!marker.wrapper)
            continue;
        marker.wrapper->SetName("Player" + std::to_string(slot));
        // Hidden until UpdateMarkers finds a present player and a button to stand on.
        marker.wrapper->SetVisible(false);
        mapLayout->AddChild(marker.wrapper);
    }
}

void CDungeonMasterClient::FitToScreen()
{
    GUI::CGUIManager* gui = Gui();
    const float height = gui ? static_cast<float>(gui->GetScreenHeight()) : kReferenceHeight;
    mapLayout->GetControl()->ScaleToScreenHeight(kReferenceHeight, 0.0f);
    const float k = height / kReferenceHeight;
    // The bounds were collected in layout units and must follow the scaling of the layout above,
    // because Scroll compares them with screen pixels.
    boundsMin *= k;
    boundsMax *= k;
    const CVector2 a(-boundsMin.x, -boundsMin.y);
    // Vertically the map is centred if it is taller than the screen and otherwise aligned to its
    // top. With height 800 and bounds -100 to 1100, a.y is 100 and by is -300, so y becomes -100
    // and the map spans -200 to 1000, centred on 400. With a lower bound of 500, both values are
    // 100.
    const float by = std::min(height - boundsMax.y, a.y);
    mapPosition = CVector2(a.x, (by + a.y) * 0.5f);
    mapLayout->SetPositionImmediate(mapPosition);
    // The backdrop view keeps the map's proportions.
    const CVector2 d = boundsMax - boundsMin;
    // The longer side spans one unit and the other follows the ratio. A 2000 by 1000 map gives r =
    // 2 and a view from (-0.5, -0.25) to (0.5, 0.25), before scaling by k. The zero tests keep an
    // empty map from dividing by zero.
    const float r = d.y != 0.0f ? d.x / d.y : 1.0f;
    if (d.x >= d.y) {
        viewMin = CVector2(-0.5f, r != 0.0f ? -0.5f / r : -0.5f);
        viewMax = CVector2(0.5f, r != 0.0f ? 0.5f / r : 0.5f);
    } else {
        viewMin = CVector2(-0.5f, -0.5f * r);
        viewMax = CVector2(0.5f, 0.5f * r);
    }
    viewMin *= k;
    viewMax *= k;
    // The corner that belongs to the map's left and top edges, matching what Scroll computes
    // there.
    cameraTarget = CVector2(viewMin.x, viewMax.y);
    if (sceneCamera)
        sceneCamera->SetPosition(CVector3(viewMin.x, viewMax.y, 0.0f));
}

// Copies open, done and challenge data into the nodes, then repaints paths and buttons from it.
// The nodes have to be updated first, since IconKey and the button code read them rather than the
// state.
bool CDungeonMasterClient::ApplyState(const SRunMapState& state)
{
    for (const SMapPath& path : paths) {
        // A path is lit only if both of its ends are open. The range tests come first because they
        // guard the array reads after them.
        const bool open = path.from < SRunMapState::kMaxNodes && path.to < SRunMapState::kMaxNodes &&
                          state.open[path.from] && state.open[path.to];
        path.wrapper->SetColorImmediate(kWhite);
        path.wrapper->SetAlphaImmediate(open ? 1.0f : kDimAlpha);
    }
    currentNode = state.currentNode;
    lastState = state;
    // Every node takes its state, also without a screen: the client's flows read them.
    for (std::size_t i = 0; i < GetNodeCount() && i < SRunMapState::kMaxNodes; ++i) {
        SRunMapNode* node = Node(i);
        node->open = state.open[i] ? 1 : 0;
        node->done = state.done[i] ? 1 : 0;
        node->challengeIndex = state.challenge[i];
    }
    GUI::CGUIManager* gui = Gui();
    const STextures none;
    for (auto& [i, button] : nodeButtons) {
        SRunMapNode* node = Node(i);
        if (!node)
            continue;
        const auto found = nodeTextures.find(IconKey(*node));
        const STextures textures = found != nodeTextures.end() ? found->second : none;
        if (!button.wrapper && gui && mapLayout) {
            button.wrapper = gui->LoadGUI(kButtonLayout);
            if (button.wrapper) {
                button.wrapper->SetName("Node" + std::to_string(i));
                mapLayout->AddChild(button.wrapper);
            }
        }
        if (!button.wrapper)
            continue;
        const bool open = node->open != 0;
        const bool done = node->done != 0;
        // Done wins over open: a finished node cannot be clicked and is grey but opaque. An open
        // node is white and opaque, a closed one white at kDimAlpha.
        button.wrapper->SetEnabled(open && !done);
        if (done) {
            button.wrapper->SetColorImmediate(kGrey);
            button.wrapper->SetAlphaImmediate(1.0f);
        } else {
            button.wrapper->SetColorImmediate(kWhite);
            button.wrapper->SetAlphaImmediate(open ? 1.0f : kDimAlpha);
        }
        if (GUI::CGUIControlWrapper* inner = button.wrapper->FindChild("Button")) {
            if (inner->GetControl()->GetControlType() == GUI::CONTROL_TYPE_BUTTON) {
                auto* control = static_cast<GUI::CButton*>(inner->GetControl());
                // All three button images get the same icon, so selecting or pressing does not
                // change the symbol.
                SetImageTexture(control->GetDefaultImage(), textures.icon, button.size);
                SetImageTexture(control->GetSelectedImage(), textures.icon, button.size);
                SetImageTexture(control->GetPressedImage(), textures.icon, button.size);
                if (GUI::CControl* image = control->GetDefaultImage()) {
                    if (GUI::CControl* mark = image->FindChild("Done")) {
                        // The start node never shows the mark, even when its done flag is set.
                        const bool shown = done && (node->flags & NODE_PLAYER_START) == 0;
                        mark->SetVisible(shown);
                        if (shown && mark->GetControlType() == GUI::CONTROL_TYPE_BITMAP)
                            static_cast<GUI::CBitmap*>(mark)->SetTextureId(nodeTextures["DONE"].icon);
                    }
                }
            }
        }
        if (GUI::CGUIControlWrapper* background = button.wrapper->FindChild("Background")) {
            // Icons such as DEFAULT have no background file; hiding the control also removes a
            // background left from an earlier state.
            if (textures.background == -1) {
                background->SetVisible(false);
            } else {
                background->SetVisible(true);
                SetImageTexture(background->GetControl(), textures.background, button.size * 2.0f);
            }
        }
    }
    return true;
}

// The level panel needs no call here: Render and Interpolate stop on the visible flag before
// reaching it.
void CDungeonMasterClient::SetShown(bool shown)
{
    visible = shown;
    if (mapLayout)
        mapLayout->SetVisible(shown);
    if (hud)
        hud->SetVisible(shown);
}

void CDungeonMasterClient::Update(float dt)
{
    if (!visible || GetNodeCount() == 0)
        return;
    if (sceneCamera)
        sceneCamera->FlushEngineCamera(dt);
    if (backdrop)
        backdrop->Flush();
    if (levelInfo)
        levelInfo->Update(dt);
    if (hud) {
        hud->SnapInterpolation();
        hud->Update(dt);
    }
    if (mapLayout) {
        mapLayout->SnapInterpolation();
        // Has to run before SetPosition, which hands the freshly scrolled and clamped mapPosition
        // to the layout.
        Scroll(dt);
        mapLayout->SetPosition(mapPosition);
        mapLayout->Update(dt);
    }
    UpdateMarkers(dt);
}

// Adds up stick, mouse drag, screen edge and glide movement in mapPosition, then clamps it once at
// the end. The sources above can therefore overshoot freely.
void CDungeonMasterClient::Scroll(float dt)
{
    CInputManager* input = Input();
    GUI::CGUIManager* gui = Gui();
    const float width = gui ? static_cast<float>(gui->GetScreenWidth()) : 0.0f;
    const float height = gui ? static_cast<float>(gui->GetScreenHeight()) : 0.0f;
    if (input) {
        const std::int32_t pad = input->GetActivePad();
        const SPadState& state = input->GetPad(pad);
        if (state.rightMagnitude > GetStickDeadZone()) {
            const float angle = DegToRad(state.rightAngle);
            CVector2 step(0.0f, 1.0f);
            step.Rotate(angle);
            mapPosition += step * (state.rightMagnitude * kStickScrollSpeed * dt);
        }
        const SMouseState& mouse = input->GetCursorPositionRef();
        const CVector2 cursor(mouse.cursorX, mouse.cursorY);
        if (mouse.leftHeld) {
            // The first frame of a drag only records the cursor. Moving at once would use the
            // lastCursor of an earlier drag and make the map jump.
            if (!dragging) {
                dragging = true;
                scrollVelocity = CVector2();
            } else {
                // The map follows the cursor one to one: a move from x = 400 to 412 shifts it by
                // 12. The last difference stays in scrollVelocity and feeds the glide after
                // release.
                scrollVelocity = cursor - lastCursor;
                mapPosition += scrollVelocity;
            }
            lastCursor = cursor;
        } else {
            dragging = false;
            if (IsFullScreen()) {
                // Speed grows with the depth into the border strip, from 60 units per second at
                // its inner rim to 240 at the screen edge. The cursor is limited to the screen
                // first, so positions beyond it do not scroll faster.
                const auto edge = [dt](float t) { return dt * Lerp(60.0f, 240.0f, t); };
                if (cursor.x <= kEdgeWidth)
                    mapPosition.x += edge((kEdgeWidth - std::max(cursor.x, 0.0f)) / kEdgeWidth);
                if (cursor.x >= width - kEdgeWidth)
                    mapPosition.x -= edge((std::min(cursor.x, width) - width + kEdgeWidth) / kEdgeWidth);
                if (cursor.y <= kEdgeWidth)
                    mapPosition.y += edge((kEdgeWidth - std::max(cursor.y, 0.0f)) / kEdgeWidth);
                if (cursor.y >= height - kEdgeWidth)
                    mapPosition.y -= edge((std::min(cursor.y, height) - height + kEdgeWidth) / kEdgeWidth);
            }
            // The drag's glide.
            scrollVelocity *= kDragDamping;
            // Cuts off slow movement so that the glide ends instead of creeping on by fractions of
            // a unit.
            if (std::fabs(scrollVelocity.x) < 1.0f)
                scrollVelocity.x = 0.0f;
            if (std::fabs(scrollVelocity.y) < 1.0f)
                scrollVelocity.y = 0.0f;
            mapPosition += scrollVelocity;
        }
    }
    const CVector2 hi(-boundsMin.x, -boundsMin.y);
    // Taking the minimum with hi keeps lo <= hi, which std::clamp requires. With bounds -50 to
    // 2000 and width 1000, x may run from -1000 to 50. With an upper bound of 700 both limits are
    // 50, and the map is pinned.
    const CVector2 lo(std::min(width - boundsMax.x, hi.x), std::min(height - boundsMax.y, hi.y));
    mapPosition.x = std::clamp(mapPosition.x, lo.x, hi.x);
    mapPosition.y = std::clamp(mapPosition.y, lo.y, hi.y);
    // A pinned axis has no range to divide by, so the camera takes the middle. Otherwise the value
    // is 0 at lo and 1 at hi.
    const float tx = CompareFloats(hi.x, lo.x, GetEpsilon()) == 0 ? 0.5f : (mapPosition.x - lo.x) / (hi.x - lo.x);
    const float ty = CompareFloats(hi.y, lo.y, GetEpsilon()) == 0 ? 0.5f : (mapPosition.y - lo.y) / (hi.y - lo.y);
    cameraTarget = CVector2(Lerp(viewMax.x, viewMin.x, tx), Lerp(viewMin.y, viewMax.y, ty));
    // The camera slides over the backdrop with the map.
    if (sceneCamera)
        sceneCamera->SetPositionInterpolated(CVector3(cameraTarget.x, cameraTarget.y, 0.0f));
}

void CDungeonMasterClient::Interpolate(float dt, float alpha)
{
    if (!visible)
        return;
    if (levelInfo)
        levelInfo->Interpolate(dt, alpha);
    if (sceneCamera)
        sceneCamera->UpdateEngineCamera(dt, alpha);
    if (backdrop)
        backdrop->Interpolate(dt, alpha);
    if (hud)
        hud->Interpolate(dt, alpha);
    if (mapLayout)
        mapLayout->Interpolate(dt, alpha);
}

// Drawn back to front: backdrop, map, HUD, then the level panel on top. The camera is applied only
// for the backdrop, so without one it is left alone.
void CDungeonMasterClient::Render()
{
    if (!visible)
        return;
    if (sceneCamera && backdrop) {
        sceneCamera->Apply();
        backdrop->Submit();
    }
    if (mapLayout)
        mapLayout->Render();
    if (hud)
        hud->Render();
    if (levelInfo)
        levelInfo->Render();
}

void CDungeonMasterClient::ApplyPlayerData(const CSnapshot& snapshot)
{
    // Replaces the whole set, so a player who is absent from the new snapshot disappears and
    // UpdateMarkers hides the marker.
    playerData.clear();
    for (int slot = 0; slot < CSnapshot::kPlayerSlots && slot < kPlayerSlots; ++slot) {
        if (snapshot.GetPlayerData()[slot].present)
            playerData[slot] = snapshot.GetPlayerData()[slot];
    }
}

void CDungeonMasterClient::HideLevelInfo()
{
    // Counts requests, not visible changes: it goes up even when the panel is missing or already
    // hidden.
    ++levelInfoHides;
    if (levelInfo)
        levelInfo->SetVisible(false);
}

// ---------------------------------------------------------------- markers

std::uint8_t CDungeonMasterClient::GetPathStep(std::uint8_t from, std::uint8_t to) const
{
    // Finds the next node on the way from one node to another. With no valid start, the target
    // itself is the step, which lets a marker without a node go straight there.
    const std::uint8_t a = Checked(from);
    const std::uint8_t b = Checked(to);
    std::uint8_t step = kNoRunMapNode;
    if (a == kNoRunMapNode)
        return b;
    if (b == kNoRunMapNode)
        return kNoRunMapNode;
    const SRunMapNode* nodeA = CDungeonMaster::GetNode(a);
    // A direct link always beats the grid walk below.
    if (IsNodeLinked(*nodeA, b))
        step = b;
    const std::uint32_t columns = params.columns;
    const std::uint32_t ac = a % columns, ar = a / columns, bc = b % columns, br = b / columns;
    if (step == kNoRunMapNode && br < params.rows && ar < params.rows) {
        std::uint32_t next = b;
        // Without a link the walk uses row 1 as its corridor: reach it, move along it to the
        // target's column, then turn off. On a 5 by 3 grid without helpful links, going from 1 to
        // 3 visits 6, 7, 8 and then 3.
        if (ar == 0)
            next = b == a ? b : a + columns;
        else if (ar == 1)
            next = bc > ac ? a + 1 : bc < ac ? a - 1 : br > ar ? a + columns : br < ar ? a - columns : b;
        else
            next = b == a ? b : a - columns;
        step = Checked(next);
    }
    const SRunMapNode* stepNode = step != kNoRunMapNode ? CDungeonMaster::GetNode(step) : nullptr;
    if (stepNode && stepNode->locked) {
        // A locked step is replaced by the first neighbour that also links back to this node. If
        // there is none, the locked step is returned, and callers have to cope with it.
        for (std::uint8_t l : nodeA->links) {
            const SRunMapNode* linked = CDungeonMaster::GetNode(l);
            if (linked && IsNodeLinked(*linked, a)) {
                step = l;
                break;
            }
        }
    }
    return step;
}

// Works in two passes: the first takes new targets and looks from playerData, the second moves the
// markers. The level panel comes last because it depends on the rest nodes set here.
void CDungeonMasterClient::UpdateMarkers(float dt)
{
    for (std::int32_t slot = 0; slot < kPlayerSlots; ++slot)
        playerMarkers[slot].present = playerData.count(slot) != 0;
    const std::uint8_t local = LocalSlot();
    const CClientMatchManager* match = clientWorld ? clientWorld->GetMatchManager() : nullptr;
    for (const auto& [slot, entry] : playerData) {
        if (slot < 0 || slot >= kPlayerSlots)
            continue;
        SMapPlayerMarker& marker = playerMarkers[slot];
        const std::uint8_t m = Checked(entry.owner.mapNode);
        if (marker.targetNode != m) {
            // A marker caught between nodes first counts as being at the node it was heading for,
            // and the new route starts from there.
            marker.fromNode = marker.nextNode;
            marker.targetNode = m;
            marker.nextNode = GetPathStep(marker.fromNode, m);
            const SRunMapNode* next = marker.nextNode != kNoRunMapNode ? CDungeonMaster::GetNode(marker.nextNode)
                                                                       : nullptr;
            // If even the replacement from GetPathStep is locked, the marker skips the route and
            // heads directly for its target.
            if (next && next->locked)
                marker.nextNode = marker.targetNode;
        }
        if (!marker.wrapper)
            continue;
        if (match) {
            if (GUI::CGUIControlWrapper* background = marker.wrapper->FindChild("Background"))
                background->SetColorImmediate(match->GetPlayerColour(slot, entry.owner.team));
        }
        const SMaskInfo* mask = gameInfo ? gameInfo->GetMaskDef(entry.owner.selectedMask) : nullptr;
        if (mask && entry.owner.selectedMask < gameInfo->GetMaskTable().size()) {
            if (GUI::CGUIControlWrapper* picture = marker.wrapper->FindChild("Mask")) {
                GUI::CGUIBitmapWrapper bitmap(*picture);
                if (bitmap.IsOfKind())
                    bitmap.SetTexture(mask->texture);
            }
        }
        if (slot == local)
            marker.wrapper->SetPriority(kLocalMarkerPriority);
        else
            marker.wrapper->SetScale(CVector2(kOtherMarkerScale, kOtherMarkerScale));
    }
    for (std::int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        SMapPlayerMarker& marker = playerMarkers[slot];
        bool shown = false;
        const auto button = nodeButtons.find(marker.nextNode);
        if (marker.present && marker.nextNode != kNoRunMapNode && button != nodeButtons.end() &&
            button->second.wrapper) {
            // Read from the control rather than from the stored button position, which FitToScreen
            // does not scale.
            const CVector2 target = button->second.wrapper->GetControl()->GetTargetState().position;
            const CVector2 previous = marker.position;
            const CVector2 toTarget = target - marker.position;
            const float distance = toTarget.Length();
            // Guards the division for a marker already standing on its target. Any real movement
            // also clears restNode, which blocks pad choices and closes the level panel on the
            // way.
            if (distance > 0.0f) {
                marker.position += toTarget * (kMarkerSpeed * dt / distance);
                marker.restNode = kNoRunMapNode;
            }
            // The dot product turns negative once the marker has passed the target. Going from 0
            // towards 10 with a step of 12 gives 10 * -2 = -20, so it is set back to 10. Zero
            // means it is exactly there.
            if ((target - previous).Dot(target - marker.position) <= 0.0f || marker.snap) {
                marker.position = target;
                marker.fromNode = marker.nextNode;
                // Only the final node counts as rest. At a node in between, the next step is
                // fetched, and snap stays set so that the next update jumps on as well.
                if (marker.nextNode == marker.targetNode) {
                    marker.restNode = marker.nextNode;
                    marker.snap = false;
                } else {
                    marker.nextNode = GetPathStep(marker.fromNode, marker.targetNode);
                }
            }
            if (marker.wrapper) {
                // A marker that was hidden is placed at once; interpolating would show it sliding
                // in from its old position.
                if (marker.hidden)
                    marker.wrapper->SetPositionImmediate(marker.position);
                else
                    marker.wrapper->SetPosition(marker.position);
            }
            shown = true;
        }
        if (marker.wrapper)
            marker.wrapper->SetVisible(shown);
        marker.hidden = !shown;
    }
    UpdateLevelInfo();
}

// Shows the panel only when the local marker rests on an open, unfinished node other than the
// start and every other present player rests on the same one.
void CDungeonMasterClient::UpdateLevelInfo()
{
    if (!levelInfo)
        return;
    const std::uint8_t local = LocalSlot();
    const SRunMapNode* node = nullptr;
    if (local < kPlayerSlots && playerMarkers[local].restNode != kNoRunMapNode) {
        const std::uint8_t rest = playerMarkers[local].restNode;
        node = CDungeonMaster::GetNode(rest);
        if (node && ((node->flags & NODE_PLAYER_START) || !node->open || node->done))
            node = nullptr;
        for (std::int32_t slot = 0; node && slot < kPlayerSlots; ++slot) {
            if (slot != local && playerMarkers[slot].present && playerMarkers[slot].restNode != rest)
                node = nullptr;
        }
    }
    if (!node) {
        levelInfo->SetVisible(false);
        return;
    }
    // The text is filled in only on the change from hidden to shown. Walking to another node
    // clears restNode and hides the panel, so the new node's text is written on arrival.
    if (levelInfo->IsVisible())
        return;
    if (GUI::CLabel* name = FindLabel(levelInfo, "Name"))
        name->SetText(GetLevelName(*node), true);
    if (GUI::CLabel* level = FindLabel(levelInfo, "Level")) {
        const CTextTable* table = GetTextTable();
        std::u16string text = table ? table->GetText("TEXT_LEVEL") : u"TEXT_LEVEL";
        text += u": ";
        // Decimal digits and the minus sign have the same codes in UTF-16, so widening each
        // character is enough. Level 12 gives the translated word followed by ": 12".
        for (char c : std::to_string(node->level))
            text += static_cast<char16_t>(c);
        // Leaves one unit of kLevelTextUnits unused, cutting long translations at the end.
        if (text.size() > kLevelTextUnits - 1)
            text.resize(kLevelTextUnits - 1);
        level->SetTextW(text);
    }
    levelInfo->SetVisible(true);
}

// ---------------------------------------------------------------- pad

const SRunMapNode* CDungeonMasterClient::PadCandidate(std::int32_t kind, std::uint8_t cur) const
{
    const SRunMapNode* found = nullptr;
    switch (kind) {
    case EV_GAMEPAD_GUI_UP: found = FindNodeAbove(cur); break;
    case EV_GAMEPAD_GUI_DOWN: found = FindNodeBelow(cur); break;
    case EV_GAMEPAD_GUI_LEFT: found = FindNodeLeft(cur); break;
    case EV_GAMEPAD_GUI_RIGHT: found = FindNodeRight(cur); break;
    // The diagonal lookups are returned as they come; the link test at the end covers only the
    // four straight directions.
    case EV_GAMEPAD_GUI_NE: return GetNodeUpRight(cur, true);
    case EV_GAMEPAD_GUI_SE: return GetNodeDownRight(cur, true);
    case EV_GAMEPAD_GUI_SW: return GetNodeDownLeft(cur, true);
    case EV_GAMEPAD_GUI_NW: return GetNodeUpLeft(cur, true);
    default: return nullptr;
    }
    return found && IsNodeLinked(*found, cur) ? found : nullptr;
}

// Returns true for each direction event of the active pad, even if no choice follows, and false
// for other events.
bool CDungeonMasterClient::OnInputEvent(const SInputEvent& event)
{
    // Relies on the eight direction events being numbered in one run from UP to NW.
    if (event.kind < EV_GAMEPAD_GUI_UP || event.kind > EV_GAMEPAD_GUI_NW)
        return false;
    CInputManager* input = Input();
    const std::int32_t activePad = input ? input->GetActivePad() : 0;
    if (event.data1 != activePad)
        return false;
    const std::uint8_t c = LocalSlot();
    if (c >= kPlayerSlots)
        return true;
    const SMapPlayerMarker& marker = playerMarkers[c];
    const auto entry = playerData.find(c);
    // Ignores input while the marker is still walking, so a choice always starts from the node the
    // player sees the marker on.
    if (marker.restNode != marker.targetNode || entry == playerData.end())
        return true;
    const std::uint8_t cur = Checked(entry->second.owner.mapNode);
    if (cur == kNoRunMapNode)
        return true;
    const SRunMapNode* candidate = PadCandidate(event.kind, cur);
    // A node without a button, a closed one or the current one is not sent.
    if (candidate && nodeButtons.count(candidate->index) && candidate->index < GetNodeCount() && candidate->open &&
        candidate->index != cur) {
        if (IClientWorldClient* client = clientWorld ? clientWorld->GetWorldClient() : nullptr)
            client->SendMapNodeChoice(candidate->index);
    }
    return true;
}
