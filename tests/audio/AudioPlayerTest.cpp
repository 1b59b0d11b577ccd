/*
 * Tests how a player decides between holding a voice and running on virtually, using a subclass
 * whose voice is just a few fields. Opening sets priority and flags, setting the state starts or
 * stops play, and Update does the rest: it reads the position back from a held voice, or asks for
 * one when audible and otherwise advances the position by time, rate and pitch. The order of
 * entries in the log shows which voice calls the player made.
 */
#include "audio/AudioPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace Audio;

// A player kind over a pretend voice: whether one can be had, what state it
// reports and where it stands are the test's to set; every call is logged.
class CTestPlayer final : public CAudioPlayer {
public:
    // The base gets a null pointer because the voice calls end in the overrides below.
    CTestPlayer(std::uint32_t length, std::uint32_t rate) : CAudioPlayer(nullptr), length(length), rate(rate) {}

    std::uint32_t GetLength() const override { return length; }
    std::uint32_t GetSampleRate() const override { return rate; }
    bool AcquireVoice() override
    {
        // Logged before the outcome is known, so refused attempts can be counted too.
        log.push_back("acquire");
        voice = voiceAvailable;
        return voice;
    }
    void ReleaseVoice() override
    {
        log.push_back("release");
        voice = false;
    }
    bool HasVoice() const override { return voice; }
    // Only logged: the state the voice reports stays what the test put in voiceState.
    void SetVoiceState(std::int32_t newState) override { log.push_back("voice state " + std::to_string(newState)); }
    void ApplyToVoice(float volumeValue, float) override
    {
        log.push_back("apply");
        applied = volumeValue;
    }
    std::int32_t GetVoiceState() const override { return voiceState; }
    void UpdatePosition(float) override {}
    std::uint32_t GetPlayPosition() const override { return voicePosition; }
    // Leaves no release entry, which keeps a voice taken away apart from one given back.
    void OnVoiceLost(std::int32_t) override { voice = false; }

    std::uint32_t length, rate;
    bool voiceAvailable = true;
    bool voice = false;
    std::int32_t voiceState = 0;
    std::uint32_t voicePosition = 0;
    // Negative, so that it cannot be mistaken for a volume that was applied.
    float applied = -1.0f;
    std::vector<std::string> log;
};

// 1000 frames at 1000 frames per second, playing at volume 0.
void StartSilent(CTestPlayer& player, std::uint32_t flags)
{
    player.Open(1, flags);
    // Silenced before the first update, since an audible player would ask for a voice there.
    player.SetVolume(0.0f);
    player.SetState(AUDIO_PLAYER_PLAYING);
}

TEST(AudioPlayer, StartsStoppedAndOpenResetsItsPlace)
{
    CTestPlayer player(100, 100);
    EXPECT_EQ(player.GetState(), AUDIO_PLAYER_STOPPED);
    EXPECT_EQ(player.GetSavedState(), AUDIO_PLAYER_NONE);
    EXPECT_EQ(player.GetVolume().GetValue(), 1.0f);
    EXPECT_EQ(player.GetPitch(), 1.0f);
    EXPECT_EQ(player.GetPriority(), 1u);
    // Gives Open a place to reset, as the position would be 0 anyway on a new player.
    player.SetPlayerPosition(50);
    EXPECT_TRUE(player.Open(9, AUDIO_PLAYER_LOOP | AUDIO_PLAYER_NOT_LIMITED));
    EXPECT_EQ(player.GetPosition(), 0u);
    EXPECT_EQ(player.GetPriority(), 9u);
    EXPECT_EQ(player.GetFlags(), 5u);
}

TEST(AudioPlayer, VirtualPositionRunsOnWithAndWithoutLoop)
{
    // Each update adds 0.25 * 1000 = 250 frames. When looping, 1000 stands and the next step to
    // 1250 wraps to 250. Without looping the position is left at 1250 and the player stops.
    const struct {
        std::uint32_t flags;
        std::vector<std::uint32_t> positions; // after each update of 0.25 s
        std::vector<std::int32_t> states;
    } cases[] = {
        // Equal to the length is not past it: no wrap until the next step.
        {AUDIO_PLAYER_LOOP, {250, 500, 750, 1000, 250, 500}, {0, 0, 0, 0, 0, 0}},
        {0, {250, 500, 750, 1000, 1250}, {0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        CTestPlayer player(1000, 1000);
        StartSilent(player, c.flags);
        EXPECT_EQ(player.GetPosition(), 0u);
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            player.Update(0.25f);
            EXPECT_EQ(player.GetPosition(), c.positions[i]) << "update " << i;
            EXPECT_EQ(player.GetState(), c.states[i]) << "update " << i;
        }
        EXPECT_TRUE(player.log.empty()); // never audible: never asked for a voice
    }
    // The pitch scales the virtual step.
    CTestPlayer fast(1000, 1000);
    StartSilent(fast, AUDIO_PLAYER_LOOP);
    fast.SetPitch(1.5f);
    // 0.25 s * 1000 * 1.5 = 375 frames.
    fast.Update(0.25f);
    EXPECT_EQ(fast.GetPosition(), 375u);
}

// The tests against 1e-5 are strict: exactly 1e-5 neither keeps a voice
// from being held nor gets one.
TEST(AudioPlayer, AudibilityThresholdsAreStrict)
{
    const float threshold = CAudioPlayer::kAudibleThreshold;
    // Just below the threshold a held voice is given back, and just above it a voice is acquired;
    // at the threshold itself the player keeps whichever it had.
    const struct {
        float volume;
        bool holdsVoice;
        bool expectVoiceAfter;
    } cases[] = {
        {threshold, true, true},         {threshold * 0.999f, true, false}, {0.0f, true, false},
        {threshold, false, false},       {threshold * 1.001f, false, true}, {1.0f, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " holding " << c.holdsVoice);
        CTestPlayer player(1000, 1000);
        player.Open(1, AUDIO_PLAYER_LOOP);
        player.SetState(AUDIO_PLAYER_PLAYING);
        // Set directly and not through AcquireVoice, so the log starts empty.
        player.voice = c.holdsVoice;
        player.voicePosition = 123;
        player.SetVolume(c.volume);
        player.Update(0.1f);
        EXPECT_EQ(player.HasVoice(), c.expectVoiceAfter);
        EXPECT_EQ(player.GetState(), AUDIO_PLAYER_PLAYING);
        if (c.holdsVoice) {
            EXPECT_EQ(player.GetPosition(), 123u); // read back from the voice
            // Holds for the quiet cases too: the volume is applied even in the update that gives
            // the voice back.
            EXPECT_EQ(player.applied, c.volume);
        } else if (c.expectVoiceAfter) {
            // There is no apply entry, so the volume is not passed on in the update that gets the
            // voice.
            EXPECT_EQ(player.log, (std::vector<std::string>{"acquire", "voice state 0"}));
            EXPECT_EQ(player.GetPosition(), 0u); // the voice starts where the player stands
        } else {
            EXPECT_EQ(player.GetPosition(), 100u);
        }
    }
}

TEST(AudioPlayer, NoVoiceToBeHadPlaysVirtuallyAndAsksAgain)
{
    CTestPlayer player(1000, 1000);
    player.Open(1, 0);
    player.SetState(AUDIO_PLAYER_PLAYING);
    player.voiceAvailable = false;
    // Each refusal still moves the position by 100 frames and is followed by a new request at the
    // next update.
    player.Update(0.1f);
    player.Update(0.1f);
    EXPECT_EQ(player.GetPosition(), 200u);
    EXPECT_EQ(player.log, (std::vector<std::string>{"acquire", "acquire"}));
    // A slot lost to a higher priority: the next update goes on virtually.
    player.voiceAvailable = true;
    player.Update(0.1f);
    ASSERT_TRUE(player.HasVoice());
    player.OnVoiceLost(3);
    player.voiceAvailable = false;
    player.Update(0.1f);
    // The update that got the voice did not move the position from 200, so one virtual step gives
    // 300 and not 400.
    EXPECT_EQ(player.GetPosition(), 300u);
    EXPECT_EQ(player.GetState(), AUDIO_PLAYER_PLAYING);
}

TEST(AudioPlayer, FadesEndInTheirState)
{
    // With NONE as its end state the fade leaves the player playing, and the voice goes because
    // the volume is 0.
    const struct {
        std::int32_t endState;
        std::int32_t stateAfter;
    } cases[] = {{AUDIO_PLAYER_STOPPED, AUDIO_PLAYER_STOPPED}, {AUDIO_PLAYER_NONE, AUDIO_PLAYER_PLAYING}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endState);
        // Far longer than the 1.2 s of updates below, so reaching the end cannot be what stops the
        // player.
        CTestPlayer player(100000, 1000);
        player.Open(1, 0);
        player.SetState(AUDIO_PLAYER_PLAYING);
        // A step of no time gets the voice without moving the position.
        player.Update(0.0f);
        ASSERT_TRUE(player.HasVoice());
        player.FadeOut(1.0f, c.endState);
        for (int i = 0; i < 3; ++i) {
            player.Update(0.3f);
            EXPECT_EQ(player.GetState(), AUDIO_PLAYER_PLAYING) << "step " << i;
            EXPECT_TRUE(player.HasVoice());
        }
        // Three steps make 0.9 s of the one-second fade; the fourth passes its end.
        player.Update(0.3f); // the level reaches 0 here
        EXPECT_EQ(player.GetVolume().GetLevel(), 0.0f);
        EXPECT_EQ(player.GetState(), c.stateAfter);
        // Stopped or inaudible, the voice is given back either way.
        EXPECT_FALSE(player.HasVoice());
    }
    // A fade with no time changes the state during the call.
    CTestPlayer player(1000, 1000);
    player.SetState(AUDIO_PLAYER_PLAYING);
    player.FadeOut(0.0f, AUDIO_PLAYER_STOPPED);
    EXPECT_EQ(player.GetState(), AUDIO_PLAYER_STOPPED);
    player.ResetFade(0.25f);
    EXPECT_EQ(player.GetVolume().GetLevel(), 0.25f);
    // The player is stopped here, and by the end of the fade's full 0.5 s it has to be playing.
    player.FadeIn(0.5f, AUDIO_PLAYER_PLAYING);
    player.Update(0.5f);
    EXPECT_EQ(player.GetState(), AUDIO_PLAYER_PLAYING);
}

TEST(AudioPlayer, SetStateReachesAHeldVoiceOnlyOnAChange)
{
    CTestPlayer player(1000, 1000);
    player.SetState(AUDIO_PLAYER_STOPPED); // no voice, same state: nothing
    player.SetState(AUDIO_PLAYER_PLAYING);
    EXPECT_TRUE(player.log.empty());
    player.voice = true;
    player.SetState(AUDIO_PLAYER_PLAYING);
    EXPECT_TRUE(player.log.empty());
    player.SetState(AUDIO_PLAYER_STOPPED);
    // The voice is told to stop before it is released.
    EXPECT_EQ(player.log, (std::vector<std::string>{"voice state 1", "release"}));
    EXPECT_FALSE(player.HasVoice());
}

TEST(AudioPlayer, VoiceThatPlayedOutStopsThePlayer)
{
    CTestPlayer player(1000, 1000);
    // Looping is set to show that a voice reporting stopped ends even a looping player.
    player.Open(1, AUDIO_PLAYER_LOOP);
    player.SetState(AUDIO_PLAYER_PLAYING);
    player.Update(0.0f);
    ASSERT_TRUE(player.HasVoice());
    player.voiceState = AUDIO_PLAYER_STOPPED;
    player.log.clear();
    player.Update(0.1f);
    EXPECT_EQ(player.GetState(), AUDIO_PLAYER_STOPPED);
    EXPECT_FALSE(player.HasVoice());
    // No apply entry here: the player stops without sending its volume to the finished voice.
    EXPECT_EQ(player.log, (std::vector<std::string>{"voice state 1", "release"}));
}

TEST(AudioPlayer, SuspendAndResumeKeepOneSavedState)
{
    CTestPlayer player(1000, 1000);
    player.SetState(AUDIO_PLAYER_PLAYING);
    player.Suspend();
    EXPECT_EQ(player.GetState(), AUDIO_PLAYER_STOPPED);
    EXPECT_EQ(player.GetSavedState(), AUDIO_PLAYER_PLAYING);
    // Saving again would store the stopped state, and Resume would then leave the player stopped.
    player.Suspend(); // already suspended: the first saved state stays
    EXPECT_EQ(player.GetSavedState(), AUDIO_PLAYER_PLAYING);
    player.Resume();
    EXPECT_EQ(player.GetState(), AUDIO_PLAYER_PLAYING);
    EXPECT_EQ(player.GetSavedState(), AUDIO_PLAYER_NONE);
    // With NONE saved, resuming changes nothing.
    player.Resume();
    EXPECT_EQ(player.GetState(), AUDIO_PLAYER_PLAYING);
}

} // namespace
