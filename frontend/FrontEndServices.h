#pragma once
// What the front end gives the client at start-up: its mode factory, the
// client's own console, the client world over the engine's services, the
// player profile with its synchroniser, the loading screen, the run map's
// challenge window, the GUI's message boxes and the music slots.

#include "audio/MusicPlayer.h"
#include "frontend/ClientWorldEngineServices.h"
#include "frontend/LoadingScreen.h"
#include "engine/device/DisplaySettings.h"
#include "frontend/screens/ChallengeWindow.h"
#include "game/session/GameSettings.h"
#include "game/session/ProfileSync.h"
#include "gui/MsgBox.h"
#include "net/ClientStandins.h"
#include "net/NetAddress.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CClient;
class CClientWorld;
class CInputManager;
class IGameModeState;
namespace GUI {
class CGUIManager;
}
namespace Engine {
class CRasterizerContext;
}

class CFrontEndClientServices final : public CStandinClientServices, public GUI::IMsgBoxOpener {
public:
    static constexpr std::int32_t kEndOfQuestLayout = 4;
    static constexpr std::int32_t kBoxPriority = 4;

    CFrontEndClientServices();
    ~CFrontEndClientServices() override;

    // Over the engine's services, unless a test set the world factory.
    std::unique_ptr<CClientWorld> CreateClientWorld(IClientWorldClient& client) override;
    std::unique_ptr<IGameMode> CreateGameMode(std::int32_t id, CClient& client) override;
    std::unique_ptr<IClientConsole> CreateConsole(CClient& client) override;

    bool LoadLoadingScreen(const char* layout) override { return loadingScreen.Load(layout); }
    void ShowLoadingScreen(const SLoadingScreenView& view) override { loadingScreen.Show(view); }
    void HideLoadingScreen() override { loadingScreen.Hide(); }
    bool IsLoadingScreenShown() const override { return loadingScreen.IsShown(); }
    void UpdateLoadingScreen(float dt) override { loadingScreen.Update(dt); }
    void RenderLoadingScreen() override { loadingScreen.Render(); }
    const CLoadingScreen& GetLoadingScreen() const { return loadingScreen; }

    // The global player profile; without one (tools, tests) the stand-in's
    // record serves.
    bool InitProfileSync(CClientWorld& world) override;
    void UpdateProfileSync(float dt) override;
    void OnProfileUpdate(const CSnapshot& snapshot) override;
    void OnOnlineCommand(std::uint16_t commandId, const std::uint8_t* payload, std::size_t size) override;
    void ReleaseProfileSync() override;
    void RequestProfileLoad() override;
    bool IsProfileLoadDone() const override;
    const SProfileData& GetProfile() const override;
    SProfileData& GetProfileData() override;
    void RequestProfileSave() override;
    void SetProfileGold(std::uint32_t gold) override;
    void SetProfileMedals(std::uint32_t medals) override;

    // The run map's challenge window and its result dialog.
    bool InitChallengeWindow(CClientWorld& world) override;
    void UpdateChallengeWindow(float dt) override { challengeWindow.Update(dt); }
    void RenderChallengeWindow() override { challengeWindow.Render(); }
    void ReleaseChallengeWindow() override { challengeWindow.Release(); }
    void ShowChallenge(std::uint32_t challengeId, std::uint8_t node) override;
    void HideChallenge() override { challengeWindow.HideChallenge(); }
    void ShowChallengeResult(std::uint32_t challengeId, std::uint32_t option) override;
    void HideChallengeResult() override { challengeWindow.HideResult(); }
    const CChallengeWindow& GetChallengeWindow() const { return challengeWindow; }

    // A box of the GUI with OK over whatever shows, closed by its answer
    // (each error its own); without a GUI manager (headless), or for a mode
    // that failed to load (the game closes next), the platform's.
    void ShowMessageBox(const char* textKey) override;
    // The end-of-quest box: the step's text and picture, and its
    // "MSG_UNLOCK" line only when a quest was unlocked. A second end
    // replaces a box still open. Nothing without a GUI manager.
    void ShowQuestMessage(const std::string& image, const std::string& text, bool unlocked) override;
    void OnMsgBoxResult(GUI::CMsgBox* box, std::int32_t result) override;
    // The boxes not answered yet.
    GUI::CMsgBox* GetQuestBox() const { return questBox; }
    const std::vector<GUI::CMsgBox*>& GetErrorBoxes() const { return errorBoxes; }

    CMusicPlayer* GetMusicPlayer() override { return &music; }
    void StopMusic(std::int32_t slot) override { music.Stop(slot); }
    // Made on first use from the program's rasterizer: the modes the creator
    // thread loads make their textures in it. Null without a rasterizer.
    IRasterizerContext* GetLoaderContext() override;
    // The program's input manager, once per client step: the menus read
    // their keys, pad and cursor from it.
    void UpdateInput(float dt) override;
    // The held keys, buttons and sticks of the input manager while the game
    // is played (nothing while a menu is over it), with the game camera's
    // heading and the cursor's point on the ground.
    void ReadControls(SControlsState& out) override;
    void SetClient(CClient* owner) { client = owner; }

private:
    // The GUI manager the boxes are opened on; null without one. Boxes of
    // one shut down since went with it.
    GUI::CGUIManager* BoxManager();
    void CloseBox(GUI::CMsgBox* box);

    CClient* client = nullptr;
    // Outlives every world it serves: the worlds are the client's, deleted
    // before the services.
    CEngineClientWorldServices engineWorldServices;
    CLoadingScreen loadingScreen;
    std::optional<CProfileSync> profileSync;
    CMusicPlayer music;
    CChallengeWindow challengeWindow;
    std::unique_ptr<Engine::CRasterizerContext> loaderContext;
    // Owned by the GUI manager they came from: closed only through that one.
    GUI::CGUIManager* boxManager = nullptr;
    GUI::CMsgBox* questBox = nullptr;
    std::vector<GUI::CMsgBox*> errorBoxes;
};

// A local server as the application starts it (its StartServer's values).
struct SLocalServerStart {
    bool singlePlayer;
    bool directAddress;
    std::uint16_t directPort;
    std::uint16_t serverPort;
    std::uint16_t masterServerUpdaterPort;
    int maxPlayers;
    int serverOption;
    const char* name;
    bool lobbyMode;
    SGameSettings gameSettings;
};
// The application's way to start its local server; none: nothing starts.
using FStartLocalServer = bool (*)(const SLocalServerStart& values);
void SetLocalServerStarter(FStartLocalServer starter);
// False without a starter or when the server does not start.
bool StartLocalServer(const SLocalServerStart& values);

// The options menu's values for ConfigPC.cfg; a key without its value keeps
// the one the application runs with.
struct SOptionsConfig {
    bool hasDisplayMode = true;
    SDisplayMode displayMode;
    bool fullScreen = true;
    bool verticalSync = false;
    bool colorBlindMode = false;
    bool hasSendLimit = true;
    std::uint32_t kilobytesPerClient = 0;
    SGraphicsSettings graphics;
    float musicVolume = 0.8f;
    float soundVolume = 1.0f;
};

// What the front end asks of the application object.
class IFrontEndApplication {
public:
    virtual ~IFrontEndApplication() = default;
    // False when the rasterizer or the GUI refused the mode.
    virtual bool ApplyDisplayMode(const SDisplayMode& mode, bool fullScreen, bool verticalSync, bool resizeWindow) = 0;
    // Takes the values into the start-up settings and writes ConfigPC.cfg
    // with every key; false (old file untouched) when it cannot be written.
    virtual bool SaveOptions(const SOptionsConfig& values) = 0;
    // The configured direct server (DIRECT_SERVER_IP, DIRECT_SERVER_PORT)
    // and the two ports a hosted server binds (SERVER_PORT,
    // MASTER_SERVER_UPDATER_PORT); none without a configuration.
    virtual const SIPv4SockAddr& GetDirectServerAddress() const;
    virtual std::uint16_t GetServerPort() const { return 0; }
    virtual std::uint16_t GetMasterServerUpdaterPort() const { return 0; }
};
// Not owned; null: the menus change nothing on disk or on screen.
void SetFrontEndApplication(IFrontEndApplication* application);
IFrontEndApplication* GetFrontEndApplication();

// The controls of a game in play: the input manager's held keys, mouse
// buttons and active pad, the world's camera heading and the cursor's point
// on the ground at the local player's height. Empty unless the state is the
// playing screen and the input manager is active.
void ReadPlayControls(CInputManager& input, const IGameModeState* state, CClientWorld* world, SControlsState& out);

// Installs the state factory and hands the client the front end's services
// (the client keeps them). Before the client's Init.
void InstallFrontEnd(CClient& client);
