/*
 * Plays small test films through the decoder and the player and checks what passes between them:
 * events from the decoder, commands from the player, frame textures and sound. The tests move time
 * themselves in given steps, so frame counts and clock values can be stated exactly or within
 * narrow bounds. A film is opened first, then the player answers the announced sound format with a
 * voice slot or -1, and play is asked for around that exchange. Commands and returned textures
 * take effect when the decoder next steps, which is why many checks follow one more step.
 */
#include "tests/video/VideoTestUtil.h"

#include "audio/SoundBuffer.h"
#include "engine/resources/TextureManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace VideoTest;

// Packs the test films before each test, since a film opens from a pack and the same bytes as a
// loose file are refused.
class VideoDecoder : public VideoHarness {
protected:
    void SetUp() override
    {
        VideoHarness::SetUp();
        PackTestFilms();
    }
};

// Follows the opening exchange film by film: the events come with the opening itself, the player's
// answer with its next update, and the sound track with the decoder step that reads the answer.
TEST_F(VideoDecoder, OpeningAnnouncesTheSoundFormatAndThePicture)
{
    struct SCase {
        const char* path;
        std::int32_t channels; // 0: no sound event
        std::int32_t rate;
        bool picture;
        SVideoPicture expected;
    };
    // Offset.ogv holds a 640 x 360 picture in a 656 x 368 frame, 8 across and 4 down, as Theora
    // frames measure whole multiples of 16. Offsets and scales are fractions of that frame: 8 /
    // 656 = 0.0122 and 640 / 656 = 0.9756 across. Where the picture fills its frame they are 0 and
    // 1.
    const SCase cases[] = {
        {"Video/Plain.ogv", 2, 48000, true, {0.0f, 0.0f, 1.0f, 1.0f, 64, 48, 1.0f}},
        {"Video/Mono.ogv", 1, 22050, true, {0.0f, 0.0f, 1.0f, 1.0f, 64, 48, 1.0f}},
        {"Video/Chroma422.ogv", 0, 0, true, {0.0f, 0.0f, 1.0f, 1.0f, 64, 48, 1.0f}},
        {"Video/Aspect.ogv", 0, 0, true, {0.0f, 0.0f, 1.0f, 1.0f, 64, 48, 4.0f / 3.0f}},
        {"Video/Offset.ogv", 0, 0, true, {8.0f / 656.0f, 4.0f / 368.0f, 640.0f / 656.0f, 360.0f / 368.0f, 640, 360, 1.0f}},
        {"Video/NoPicture.ogv", 2, 48000, false, {}},
    };
    for (const SCase& c : cases) {
        // Each film is counted from an empty log, or the counts would add up over the passes.
        log = SEventLog();
        ASSERT_TRUE(OpenFilm(c.path)) << c.path;
        EXPECT_EQ(log.Count(VIDEO_EVENT_SOUND_FORMAT), c.channels ? 1u : 0u) << c.path;
        EXPECT_EQ(log.Count(VIDEO_EVENT_PICTURE), c.picture ? 1u : 0u) << c.path;
        // The wait lasts from the announcement until the decoder has read an answer; a film
        // without sound has nothing to wait for.
        EXPECT_EQ(decoder->IsSoundPending(), c.channels != 0) << c.path;
        player.Update(kStep);
        if (c.channels) {
            // The player answered with a voice of the announced layout.
            ASSERT_NE(player.GetVoiceSlot(), -1) << c.path;
            const SVoiceSlot& slot = GetAudioManager()->GetSlot(player.GetVoiceSlot());
            EXPECT_EQ(slot.format, c.channels == 2 ? SOUND_FORMAT_STEREO16 : SOUND_FORMAT_MONO16) << c.path;
            EXPECT_EQ(slot.sampleRate, c.rate) << c.path;
            // A step of no length: the decoder reads the voice slot from the command ring while no
            // film time passes.
            decoder->Step(0.0f, &stop);
            EXPECT_FALSE(decoder->IsSoundPending()) << c.path;
            ASSERT_NE(SoundTrack(), nullptr) << c.path;
        }
        if (!c.picture) {
            // The decoder goes before the player closes, since it works on the player's rings.
            decoder.reset();
            player.Close();
            continue;
        }
        const SVideoPicture& picture = player.GetPicture();
        EXPECT_FLOAT_EQ(picture.offsetU, c.expected.offsetU) << c.path;
        EXPECT_FLOAT_EQ(picture.offsetV, c.expected.offsetV) << c.path;
        EXPECT_FLOAT_EQ(picture.scaleU, c.expected.scaleU) << c.path;
        EXPECT_FLOAT_EQ(picture.scaleV, c.expected.scaleV) << c.path;
        EXPECT_EQ(picture.width, c.expected.width) << c.path;
        EXPECT_EQ(picture.height, c.expected.height) << c.path;
        EXPECT_FLOAT_EQ(picture.pixelAspect, c.expected.pixelAspect) << c.path;
        decoder.reset();
        player.Close();
    }
}

TEST_F(VideoDecoder, FilmsOutsidePacksOrCutInsideTheirHeadersDoNotOpen)
{
    const std::string plain = MakeFilm(TestFilmRecipes()[0].second);
    // Guards the cut below: from a film this long, 400 bytes can only be its beginning.
    ASSERT_GT(plain.size(), 4000u);
    // The very bytes that the cut film is taken from, but uncut, so its place outside the packs is
    // what keeps it shut.
    WriteLoose("Video/Loose.ogv", plain);
    // Past both streams' first pages, short of the codebooks.
    WritePack({{"Video/Cut.ogv", plain.substr(0, 400)}, {"Video/Noise.ogv", std::string(5000, '\x5A')}});
    for (const char* path : {"Video/Loose.ogv", "Video/Cut.ogv", "Video/Noise.ogv", "Video/Missing.ogv"}) {
        log = SEventLog();
        EXPECT_FALSE(OpenFilm(path)) << path;
        EXPECT_TRUE(log.types.empty()) << path << ": nothing is sent for a film that does not open";
        decoder.reset();
        player.Close();
    }
}

TEST_F(VideoDecoder, WithoutAVoiceTheFilmPlaysSilentlyOnTheClockAlone)
{
    TakeEveryVoice();
    ASSERT_TRUE(OpenFilm("Video/Plain.ogv"));
    player.Update(kStep); // answers -1
    player.Play(false);
    Step();
    EXPECT_EQ(player.GetVoiceSlot(), -1);
    EXPECT_EQ(decoder->GetSoundStream(), nullptr);
    // An answer of -1 settles the wait just as a slot number does, and leaves the film without a
    // sound stream.
    EXPECT_FALSE(decoder->IsSoundPending());
    for (int i = 1; i < 30; ++i) {
        Step();
        // One step ran before the loop, so after the step of pass i = 1 the clock must read 2 *
        // kStep. With no sound to follow, nothing corrects it.
        EXPECT_NEAR(decoder->GetClock(), (i + 1) * kStep, 1e-4f);
    }
    EXPECT_GE(log.Count(VIDEO_EVENT_FRAME), 14u);
    ASSERT_TRUE(StepUntil([this] { return receiver.ended == 1; }, 1.0f));
    EXPECT_TRUE(player.IsStopped());
    EXPECT_TRUE(player.GetFrames().empty()) << "the end sends every frame back";
    EXPECT_EQ(decoder->GetState(), Video::CVideoDecoder::STATE_STOPPED);
    EXPECT_EQ(log.Count(VIDEO_EVENT_FRAME), 30u) << "one second at 30 frames a second";
    // The textures went back as commands when the film ended; the decoder counts them as free once
    // it has stepped again.
    Step();
    EXPECT_EQ(PictureTrack()->GetFreeCount(), 3u);
}

TEST_F(VideoDecoder, PauseFreezesTheClockAndThePictureAndPlayGoesOnFromThere)
{
    ASSERT_TRUE(OpenFilm("Video/Chroma422.ogv"));
    player.Play(false);
    StepUntil([] { return false; }, 0.3f);
    player.Pause();
    // The pause is a command in the ring, so the values to compare are taken after the step that
    // delivers it.
    Step();
    const float clock = decoder->GetClock();
    const float shown = PictureTrack()->GetTime();
    const std::uint32_t frames = log.Count(VIDEO_EVENT_FRAME);
    EXPECT_GT(clock, 0.25f);
    StepUntil([] { return false; }, 0.3f);
    // Exact equality is meant: a paused decoder adds nothing to its clock, so there is no rounding
    // to allow for.
    EXPECT_EQ(decoder->GetClock(), clock);
    EXPECT_EQ(PictureTrack()->GetTime(), shown);
    EXPECT_EQ(log.Count(VIDEO_EVENT_FRAME), frames);
    player.Play(false);
    Step();
    // The 0.3 s spent paused are not caught up; the first step after play adds one step and no
    // more.
    EXPECT_NEAR(decoder->GetClock(), clock + kStep, 1e-5f);
    ASSERT_TRUE(StepUntil([this] { return receiver.ended == 1; }, 1.0f));
    // The same count as an unbroken run of one second, so the pause neither lost nor repeated a
    // frame.
    EXPECT_EQ(log.Count(VIDEO_EVENT_FRAME), 30u);
}

TEST_F(VideoDecoder, ALoopingFilmRewindsByItselfAndAStopRewindsToo)
{
    ASSERT_TRUE(OpenFilm("Video/Chroma444.ogv"));
    player.Play(true);
    ASSERT_TRUE(StepUntil([this] { return receiver.looped == 2; }, 2.5f));
    EXPECT_EQ(receiver.ended, 0);
    EXPECT_FALSE(player.IsStopped());
    // Two rounds of 30 frames make 60; the bound leaves room for one fewer when the second loop is
    // reported.
    EXPECT_GE(log.Count(VIDEO_EVENT_FRAME), 59u);
    // Decoding went on from frame 0 without a new play command.
    Step();
    Step();
    EXPECT_LT(decoder->GetClock(), 0.1f);
    EXPECT_LT(PictureTrack()->GetTime(), 0.15f);

    player.Stop();
    // This step delivers the stop and sets clock and picture to zero. The textures the player
    // gives up are counted by the decoder after the further step below.
    Step();
    EXPECT_EQ(decoder->GetState(), Video::CVideoDecoder::STATE_STOPPED);
    EXPECT_EQ(decoder->GetClock(), 0.0f);
    EXPECT_EQ(PictureTrack()->GetTime(), 0.0f);
    EXPECT_TRUE(player.GetFrames().empty());
    Step();
    EXPECT_EQ(PictureTrack()->GetFreeCount(), 3u);
}

TEST_F(VideoDecoder, TheClockFollowsTheSoundWithinTheTolerance)
{
    ASSERT_TRUE(OpenFilm("Video/Plain.ogv"));
    player.Play(false);
    Step();
    Step();
    ASSERT_NE(SoundTrack(), nullptr);
    // The voice starts once two buffers wait: 200 ms of decoded sound.
    ASSERT_TRUE(StepUntil([this] { return GetAudioManager()->GetSamplesPlayed(player.GetVoiceSlot()) > 0; }, 0.5f));
    for (int i = 0; i < 20; ++i) {
        Step();
        // The clock may stray 0.05 s from the sound before it is corrected, and up to one step
        // more may have been added by the time of the check.
        EXPECT_LE(std::fabs(decoder->GetClock() - SoundTrack()->GetTime()), 0.05f + kStep);
    }
    // The mixer stalls: the sound lags, and the clock is set back to it.
    mix = false;
    const float heard = SoundTrack()->GetTime();
    // Long enough that a clock left to itself would run past the bound below.
    for (int i = 0; i < 12; ++i)
        Step();
    // The sound's time follows what has been played, so without mixing it does not move at all.
    EXPECT_EQ(SoundTrack()->GetTime(), heard);
    EXPECT_LE(decoder->GetClock(), heard + 0.05f + kStep);
    mix = true;
    ASSERT_TRUE(StepUntil([this] { return receiver.ended == 1; }, 2.0f));
}

TEST_F(VideoDecoder, AFarAheadClockDecodesFourPicturePacketsAStepAndShowsOnlyTheNewest)
{
    ASSERT_TRUE(OpenFilm("Video/Chroma422.ogv"));
    player.Play(false);
    // One second makes 30 frames due at once, but the step stops after four packets, with the
    // picture at 4 / 30 = 0.133 s. The film has no sound that could pull the clock back.
    Step(1.0f);
    EXPECT_NEAR(PictureTrack()->GetTime(), 4.0f / 30.0f, 1e-4f);
    EXPECT_EQ(log.Count(VIDEO_EVENT_FRAME), 1u);
    // No time is added, yet the clock is still ahead of the picture, so four more packets follow:
    // 8 / 30 = 0.267 s.
    Step(0.0f);
    EXPECT_NEAR(PictureTrack()->GetTime(), 8.0f / 30.0f, 1e-4f);
    EXPECT_EQ(log.Count(VIDEO_EVENT_FRAME), 2u);
}

TEST_F(VideoDecoder, AFrameDecodedWhileEveryTextureIsOutIsDropped)
{
    ASSERT_TRUE(OpenFilm("Video/Chroma422.ogv"));
    player.Play(false);
    // The decoder alone: nothing comes back with command 6.
    player.Update(kStep);
    for (int i = 0; i < 40; ++i) {
        decoder->Step(kStep, &stop);
        Forward();
    }
    // The track owns three textures: three frames go out, and those decoded later find none free.
    EXPECT_EQ(log.Count(VIDEO_EVENT_FRAME), 3u);
    EXPECT_EQ(PictureTrack()->GetFreeCount(), 0u);
    EXPECT_GT(PictureTrack()->GetTime(), 0.5f) << "decoding goes on";
    // One texture back: the next new frame uses it.
    ASSERT_TRUE(Video::WriteInt(*player.GetCommandRing(), VIDEO_COMMAND_FRAME_DONE, PictureTrack()->GetTexture(1)));
    // A texture that is not the track's is not taken.
    ASSERT_TRUE(Video::WriteInt(*player.GetCommandRing(), VIDEO_COMMAND_FRAME_DONE, 12345));
    for (int i = 0; i < 4; ++i) {
        decoder->Step(kStep, &stop);
        Forward();
    }
    // Had the foreign handle been counted as a free texture, these steps could have sent a fifth
    // frame.
    EXPECT_EQ(log.Count(VIDEO_EVENT_FRAME), 4u);
    EXPECT_EQ(lastFrame, PictureTrack()->GetTexture(1));
}

TEST_F(VideoDecoder, FramesArriveConvertedInTexturesNamedAfterTheFilm)
{
    struct SCase {
        const char* path;
        std::uint32_t x, y;
        int red, green, blue;
    };
    // The flat films are (200, 40, 40); the offset film's picture starts
    // white at its top row, 4 rows down and 8 across in its frame.
    const SCase cases[] = {
        {"Video/Plain.ogv", 10, 10, 200, 40, 40},
        {"Video/Chroma422.ogv", 33, 20, 200, 40, 40},
        {"Video/Chroma444.ogv", 63, 30, 200, 40, 40},
        {"Video/Offset.ogv", 20, 5, 254, 254, 254},
    };
    for (const SCase& c : cases) {
        // The pixels do not depend on sound, so the films run without a voice.
        TakeEveryVoice();
        ASSERT_TRUE(OpenFilm(c.path));
        player.Play(false);
        ASSERT_TRUE(StepUntil([this] { return !player.GetFrames().empty(); }, 0.2f)) << c.path;
        const std::int32_t texture = player.GetFrames().front();
        const th_info& info = decoder->GetPictureStream()->GetTheoraInfo();
        // The whole frame is converted, border included.
        EXPECT_EQ(textures->GetTextureSize(texture), std::make_pair(info.frame_width, info.frame_height)) << c.path;
        for (std::uint32_t i = 0; i < Video::CTheoraTrack::kTextureCount; ++i)
            EXPECT_EQ(Texture(PictureTrack()->GetTexture(i))->GetName(), std::string(c.path) + "_" + std::to_string(i));
        // Coordinates count from the frame's corner, not the picture's: (20, 5) in the offset film
        // is 12 across and 1 down in its picture. The bytes lie blue, green, red, alpha, hence red
        // at index 2. The margin of 6 covers losses in the codec and the colour conversion.
        const auto pixel = Pixel(texture, c.x, c.y);
        EXPECT_NEAR(pixel[2], c.red, 6) << c.path;
        EXPECT_NEAR(pixel[1], c.green, 6) << c.path;
        EXPECT_NEAR(pixel[0], c.blue, 6) << c.path;
        EXPECT_EQ(pixel[3], 255) << c.path;
        decoder.reset();
        player.Close();
        // Gives back the slots, which the next pass takes afresh.
        for (std::uint32_t i = 0; i < CAudioManager::kVoiceSlotCount; ++i)
            GetAudioManager()->ReleaseVoice(static_cast<std::int32_t>(i));
    }
}

TEST_F(VideoDecoder, TheVolumeSetBeforePlayReachesTheVoiceAndSilencesWithoutStoppingTheClock)
{
    ASSERT_TRUE(OpenFilm("Video/Plain.ogv"));
    // No voice has been handed over yet, so the value has to wait and be applied once there is
    // one.
    player.SetStreamValue(0.0f);
    player.Play(false);
    ASSERT_TRUE(StepUntil([this] { return GetAudioManager()->GetSamplesPlayed(player.GetVoiceSlot()) > 0; }, 0.5f));
    const SVoiceSlot& slot = GetAudioManager()->GetSlot(player.GetVoiceSlot());
    EXPECT_EQ(slot.voice->GetVolume(), 0.0f);
    const float clock = decoder->GetClock();
    StepUntil([] { return false; }, 0.2f);
    EXPECT_GT(decoder->GetClock(), clock + 0.1f);
    player.SetStreamValue(0.5f);
    // The volume travels to the decoder as a command, so a step must pass before the voice has it.
    Step();
    EXPECT_FLOAT_EQ(slot.voice->GetVolume(), 0.5f);
}

TEST_F(VideoDecoder, AMonoTrackFillsMonoBuffersAndEveryPictureIsShownAfterTheSoundRunsOut)
{
    ASSERT_TRUE(OpenFilm("Video/Mono.ogv"));
    player.Play(false);
    // Two steps let the player's answer with the voice slot travel back to the decoder, which
    // makes the sound track on reading it.
    Step();
    Step();
    ASSERT_NE(SoundTrack(), nullptr);
    const Audio::CSoundBuffer* buffer = SoundTrack()->GetBuffer(0);
    ASSERT_NE(buffer, nullptr);
    // A buffer holds a tenth of a second: 22050 / 10 = 2205 samples, at 2 bytes each 4410 bytes. A
    // size worked out for two channels would be twice that.
    EXPECT_EQ(buffer->GetSampleCount(), 2205);
    EXPECT_EQ(buffer->GetSize(), 4410u);
    EXPECT_EQ(buffer->GetFormat(), SOUND_FORMAT_MONO16);
    ASSERT_TRUE(StepUntil([this] { return receiver.ended == 1; }, 2.0f));
    EXPECT_EQ(log.Count(VIDEO_EVENT_FRAME), 30u);
}

} // namespace
