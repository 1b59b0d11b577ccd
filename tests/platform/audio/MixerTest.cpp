/*
 * Renders short runs of frames from CMixer by hand and compares them with expected samples, mostly
 * exactly. The usual path is to create a voice, submit buffers, start it, call Render, and then
 * read GetState for the queue length, played samples and current context. Each Render call moves
 * the running voices on, so the order and sizes of the calls are part of what a test expects. Most
 * tests use a mono voice heard on the left only, which leaves one channel to compare. The last
 * test joins positional sound, filter, volumes and stream restart in one sequence.
 */
#include "platform/audio/Mixer.h"
#include "platform/audio/Positional.h"
#include "tests/platform/audio/MixerTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace MixerTest;

// Turns 16-bit sample values into the floats expected from the mixer. The results are compared
// with ==, so they have to match its decoding to the last bit.
std::vector<float> Scaled(std::initializer_list<int> samples)
{
    std::vector<float> out;
    for (int s : samples)
        out.push_back(S16(s));
    return out;
}

TEST(Mixer, DeviceShapeAndDefaultVoiceSettings)
{
    CMixer mixer;
    EXPECT_EQ(mixer.GetChannelCount(), 2u);
    EXPECT_EQ(mixer.GetChannelMask(), kSpeakerFrontLeft | kSpeakerFrontRight);
    EXPECT_EQ(mixer.GetSampleRate(), 48000u);
    EXPECT_EQ(mixer.GetMasterVolume(), 1.0f);

    CSourceVoice* mono = mixer.CreateSourceVoice({1, 8, 11025});
    CSourceVoice* stereo = mixer.CreateSourceVoice({2, 16, 44100});
    ASSERT_NE(mono, nullptr);
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(mixer.GetVoiceCount(), 2u);
    float levels[4];
    mono->GetOutputMatrix(levels);
    // The matrix is read back with two sources per destination even for a mono voice: entry 0
    // feeds the left speaker and entry 2 the right. Both are 1 / sqrt(2), which keeps the total
    // power of a mono sound at 1. SetOutputMatrix, in contrast, takes just two adjacent levels for
    // mono.
    EXPECT_FLOAT_EQ(levels[0], 0.70710678f);
    EXPECT_FLOAT_EQ(levels[2], 0.70710678f);
    stereo->GetOutputMatrix(levels);
    EXPECT_EQ(std::vector<float>(levels, levels + 4), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_FALSE(stereo->IsRunning());
    EXPECT_EQ(stereo->GetVolume(), 1.0f);
    EXPECT_EQ(stereo->GetFrequencyRatio(), 1.0f);
    EXPECT_EQ(stereo->GetLowPassFrequency(), 1.0f);
    mixer.DestroyVoice(mono);
    // Destroying null is allowed and must leave the count alone.
    mixer.DestroyVoice(nullptr);
    EXPECT_EQ(mixer.GetVoiceCount(), 1u);
    // The mixer destroys what is left.
}

TEST(Mixer, RefusesFormatsItCannotPlay)
{
    // One or two channels, 8 or 16 bits and 1000 to 200000 Hz are playable. The rates 999 and
    // 200001 lie just outside, and the two voices created at the end show that both limits are
    // included.
    const SVoiceFormat refused[] = {
        {0, 16, 48000}, {3, 16, 48000}, {1, 24, 48000}, {2, 0, 48000}, {1, 16, 0}, {1, 16, 999}, {2, 8, 200001},
    };
    CMixer mixer;
    for (const SVoiceFormat& format : refused)
        EXPECT_EQ(mixer.CreateSourceVoice(format), nullptr)
            << format.channels << " channels, " << format.bitsPerSample << " bits, " << format.sampleRate << " Hz";
    EXPECT_EQ(mixer.GetVoiceCount(), 0u);
    EXPECT_NE(mixer.CreateSourceVoice({1, 8, 1000}), nullptr);
    EXPECT_NE(mixer.CreateSourceVoice({2, 16, 200000}), nullptr);
}

TEST(Mixer, DecodesEachSampleLayout)
{
    // 8-bit samples are centred on 128 and divided by 128: 255 gives 127/128, 0 gives -1 and 192
    // gives 0.5. 16-bit samples are divided by 32768. No positive sample therefore reaches 1,
    // while the lowest one is exactly -1.
    struct SCase {
        const char* name;
        SVoiceFormat format;
        std::vector<std::uint8_t> bytes;
        std::vector<float> left;
        std::vector<float> right;
    };
    // Mono voices go out through (1, 0.5) so both channels are exact.
    const SCase cases[] = {
        {"mono 8-bit unsigned", {1, 8, 48000}, Pcm8({128, 255, 0, 192}), {0, 127 / 128.0f, -1, 0.5f},
         {0, 127 / 256.0f, -0.5f, 0.25f}},
        {"mono 16-bit signed", {1, 16, 48000}, Pcm16({0, 32767, -32768, 16384}), {0, 32767 / 32768.0f, -1, 0.5f},
         {0, 32767 / 65536.0f, -0.5f, 0.25f}},
        {"stereo 8-bit, left first", {2, 8, 48000}, Pcm8({64, 192, 0, 128}), {-0.5f, -1}, {0.5f, 0}},
        {"stereo 16-bit, left first", {2, 16, 48000}, Pcm16({-8192, 8192, 256, -256}), {-0.25f, S16(256)},
         {0.25f, S16(-256)}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMixer mixer;
        CSourceVoice* voice = mixer.CreateSourceVoice(c.format);
        ASSERT_NE(voice, nullptr);
        if (c.format.channels == 1) {
            const float levels[2] = {1.0f, 0.5f};
            ASSERT_TRUE(voice->SetOutputMatrix(1, 2, levels));
        }
        ASSERT_TRUE(voice->SubmitSourceBuffer(Whole(c.bytes)));
        voice->Start();
        const auto frames = static_cast<std::uint32_t>(c.left.size());
        // Two frames more than the buffer holds, to see that silence follows and the last sample
        // is not repeated.
        SStereo out = Render(mixer, frames + 2);
        std::vector<float> left = c.left, right = c.right;
        left.insert(left.end(), {0, 0});
        right.insert(right.end(), {0, 0});
        EXPECT_EQ(out.left, left);
        EXPECT_EQ(out.right, right);
    }
}

// Buffers that play a part of their frames, or loop part of them, and what the
// played-sample counter and the queue read after each.
TEST(Mixer, PlaysTheRequestedRegionsOfABuffer)
{
    struct SCase {
        const char* name;
        // Positions and lengths are in frames, and loopCount is the number of extra passes. In
        // "loop twice", play starts at 1 and runs to the loop end at 3, jumps back to 0 twice,
        // then goes on to frame 5: 2 + 3 + 3 + 3 = 11 frames. The loop may begin before playBegin,
        // so frame 0 is heard although the play region leaves it out. Play begin 0 with length 0
        // means the whole buffer.
        std::uint32_t playBegin, playLength, loopBegin, loopLength, loopCount;
        std::vector<int> frames; // indices of the source frames heard, in order
    };
    const SCase cases[] = {
        {"whole buffer", 0, 0, 0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"play region", 2, 3, 0, 0, 0, {2, 3, 4}},
        {"start frame to the end", 5, 3, 0, 0, 0, {5, 6, 7}},
        {"loop twice, loop before play begin", 1, 5, 0, 3, 2, {1, 2, 0, 1, 2, 0, 1, 2, 3, 4, 5}},
        {"loop inside the play region", 0, 6, 2, 2, 1, {0, 1, 2, 3, 2, 3, 4, 5}},
        {"sound effect: loop all from a start frame", 6, 2, 0, 8, 1, {6, 7, 0, 1, 2, 3, 4, 5, 6, 7}},
    };
    // Frame k holds 100 * (k + 1), so each sample heard tells which source frame it came from, and
    // frame 0 differs from silence.
    const auto bytes = Pcm16({100, 200, 300, 400, 500, 600, 700, 800});
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMixer mixer;
        CSourceVoice* voice = LeftOnlyMono(mixer);
        SSourceBuffer buffer = Whole(bytes);
        buffer.playBegin = c.playBegin;
        buffer.playLength = c.playLength;
        buffer.loopBegin = c.loopBegin;
        buffer.loopLength = c.loopLength;
        buffer.loopCount = c.loopCount;
        ASSERT_TRUE(voice->SubmitSourceBuffer(buffer));
        voice->Start();
        const auto heard = static_cast<std::uint32_t>(c.frames.size());
        // Until its last frame is consumed, the buffer is still queued.
        SStereo out = Render(mixer, heard - 1);
        EXPECT_EQ(voice->GetState().buffersQueued, 1u);
        EXPECT_EQ(voice->GetState().samplesPlayed, heard - 1);
        // One frame finishes the buffer and the other two must be silent.
        const SStereo tail = Render(mixer, 3);
        out.left.insert(out.left.end(), tail.left.begin(), tail.left.end());
        std::vector<float> expected;
        for (int frame : c.frames)
            expected.push_back(S16(100 * (frame + 1)));
        expected.insert(expected.end(), {0, 0});
        EXPECT_EQ(out.left, expected);
        EXPECT_EQ(voice->GetState().buffersQueued, 0u);
        // Repeats count too: the buffer of 8 frames looped twice reads 11. The count stays after
        // the buffer is done because it was not marked as the end of the stream.
        EXPECT_EQ(voice->GetState().samplesPlayed, heard);
    }
}

TEST(Mixer, EndlessLoopKeepsTheBufferQueued)
{
    CMixer mixer;
    CSourceVoice* voice = LeftOnlyMono(mixer);
    const auto bytes = Pcm16({1000, 2000, 3000});
    // Marked as the end of the stream, which would set the played count back to 0 on completion;
    // an endless loop never completes, so the count keeps growing.
    SSourceBuffer buffer = Whole(bytes, true);
    buffer.loopLength = 3;
    buffer.loopCount = kLoopInfinite;
    int context = 0;
    buffer.context = &context;
    ASSERT_TRUE(voice->SubmitSourceBuffer(buffer));
    voice->Start();
    const SStereo out = Render(mixer, 3000);
    // 1000 passes over the three frames, so a frame lost or doubled at the loop seam would shift
    // all that follow.
    for (std::uint32_t i = 0; i < 3000; ++i)
        ASSERT_EQ(out.left[i], S16(1000 * static_cast<int>(i % 3 + 1))) << i;
    const SVoiceState state = voice->GetState();
    EXPECT_EQ(state.buffersQueued, 1u);
    EXPECT_EQ(state.samplesPlayed, 3000u);
    // The context comes back as the same pointer, so its address is what identifies a buffer.
    EXPECT_EQ(state.currentContext, &context);
}

TEST(Mixer, PlayedSamplesRunOnAcrossBuffersAndRestartAtEndOfStream)
{
    CMixer mixer;
    CSourceVoice* voice = LeftOnlyMono(mixer);
    const auto a = Pcm16({1, 2, 3, 4});
    const auto b = Pcm16({5, 6, 7});
    const auto c = Pcm16({8, 9});
    int contexts[3] = {};
    // Only the second buffer ends the stream, which separates the two behaviours: the count runs
    // on from the first into the second and restarts before the third.
    SSourceBuffer first = Whole(a), second = Whole(b, true), third = Whole(c);
    first.context = &contexts[0];
    second.context = &contexts[1];
    third.context = &contexts[2];
    ASSERT_TRUE(voice->SubmitSourceBuffer(first));
    ASSERT_TRUE(voice->SubmitSourceBuffer(second));
    ASSERT_TRUE(voice->SubmitSourceBuffer(third));
    EXPECT_EQ(voice->GetState().buffersQueued, 3u);
    voice->Start();

    // Four frames of the first buffer and one of the second. The first has left the queue, yet the
    // count reads 5, not 1.
    SStereo out = Render(mixer, 5);
    EXPECT_EQ(out.left, Scaled({1, 2, 3, 4, 5}));
    SVoiceState state = voice->GetState();
    EXPECT_EQ(state.buffersQueued, 2u);
    EXPECT_EQ(state.samplesPlayed, 5u);
    EXPECT_EQ(state.currentContext, &contexts[1]);

    out = Render(mixer, 2); // the end-of-stream buffer completes on its last frame
    EXPECT_EQ(out.left, Scaled({6, 7}));
    state = voice->GetState();
    EXPECT_EQ(state.buffersQueued, 1u);
    EXPECT_EQ(state.samplesPlayed, 0u);
    // The third buffer is already current although none of it has been played.
    EXPECT_EQ(state.currentContext, &contexts[2]);

    out = Render(mixer, 3);
    EXPECT_EQ(out.left, Scaled({8, 9, 0}));
    state = voice->GetState();
    EXPECT_EQ(state.buffersQueued, 0u);
    // The silent frame after the last sample is not counted as played.
    EXPECT_EQ(state.samplesPlayed, 2u);
    EXPECT_EQ(state.currentContext, nullptr);
}

// What the manager's EndStream does: stop, flush, an empty end-of-stream
// buffer, start. The voice is left running with nothing queued and its count at 0.
TEST(Mixer, EmptyEndOfStreamBufferCompletesAtOnce)
{
    CMixer mixer;
    CSourceVoice* voice = LeftOnlyMono(mixer);
    const auto a = Pcm16({10, 20, 30, 40});
    const auto b = Pcm16({50, 60});
    ASSERT_TRUE(voice->SubmitSourceBuffer(Whole(a)));
    ASSERT_TRUE(voice->SubmitSourceBuffer(Whole(a)));
    voice->Start();
    Render(mixer, 6);
    EXPECT_EQ(voice->GetState().samplesPlayed, 6u);

    // Stopping comes first because flushing a running voice would keep the buffer being played,
    // here the second one at frame 2. The empty marker then only has to reset the count, which
    // still stands at 6 from before.
    voice->Stop();
    voice->FlushSourceBuffers();
    SSourceBuffer marker;
    marker.endOfStream = true;
    ASSERT_TRUE(voice->SubmitSourceBuffer(marker));
    voice->Start();
    // Read without rendering in between: the marker must be done by the time Start returns, not at
    // the next mix.
    SVoiceState state = voice->GetState();
    EXPECT_EQ(state.buffersQueued, 0u);
    EXPECT_EQ(state.samplesPlayed, 0u);
    EXPECT_TRUE(voice->IsRunning());
    EXPECT_EQ(Render(mixer, 2).left, Scaled({0, 0}));

    // Queued behind a playing buffer, the marker completes when it is reached.
    ASSERT_TRUE(voice->SubmitSourceBuffer(Whole(b)));
    ASSERT_TRUE(voice->SubmitSourceBuffer(marker));
    ASSERT_TRUE(voice->SubmitSourceBuffer(Whole(b)));
    // The marker takes a place in the queue like any other buffer as long as sound is queued in
    // front of it.
    EXPECT_EQ(voice->GetState().buffersQueued, 3u);
    EXPECT_EQ(Render(mixer, 1).left, Scaled({50}));
    EXPECT_EQ(voice->GetState().samplesPlayed, 1u);
    EXPECT_EQ(Render(mixer, 1).left, Scaled({60}));
    // Playing the last frame of the first buffer also completes the marker behind it, so two
    // entries leave the queue in one step and the count drops from 2 to 0.
    state = voice->GetState();
    EXPECT_EQ(state.buffersQueued, 1u);
    EXPECT_EQ(state.samplesPlayed, 0u);
    EXPECT_EQ(Render(mixer, 3).left, Scaled({50, 60, 0}));
    EXPECT_EQ(voice->GetState().samplesPlayed, 2u);
}

TEST(Mixer, StopKeepsThePositionAndStartResumes)
{
    CMixer mixer;
    CSourceVoice* voice = LeftOnlyMono(mixer);
    const auto a = Pcm16({1, 2, 3, 4, 5});
    ASSERT_TRUE(voice->SubmitSourceBuffer(Whole(a)));
    EXPECT_EQ(Render(mixer, 2).left, Scaled({0, 0})); // not started yet
    voice->Start();
    EXPECT_EQ(Render(mixer, 2).left, Scaled({1, 2}));
    voice->Stop();
    // A stopped voice gives silence without using up frames; otherwise the 3 below would be lost.
    EXPECT_EQ(Render(mixer, 3).left, Scaled({0, 0, 0}));
    EXPECT_EQ(voice->GetState().samplesPlayed, 2u);
    EXPECT_EQ(voice->GetState().buffersQueued, 1u);
    voice->Start();
    EXPECT_EQ(Render(mixer, 4).left, Scaled({3, 4, 5, 0}));
}

TEST(Mixer, FlushKeepsOnlyTheBufferARunningVoicePlays)
{
    const auto a = Pcm16({1, 2, 3});
    const auto b = Pcm16({4, 5, 6});
    {
        SCOPED_TRACE("running");
        CMixer mixer;
        CSourceVoice* voice = LeftOnlyMono(mixer);
        // One buffer to be played, with two more behind it that the flush must drop.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(voice->SubmitSourceBuffer(Whole(i == 0 ? a : b)));
        voice->Start();
        EXPECT_EQ(Render(mixer, 1).left, Scaled({1}));
        voice->FlushSourceBuffers();
        EXPECT_EQ(voice->GetState().buffersQueued, 1u);
        // The current buffer is played to its end: 2 and 3 are heard, and none of the 4, 5, 6 from
        // the buffers behind it.
        EXPECT_EQ(Render(mixer, 4).left, Scaled({2, 3, 0, 0}));
        EXPECT_EQ(voice->GetState().buffersQueued, 0u);
    }
    {
        SCOPED_TRACE("stopped");
        CMixer mixer;
        CSourceVoice* voice = LeftOnlyMono(mixer);
        ASSERT_TRUE(voice->SubmitSourceBuffer(Whole(a)));
        ASSERT_TRUE(voice->SubmitSourceBuffer(Whole(b)));
        voice->Start();
        EXPECT_EQ(Render(mixer, 1).left, Scaled({1}));
        voice->Stop();
        // With the voice stopped, nothing counts as playing, so even the buffer already begun is
        // dropped together with its position.
        voice->FlushSourceBuffers();
        EXPECT_EQ(voice->GetState().buffersQueued, 0u);
        EXPECT_EQ(voice->GetState().currentContext, nullptr);
        voice->Start();
        EXPECT_EQ(Render(mixer, 2).left, Scaled({0, 0}));
        // A buffer queued afterwards plays from its own beginning.
        ASSERT_TRUE(voice->SubmitSourceBuffer(Whole(b)));
        EXPECT_EQ(Render(mixer, 2).left, Scaled({4, 5}));
    }
}

TEST(Mixer, RefusesBadBuffersAndAFullQueue)
{
    const auto bytes = Pcm16({1, 2, 3, 4, 5, 6, 7, 8});
    struct SCase {
        const char* name;
        SSourceBuffer buffer;
    };
    // Starts from a buffer that would be accepted, 8 mono frames in 16 bytes, and changes it, so
    // each case is refused for the change its name tells.
    auto with = [&](auto change) {
        SSourceBuffer buffer = Whole(bytes);
        change(buffer);
        return buffer;
    };
    // Ranges are checked against 8 frames: 4 + 5 = 9 is too far. 2 + 0xFFFFFFFF wraps round to 1
    // in 32 bits, so a plain 32-bit sum would let it pass. A loop over frames 0 to 2 ends where
    // play begins at 3, so play would never reach its end to jump back. 15 bytes are seven and a
    // half frames.
    const SCase cases[] = {
        {"play length 0 after frame 0", with([](SSourceBuffer& b) { b.playBegin = 1; })},
        {"play range past the end", with([](SSourceBuffer& b) { b.playBegin = 4, b.playLength = 5; })},
        {"play range wrapping 32 bits", with([](SSourceBuffer& b) { b.playBegin = 2, b.playLength = 0xFFFFFFFF; })},
        {"loop past the end", with([](SSourceBuffer& b) { b.loopBegin = 4, b.loopLength = 5, b.loopCount = 1; })},
        {"loop ending at play begin",
         with([](SSourceBuffer& b) { b.playBegin = 3, b.playLength = 2, b.loopLength = 3, b.loopCount = 1; })},
        {"empty loop", with([](SSourceBuffer& b) { b.loopBegin = 2, b.loopCount = kLoopInfinite; })},
        {"part of a frame", with([](SSourceBuffer& b) { b.audioBytes = 15; })},
        {"no samples", with([](SSourceBuffer& b) { b.audioData = nullptr; })},
        {"empty without end of stream", with([](SSourceBuffer& b) { b.audioBytes = 0; })},
        {"empty end of stream with a play region",
         with([](SSourceBuffer& b) { b.audioBytes = 0, b.endOfStream = true, b.playLength = 1; })},
    };
    CMixer mixer;
    CSourceVoice* voice = LeftOnlyMono(mixer);
    for (const SCase& c : cases)
        EXPECT_FALSE(voice->SubmitSourceBuffer(c.buffer)) << c.name;
    EXPECT_EQ(voice->GetState().buffersQueued, 0u);

    // Loop fields are not looked at without a loop count.
    EXPECT_TRUE(voice->SubmitSourceBuffer(with([](SSourceBuffer& b) { b.loopBegin = 100, b.loopLength = 7; })));
    // Starts at 1 because the buffer accepted just above already takes one place.
    for (std::uint32_t i = 1; i < kMaxQueuedBuffers; ++i)
        ASSERT_TRUE(voice->SubmitSourceBuffer(Whole(bytes)));
    EXPECT_FALSE(voice->SubmitSourceBuffer(Whole(bytes)));
    EXPECT_EQ(voice->GetState().buffersQueued, kMaxQueuedBuffers);
}

TEST(Mixer, ClampsTheFrequencyRatio)
{
    // Ratios are kept between 1/1024 and 2. NaN has no nearest limit and becomes 1; as it follows
    // a case that left 1/1024 on the same voice, the result also shows that the earlier value is
    // not simply kept.
    const struct {
        float asked;
        float kept;
    } cases[] = {
        {1.5f, 1.5f},
        {2.0f, 2.0f},
        {2.5f, 2.0f},
        {std::numeric_limits<float>::infinity(), 2.0f},
        {1.0f / 1024.0f, 1.0f / 1024.0f},
        {0.0f, 1.0f / 1024.0f},
        {-3.0f, 1.0f / 1024.0f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f},
    };
    CMixer mixer;
    CSourceVoice* voice = LeftOnlyMono(mixer);
    for (const auto& c : cases) {
        voice->SetFrequencyRatio(c.asked);
        EXPECT_EQ(voice->GetFrequencyRatio(), c.kept) << c.asked;
    }
}

// Source rate times ratio against 48 kHz, in one linear-interpolation step,
// also across the boundary into the next buffer.
TEST(Mixer, ResamplesByLinearInterpolation)
{
    // A step is rate * ratio / 48000 source frames. At 24000 Hz it is 0.5, so 0, 1000, 2000 give
    // 0, 500, 1000, 1500, 2000, and position 2.5, with no next frame to blend with, holds 2000
    // once more before silence. Across two buffers the midpoint of 1000 and 3000 is 2000. At a
    // step of 0.25 the last frame is held for four output frames.
    struct SCase {
        const char* name;
        std::uint32_t rate;
        float ratio;
        std::vector<std::vector<int>> buffers;
        std::vector<int> expected;
    };
    const SCase cases[] = {
        {"half rate", 24000, 1.0f, {{0, 1000, 2000}}, {0, 500, 1000, 1500, 2000, 2000, 0}},
        {"half rate across buffers", 24000, 1.0f, {{0, 1000}, {3000, 4000}}, {0, 500, 1000, 2000, 3000, 3500, 4000}},
        {"ratio 2", 48000, 2.0f, {{0, 100, 200, 300, 400, 500}}, {0, 200, 400, 0}},
        {"double rate", 96000, 1.0f, {{0, 100, 200, 300, 400, 500}}, {0, 200, 400, 0}},
        {"double rate at ratio 2: four frames a step", 96000, 2.0f, {{0, 1, 2, 3, 4, 5, 6, 7, 8}}, {0, 4, 8, 0}},
        {"quarter speed", 48000, 0.25f, {{0, 4000}}, {0, 1000, 2000, 3000, 4000, 4000, 4000, 4000, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMixer mixer;
        CSourceVoice* voice = LeftOnlyMono(mixer, c.rate);
        voice->SetFrequencyRatio(c.ratio);
        // All samples are gathered before the first submission, and storage lives until the
        // rendering is over, so the queued data neither moves nor disappears.
        std::vector<std::vector<std::uint8_t>> storage;
        for (const std::vector<int>& samples : c.buffers) {
            std::vector<std::uint8_t> bytes;
            for (int s : samples) {
                const auto pcm = Pcm16({s});
                bytes.insert(bytes.end(), pcm.begin(), pcm.end());
            }
            storage.push_back(bytes);
        }
        for (const auto& bytes : storage)
            ASSERT_TRUE(voice->SubmitSourceBuffer(Whole(bytes)));
        voice->Start();
        const SStereo out = Render(mixer, static_cast<std::uint32_t>(c.expected.size()));
        std::vector<float> expected;
        for (int s : c.expected)
            expected.push_back(S16(s));
        EXPECT_EQ(out.left, expected);
    }
}

TEST(Mixer, RoutesThroughTheOutputMatrix)
{
    CMixer mixer;
    CSourceVoice* stereo = mixer.CreateSourceVoice({2, 16, 48000});
    CSourceVoice* mono = mixer.CreateSourceVoice({1, 16, 48000});
    const float stereoLevels[4] = {0.5f, 0.25f, 0.125f, 1.0f}; // [destination * 2 + source]
    const float monoLevels[2] = {0.25f, 0.75f};
    ASSERT_TRUE(stereo->SetOutputMatrix(2, 2, stereoLevels));
    ASSERT_TRUE(mono->SetOutputMatrix(1, 2, monoLevels));
    // The source count must be the voice's own and the destination count the mixer's two. The
    // expected sums below use the earlier levels, so a refused call must not disturb them.
    EXPECT_FALSE(stereo->SetOutputMatrix(1, 2, monoLevels));
    EXPECT_FALSE(mono->SetOutputMatrix(1, 1, monoLevels));
    EXPECT_FALSE(mono->SetOutputMatrix(1, 2, nullptr));

    const auto s = Pcm16({8192, -16384});
    const auto m = Pcm16({4096});
    ASSERT_TRUE(stereo->SubmitSourceBuffer(Whole(s)));
    ASSERT_TRUE(mono->SubmitSourceBuffer(Whole(m)));
    stereo->Start();
    mono->Start();
    const SStereo out = Render(mixer, 1);
    // left = 0.5 l + 0.25 r + 0.25 mono, right = 0.125 l + r + 0.75 mono
    EXPECT_FLOAT_EQ(out.left[0], 0.5f * 0.25f + 0.25f * -0.5f + 0.25f * 0.125f);
    // In numbers, left is 0.125 - 0.125 + 0.03125 = 0.03125 and right is 0.03125 - 0.5 + 0.09375 =
    // -0.375, both far from clipping.
    EXPECT_FLOAT_EQ(out.right[0], 0.125f * 0.25f + -0.5f + 0.75f * 0.125f);
}

TEST(Mixer, VoiceAndMasterVolumesScaleAndTheSumIsClipped)
{
    CMixer mixer;
    CSourceVoice* a = LeftOnlyMono(mixer);
    CSourceVoice* b = LeftOnlyMono(mixer);
    // Six frames for six renders of one frame each: the first three are positive and the last
    // three negative, so adding or removing a Render call shifts the signs expected further down.
    const auto loud = Pcm16({24576, 24576, 24576, -24576, -24576, -24576}); // 0.75
    ASSERT_TRUE(a->SubmitSourceBuffer(Whole(loud)));
    ASSERT_TRUE(b->SubmitSourceBuffer(Whole(loud)));
    a->Start();
    b->Start();
    b->SetVolume(0.5f);
    EXPECT_EQ(Render(mixer, 1).left[0], 1.0f); // 1.125 clipped
    // The sum is 1.125 again, and half of it is 0.5625. Clipping before the master volume would
    // give 0.5, so this fixes the order: add, scale, then clip.
    mixer.SetMasterVolume(0.5f);
    EXPECT_EQ(Render(mixer, 1).left[0], 0.5625f);
    // Master volume may exceed 1: 0.75 * 4 = 3 is clipped to 1.
    mixer.SetMasterVolume(4.0f);
    b->SetVolume(0.0f);
    EXPECT_EQ(Render(mixer, 1).left[0], 1.0f);
    mixer.SetMasterVolume(std::numeric_limits<float>::quiet_NaN()); // taken as silence
    EXPECT_EQ(mixer.GetMasterVolume(), 0.0f);
    EXPECT_EQ(Render(mixer, 1).left[0], 0.0f);
    // A negative voice volume is not clamped to 0 but turns the wave over. The silent render
    // before this used up a frame too, so the next one is the fifth.
    mixer.SetMasterVolume(2.0f);
    a->SetVolume(-1.0f);
    EXPECT_EQ(Render(mixer, 1).left[0], 1.0f); // -0.75 inverted, times 2, clipped
    a->SetVolume(1.0f);
    EXPECT_EQ(Render(mixer, 1).left[0], -1.0f);
}

TEST(Mixer, OnePoleLowPassFromTheFrequencyParameter)
{
    const auto step = Pcm16({16384, 16384, 16384, 16384, 16384, 16384});
    struct SCase {
        const char* name;
        float frequency;
        float oneOverQ;
        // The expected filter is y += a * (x - y). A true coefficient of 0 would hold the output
        // at 0 for ever, so the value is free to mean that the input passes unchanged.
        double a; // 0 bypasses
    };
    // f = 2 sin(pi / 8) puts the cutoff at 6 kHz: a = 1 - exp(-pi / 4).
    const float f6k = static_cast<float>(2.0 * std::sin(M_PI / 8.0));
    // With f / 2 = sin(pi / 8), twice the arcsine gives back pi / 4 and a is about 0.544, so a
    // step to 0.5 comes out as 0.272, then 0.396, and so on. 2 sin(pi / 6) is 1 on paper but can
    // land slightly off in float, and that result must bypass the filter as well.
    const SCase cases[] = {
        {"6 kHz", f6k, 1.0f, 1.0 - std::exp(-2.0 * std::asin(f6k / 2.0))},
        {"6 kHz, 1/Q has no effect", f6k, 0.2f, 1.0 - std::exp(-2.0 * std::asin(f6k / 2.0))},
        {"low", 0.05f, 1.0f, 1.0 - std::exp(-2.0 * std::asin(0.025))},
        {"1 bypasses", 1.0f, 1.0f, 0.0},
        {"2 sin(pi / 6) in float bypasses", 2.0f * std::sin(3.14159265f / 6.0f), 1.0f, 0.0},
        {"above 1 bypasses", 1.5f, 1.0f, 0.0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMixer mixer;
        CSourceVoice* voice = LeftOnlyMono(mixer);
        voice->SetLowPass(c.frequency, c.oneOverQ);
        ASSERT_TRUE(voice->SubmitSourceBuffer(Whole(step)));
        voice->Start();
        const SStereo out = Render(mixer, 6);
        // The filter begins from silence, so even the first frame is already smoothed.
        double y = 0.0;
        for (int i = 0; i < 6; ++i) {
            y = c.a == 0.0 ? 0.5 : y + c.a * (0.5 - y);
            EXPECT_NEAR(out.left[i], y, 1e-6) << "frame " << i;
        }
    }
}

// Bad levels from a caller must not reach the output as NaN or infinity.
TEST(Mixer, NonFiniteLevelsAreSilenced)
{
    CMixer mixer;
    CSourceVoice* voice = LeftOnlyMono(mixer);
    const auto bytes = Pcm16({16384, 16384});
    ASSERT_TRUE(voice->SubmitSourceBuffer(Whole(bytes)));
    voice->Start();
    voice->SetVolume(std::numeric_limits<float>::infinity());
    const float levels[2] = {std::numeric_limits<float>::quiet_NaN(), 1.0f};
    // Accepted although one level is NaN. The right level is a sound 1, so silence there comes
    // from the infinite volume alone, while left has both faults.
    ASSERT_TRUE(voice->SetOutputMatrix(1, 2, levels));
    const SStereo out = Render(mixer, 1);
    EXPECT_EQ(out.left[0], 0.0f);
    EXPECT_EQ(out.right[0], 0.0f);
    voice->SetVolume(1.0f);
    // With a finite volume the right side is heard at once, so the bad values left nothing behind
    // in the voice.
    EXPECT_EQ(Render(mixer, 1).right[0], 0.5f);
}

// A sound effect placed by the calculator and a music stream that is ended
// and restarted, driven as the audio manager drives its voices.
TEST(Mixer, ScriptedVoiceSequenceRendersTheExpectedSamples)
{
    CMixer mixer;
    mixer.SetMasterVolume(0.5f);

    // The effect: acquired silent at ratio 1, submitted from frame 1 as one
    // end-of-stream buffer and started, then placed to the right at half its radius.
    CSourceVoice* effect = mixer.CreateSourceVoice({1, 16, 48000});
    ASSERT_NE(effect, nullptr);
    effect->SetVolume(0.0f);
    effect->SetFrequencyRatio(1.0f);
    const auto effectBytes = Pcm16({4000, 8000, 12000, 16000});
    SSourceBuffer shot = Whole(effectBytes, true);
    // Skips the 4000 at frame 0; the frames heard are 8000, 12000 and 16000.
    shot.playBegin = 1;
    shot.playLength = 3;
    ASSERT_TRUE(effect->SubmitSourceBuffer(shot));
    effect->Start();
    SPositionalEmitter emitter;
    // 10 of 20 units along the first axis: half the radius gives half the gain, and the whole
    // sound goes to the right speaker.
    emitter.position[0] = 10.0f;
    emitter.radius = 20.0f;
    const SPositionalResult placed = CalculatePositional(emitter);
    ASSERT_TRUE(effect->SetOutputMatrix(1, 2, placed.coefficients));
    // Maps the calculator's 0 to 1 filter value to the parameter that SetLowPass takes; 1 gives 2
    // sin(pi / 6) = 1, which bypasses the filter.
    const float frequency = 2.0f * std::sin(3.14159265f / 6.0f * placed.lowPassDirect);
    effect->SetLowPass(frequency, 1.0f);
    // The samples expected below advance by one source frame each, so the Doppler factor has to
    // come out as 1 here.
    effect->SetFrequencyRatio(1.0f * placed.dopplerFactor);
    // Raised last: the voice has been running since Start, and volume 0 would keep it silent if a
    // render came before the matrix, filter and ratio were in place.
    effect->SetVolume(1.0f);

    // The music: two stream buffers queued, then started at half volume.
    CSourceVoice* music = mixer.CreateSourceVoice({2, 16, 48000});
    ASSERT_NE(music, nullptr);
    const auto first = Pcm16({1000, -1000, 2000, -2000});
    const auto second = Pcm16({3000, -3000, 4000, -4000});
    ASSERT_TRUE(music->SubmitSourceBuffer(Whole(first)));
    ASSERT_TRUE(music->SubmitSourceBuffer(Whole(second)));
    music->SetVolume(0.5f);
    music->Start();

    const SStereo played = Render(mixer, 3);
    // Undoes the sine, which leaves 1 - exp(-pi / 3 * lowPassDirect). This matches the mixer only
    // while the frequency stays below the bypass at 1.
    const double a = 1.0 - std::exp(-2.0 * std::asin(frequency / 2.0));
    const float rightGain = 0.5f; // half the radius on the linear curve, panned hard right
    double y = 0.0;
    const int effectFrames[] = {8000, 12000, 16000};
    const int musicFrames[] = {1000, 2000, 3000};
    for (int i = 0; i < 3; ++i) {
        y += a * (S16(effectFrames[i]) - y);
        // Left carries the music alone, at master 0.5 times voice 0.5. Right has the negated music
        // plus the filtered effect, which is scaled by its panning gain and the same master
        // volume.
        EXPECT_NEAR(played.left[i], 0.5 * (0.5 * S16(musicFrames[i])), 1e-6) << i;
        EXPECT_NEAR(played.right[i], 0.5 * (0.5 * S16(-musicFrames[i]) + rightGain * y), 1e-6) << i;
    }
    EXPECT_EQ(effect->GetState().buffersQueued, 0u);
    EXPECT_EQ(effect->GetState().samplesPlayed, 0u); // its end-of-stream buffer completed
    EXPECT_EQ(music->GetState().buffersQueued, 1u);
    // Two frames from the first buffer and one from the second; neither ends the stream, so the
    // count runs across both.
    EXPECT_EQ(music->GetState().samplesPlayed, 3u);

    // The stream ends (and its clock restarts), then a new buffer comes.
    music->Stop();
    // The second buffer still has its 4000 frame left; as the voice is stopped, that goes too and
    // cannot sound in the silent render below.
    music->FlushSourceBuffers();
    SSourceBuffer marker;
    marker.endOfStream = true;
    ASSERT_TRUE(music->SubmitSourceBuffer(marker));
    music->Start();
    EXPECT_EQ(music->GetState().samplesPlayed, 0u);
    const SStereo silent = Render(mixer, 2);
    EXPECT_EQ(silent.left, (std::vector<float>{0, 0}));
    EXPECT_EQ(silent.right, (std::vector<float>{0, 0}));
    ASSERT_TRUE(music->SubmitSourceBuffer(Whole(second)));
    const SStereo resumed = Render(mixer, 2);
    // 0.25 is master 0.5 times voice 0.5: both volumes outlast the stop, flush and restart. The
    // resubmitted buffer plays from its first frame, not from where it was dropped.
    EXPECT_EQ(resumed.left, (std::vector<float>{0.25f * S16(3000), 0.25f * S16(4000)}));
    EXPECT_EQ(resumed.right, (std::vector<float>{0.25f * S16(-3000), 0.25f * S16(-4000)}));
    EXPECT_EQ(music->GetState().samplesPlayed, 2u);
    mixer.DestroyVoice(effect);
    mixer.DestroyVoice(music);
}

} // namespace
