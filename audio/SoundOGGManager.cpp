/*
 * Streams Ogg players from a background thread while game code starts, updates and releases them.
 * ReleasePlayer only queues a request, the thread takes the player off the active list at the end
 * of its pass, and a later Update deletes it. The thread works on a copy of the active list
 * without holding the lock, and this hand-over keeps a player alive until that copy is dropped.
 * Shutdown stops the thread before it deletes players.
 */
#include "audio/SoundOGGManager.h"

#include "audio/OGGPlayer.h"
#include "core/Threads.h"

#include <algorithm>
#include <new>

namespace Audio {

CSoundOGGManager::~CSoundOGGManager() { CSoundOGGManager::Shutdown(); }

bool CSoundOGGManager::Init()
{
    bool ok = CAudioResourceManager::Init();
    if (ok && !playersLock) {
        playersLock = CCriticalSection::Create();
        ok = playersLock != nullptr;
    }
    if (ok && !thread) {
        thread = new (std::nothrow) CThread();
        ok = thread != nullptr;
    }
    if (ok) {
        // Set before the start because the thread clears it on leaving its loop; set afterwards,
        // it could overwrite that and leave StopStreamingThread waiting forever.
        running.store(true, std::memory_order_release);
        stop.store(false, std::memory_order_release);
        if (!thread->Start(&CSoundOGGManager::StreamOggPlayers, this, kThreadStackBytes, CThread::kPriorityNormal)) {
            // No thread will clear the flag, so it is taken back here.
            running.store(false, std::memory_order_release);
            ok = false;
        }
    }
    started = ok;
    return ok;
}

void CSoundOGGManager::StreamOggPlayers(void* raw)
{
    auto* manager = static_cast<CSoundOGGManager*>(raw);
    while (!manager->stop.load(std::memory_order_acquire)) {
        manager->StreamStep();
        SleepMs(kPassMilliseconds);
    }
    manager->running.store(false, std::memory_order_release);
}

void CSoundOGGManager::StopStreamingThread()
{
    stop.store(true, std::memory_order_release);
    // A pass under way is finished first, so this can block for the rest of it and its sleep.
    while (running.load(std::memory_order_acquire))
        SleepMs(kStopPollMilliseconds);
    if (thread)
        thread->Join();
}

void CSoundOGGManager::Shutdown()
{
    StopStreamingThread();
    // Does the hand-over in the stopped thread's place; otherwise releaseRequests would still
    // point at players deleted below.
    MoveReleased();
    DeleteReleased();
    {
        // The thread has stopped: nothing else holds the players now.
        CScopedLock guard(playersLock);
        for (COGGPlayer* player : activePlayers)
            delete player;
        activePlayers.clear();
        snapshot.clear();
    }
    CThread::Destroy(thread);
    thread = nullptr;
    CCriticalSection::Destroy(playersLock);
    playersLock = nullptr;
    started = false;
    // Comes after the players are deleted, because they hold references on this manager's sounds.
    CAudioResourceManager::Shutdown();
}

COGGPlayer* CSoundOGGManager::Play(const char* name, std::uint32_t priority, std::uint32_t categories, bool loop)
{
    const std::int32_t handle = Acquire(name, 0);
    if (handle == -1)
        return nullptr;
    auto* player = new (std::nothrow) COGGPlayer(IAudioManaged::GetManager(), this);
    if (player && player->OpenOgg(handle, priority, categories, loop)) {
        CScopedLock guard(playersLock);
        // From here the streaming thread can pick the player up, so it is opened before it is
        // added.
        activePlayers.push_back(player);
    } else {
        delete player;
        player = nullptr;
    }
    // The player holds a reference of its own.
    Release(handle);
    return player;
}

void CSoundOGGManager::ReleasePlayer(COGGPlayer* player)
{
    if (!player)
        return;
    CScopedLock guard(playersLock);
    // The player is still updated, and may still be streamed, until the request is carried out.
    releaseRequests.push_back(player);
}

void CSoundOGGManager::Update(float dt)
{
    {
        CScopedLock guard(playersLock);
        for (COGGPlayer* player : activePlayers)
            player->Update(dt);
    }
    DeleteReleased();
}

void CSoundOGGManager::StreamStep()
{
    {
        CScopedLock guard(playersLock);
        // Copied so that Play and Update need not wait for the lock while players stream.
        snapshot = activePlayers;
    }
    for (COGGPlayer* player : snapshot) {
        if (player->Stream())
            player->QueueFillBuffer();
    }
    snapshot.clear();
    // Has to follow the loop: moved earlier, a player could be deleted by Update while the loop
    // still uses it.
    MoveReleased();
}

void CSoundOGGManager::MoveReleased()
{
    CScopedLock guard(playersLock);
    for (COGGPlayer* player : releaseRequests) {
        // A request for a player that is not active (asked twice) moves nothing.
        const auto found = std::find(activePlayers.begin(), activePlayers.end(), player);
        if (found == activePlayers.end())
            continue;
        activePlayers.erase(found);
        releasedPlayers.push_back(player);
    }
    // With A requested twice, the first request moves A and the second finds it gone, so A is
    // deleted once.
    releaseRequests.clear();
}

void CSoundOGGManager::DeleteReleased()
{
    CScopedLock guard(playersLock);
    for (COGGPlayer* player : releasedPlayers)
        delete player;
    releasedPlayers.clear();
}

void CSoundOGGManager::PauseAll()
{
    CScopedLock guard(playersLock);
    // The streaming thread keeps making its passes meanwhile; only the players are suspended.
    for (COGGPlayer* player : activePlayers)
        player->Suspend();
}

void CSoundOGGManager::ResumeAll()
{
    CScopedLock guard(playersLock);
    for (COGGPlayer* player : activePlayers)
        player->Resume();
}

std::size_t CSoundOGGManager::GetActiveCount() const
{
    CScopedLock guard(playersLock);
    return activePlayers.size();
}

std::size_t CSoundOGGManager::GetReleasedCount() const
{
    CScopedLock guard(playersLock);
    return releasedPlayers.size();
}

bool CSoundOGGManager::IsActive(const COGGPlayer* player) const
{
    CScopedLock guard(playersLock);
    return std::find(activePlayers.begin(), activePlayers.end(), player) != activePlayers.end();
}

} // namespace Audio
