#pragma once
// Stand-ins for what the client reaches above itself until the front end
// installs its own services: they record every call, in order, as one line
// of text, and answer with settable results. The message box still shows
// (headless runs print it), and stopping the server stops the local server
// thread.

#include "game/world/ClientWorldStandins.h"
#include "net/ClientServices.h"
#include "net/GameMode.h"

#include <functional>
#include <string>
#include <vector>

class CStandinClientConsole : public IClientConsole {
public:
    explicit CStandinClientConsole(std::vector<std::string>* log) : log(log) {}

    void Enable() override;
    void Disable() override;
    void PrintLine(std::int32_t style, const char* text) override;
    void PrintMessage(std::int32_t style, const char16_t* name, std::uint32_t colour, const char16_t* text) override;
    void Update(float) override {}
    void Render() override {}
    bool IsTyping() const override { return typing; }

    bool enabled = false;
    bool typing = false;
    // What was printed, name and text as one narrow line.
    std::vector<std::string> lines;

private:
    std::vector<std::string>* log;
};

// A mode that records its calls into the services' log ("mode 3 Update");
// its fade is the in-game mode's.
class CStandinGameMode : public IMainGameMode {
public:
    CStandinGameMode(CClient* client, std::int32_t id, std::vector<std::string>* log)
        : IMainGameMode(client), id(id), log(log)
    {
    }
    ~CStandinGameMode() override;

    bool Load() override;
    bool Init() override;
    void Update(float dt) override;
    void UpdateStates(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;
    void RenderOverlay() override;
    void OnText(const char16_t* line) override;
    void Shutdown() override;
    std::int32_t GetModeId() const override { return id; }
    void SetFade(std::int32_t kind) override;
    void SetAfterFadeAction(std::int32_t action) override;

    bool loadResult = true;
    bool initResult = true;

private:
    void Record(const char* what);

    std::int32_t id;
    std::vector<std::string>* log;
};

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
    void SetPlayerHUDVisible(CClientEntity& localPlayer, bool visible) override;
    CMusicPlayer* GetMusicPlayer() override { return nullptr; }
    void StopMusic(std::int32_t slot) override;
    void StopServer() override;
    bool IsLocalServerReady() const override { return localServerReady; }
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
    // Makes the modes; null: a CStandinGameMode for ids 1-4.
    std::function<std::unique_ptr<IGameMode>(std::int32_t id, CClient& client)> modeFactory;
    // The last console made (owned by the client).
    CStandinClientConsole* console = nullptr;
    // Online commands and profile updates as they came.
    std::vector<std::uint16_t> onlineCommands;
    std::vector<std::uint16_t> profileUpdates; // snapshot ticks
};
