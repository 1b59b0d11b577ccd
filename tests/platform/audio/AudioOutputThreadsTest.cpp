/*
 * Opens the real output back ends and checks that they pull sound from the mixer on their own.
 * Each test picks a back end, through an environment variable or an argument to Open, and hands
 * the mixer and output to ExpectMixing, which plays an endless loop and waits for the frame
 * counter to move. No test renders by hand here, so progress is seen only through
 * GetFramesRendered and the voice's state.
 */
#include "platform/audio/AudioOutput.h"
#include "tests/platform/audio/MixerTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace MixerTest;

// Waits (without asserting any time) until the back end has mixed at least
// the frames; false after a generous limit.
bool WaitForFrames(const CAudioOutput& output, std::uint64_t frames)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The count is looked at before the clock, so frames that arrive just at the limit still count
    // as success.
    while (output.GetFramesRendered() < frames) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Restores an environment variable when the test ends.
class CScopedEnv {
public:
    // The old value is copied because setenv may invalidate the pointer getenv returned. The name
    // is kept as a bare pointer and must outlive this object; the tests pass literals.
    CScopedEnv(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name)) {
            hadValue = true;
            previous = old;
        }
        setenv(name, value, 1);
    }
    ~CScopedEnv()
    {
        if (hadValue)
            setenv(name, previous.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    bool hadValue = false;
    std::string previous;
};

// The back end pulls from the mixer: a looping voice's played samples advance.
void ExpectMixing(CMixer& mixer, CAudioOutput& output)
{
    CSourceVoice* voice = mixer.CreateSourceVoice({1, 16, 24000});
    ASSERT_NE(voice, nullptr);
    const auto bytes = Pcm16({1000, 2000, 3000, 4000});
    SSourceBuffer buffer = Whole(bytes);
    buffer.loopLength = 4;
    buffer.loopCount = kLoopInfinite;
    ASSERT_TRUE(voice->SubmitSourceBuffer(buffer));
    voice->Start();
    // Counted from here because the output may have run for a while already. 4800 frames are 100
    // ms at 48 kHz, in which a 24 kHz voice uses up about 2400 samples.
    const std::uint64_t from = output.GetFramesRendered();
    ASSERT_TRUE(WaitForFrames(output, from + 4800));
    EXPECT_GT(voice->GetState().samplesPlayed, 0u);
    EXPECT_EQ(voice->GetState().buffersQueued, 1u);
    // Destroyed while bytes still exists, so the endless loop does not outlive its samples.
    mixer.DestroyVoice(voice);
}

TEST(AudioOutputThreads, OpensSdlOnTheDummyDriver)
{
    CScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    CMixer mixer;
    // Declared after the mixer, so it is destroyed first and never outlives what it pulls from.
    CAudioOutput output(mixer);
    ASSERT_TRUE(output.Open());
    EXPECT_EQ(output.GetBackEnd(), EOutputBackEnd::Sdl);
    ExpectMixing(mixer, output);
    output.Close();
    EXPECT_EQ(output.GetBackEnd(), EOutputBackEnd::None);
    // And again: the audio subsystem was given back and starts anew.
    ASSERT_TRUE(output.Open());
    EXPECT_EQ(output.GetBackEnd(), EOutputBackEnd::Sdl);
}

TEST(AudioOutputThreads, FallsBackToTheNullOutputWhenNoDeviceOpens)
{
    CScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    CMixer mixer;
    CAudioOutput output(mixer);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(output.Open());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(output.GetBackEnd(), EOutputBackEnd::Null);
    EXPECT_NE(said.find("null output"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line";
    ExpectMixing(mixer, output);
}

TEST(AudioOutputThreads, NullOutputByChoiceMixesTenMillisecondBlocks)
{
    CMixer mixer;
    CAudioOutput output(mixer);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(output.Open(EOutputChoice::NullOnly));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Sound is mixed to a null output.\n");
    EXPECT_EQ(output.GetBackEnd(), EOutputBackEnd::Null);
    ExpectMixing(mixer, output);
    // The counter moves by whole blocks, so even a reading taken while the output runs is a
    // multiple of the block size.
    EXPECT_EQ(output.GetFramesRendered() % CAudioOutput::kNullBlockFrames, 0u);
    output.Close();
    const std::uint64_t stopped = output.GetFramesRendered();
    // Time for about three more blocks, if anything were still mixing after Close.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(output.GetFramesRendered(), stopped);
}

} // namespace
