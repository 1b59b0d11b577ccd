/*
 * Drives an audio manager that has no output device and checks its voice slots, volume faders,
 * buffer playback and 3D placement. A typical test takes a slot, gives it a buffer, renders a
 * chosen number of frames and reads the result back from the manager or the mixer voice. Rendering
 * moves the play positions, while Update moves the faders and turns a drained slot's state to
 * stopped, so a check that a slot has run dry needs an Update after the render. State 0 is playing
 * and 1 is stopped, and a refused request returns slot -1.
 */
#include "tests/audio/AudioTestUtil.h"

#include "audio/SoundBuffer.h"
#include "core/math/MathUtils.h"
#include "core/math/Vector3.h"
#include "platform/audio/Positional.h"
#include "tests/support/NullDbgDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

namespace {

using AudioTest::COfflineAudioTest;
using AudioTest::CRecordingUser;
using Audio::CSoundBuffer;

// GoogleTest builds a new fixture object for each test, so a test body can leave voices held
// without cleaning up for the next one.
class AudioManager : public COfflineAudioTest {
protected:
    // A buffer of its own memory at the device rate, so that one output
    // frame plays one source frame.
    std::unique_ptr<CSoundBuffer> MakeBuffer(std::int32_t frames, std::int32_t format = SOUND_FORMAT_MONO16)
    {
        auto buffer = std::make_unique<CSoundBuffer>(&manager);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and would not
        // compile in a function that returns one.
        EXPECT_TRUE(buffer->Create(format, frames, 48000, nullptr, 0));
        // The cast keeps the low byte, so the pattern repeats after 256 bytes: byte 37 holds 259 -
        // 256 = 3.
        for (std::uint32_t i = 0; i < buffer->GetSize(); ++i)
            buffer->GetMutableData()[i] = static_cast<std::uint8_t>(i * 7);
        return buffer;
    }
    // The slot index is handed back unchecked; a caller that may be refused has to rule out -1
    // before it looks up the voice.
    std::int32_t Acquire(std::uint32_t priority, CRecordingUser* user = nullptr,
                         std::int32_t format = SOUND_FORMAT_MONO16)
    {
        return manager.AcquireVoice(user, priority, format, 48000, false);
    }
};

TEST_F(AudioManager, InitStartsEverySlotFreeAndTheContextAndManagers)
{
    EXPECT_TRUE(manager.IsOk());
    EXPECT_EQ(manager.GetVoicesInUse(), 0u);
    // A free slot has priority 0, reads as stopped and owns no voice; its index equals its place
    // in the table.
    for (std::int32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(manager.GetSlot(i).index, i);
        EXPECT_EQ(manager.GetSlot(i).priority, 0u);
        EXPECT_EQ(manager.GetSlot(i).state, 1);
        EXPECT_EQ(manager.GetSlot(i).voice, nullptr);
    }
    EXPECT_NE(manager.GetSoundFXManager(), nullptr);
    EXPECT_NE(manager.GetSoundOGGManager(), nullptr);
    EXPECT_NE(manager.GetSoundBankManager(), nullptr);
    EXPECT_NE(manager.GetAudioContext(), nullptr);
    EXPECT_EQ(manager.GetOutput(), nullptr); // offline
    EXPECT_EQ(manager.GetOutputChannelCount(), 2u);
}

// Every slot is held at priority 5 except the ones the case lowers; the
// request takes the first of the lowest strictly below its priority.
TEST_F(AudioManager, FullTableEvictsTheFirstLowestPriorityBelowTheRequest)
{
    // In the first case slots 10 and 40 tie at priority 2, and 10 wins by its lower index although
    // it is listed second. An expected slot of -1 means that the newcomer is refused.
    const struct {
        const char* name;
        std::vector<std::pair<int, std::uint32_t>> lowered; // slot, priority
        std::uint32_t request;
        std::int32_t expected;
    } cases[] = {
        {"first of two lowest", {{40, 2}, {10, 2}, {20, 3}}, 31, 10},
        {"lowest wins over first", {{3, 4}, {50, 1}}, 31, 50},
        {"all at the request's priority", {}, 5, -1},
        {"lowest equal to the request", {{7, 4}}, 4, -1},
        {"priority 1 when all hold 1 or more", {{9, 1}}, 1, -1},
        {"just above", {{33, 4}}, 5, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Eviction changes the table, so each case fills a manager of its own.
        CAudioManager local(CAudioManager::EOutput::Offline);
        ASSERT_TRUE(local.Init(volumes));
        // Sized in full before the first acquire: the manager is handed pointers to the elements,
        // and a vector that grew later would move them.
        std::vector<CRecordingUser> users(64, CRecordingUser(&local));
        for (int i = 0; i < 64; ++i) {
            std::uint32_t priority = 5;
            for (const auto& [slot, lowered] : c.lowered)
                if (slot == i)
                    priority = lowered;
            // While slots are free the first free one is taken whatever the priority, so user i
            // ends up in slot i. The checks below rely on that pairing.
            ASSERT_EQ(local.AcquireVoice(&users[i], priority, SOUND_FORMAT_MONO16, 48000, false), i);
        }
        EXPECT_EQ(local.GetVoicesInUse(), 64u);
        CRecordingUser newcomer(&local);
        // Format and rate differ from those of the 64 holders, so the slot fields checked at the
        // end can only have come from the newcomer.
        const std::int32_t slot = local.AcquireVoice(&newcomer, c.request, SOUND_FORMAT_MONO8, 22050, false);
        EXPECT_EQ(slot, c.expected);
        // An eviction swaps one holder for another and a refusal changes nothing, so the count is
        // 64 either way.
        EXPECT_EQ(local.GetVoicesInUse(), 64u);
        for (int i = 0; i < 64; ++i) {
            // With -1 expected no index matches, and all 64 users must have heard nothing.
            if (i == c.expected) {
                // Told before its voice went, and exactly once.
                ASSERT_EQ(users[i].lost.size(), 1u);
                EXPECT_EQ(users[i].lost[0].slot, i);
                EXPECT_TRUE(users[i].lost[0].voiceStillThere);
            } else {
                EXPECT_TRUE(users[i].lost.empty()) << "slot " << i;
            }
        }
        if (slot >= 0) {
            EXPECT_EQ(local.GetSlot(slot).user, &newcomer);
            EXPECT_EQ(local.GetSlot(slot).priority, c.request);
            EXPECT_EQ(local.GetSlot(slot).format, SOUND_FORMAT_MONO8);
            EXPECT_EQ(local.GetSlot(slot).sampleRate, 22050);
        }
    }
}

TEST_F(AudioManager, AcquiredVoiceStartsSilentAtRatioOneAndReleaseFreesTheSlot)
{
    CRecordingUser user;
    const std::int32_t slot = manager.AcquireVoice(&user, 7, SOUND_FORMAT_MONO16, 22050, true);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(manager.GetVoicesInUse(), 1u);
    // The voice makes no sound until a volume is applied to it, for instance by Update3D.
    EXPECT_EQ(Voice(slot)->GetVolume(), 0.0f);
    EXPECT_EQ(Voice(slot)->GetFrequencyRatio(), 1.0f);
    EXPECT_TRUE(manager.GetSlot(slot).music);
    // A second voice stays held through the release below, so the counts show that just one slot
    // was given up.
    EXPECT_EQ(manager.AcquireVoice(&user, 7, SOUND_FORMAT_MONO16, 22050, false), 1);
    manager.ReleaseVoice(slot);
    EXPECT_EQ(manager.GetVoicesInUse(), 1u);
    EXPECT_EQ(manager.GetSlot(slot).voice, nullptr);
    EXPECT_EQ(manager.GetSlot(slot).user, nullptr);
    EXPECT_EQ(manager.GetSlot(slot).priority, 0u);
    // The mixer's count drops too: releasing removes the voice itself and does not merely stop it.
    EXPECT_EQ(manager.GetMixer()->GetVoiceCount(), 1u);
    // The freed slot is the first free one again; a second release of it changes nothing.
    manager.ReleaseVoice(slot);
    EXPECT_EQ(manager.GetVoicesInUse(), 1u);
    // Slot 1 is still held, and slot 0 is preferred to the untouched slot 2.
    EXPECT_EQ(manager.AcquireVoice(&user, 7, SOUND_FORMAT_MONO16, 22050, false), slot);
}

TEST_F(AudioManager, RefusedRequestsLeaveNoSlotTaken)
{
    CRecordingUser user;
    // Priority 0 marks a free slot, and a rate the mixer cannot play gets no voice.
    EXPECT_EQ(manager.AcquireVoice(&user, 0, SOUND_FORMAT_MONO16, 22050, false), -1);
    EXPECT_EQ(manager.AcquireVoice(&user, 3, SOUND_FORMAT_MONO16, 10, false), -1);
    // The second request had a valid priority and failed on the voice. Had its priority 3 stayed
    // in the slot, the slot would look taken with no voice in it.
    EXPECT_EQ(manager.GetVoicesInUse(), 0u);
    EXPECT_EQ(manager.GetSlot(0).priority, 0u);
    EXPECT_EQ(manager.GetMixer()->GetVoiceCount(), 0u);
}

TEST_F(AudioManager, VoiceLayoutFollowsTheFormatCode)
{
    // Codes 1 to 4 run through mono and stereo at 8 and 16 bits; the codes outside that range, 5
    // and 0, fall back to one channel of 8 bits.
    const struct {
        std::int32_t format;
        std::uint32_t channels, bits;
    } cases[] = {{1, 1, 8}, {2, 1, 16}, {3, 2, 8}, {4, 2, 16}, {5, 1, 8}, {0, 1, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::int32_t slot = Acquire(3, nullptr, c.format);
        // Fatal, since the lines below look up the voice by this index.
        ASSERT_GE(slot, 0);
        EXPECT_EQ(Voice(slot)->GetFormat().channels, c.channels);
        EXPECT_EQ(Voice(slot)->GetFormat().bitsPerSample, c.bits);
        manager.ReleaseVoice(slot);
    }
}

TEST_F(AudioManager, VolumeFactorsMultiplyTheCategoriesFaders)
{
    // These have to match the volumes the fixture's manager starts with.
    const float sound = 0.8f, music = 0.5f, video = 0.7f;
    // The categories are bits: 3 is sound and music, 0.8 * 0.5 = 0.4, and 7 adds video for 0.28.
    // No bits, or a bit without a fader such as 8, leaves the factor at 1.
    const struct {
        std::uint32_t categories;
        float expected;
    } cases[] = {{0, 1.0f}, {1, sound}, {2, music}, {4, video}, {3, sound * music}, {7, sound * music * video}, {8, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(manager.GetVolumeFactor(c.categories), c.expected) << c.categories;

    // The music category also carries the music-fade fader (level 1); a fade
    // of the music fader's level shows, a new value leaves the level alone.
    manager.FadeVolumes(VOLUME_CATEGORY_MUSIC, 0.0f, 1.0f);
    // A quarter of the one-second fade from 1 to 0 leaves the level at 0.75. With the value then
    // set to 0.2, the factor becomes 0.2 * 0.75 = 0.15.
    manager.Update(0.25f);
    EXPECT_FLOAT_EQ(manager.GetMusicFader().GetLevel(), 0.75f);
    manager.SetMusicVolume(0.2f);
    EXPECT_FLOAT_EQ(manager.GetMusicVolume(), 0.2f);
    EXPECT_FLOAT_EQ(manager.GetMusicFader().GetLevel(), 0.75f);
    EXPECT_FLOAT_EQ(manager.GetVolumeFactor(2), 0.2f * 0.75f);
    EXPECT_FLOAT_EQ(manager.GetMusicFadeFader().GetValue(), 1.0f);
}

TEST_F(AudioManager, SoundFadesInOverAThirdOfASecondAtStartUp)
{
    EXPECT_FLOAT_EQ(manager.GetMasterVolume(), 0.9f);
    // The mixer starts at 0 although the master value is already 0.9, because the fader's level
    // multiplies it and starts at 0.
    EXPECT_EQ(manager.GetMixer()->GetMasterVolume(), 0.0f);
    EXPECT_EQ(manager.GetMasterFader().GetLevel(), 0.0f);
    // Half the level after 0.15 s puts the whole ramp at 0.3 s. The mixer then gets 0.9 * 0.5 =
    // 0.45.
    manager.Update(0.15f);
    EXPECT_NEAR(manager.GetMasterFader().GetLevel(), 0.5f, 1e-5f);
    EXPECT_NEAR(manager.GetMixer()->GetMasterVolume(), 0.45f, 1e-5f);
    // The total of 0.35 s overshoots the ramp, and the level stops at exactly 1.
    manager.Update(0.2f);
    EXPECT_EQ(manager.GetMasterFader().GetLevel(), 1.0f);
    EXPECT_FLOAT_EQ(manager.GetMixer()->GetMasterVolume(), 0.9f);
}

TEST_F(AudioManager, SubmittedBufferPlaysFromItsStartFrameAndStopsTheSlotWhenDone)
{
    auto buffer = MakeBuffer(100);
    const std::int32_t slot = Acquire(3);
    manager.SetVoiceState(slot, 0);
    // Starting at frame 40 of 100 leaves 60 frames to play.
    manager.SubmitBuffer(slot, buffer.get(), 40, false);
    EXPECT_TRUE(Voice(slot)->IsRunning());
    EXPECT_EQ(manager.GetBuffersQueued(slot), 1u);
    Render(30);
    EXPECT_EQ(manager.GetSamplesPlayed(slot), 30u);
    EXPECT_EQ(manager.GetPlayPosition(slot), 30u); // counted from the voice's start, not the start frame
    manager.Update(0.01f);
    EXPECT_EQ(manager.GetVoiceState(slot), 0);
    // Together with the first 30 this asks for 70 frames, 10 more than there are, so the buffer
    // drains and leaves the queue.
    Render(40);
    EXPECT_EQ(manager.GetBuffersQueued(slot), 0u);
    EXPECT_EQ(manager.GetPlayPosition(slot), 0u);
    // Update is what notices the empty queue and changes the slot's state.
    manager.Update(0.01f);
    EXPECT_EQ(manager.GetVoiceState(slot), 1);
}

TEST_F(AudioManager, LoopingBufferWrapsItsPlayPosition)
{
    auto buffer = MakeBuffer(100);
    const std::int32_t slot = Acquire(3);
    // No SetVoiceState call comes first: submitting a buffer starts the voice by itself, unlike
    // queueing a stream buffer.
    manager.SubmitBuffer(slot, buffer.get(), 0, true);
    Render(250);
    EXPECT_EQ(manager.GetSamplesPlayed(slot), 250u);
    // The samples played keep counting through the loops, while the position wraps: 250 is two
    // full passes and 50 frames. A looping buffer never leaves the queue here.
    EXPECT_EQ(manager.GetPlayPosition(slot), 50u);
    EXPECT_EQ(manager.GetBuffersQueued(slot), 1u);
}

// A start at or past the sample count: looping wraps it into the buffer,
// otherwise nothing is queued and the slot reads stopped at the next update.
TEST_F(AudioManager, StartFrameAtOrPastTheEnd)
{
    // A looping start is taken modulo the 100 frames: 130 becomes 30 and leaves 70 until frame 0,
    // and 250 becomes 50 and leaves 50.
    const struct {
        std::int32_t startFrame;
        bool loop;
        std::uint32_t queued;
        std::uint32_t framesToLoopBack; // frames rendered before the buffer's frame 0 plays again
    } cases[] = {{100, true, 1, 100}, {130, true, 1, 70}, {250, true, 1, 50}, {100, false, 0, 0}, {180, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.startFrame << " loop " << c.loop);
        auto buffer = MakeBuffer(100);
        const std::int32_t slot = Acquire(3);
        // Set to playing first, so that the refused starts show a real change to stopped at the
        // update.
        manager.SetVoiceState(slot, 0);
        manager.SubmitBuffer(slot, buffer.get(), c.startFrame, c.loop);
        EXPECT_EQ(manager.GetBuffersQueued(slot), c.queued);
        manager.Update(0.01f);
        EXPECT_EQ(manager.GetVoiceState(slot), c.loop ? 0 : 1);
        if (c.loop) {
            Render(c.framesToLoopBack);
            EXPECT_EQ(manager.GetBuffersQueued(slot), 1u);
            EXPECT_EQ(manager.GetSamplesPlayed(slot), c.framesToLoopBack);
        }
        // Released while the buffer still exists, since a looping one is still queued on the voice
        // at this point.
        manager.ReleaseVoice(slot);
    }
}

TEST_F(AudioManager, EndStreamLeavesTheVoiceRunningWithNothingQueued)
{
    auto a = MakeBuffer(64, SOUND_FORMAT_STEREO16);
    auto b = MakeBuffer(64, SOUND_FORMAT_STEREO16);
    const std::int32_t slot = manager.AcquireVoice(nullptr, 31, SOUND_FORMAT_STEREO16, 48000, true);
    manager.QueueStreamBuffer(slot, a.get());
    manager.QueueStreamBuffer(slot, b.get());
    EXPECT_FALSE(Voice(slot)->IsRunning()); // queueing does not start
    EXPECT_EQ(manager.GetBuffersQueued(slot), 2u);
    manager.SetVoiceState(slot, 0);
    // The first buffer's 64 frames are used up and 16 of the second are played, so one buffer
    // remains queued.
    Render(80);
    EXPECT_EQ(manager.GetBuffersQueued(slot), 1u);
    // Drops the partly played buffer and sets the sample count back to 0, yet does not stop the
    // voice. Rendering on an empty queue adds nothing to the count, and the next Update marks the
    // slot stopped.
    manager.EndStream(slot);
    EXPECT_TRUE(Voice(slot)->IsRunning());
    EXPECT_EQ(manager.GetBuffersQueued(slot), 0u);
    EXPECT_EQ(manager.GetSamplesPlayed(slot), 0u);
    Render(32);
    EXPECT_EQ(manager.GetSamplesPlayed(slot), 0u);
    manager.Update(0.01f);
    EXPECT_EQ(manager.GetVoiceState(slot), 1);
}

TEST_F(AudioManager, SetVoiceStateStartsAndStopsOnlyOnAChange)
{
    auto buffer = MakeBuffer(1000);
    const std::int32_t slot = Acquire(3);
    manager.QueueStreamBuffer(slot, buffer.get());
    // Acquiring and queueing leave the slot's state at stopped, so this counts as a change and
    // starts the voice.
    manager.SetVoiceState(slot, 0);
    EXPECT_TRUE(Voice(slot)->IsRunning());
    Render(10);
    manager.SetVoiceState(slot, 1);
    EXPECT_FALSE(Voice(slot)->IsRunning());
    EXPECT_EQ(manager.GetVoiceState(slot), 1);
    Render(10);
    EXPECT_EQ(manager.GetSamplesPlayed(slot), 10u); // stopped keeps its place
    // The stored state says stopped already: stopping again does nothing,
    // even when the voice was started behind the manager's back.
    Voice(slot)->Start();
    manager.SetVoiceState(slot, 1);
    EXPECT_TRUE(Voice(slot)->IsRunning());
    // Indexes just outside the table, -1 and 64, read as a stopped slot with nothing queued.
    EXPECT_EQ(manager.GetVoiceState(-1), 1);
    EXPECT_EQ(manager.GetBuffersQueued(64), 0u);
}

TEST_F(AudioManager, Update3DPlacesMonoVoicesAndScalesEveryVoice)
{
    const std::int32_t mono = Acquire(3, nullptr, SOUND_FORMAT_MONO16);
    const std::int32_t stereo = Acquire(3, nullptr, SOUND_FORMAT_STEREO16);
    float stereoMatrix[4];
    // Kept to show later that Update3D leaves a stereo voice's matrix as it was.
    Voice(stereo)->GetOutputMatrix(stereoMatrix);
    const CVector3 position(3.0f, 0.0f, 4.0f); // 5 units away, to the right
    const CVector3 velocity(1.0f, 0.0f, 0.0f);
    for (std::uint32_t curve = 0; curve < CAudioManager::kAttenuationCurveCount; ++curve) {
        SCOPED_TRACE(manager.GetAttenuationCurveName());
        manager.Update3D(mono, position, velocity, 10.0f, 0.5f, 1.25f, VOLUME_CATEGORY_SOUND);
        // The expectation is worked out from position, radius and curve. The velocity passed to
        // Update3D is not set here, so the pitch must come out the same without it.
        Platform::Audio::SPositionalEmitter emitter;
        emitter.position[0] = 3.0f;
        emitter.position[2] = 4.0f;
        emitter.radius = 10.0f;
        emitter.curve = manager.GetAttenuationCurve().points;
        emitter.curvePointCount = manager.GetAttenuationCurve().pointCount;
        const Platform::Audio::SPositionalResult expected = Platform::Audio::CalculatePositional(emitter);
        float matrix[4];
        Voice(mono)->GetOutputMatrix(matrix);
        // The two gains of a mono voice sit at entries 0 and 2 of the four. Entry 2 is the right
        // side, which must be louder for this position.
        EXPECT_FLOAT_EQ(matrix[0], expected.coefficients[0]);
        EXPECT_FLOAT_EQ(matrix[2], expected.coefficients[1]);
        EXPECT_GT(matrix[2], matrix[0]);
        // Turns the direct low-pass value into a filter coefficient: 1 gives 2 * sin(30 degrees) =
        // 1, the same value the unfiltered stereo voice reports below.
        EXPECT_FLOAT_EQ(Voice(mono)->GetLowPassFrequency(), 2.0f * std::sin(PI / 6.0f * expected.lowPassDirect));
        EXPECT_FLOAT_EQ(Voice(mono)->GetFrequencyRatio(), 1.25f * expected.dopplerFactor);
        EXPECT_FLOAT_EQ(Voice(mono)->GetVolume(), 0.5f * 0.8f);
        manager.CycleAttenuationCurve();
    }
    // One step per curve has brought the selection round to the first again.
    EXPECT_EQ(manager.GetAttenuationCurveIndex(), 0u);

    // Two channels play unplaced: only the pitch and the volume change.
    manager.Update3D(stereo, position, velocity, 10.0f, 0.5f, 1.5f, VOLUME_CATEGORY_MUSIC | VOLUME_CATEGORY_VIDEO);
    float matrix[4];
    Voice(stereo)->GetOutputMatrix(matrix);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(matrix[i], stereoMatrix[i]);
    EXPECT_EQ(Voice(stereo)->GetLowPassFrequency(), 1.0f);
    EXPECT_FLOAT_EQ(Voice(stereo)->GetFrequencyRatio(), 1.5f);
    // The volume of 0.5 times music 0.5 and video 0.7 gives 0.175.
    EXPECT_FLOAT_EQ(Voice(stereo)->GetVolume(), 0.5f * 0.5f * 0.7f);

    // The pitch is clamped to what a voice plays.
    const struct {
        // The range is 1/1024 to 2, so zero and negative pitches end at the smallest ratio.
        float pitch, ratio;
    } pitches[] = {{3.0f, 2.0f}, {2.0f, 2.0f}, {0.0f, 1.0f / 1024.0f}, {-1.0f, 1.0f / 1024.0f}};
    for (const auto& p : pitches) {
        manager.Update3D(stereo, position, velocity, 10.0f, 1.0f, p.pitch, 0);
        EXPECT_FLOAT_EQ(Voice(stereo)->GetFrequencyRatio(), p.ratio) << p.pitch;
    }
}

// Keeps the height and finished text of each call for comparison, and counts lines without looking
// at their ends.
class CTextRecorder : public TestSupport::CNullDbgDraw {
public:
    void DrawText(const CVector2& position, float scale, const CColor& color, int, const char* format, ...) override
    {
        va_list arguments;
        va_start(arguments, format);
        // Formatted at once, because the argument list is valid only during this call and may not
        // be read again after use.
        texts.push_back({position.y, TestSupport::FormatDbgText(format, arguments)});
        va_end(arguments);
        EXPECT_EQ(position.x, 100.0f);
        EXPECT_EQ(scale, 1.0f);
        EXPECT_EQ(color.g, 1.0f);
        EXPECT_EQ(color.r, 0.0f);
    }
    void DrawLine2D(const CVector2&, const CVector2&, const CColor&) override { ++lines; }
    std::vector<std::pair<float, std::string>> texts;
    int lines = 0;
};

TEST_F(AudioManager, DebugInfoIsDrawnOnlyWhileSwitchedOn)
{
    CTextRecorder drawer;
    // Run first with drawing off: the recorder must stay empty, so what it holds later comes from
    // the second call alone.
    manager.PrintDebugInfo(drawer);
    EXPECT_TRUE(drawer.texts.empty());
    EXPECT_EQ(drawer.lines, 0);

    manager.SetDebugDraw(true);
    Acquire(3);
    manager.CycleAttenuationCurve();
    manager.PrintDebugInfo(drawer);
    // Lines are 16 apart, from 250 down to 330. No Update has run, so the master level in brackets
    // is still 0 while the others are 1. The curve name is that of the second curve, after one
    // step.
    const std::vector<std::pair<float, std::string>> expected = {
        {250.0f, "Master Volume: 0.900 (0.000)"}, {266.0f, "Music  Volume: 0.500 (1.000)"},
        {282.0f, "Sound  Volume: 0.800 (1.000)"}, {298.0f, "Video  Volume: 0.700 (1.000)"},
        {314.0f, "Attenuation curve: Soft quadratic attenuation"}, {330.0f, "Voices: 1 / 64"}};
    EXPECT_EQ(drawer.texts, expected);
    EXPECT_EQ(drawer.lines, 2 + 11); // two axes and the curve's 11 segments
}

} // namespace
