// The Ogg manager's streaming thread feeding players while the main thread
// updates, fades, rewinds, switches and releases them and the test's thread
// mixes the offline output.

#include "tests/audio/MusicTestUtil.h"

#include "audio/MusicPlayer.h"
#include "audio/OGGPlayer.h"
#include "core/Threads.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace AudioTest;

class OGGStreamingThread : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        WritePack({{"Musics/A.ogg", SndGenOgg(ToneRecipe(0.5, true))},
                   {"Musics/B.ogg", SndGenOgg(ToneRecipe(0.3, true, 1, 22050))}});
        ASSERT_TRUE(audio.Init(SAudioVolumes{1.0f, 1.0f, 1.0f, 1.0f}));
        oggs = audio.GetSoundOGGManager();
        ASSERT_TRUE(oggs->IsThreadRunning());
    }
    void TearDown() override
    {
        audio.Shutdown();
        DataFolderTest::TearDown();
    }
    // One frame of about 16 ms; the loudest sample mixed in it.
    float Frame()
    {
        audio.Update(0.016f);
        std::vector<float> out(768 * 2);
        audio.GetMixer()->Render(768, out.data());
        SleepMs(4);
        float peak = 0.0f;
        for (float s : out)
            peak = std::fabs(s) > peak ? std::fabs(s) : peak;
        return peak;
    }

    CAudioManager audio{CAudioManager::EOutput::Offline};
    Audio::CSoundOGGManager* oggs = nullptr;
};

TEST_F(OGGStreamingThread, PlaysRewindsSwitchesAndReleasesWhileTheThreadStreams)
{
    CMusicPlayer music(oggs);
    ASSERT_TRUE(music.Play(0, "Musics/A.ogg"));
    ASSERT_TRUE(music.Play(1, "Musics/B.ogg"));
    ASSERT_TRUE(music.PlayExtra("Musics/B.ogg", 0.5f));
    music.SwitchTo(0, 0.0f, true);
    music.FadeInExtra();
    Audio::COGGPlayer* first = music.GetTrack(0);

    float loudest = 0.0f;
    for (int frame = 0; frame < 150; ++frame) {
        const float peak = Frame();
        if (frame > 20)
            loudest = peak > loudest ? peak : loudest;
        if (frame % 7 == 3)
            first->Rewind(); // the decoder may be in use on the streaming thread
        if (frame == 60)
            music.SwitchTo(1, 0.3f, true);
        if (frame == 90)
            music.SwitchTo(0, 0.3f, false);
        if (frame == 120)
            music.StopExtra();
    }
    EXPECT_GT(loudest, 0.01f);
    EXPECT_TRUE(first->IsStreaming());
    EXPECT_TRUE(first->HasVoice());

    music.Stop(0);
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    EXPECT_FALSE(oggs->IsActive(first));
    EXPECT_EQ(oggs->GetActiveCount(), 1u); // track 1 stays until shutdown
    music.Clear();
}

TEST_F(OGGStreamingThread, ShutdownStopsTheThreadAndDeletesPlayersStillActive)
{
    for (int i = 0; i < 4; ++i) {
        Audio::COGGPlayer* player = oggs->Play(i % 2 ? "Musics/A.ogg" : "Musics/B.ogg", 31, VOLUME_CATEGORY_MUSIC, true);
        ASSERT_NE(player, nullptr);
        player->SetState(Audio::AUDIO_PLAYER_PLAYING);
        if (i == 3)
            oggs->ReleasePlayer(player);
    }
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    audio.Shutdown(); // the leak check sees any player left behind
    EXPECT_EQ(audio.GetSoundOGGManager(), nullptr);
}

} // namespace
