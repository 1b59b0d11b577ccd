#include "net/GameModeHost.h"

#include "core/WorkerPool.h"
#include "net/Client.h"

void CGameModeHost::Request(std::int32_t modeId, std::int32_t clientState, bool keepLoading)
{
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

void CGameModeHost::SwitchPending()
{
    if (immediatePending) {
        immediatePending = false;
        const bool fallback = immediateIsFallback;
        immediateIsFallback = false;
        ReplaceCurrent(nullptr);
        std::unique_ptr<IGameMode> mode = client.GetServices().CreateGameMode(immediateModeId, client);
        // The first mode runs whatever its loading says.
        bool ready = false;
        if (mode) {
            const bool loaded = mode->Load();
            ready = mode->Init() && loaded;
        }
        current = std::move(mode);
        if (!fallback)
            return;
        if (!ready) {
            // Neither path makes the menus: nothing is left to show.
            client.GetServices().ShowMessageBox(kMenuFailedText);
            client.RequestQuit();
            return;
        }
        menuFallbackUsed = false;
        client.SetClientState(requestState);
        if (!requestKeepLoading)
            client.SetLoadingDone();
        return;
    }
    if (!requestPending || creatorBusy.load())
        return;
    requestPending = false;
    creatorMode = client.GetServices().CreateGameMode(requestModeId, client);
    creatorLoaded = false;
    creatorDone = false;
    creatorBusy = true;
    BeginBackgroundLoading();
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
    host->creatorLoaded = host->creatorMode && host->creatorMode->Load();
    host->creatorDone.store(true, std::memory_order_release);
}

void CGameModeHost::PollCreator()
{
    if (!creatorBusy.load() || !creatorDone.load(std::memory_order_acquire))
        return;
    creatorThread.Join();
    creatorBusy = false;
    EndBackgroundLoading();
    if (creatorLoaded && creatorMode->Init()) {
        if (requestModeId == MODE_MENU)
            menuFallbackUsed = false;
        ReplaceCurrent(std::move(creatorMode));
        client.SetClientState(requestState);
    } else {
        OnCreatorFailed();
    }
    if (!requestKeepLoading)
        client.SetLoadingDone();
}

void CGameModeHost::OnCreatorFailed()
{
    // The old mode stays.
    if (creatorMode)
        creatorMode->Shutdown();
    creatorMode.reset();
    // Without the menus the client would wait here for good: the menus are
    // tried once more on the main thread.
    if (requestModeId != MODE_MENU)
        return;
    if (menuFallbackUsed) {
        client.GetServices().ShowMessageBox(kMenuFailedText);
        client.RequestQuit();
        return;
    }
    menuFallbackUsed = true;
    immediatePending = true;
    immediateModeId = MODE_MENU;
    immediateIsFallback = true;
}

void CGameModeHost::Shutdown()
{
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
