// The music and interface sound bank as the content build packed them: each
// track is stereo at 44.1 kHz and loops without a step at its seam; the menu
// music and its ambience fade in, cross-fade to the map music and loop; the
// default button sounds play through their bank.

#include "tests/e2e/content/ContentTestUtil.h"

#include "audio/AudioContext.h"
#include "audio/AudioManager.h"
#include "audio/MusicPlayer.h"
#include "audio/OGGPlayer.h"
#include "audio/SoundBank.h"
#include "audio/SoundBankInstance.h"
#include "audio/SoundEmitter.h"
#include "audio/SoundOGGManager.h"
#include "core/files/StreamIn.h"
#include "platform/audio/Mixer.h"

#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

class BuiltMusic : public ContentTest::CDataRootTest {
protected:
    void SetUp() override
    {
        CDataRootTest::SetUp();
        ASSERT_TRUE(audio.Init(SAudioVolumes{1.0f, 1.0f, 1.0f, 1.0f}));
        oggs = audio.GetSoundOGGManager();
        oggs->StopStreamingThread(); // the test runs the passes
    }
    void TearDown() override
    {
        audio.Shutdown();
        CDataRootTest::TearDown();
    }
    // Seconds in frames of the given length with a streaming pass each; the
    // loudest sample mixed.
    float Run(float seconds, float frame = 0.1f)
    {
        float peak = 0.0f;
        const auto frames = static_cast<std::uint32_t>(frame * 48000.0f + 0.5f);
        std::vector<float> out(frames * 2);
        for (float t = 0.0f; t < seconds - 1e-4f; t += frame) {
            oggs->StreamStep();
            audio.GetMixer()->Render(frames, out.data());
            audio.Update(frame);
            for (float s : out)
                peak = std::max(peak, std::fabs(s));
        }
        return peak;
    }

    CAudioManager audio{CAudioManager::EOutput::Offline};
    Audio::CSoundOGGManager* oggs = nullptr;
};

TEST_F(BuiltMusic, EveryTrackIsStereoAndLoopsWithoutAStep)
{
    for (const char* name : {"Musics/Menu.ogg", "Musics/MenuAmbience.ogg", "Musics/Map.ogg"}) {
        SCOPED_TRACE(name);
        const std::int32_t handle = oggs->Acquire(name);
        ASSERT_GE(handle, 0);
        const Audio::CSoundOGG* sound = oggs->GetResource(handle);
        EXPECT_EQ(sound->GetChannels(), 2);
        EXPECT_EQ(sound->GetSampleRate(), 44100);
        EXPECT_GT(sound->GetLength(), 44100 * 5);

        CStreamInMem stream;
        ASSERT_TRUE(stream.Open(sound->GetData(), sound->GetDataSize()));
        OggVorbis_File file;
        ASSERT_EQ(ov_open_callbacks(&stream, &file, nullptr, 0, Audio::GetOggCallbacks()), 0);
        std::vector<std::int16_t> pcm;
        char chunk[8192];
        int section = 0;
        for (long n; (n = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &section)) > 0;)
            pcm.insert(pcm.end(), reinterpret_cast<std::int16_t*>(chunk), reinterpret_cast<std::int16_t*>(chunk + n));
        ov_clear(&file);
        ASSERT_EQ(pcm.size(), static_cast<std::size_t>(sound->GetLength()) * 2);

        // The step from the last frame to the first, against the steps inside the track.
        std::vector<int> steps;
        for (std::size_t i = 2; i < pcm.size(); ++i)
            steps.push_back(std::abs(pcm[i] - pcm[i - 2]));
        std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 999 / 1000), steps.end());
        const int usual = steps[steps.size() * 999 / 1000];
        for (std::size_t channel = 0; channel < 2; ++channel) {
            const int seam = std::abs(pcm[channel] - pcm[pcm.size() - 2 + channel]);
            EXPECT_LE(seam, usual) << "channel " << channel;
        }
        oggs->Release(handle);
    }
}

TEST_F(BuiltMusic, TheMenuMusicFadesInCrossFadesToTheMapAndLoops)
{
    CMusicPlayer music(oggs);
    ASSERT_TRUE(music.Play(0, "Musics/Menu.ogg"));
    ASSERT_TRUE(music.PlayExtra("Musics/MenuAmbience.ogg", 1.0f));
    music.SwitchTo(0, 0.0f, true);
    music.FadeInExtra();
    EXPECT_GT(Run(1.5f), 0.02f);
    Audio::COGGPlayer* menu = music.GetTrack(0);
    EXPECT_TRUE(menu->HasVoice() && music.GetExtra()->HasVoice());

    ASSERT_TRUE(music.Play(1, "Musics/Map.ogg"));
    music.SwitchTo(1, 2.0f, true);
    Audio::COGGPlayer* map = music.GetTrack(1);
    Run(1.0f);
    EXPECT_GT(menu->GetVolume().GetLevel(), 0.0f);
    EXPECT_GT(map->GetVolume().GetLevel(), 0.0f);
    Run(1.2f);
    EXPECT_EQ(menu->GetVolume().GetLevel(), 0.0f);
    EXPECT_FALSE(menu->HasVoice());
    EXPECT_EQ(map->GetVolume().GetLevel(), 1.0f);
    // Past the map music's end: it goes on from its start.
    const float afterTheEnd = Run(static_cast<float>(map->GetLength()) / 44100.0f);
    EXPECT_GT(afterTheEnd, 0.02f);
    EXPECT_EQ(map->GetState(), Audio::AUDIO_PLAYER_PLAYING);
    EXPECT_FALSE(map->IsEndOfData());
    EXPECT_TRUE(map->HasVoice());

    music.Stop(0);
    music.Stop(1);
    music.StopExtra();
    Run(0.2f);
    EXPECT_EQ(oggs->GetActiveCount(), 0u);
}

TEST_F(BuiltMusic, TheDefaultButtonSoundsPlayAtTheListenerThroughTheirBank)
{
    Audio::CSoundBankManager* banks = audio.GetSoundBankManager();
    const std::int32_t handle = banks->Acquire("SoundBanks/Menu/DefaultButton.def");
    ASSERT_GE(handle, 0);
    Audio::CSoundBankInstance* instance = banks->CreateInstance(handle);
    banks->Release(handle);
    ASSERT_NE(instance, nullptr);
    Audio::CAudioContext* context = audio.GetAudioContext();
    Run(0.4f); // past the start-up fade
    for (const char* node : {"BUTTON_SELECTED", "BUTTON_PRESSED", "ON_VISIBLE"}) {
        SCOPED_TRACE(node);
        ASSERT_TRUE(instance->Play(node, true, 1.0f, 1.0f));
        ASSERT_EQ(context->GetOneShotPlayers().size(), 1u);
        EXPECT_EQ(context->GetOneShotPlayers()[0]->GetFlags(), Audio::AUDIO_PLAYER_NOT_POSITIONAL);
        // Frames as the game's: a voice starts silent until its first update.
        EXPECT_GT(Run(0.5f, 1.0f / 60.0f), 0.003f);
        EXPECT_TRUE(context->GetOneShotPlayers().empty()); // played out and destroyed
    }
    instance->Release();
}

} // namespace
