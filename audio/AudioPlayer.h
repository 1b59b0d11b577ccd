#pragma once
// The base of everything that plays one sound: its state, position in the
// sound, fading volume and pitch. A player holds a voice only while it is
// audible; below 1e-5 it gives the voice back and counts its position on as
// if it played (a virtual voice), and takes a voice again when it is heard.

#include "audio/AudioManaged.h"
#include "audio/AudioVolume.h"
#include "audio/VoiceUser.h"

#include <cstdint>

namespace Audio {

enum EAudioPlayerState : std::int32_t {
    AUDIO_PLAYER_PLAYING = 0,
    AUDIO_PLAYER_STOPPED = 1,
    AUDIO_PLAYER_NONE = 3, // only as the saved state
};

enum EAudioPlayerFlags : std::uint32_t {
    AUDIO_PLAYER_LOOP = 1,
    AUDIO_PLAYER_NOT_POSITIONAL = 2,
    AUDIO_PLAYER_NOT_LIMITED = 4,
};

class CAudioPlayer : public IAudioManaged, public IVoiceUser {
public:
    // Volumes at or below this are inaudible; the tests against it are strict.
    static constexpr float kAudibleThreshold = 1e-5f;

    explicit CAudioPlayer(CAudioManager* manager) : IAudioManaged(manager) {}
    ~CAudioPlayer() override { state = AUDIO_PLAYER_STOPPED; }

    virtual bool Open(std::uint32_t newPriority, std::uint32_t newFlags);
    virtual void Close() { state = AUDIO_PLAYER_STOPPED; }
    virtual std::uint32_t GetLength() const = 0;
    virtual std::uint32_t GetSampleRate() const = 0;
    virtual void Rewind() { position = 0; }
    virtual bool AcquireVoice() = 0;
    virtual void ReleaseVoice() = 0;
    virtual bool HasVoice() const = 0;
    virtual void SetVoiceState(std::int32_t voiceState) = 0;
    virtual void ApplyToVoice(float volumeValue, float pitchValue) = 0;
    virtual std::int32_t GetVoiceState() const = 0;
    virtual void UpdatePosition(float dt) = 0;
    virtual std::uint32_t GetPlayPosition() const = 0;

    std::int32_t GetState() const { return state; }
    std::int32_t GetSavedState() const { return savedState; }
    // A change of state reaches a held voice; stopping gives the voice back.
    void SetState(std::int32_t newState);
    void SetVolume(float value) { volume.Set(value); }
    void ResetFade(float level) { volume.Reset(level); }
    void SetPitch(float newPitch) { pitch = newPitch; }
    // endState 3: no state change when the fade ends.
    void FadeTo(float target, float seconds, std::int32_t endState);
    void FadeIn(float seconds, std::int32_t endState) { FadeTo(1.0f, seconds, endState); }
    void FadeOut(float seconds, std::int32_t endState) { FadeTo(0.0f, seconds, endState); }
    // Once per frame, by whoever owns the player.
    void Update(float dt);
    void Suspend();
    void Resume();

    std::uint32_t GetPosition() const { return position; }
    void SetPlayerPosition(std::uint32_t frame) { position = frame; }
    const CAudioVolume& GetVolume() const { return volume; }
    float GetPitch() const { return pitch; }
    std::uint32_t GetPriority() const { return priority; }
    std::uint32_t GetFlags() const { return flags; }

protected:
    std::int32_t state = AUDIO_PLAYER_STOPPED;
    std::int32_t savedState = AUDIO_PLAYER_NONE;
    std::uint32_t position = 0;
    CAudioVolume volume{1.0f};
    float pitch = 1.0f;
    std::uint32_t priority = 1;
    std::uint32_t flags = 0;

private:
    static int OnFadeEnd(void* player, int endState);
};

} // namespace Audio
