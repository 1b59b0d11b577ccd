#pragma once
// The game's run in three steps: Start (data root, video, core services,
// configuration, texts, command line, window, application), one frame at a
// time, and Stop, which takes down whatever started. RunGame drives it in
// its loop; tests drive the same steps and act between them.

#include "app/StartupSettings.h"

#include <cstdint>

class CWindow;

class CGameSession {
public:
    CGameSession() = default;
    ~CGameSession();
    CGameSession(const CGameSession&) = delete;
    CGameSession& operator=(const CGameSession&) = delete;

    // False when a step failed; GetFailedStep names it.
    bool Start(int argc, const char* const* argv);
    const char* GetFailedStep() const { return failed; }
    bool IsRunning() const { return running; }
    // The "+max_frames" limit, 0 for none.
    std::uint32_t GetMaxFrames() const { return settings.maxFrames; }

    // One frame: the window's messages (false once it is closing), the
    // application's update (its status), the render inside the scene, and the
    // present. RunFrame is Update, Render and Present.
    bool PumpMessages();
    int Update(float seconds);
    void Render();
    void Present();
    int RunFrame(float seconds);

    // Idempotent; the destructor runs it too.
    void Stop();

private:
    SStartupSettings settings;
    CWindow* window = nullptr;
    const char* failed = nullptr;
    bool video = false;
    bool started = false;
    bool running = false;
};
