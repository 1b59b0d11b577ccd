#pragma once
// The client's music: four tracks, of which one at a time is faded in, and
// one extra ambience stream beside them, all streamed by the Ogg manager.
// Switching tracks cross-fades; a track faded out keeps playing silently.

#include <cstdint>

namespace Audio {
class COGGPlayer;
class CSoundOGGManager;
} // namespace Audio

class CMusicPlayer {
public:
    static constexpr std::int32_t kTrackCount = 4;
    static constexpr std::int32_t kNoTrack = 5;
    static constexpr std::uint32_t kPriority = 31;

    // Without a manager, the one of the program's audio manager at each call.
    explicit CMusicPlayer(Audio::CSoundOGGManager* oggManager = nullptr) : oggManager(oggManager) {}
    ~CMusicPlayer();
    CMusicPlayer(const CMusicPlayer&) = delete;
    CMusicPlayer& operator=(const CMusicPlayer&) = delete;

    bool Init();
    // Forgets the tracks without handing them back (their owners stop them
    // first) and stops the extra.
    void Clear();
    // A looping track, silent until faded in; an empty name empties the slot.
    // A player already in the slot is not handed back: Stop it first.
    bool Play(std::int32_t index, const char* name);
    void SwitchTo(std::int32_t index, float seconds, bool restart);
    void Stop(std::int32_t index);
    bool PlayExtra(const char* name, float volume);
    void StopExtra();
    void FadeInExtra();
    void SetVolume(float value);
    void FadeTo(float target, float seconds);
    void FadeInAll(float seconds) { FadeTo(1.0f, seconds); }
    void FadeOutAll(float seconds) { FadeTo(0.0f, seconds); }

    Audio::COGGPlayer* GetTrack(std::int32_t index) const
    {
        return index >= 0 && index < kTrackCount ? tracks[index] : nullptr;
    }
    std::int32_t GetCurrent() const { return current; }
    Audio::COGGPlayer* GetExtra() const { return extra; }

private:
    Audio::CSoundOGGManager* Manager() const;
    Audio::COGGPlayer* CurrentTrack() const { return GetTrack(current); }

    Audio::CSoundOGGManager* oggManager; // not owned
    Audio::COGGPlayer* tracks[kTrackCount] = {};
    std::int32_t current = kNoTrack;
    Audio::COGGPlayer* extra = nullptr;
};
