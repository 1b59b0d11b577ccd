// The streamed Ogg player and the Ogg manager on the offline mixer, with the
// streaming pass run by the test: buffer sizes, gapless loops, endings,
// resuming by seek, rewinds between passes and the players' lifecycle.

#include "tests/audio/MusicTestUtil.h"

#include "audio/OGGPlayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using namespace AudioTest;
using Audio::COGGPlayer;
using Audio::CSoundBuffer;

// 0.1 s at 44.1 kHz is 4410 frames, each of two 16-bit samples: 17640 bytes.
constexpr std::uint32_t kStereoBufferBytes = 4410 * 4;

// Seeks through vorbisfile, or fails them when asked; counts them. A decode
// that keeps seeking without end would hang the streaming thread: the
// process stops with a message instead.
class CSeekCountingPlayer final : public COGGPlayer {
public:
    using COGGPlayer::COGGPlayer;
    int seeks = 0;
    bool failSeeks = false;

protected:
    int SeekDecoder(ogg_int64_t frame) override
    {
        // Counted before the outcome is chosen, so failed seeks are included.
        if (++seeks > 10000) {
            std::fprintf(stderr, "Decode never stopped seeking\n");
            // Ends the process on the spot, without destructors or exit handlers that might wait
            // on the stuck decode.
            std::_Exit(3);
        }
        // On a forced failure the real seek is not made, so the decoder stays where it was.
        return failSeeks ? OV_EREAD : COGGPlayer::SeekDecoder(frame);
    }
};

// The tests move three things by hand, and the order matters: audio.Update hands out voices and
// asks for starts, StreamStep decodes into the buffers and queues them, and Render plays them.
// Nothing advances between these calls, which is why exact frame positions can be compared.
class OGGPlayer : public CMusicTest {
protected:
    // The recipe's file in a pack as "Musics/<name>"; its bytes.
    std::string Pack(const std::string& name, const std::string& recipe)
    {
        const std::string bytes = SndGenOgg(recipe);
        // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_FALSE(bytes.empty());
        WritePack({{"Musics/" + name, bytes}});
        return bytes;
    }
    // Started and audible: the next update takes a voice and asks for the start.
    static void Start(COGGPlayer* player)
    {
        // Play leaves a player stopped, so both the state and the fade level have to be set before
        // an update finds it worth a voice.
        player->SetState(Audio::AUDIO_PLAYER_PLAYING);
        player->ResetFade(1.0f);
    }
    // Output frames in which a voice plays one 100 ms buffer of 44.1 kHz frames.
    static constexpr std::uint32_t kOneBuffer = 4800;
};

TEST_F(OGGPlayer, BuffersHoldOneTenthOfASecondOfSixteenBitFrames)
{
    // Frames are a tenth of the rate, 22050 giving 2205. Other channel counts than one or two, and
    // a rate of zero, are refused.
    const struct {
        std::int32_t channels, rate;
        bool ok;
        std::int32_t frames, format;
    } cases[] = {
        {2, 44100, true, 4410, SOUND_FORMAT_STEREO16},
        {1, 22050, true, 2205, SOUND_FORMAT_MONO16},
        {2, 48000, true, 4800, SOUND_FORMAT_STEREO16},
        {3, 44100, false, 0, 0},
        {0, 44100, false, 0, 0},
        {2, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
        COGGPlayer player(&audio, oggs);
        ASSERT_EQ(player.CreateBuffers(c.channels, c.rate), c.ok);
        if (!c.ok)
            continue;
        for (const CSoundBuffer* buffer : {&player.GetBufferA(), &player.GetBufferB()}) {
            EXPECT_EQ(buffer->GetSampleCount(), c.frames);
            EXPECT_EQ(buffer->GetFormat(), c.format);
            // For example 4410 * 4 = 17640 bytes in stereo and 2205 * 2 = 4410 in mono.
            EXPECT_EQ(buffer->GetSize(), static_cast<std::uint32_t>(c.frames) * BytesPerFrame(c.format));
        }
        EXPECT_EQ(player.GetFillBuffer(), &player.GetBufferA());
    }
}

TEST_F(OGGPlayer, PlayOpensTheSoundAndHoldsTheOnlyReference)
{
    Pack("Tone.ogg", ToneRecipe(0.5));
    COGGPlayer* player = oggs->Play("Musics/Tone.ogg", 31, VOLUME_CATEGORY_MUSIC, true);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsOpened());
    EXPECT_EQ(player->GetChannels(), 2);
    EXPECT_EQ(player->GetSampleRate(), 44100u);
    // Length is in frames, not bytes or samples: 0.5 s * 44100 = 22050.
    EXPECT_EQ(player->GetLength(), 22050u);
    EXPECT_EQ(player->GetFlags(), Audio::AUDIO_PLAYER_LOOP);
    EXPECT_EQ(player->GetPriority(), 31u);
    EXPECT_TRUE(oggs->IsActive(player));
    // The reference taken while opening has been given up again, so the player's own is the only
    // one left.
    EXPECT_EQ(oggs->GetResource(player->GetSound())->GetRefCount(), 1);

    EXPECT_EQ(oggs->Play("Musics/Missing.ogg", 31, VOLUME_CATEGORY_MUSIC, true), nullptr);
    // Begins with the Ogg page marker, so the failure comes from the data behind it and not from a
    // missing file.
    WritePack({{"Musics/Broken.ogg", "OggS but not really an Ogg file at all"}});
    EXPECT_EQ(oggs->Play("Musics/Broken.ogg", 31, VOLUME_CATEGORY_MUSIC, true), nullptr);
    // The two failed calls left no half-opened player on the list.
    EXPECT_EQ(oggs->GetActiveCount(), 1u);
}

TEST_F(OGGPlayer, ALoopingTrackWrapsInsideAFillWithoutAGap)
{
    // 0.25 s: the third fill of 0.1 s reaches the end and goes on from frame 0.
    const std::string bytes = Pack("Loop.ogg", ToneRecipe(0.25, true));
    // The reference: the same file decoded once from start to end, outside the player.
    const SDecoded once = DecodeOgg(bytes);
    ASSERT_EQ(once.pcm.size(), 11025u * 4);
    COGGPlayer* player = oggs->Play("Musics/Loop.ogg", 31, VOLUME_CATEGORY_MUSIC, true);
    ASSERT_NE(player, nullptr);

    // Decode is called directly on a buffer of the test, so no voice, update or streaming pass is
    // involved.
    CSoundBuffer buffer(&audio);
    ASSERT_TRUE(buffer.Create(SOUND_FORMAT_STEREO16, 4410, 44100, nullptr, 0));
    std::vector<std::uint8_t> streamed;
    // Six fills are 26460 frames of a loop of 11025. The first wrap falls in the middle of the
    // third fill, after 2205 frames; the second falls exactly between the fifth and the sixth, as
    // 5 * 4410 = 2 * 11025. Both kinds of wrap are covered.
    for (int fill = 0; fill < 6; ++fill) {
        EXPECT_TRUE(player->Decode(buffer));
        const std::vector<std::uint8_t> bytesOfFill = BufferBytes(buffer);
        streamed.insert(streamed.end(), bytesOfFill.begin(), bytesOfFill.end());
    }
    std::vector<std::uint8_t> expected;
    // Three whole passes, 33075 frames, cut back to the 26460 streamed: any gap or repeated frame
    // at a wrap would shift the rest and fail the comparison.
    while (expected.size() < streamed.size())
        expected.insert(expected.end(), once.pcm.begin(), once.pcm.end());
    expected.resize(streamed.size());
    EXPECT_TRUE(streamed == expected);
    EXPECT_FALSE(player->IsEndOfData());
}

TEST_F(OGGPlayer, AShortTrackEndsWithSilenceAndStopsOnceTheVoiceDrains)
{
    const std::string bytes = Pack("Short.ogg", ToneRecipe(0.25));
    const SDecoded once = DecodeOgg(bytes);
    // 11025 frames are two and a half buffers, so the end falls inside the third fill.
    ASSERT_EQ(once.pcm.size(), 11025u * 4);
    COGGPlayer* player = oggs->Play("Musics/Short.ogg", 31, VOLUME_CATEGORY_MUSIC, false);
    ASSERT_NE(player, nullptr);
    Start(player);
    // The update only takes the voice and leaves a start request; decoding waits for the streaming
    // pass.
    audio.Update(0.01f);
    ASSERT_TRUE(player->HasVoice());
    EXPECT_TRUE(player->HasStartRequest());
    EXPECT_FALSE(player->IsStreaming());

    oggs->StreamStep(); // seeks and primes both buffers
    EXPECT_FALSE(player->HasStartRequest());
    EXPECT_TRUE(player->IsStreaming());
    EXPECT_EQ(audio.GetBuffersQueued(player->GetSlot()), 2u);
    EXPECT_TRUE(BufferBytes(player->GetBufferA()) ==
                std::vector<std::uint8_t>(once.pcm.begin(), once.pcm.begin() + kStereoBufferBytes));
    EXPECT_EQ(player->GetPlayPosition(), 8820u); // two buffers ahead of what is heard

    oggs->StreamStep(); // nothing played yet: nothing to refill
    EXPECT_EQ(audio.GetBuffersQueued(player->GetSlot()), 2u);
    // One frame more than a buffer lasts, so that the voice moves past the end of the first buffer
    // and gives it back.
    Render(kOneBuffer + 1);
    EXPECT_EQ(audio.GetBuffersQueued(player->GetSlot()), 1u);
    oggs->StreamStep(); // the third fill: the last 2205 frames, then zeros
    EXPECT_TRUE(player->IsEndOfData());
    EXPECT_EQ(audio.GetBuffersQueued(player->GetSlot()), 2u);
    // The two buffers take turns, A, B, A, so the third fill is in A again.
    const std::vector<std::uint8_t> third = BufferBytes(player->GetBufferA());
    const std::size_t tail = 2205 * 4;
    EXPECT_TRUE(std::equal(third.begin(), third.begin() + tail, once.pcm.end() - tail));
    EXPECT_TRUE(AllZero(third.data() + tail, third.size() - tail));

    // Reaching the end of the data does not stop the player: two buffers are still queued, and
    // stopping now would cut off what they hold.
    audio.Update(0.01f);
    EXPECT_EQ(player->GetState(), Audio::AUDIO_PLAYER_PLAYING);
    oggs->StreamStep(); // nothing more is decoded after the end
    // Longer than the two queued buffers last, so the voice runs dry and the next update can stop
    // the player and take the voice back.
    Render(3 * kOneBuffer);
    audio.Update(0.01f);
    EXPECT_EQ(player->GetState(), Audio::AUDIO_PLAYER_STOPPED);
    EXPECT_FALSE(player->HasVoice());
    EXPECT_EQ(audio.GetVoicesInUse(), 0u);
}

TEST_F(OGGPlayer, AVoiceRegainedAfterSilenceResumesByASeekToTheVirtualPosition)
{
    const std::string bytes = Pack("Long.ogg", ToneRecipe(1.0, true));
    const SDecoded once = DecodeOgg(bytes);
    COGGPlayer* player = oggs->Play("Musics/Long.ogg", 31, VOLUME_CATEGORY_MUSIC, true);
    ASSERT_NE(player, nullptr);
    Start(player);
    audio.Update(0.01f);
    oggs->StreamStep();
    audio.Update(0.01f);
    // The position follows the decoder, two buffers of 4410 frames in, although nothing has been
    // rendered.
    EXPECT_EQ(player->GetPosition(), 8820u);

    player->SetVolume(0.0f);
    audio.Update(0.01f); // inaudible: the voice goes back
    EXPECT_FALSE(player->HasVoice());
    // Without a voice the position moves by time alone: 0.25 s * 44100 = 11025 frames an update.
    // The 0.01 s update that took the voice away adds nothing.
    audio.Update(0.25f);
    audio.Update(0.25f);
    // 30870, short of the 44100 frames of the loop, so no wrap comes into the sum.
    const std::uint32_t resumeAt = 8820 + 2 * 11025;
    EXPECT_EQ(player->GetPosition(), resumeAt);

    player->SetVolume(1.0f);
    // Zero seconds: the voice is taken again while the position stays at resumeAt.
    audio.Update(0.0f);
    ASSERT_TRUE(player->HasVoice());
    EXPECT_TRUE(player->HasStartRequest());
    oggs->StreamStep();
    const std::vector<std::uint8_t> first = BufferBytes(player->GetBufferA());
    // Keeps the comparison below inside the decoded sound: 30870 + 4410 = 35280 frames of 44100.
    ASSERT_GE(once.pcm.size(), resumeAt * 4 + first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), once.pcm.begin() + resumeAt * 4));
    // The start primes both buffers, so the decoder is again 8820 frames ahead.
    EXPECT_EQ(player->GetPlayPosition(), resumeAt + 8820);
}

TEST_F(OGGPlayer, RewindBetweenPassesRefillsFromTheFirstFrame)
{
    const std::string bytes = Pack("Long.ogg", ToneRecipe(1.0, true));
    const SDecoded once = DecodeOgg(bytes);
    COGGPlayer* player = oggs->Play("Musics/Long.ogg", 31, VOLUME_CATEGORY_MUSIC, true);
    ASSERT_NE(player, nullptr);
    Start(player);
    audio.Update(0.01f);
    // The first pass primes two buffers and each later one refills the buffer just played, which
    // takes the decoder to 8820 + 3 * 4410 = 22050 frames.
    for (int pass = 0; pass < 4; ++pass) {
        oggs->StreamStep();
        Render(kOneBuffer + 1);
        audio.Update(0.01f);
    }
    EXPECT_GT(player->GetPlayPosition(), 8820u);
    player->Rewind();
    EXPECT_EQ(player->GetPosition(), 0u);
    EXPECT_EQ(player->GetPlayPosition(), 0u);
    // Read before the pass, because filling a buffer makes the other one next.
    const CSoundBuffer* next = player->GetFillBuffer();
    oggs->StreamStep();
    EXPECT_TRUE(BufferBytes(*next) ==
                std::vector<std::uint8_t>(once.pcm.begin(), once.pcm.begin() + kStereoBufferBytes));
    // One buffer had been played, so one is refilled and the decoder stands at 4410, not at the
    // 8820 of a fresh start.
    EXPECT_EQ(player->GetPlayPosition(), 4410u);
}

TEST_F(OGGPlayer, ALoopingFileWithoutSamplesFillsSilenceAndStops)
{
    // What vorbisfile reads back as 0 bytes at once: seeking to frame 0 and
    // reading again would go on for ever.
    WritePack({{"Musics/Empty.ogg", SndGenOgg("rate 44100\nchannels 2\nlength 0\nlayer tone\nfreq 440\n")}});
    const std::int32_t handle = oggs->Acquire("Musics/Empty.ogg");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(oggs->GetResource(handle)->GetLength(), 0);
    // Built by the test and not by Play, so that the seeks can be counted; it is never on the
    // manager's active list.
    auto player = std::make_unique<CSeekCountingPlayer>(&audio, oggs);
    ASSERT_TRUE(player->OpenOgg(handle, 31, VOLUME_CATEGORY_MUSIC, true));
    // OpenOgg took a reference for the player, so the test's own can go while the sound stays
    // loaded.
    oggs->Release(handle);

    CSoundBuffer buffer(&audio);
    ASSERT_TRUE(buffer.Create(SOUND_FORMAT_STEREO16, 4410, 44100, nullptr, 0));
    // A pattern that is not silence, so bytes that Decode leaves untouched fail the check for
    // zeros.
    std::memset(buffer.GetMutableData(), 0x55, buffer.GetSize());
    EXPECT_TRUE(player->Decode(buffer));
    EXPECT_TRUE(AllZero(buffer.GetData(), buffer.GetSize()));
    // One seek back to the start is allowed per fill. When the read after it still gives nothing,
    // the rest of the buffer is silence.
    EXPECT_LE(player->seeks, 1);
    EXPECT_TRUE(player->Decode(buffer)); // and again on the next refill
    EXPECT_LE(player->seeks, 2);
}

TEST_F(OGGPlayer, AFailedSeekAtTheLoopPointEndsTheFillWithSilence)
{
    const std::string bytes = Pack("Blip.ogg", ToneRecipe(0.05, true));
    const SDecoded once = DecodeOgg(bytes);
    // 2205 frames are half a buffer, so the very first fill reaches the loop point and needs the
    // seek that is made to fail.
    ASSERT_EQ(once.pcm.size(), 2205u * 4);
    const std::int32_t handle = oggs->Acquire("Musics/Blip.ogg");
    auto player = std::make_unique<CSeekCountingPlayer>(&audio, oggs);
    ASSERT_TRUE(player->OpenOgg(handle, 31, VOLUME_CATEGORY_MUSIC, true));
    oggs->Release(handle);
    player->failSeeks = true;

    CSoundBuffer buffer(&audio);
    ASSERT_TRUE(buffer.Create(SOUND_FORMAT_STEREO16, 4410, 44100, nullptr, 0));
    std::memset(buffer.GetMutableData(), 0x55, buffer.GetSize());
    EXPECT_TRUE(player->Decode(buffer)); // an error, not the end of a sound
    // The 8820 bytes decoded before the failed seek are kept and the other half of the buffer is
    // zeroed.
    EXPECT_TRUE(std::equal(once.pcm.begin(), once.pcm.end(), buffer.GetData()));
    EXPECT_TRUE(AllZero(buffer.GetData() + once.pcm.size(), buffer.GetSize() - once.pcm.size()));
    // The seek is tried once and not repeated within the fill.
    EXPECT_EQ(player->seeks, 1);
    EXPECT_FALSE(player->IsEndOfData());
}

TEST_F(OGGPlayer, ReleasedPlayersLeaveAfterAPassAndAreDeletedByTheNextUpdate)
{
    Pack("Tone.ogg", ToneRecipe(0.5));
    COGGPlayer* a = oggs->Play("Musics/Tone.ogg", 31, VOLUME_CATEGORY_MUSIC, true);
    COGGPlayer* b = oggs->Play("Musics/Tone.ogg", 31, VOLUME_CATEGORY_MUSIC, true);
    ASSERT_TRUE(a && b);
    const std::int32_t sound = a->GetSound();
    // Both players share one loaded sound and hold a reference each.
    EXPECT_EQ(oggs->GetResource(sound)->GetRefCount(), 2);
    Start(a);
    audio.Update(0.01f);
    oggs->StreamStep();

    oggs->ReleasePlayer(a);
    oggs->ReleasePlayer(a); // asked twice: deleted once
    oggs->ReleasePlayer(nullptr);
    EXPECT_TRUE(oggs->IsActive(a));
    audio.Update(0.01f); // still active until the streaming pass has let go
    EXPECT_TRUE(oggs->IsActive(a));
    // Release takes two steps: a streaming pass moves the player from the active list to the
    // released one, then an update deletes it. This way no player is deleted while a pass may
    // still be decoding into its buffers.
    oggs->StreamStep();
    EXPECT_FALSE(oggs->IsActive(a));
    // One entry, although the release was asked for twice; a second would delete the player twice.
    EXPECT_EQ(oggs->GetReleasedCount(), 1u);
    audio.Update(0.01f);
    EXPECT_EQ(oggs->GetReleasedCount(), 0u);
    EXPECT_EQ(oggs->GetActiveCount(), 1u);
    EXPECT_EQ(audio.GetVoicesInUse(), 0u);
    // The deleted player gave its reference back and the one left belongs to b.
    EXPECT_EQ(oggs->GetResource(sound)->GetRefCount(), 1);
    // b is still active at shutdown: deleted with the manager (the leak check sees it).
}

TEST_F(OGGPlayer, PauseAndResumeAllKeepEachPlayersState)
{
    Pack("Tone.ogg", ToneRecipe(0.5));
    COGGPlayer* playing = oggs->Play("Musics/Tone.ogg", 31, VOLUME_CATEGORY_MUSIC, true);
    COGGPlayer* stopped = oggs->Play("Musics/Tone.ogg", 31, VOLUME_CATEGORY_MUSIC, true);
    // Only this one is started; the other stays as Play left it.
    Start(playing);
    audio.Update(0.01f);
    ASSERT_TRUE(playing->HasVoice());
    oggs->PauseAll();
    // A paused player reports the same state as a stopped one and gives up its voice, so the
    // manager has to remember which players were running. Resuming by state alone would also start
    // the second player.
    EXPECT_EQ(playing->GetState(), Audio::AUDIO_PLAYER_STOPPED);
    EXPECT_FALSE(playing->HasVoice());
    oggs->ResumeAll();
    EXPECT_EQ(playing->GetState(), Audio::AUDIO_PLAYER_PLAYING);
    EXPECT_EQ(stopped->GetState(), Audio::AUDIO_PLAYER_STOPPED);
}

} // namespace
