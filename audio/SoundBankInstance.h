#pragma once
// A handle bound to one loaded sound bank through which game code plays the
// bank's nodes by name: each play draws a variant and volume and pitch
// factors from the node's ranges and hands the result to the audio context,
// as a fire-and-forget sound or as an emitter its caller tracks. Main thread.

#include "audio/AudioManaged.h"
#include "core/files/Resource.h"
#include "core/math/Vector3.h"

#include <cstdint>

namespace Audio {

class CAudioContext;
class CSoundBank;
class CSoundBankManager;
class CSoundEmitter;
struct SSoundBankNode;

// An audio object held by resource handle.
class IAudioInstance : public IAudioManaged, public IResourceInstance {
public:
    IAudioInstance(CAudioManager* audioManager, IResourceManager* resourceManager)
        : IAudioManaged(audioManager), IResourceInstance(resourceManager)
    {
    }
    using IAudioManaged::GetManager;
};

class CSoundBankInstance : public IAudioInstance {
public:
    CSoundBankInstance(CAudioManager* audioManager, CSoundBankManager* bankManager);
    ~CSoundBankInstance() override;

    // Bound only to a bank that exists and is loaded; otherwise unbound.
    bool SetResource(std::int32_t handle) override;
    void ReleaseResource() override;

    // Plays the node once. False when the bank has no such node or the drawn
    // variant has no sound; a play the repeat limit refuses is still true.
    bool PlayAt(const char* name, bool localPlayer, const CVector3& position, float volume, float pitch,
                float radiusScale);
    bool Play(const char* name, bool localPlayer, float volume, float pitch);
    // A positional emitter, never limited, that the caller updates, moves and
    // ends with StopPlayer; null when nothing could be played.
    CSoundEmitter* PlayTracked(const char* name, const CVector3& position, bool loop, float volume, float pitch,
                               float radiusScale);
    void StopPlayer(CSoundEmitter* player, float seconds);
    void DestroyPlayer(CSoundEmitter* player);

    const CSoundBank* GetBank() const { return bank; }

private:
    struct SDrawnPlay {
        const SSoundBankNode* node = nullptr;
        std::int32_t sound = -1;
        float volume = 1.0f;
        float pitch = 1.0f;
        float radius = 1.0f;
    };
    // The node's random draws in their order; false when nothing can be played.
    bool DrawPlay(const char* name, float volume, float pitch, float radiusScale, SDrawnPlay& play) const;

    CAudioContext* Context() const;

    CSoundBankManager* bankManager; // not owned
    CSoundBank* bank = nullptr;     // not owned; while bound
};

} // namespace Audio
