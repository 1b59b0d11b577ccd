#pragma once
// Stand-ins for what the client reaches above itself until the front end
// builds its own (the client world's services, the loading screen, the
// challenge window), and the tests' profile record in place of the player
// profile the front end forwards to: they record every call, in order, as one
// line of text, and answer with settable results. Modes come from a factory
// a test or the front end sets. The message box still shows
// (headless runs print it), stopping the server stops the local server
// thread, and the pause flags and the send limit reach it while it runs.

#include "game/world/ClientWorldStandins.h"
#include "net/ClientServices.h"
#include "net/GameMode.h"

#include <functional>
#include <string>
#include <vector>

class CStandinClientServices : public IClientServices {
public:
    CStandinClientServices() = default;

    std::unique_ptr<CClientWorld> CreateClientWorld(IClientWorldClient& client) override;
    std::unique_ptr<IGameMode> CreateGameMode(std::int32_t id, CClient& client) override;
    std::unique_ptr<IClientConsole> CreateConsole(CClient& client) override;

    bool LoadLoadingScreen(const char* layout) override;
    void ShowLoadingScreen(const SLoadingScreenView& view) override;
    void HideLoadingScreen() override;
    bool IsLoadingScreenShown() const override { return loadingShown; }
    void UpdateLoadingScreen(float) override {}
    void RenderLoadingScreen() override;

    bool InitProfileSync(CClientWorld& world) override;
    void UpdateProfileSync(float dt) override;
    void OnProfileUpdate(const CSnapshot& snapshot) override;
    void OnOnlineCommand(std::uint16_t commandId, const std::uint8_t* payload, std::size_t size) override;
    void ReleaseProfileSync() override;
    void RequestProfileLoad() override;
    bool IsProfileLoadDone() const override { return profileLoadDone; }
    const SProfileData& GetProfile() const override { return profile; }
    SProfileData& GetProfileData() override { return profile; }
    void RequestProfileSave() override;
    void SetProfileGold(std::uint32_t gold) override;
    void SetProfileMedals(std::uint32_t medals) override;

    bool InitChallengeWindow(CClientWorld& world) override;
    void UpdateChallengeWindow(float) override {}
    void RenderChallengeWindow() override;
    void ReleaseChallengeWindow() override;
    void ShowChallenge(std::uint32_t challengeId, std::uint8_t node) override;
    void HideChallenge() override;
    void ShowChallengeResult(std::uint32_t challengeId, std::uint32_t option) override;
    void HideChallengeResult() override;

    void ShowMessageBox(const char* textKey) override;
    void ShowQuestMessage(const std::string& image, const std::string& text, bool unlocked) override;
    // The entity's HUD component, the front end's as well.
    void SetPlayerHUDVisible(CClientEntity& localPlayer, bool visible) override;
    CMusicPlayer* GetMusicPlayer() override { return nullptr; }
    void StopMusic(std::int32_t slot) override;
    void StopServer() override;
    // Set by a test, or the local server thread runs and has reported ready.
    bool IsLocalServerReady() const override;
    void PostLocalServerEvent(std::uint32_t event, std::uint32_t value) override;

    IRasterizerContext* GetLoaderContext() override { return loaderContext; }

    void UpdateInput(float dt) override;
    void ReadControls(SControlsState& out) override { out = controls; }

    // Every call, in order.
    std::vector<std::string> log;
    // Results and values handed out.
    bool loadingScreenLoads = true;
    bool profileSyncInits = true;
    bool challengeWindowInits = true;
    bool consoleOpens = true;
    bool localServerReady = false;
    bool profileLoadDone = true;
    bool loadingShown = false;
    SLoadingScreenView lastLoadingView;
    std::int32_t saveRequests = 0;
    SProfileData profile;
    SControlsState controls;
    IRasterizerContext* loaderContext = nullptr;
    // The world's own services (GUI, environment, listener) as recorded.
    CRecordingClientWorldServices worldServices;
    // Makes the world; null: the whole client world over worldServices.
    std::function<std::unique_ptr<CClientWorld>(IClientWorldClient& client)> worldFactory;
    // Makes the modes; null: no mode (the front end's modes are above the client).
    std::function<std::unique_ptr<IGameMode>(std::int32_t id, CClient& client)> modeFactory;
    // Makes the console; null: the client's own console on its layout.
    std::function<std::unique_ptr<IClientConsole>(CClient& client)> consoleFactory;
    // Online commands and profile updates as they came.
    std::vector<std::uint16_t> onlineCommands;
    std::vector<std::uint16_t> profileUpdates; // snapshot ticks
};
