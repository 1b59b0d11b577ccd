#pragma once
// The multiplayer screen of the menus: first the character page of its own
// new-game screen, then the multiplayer menu with its panels: the lobby and
// server lists, a lobby with its members and chat, the host settings, and
// the waits while a lobby, a server or a connection comes up. The lobbies,
// the lists, the server thread and the connection are the networking
// layer's; this state drives them and shows their answers.

#include "frontend/FrontEndServices.h"
#include "game/session/GameSettings.h"
#include "gui/MsgBox.h"
#include "net/GameMode.h"
#include "net/Lobby.h"
#include "net/LobbyBrowser.h"
#include "net/NetAddress.h"
#include "net/ServerBrowser.h"

#include <cstdint>
#include <memory>
#include <string>

class CGameInfo;
class CGUINewGame;
struct SProfileData;
namespace GUI {
class CControl;
class CGUIControlWrapper;
}

// What the local server thread has told the main thread so far.
struct SLocalServerStatus {
    bool running = false;
    bool failed = false;
    bool addressReady = false;
    SNetAddress address;
};

class CDeathMatchMenuState : public IGameModeState,
                             public ILobbyUser,
                             public ILobbyBrowserUser,
                             public IServerBrowserUser,
                             public GUI::IMsgBoxOpener {
public:
    static constexpr const char* kMainLayout = "GUI/DeathMatchMenu.gui";
    static constexpr const char* kDirectMainLayout = "GUI/DeathMatchMenuDirect.gui";
    static constexpr const char* kLobbyBrowserLayout = "GUI/LobbyBrowser.gui";
    static constexpr const char* kServerBrowserLayout = "GUI/ServerBrowser.gui";
    static constexpr const char* kLobbyLayout = "GUI/Lobby.gui";
    static constexpr const char* kHostMenuLayout = "GUI/HostMenu.gui";
    static constexpr const char* kServerRowLayout = "GUI/ServerBrowserItem.gui";
    static constexpr const char* kLobbyRowLayout = "GUI/LobbyBrowserItem.gui";
    static constexpr const char* kMemberRowLayout = "GUI/LobbyMemberItem.gui";
    static constexpr const char* kReachedTexture = "Textures/GUI/MainQuests/ProgressUnlocked.tex";
    static constexpr const char* kUnreachedTexture = "Textures/GUI/MainQuests/ProgressLocked.tex";
    static constexpr const char* kFocusCamera = "FOCUS_CAMERA";
    static constexpr const char* kDefaultMatchName = "Default's match";
    static constexpr std::uint32_t kTextureFlag = 2;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kCameraSeconds = 2.0f;
    static constexpr std::int32_t kBoxValue = 4;

    // The panels; each shows at most one of the five layouts.
    static constexpr std::int32_t kPanelMenu = 0;
    static constexpr std::int32_t kPanelServerList = 1;
    static constexpr std::int32_t kPanelLobbyList = 2;
    static constexpr std::int32_t kPanelCreatingLobby = 3;
    static constexpr std::int32_t kPanelSearchingLobbies = 4;
    static constexpr std::int32_t kPanelJoiningLobby = 5;
    static constexpr std::int32_t kPanelLobby = 6;
    static constexpr std::int32_t kPanelLobbyStarting = 7;
    static constexpr std::int32_t kPanelStartingLobbyServer = 8;
    static constexpr std::int32_t kPanelWaitingForServer = 9;
    static constexpr std::int32_t kPanelConnecting = 10;
    static constexpr std::int32_t kPanelHostMenu = 11;
    static constexpr std::int32_t kPanelCharacter = 12;
    static constexpr std::uint32_t kHostRowCount = 4;

    explicit CDeathMatchMenuState(IGameMode* mode);
    ~CDeathMatchMenuState() override;

    bool Load() override;
    // The wait box and the new-game screen's boxes, on the main thread.
    bool Init() override;
    void Unload() override;
    void ActiveUpdate(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;
    std::int32_t GetStateId() const override { return STATE_DEATH_MATCH_MENU; }
    void Enter() override;
    void Leave() override;
    void OnText(const char16_t* text) override;
    void StartGame() override;
    bool CanGoBack() override;
    bool OnInputEvent(const SInputEvent& event) override;
    void OnGUIEvent(const GUI::SGUIEvent& event) override;

    void OnLobbyCreated(CLobby* lobby) override;
    void OnLobbyEntered(CLobby* lobby) override;
    void OnLobbyCreateFailed(CLobby* lobby) override;
    void OnLobbyJoinFailed(CLobby* lobby) override;
    void OnLobbyUpdated(CLobby* lobby) override;
    void OnLobbyChatMessage(CLobby* lobby, const std::u16string& text) override;
    void OnLobbyServerAddress(CLobby* lobby, const SNetAddress& address) override;
    void OnLobbyListReceived(CLobbyBrowser* browser, bool failed) override;
    void OnLobbyListChanged(CLobbyBrowser* browser) override;
    void OnServerListFinished(CServerBrowser* browser, bool failed) override;
    void OnServerResponded(CServerBrowser* browser, const SServerEntry& server) override;
    // The wait box has no buttons: no answer comes.
    void OnMsgBoxResult(GUI::CMsgBox*, std::int32_t) override {}

    // For an outside join: the five layouts fade in.
    void ShowPanels();
    void JoinLobby(const SLobbyConnectInfo& entry);
    void SetPanel(std::int32_t newPanel);
    void FillHostMenu();
    void UpdateHostMenuRows();
    // The main quests the chapter row offers; null: the client world's.
    void SetGameInfo(const CGameInfo* info) { infoOverride = info; }

    // The rules of a hosted game, for the host confirmation and the lobby
    // game alike. Hardcore only on a completed main quest.
    static SGameSettings MakeGameSettings(std::int32_t gameMode, std::int32_t mainQuest, bool hardcore,
                                          const SProfileData& profile);
    // Locked lobbies and cooperative games are not announced.
    static bool IsLobbyGamePrivate(bool locked, std::int32_t gameMode) { return locked || gameMode == GAME_MODE_COOP; }
    // 2, 3 for a cooperative game, 4 when its main quest is completed.
    static std::uint32_t CountHostRows(std::int32_t gameMode, std::int32_t mainQuest, const SProfileData& profile);
    // The UTF-8 form of an edited match name, at most kMaxServerNameChars
    // bytes and never half a character.
    static std::string MakeMatchName(const std::u16string& text);
    // A server that reports no address of its own (bound to every address)
    // is reached on this machine's loopback.
    static SNetAddress ReachableAddress(const SNetAddress& reported);

    std::int32_t GetPanel() const { return panel; }
    GUI::CGUIControlWrapper* GetMainMenu() const { return mainMenu.get(); }
    GUI::CGUIControlWrapper* GetLobbyBrowserPanel() const { return lobbyBrowserPanel.get(); }
    GUI::CGUIControlWrapper* GetServerBrowserPanel() const { return serverBrowserPanel.get(); }
    GUI::CGUIControlWrapper* GetLobbyPanel() const { return lobbyPanel.get(); }
    GUI::CGUIControlWrapper* GetHostMenu() const { return hostMenu.get(); }
    CLobbyBrowser* GetLobbyBrowser() const { return lobbyBrowser.get(); }
    CServerBrowser* GetServerBrowser() const { return serverBrowser.get(); }
    CLobby* GetLobby() const { return lobby.get(); }
    GUI::CMsgBox* GetWaitBox() const { return waitBox; }
    CGUINewGame* GetNewGame() const { return newGame.get(); }
    std::int32_t GetGameModeChoice() const { return gameMode; }
    bool IsPrivate() const { return privateGame != 0; }
    bool IsLobbyGame() const { return lobbyGame != 0; }
    std::int32_t GetMainQuest() const { return mainQuest; }
    bool IsHardcore() const { return hardcore != 0; }
    std::int32_t GetReachedTexture() const { return reachedTexture; }
    std::int32_t GetUnreachedTexture() const { return unreachedTexture; }

protected:
    // The networking layer and the application as this state reaches them;
    // tests record them instead.
    virtual bool ConnectClient(const SNetAddress& address, bool local, bool secondFlag, bool directIp);
    virtual bool ConnectClientToEntry(const SServerEntry& entry);
    virtual bool StartServer(const SLocalServerStart& values);
    virtual bool CreateLobby(std::uint32_t maxMembers, const std::string& name, bool privateLobby,
                             std::int32_t mode);
    virtual SLocalServerStatus ReadLocalServer() const;
    virtual void ShowBox(const char* textKey, bool error);

private:
    bool StartHostedServer(int maxPlayers, const std::string& name, bool privateServer, const SGameSettings& settings);
    void ConfirmHost();
    void StartLobbyGame();
    void WaitForServer();
    bool OnMenuAction(std::int32_t action, std::uint32_t param);
    bool OnEscape();
    void OnSelectorChanged(const std::string& name, std::int32_t value);
    void ShowWaitBox(const char* textKey);
    void HideWaitBox();
    void Fail(const char* textKey);
    void LeaveLobby();
    void RefreshLobbies();
    void RequestServers();
    void FillLobbyList();
    void AddServerRow(const SServerEntry& server);
    void FillMemberList();
    void ClearServerList();
    void ShowConsole(bool show);
    void FadePanels(bool in, float seconds);
    std::string ReadMatchName() const;
    const SProfileData* Profile() const;
    CClient* Client() const;

    std::int32_t panel = kPanelMenu;
    std::unique_ptr<GUI::CGUIControlWrapper> mainMenu;
    std::unique_ptr<GUI::CGUIControlWrapper> lobbyBrowserPanel;
    std::unique_ptr<GUI::CGUIControlWrapper> serverBrowserPanel;
    std::unique_ptr<GUI::CGUIControlWrapper> lobbyPanel;
    std::unique_ptr<GUI::CGUIControlWrapper> hostMenu;
    std::unique_ptr<CLobbyBrowser> lobbyBrowser;
    std::unique_ptr<CServerBrowser> serverBrowser;
    std::unique_ptr<CLobby> lobby;
    std::int32_t serverRow = -1;
    std::int32_t lobbyRow = -1;
    std::int32_t memberRow = -1;
    GUI::CMsgBox* waitBox = nullptr; // the GUI manager's
    std::unique_ptr<CGUINewGame> newGame;
    std::int32_t gameMode = GAME_MODE_DEATHMATCH;
    std::uint8_t privateGame = 0;
    std::uint8_t lobbyGame = 0;
    std::int32_t mainQuest = 0;
    std::int32_t reachedTexture = -1;
    std::int32_t unreachedTexture = -1;
    std::uint8_t hardcore = 0;
    const CGameInfo* infoOverride = nullptr;
};
