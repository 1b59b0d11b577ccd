#pragma once
// The debug menu's content: seven categories of entries that switch
// developer features of the other services, set their quality levels or run
// one-off commands. The entries find the services when they run, so each
// does nothing while its service does not exist.

#include <cstdint>
#include <functional>

class CClient;
class CDbgApp;

// The ways to the client and to the local server thread; the process's by
// default, a test's recording ones in their place.
struct SDebugMenuLinks {
    // The client the Logic and Camera entries reach; null when there is none.
    std::function<CClient*()> client;
    // The server thread's debug command (17, 18, 21).
    std::function<void(std::uint32_t command)> postServerCommand;
    // The archetype reload request, and whether it is still pending.
    std::function<void()> postReloadRequest;
    std::function<bool()> isReloadPending;
    std::function<bool()> isServerRunning;
    std::function<void(std::uint32_t milliseconds)> sleep;
};

// The reload waits in steps of 100 ms for at most 5 s: a server thread that
// never answers must not hang the main loop.
constexpr std::uint32_t kArchetypeReloadStepMs = 100;
constexpr std::uint32_t kArchetypeReloadMaxSteps = 50;

// The process's links: the application's client (when the debug
// application's application object is the program's CMainApp) and the local
// server thread.
SDebugMenuLinks GetProcessDebugMenuLinks(const CDbgApp& app);

// Fills the tree once; the first form with the process's links.
void BuildDebugMenu(CDbgApp& app);
void BuildDebugMenu(CDbgApp& app, const SDebugMenuLinks& links);

// A volume after one step of a volume entry: within 0 and 1.
float StepVolume(float volume, float step);
