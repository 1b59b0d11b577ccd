#pragma once
// The audio service: the platform's mixer and its output, 64 voice slots
// given out by priority to whatever plays a sound, five volume faders, the
// three audio resource managers and the audio context. Runs on the main
// thread; the streaming and video threads touch only the slot their own
// player holds (see the notes on each operation).

#include "audio/AudioVolume.h"
#include "audio/SoundFormat.h"

#include <atomic>
#include <cstdint>
#include <thread>

class CVector2;
class CVector3;
class IDbgDraw;

namespace Platform::Audio {
class CAudioOutput;
class CMixer;
class CSourceVoice;
struct SDistanceCurvePoint;
} // namespace Platform::Audio

namespace Audio {
class CAudioContext;
class CSoundBankManager;
class CSoundFXManager;
class CSoundOGGManager;
class ISoundBuffer;
class IVoiceUser;
} // namespace Audio

// The faders that scale a voice.
enum EVolumeCategory : std::uint32_t {
    VOLUME_CATEGORY_SOUND = 1,
    VOLUME_CATEGORY_MUSIC = 2,
    VOLUME_CATEGORY_VIDEO = 4,
};

// The four configured volumes of the start-up settings.
struct SAudioVolumes {
    float master = 1.0f;
    float music = 0.4f;
    float sound = 0.8f;
    float video = 1.0f;
};

struct SVoiceSlot {
    Platform::Audio::CSourceVoice* voice = nullptr; // null while free
    std::int32_t index = 0;
    std::uint32_t priority = 0; // 0: free
    // 0 playing, 1 stopped. Atomic: the video's decode thread sets its voice's
    // state while the main thread's update marks drained voices stopped.
    std::atomic<std::int32_t> state{1};
    Audio::IVoiceUser* user = nullptr; // not owned
    std::int32_t format = 0;
    std::int32_t sampleRate = 0;
    bool music = false;
};

struct SAttenuationCurve {
    const char* name;
    const Platform::Audio::SDistanceCurvePoint* points;
    std::uint32_t pointCount;
};

class CAudioManager {
public:
    static constexpr std::uint32_t kVoiceSlotCount = 64;
    static constexpr std::uint32_t kAttenuationCurveCount = 3;
    static constexpr float kSpeedOfSound = 343.0f;

    // Device: the mixer plays on SDL, else on the null back end. Offline: no
    // back end; whoever holds the manager renders the mixer (tests, tools).
    enum class EOutput {
        Device,
        Offline,
    };

    explicit CAudioManager(EOutput output = EOutput::Device);
    ~CAudioManager();
    CAudioManager(const CAudioManager&) = delete;
    CAudioManager& operator=(const CAudioManager&) = delete;

    bool Init(const SAudioVolumes& volumes);
    void Shutdown();
    // Starts the mixer and its output; false (with the message box) only
    // when the mixer itself cannot start: no device means the null back end.
    bool StartXAudio2();
    void Update(float dt);

    // -1 when no slot could be had (all 64 held at the requested priority or
    // above, a priority of 0, or a voice the mixer cannot make).
    std::int32_t AcquireVoice(Audio::IVoiceUser* user, std::uint32_t priority, std::int32_t format,
                              std::int32_t sampleRate, bool music);
    void ReleaseVoice(std::int32_t slot);
    // Plays the whole buffer from startFrame and starts the voice. A start
    // at or past the end wraps when looping; otherwise nothing is queued and
    // the slot reports stopped.
    void SubmitBuffer(std::int32_t slot, const Audio::ISoundBuffer* buffer, std::int32_t startFrame, bool loop);
    // Streaming: appends without starting. Safe from the thread that feeds the slot.
    void QueueStreamBuffer(std::int32_t slot, const Audio::ISoundBuffer* buffer);
    // Leaves the voice running with nothing to play.
    void EndStream(std::int32_t slot);
    void SetVoiceState(std::int32_t slot, std::int32_t state);
    std::int32_t GetVoiceState(std::int32_t slot) const;
    std::uint32_t GetBuffersQueued(std::int32_t slot) const;
    std::uint32_t GetSamplesPlayed(std::int32_t slot) const;
    std::uint32_t GetPlayPosition(std::int32_t slot) const;
    // Places a mono voice (listener space), then sets pitch and volume of any
    // voice. Everything is computed on the caller's stack, so the main and
    // video threads may call it for their own slots at once.
    void Update3D(std::int32_t slot, const CVector3& position, const CVector3& velocity, float radius, float volume,
                  float pitch, std::uint32_t categories);

    float GetVolumeFactor(std::uint32_t categories) const;
    void FadeVolumes(std::uint32_t categories, float target, float seconds);
    float GetMasterVolume() const { return masterFader.Get(); }
    void SetMasterVolume(float volume) { masterFader.Set(volume); }
    float GetMusicVolume() const { return musicFader.Get(); }
    void SetMusicVolume(float volume) { musicFader.Set(volume); }
    float GetSoundVolume() const { return soundFader.Get(); }
    void SetSoundVolume(float volume) { soundFader.Set(volume); }

    void SetDebugDraw(bool on) { debugDraw = on; }
    bool GetDebugDraw() const { return debugDraw; }
    void PrintDebugInfo(IDbgDraw& drawer);

    void CycleAttenuationCurve() { attenuationCurve = (attenuationCurve + 1) % kAttenuationCurveCount; }
    std::uint32_t GetAttenuationCurveIndex() const { return attenuationCurve; }
    const char* GetAttenuationCurveName() const;
    const SAttenuationCurve& GetAttenuationCurve() const;
    // The current curve's level at a distance from a sound of that radius:
    // 0 at the radius and beyond.
    float GetCurveAttenuation(float radius, float distance) const;
    void DrawAttenuationCurve(IDbgDraw& drawer, const CVector2& origin) const;

    Audio::CSoundFXManager* GetSoundFXManager() const { return soundFXManager; }
    Audio::CSoundOGGManager* GetSoundOGGManager() const { return oggManager; }
    Audio::CSoundBankManager* GetSoundBankManager() const { return soundBankManager; }
    Audio::CAudioContext* GetAudioContext() const { return context; }

    bool IsOk() const { return ok; }
    std::uint32_t GetVoicesInUse() const { return voicesInUse; }
    const SVoiceSlot& GetSlot(std::int32_t slot) const { return slots[slot]; }
    Platform::Audio::CMixer* GetMixer() const { return mixer; }
    // Null while offline or not started.
    Platform::Audio::CAudioOutput* GetOutput() const { return output; }
    std::uint32_t GetOutputChannelCount() const { return outputChannels; }
    const CAudioVolume& GetMasterFader() const { return masterFader; }
    const CAudioVolume& GetMusicFader() const { return musicFader; }
    const CAudioVolume& GetMusicFadeFader() const { return musicFadeFader; }
    const CAudioVolume& GetSoundFader() const { return soundFader; }
    const CAudioVolume& GetVideoFader() const { return videoFader; }

private:
    bool IsSlotInUse(std::int32_t slot) const
    {
        return slot >= 0 && slot < static_cast<std::int32_t>(kVoiceSlotCount) && slots[slot].voice;
    }
    Platform::Audio::CSourceVoice* CreateSourceVoice(std::int32_t format, std::int32_t sampleRate);

    bool ok = false;
    Audio::CSoundFXManager* soundFXManager = nullptr;     // owned
    Audio::CSoundOGGManager* oggManager = nullptr;        // owned
    Audio::CSoundBankManager* soundBankManager = nullptr; // owned
    Audio::CAudioContext* context = nullptr;              // one reference held
    CAudioVolume masterFader;
    CAudioVolume musicFader;
    CAudioVolume musicFadeFader;
    CAudioVolume soundFader;
    CAudioVolume videoFader;
    SVoiceSlot slots[kVoiceSlotCount];
    std::uint32_t voicesInUse = 0;
    bool debugDraw = false;
    // The engine: the mixer and, unless offline, its output.
    const EOutput outputMode;
    Platform::Audio::CMixer* mixer = nullptr;          // owned
    Platform::Audio::CAudioOutput* output = nullptr;   // owned
    std::thread::id audioThread;
    // The positional calculator keeps no state; this is all the device gives it.
    std::uint32_t outputChannels = 0;
    std::uint32_t outputChannelMask = 0;
    std::uint32_t attenuationCurve = 0;
};

// The one manager of the program. Create destroys any previous one; false
// (and no manager) when Init fails.
bool CreateAudioManager(const SAudioVolumes& volumes, CAudioManager::EOutput output = CAudioManager::EOutput::Device);
void DestroyAudioManager();
CAudioManager* GetAudioManager();
Audio::CSoundBankManager* GetSoundBankManager();
