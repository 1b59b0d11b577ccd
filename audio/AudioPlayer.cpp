/*
 * Moves one sound between a held voice and a silent count of its position. Update steps the fade
 * first, since its end may change the state, then reads the position from the voice or advances it
 * by time. Derived classes supply the voice through the virtual calls.
 */
#include "audio/AudioPlayer.h"

#include "core/math/MathUtils.h"

namespace Audio {

bool CAudioPlayer::Open(std::uint32_t newPriority, std::uint32_t newFlags)
{
    priority = newPriority;
    flags = newFlags;
    position = 0;
    state = AUDIO_PLAYER_STOPPED;
    return true;
}

void CAudioPlayer::SetState(std::int32_t newState)
{
    if (newState == state)
        return;
    if (HasVoice()) {
        SetVoiceState(newState);
        if (newState == AUDIO_PLAYER_STOPPED)
            ReleaseVoice();
    }
    state = newState;
}

int CAudioPlayer::OnFadeEnd(void* player, int endState)
{
    static_cast<CAudioPlayer*>(player)->SetState(endState);
    return 0;
}

void CAudioPlayer::FadeTo(float target, float seconds, std::int32_t endState)
{
    // With no time or no distance to fade, the callback runs at once, so endState can apply before
    // this returns.
    if (endState == AUDIO_PLAYER_NONE)
        volume.FadeTo(target, seconds);
    else
        volume.FadeTo(target, seconds, &CAudioPlayer::OnFadeEnd, this, endState);
}

void CAudioPlayer::Update(float dt)
{
    volume.Update(dt);
    UpdatePosition(dt);
    const float value = volume.GetValue();
    if (HasVoice()) {
        if (GetVoiceState() == AUDIO_PLAYER_STOPPED) {
            SetState(AUDIO_PLAYER_STOPPED);
            return;
        }
        // Read before the release below, so the virtual count continues from here.
        position = GetPlayPosition();
        ApplyToVoice(value, pitch);
        if (value < kAudibleThreshold)
            ReleaseVoice();
        return;
    }
    if (state != AUDIO_PLAYER_PLAYING)
        return;
    if (value > kAudibleThreshold && AcquireVoice()) {
        // SetState would return early, as state is already playing.
        SetVoiceState(state);
        return;
    }
    // Inaudible or no voice to be had: the position runs on virtually.
    position += RoundToUnsigned(static_cast<float>(GetSampleRate()) * dt * pitch);
    const std::uint32_t length = GetLength();
    // With length 1000, a looping 1010 wraps to 10; exactly 1000 is left alone.
    if (position > length) {
        if ((flags & AUDIO_PLAYER_LOOP) && length > 0)
            position %= length;
        else
            SetState(AUDIO_PLAYER_STOPPED);
    }
}

void CAudioPlayer::Suspend()
{
    // A second call would overwrite the saved state with stopped.
    if (savedState != AUDIO_PLAYER_NONE)
        return;
    savedState = state;
    SetState(AUDIO_PLAYER_STOPPED);
}

void CAudioPlayer::Resume()
{
    if (savedState == AUDIO_PLAYER_NONE)
        return;
    SetState(savedState);
    savedState = AUDIO_PLAYER_NONE;
}

} // namespace Audio
