#pragma once
// The client's one current game mode and the one request waiting to replace
// it: on the immediate path the new mode is made, loaded and initialised on
// the main thread at the next update; on the creator path it is made and
// loaded on the game-mode creator thread while the old one keeps running,
// then initialised on the main thread and swapped in. A mode that fails on
// the creator path is made once more on the immediate path; when that fails
// too, a message names the mode and the client quits, so the client never
// waits for a mode that will not come.

#include "core/RasterizerContext.h"
#include "core/Threads.h"
#include "net/GameMode.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CClient;

class CGameModeHost {
public:
    // The libraries a mode's loading runs need more than a small stack (DESIGN).
    static constexpr std::uint32_t kCreatorStackBytes = 256 * 1024;
    // Shown when a mode cannot be made on either path, naming it; the client then quits.
    static const char* GetModeFailedText(std::int32_t modeId);

    explicit CGameModeHost(CClient& client) : client(client) {}
    CGameModeHost(const CGameModeHost&) = delete;
    CGameModeHost& operator=(const CGameModeHost&) = delete;
    ~CGameModeHost() { Shutdown(); }

    // Ignored while the creator runs. The current mode of the id only enters
    // the state; another mode is made on the creator path.
    void Request(std::int32_t modeId, std::int32_t clientState, bool keepLoading);
    void RequestImmediate(std::int32_t modeId);
    // Each client update, before the steps.
    void SwitchPending();
    // Each step in the waiting state: swaps in the creator's mode once it is done.
    void PollCreator();
    // Waits for the creator and deletes both modes.
    void Shutdown();

    IGameMode* GetMode() const { return current.get(); }
    std::int32_t GetModeId() const { return current ? current->GetModeId() : 0; }
    // The current mode when it is the in-game mode, else null.
    IMainGameMode* GetMainMode() const;
    bool IsCreatorBusy() const { return creatorBusy.load(); }
    // For tests: the creator fails to start as a thread that does not start would.
    void SetCreatorStartFails(bool fails) { creatorStartFails = fails; }

private:
    static void CreatorThread(void* argument);
    void ReplaceCurrent(std::unique_ptr<IGameMode> mode);
    void RunImmediate();
    void StartCreator();
    void OnCreatorFailed();
    void GiveUp(std::int32_t modeId);

    CClient& client;
    std::unique_ptr<IGameMode> current;

    bool immediatePending = false;
    std::int32_t immediateModeId = 0;
    // The immediate path stands in for a mode that failed on the creator:
    // its results count, and it enters the state the request asked for.
    bool immediateIsFallback = false;

    bool requestPending = false;
    std::int32_t requestModeId = 0;
    std::int32_t requestState = 0;
    bool requestKeepLoading = false;

    CThread creatorThread;
    bool creatorStartFails = false;
    std::unique_ptr<IGameMode> creatorMode;
    // The rasterizer context the creator's Load runs in (null: none).
    IRasterizerContext* creatorContext = nullptr;
    bool creatorLoaded = false;
    std::atomic<bool> creatorBusy{false};
    std::atomic<bool> creatorDone{false};
};
