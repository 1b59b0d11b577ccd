/*
 * Keeps up to four looping music tracks and one extra stream, all obtained from the Ogg manager.
 * Play fills a slot with a silent track, and SwitchTo makes a slot current by fading the old track
 * out and the new one in. PlayExtra and FadeInExtra do the same for the extra. Volume and fade
 * changes reach the current track and the extra, not the silent tracks.
 */
#include "audio/MusicPlayer.h"

#include "audio/AudioManager.h"
#include "audio/OGGPlayer.h"
#include "audio/SoundOGGManager.h"

using Audio::AUDIO_PLAYER_NONE;
using Audio::AUDIO_PLAYER_PLAYING;

CMusicPlayer::~CMusicPlayer() { Clear(); }

Audio::CSoundOGGManager* CMusicPlayer::Manager() const
{
    if (oggManager)
        return oggManager;
    const CAudioManager* audio = GetAudioManager();
    return audio ? audio->GetSoundOGGManager() : nullptr;
}

bool CMusicPlayer::Init()
{
    for (Audio::COGGPlayer*& track : tracks)
        track = nullptr;
    extra = nullptr;
    return true;
}

void CMusicPlayer::Clear()
{
    // The pointers are dropped without ReleasePlayer; the extra, by contrast, is handed back by
    // StopExtra below.
    for (Audio::COGGPlayer*& track : tracks)
        track = nullptr;
    current = kNoTrack;
    StopExtra();
}

bool CMusicPlayer::Play(std::int32_t index, const char* name)
{
    if (index < 0 || index >= kTrackCount)
        return false;
    if (!name || !*name) {
        tracks[index] = nullptr;
        return true;
    }
    Audio::CSoundOGGManager* manager = Manager();
    tracks[index] = manager ? manager->Play(name, kPriority, VOLUME_CATEGORY_MUSIC, true) : nullptr;
    if (!tracks[index])
        return false;
    // Heard only once it is faded in.
    tracks[index]->ResetFade(0.0f);
    return true;
}

void CMusicPlayer::SwitchTo(std::int32_t index, float seconds, bool restart)
{
    if (Audio::COGGPlayer* old = CurrentTrack()) {
        // It plays on silently.
        old->FadeOut(seconds, AUDIO_PLAYER_NONE);
        // Reset before the new slot is looked up, so switching to an empty slot leaves silence:
        // from track 1 to an empty slot 2, track 1 fades out and current becomes 5, for which
        // GetTrack gives null.
        current = kNoTrack;
    }
    Audio::COGGPlayer* next = GetTrack(index);
    if (!next)
        return;
    if (restart)
        next->Rewind();
    next->SetState(AUDIO_PLAYER_PLAYING);
    next->FadeIn(seconds, AUDIO_PLAYER_NONE);
    current = index;
}

void CMusicPlayer::Stop(std::int32_t index)
{
    // GetTrack also checks the range, so the write to tracks[index] below is reached only for 0 to
    // 3.
    if (Audio::COGGPlayer* track = GetTrack(index)) {
        if (Audio::CSoundOGGManager* manager = Manager())
            manager->ReleasePlayer(track);
        tracks[index] = nullptr;
    }
    if (index == current)
        current = kNoTrack;
}

bool CMusicPlayer::PlayExtra(const char* name, float volume)
{
    if (extra)
        StopExtra();
    Audio::CSoundOGGManager* manager = Manager();
    extra = manager && name ? manager->Play(name, kPriority, VOLUME_CATEGORY_SOUND, true) : nullptr;
    if (!extra)
        return false;
    // Volume and fade level are separate factors: the extra has its volume now but stays silent at
    // level 0 until FadeInExtra.
    extra->SetVolume(volume);
    extra->ResetFade(0.0f);
    return true;
}

void CMusicPlayer::StopExtra()
{
    if (extra) {
        if (Audio::CSoundOGGManager* manager = Manager())
            manager->ReleasePlayer(extra);
    }
    extra = nullptr;
}

void CMusicPlayer::FadeInExtra()
{
    if (!extra)
        return;
    extra->SetState(AUDIO_PLAYER_PLAYING);
    extra->FadeIn(1.0f, AUDIO_PLAYER_NONE);
}

void CMusicPlayer::SetVolume(float value)
{
    if (Audio::COGGPlayer* track = CurrentTrack())
        track->SetVolume(value);
    if (extra)
        extra->SetVolume(value);
}

void CMusicPlayer::FadeTo(float target, float seconds)
{
    if (Audio::COGGPlayer* track = CurrentTrack())
        track->FadeTo(target, seconds, AUDIO_PLAYER_NONE);
    if (extra)
        extra->FadeTo(target, seconds, AUDIO_PLAYER_NONE);
}
