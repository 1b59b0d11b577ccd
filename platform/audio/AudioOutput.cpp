/*
 * Drives the mixer from one of two clocks: SDL's audio callback or a thread that renders blocks
 * and discards them. Open closes what was running, tries SDL if allowed, and falls back to the
 * null thread. Either way Render runs on another thread than the caller's, and Close returns once
 * that thread is done with the mixer. The mixer is held by reference and must outlive this object.
 */
#include "platform/audio/AudioOutput.h"

#include "platform/Clock.h"

#include <SDL.h>

#include <cstdio>

namespace Platform::Audio {
namespace {

constexpr std::uint16_t kSdlBufferFrames = 1024;
// 10 ms, the playing time of kNullBlockFrames; the two must change together or the null clock runs
// fast or slow.
constexpr std::int64_t kNullBlockNanoseconds = 10000000;

} // namespace

CAudioOutput::~CAudioOutput()
{
    Close();
}

bool CAudioOutput::Open(EOutputChoice choice)
{
    Close();
    if (choice == EOutputChoice::Automatic && OpenSdl())
        return true;
    if (choice == EOutputChoice::Automatic)
        std::fprintf(stderr, "No audio device opened (%s); sound is mixed to a null output.\n", SDL_GetError());
    else
        std::fprintf(stderr, "Sound is mixed to a null output.\n");
    return StartNull();
}

bool CAudioOutput::OpenSdl()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want = {};
    want.freq = static_cast<int>(kDeviceSampleRate);
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(kDeviceChannels);
    want.samples = kSdlBufferFrames;
    want.callback = &CAudioOutput::SdlCallback;
    want.userdata = this;
    SDL_AudioSpec have = {};
    // No changes allowed: SDL converts between this format and the device's.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        // Gives back the init above; sdlAudioStarted is still false, so Close will not do it a
        // second time.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    sdlDevice = device;
    sdlAudioStarted = true;
    backEnd = EOutputBackEnd::Sdl;
    // SDL opens devices paused, so callbacks begin here, after the members are set.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

bool CAudioOutput::StartNull()
{
    // Close leaves the flag up; a new thread would see it and end at once.
    stopNull.store(false);
    if (!StartNativeThread(nullThread, &CAudioOutput::NullThread, this, kMinThreadStackBytes))
        return false;
    backEnd = EOutputBackEnd::Null;
    return true;
}

void CAudioOutput::Close()
{
    if (backEnd == EOutputBackEnd::Sdl) {
        // Returns after the last callback has finished.
        SDL_CloseAudioDevice(sdlDevice);
        sdlDevice = 0;
    } else if (backEnd == EOutputBackEnd::Null) {
        stopNull.store(true);
        // The join waits out a block in progress, at most one sleep and one render.
        JoinNativeThread(nullThread);
    }
    if (sdlAudioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioStarted = false;
    }
    backEnd = EOutputBackEnd::None;
}

void CAudioOutput::SdlCallback(void* self, std::uint8_t* stream, int bytes)
{
    auto* output = static_cast<CAudioOutput*>(self);
    if (bytes <= 0)
        return;
    // A frame is one float per channel: 8192 stereo bytes are 1024 frames.
    const std::uint32_t frames = static_cast<std::uint32_t>(bytes) / (kDeviceChannels * sizeof(float));
    // SDL hands a byte buffer sized for AUDIO_F32SYS frames, aligned for them.
    output->mixer.Render(frames, reinterpret_cast<float*>(stream));
    output->framesRendered.fetch_add(frames, std::memory_order_relaxed);
}

void CAudioOutput::NullThread(void* self)
{
    auto* output = static_cast<CAudioOutput*>(self);
    // Each block moves due on by a fixed 10 ms, so late wake-ups do not add up to drift.
    std::int64_t due = MonotonicNanoseconds();
    while (!output->stopNull.load()) {
        const std::int64_t now = MonotonicNanoseconds();
        if (now < due) {
            // Rounded up to whole milliseconds: 300000 ns left sleeps 1 ms. Rounding down would
            // sleep 0 ms and spin until due.
            const std::int64_t waitMs = (due - now + 999999) / 1000000;
            SleepMilliseconds(static_cast<std::uint32_t>(waitMs));
            continue;
        }
        output->mixer.Render(kNullBlockFrames, output->nullBlock);
        output->framesRendered.fetch_add(kNullBlockFrames, std::memory_order_relaxed);
        due += kNullBlockNanoseconds;
        // After a long stall (a debugger, a suspended process), go on from
        // now rather than catching up in a burst.
        if (now - due > 20 * kNullBlockNanoseconds)
            due = now;
    }
}

} // namespace Platform::Audio
