#pragma once
// The game client as the application object drives it. Its world, console,
// game modes and connection come with the client's own work; until then it
// keeps its pause flags and game mode and asks for nothing.

#include <cstdint>
#include <string>
#include <vector>

class CMainApp;

class CClient {
public:
    // Pause flags: 2 while the Steam overlay is open, 4 the debug pause.
    static constexpr std::uint32_t kPauseOverlay = 2;
    static constexpr std::uint32_t kPauseDebug = 4;

    explicit CClient(CMainApp* application) : application(application) {}
    virtual ~CClient() = default;

    virtual bool Init(std::int32_t defaultGameMode);
    virtual bool StartConnecting();
    virtual void Update(float deltaSeconds);
    virtual void Render();

    bool IsPaused() const { return pauseFlags != 0; }
    bool WantsQuit() const { return quitRequested; }
    void RequestQuit() { quitRequested = true; }

    void SetFlag2() { pauseFlags |= kPauseOverlay; }
    void ClearFlag2() { pauseFlags &= ~kPauseOverlay; }
    void SetFlag4() { pauseFlags |= kPauseDebug; }
    void ClearFlag4() { pauseFlags &= ~kPauseDebug; }
    std::uint32_t GetPauseFlags() const { return pauseFlags; }

    void ExecuteChatCommand(const char* line);
    void ShowConsole() { consoleShown = true; }
    void HideConsole() { consoleShown = false; }
    void PrintToConsole(const char* line);
    const std::vector<std::string>& GetConsoleLines() const { return consoleLines; }

    std::int32_t GetGameMode() const { return gameMode; }
    bool IsConnecting() const { return connecting; }
    CMainApp* GetApplication() const { return application; }

private:
    CMainApp* application;
    std::int32_t gameMode = 0;
    std::uint32_t pauseFlags = 0;
    bool quitRequested = false;
    bool connecting = false;
    bool consoleShown = false;
    std::vector<std::string> consoleLines;
};
