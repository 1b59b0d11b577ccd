#pragma once
// The listener and the fire-and-forget sounds of one audio manager: creates
// emitters, destroys one-shot ones when they stop and faded ones when their
// fade is over, and limits repeats: within 66 ms of a sound, the same effect
// (or the same owner, such as one sound-bank node) starts again only when
// the new sound would be louder than the one already playing. Main thread.

#include "audio/AudioManaged.h"
#include "core/files/RefCounted.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

class IDbgDraw;

namespace Audio {

class CAudioPlayer;
class CSoundEmitter;

struct SRecentSound {
    CSoundEmitter* player = nullptr;
    float timeLeft = 0.0f; // seconds
    float audibility = 0.0f;
};

struct SFadingPlayer {
    CSoundEmitter* player = nullptr;
    float timeLeft = 0.0f; // seconds
};

class CAudioContext : public IRefCounted, public IAudioManaged {
public:
    static constexpr float kRepeatWindowSeconds = 0.066f;

    explicit CAudioContext(CAudioManager* manager) : IAudioManaged(manager) {}
    ~CAudioContext() override;

    bool Init();
    // Destroys what the context owns and forgets the tracked emitters (their
    // owners delete them).
    void Clear();
    void DestroyAll();

    void SetListenerPosition(const CVector3& position);
    const CTransform& GetListenerTransform() const { return listener; }
    // Cached until the listener moves.
    const CTransform& GetListenerInverse();
    const CVector3& GetListenerVelocity() const { return listenerVelocity; }

    void Update(float dt);

    // Null when the repeat limit refuses it or the sound does not open. The
    // emitter starts playing on its first update; the caller updates it and
    // hands it back with StopAfterFade.
    CSoundEmitter* CreateSound(std::uint32_t ownerLow, std::uint32_t ownerHigh, std::int32_t sound,
                               const CVector3& position, float radius, float volume, float pitch,
                               std::uint32_t priority, std::uint32_t flags);
    // A sound the context keeps until it stops. True whether or not one was made.
    bool PlaySound(std::uint32_t ownerLow, std::uint32_t ownerHigh, std::int32_t sound, const CVector3& position,
                   float radius, float volume, float pitch, std::uint32_t priority, std::uint32_t flags);
    bool PlaySoundAtListener(std::uint32_t ownerLow, std::uint32_t ownerHigh, std::int32_t sound, float volume,
                             float pitch, std::uint32_t priority);
    bool PlaySound2D(std::uint32_t ownerLow, std::uint32_t ownerHigh, std::int32_t sound, std::uint32_t priority);
    bool PlaySoundAt(std::uint32_t ownerLow, std::uint32_t ownerHigh, std::int32_t sound, const CVector3& position,
                     float radius, std::uint32_t priority, std::uint32_t flags);
    CSoundEmitter* CreateTrackedSound(std::uint32_t ownerLow, std::uint32_t ownerHigh, std::int32_t sound,
                                      std::uint32_t priority, std::uint32_t flags);
    // Fades the player out and destroys it once the time (never below 0) is over.
    void StopAfterFade(CSoundEmitter* player, float seconds);
    void DestroyPlayer(CSoundEmitter* player);
    // Drops the repeat windows that name this very player.
    void UnregisterLimits(const CSoundEmitter* player);
    void DrawDebug(IDbgDraw& drawer) const;

    bool IsReady() const { return ready; }
    const std::vector<CSoundEmitter*>& GetAllPlayers() const { return allPlayers; }
    const std::vector<CSoundEmitter*>& GetOneShotPlayers() const { return oneShotPlayers; }
    const std::vector<SFadingPlayer>& GetFadingPlayers() const { return fadingPlayers; }
    const std::map<std::uint32_t, SRecentSound>& GetRecentByEffect() const { return recentByEffect; }
    const std::unordered_map<std::uint64_t, SRecentSound>& GetRecentByOwner() const { return recentByOwner; }

    static bool IsValidOwner(std::uint32_t ownerLow, std::uint32_t ownerHigh)
    {
        return (ownerLow & ownerHigh) != 0xFFFFFFFFu;
    }
    static std::uint64_t OwnerKey(std::uint32_t ownerLow, std::uint32_t ownerHigh)
    {
        return (static_cast<std::uint64_t>(ownerHigh) << 32) | ownerLow;
    }

private:
    bool ready = false;
    CTransform previousListener;
    CTransform listener;
    CVector3 listenerVelocity;
    bool inverseValid = false;
    CTransform listenerInverse;
    std::vector<CSoundEmitter*> allPlayers;
    std::vector<CSoundEmitter*> oneShotPlayers;
    std::vector<SFadingPlayer> fadingPlayers;
    std::map<std::uint32_t, SRecentSound> recentByEffect;
    std::unordered_map<std::uint64_t, SRecentSound> recentByOwner;
};

} // namespace Audio
