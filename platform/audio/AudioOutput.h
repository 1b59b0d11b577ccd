#pragma once
// Where the mix goes. The SDL back end opens the default device for 48 kHz
// stereo float and lets SDL's callback pull from the mixer (SDL converts for a
// device that differs). When no device opens, or when asked to, the null back
// end mixes 10 ms blocks at real time on a thread of its own and drops them,
// so that played-sample counts and everything clocked by them advance as
// they would with sound.

#include "platform/Thread.h"
#include "platform/audio/Mixer.h"

#include <atomic>
#include <cstdint>

namespace Platform::Audio {

enum class EOutputBackEnd {
    None,
    Sdl,
    Null,
};

enum class EOutputChoice {
    Automatic, // SDL, else null
    NullOnly,
};

class CAudioOutput {
public:
    static constexpr std::uint32_t kNullBlockFrames = kDeviceSampleRate / 100;

    explicit CAudioOutput(CMixer& mixer) : mixer(mixer) {}
    ~CAudioOutput();
    CAudioOutput(const CAudioOutput&) = delete;
    CAudioOutput& operator=(const CAudioOutput&) = delete;

    // False only when not even the null back end could start.
    bool Open(EOutputChoice choice = EOutputChoice::Automatic);
    void Close();

    EOutputBackEnd GetBackEnd() const { return backEnd; }
    // Frames handed to the back end since Open.
    std::uint64_t GetFramesRendered() const { return framesRendered.load(std::memory_order_relaxed); }

private:
    bool OpenSdl();
    bool StartNull();
    static void SdlCallback(void* self, std::uint8_t* stream, int bytes);
    static void NullThread(void* self);

    CMixer& mixer;
    EOutputBackEnd backEnd = EOutputBackEnd::None;
    std::uint32_t sdlDevice = 0;
    bool sdlAudioStarted = false;
    SNativeThread nullThread;
    std::atomic<bool> stopNull{false};
    std::atomic<std::uint64_t> framesRendered{0};
    float nullBlock[kNullBlockFrames * kDeviceChannels] = {};
};

} // namespace Platform::Audio
