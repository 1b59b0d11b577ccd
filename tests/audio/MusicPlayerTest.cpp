// The music slot set over the Ogg manager: tracks start silent, switches
// cross-fade and leave the old track playing virtually, stops and clears.

#include "tests/audio/MusicTestUtil.h"

#include "audio/MusicPlayer.h"
#include "audio/OGGPlayer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace AudioTest;
using Audio::AUDIO_PLAYER_PLAYING;
using Audio::COGGPlayer;

// Two looping tracks of three seconds, one stereo at 44.1 kHz and one mono at 22.05 kHz, so a
// cross-fade also runs two sound formats side by side.
class MusicPlayer : public CMusicTest {
protected:
    void SetUp() override
    {
        // The base goes first: it makes the data folder that WritePack needs and sets oggs, which
        // the music player is built on.
        CMusicTest::SetUp();
        WritePack({{"Musics/A.ogg", SndGenOgg(ToneRecipe(3.0, true))},
                   {"Musics/B.ogg", SndGenOgg(ToneRecipe(3.0, true, 1, 22050))}});
        music = std::make_unique<CMusicPlayer>(oggs);
        ASSERT_TRUE(music->Init());
    }
    void TearDown() override
    {
        // Dropped before the base shuts the audio manager down, while oggs is still valid.
        music.reset();
        CMusicTest::TearDown();
    }
    // Updates in steps of 0.1 s with a streaming pass and the mix after each.
    void Run(float seconds)
    {
        // The small margin keeps rounding in the summed t from adding a step: Run(1.0f) makes ten.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.1f) {
            // Streaming comes before the mix, so a start asked for by the last update has its
            // buffers filled when the voice is rendered.
            oggs->StreamStep();
            Render(4800);
            audio.Update(0.1f);
        }
    }
    std::unique_ptr<CMusicPlayer> music;
};

TEST_F(MusicPlayer, TracksStartSilentAndFailuresLeaveTheSlotEmpty)
{
    EXPECT_EQ(music->GetCurrent(), CMusicPlayer::kNoTrack);
    ASSERT_TRUE(music->Play(0, "Musics/A.ogg"));
    COGGPlayer* track = music->GetTrack(0);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetVolume().GetLevel(), 0.0f);
    EXPECT_EQ(track->GetCategories(), VOLUME_CATEGORY_MUSIC);
    EXPECT_EQ(track->GetPriority(), CMusicPlayer::kPriority);
    EXPECT_NE(track->GetFlags() & Audio::AUDIO_PLAYER_LOOP, 0u);

    // A file that cannot be opened gives false and leaves the slot null, not a dead player.
    EXPECT_FALSE(music->Play(1, "Musics/Missing.ogg"));
    EXPECT_EQ(music->GetTrack(1), nullptr);
    EXPECT_FALSE(music->Play(4, "Musics/A.ogg")); // no such slot
    EXPECT_FALSE(music->PlayExtra("Musics/Missing.ogg", 1.0f));
    EXPECT_EQ(music->GetExtra(), nullptr);
    // An empty name counts as success and empties the slot. The player itself stays with the Ogg
    // manager, so the track pointer can still be asked about below.
    EXPECT_TRUE(music->Play(0, ""));
    EXPECT_EQ(music->GetTrack(0), nullptr);
    EXPECT_TRUE(oggs->IsActive(track)); // emptied, not handed back
}

TEST_F(MusicPlayer, SwitchingCrossFadesAndTheOldTrackPlaysOnVirtually)
{
    ASSERT_TRUE(music->Play(0, "Musics/A.ogg"));
    ASSERT_TRUE(music->Play(2, "Musics/B.ogg"));
    COGGPlayer* first = music->GetTrack(0);
    COGGPlayer* second = music->GetTrack(2);
    // With a fade time of zero the level is 1.0 at once, before any update.
    music->SwitchTo(0, 0.0f, true);
    EXPECT_EQ(music->GetCurrent(), 0);
    EXPECT_EQ(first->GetState(), AUDIO_PLAYER_PLAYING);
    EXPECT_EQ(first->GetVolume().GetLevel(), 1.0f);
    Run(0.5f);
    EXPECT_TRUE(first->HasVoice());
    EXPECT_EQ(second->GetState(), Audio::AUDIO_PLAYER_STOPPED);

    // Moves the waiting track off frame 0, so that the restart made by the switch can be seen.
    second->SetPlayerPosition(5000);
    music->SwitchTo(2, 2.0f, true);
    EXPECT_EQ(music->GetCurrent(), 2);
    EXPECT_EQ(second->GetPosition(), 0u); // restarted
    EXPECT_EQ(second->GetState(), AUDIO_PLAYER_PLAYING);
    Run(1.0f);
    // Half of the 2 s fade. One update of 0.1 s moves a level by 0.05, so the tolerance allows for
    // one step more or less.
    EXPECT_NEAR(first->GetVolume().GetLevel(), 0.5f, 0.06f);
    EXPECT_NEAR(second->GetVolume().GetLevel(), 0.5f, 0.06f);
    EXPECT_TRUE(first->HasVoice() && second->HasVoice());
    // 2.2 s in total, past the end of the fade, so both levels are exact.
    Run(1.2f);
    EXPECT_EQ(first->GetVolume().GetLevel(), 0.0f);
    EXPECT_EQ(second->GetVolume().GetLevel(), 1.0f);
    EXPECT_FALSE(first->HasVoice()); // silent: virtual, still playing
    EXPECT_EQ(first->GetState(), AUDIO_PLAYER_PLAYING);
    EXPECT_TRUE(oggs->IsActive(first));
}

TEST_F(MusicPlayer, StoppingTheCurrentTrackLeavesNothingToFadeOut)
{
    ASSERT_TRUE(music->Play(0, "Musics/A.ogg"));
    ASSERT_TRUE(music->Play(1, "Musics/B.ogg"));
    COGGPlayer* first = music->GetTrack(0);
    COGGPlayer* second = music->GetTrack(1);
    music->SwitchTo(0, 0.0f, true);
    // Unlike playing an empty name, Stop hands the track back to the Ogg manager. The next
    // streaming pass takes it off the active list and the update after that deletes it.
    music->Stop(0);
    EXPECT_EQ(music->GetCurrent(), CMusicPlayer::kNoTrack);
    EXPECT_EQ(music->GetTrack(0), nullptr);
    oggs->StreamStep();
    EXPECT_FALSE(oggs->IsActive(first));
    audio.Update(0.01f); // deleted; the switch below must not reach it
    music->SwitchTo(1, 1.0f, false);
    EXPECT_EQ(music->GetCurrent(), 1);
    EXPECT_TRUE(second->GetVolume().IsFading());
    music->SwitchTo(3, 1.0f, false); // an empty slot: the current one fades and none is current
    EXPECT_EQ(music->GetCurrent(), CMusicPlayer::kNoTrack);
    // No update has run since the switch, so the target is checked and not the level.
    EXPECT_EQ(second->GetVolume().GetTarget(), 0.0f);
}

TEST_F(MusicPlayer, TheExtraFadesInAndClearLeavesTracksPlaying)
{
    ASSERT_TRUE(music->Play(0, "Musics/A.ogg"));
    ASSERT_TRUE(music->PlayExtra("Musics/B.ogg", 0.6f));
    COGGPlayer* extra = music->GetExtra();
    EXPECT_EQ(extra->GetCategories(), VOLUME_CATEGORY_SOUND);
    // The 0.6 is the extra's set volume; its fade level starts at 0 like that of a track.
    EXPECT_EQ(extra->GetVolume().Get(), 0.6f);
    EXPECT_EQ(extra->GetVolume().GetLevel(), 0.0f);
    music->SwitchTo(0, 0.0f, true);
    music->FadeInExtra();
    Run(1.0f);
    EXPECT_EQ(extra->GetVolume().GetLevel(), 1.0f);
    EXPECT_TRUE(extra->HasVoice());

    music->FadeOutAll(0.5f);
    // Slightly longer than the 0.5 s fade, which covers the track and the extra alike.
    Run(0.6f);
    EXPECT_EQ(music->GetTrack(0)->GetVolume().GetLevel(), 0.0f);
    EXPECT_EQ(extra->GetVolume().GetLevel(), 0.0f);
    music->SetVolume(0.3f);
    EXPECT_EQ(extra->GetVolume().Get(), 0.3f);

    // Kept because Clear empties the slot while the track plays on.
    COGGPlayer* track = music->GetTrack(0);
    music->Clear();
    EXPECT_EQ(music->GetTrack(0), nullptr);
    EXPECT_EQ(music->GetExtra(), nullptr);
    EXPECT_EQ(music->GetCurrent(), CMusicPlayer::kNoTrack);
    // Released players leave the active list in a streaming pass; without this one the extra would
    // still count as active.
    oggs->StreamStep();
    EXPECT_TRUE(oggs->IsActive(track));
    EXPECT_FALSE(oggs->IsActive(extra));
}

} // namespace
