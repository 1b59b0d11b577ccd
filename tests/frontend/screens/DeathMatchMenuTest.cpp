// The multiplayer screen on its shipped layouts: its panels for each way
// into a game (lobby owner, lobby member, hosted server, server list, direct
// IP) and their failures, the host menu's rows, the late answers it ignores,
// Escape by panel, and the stand-in Steam platform's refusals. The client's
// connects, the server start and the server thread's reports are recorded.

#include "tests/frontend/screens/ScreensFixture.h"

#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "frontend/modes/MenuGameMode.h"
#include "frontend/screens/DeathMatchMenu.h"
#include "frontend/screens/NewGame.h"
#include "game/presentation/LogicEvent.h"
#include "game/session/ProfileData.h"
#include "gui/Control.h"
#include "gui/ControlTypes.h"
#include "gui/GUIControlWrapper.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/Edit.h"
#include "gui/controls/Label.h"
#include "gui/controls/Selector.h"
#include "gui/controls/Table.h"
#include "net/Lobby.h"
#include "net/SteamPlatform.h"

#include <set>
#include <string>
#include <vector>

namespace {

// Runs the multiplayer screen through its panels with real layouts and real neighbouring screens,
// while connects, server starts and server status go through overridden hooks. A test enters the
// screen, sends button actions as logic events, steps the mode and then reads the panel, the wait
// box and the recorded calls. Answers from the platform are either given by calling the screen's
// callbacks directly or fetched by updating the platform. Start requests and profile data are set
// before entering, because the screen reads them as it loads or opens its menus. The screen
// belongs to the mode, so resetting the mode ends it and the next entry makes a new one.
constexpr float kStep = 1.0f / 30.0f;

// One recorded connect: the address as text and the flags as the screen passed them.
struct SConnect {
    std::string address;
    bool local, second, directIp;
};

// Turns an address into text that can be compared; any kind other than IPv4 becomes "none".
std::string AddressText(const SNetAddress& address)
{
    return address.kind == SNetAddress::IPv4 ? FormatAddress(address.ipv4) : "none";
}

// Builds an address by way of the raw socket form, the same form in which the application holds
// its direct server address.
SNetAddress Address(const char* ip, std::uint32_t port)
{
    SIPv4SockAddr raw;
    MakeSockAddr(raw, ip, port);
    return SNetAddress::FromSockAddr(raw);
}

// The screen with its links to the client, the application and the server
// thread recorded.
class CRecordingMultiplayer final : public CDeathMatchMenuState {
public:
    using CDeathMatchMenuState::CDeathMatchMenuState;

    std::vector<SConnect> connects;
    // Connects made from a server list entry are kept apart from those made to an address, so a
    // test can tell which way was taken.
    std::vector<std::string> entryConnects;
    std::vector<SLocalServerStart> starts;
    // The name is copied here as text, because the recorded start values hold only a pointer to
    // it.
    std::vector<std::string> startNames;
    // Set to false to play a server start that is refused at once.
    bool startResult = true;
    std::vector<std::string> lobbyNames;
    // What the screen reads as the server thread's report; a test changes it between steps to play
    // the thread's progress.
    SLocalServerStatus server;
    std::vector<std::string> boxes; // "error KEY" or "notice KEY"

protected:
    // Records the call and reports success without connecting, so the screen goes on to its
    // connecting panel.
    bool ConnectClient(const SNetAddress& address, bool local, bool second, bool directIp) override
    {
        connects.push_back({AddressText(address), local, second, directIp});
        return true;
    }
    bool ConnectClientToEntry(const SServerEntry& entry) override
    {
        entryConnects.push_back(entry.name);
        return true;
    }
    bool StartServer(const SLocalServerStart& values) override
    {
        starts.push_back(values);
        // A null name is recorded as an empty string, since a std::string may not be built from a
        // null pointer.
        startNames.emplace_back(values.name ? values.name : "");
        return startResult;
    }
    // Records the name and then runs the real code, so the platform's answer or refusal still
    // follows.
    bool CreateLobby(std::uint32_t maxMembers, const std::string& name, bool privateLobby, std::int32_t mode) override
    {
        lobbyNames.push_back(name);
        return CDeathMatchMenuState::CreateLobby(maxMembers, name, privateLobby, mode);
    }
    SLocalServerStatus ReadLocalServer() const override { return server; }
    // Notes the box and still opens it. Comparing the whole list in a test therefore also proves
    // that no second box came up.
    void ShowBox(const char* key, bool error) override
    {
        boxes.push_back(std::string(error ? "error " : "notice ") + key);
        CDeathMatchMenuState::ShowBox(key, error);
    }
};

// Swaps in the recording screen for one id and leaves the other ids to the real factory, so going
// back lands on a real main menu.
std::unique_ptr<IGameModeState> MakeState(std::int32_t id, IGameMode& mode)
{
    if (id == STATE_DEATH_MATCH_MENU)
        return std::make_unique<CRecordingMultiplayer>(&mode);
    return CreateFrontEndState(id, mode);
}

class CRecordingApplication final : public IFrontEndApplication {
public:
    // This port differs from the two ports below, so a mixed-up field in the server start shows in
    // a test.
    CRecordingApplication() { MakeSockAddr(direct, "10.1.2.3", 27999); }
    bool ApplyDisplayMode(const SDisplayMode&, bool, bool, bool) override { return true; }
    bool SaveOptions(const SOptionsConfig&) override { return true; }
    const SIPv4SockAddr& GetDirectServerAddress() const override { return direct; }
    std::uint16_t GetServerPort() const override { return 27015; }
    std::uint16_t GetMasterServerUpdaterPort() const override { return 27016; }
    SIPv4SockAddr direct;
};

// Searches depth first and returns the first control with that name, the root included. A null
// root gives null, so lookups can be chained without checks.
GUI::CControl* Find(GUI::CControl* root, const std::string& name)
{
    if (!root)
        return nullptr;
    if (root->GetName() == name)
        return root;
    for (const auto& child : root->GetChildren())
        if (GUI::CControl* found = Find(child.second, name))
            return found;
    return nullptr;
}

// Accepts a null wrapper as well, which covers panels that were not made.
GUI::CControl* Find(GUI::CGUIControlWrapper* wrapper, const std::string& name)
{
    return wrapper ? Find(wrapper->GetControl(), name) : nullptr;
}

std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end()); // ASCII here
}

class CMultiplayer : public ScreensTest::CScreensFixture {
protected:
    void SetUp() override
    {
        CScreensFixture::SetUp();
        // A failed assertion in the base set-up does not stop this function by itself.
        if (HasFatalFailure())
            return;
        // Set after the base set-up, so this factory is the one in force when a test opens a
        // screen.
        SetGameModeStateFactory(&MakeState);
        SetFrontEndApplication(&application);
    }
    void TearDown() override
    {
        // The mode goes first: its screens must end while the application and the platform they
        // use still exist.
        mode.reset();
        SetFrontEndApplication(nullptr);
        DestroySteamPlatform();
        CScreensFixture::TearDown();
    }

    // The screen entered from the main menu; with play, on its menu.
    CRecordingMultiplayer* Enter(bool play = true)
    {
        screen = OpenState<CRecordingMultiplayer>(STATE_DEATH_MATCH_MENU);
        if (!screen)
            return nullptr;
        // The table has to be in place before Init and before the menus that list its quests.
        screen->SetGameInfo(&info);
        EXPECT_TRUE(screen->Init());
        // Passing through the main menu puts it in the history, so backing out has a screen to
        // return to.
        mode->ChangeState(STATE_MAIN_MENU);
        mode->ChangeState(STATE_DEATH_MATCH_MENU);
        if (play) {
            mode->StartGame();
            // Twenty steps of a thirtieth of a second are about 0.67 seconds.
            Step(20); // the panels' fade-in
        }
        return screen;
    }
    // Sends a button's action straight to the screen, with the action first and its parameter
    // second in the payload. The result is the screen's own answer to the event, not whether the
    // action succeeded.
    bool Act(std::int32_t action, std::uint32_t param = 0)
    {
        SInputEvent event;
        event.Set(EV_LOGIC_EVENT, kLogicEventMenu, 0);
        event.payload[0] = action;
        event.payload[1] = static_cast<std::int32_t>(param);
        return screen->OnInputEvent(event);
    }
    // Goes through the mode and not to the screen, because leaving a screen is the mode's decision
    // as well.
    void Escape()
    {
        SInputEvent event;
        event.Set(EV_KEY_PRESSED, kEscapeKey, 0);
        mode->OnInputEvent(event);
    }
    // Updates the states alone; the platform and the GUI manager are not stepped, so a test that
    // needs them updates them itself.
    void Step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            mode->UpdateStates(kStep);
    }
    // Finds a selector by name in the host menu's control tree and, failing that, in the table's
    // rows, which are reached through GetSelector. A control of another type gives null, so the
    // cast is made only on a real selector.
    GUI::CSelector* HostSelector(const char* name)
    {
        GUI::CControl* found = Find(screen->GetHostMenu(), name);
        if (!found) {
            auto* table = static_cast<GUI::CTable*>(Find(screen->GetHostMenu(), "HostMenuTable"));
            for (std::uint32_t i = 0; table && !found && i < table->GetRowCount(); ++i)
                found = Find(table->GetSelector(i), name);
        }
        return found && found->GetControlType() == GUI::CONTROL_TYPE_SELECTOR ? static_cast<GUI::CSelector*>(found)
                                                                               : nullptr;
    }
    // Reads the offered values by selecting each index in turn and asking for the current entry,
    // then returns to index 0. A missing selector gives an empty list.
    std::vector<std::int32_t> SelectorValues(const char* name)
    {
        std::vector<std::int32_t> values;
        GUI::CSelector* selector = HostSelector(name);
        for (std::uint32_t i = 0; selector && i < selector->GetValueCount(); ++i) {
            selector->SetValue(i);
            values.push_back(selector->GetCurrent()->value);
        }
        if (selector)
            selector->SetValue(0);
        return values;
    }
    // Reports a choice to the screen as the selector's change event would. The selector itself is
    // not moved; the screen takes the value from the parameters.
    void Choose(const char* name, std::int32_t value)
    {
        CParamMap params;
        params.SetInt("SELECTOR_VALUE", value);
        screen->OnGUIEvent(GUI::SGUIEvent(HostSelector(name), GUI::GUI_EVENT_SELECTOR_CHANGED, 0, &params));
    }
    // Counts the rows in use, not the rows the table holds; a missing table counts as 0.
    std::uint32_t HostRows()
    {
        auto* table = static_cast<GUI::CTable*>(Find(screen->GetHostMenu(), "HostMenuTable"));
        return table ? table->GetUsedRowCount() : 0;
    }
    // Returns nothing because a fatal assertion is allowed only in a function that returns void.
    void SetMatchName(const std::u16string& name)
    {
        auto* edit = static_cast<GUI::CEdit*>(Find(screen->GetHostMenu(), "MatchNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->SetTextW(name);
    }
    // False also when the box has not been made yet.
    bool WaitBoxShown() const { return screen->GetWaitBox() && screen->GetWaitBox()->IsShown(); }

    CRecordingApplication application;
    CGameInfo info;
    // Owned by the mode. After mode.reset() it must not be used until Enter has set it again.
    CRecordingMultiplayer* screen = nullptr;
};

TEST_F(CMultiplayer, LoadsItsLayoutsRowsAndPicturesAndPicksTheMenuByDirectMode)
{
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct);
        // Set before the screen is made, since the choice between the two main layouts is made
        // while loading.
        GetStartRequests().directAddress = direct;
        ASSERT_NE(Enter(false), nullptr);
        for (GUI::CGUIControlWrapper* wrapper : {screen->GetMainMenu(), screen->GetLobbyBrowserPanel(),
                                                 screen->GetServerBrowserPanel(), screen->GetLobbyPanel(),
                                                 screen->GetHostMenu()})
            EXPECT_NE(wrapper, nullptr);
        EXPECT_NE(screen->GetReachedTexture(), -1);
        EXPECT_NE(screen->GetUnreachedTexture(), -1);
        EXPECT_NE(screen->GetWaitBox(), nullptr);
        // The two buttons are a pair: direct mode has the join button and no lobby button, the
        // other mode the reverse.
        EXPECT_EQ(Find(screen->GetMainMenu(), "DIRECT_JOIN_SERVER") != nullptr, direct);
        EXPECT_EQ(Find(screen->GetMainMenu(), "BROWSE_LOBBIES") != nullptr, !direct);
        for (const char* name : {"LOBBY_LIST", "SERVER_LIST", "MEMBER_LIST", "HostMenuTable"}) {
            // The search covers four panels and keeps the first match, so the check does not
            // depend on which panel holds which table.
            GUI::CControl* table = nullptr;
            for (GUI::CGUIControlWrapper* wrapper :
                 {screen->GetLobbyBrowserPanel(), screen->GetServerBrowserPanel(), screen->GetLobbyPanel(),
                  screen->GetHostMenu()})
                if (!table)
                    table = Find(wrapper, name);
            ASSERT_NE(table, nullptr) << name;
            EXPECT_EQ(table->GetControlType(), GUI::CONTROL_TYPE_TABLE) << name;
        }
        for (const char* name : {"LOBBY_NAME", "START", "INVITE"})
            EXPECT_NE(Find(screen->GetLobbyPanel(), name), nullptr) << name;
        // The next pass needs a newly loaded screen, as the layout does not change once loaded.
        mode.reset();
    }
}

// Every translated text of a block and its parts has an English text, and
// every picture is in the pack.
void CheckLayoutBlock(const DefinitionBlock::CDefNodeRef& block, const std::set<std::string>& keys, int& texts)
{
    const std::string picture = block.GetString("BITMAP", "");
    if (!picture.empty())
        EXPECT_TRUE(GetFileSystem()->IsInPack(picture.c_str())) << picture;
    const std::string text = block.GetString("TEXT", "");
    // A block that does not mention TRANSLATE counts as translated; only an explicit false exempts
    // its text.
    if (!text.empty() && block.GetBool("TRANSLATE", true)) {
        ++texts;
        EXPECT_EQ(keys.count(text), 1u) << text << " has no English text";
    }
    // Parts are named children of a control's block and may hold texts and pictures of their own,
    // so each one present is checked the same way.
    for (const char* part : {"DEFAULT", "SELECTED", "PRESSED", "DEFAULT_BACKGROUND", "SELECTED_BACKGROUND",
                             "PRESSED_BACKGROUND", "ARROW_LEFT", "ARROW_RIGHT", "ARROW_UP", "ARROW_DOWN"})
        if (const DefinitionBlock::CDefNodeRef child = block.GetChild(part); !child.IsEmpty())
            CheckLayoutBlock(child, keys, texts);
    // Lists hold their blocks by position; both kinds are walked to any depth.
    for (const char* list : {"CHILDREN", "DEFAULT_ENTRIES"}) {
        const DefinitionBlock::CDefNodeRef children = block.GetChild(list);
        for (std::uint32_t i = 0; i < children.GetChildCount(); ++i)
            CheckLayoutBlock(children.GetChildAt(i), keys, texts);
    }
}

TEST_F(CMultiplayer, EveryLayoutTextHasItsEnglishTextAndEveryPictureIsPacked)
{
    std::set<std::string> keys;
    for (const char* file : {"Menu.txt", "Multiplayer.txt"}) {
        std::string key;
        for (const std::string& line :
             ContentTest::SplitLines(ContentTest::ReadFile(ContentTest::SourceData() / "Text/English" / file))) {
            // Keys and texts come in pairs, and blank lines between them are skipped. The lines
            // KEY, blank, Play add KEY only when Play is reached, so a key without a text never
            // enters the set and fails the check.
            if (key.empty()) {
                key = line;
            } else if (!line.empty()) {
                keys.insert(key);
                key.clear();
            }
        }
    }
    using S = CDeathMatchMenuState;
    int texts = 0;
    for (const char* path : {S::kMainLayout, S::kDirectMainLayout, S::kLobbyBrowserLayout, S::kServerBrowserLayout,
                             S::kLobbyLayout, S::kHostMenuLayout, S::kServerRowLayout, S::kLobbyRowLayout,
                             S::kMemberRowLayout}) {
        SCOPED_TRACE(path);
        DefinitionBlock::CDefNodeRef layout;
        // A layout that cannot be loaded fails here, rather than passing as one with no texts.
        ASSERT_TRUE(layout.LoadDefFile(path, -1, false));
        CheckLayoutBlock(layout, keys, texts);
    }
    // Guards against a walk that finds nothing: without this bound, a renamed list or field would
    // let the test pass with no text checked.
    EXPECT_GT(texts, 40);
}

TEST_F(CMultiplayer, TheWaitBoxIsOpenedByInitNotByLoad)
{
    // Load may run on the creator thread, where no box may be opened.
    screen = OpenState<CRecordingMultiplayer>(STATE_DEATH_MATCH_MENU);
    ASSERT_NE(screen, nullptr);
    // Taken before Init, so the comparison at the end sees only what was opened from there on.
    const std::size_t open = GetGUIManager()->GetOpenMsgBoxCount();
    EXPECT_EQ(screen->GetWaitBox(), nullptr);
    EXPECT_TRUE(screen->Init());
    ASSERT_NE(screen->GetWaitBox(), nullptr);
    // Init makes the box but leaves it hidden; the panels that wait show it later.
    EXPECT_FALSE(screen->GetWaitBox()->IsShown());
    EXPECT_TRUE(screen->GetWaitBox()->GetFlags() & GUI::MSGBOX_SPINNING);
    GetGUIManager()->Update(kStep);
    EXPECT_GT(GetGUIManager()->GetOpenMsgBoxCount(), open);
}

TEST_F(CMultiplayer, EnteringShowsTheCharacterPageAndPlayTheMenuFadedIn)
{
    ASSERT_NE(Enter(false), nullptr);
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelCharacter);
    EXPECT_FALSE(screen->GetNewGame()->HasQuestPage());
    for (GUI::CGUIControlWrapper* wrapper : {screen->GetMainMenu(), screen->GetLobbyBrowserPanel(),
                                             screen->GetServerBrowserPanel(), screen->GetLobbyPanel(),
                                             screen->GetHostMenu()})
        EXPECT_FALSE(wrapper->IsVisible());
    // The character page refuses to go back through this query, while the menu that follows allows
    // it.
    EXPECT_FALSE(screen->CanGoBack());

    // The mode passes the start on to the current screen, which here means moving from the
    // character page to the menu and not starting a game.
    mode->StartGame(); // the character page's PLAY
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelMenu);
    EXPECT_FALSE(screen->GetMainMenu()->IsVisible()); // fading in from nothing
    Step();
    EXPECT_TRUE(screen->GetMainMenu()->IsVisible());
    EXPECT_FALSE(screen->GetHostMenu()->IsVisible());
    EXPECT_TRUE(screen->CanGoBack());
    // Thirty steps make one more second, enough for the fade to be nearly complete.
    Step(30);
    EXPECT_GT(screen->GetMainMenu()->GetControl()->GetAlpha(), 0.9f);

    // Backing out leaves for the main menu; coming back opens the character page again.
    Escape();
    EXPECT_EQ(Current(), STATE_MAIN_MENU);
    EXPECT_FALSE(screen->GetMainMenu()->IsVisible());
    // The same screen object is entered again, so its panel has to be reset on entry and not only
    // when it is made.
    mode->ChangeState(STATE_DEATH_MATCH_MENU);
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelCharacter);
}

TEST_F(CMultiplayer, AHostedServerStartsWithTheHostSettingsAndConnectsToItsAddress)
{
    GetStartRequests().directAddress = true; // "+ip_server"
    ASSERT_NE(Enter(), nullptr);
    // An arbitrary value that must turn up unchanged in the start values.
    client.SetServerOption(15);
    EXPECT_TRUE(Act(GUI::BUTTON_ACTION_CREATE_SERVER));
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelHostMenu);
    EXPECT_TRUE(screen->GetHostMenu()->IsVisible());
    EXPECT_FALSE(screen->GetMainMenu()->IsVisible());
    EXPECT_EQ(screen->GetGameModeChoice(), GAME_MODE_COOP);
    SetMatchName(u"Friday night");
    // The host menu confirms with this one action for both kinds of game; what was opened before
    // decides whether a server or a lobby is made.
    EXPECT_TRUE(Act(GUI::BUTTON_ACTION_CREATE_LOBBY));

    ASSERT_EQ(screen->starts.size(), 1u);
    const SLocalServerStart& start = screen->starts[0];
    EXPECT_FALSE(start.singlePlayer);
    EXPECT_TRUE(start.directAddress);
    // The direct port comes from the application's direct address, the other two from its port
    // getters.
    EXPECT_EQ(start.directPort, 27999);
    EXPECT_EQ(start.serverPort, 27015);
    EXPECT_EQ(start.masterServerUpdaterPort, 27016);
    EXPECT_EQ(start.maxPlayers, 4);
    EXPECT_EQ(start.serverOption, 15);
    EXPECT_EQ(screen->startNames[0], "Friday night");
    EXPECT_FALSE(start.lobbyMode);
    EXPECT_EQ(start.gameSettings.gameMode, GAME_MODE_COOP);
    // A cooperative game has no teams, so this stays 0; the team modes put 2 here.
    EXPECT_EQ(start.gameSettings.matchParameter, 0);
    EXPECT_EQ(start.gameSettings.level, 1);
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelWaitingForServer);
    EXPECT_TRUE(WaitBoxShown());

    // The thread runs without an address yet: the screen waits.
    screen->server.running = true;
    Step(3);
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelWaitingForServer);
    EXPECT_TRUE(screen->connects.empty());
    // Bound to every address: reached on the loopback.
    screen->server.addressReady = true;
    screen->server.address = Address("0.0.0.0", 27999);
    Step();
    ASSERT_EQ(screen->connects.size(), 1u);
    EXPECT_EQ(screen->connects[0].address, "127.0.0.1:27999");
    // This is the host joining its own server, which sets all three flags; a direct join leaves
    // the second one false.
    EXPECT_TRUE(screen->connects[0].local && screen->connects[0].second && screen->connects[0].directIp);
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelConnecting);
    EXPECT_FALSE(WaitBoxShown());
    EXPECT_TRUE(screen->boxes.empty());
    Step(3);
    // The server's report stays ready during the extra steps, so this proves that the screen
    // connects once and not at every step.
    EXPECT_EQ(screen->connects.size(), 1u);
}

TEST_F(CMultiplayer, AHostedServerThatDoesNotComeUpEndsInTheErrorBox)
{
    struct SCase {
        const char* what;
        bool startResult, running, failed;
    };
    // The three ways to fail: the start call says no, the start succeeds but the thread is not
    // running, or the thread runs and reports a failure.
    const SCase cases[] = {{"start refused", false, false, false},
                           {"thread stopped before its address", true, false, false},
                           {"server failed", true, true, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Enter(), nullptr);
        // The outcome is prepared before the actions, because the start call reads it as soon as
        // the host menu is confirmed.
        screen->startResult = c.startResult;
        screen->server.running = c.running;
        screen->server.failed = c.failed;
        Act(GUI::BUTTON_ACTION_CREATE_SERVER);
        Act(GUI::BUTTON_ACTION_CREATE_LOBBY);
        // The last two cases are noticed only when the screen polls the server's report in an
        // update.
        Step();
        EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelMenu);
        // The whole list is compared, so the failure must be told exactly once.
        EXPECT_EQ(screen->boxes, std::vector<std::string>{"error TEXT_ERROR_CREATING_SERVER"});
        EXPECT_FALSE(WaitBoxShown());
        EXPECT_TRUE(screen->connects.empty());
        EXPECT_TRUE(screen->GetMainMenu()->IsVisible());
        mode.reset();
    }
}

TEST_F(CMultiplayer, DirectJoinConnectsToTheConfiguredServer)
{
    GetStartRequests().directAddress = true;
    ASSERT_NE(Enter(), nullptr);
    EXPECT_TRUE(Act(GUI::BUTTON_ACTION_DIRECT_JOIN_SERVER));
    ASSERT_EQ(screen->connects.size(), 1u);
    EXPECT_EQ(screen->connects[0].address, "10.1.2.3:27999");
    EXPECT_TRUE(screen->connects[0].local);
    // Unlike a hosted game's own connect, the second flag is false here.
    EXPECT_FALSE(screen->connects[0].second);
    EXPECT_TRUE(screen->connects[0].directIp);
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelConnecting);
    // A direct join goes around the lobby, so later steps must not wait for one.
    EXPECT_FALSE(screen->IsLobbyGame());
    EXPECT_FALSE(screen->GetMainMenu()->IsVisible());
}

TEST_F(CMultiplayer, TheHostMenuOffersCooperationOnlyThroughALobbyOrInDirectMode)
{
    struct SCase {
        bool direct;
        std::int32_t action;
        std::vector<std::int32_t> modes;
    };
    // Value 1 is the cooperative mode. It is left out for a hosted server outside direct mode and
    // comes first wherever it is offered, which makes it the initial choice.
    const SCase cases[] = {
        {false, GUI::BUTTON_ACTION_CREATE_SERVER, {2, 3, 4, 5}},
        {false, GUI::BUTTON_ACTION_CREATE_LOBBY, {1, 2, 3, 4, 5}},
        {true, GUI::BUTTON_ACTION_CREATE_SERVER, {1, 2, 3, 4, 5}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.direct) + " " + std::to_string(c.action));
        GetStartRequests().directAddress = c.direct;
        ASSERT_NE(Enter(), nullptr);
        Act(c.action);
        EXPECT_EQ(SelectorValues("GameModeSelector"), c.modes);
        EXPECT_EQ(screen->GetGameModeChoice(), c.modes.front());
        EXPECT_EQ(SelectorValues("LobbyModeSelector"), (std::vector<std::int32_t>{0, 1}));
        EXPECT_EQ(SelectorValues("HardcoreModeSelector"), (std::vector<std::int32_t>{0, 1}));
        // Cooperation adds the chapter row to the two basic ones. No quest is completed here, so
        // the hardcore row does not appear.
        EXPECT_EQ(HostRows(), c.modes.front() == GAME_MODE_COOP ? 3u : 2u);
        // Escape from the host menu only returns to the menu.
        Escape();
        // Escape is taken by the panel, so the mode keeps the multiplayer screen and does not
        // leave for the main menu.
        EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelMenu);
        EXPECT_EQ(Current(), STATE_DEATH_MATCH_MENU);
        mode.reset();
    }
}

TEST_F(CMultiplayer, TheChapterAndHardcoreRowsFollowTheModeAndTheQuest)
{
    // The quests need names and indices only; which of them are offered depends on the profile's
    // states below.
    for (std::uint32_t index : {0u, 1u, 2u}) {
        SMainQuestInfo quest;
        quest.index = static_cast<std::int32_t>(index);
        quest.name = "TEXT_QUEST_" + std::to_string(index);
        info.AddQuest(quest);
    }
    Profile().questState[0] = 255; // completed
    Profile().questState[1] = 0;   // never reached: not offered
    Profile().questState[2] = 3;
    GetStartRequests().directAddress = true;
    ASSERT_NE(Enter(), nullptr);
    Act(GUI::BUTTON_ACTION_CREATE_SERVER);
    // Quest 1 is left out, and the values are quest indices rather than positions in the list: the
    // second entry is 2.
    EXPECT_EQ(SelectorValues("ChapterSelector"), (std::vector<std::int32_t>{0, 2}));

    EXPECT_EQ(HostRows(), 4u); // cooperative on the completed quest 0
    Choose("ChapterSelector", 2);
    EXPECT_EQ(screen->GetMainQuest(), 2);
    // Quest 2 is in state 3, reached but not completed, so the hardcore row goes and the chapter
    // row stays.
    EXPECT_EQ(HostRows(), 3u);
    Choose("GameModeSelector", GAME_MODE_DEATHMATCH);
    // Outside cooperation neither the chapter nor the hardcore row is used.
    EXPECT_EQ(HostRows(), 2u);
    Choose("GameModeSelector", GAME_MODE_COOP);
    Choose("LobbyModeSelector", 1);
    EXPECT_TRUE(screen->IsPrivate());

    // Hardcore asked for on the unfinished quest 2: a normal game starts.
    Choose("HardcoreModeSelector", 1);
    // The wish is kept as the player set it; the quest's state is applied later, when the game
    // settings are made.
    EXPECT_TRUE(screen->IsHardcore());
    Act(GUI::BUTTON_ACTION_CREATE_LOBBY);
    ASSERT_EQ(screen->starts.size(), 1u);
    EXPECT_EQ(screen->starts[0].gameSettings.mainQuest, 2);
    EXPECT_EQ(screen->starts[0].gameSettings.hardcore, 0);
    // The private choice made above reaches the server start as its lobby mode.
    EXPECT_TRUE(screen->starts[0].lobbyMode);
}

TEST_F(CMultiplayer, GameRulesOfAHostedOrLobbyGame)
{
    // A profile made here is enough, since the rules are static functions and need no screen.
    SProfileData profile;
    profile.questState[3] = 255;
    profile.questState[4] = 7;
    struct SCase {
        std::int32_t mode, quest;
        bool hardcore;
        std::int32_t teams;
        std::uint8_t hardcoreSet;
        std::uint32_t rows;
    };
    // Hardcore needs both the wish and a completed quest: quest 3 gives 1, quest 4 gives 0. Quest
    // 99 and the quest count itself lie past the state table and count as not completed, so they
    // must be refused before the table is read.
    const SCase cases[] = {
        {GAME_MODE_COOP, 3, true, 0, 1, 4},           {GAME_MODE_COOP, 4, true, 0, 0, 3},
        {GAME_MODE_COOP, 3, false, 0, 0, 4},          {GAME_MODE_TEAM_DEATHMATCH, 3, true, 2, 1, 2},
        {GAME_MODE_CTF, 4, false, 2, 0, 2},           {GAME_MODE_DEATHMATCH, 99, true, 0, 0, 2},
        {GAME_MODE_COOP, SProfileData::kQuestCount, true, 0, 0, 3},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " quest " + std::to_string(c.quest));
        const SGameSettings settings = CDeathMatchMenuState::MakeGameSettings(c.mode, c.quest, c.hardcore, profile);
        EXPECT_EQ(settings.gameMode, c.mode);
        EXPECT_EQ(settings.matchParameter, c.teams);
        EXPECT_EQ(settings.hardcore, c.hardcoreSet);
        EXPECT_EQ(settings.level, 1);
        // The row count depends on the quest, not on the hardcore wish: cooperation on completed
        // quest 3 has four rows with the wish on or off.
        EXPECT_EQ(CDeathMatchMenuState::CountHostRows(c.mode, c.quest, profile), c.rows);
    }
    // A lobby game is private when locked or cooperative.
    EXPECT_TRUE(CDeathMatchMenuState::IsLobbyGamePrivate(true, GAME_MODE_DEATHMATCH));
    EXPECT_TRUE(CDeathMatchMenuState::IsLobbyGamePrivate(false, GAME_MODE_COOP));
    // Only an unlocked game outside cooperation is open to others.
    EXPECT_FALSE(CDeathMatchMenuState::IsLobbyGamePrivate(false, GAME_MODE_DEATHMATCH));
}

TEST_F(CMultiplayer, TheMatchNameIsUtf8OfWholeCharactersWithinTheServerLimit)
{
    // The literal is split before the last letter because a hex escape takes in every hex digit
    // that follows, and e is one.
    EXPECT_EQ(CDeathMatchMenuState::MakeMatchName(u"Éowyn's Straße"), "\xC3\x89owyn's Stra\xC3\x9F" "e");
    // 63 ASCII bytes and a two-byte letter: the letter does not fit whole.
    const std::u16string nearlyFull = std::u16string(63, u'a') + u"é";
    // 63 bytes plus 2 would make 65, over the limit of 64. The letter is dropped whole, as cutting
    // it in half would leave invalid UTF-8.
    EXPECT_EQ(CDeathMatchMenuState::MakeMatchName(nearlyFull), std::string(63, 'a'));
    // Thirty emoji of four bytes each: sixteen fit.
    std::u16string emoji;
    for (int i = 0; i < 30; ++i)
        emoji += u"\U0001F600";
    const std::string cut = CDeathMatchMenuState::MakeMatchName(emoji);
    EXPECT_EQ(cut.size(), 64u);
    // Sixteen emoji of four bytes fill the 64 bytes exactly. Each takes two UTF-16 units, hence 32
    // units of the original text.
    EXPECT_EQ(Utf8ToWide(cut), emoji.substr(0, 32));
    EXPECT_EQ(CDeathMatchMenuState::MakeMatchName(u""), "");
}

TEST_F(CMultiplayer, ANonAsciiOrEmptyHostNameReachesTheLobbyAndTheServerAsUtf8)
{
    ASSERT_NE(Enter(), nullptr);
    // The first action opens the host menu and the second confirms it; the name has to be typed in
    // between, when the field is in use.
    Act(GUI::BUTTON_ACTION_CREATE_LOBBY);
    SetMatchName(u"Zoë's café");
    Act(GUI::BUTTON_ACTION_CREATE_LOBBY);
    // The name is recorded before the real lobby code runs, so the check holds even though this
    // test creates no platform.
    ASSERT_EQ(screen->lobbyNames.size(), 1u);
    EXPECT_EQ(screen->lobbyNames[0], "Zo\xC3\xAB's caf\xC3\xA9");
    mode.reset();

    ASSERT_NE(Enter(), nullptr);
    Act(GUI::BUTTON_ACTION_CREATE_SERVER);
    SetMatchName(u"");
    Act(GUI::BUTTON_ACTION_CREATE_LOBBY);
    ASSERT_EQ(screen->startNames.size(), 1u);
    // An empty field is replaced when the game is hosted; the conversion function itself leaves an
    // empty name empty.
    EXPECT_EQ(screen->startNames[0], CDeathMatchMenuState::kDefaultMatchName);
}

TEST_F(CMultiplayer, ALobbyOwnerStartsTheGameAndPublishesTheServer)
{
    // The platform's answers are never delivered here: the test gives them.
    ASSERT_TRUE(CreateSteamPlatform());
    ASSERT_NE(Enter(), nullptr);
    EXPECT_TRUE(Act(GUI::BUTTON_ACTION_CREATE_LOBBY));
    // Already true in the host menu, before any lobby exists: it records which way the menu was
    // opened.
    EXPECT_TRUE(screen->IsLobbyGame());
    EXPECT_TRUE(Act(GUI::BUTTON_ACTION_CREATE_LOBBY));
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelCreatingLobby);
    EXPECT_TRUE(WaitBoxShown());
    // Stands for the platform's answer. The lobby passed is the screen's own, so the screen
    // recognises the callback as its own.
    screen->OnLobbyCreated(screen->GetLobby());
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelLobby);
    EXPECT_FALSE(WaitBoxShown());
    EXPECT_TRUE(screen->GetLobbyPanel()->IsVisible());
    EXPECT_TRUE(screen->IsLobbyGame()); // the layout has START

    // The event is reported as not consumed although the action is carried out, as the panel
    // change below shows.
    EXPECT_FALSE(Act(GUI::BUTTON_ACTION_START_LOBBY_GAME));
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelLobbyStarting);
    EXPECT_TRUE(WaitBoxShown());
    // The start is spread over updates: the first step moves to the server panel, the second
    // starts the server.
    Step();
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelStartingLobbyServer);
    Step();
    ASSERT_EQ(screen->starts.size(), 1u);
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelWaitingForServer);
    screen->server.running = true;
    // Both flags are needed before the address is used.
    screen->server.addressReady = true;
    screen->server.address = Address("0.0.0.0", 27015);
    Step();
    // The members reach the server through the lobby, the owner too.
    EXPECT_TRUE(screen->connects.empty());
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelConnecting);
    // The connect comes only with the address that the lobby hands out, the same way a member gets
    // it.
    screen->OnLobbyServerAddress(screen->GetLobby(), Address("127.0.0.1", 27015));
    ASSERT_EQ(screen->connects.size(), 1u);
    EXPECT_EQ(screen->connects[0].address, "127.0.0.1:27015");

    // A lobby game whose server does not start leaves the lobby.
    mode.reset();
    ASSERT_NE(Enter(), nullptr);
    Act(GUI::BUTTON_ACTION_CREATE_LOBBY);
    Act(GUI::BUTTON_ACTION_CREATE_LOBBY);
    screen->OnLobbyCreated(screen->GetLobby());
    // Set after the lobby exists, so the failure falls on the server start and not on the lobby.
    screen->startResult = false;
    Act(GUI::BUTTON_ACTION_START_LOBBY_GAME);
    // Two steps again: one to reach the starting panel and one for the start that is refused.
    Step(2);
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelMenu);
    EXPECT_EQ(screen->boxes, std::vector<std::string>{"error TEXT_ERROR_CREATING_SERVER"});
}

TEST_F(CMultiplayer, ALobbyMemberFindsAListJoinsAndChats)
{
    // The platform's answers are never delivered here: the test gives them.
    ASSERT_TRUE(CreateSteamPlatform());
    ASSERT_NE(Enter(), nullptr);
    EXPECT_TRUE(Act(GUI::BUTTON_ACTION_BROWSE_LOBBIES));
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelSearchingLobbies);
    EXPECT_FALSE(screen->IsLobbyGame());
    EXPECT_TRUE(WaitBoxShown());

    // An empty list is a notice, and a join past its end is ignored.
    screen->OnLobbyListReceived(screen->GetLobbyBrowser(), false);
    EXPECT_FALSE(WaitBoxShown());
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelLobbyList);
    EXPECT_TRUE(screen->GetLobbyBrowserPanel()->IsVisible());
    EXPECT_EQ(screen->boxes, std::vector<std::string>{"notice TEXT_NO_LOBBIES"});
    // With no lobbies even index 0 is past the end. The action counts as handled, but no join
    // begins.
    EXPECT_TRUE(Act(GUI::BUTTON_ACTION_JOIN_LOBBY, 0));
    EXPECT_TRUE(Act(GUI::BUTTON_ACTION_JOIN_LOBBY, 7));
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelLobbyList);

    // A list arriving after the panel was left is ignored.
    EXPECT_TRUE(Act(GUI::BUTTON_ACTION_BACK));
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelMenu);
    // Removes the earlier notice, so a box from the late answers would stand out.
    screen->boxes.clear();
    // Both values of the flag are tried, since neither a late success nor a late failure may move
    // the menu.
    screen->OnLobbyListReceived(screen->GetLobbyBrowser(), true);
    screen->OnLobbyListReceived(screen->GetLobbyBrowser(), false);
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelMenu);
    EXPECT_TRUE(screen->boxes.empty());

    // Joined: the lobby panel with its chat; a chat line goes to the console.
    SLobbyConnectInfo entry;
    entry.lobby = CSteamID(109775241058543776ull);
    // Called directly, because the list holds no entry that a join button could point to.
    screen->JoinLobby(entry);
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelJoiningLobby);
    EXPECT_TRUE(WaitBoxShown());
    screen->OnLobbyEntered(screen->GetLobby());
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelLobby);
    EXPECT_FALSE(WaitBoxShown());
    EXPECT_FALSE(Find(screen->GetLobbyPanel(), "START")->IsVisible()); // not the owner
    screen->OnLobbyChatMessage(screen->GetLobby(), u"Ana: hello");
    // Checked before back() is used, which is undefined on an empty list.
    ASSERT_FALSE(client.GetConsoleLines().empty());
    EXPECT_EQ(client.GetConsoleLines().back(), "Ana: hello");
    EXPECT_TRUE(Act(GUI::BUTTON_ACTION_BACK));
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelMenu);

    // A refused join.
    screen->JoinLobby(entry);
    screen->boxes.clear();
    screen->OnLobbyJoinFailed(screen->GetLobby());
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelMenu);
    EXPECT_EQ(screen->boxes, std::vector<std::string>{"error TEXT_ERROR_JOINING_LOBBY"});
    EXPECT_FALSE(WaitBoxShown());
}

TEST_F(CMultiplayer, TheServerListShowsAnswersOnlyWhileItsPanelIsOpen)
{
    ASSERT_TRUE(CreateSteamPlatform());
    ASSERT_NE(Enter(), nullptr);
    EXPECT_TRUE(Act(GUI::BUTTON_ACTION_BROWSE_SERVERS));
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelServerList);
    auto* table = static_cast<GUI::CTable*>(Find(screen->GetServerBrowserPanel(), "SERVER_LIST"));
    ASSERT_NE(table, nullptr);
    SServerEntry server;
    server.name = "Arena";
    server.gameModeText = "DEATHMATCH";
    server.players = 3;
    server.maxPlayers = 8;
    server.ping = 42;
    // Calling the callback directly adds a row on the screen but nothing to the browser's own list
    // of servers.
    screen->OnServerResponded(screen->GetServerBrowser(), server);
    server.name = "Second";
    screen->OnServerResponded(screen->GetServerBrowser(), server);
    ASSERT_EQ(table->GetRowCount(), 2u);
    GUI::CControl* row = table->GetSelector(1);
    // The row's parameter is its position in the list, which the join button sends back.
    EXPECT_EQ(row->GetLogicParam1(), 1u);
    EXPECT_EQ(Narrow(static_cast<GUI::CLabel*>(Find(row, "ServerName"))->GetText()), "Second");
    EXPECT_EQ(Narrow(static_cast<GUI::CLabel*>(Find(row, "ServerPlayers"))->GetText()), "3/8");
    EXPECT_EQ(Narrow(static_cast<GUI::CLabel*>(Find(row, "ServerPing"))->GetText()), "42 ms");
    // Not among the servers the browser found: ignored.
    EXPECT_TRUE(Act(GUI::BUTTON_ACTION_JOIN_SERVER, 5));
    // The table shows two rows, but a join looks the index up in the browser's list, so nothing is
    // connected.
    EXPECT_TRUE(screen->entryConnects.empty());
    screen->OnServerListFinished(screen->GetServerBrowser(), false);
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelServerList);

    // A refresh clears the rows; after leaving, late answers are not listed.
    EXPECT_TRUE(Act(GUI::BUTTON_ACTION_REFRESH_SERVERS));
    // Rows are cleared when the search begins, not when its first answer arrives.
    EXPECT_EQ(table->GetRowCount(), 0u);
    EXPECT_TRUE(Act(GUI::BUTTON_ACTION_BACK));
    // The table is the same object as before, so a row added behind the closed panel would be
    // counted here.
    screen->OnServerResponded(screen->GetServerBrowser(), server);
    screen->OnServerListFinished(screen->GetServerBrowser(), true);
    EXPECT_EQ(table->GetRowCount(), 0u);
    EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelMenu);
    EXPECT_TRUE(screen->boxes.empty());
}

TEST_F(CMultiplayer, WithoutSteamEveryLobbyAndListRequestEndsInItsErrorBox)
{
    ASSERT_TRUE(CreateSteamPlatform());
    // The refusals below rest on this; with Steam running the requests could succeed.
    ASSERT_FALSE(IsSteamRunning());
    struct SCase {
        const char* what;
        std::vector<std::int32_t> actions;
        const char* box;
    };
    // A new lobby takes the action twice, to open the host menu and to confirm it. Joining has no
    // button here, so its empty list sends the loop to JoinLobby.
    const SCase cases[] = {
        {"lobby list", {GUI::BUTTON_ACTION_BROWSE_LOBBIES}, "error TEXT_ERROR_SEARCHING_LOBBIES"},
        {"server list", {GUI::BUTTON_ACTION_BROWSE_SERVERS}, "error TEXT_ERROR_SEARCHING_SERVERS"},
        {"new lobby", {GUI::BUTTON_ACTION_CREATE_LOBBY, GUI::BUTTON_ACTION_CREATE_LOBBY},
         "error TEXT_ERROR_CREATING_LOBBY"},
        {"joining", {}, "error TEXT_ERROR_JOINING_LOBBY"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Enter(), nullptr);
        for (std::int32_t action : c.actions)
            Act(action);
        if (c.actions.empty())
            screen->JoinLobby(SLobbyConnectInfo{});
        // The request has left the menu but its refusal is still pending, which proves that the
        // answer is not given inside the call.
        EXPECT_NE(screen->GetPanel(), CDeathMatchMenuState::kPanelMenu);
        // The answers come at the platform's next update.
        GetSteamPlatform()->Update(kStep);
        EXPECT_EQ(screen->GetPanel(), CDeathMatchMenuState::kPanelMenu);
        EXPECT_EQ(screen->boxes, std::vector<std::string>{c.box});
        EXPECT_FALSE(WaitBoxShown());
        EXPECT_TRUE(screen->GetMainMenu()->IsVisible());
        mode.reset();
    }
}

TEST_F(CMultiplayer, AnOutsideLobbyJoinOpensTheScreenOnceFadesItInAndJoins)
{
    ASSERT_TRUE(CreateSteamPlatform());
    // A whole menu mode is used here instead of Enter, since the pending join is handled by the
    // mode. The factory from SetUp still supplies the recording screen.
    CMenuGameMode menu(&client);
    ASSERT_TRUE(menu.Load());
    auto* joined = dynamic_cast<CRecordingMultiplayer*>(menu.GetState(STATE_DEATH_MATCH_MENU));
    ASSERT_NE(joined, nullptr);
    // Init makes the wait box, so it has to run before the join shows it.
    ASSERT_TRUE(joined->Init());
    GetStartRequests().lobbyJoin.pending = true;
    GetStartRequests().lobbyJoin.lobby = CSteamID(109775241058543776ull);
    // True means that a join was started, not that the lobby was entered; the screen is still
    // waiting.
    EXPECT_TRUE(menu.HandlePendingJoin());
    EXPECT_EQ(menu.GetCurrentState(), joined);
    EXPECT_EQ(menu.GetHistorySize(), 2u); // backing out lands on the main menu
    EXPECT_EQ(joined->GetPanel(), CDeathMatchMenuState::kPanelJoiningLobby);
    EXPECT_TRUE(joined->GetWaitBox()->IsShown());
    for (int i = 0; i < 20; ++i)
        menu.UpdateStates(kStep);
    // The join skips the character page, so the main menu must fade in here too, or it would be
    // invisible when the refusal brings it back.
    EXPECT_GT(joined->GetMainMenu()->GetControl()->GetAlpha(), 0.5f);
    // Tried once: the platform's refusal brings the menu and its box.
    EXPECT_FALSE(menu.HandlePendingJoin());
    GetSteamPlatform()->Update(kStep);
    EXPECT_EQ(joined->GetPanel(), CDeathMatchMenuState::kPanelMenu);
    EXPECT_EQ(joined->boxes, std::vector<std::string>{"error TEXT_ERROR_JOINING_LOBBY"});
}

TEST_F(CMultiplayer, EscapeByPanel)
{
    ASSERT_NE(Enter(), nullptr);
    using S = CDeathMatchMenuState;
    // On these panels an operation is under way or the character page is open, so Escape must
    // change neither the panel nor the screen.
    for (std::int32_t kept : {S::kPanelCreatingLobby, S::kPanelJoiningLobby, S::kPanelLobbyStarting,
                              S::kPanelStartingLobbyServer, S::kPanelWaitingForServer, S::kPanelConnecting,
                              S::kPanelCharacter}) {
        SCOPED_TRACE(kept);
        // Panels are set directly, which reaches each one without playing the steps that lead to
        // it.
        screen->SetPanel(kept);
        Escape();
        EXPECT_EQ(screen->GetPanel(), kept);
        EXPECT_EQ(Current(), STATE_DEATH_MATCH_MENU);
    }
    // These panels can be left without harm: Escape closes them one level up, to the screen's own
    // menu.
    for (std::int32_t back : {S::kPanelServerList, S::kPanelLobbyList, S::kPanelSearchingLobbies, S::kPanelLobby,
                              S::kPanelHostMenu}) {
        SCOPED_TRACE(back);
        screen->SetPanel(back);
        Escape();
        EXPECT_EQ(screen->GetPanel(), S::kPanelMenu);
        EXPECT_FALSE(WaitBoxShown());
        EXPECT_EQ(Current(), STATE_DEATH_MATCH_MENU);
    }
    // The menu itself goes back, unless a box is open.
    GetGUIManager()->ShowMsgBox("TEXT_NO_LOBBIES", true, GUI::MSGBOX_OK, 4, 0.0f);
    // The last Escape left the screen on its menu, where going back is normally allowed, so the
    // refusal is due to the open box.
    EXPECT_FALSE(screen->CanGoBack());
}

} // namespace
