#pragma once
// The manager of Ogg sounds and of the players that stream them. Players are
// created by Play and live in the active list until ReleasePlayer; the
// streaming thread refills them every 33 ms, takes released ones out of the
// active list at the end of its pass, and the next main-thread Update
// deletes them, so the thread never holds a deleted player.

#include "audio/ManagedAudioResource.h"
#include "audio/SoundOGG.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CCriticalSection;
class CThread;

namespace Audio {

class COGGPlayer;

class CSoundOGGManager : public CAudioResourceManager<CSoundOGG, kResourceSoundOgg> {
public:
    static constexpr std::uint32_t kPassMilliseconds = 33;
    static constexpr std::uint32_t kStopPollMilliseconds = 5;
    // The decoder runs on it.
    static constexpr std::uint32_t kThreadStackBytes = 256 * 1024;

    explicit CSoundOGGManager(CAudioManager* audioManager) : CAudioResourceManager(audioManager) {}
    ~CSoundOGGManager() override;

    // Also starts the streaming thread; false when it cannot start.
    bool Init() override;
    // Stops the thread, then deletes every player, released or still active.
    void Shutdown() override;

    // A started player of the named sound, in the active list; null when the
    // sound does not load or decode.
    COGGPlayer* Play(const char* name, std::uint32_t priority, std::uint32_t categories, bool loop);
    // The owner must not touch the player afterwards.
    void ReleasePlayer(COGGPlayer* player);
    // Main thread: updates the active players, then deletes released ones.
    void Update(float dt);
    // One streaming pass.
    void StreamStep();
    void MoveReleased();
    void DeleteReleased();
    void PauseAll();
    void ResumeAll();

    // Stops the streaming thread; from then on its holder drives StreamStep
    // (offline rendering and tests).
    void StopStreamingThread();
    bool IsStarted() const { return started; }
    bool IsThreadRunning() const { return running.load(std::memory_order_acquire); }
    std::size_t GetActiveCount() const;
    std::size_t GetReleasedCount() const;
    bool IsActive(const COGGPlayer* player) const;

private:
    static void StreamOggPlayers(void* manager);

    std::vector<COGGPlayer*> activePlayers;
    std::vector<COGGPlayer*> releaseRequests;
    std::vector<COGGPlayer*> releasedPlayers;
    std::vector<COGGPlayer*> snapshot; // the streaming pass's own
    CCriticalSection* playersLock = nullptr; // owned
    CThread* thread = nullptr;               // owned
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    bool started = false;
};

} // namespace Audio
