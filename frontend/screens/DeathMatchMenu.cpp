/*
 * Runs the multiplayer menu as a state machine on one value, panel, which names the layout on show
 * or the step in progress. A click is posted by OnGUIEvent, returns through OnInputEvent and is
 * handled by OnMenuAction according to panel. Lobby and browser results arrive in the callbacks at
 * the end, while ActiveUpdate polls a starting local server. The flag lobbyGame decides whether a
 * match is hosted through a lobby, and gameMode, mainQuest, hardcore and privateGame hold the
 * host's choices. Init follows Load, since it opens boxes for objects Load made.
 */
#include "frontend/screens/DeathMatchMenu.h"

#include "core/input/InputManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/Scene.h"
#include "frontend/modes/MenuGameMode.h"
#include "frontend/screens/NewGame.h"
#include "game/presentation/LogicEvent.h"
#include "game/rules/GameInfo.h"
#include "game/session/ProfileData.h"
#include "game/world/ClientWorld.h"
#include "gui/Control.h"
#include "gui/ControlTypes.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/Edit.h"
#include "gui/controls/Label.h"
#include "gui/controls/Selector.h"
#include "gui/controls/Table.h"
#include "net/Client.h"
#include "net/ServerThread.h"

#include <cstdio>
#include <utility>

namespace {

constexpr const char* kLobbyList = "LOBBY_LIST";
constexpr const char* kServerList = "SERVER_LIST";
constexpr const char* kMemberList = "MEMBER_LIST";
constexpr const char* kHostTable = "HostMenuTable";
constexpr const char* kMatchNameEdit = "MatchNameEdit";
// The order is the row order of the host table. FillHostMenu, OnSelectorChanged and CountHostRows
// rely on the same positions, so a row cannot be moved here alone.
constexpr const char* kHostSelectors[CDeathMatchMenuState::kHostRowCount] = {
    "GameModeSelector", "LobbyModeSelector", "ChapterSelector", "HardcoreModeSelector"};
// The questState value that opens the hardcore row; a state of 0 keeps a quest out of the chapter
// list.
constexpr std::uint8_t kQuestCompleted = 255;

// The cast is unchecked beyond the type value, so the caller must pass the type that belongs to T.
// Null and other types give null.
template <typename T> T* As(GUI::CControl* control, GUI::EGUIControlType type)
{
    return control && control->GetControlType() == type ? static_cast<T*>(control) : nullptr;
}

// A control anywhere below the root (the root itself included).
GUI::CControl* FindControl(GUI::CControl* root, const std::string& name)
{
    if (!root)
        return nullptr;
    if (root->GetName() == name)
        return root;
    // The control's own lookup is tried before the depth-first walk, so a match it finds wins over
    // one met deeper in the tree.
    if (GUI::CControl* direct = root->FindChild(name))
        return direct;
    for (const auto& child : root->GetChildren())
        if (GUI::CControl* found = FindControl(child.second, name))
            return found;
    return nullptr;
}

GUI::CControl* FindControl(const GUI::CGUIControlWrapper* wrapper, const std::string& name)
{
    return wrapper ? FindControl(wrapper->GetControl(), name) : nullptr;
}

void SetLabel(GUI::CControl* row, const char* name, const std::string& text)
{
    // A row layout without this label is accepted, and the text is simply not shown.
    if (auto* label = As<GUI::CLabel>(FindControl(row, name), GUI::CONTROL_TYPE_LABEL))
        label->SetText(text, false);
}

void SetLabelW(GUI::CControl* row, const char* name, const std::u16string& text)
{
    if (auto* label = As<GUI::CLabel>(FindControl(row, name), GUI::CONTROL_TYPE_LABEL))
        label->SetTextW(text);
}

// The row and every control in it carry the entry's index, so that a click
// anywhere in the row names it.
void SetRowIndex(GUI::CControl* row, std::uint32_t index)
{
    if (!row)
        return;
    row->SetLogicParam1(index);
    for (const auto& child : row->GetChildren())
        SetRowIndex(child.second, index);
}

// Every LOGIC_BUTTON but NONE comes back as a logic event with all its values.
void PostLogicEvent(const GUI::CControl& sender)
{
    CInputManager* input = GetInputManager();
    if (!input || sender.GetLogicButton() == LOGIC_BUTTON_NONE)
        return;
    SInputEvent posted;
    // OnInputEvent reads payload[0] as the action and payload[1] as the row index that SetRowIndex
    // stored.
    posted.Set(EV_LOGIC_EVENT, sender.GetLogicButton(), 0);
    posted.payload[0] = sender.GetLogicData();
    posted.payload[1] = static_cast<std::int32_t>(sender.GetLogicParam1());
    posted.payload[2] = static_cast<std::int32_t>(sender.GetLogicParam2());
    posted.payload[3] = static_cast<std::int32_t>(sender.GetLogicParam3());
    input->PostEvent(posted);
}

std::string PlayersText(std::uint32_t players, std::uint32_t limit)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%u/%u", players, limit);
    return text;
}

} // namespace

CDeathMatchMenuState::CDeathMatchMenuState(IGameMode* mode) : IGameModeState(mode) {}

CDeathMatchMenuState::~CDeathMatchMenuState() { CDeathMatchMenuState::Unload(); }

CClient* CDeathMatchMenuState::Client() const
{
    return GetGameMode() ? GetGameMode()->GetClient() : nullptr;
}

const SProfileData* CDeathMatchMenuState::Profile() const
{
    CClient* client = Client();
    return client ? &client->GetServices().GetProfile() : nullptr;
}

// ---------------------------------------------------------------- rules

SGameSettings CDeathMatchMenuState::MakeGameSettings(std::int32_t gameMode, std::int32_t mainQuest, bool hardcore,
                                                     const SProfileData& profile)
{
    SGameSettings settings;
    settings.gameMode = gameMode;
    settings.matchParameter = GetTeamCount(gameMode);
    // A quest outside 0 to 255 becomes quest 0, because the settings carry it in one byte: 300
    // gives 0 instead of wrapping to 44.
    const std::uint8_t quest = mainQuest >= 0 && mainQuest < 256 ? static_cast<std::uint8_t>(mainQuest) : 0;
    // Hardcore holds only for a quest the profile has completed, whatever was asked for. The
    // choice can be stale, as the hardcore row may be hidden after it was set.
    settings.hardcore = hardcore && profile.IsQuestCompleted(quest) ? 1 : 0;
    settings.mainQuest = quest;
    return settings;
}

// The count works as a cut from the top: 2 shows mode and privacy, 3 adds the chapter and 4 adds
// hardcore. Modes other than co-op have no use for the last two, and hardcore appears once the
// chosen quest is completed.
std::uint32_t CDeathMatchMenuState::CountHostRows(std::int32_t gameMode, std::int32_t mainQuest,
                                                  const SProfileData& profile)
{
    if (gameMode != GAME_MODE_COOP)
        return 2;
    // The range test comes first, as mainQuest indexes the state array.
    const bool completed = mainQuest >= 0 && mainQuest < SProfileData::kQuestCount &&
                           profile.questState[mainQuest] == kQuestCompleted;
    return completed ? 4 : 3;
}

std::string CDeathMatchMenuState::MakeMatchName(const std::u16string& text)
{
    // The server keeps the first bytes of its name: the cut is made here,
    // on whole characters, so that it never splits one.
    std::size_t units = text.size();
    std::string name = WideToUtf8(text);
    while (name.size() > kMaxServerNameChars && units > 0) {
        const std::size_t less = units > name.size() - kMaxServerNameChars ? units - 1 : 0;
        units = CutWide(text, less).size();
        name = WideToUtf8(CutWide(text, units));
    }
    return name;
}

SNetAddress CDeathMatchMenuState::ReachableAddress(const SNetAddress& reported)
{
    if (reported.kind != SNetAddress::IPv4 || reported.ipv4.address != 0)
        return reported;
    SIPv4SockAddr loopback = reported.ipv4;
    SIPv4SockAddr parsed;
    // The port 1 is thrown away, since just the parsed address is copied.
    if (MakeSockAddr(parsed, "127.0.0.1", 1))
        loopback.address = parsed.address;
    return SNetAddress::FromSockAddr(loopback);
}

// ---------------------------------------------------------------- seams

bool CDeathMatchMenuState::ConnectClient(const SNetAddress& address, bool local, bool secondFlag, bool directIp)
{
    CClient* client = Client();
    return client && client->Connect(address, local, secondFlag, directIp);
}

bool CDeathMatchMenuState::ConnectClientToEntry(const SServerEntry& entry)
{
    CClient* client = Client();
    return client && client->ConnectToServerEntry(entry);
}

bool CDeathMatchMenuState::StartServer(const SLocalServerStart& values)
{
    return StartLocalServer(values);
}

bool CDeathMatchMenuState::CreateLobby(std::uint32_t maxMembers, const std::string& name, bool privateLobby,
                                       std::int32_t mode)
{
    return lobby && lobby->Create(maxMembers, name, privateLobby, mode);
}

SLocalServerStatus CDeathMatchMenuState::ReadLocalServer() const
{
    SLocalServerStatus status;
    // Both the thread and the server in it must be running; WaitForServer treats anything less as
    // a failed start unless the address is ready.
    status.running = IsServerThreadRunning() && IsServerRunning();
    status.failed = HasServerFailed();
    // The in-process ring is ready first; the UDP address follows.
    const SNetAddress address = GetServerAddress();
    // Ready also requires an IPv4 address, so the in-process one does not end the wait too early.
    status.addressReady = IsServerAddressReady() && address.kind == SNetAddress::IPv4;
    status.address = address;
    return status;
}

void CDeathMatchMenuState::ShowBox(const char* textKey, bool error)
{
    if (GUI::CGUIManager* gui = GetGUIManager())
        gui->ShowMsgBox(textKey, true, error ? GUI::MSGBOX_ICON_ERROR | GUI::MSGBOX_OK : GUI::MSGBOX_OK, kBoxValue,
                        0.0f);
}

// ---------------------------------------------------------------- life

bool CDeathMatchMenuState::Load()
{
    // Makes a repeated Load start from nothing, so handles from an earlier or half-finished one
    // are released first.
    Unload();
    IGameModeState::Load();
    SetLoaded(false);
    GUI::CGUIManager* gui = GetGUIManager();
    bool ok = gui != nullptr;
    const std::pair<std::int32_t*, const char*> rows[] = {
        {&lobbyRow, kLobbyRowLayout}, {&memberRow, kMemberRowLayout}, {&serverRow, kServerRowLayout}};
    // The first failure stops this loop and the one below. What was acquired until then stays in
    // the members, where Unload releases it.
    for (const auto& [row, path] : rows) {
        if (!ok)
            break;
        *row = gui->Acquire(path);
        ok = *row != -1;
    }
    const bool direct = CMenuGameMode::IsIpServerMode();
    struct SLayout {
        std::unique_ptr<GUI::CGUIControlWrapper>* wrapper;
        const char* path;
    };
    // Direct mode swaps the main layout for its own; the other four layouts are the same in both
    // modes.
    const SLayout layouts[] = {{&mainMenu, direct ? kDirectMainLayout : kMainLayout},
                               {&lobbyBrowserPanel, kLobbyBrowserLayout},
                               {&serverBrowserPanel, kServerBrowserLayout},
                               {&lobbyPanel, kLobbyLayout},
                               {&hostMenu, kHostMenuLayout}};
    for (const SLayout& layout : layouts) {
        if (!ok)
            break;
        layout.wrapper->reset(gui->LoadGUI(layout.path));
        ok = *layout.wrapper != nullptr;
    }
    // The wait box is opened in Init: Load may run on the creator thread.
    if (ok) {
        lobby = std::make_unique<CLobby>(this);
        lobbyBrowser = std::make_unique<CLobbyBrowser>(this);
        serverBrowser = std::make_unique<CServerBrowser>(this);
    }
    bool loaded = false;
    if (ok) {
        // Starts the layouts faded out, so the fade-in in ShowPanels begins from nothing.
        FadePanels(false, 0.0f);
        newGame = std::make_unique<CGUINewGame>(GetGameMode());
        newGame->Load();
        if (Engine::CTextureManager* textures = Engine::GetTextureManager()) {
            reachedTexture = textures->Load(kReachedTexture, kTextureFlag);
            unreachedTexture = textures->Load(kUnreachedTexture, kTextureFlag);
        }
        // Both textures are required: a missing one, or no texture manager at all, fails the load
        // although the layouts are there.
        loaded = newGame && reachedTexture != -1 && unreachedTexture != -1;
    }
    gameMode = lobbyGame || direct ? GAME_MODE_COOP : GAME_MODE_DEATHMATCH;
    SetLoaded(loaded);
    return loaded;
}

bool CDeathMatchMenuState::Init()
{
    GUI::CGUIManager* gui = GetGUIManager();
    // The test on waitBox keeps a second Init from opening another box.
    if (!waitBox && gui)
        waitBox = gui->OpenDefaultMsgBox(this, "TEXT_CONNECTING", true, GUI::MSGBOX_SPINNING, kBoxValue, 0.0f);
    // Tried even when the wait box failed, but both must succeed for Init to return true.
    const bool boxes = newGame && newGame->OpenMessageBoxes();
    return waitBox != nullptr && boxes;
}

// Can run on a state that was never loaded or only partly loaded: handles at -1 and null pointers
// are skipped, and what is released is reset. Load and the destructor both depend on this.
void CDeathMatchMenuState::Unload()
{
    if (Engine::CTextureManager* textures = Engine::GetTextureManager())
        for (std::int32_t* texture : {&reachedTexture, &unreachedTexture})
            if (*texture != -1)
                textures->Release(*texture);
    reachedTexture = unreachedTexture = -1;
    GUI::CGUIManager* gui = GetGUIManager();
    // The box belongs to the GUI manager, so it is closed there and the pointer is then only
    // cleared.
    if (waitBox && gui)
        gui->CloseMsgBox(waitBox);
    waitBox = nullptr;
    lobbyPanel.reset();
    hostMenu.reset();
    serverBrowserPanel.reset();
    lobbyBrowserPanel.reset();
    mainMenu.reset();
    newGame.reset();
    for (std::int32_t* row : {&serverRow, &lobbyRow, &memberRow}) {
        if (*row != -1 && gui)
            gui->Release(*row);
        *row = -1;
    }
    lobby.reset();
    lobbyBrowser.reset();
    serverBrowser.reset();
    // A reload starts from the menu panel instead of a step whose lobby or server work is gone.
    panel = kPanelMenu;
}

void CDeathMatchMenuState::FadePanels(bool in, float seconds)
{
    for (GUI::CGUIControlWrapper* wrapper :
         {mainMenu.get(), lobbyBrowserPanel.get(), serverBrowserPanel.get(), lobbyPanel.get(), hostMenu.get()}) {
        if (!wrapper)
            continue;
        if (in)
            wrapper->FadeIn(seconds);
        else
            wrapper->FadeOut(seconds);
    }
}

void CDeathMatchMenuState::ShowPanels()
{
    FadePanels(true, kFadeSeconds);
}

void CDeathMatchMenuState::ShowConsole(bool show)
{
    if (CClient* client = Client()) {
        if (show)
            client->ShowConsole();
        else
            client->HideConsole();
    }
}

// The one place that changes panel while the state is in use. Callers that may get an answer at
// once set it before they send the request, because some callbacks check panel.
void CDeathMatchMenuState::SetPanel(std::int32_t newPanel)
{
    // Tests the old panel before it is overwritten, so the console goes away whichever way the
    // lobby is left.
    if (panel == kPanelLobby)
        ShowConsole(false);
    panel = newPanel;
    GUI::CGUIControlWrapper* shown = nullptr;
    switch (newPanel) {
    case kPanelMenu: shown = mainMenu.get(); break;
    case kPanelServerList: shown = serverBrowserPanel.get(); break;
    case kPanelLobbyList: shown = lobbyBrowserPanel.get(); break;
    case kPanelLobby: shown = lobbyPanel.get(); break;
    case kPanelHostMenu: shown = hostMenu.get(); break;
    default:
        // Steps such as searching, joining or connecting have no layout. They pass this range test
        // with shown still null, so the loop below hides all five layouts.
        if (newPanel < kPanelMenu || newPanel > kPanelCharacter)
            return;
        break;
    }
    for (GUI::CGUIControlWrapper* wrapper :
         {mainMenu.get(), lobbyBrowserPanel.get(), serverBrowserPanel.get(), lobbyPanel.get(), hostMenu.get()})
        if (wrapper)
            wrapper->SetVisible(wrapper == shown);
    if (newPanel == kPanelLobby)
        ShowConsole(true);
    else if (newPanel == kPanelHostMenu)
        FillHostMenu();
    else if (newPanel == kPanelCharacter && newGame)
        newGame->SetVisible(true);
}

void CDeathMatchMenuState::Enter()
{
    IGameModeState::Enter();
    // The state opens on character choice; StartGame later leads from there to the menu panel.
    SetPanel(kPanelCharacter);
    HideWaitBox();
    // Drops a lobby still held from an earlier visit.
    if (lobby)
        lobby->Leave();
    if (newGame) {
        newGame->FadeIn(kFadeSeconds);
        newGame->SetVisible(true);
        newGame->Open(false);
    }
    auto* menu = dynamic_cast<CMenuGameMode*>(GetGameMode());
    // Both a failed cast and a missing scene leave null here, and the camera then stays where it
    // is.
    if (CScene* scene = menu ? menu->GetScene() : nullptr)
        scene->MoveCamera(kFocusCamera, kCameraSeconds);
}

void CDeathMatchMenuState::Leave()
{
    IGameModeState::Leave();
    ShowConsole(false);
    HideWaitBox();
    if (lobby)
        lobby->Leave();
    FadePanels(false, 0.0f);
    for (GUI::CGUIControlWrapper* wrapper :
         {mainMenu.get(), lobbyBrowserPanel.get(), serverBrowserPanel.get(), lobbyPanel.get(), hostMenu.get()})
        if (wrapper)
            wrapper->SetVisible(false);
    if (newGame) {
        newGame->FadeOut(0.0f);
        newGame->SetVisible(false);
    }
}

// Leaves the character page for the menu. The panel is set before the fade-in, so the main layout
// is the visible one while it runs.
void CDeathMatchMenuState::StartGame()
{
    IGameModeState::StartGame();
    if (newGame)
        newGame->SetVisible(false);
    SetPanel(kPanelMenu);
    ShowPanels();
}

bool CDeathMatchMenuState::CanGoBack()
{
    GUI::CGUIManager* gui = GetGUIManager();
    // Going back is refused in the other panels, while the wait box is shown and while a message
    // box of the GUI manager is open.
    return panel == kPanelMenu && !(waitBox && waitBox->IsShown()) && !(gui && gui->GetOwnMsgBoxCount() > 0);
}

void CDeathMatchMenuState::OnText(const char16_t* text)
{
    IGameModeState::OnText(text);
    if (lobby && text)
        lobby->SendChatMessage(text);
}

// ---------------------------------------------------------------- step

void CDeathMatchMenuState::ActiveUpdate(float dt)
{
    IGameModeState::ActiveUpdate(dt);
    for (GUI::CGUIControlWrapper* wrapper :
         {mainMenu.get(), lobbyBrowserPanel.get(), serverBrowserPanel.get(), lobbyPanel.get(), hostMenu.get()})
        if (wrapper)
            wrapper->Update(dt);
    switch (panel) {
    case kPanelLobby:
        // Checked on each update because the member count can change while the lobby is on show.
        if (GUI::CControl* invite = FindControl(lobbyPanel.get(), "INVITE"))
            invite->SetVisible(lobby && !lobby->IsFull());
        break;
    // Starting takes two updates: this one tells the lobby and moves on, and the next starts the
    // server.
    case kPanelLobbyStarting:
        if (lobby)
            lobby->SetGameStarting();
        SetPanel(kPanelStartingLobbyServer);
        break;
    case kPanelStartingLobbyServer:
        StartLobbyGame();
        break;
    case kPanelWaitingForServer:
        WaitForServer();
        break;
    case kPanelCharacter:
        if (newGame)
            newGame->Update(dt);
        break;
    default:
        break;
    }
}

void CDeathMatchMenuState::StartLobbyGame()
{
    const SProfileData* profile = Profile();
    // The lobby's own mode, member limit, name and lock take precedence over the host menu's
    // values, which serve only when there is no lobby.
    const std::int32_t mode = lobby ? lobby->GetGameMode() : gameMode;
    const SGameSettings settings = MakeGameSettings(mode, mainQuest, hardcore != 0, profile ? *profile : SProfileData());
    const int maxPlayers = lobby ? static_cast<int>(lobby->GetMemberLimit()) : GetMaxPlayers(mode);
    const bool hidden = IsLobbyGamePrivate(lobby && lobby->IsLocked(), mode);
    const std::string name = lobby ? lobby->GetName() : std::string();
    // A failed start also gives up the lobby, so the menu panel does not come back with one still
    // held.
    if (!StartHostedServer(maxPlayers, name, hidden, settings)) {
        LeaveLobby();
        Fail("TEXT_ERROR_CREATING_SERVER");
        return;
    }
    SetPanel(kPanelWaitingForServer);
}

// Runs once per update while the server starts, with three outcomes: connect when the address is
// ready, wait while the server runs without failure, or else report an error and return to the
// menu.
void CDeathMatchMenuState::WaitForServer()
{
    const SLocalServerStatus server = ReadLocalServer();
    if (server.addressReady) {
        HideWaitBox();
        const SNetAddress address = ReachableAddress(server.address);
        // A lobby game hands the address to the lobby and does not connect here;
        // OnLobbyServerAddress makes that connection. Other games connect directly.
        if (lobbyGame) {
            if (lobby)
                lobby->SetServerAddress(address);
        } else {
            ConnectClient(address, true, true, true);
        }
        // Leaves the waiting step, so the next update does not connect a second time.
        SetPanel(kPanelConnecting);
        return;
    }
    if (server.running && !server.failed)
        return;
    HideWaitBox();
    Fail("TEXT_ERROR_CREATING_SERVER");
}

void CDeathMatchMenuState::Interpolate(float dt, float alpha)
{
    for (GUI::CGUIControlWrapper* wrapper :
         {mainMenu.get(), lobbyBrowserPanel.get(), serverBrowserPanel.get(), lobbyPanel.get(), hostMenu.get()})
        if (wrapper)
            wrapper->Interpolate(dt, alpha);
    // The character page is stepped and drawn only while it is the current panel, unlike the five
    // layouts, which are always passed on.
    if (panel == kPanelCharacter && newGame)
        newGame->Interpolate(dt, alpha);
}

void CDeathMatchMenuState::Render()
{
    for (GUI::CGUIControlWrapper* wrapper :
         {mainMenu.get(), lobbyBrowserPanel.get(), serverBrowserPanel.get(), lobbyPanel.get(), hostMenu.get()})
        if (wrapper)
            wrapper->Render();
    if (panel == kPanelCharacter && newGame)
        newGame->Render();
}

// ---------------------------------------------------------------- boxes

void CDeathMatchMenuState::ShowWaitBox(const char* textKey)
{
    // The box is made in Init, so before that, or if opening it failed, waiting goes on without a
    // box.
    if (!waitBox)
        return;
    waitBox->SetText(textKey, true);
    waitBox->Show();
}

void CDeathMatchMenuState::HideWaitBox()
{
    if (waitBox)
        waitBox->Hide();
}

// The common way out of a failed step: an error box over the main menu. It leaves the wait box and
// the lobby alone, so callers deal with those themselves.
void CDeathMatchMenuState::Fail(const char* textKey)
{
    ShowBox(textKey, true);
    SetPanel(kPanelMenu);
}

void CDeathMatchMenuState::LeaveLobby()
{
    if (lobby)
        lobby->Leave();
}

// ---------------------------------------------------------------- events

void CDeathMatchMenuState::OnGUIEvent(const GUI::SGUIEvent& event)
{
    // The character page sees the event first, but handling goes on below, so its buttons are also
    // posted as logic events.
    if (panel == kPanelCharacter && newGame)
        newGame->OnGUIEvent(event);
    GUI::CControl* sender = event.GetSender();
    if (!sender)
        return;
    if (event.GetType() == GUI::GUI_EVENT_ACTIVATE) {
        PostLogicEvent(*sender);
        // This flips the same flag that the host menu's hardcore selector sets.
        if (sender->GetLogicData() == GUI::BUTTON_ACTION_HARDCORE_MODE)
            hardcore = hardcore ? 0 : 1;
    } else if (event.GetType() == GUI::GUI_EVENT_SELECTOR_CHANGED) {
        OnSelectorChanged(sender->GetName(), event.GetParams().GetInt("SELECTOR_VALUE", 0));
    }
}

void CDeathMatchMenuState::OnSelectorChanged(const std::string& name, std::int32_t value)
{
    if (name == kHostSelectors[0]) {
        gameMode = value;
        // The mode decides how many rows are in use: a change from co-op to another mode brings
        // the table down to 2.
        UpdateHostMenuRows();
    } else if (name == kHostSelectors[1]) {
        privateGame = value != 0 ? 1 : 0;
    } else if (name == kHostSelectors[2]) {
        mainQuest = value;
        // Another chapter can show or hide the hardcore row, which depends on that quest being
        // completed.
        UpdateHostMenuRows();
    } else if (name == kHostSelectors[3]) {
        hardcore = value != 0 ? 1 : 0;
    }
}

bool CDeathMatchMenuState::OnInputEvent(const SInputEvent& event)
{
    // The character page takes all input while it is current, Escape included, so nothing below
    // runs for it.
    if (panel == kPanelCharacter && newGame)
        return newGame->OnInputEvent(event);
    if (event.kind == EV_KEY_PRESSED && event.data0 == kEscapeKey)
        return OnEscape();
    if (IsMenuLogicEvent(event))
        return OnMenuAction(event.payload[0], static_cast<std::uint32_t>(event.payload[1]));
    return false;
}

bool CDeathMatchMenuState::OnEscape()
{
    switch (panel) {
    case kPanelMenu:
        if (GetGameMode())
            GetGameMode()->GoBack();
        break;
    case kPanelHostMenu:
        SetPanel(kPanelMenu);
        break;
    case kPanelServerList:
    case kPanelLobbyList:
    case kPanelSearchingLobbies:
    case kPanelLobby:
        // One path serves the list, search and lobby panels. Cancelling, hiding and leaving do no
        // more than is needed for whichever of them was open.
        if (serverBrowser)
            serverBrowser->CancelRequest();
        HideWaitBox();
        LeaveLobby();
        SetPanel(kPanelMenu);
        break;
    // Escape is ignored in the remaining steps, such as creating a lobby or waiting for a server,
    // which end by their own result.
    default:
        break;
    }
    return false;
}

// An action counts only in the panel that offers it: BACK in the menu leaves the state, in a lobby
// it leaves the lobby, and in the lists it returns to the menu. A click that arrives after its
// panel has changed is judged by the new one.
bool CDeathMatchMenuState::OnMenuAction(std::int32_t action, std::uint32_t param)
{
    const bool direct = CMenuGameMode::IsIpServerMode();
    switch (panel) {
    case kPanelMenu:
        switch (action) {
        case GUI::BUTTON_ACTION_BROWSE_LOBBIES:
            lobbyGame = 0;
            // Set before the refresh, because OnLobbyListReceived ignores answers in other panels
            // and RefreshLobbies may call it directly.
            SetPanel(kPanelSearchingLobbies);
            RefreshLobbies();
            return true;
        case GUI::BUTTON_ACTION_BACK:
            if (GetGameMode())
                GetGameMode()->GoBack();
            return true;
        case GUI::BUTTON_ACTION_CREATE_LOBBY:
            // Must be set before SetPanel, which fills the host menu at once: FillHostMenu offers
            // co-op when this flag is set.
            lobbyGame = 1;
            gameMode = GAME_MODE_COOP;
            SetPanel(kPanelHostMenu);
            return true;
        case GUI::BUTTON_ACTION_CREATE_SERVER:
            lobbyGame = 0;
            gameMode = direct ? GAME_MODE_COOP : GAME_MODE_DEATHMATCH;
            SetPanel(kPanelHostMenu);
            return true;
        case GUI::BUTTON_ACTION_BROWSE_SERVERS:
            lobbyGame = 0;
            // The panel comes first, as OnServerListFinished drops a failure reported under
            // another one.
            SetPanel(kPanelServerList);
            RequestServers();
            return true;
        case GUI::BUTTON_ACTION_DIRECT_JOIN_SERVER: {
            lobbyGame = 0;
            const IFrontEndApplication* application = GetFrontEndApplication();
            // Without an application an empty address is passed on to ConnectClient.
            const SNetAddress server = application ? SNetAddress::FromSockAddr(application->GetDirectServerAddress())
                                                   : SNetAddress();
            ConnectClient(server, true, false, true);
            SetPanel(kPanelConnecting);
            return true;
        }
        default:
            return false;
        }
    case kPanelLobbyList:
        switch (action) {
        case GUI::BUTTON_ACTION_JOIN_LOBBY:
            // The index comes from the clicked row and is checked against the current entries,
            // which may have shrunk since the row was built. Clicks during a refresh are ignored.
            if (lobbyBrowser && !lobbyBrowser->IsBusy() && param < lobbyBrowser->GetEntries().size())
                JoinLobby(lobbyBrowser->GetEntries()[param]);
            return true;
        case GUI::BUTTON_ACTION_REFRESH_LOBBIES:
            SetPanel(kPanelSearchingLobbies);
            RefreshLobbies();
            return true;
        case GUI::BUTTON_ACTION_BACK:
            SetPanel(kPanelMenu);
            return true;
        default:
            return false;
        }
    case kPanelServerList:
        switch (action) {
        case GUI::BUTTON_ACTION_JOIN_SERVER:
            if (serverBrowser) {
                // The running query is stopped before connecting; the bounds test then covers a
                // row index that is no longer in the list.
                serverBrowser->CancelRequest();
                if (param < serverBrowser->GetServers().size())
                    ConnectClientToEntry(serverBrowser->GetServers()[param]);
            }
            return true;
        case GUI::BUTTON_ACTION_REFRESH_SERVERS:
            RequestServers();
            return true;
        case GUI::BUTTON_ACTION_BACK:
            SetPanel(kPanelMenu);
            return true;
        default:
            return false;
        }
    case kPanelLobby:
        switch (action) {
        case GUI::BUTTON_ACTION_START_LOBBY_GAME:
            // Only the step is changed here; ActiveUpdate does the work later.
            SetPanel(kPanelLobbyStarting);
            ShowWaitBox("TEXT_CREATING");
            return false;
        case GUI::BUTTON_ACTION_BACK:
            LeaveLobby();
            SetPanel(kPanelMenu);
            return true;
        case GUI::BUTTON_ACTION_INVITE_LOBBY:
            if (lobby)
                lobby->ShowInviteOverlay();
            return true;
        default:
            return false;
        }
    case kPanelHostMenu:
        switch (action) {
        case GUI::BUTTON_ACTION_CREATE_LOBBY:
            ConfirmHost();
            return true;
        case GUI::BUTTON_ACTION_BACK:
            SetPanel(kPanelMenu);
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

void CDeathMatchMenuState::RefreshLobbies()
{
    // The box goes up before the request, so that an immediate failure, passed to the callback
    // below, can hide it again.
    ShowWaitBox("TEXT_SEARCHING");
    // No answer can come: the platform has no lobbies to ask.
    if (!lobbyBrowser || !lobbyBrowser->Refresh(0))
        if (lobbyBrowser && !lobbyBrowser->IsBusy())
            OnLobbyListReceived(lobbyBrowser.get(), true);
}

void CDeathMatchMenuState::RequestServers()
{
    // Cleared before the request because answers append rows one at a time and would otherwise
    // follow the old ones.
    ClearServerList();
    // No answer can come: the platform has no server list to ask.
    if (serverBrowser && !serverBrowser->RequestServers())
        OnServerListFinished(serverBrowser.get(), true);
}

void CDeathMatchMenuState::JoinLobby(const SLobbyConnectInfo& entry)
{
    lobbyGame = 0;
    // Box and step are set before Join, since a refusal calls OnLobbyJoinFailed right here, which
    // hides the box and returns to the menu. The other order would leave the menu covered.
    ShowWaitBox("TEXT_JOINING");
    SetPanel(kPanelJoiningLobby);
    if (lobby && !lobby->Join(entry))
        OnLobbyJoinFailed(lobby.get());
}

// ---------------------------------------------------------------- host menu

void CDeathMatchMenuState::FillHostMenu()
{
    if (auto* edit = As<GUI::CEdit>(FindControl(hostMenu.get(), kMatchNameEdit), GUI::CONTROL_TYPE_EDIT))
        edit->SetTextW(CLobby::MakeDefaultName());
    auto* table = As<GUI::CTable>(FindControl(hostMenu.get(), kHostTable), GUI::CONTROL_TYPE_TABLE);
    if (!table)
        return;
    // Co-op is offered for a lobby or in direct mode; a plain server's list begins with the mode
    // after it.
    const bool withCoop = lobbyGame || CMenuGameMode::IsIpServerMode();
    for (std::uint32_t row = 0; row < kHostRowCount; ++row) {
        auto* selector =
            As<GUI::CSelector>(FindControl(table->GetSelector(row), kHostSelectors[row]), GUI::CONTROL_TYPE_SELECTOR);
        // A row whose selector is missing is skipped, and its stored choice keeps its value.
        if (!selector)
            continue;
        selector->ClearItems();
        if (row == 0) {
            bool first = true;
            for (std::int32_t mode = GAME_MODE_COOP; mode < GAME_MODE_COUNT; ++mode) {
                if (mode == GAME_MODE_COOP && !withCoop)
                    continue;
                selector->AddValue(GetGameModeName(mode), true, mode);
                // Keeps gameMode in step with the first item listed, replacing what the menu
                // action had set.
                if (first)
                    gameMode = mode;
                first = false;
            }
        } else if (row == 1) {
            selector->AddValue("TEXT_PUBLIC", true, 0);
            selector->AddValue("TEXT_PRIVATE", true, 1);
            privateGame = 0;
        } else if (row == 2) {
            const SProfileData* profile = Profile();
            CClientWorld* world = Client() ? Client()->GetClientWorld() : nullptr;
            // The override wins, then the client world's game info. With neither, or without a
            // profile, the chapter list stays empty.
            const CGameInfo* info = infoOverride     ? infoOverride
                                    : world != nullptr ? world->GetArchetypeManager().GetGameInfo()
                                                       : nullptr;
            if (info && profile)
                for (const auto& [index, quest] : info->GetMainQuestTable())
                    if (index < SProfileData::kQuestCount && profile->questState[index] != 0)
                        selector->AddValue(quest.name, true, static_cast<std::int32_t>(index));
            mainQuest = 0;
        } else {
            selector->AddValue("TEXT_NO", true, 0);
            selector->AddValue("TEXT_YES", true, 1);
            hardcore = 0;
        }
        selector->SetValue(0);
    }
    // Comes after the loop because the row count depends on the mode and quest that the loop has
    // just reset.
    UpdateHostMenuRows();
}

void CDeathMatchMenuState::UpdateHostMenuRows()
{
    auto* table = As<GUI::CTable>(FindControl(hostMenu.get(), kHostTable), GUI::CONTROL_TYPE_TABLE);
    const SProfileData* profile = Profile();
    // Without a profile an empty one is used, in which no quest counts as completed unless its
    // default state says so.
    if (table)
        table->SetUsedRowCount(CountHostRows(gameMode, mainQuest, profile ? *profile : SProfileData()));
}

std::string CDeathMatchMenuState::ReadMatchName() const
{
    auto* edit = As<GUI::CEdit>(FindControl(hostMenu.get(), kMatchNameEdit), GUI::CONTROL_TYPE_EDIT);
    const std::string name = edit ? MakeMatchName(edit->GetText()) : std::string();
    // An empty name would list an unnamed server.
    return name.empty() ? std::string(kDefaultMatchName) : name;
}

// Two routes from the same button. A lobby is only created now and its server starts later from
// the lobby panel; otherwise the server starts at once and WaitForServer connects to it.
void CDeathMatchMenuState::ConfirmHost()
{
    const std::string name = ReadMatchName();
    if (lobbyGame) {
        SetPanel(kPanelCreatingLobby);
        ShowWaitBox("TEXT_CREATING");
        // A refusal is reported through the same callback as a late failure, so both end alike.
        // Box and step are already set by then, which lets the callback undo them.
        if (!CreateLobby(static_cast<std::uint32_t>(GetMaxPlayers(gameMode)), name, privateGame != 0, gameMode))
            OnLobbyCreateFailed(lobby.get());
        return;
    }
    const SProfileData* profile = Profile();
    const SGameSettings settings = MakeGameSettings(gameMode, mainQuest, hardcore != 0, profile ? *profile : SProfileData());
    if (StartHostedServer(GetMaxPlayers(gameMode), name, privateGame != 0, settings)) {
        SetPanel(kPanelWaitingForServer);
        ShowWaitBox("TEXT_CREATING");
    } else {
        Fail("TEXT_ERROR_CREATING_SERVER");
    }
}

// Shared by the host menu and the lobby, which differ in where the limit, name and privacy come
// from.
bool CDeathMatchMenuState::StartHostedServer(int maxPlayers, const std::string& name, bool privateServer,
                                             const SGameSettings& settings)
{
    const IFrontEndApplication* application = GetFrontEndApplication();
    CClient* client = Client();
    SLocalServerStart values{};
    values.singlePlayer = false;
    values.directAddress = CMenuGameMode::IsIpServerMode();
    // The stored address keeps its port in network byte order, while the start values take it in
    // host order.
    values.directPort = application ? NetToHost16(application->GetDirectServerAddress().port) : 0;
    values.serverPort = application ? application->GetServerPort() : 0;
    values.masterServerUpdaterPort = application ? application->GetMasterServerUpdaterPort() : 0;
    values.maxPlayers = maxPlayers;
    values.serverOption = client ? static_cast<int>(client->GetServerOption()) : 0;
    // Borrows the caller's string, so name has to outlive the StartServer call, as it does in both
    // callers.
    values.name = name.c_str();
    values.lobbyMode = privateServer;
    values.gameSettings = settings;
    return StartServer(values);
}

// ---------------------------------------------------------------- lists

void CDeathMatchMenuState::FillLobbyList()
{
    GUI::CGUIManager* gui = GetGUIManager();
    auto* table = As<GUI::CTable>(FindControl(lobbyBrowserPanel.get(), kLobbyList), GUI::CONTROL_TYPE_TABLE);
    if (!table || !gui || !lobbyBrowser)
        return;
    // The list is rebuilt from scratch, so row indexes match the current entries again.
    table->ClearItems();
    const std::vector<SLobbyConnectInfo>& entries = lobbyBrowser->GetEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        GUI::CControl* row = gui->InstantiateGUI(lobbyRow);
        if (!row)
            continue;
        SetLabel(row, "LobbyName", entries[i].name);
        SetLabel(row, "LobbyMode", entries[i].gameModeText);
        SetLabel(row, "LobbyPlayers", PlayersText(static_cast<std::uint32_t>(entries[i].members),
                                                  static_cast<std::uint32_t>(entries[i].memberLimit)));
        // Uses the entry's index, not the row's position, so JOIN_LOBBY finds the right entry even
        // if a row before it could not be made.
        SetRowIndex(row, static_cast<std::uint32_t>(i));
        table->AddItem(row);
        // Drops the reference from InstantiateGUI after the table has taken the row.
        row->Release();
    }
}

void CDeathMatchMenuState::ClearServerList()
{
    if (auto* table = As<GUI::CTable>(FindControl(serverBrowserPanel.get(), kServerList), GUI::CONTROL_TYPE_TABLE))
        table->ClearItems();
}

void CDeathMatchMenuState::AddServerRow(const SServerEntry& server)
{
    GUI::CGUIManager* gui = GetGUIManager();
    auto* table = As<GUI::CTable>(FindControl(serverBrowserPanel.get(), kServerList), GUI::CONTROL_TYPE_TABLE);
    GUI::CControl* row = table && gui ? gui->InstantiateGUI(serverRow) : nullptr;
    if (!row)
        return;
    SetLabel(row, "ServerName", server.name);
    SetLabel(row, "ServerMode", server.gameModeText);
    SetLabel(row, "ServerPlayers", PlayersText(server.players, server.maxPlayers));
    char ping[32];
    std::snprintf(ping, sizeof(ping), "%d ms", server.ping);
    SetLabel(row, "ServerPing", ping);
    // The count before the add is the new row's index: with two rows present this one gets 2, and
    // JOIN_SERVER then reads GetServers()[2]. Taking the count after AddItem would be off by one.
    SetRowIndex(row, table->GetRowCount());
    table->AddItem(row);
    row->Release();
}

// Also settles START and lobbyGame, so it must run again after SetPanel has made the lobby layout
// visible and whenever the lobby changes.
void CDeathMatchMenuState::FillMemberList()
{
    if (GUI::CControl* start = FindControl(lobbyPanel.get(), "START")) {
        lobbyGame = 1;
        // Asked anew on each refresh, so the button follows a change of owner.
        start->SetVisible(lobby && lobby->IsOwner());
    } else {
        lobbyGame = 0;
    }
    GUI::CGUIManager* gui = GetGUIManager();
    auto* table = As<GUI::CTable>(FindControl(lobbyPanel.get(), kMemberList), GUI::CONTROL_TYPE_TABLE);
    if (!table || !gui || !lobby)
        return;
    table->ClearItems();
    for (const std::u16string& member : lobby->GetMemberNames()) {
        GUI::CControl* row = gui->InstantiateGUI(memberRow);
        if (!row)
            continue;
        // The member row is itself the label, so the name is set on the row directly and not on a
        // child.
        if (auto* label = As<GUI::CLabel>(row, GUI::CONTROL_TYPE_LABEL))
            label->SetTextW(member);
        table->AddItem(row);
        row->Release();
    }
}

// ---------------------------------------------------------------- callbacks

void CDeathMatchMenuState::OnLobbyCreated(CLobby*)
{
    HideWaitBox();
    // Showing the panel shows all of it: START is hidden again after.
    SetPanel(kPanelLobby);
    FillMemberList();
}

void CDeathMatchMenuState::OnLobbyEntered(CLobby* entered)
{
    // Entering someone else's lobby leads to the same panel as creating one; ownership only
    // affects the START button.
    OnLobbyCreated(entered);
}

void CDeathMatchMenuState::OnLobbyCreateFailed(CLobby*)
{
    // Fail does not touch the wait box, so it is hidden here first.
    HideWaitBox();
    Fail("TEXT_ERROR_CREATING_LOBBY");
}

void CDeathMatchMenuState::OnLobbyJoinFailed(CLobby*)
{
    HideWaitBox();
    Fail("TEXT_ERROR_JOINING_LOBBY");
}

void CDeathMatchMenuState::OnLobbyUpdated(CLobby* updated)
{
    // The lobby keeps its name as UTF-8, so it is widened for the label.
    if (updated)
        SetLabelW(lobbyPanel ? lobbyPanel->GetControl() : nullptr, "LOBBY_NAME", Utf8ToWide(updated->GetName()));
    FillMemberList();
}

void CDeathMatchMenuState::OnLobbyChatMessage(CLobby*, const std::u16string& text)
{
    if (CClient* client = Client())
        client->ShowChatLine(255, 0, text.c_str());
}

void CDeathMatchMenuState::OnLobbyServerAddress(CLobby*, const SNetAddress& address)
{
    // The lobby's counterpart to the direct connection in WaitForServer, made with the same flags.
    ConnectClient(address, true, true, true);
}

void CDeathMatchMenuState::OnLobbyListReceived(CLobbyBrowser*, bool failed)
{
    // An answer that comes after the player has left the search, by Escape for example, must not
    // pull the menu back to the list.
    if (panel != kPanelSearchingLobbies)
        return;
    HideWaitBox();
    if (failed) {
        Fail("TEXT_ERROR_SEARCHING_LOBBIES");
        return;
    }
    FillLobbyList();
    SetPanel(kPanelLobbyList);
    // An empty result is no failure: the empty list stays open with a plain notice over it, and
    // the player can refresh or go back.
    if (lobbyBrowser && lobbyBrowser->GetEntries().empty())
        ShowBox("TEXT_NO_LOBBIES", false);
}

void CDeathMatchMenuState::OnLobbyListChanged(CLobbyBrowser*)
{
    // Rebuilds the rows without changing the panel, so a later change to an entry does not move
    // the player.
    FillLobbyList();
}

void CDeathMatchMenuState::OnServerListFinished(CServerBrowser*, bool failed)
{
    // Success needs no work here, since the rows were added as the servers answered.
    if (panel != kPanelServerList || !failed)
        return;
    Fail("TEXT_ERROR_SEARCHING_SERVERS");
}

void CDeathMatchMenuState::OnServerResponded(CServerBrowser*, const SServerEntry& server)
{
    // A late answer after leaving the list is dropped, so it adds no row to a hidden table.
    if (panel == kPanelServerList)
        AddServerRow(server);
}
