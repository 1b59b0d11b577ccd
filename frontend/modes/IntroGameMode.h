#pragma once
// The first thing the game shows: the intro film over black, faded in for a
// second before it plays from its start, skippable while it plays with a
// one-second fade of picture and sound, and then the menus.

#include "net/GameMode.h"
#include "video/VideoPlayer.h"

#include <cstdint>
#include <memory>

class CIntroGameMode : public IGameMode, public Video::IVideoEventReceiver {
public:
    static constexpr const char* kVideoFile = "Video/Intro.ogv";
    static constexpr float kFadeSeconds = 1.0f;
    static constexpr std::int32_t kPhaseFadeIn = 0;
    static constexpr std::int32_t kPhasePlaying = 1;
    static constexpr std::int32_t kPhaseFadeOut = 2;

    explicit CIntroGameMode(CClient* client) : IGameMode(client) {}
    ~CIntroGameMode() override { CIntroGameMode::Shutdown(); }

    bool Load() override;
    bool Init() override { return IGameMode::Init(); }
    void Shutdown() override;
    void Update(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;
    std::int32_t GetModeId() const override { return MODE_INTRO; }

    void OnVideoLooped() override {}
    void OnVideoEnded() override { videoEnded = true; }

    void SetPhase(std::int32_t newPhase)
    {
        phase = newPhase;
        phaseTimer = 0.0f;
    }
    std::int32_t GetPhase() const { return phase; }
    float GetFade() const { return fade; }
    float GetInterpolatedFade() const { return interpolatedFade; }
    bool HasVideo() const { return videoOpened; }
    Video::CVideoPlayer* GetVideoPlayer() const { return player.get(); }

protected:
    // Tests open the player without a decode thread and play its part.
    virtual bool OpenVideo(Video::CVideoPlayer& video);
    // Escape, or A or START on the active pad, held.
    virtual bool IsSkipHeld() const;

private:
    void AskForMenu();

    std::int32_t phase = kPhaseFadeIn;
    float phaseTimer = 0.0f;
    float fade = 0.0f;
    float previousFade = 0.0f;
    float interpolatedFade = 0.0f;
    bool videoEnded = false;
    bool videoOpened = false;
    std::unique_ptr<Video::CVideoPlayer> player;
};
