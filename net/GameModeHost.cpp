/*
 * Replaces the client's game mode by recording a wish first and acting on it later. Request and
 * RequestImmediate only set pending fields; SwitchPending picks them up and either runs the whole
 * change at once or starts the creator thread, whose result PollCreator collects. The thread
 * touches creatorMode, creatorContext and creatorLoaded between Start and Join, and the main
 * thread leaves them alone in that time. A failed creator run turns into an immediate one through
 * the same pending fields.
 */
#include "net/GameModeHost.h"

#include "core/WorkerPool.h"
#include "net/Client.h"

void CGameModeHost::Request(std::int32_t modeId, std::int32_t clientState, bool keepLoading)
{
    // The request fields still describe the mode being loaded, and PollCreator reads them when it
    // is done; a new request here would overwrite them.
    if (creatorBusy.load())
        return;
    if (current && current->GetModeId() == modeId) {
        client.SetClientState(clientState);
        if (!keepLoading)
            client.SetLoadingDone();
        return;
    }
    client.ShowLoadingScreen(false, 0);
    requestPending = true;
    requestModeId = modeId;
    requestState = clientState;
    requestKeepLoading = keepLoading;
    client.SetFirstMenuState(1);
}

void CGameModeHost::RequestImmediate(std::int32_t modeId)
{
    immediatePending = true;
    immediateModeId = modeId;
    immediateIsFallback = false;
    client.SetFirstMenuState(1);
}

IMainGameMode* CGameModeHost::GetMainMode() const
{
    if (!current || current->GetModeId() != MODE_MAIN)
        return nullptr;
    return dynamic_cast<IMainGameMode*>(current.get());
}

void CGameModeHost::ReplaceCurrent(std::unique_ptr<IGameMode> mode)
{
    if (current) {
        current->Shutdown();
        current.reset();
    }
    current = std::move(mode);
}

const char* CGameModeHost::GetModeFailedText(std::int32_t modeId)
{
    switch (modeId) {
    case MODE_INTRO: return "TEXT_INTRO_LOAD_FAILED";
    case MODE_MENU: return "TEXT_MENU_LOAD_FAILED";
    case MODE_MAIN: return "TEXT_MAIN_LOAD_FAILED";
    case MODE_TEST: return "TEXT_TEST_LOAD_FAILED";
    default: return "TEXT_MODE_LOAD_FAILED";
    }
}

void CGameModeHost::SwitchPending()
{
    // The immediate path goes first. A creator request waiting beside it keeps its flag and starts
    // at a later call.
    if (immediatePending) {
        RunImmediate();
        return;
    }
    if (requestPending && !creatorBusy.load())
        StartCreator();
}

void CGameModeHost::RunImmediate()
{
    // Both flags are taken down before the mode is made, so a request raised while it loads is not
    // lost.
    immediatePending = false;
    const bool fallback = immediateIsFallback;
    immediateIsFallback = false;
    // The old mode is gone before the new one is made, unlike on the creator path, where both
    // exist during the load.
    ReplaceCurrent(nullptr);
    std::unique_ptr<IGameMode> mode = client.GetServices().CreateGameMode(immediateModeId, client);
    // The first mode runs whatever its loading says.
    bool ready = false;
    if (mode) {
        const bool loaded = mode->Load();
        // Init runs even after a failed Load; the result counts only for the fallback.
        ready = mode->Init() && loaded;
    }
    current = std::move(mode);
    if (!fallback)
        return;
    if (!ready) {
        GiveUp(immediateModeId);
        return;
    }
    client.SetClientState(requestState);
    if (!requestKeepLoading)
        client.SetLoadingDone();
}

void CGameModeHost::StartCreator()
{
    requestPending = false;
    creatorMode = client.GetServices().CreateGameMode(requestModeId, client);
    creatorContext = client.GetServices().GetLoaderContext();
    // Reset before the thread starts, since the thread writes both flags.
    creatorLoaded = false;
    creatorDone = false;
    creatorBusy = true;
    BeginBackgroundLoading();
    // When the thread does not start, the request is dropped and the current mode stays, with no
    // retry.
    if (creatorStartFails ||
        !creatorThread.Start(CreatorThread, this, kCreatorStackBytes, CThread::kPriorityNormal)) {
        creatorBusy = false;
        EndBackgroundLoading();
        creatorMode.reset();
        client.SetLoadingDone();
        return;
    }
    client.SetClientState(CLIENT_STATE_MODE_CREATOR);
}

void CGameModeHost::CreatorThread(void* argument)
{
    auto* host = static_cast<CGameModeHost*>(argument);
    if (host->creatorContext)
        host->creatorContext->OnThreadStart();
    host->creatorLoaded = host->creatorMode && host->creatorMode->Load();
    if (host->creatorContext)
        host->creatorContext->OnThreadEnd();
    // The release store publishes creatorLoaded, a plain bool, to the acquire load in PollCreator,
    // so it must come last.
    host->creatorDone.store(true, std::memory_order_release);
}

void CGameModeHost::PollCreator()
{
    if (!creatorBusy.load() || !creatorDone.load(std::memory_order_acquire))
        return;
    creatorThread.Join();
    creatorBusy = false;
    EndBackgroundLoading();
    // creatorLoaded is false for a null mode too, so Init is not reached without an object.
    if (creatorLoaded && creatorMode->Init()) {
        ReplaceCurrent(std::move(creatorMode));
        client.SetClientState(requestState);
        if (!requestKeepLoading)
            client.SetLoadingDone();
        return;
    }
    OnCreatorFailed();
}

void CGameModeHost::OnCreatorFailed()
{
    // The old mode runs on until the retry replaces it.
    if (creatorMode)
        creatorMode->Shutdown();
    creatorMode.reset();
    // Left alone the client would wait in state 0 for good: the mode is
    // tried once more on the main thread at the next update.
    immediatePending = true;
    immediateModeId = requestModeId;
    immediateIsFallback = true;
}

void CGameModeHost::GiveUp(std::int32_t modeId)
{
    client.GetServices().ShowMessageBox(GetModeFailedText(modeId));
    client.SetLoadingDone();
    client.RequestQuit();
}

void CGameModeHost::Shutdown()
{
    // The thread still uses creatorMode, so it has to be joined before the mode is deleted.
    if (creatorBusy.load()) {
        creatorThread.Join();
        creatorBusy = false;
        EndBackgroundLoading();
    }
    creatorMode.reset();
    ReplaceCurrent(nullptr);
    requestPending = false;
    immediatePending = false;
}
