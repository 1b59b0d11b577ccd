// One audio frame of the manager's update with 64 players that hold voices
// (placed mono voices, fading) and 1,000 silent looping players that play
// virtually, each updated by its owner, beside a plain loop doing the same
// fade, position and threshold arithmetic over arrays in the same run.
// Reports the time per player of each and the manager's over the loop's.

#include "audio/AudioManager.h"
#include "audio/AudioPlayer.h"
#include "audio/SoundBuffer.h"
#include "bench/support/AlternatingRounds.h"
#include "core/math/MathUtils.h"
#include "core/math/Vector3.h"
#include "platform/MessageBox.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Sets up 1,064 players on an offline manager and mirrors each one's volume, pitch and fade in
// SPlain, then times both sides over rounds of 200 frames. The manager side runs the manager's
// update and then every player's; the plain side runs PlainUpdate on the arrays. Both restart
// their fades before each round, outside the timed parts, and the side that goes first alternates.
// A setting changed on the players must be changed in the arrays too, or the ratio compares
// different work.
constexpr int kVoiced = 64;
constexpr int kVirtual = 1000;
constexpr int kPlayers = kVoiced + kVirtual;
constexpr int kFramesPerRound = 200;
constexpr float kDt = 1.0f / 60.0f;

// A player of one looping buffer on the manager's slots, as an emitter plays.
class CBenchPlayer final : public Audio::CAudioPlayer {
public:
    CBenchPlayer(CAudioManager* manager, const Audio::CSoundBuffer* buffer, CVector3 at)
        : CAudioPlayer(manager), buffer(buffer), at(at)
    {
    }
    // The voice must go back here, because the base class's destructor can no longer reach this
    // override. The manager therefore has to outlive its players.
    ~CBenchPlayer() override { CBenchPlayer::ReleaseVoice(); }
    std::uint32_t GetLength() const override { return static_cast<std::uint32_t>(buffer->GetSampleCount()); }
    std::uint32_t GetSampleRate() const override { return static_cast<std::uint32_t>(buffer->GetSampleRate()); }
    // Does nothing but return true when a voice is already held. Otherwise a negative slot means
    // none was granted; on success the buffer starts at the current position, so a player that ran
    // virtually carries on from there.
    bool AcquireVoice() override
    {
        if (slot < 0) {
            slot = manager->AcquireVoice(this, priority, buffer->GetFormat(), buffer->GetSampleRate(), false);
            if (slot >= 0)
                manager->SubmitBuffer(slot, buffer, static_cast<std::int32_t>(position), true);
        }
        return slot >= 0;
    }
    void ReleaseVoice() override
    {
        if (slot >= 0)
            manager->ReleaseVoice(slot);
        slot = -1;
    }
    bool HasVoice() const override { return slot >= 0; }
    void SetVoiceState(std::int32_t voiceState) override { manager->SetVoiceState(slot, voiceState); }
    void ApplyToVoice(float value, float pitchValue) override
    {
        manager->Update3D(slot, at, CVector3(), 20.0f, value, pitchValue, VOLUME_CATEGORY_SOUND);
    }
    std::int32_t GetVoiceState() const override { return manager->GetVoiceState(slot); }
    void UpdatePosition(float) override {}
    std::uint32_t GetPlayPosition() const override { return manager->GetPlayPosition(slot); }
    // Just forgets the slot: calling ReleaseVoice would hand back a voice this player no longer
    // holds.
    void OnVoiceLost(std::int32_t) override { slot = -1; }

private:
    const Audio::CSoundBuffer* buffer;
    CVector3 at;
    std::int32_t slot = -1;
};

// The baseline: the same fade step, effective value, threshold and virtual
// position over plain arrays.
struct SPlain {
    std::vector<float> value, level, target, rate, pitch;
    std::vector<std::uint32_t> position, length, sampleRate;
};

void PlainUpdate(SPlain& p, float dt)
{
    const std::size_t count = p.value.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (p.rate[i] != 0.0f) {
            p.level[i] += dt * p.rate[i];
            // The sign of the rate decides which side of the target counts as arrived. The level
            // then snaps to the target, and a zero rate ends the fade.
            if ((p.rate[i] > 0.0f && p.level[i] >= p.target[i]) || (p.rate[i] < 0.0f && p.level[i] <= p.target[i])) {
                p.level[i] = p.target[i];
                p.rate[i] = 0.0f;
            }
        }
        const float v = p.value[i] * p.level[i];
        if (v > Audio::CAudioPlayer::kAudibleThreshold)
            continue;
        // Reached just by players at or below the threshold. Player 100 has pitch 0.9, so a frame
        // adds 22050 / 60 * 0.9 = 330.75, rounded to 331; at 22177 the position wraps to 127.
        p.position[i] += RoundToUnsigned(static_cast<float>(p.sampleRate[i]) * dt * p.pitch[i]);
        if (p.position[i] > p.length[i])
            p.position[i] %= p.length[i];
    }
}

void BM_AudioManagerUpdate(benchmark::State& state)
{
    Platform::SetMessageBoxHeadless(true);
    CAudioManager manager(CAudioManager::EOutput::Offline);
    if (!manager.Init(SAudioVolumes{})) {
        state.SkipWithError("the audio manager did not start");
        return;
    }
    Audio::CSoundBuffer buffer(&manager);
    buffer.Create(SOUND_FORMAT_MONO16, 22050, 22050, nullptr, 0);
    // The cast keeps the low eight bits: byte 20 would be 260 and becomes 4.
    for (std::uint32_t i = 0; i < buffer.GetSize(); ++i)
        buffer.GetMutableData()[i] = static_cast<std::uint8_t>(i * 13);

    // Declared after the manager and the buffer, which the players point to, so that on any exit
    // the players are destroyed first.
    std::vector<std::unique_ptr<CBenchPlayer>> players;
    SPlain plain;
    for (int i = 0; i < kPlayers; ++i) {
        const bool voiced = i < kVoiced;
        auto player = std::make_unique<CBenchPlayer>(
            &manager, &buffer, CVector3(static_cast<float>(i % 17) - 8.0f, 0.0f, static_cast<float>(i % 5)));
        player->Open(voiced ? 10 : 1, Audio::AUDIO_PLAYER_LOOP);
        player->SetVolume(voiced ? 0.8f : 0.0f);
        player->SetPitch(0.9f + 0.002f * static_cast<float>(i % 100));
        player->SetState(Audio::AUDIO_PLAYER_PLAYING);
        // A step of zero length gets each player's first update done before timing starts.
        player->Update(0.0f);
        players.push_back(std::move(player));
        plain.value.push_back(voiced ? 0.8f : 0.0f);
        plain.level.push_back(1.0f);
        plain.target.push_back(1.0f);
        plain.rate.push_back(0.0f);
        plain.pitch.push_back(0.9f + 0.002f * static_cast<float>(i % 100));
        plain.position.push_back(0);
        plain.length.push_back(22050);
        plain.sampleRate.push_back(22050);
    }
    // Fades that never finish within the run keep the fade step busy.
    auto startFades = [&] {
        for (int i = 0; i < kPlayers; ++i) {
            players[i]->ResetFade(1.0f);
            players[i]->FadeTo(0.5f, 1000.0f, Audio::AUDIO_PLAYER_NONE);
            plain.level[i] = 1.0f;
            plain.target[i] = 0.5f;
            // From 1.0 to 0.5 in 1,000 seconds is -0.0005 a second. A round covers 200 / 60 = 3.33
            // seconds, so the level falls by about 0.0017 and never nears the target.
            plain.rate[i] = -0.5f / 1000.0f;
        }
    };

    double plainSeconds = 1e30, managerSeconds = 1e30;
    bool plainFirst = true;
    for (auto _ : state) {
        startFades();
        Bench::Round(
            plainFirst, plainSeconds, managerSeconds,
            [&] {
                for (int frame = 0; frame < kFramesPerRound; ++frame)
                    PlainUpdate(plain, kDt);
                benchmark::DoNotOptimize(plain.position.data());
                benchmark::ClobberMemory();
            },
            [&] {
                for (int frame = 0; frame < kFramesPerRound; ++frame) {
                    manager.Update(kDt);
                    for (auto& player : players)
                        player->Update(kDt);
                }
                benchmark::ClobberMemory();
            });
        plainFirst = !plainFirst;
    }
    // 1,064 players times 200 frames is 212,800 player updates a round; a round of 2.128 ms would
    // be 10 ns each.
    const double playerFrames = static_cast<double>(kPlayers) * kFramesPerRound;
    Bench::ReportRounds(state, "plain", plainSeconds, "manager", managerSeconds, "manager_vs_plain", playerFrames);
    state.counters["plain_ns_per_player"] = plainSeconds / playerFrames * 1e9;
    state.counters["manager_ns_per_player"] = managerSeconds / playerFrames * 1e9;
    // Read before players.clear(), whose destructors give the voices back.
    state.counters["voices_in_use"] = manager.GetVoicesInUse();
    players.clear();
}
// Ten is even, so each side goes first in five rounds.
BENCHMARK(BM_AudioManagerUpdate)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
