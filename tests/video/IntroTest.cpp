// The intro film as the content build packed it, played to its end beside
// the offline mixer with fixed steps; frames compared with golden pictures.

#include "tests/support/Png.h"
#include "tests/video/VideoTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace VideoTest;

constexpr const char* kIntro = "Video/Intro.ogv";

class BuiltIntro : public VideoHarness {
protected:
    void SetUp() override
    {
        VideoHarness::SetUp();
        // The built packs, in place of the fixture's scratch ones.
        CFileSystem* fileSystem = GetFileSystem();
        fileSystem->SetDataRoot(FJT_BINARY_DIR);
        ASSERT_TRUE(fileSystem->Init(CFileSystem::kDataVersion));
        ASSERT_TRUE(fileSystem->IsInPack(kIntro)) << "the content build packs the intro";
    }

    // The picture of a frame texture, a quarter of its size each way (box
    // filtered), so that goldens stay small and tolerant of codec rounding.
    TestSupport::SImage Picture(std::int32_t texture)
    {
        const SVideoPicture& picture = player.GetPicture();
        const auto [frameWidth, frameHeight] = textures->GetTextureSize(texture);
        const std::uint32_t left = static_cast<std::uint32_t>(std::lround(picture.offsetU * frameWidth));
        const std::uint32_t top = static_cast<std::uint32_t>(std::lround(picture.offsetV * frameHeight));
        TestSupport::SImage image;
        image.width = picture.width / 4;
        image.height = picture.height / 4;
        std::uint32_t pitch = 0;
        const auto* bits = static_cast<const std::uint8_t*>(textures->LockTexture(texture, pitch));
        if (!bits)
            return image;
        for (std::uint32_t y = 0; y < image.height; ++y)
            for (std::uint32_t x = 0; x < image.width; ++x) {
                std::uint32_t sum[4] = {};
                for (std::uint32_t dy = 0; dy < 4; ++dy)
                    for (std::uint32_t dx = 0; dx < 4; ++dx) {
                        const std::uint8_t* p = bits + (top + y * 4 + dy) * pitch + (left + x * 4 + dx) * 4;
                        for (int k = 0; k < 4; ++k)
                            sum[k] += p[k];
                    }
                image.pixels.push_back(((sum[3] / 16) << 24) | ((sum[2] / 16) << 16) | ((sum[1] / 16) << 8) |
                                       (sum[0] / 16));
            }
        textures->UnlockTexture(texture);
        return image;
    }
};

TEST_F(BuiltIntro, PlaysToItsEndInStepWithItsSoundAndShowsTheGoldenFrames)
{
    ASSERT_TRUE(OpenFilm(kIntro));
    EXPECT_EQ(log.Count(VIDEO_EVENT_SOUND_FORMAT), 1u);
    player.Update(kStep);
    ASSERT_NE(player.GetVoiceSlot(), -1);
    EXPECT_EQ(GetAudioManager()->GetSlot(player.GetVoiceSlot()).format, SOUND_FORMAT_STEREO16);
    EXPECT_EQ(GetAudioManager()->GetSlot(player.GetVoiceSlot()).sampleRate, 48000);
    EXPECT_EQ(player.GetPicture().width, 640u);
    EXPECT_EQ(player.GetPicture().height, 360u);
    EXPECT_FLOAT_EQ(player.GetPicture().pixelAspect, 1.0f);
    for (std::uint32_t i = 0; i < Video::CTheoraTrack::kTextureCount; ++i)
        EXPECT_EQ(Texture(PictureTrack()->GetTexture(i))->GetName(), std::string(kIntro) + "_" + std::to_string(i));

    player.Play(false);
    const float goldenTimes[] = {1.0f, 3.0f, 5.0f, 7.0f};
    std::size_t nextGolden = 0;
    float played = 0.0f;
    float worstDrift = 0.0f;
    std::uint32_t frameEvents = 0;
    float lastShown = 0.0f;
    float worstGap = 0.0f;
    while (receiver.ended == 0 && played < 12.0f) {
        Step();
        played += kStep;
        Video::CVorbisTrack* sound = SoundTrack();
        // In step: the picture shown is the one the sound has reached.
        if (sound && GetAudioManager()->GetSamplesPlayed(player.GetVoiceSlot()) > 0 && played < 7.5f)
            worstDrift = std::max(worstDrift, std::fabs(PictureTrack()->GetTime() - sound->GetTime()));
        const std::uint32_t events = log.Count(VIDEO_EVENT_FRAME);
        if (events == frameEvents)
            continue;
        frameEvents = events;
        // No frame is skipped while the picture moves (its last still frames
        // are sent as duplicates and bring no new texture).
        if (played < 7.5f)
            worstGap = std::max(worstGap, PictureTrack()->GetTime() - lastShown);
        lastShown = PictureTrack()->GetTime();
        if (nextGolden < std::size(goldenTimes) && PictureTrack()->GetTime() >= goldenTimes[nextGolden]) {
            const std::string name = "IntroAt" + std::to_string(static_cast<int>(goldenTimes[nextGolden])) + "s";
            const std::string golden = std::string(FJT_SOURCE_DIR) + "/tests/video/golden/" + name + ".png";
            std::string report;
            EXPECT_TRUE(TestSupport::MatchesGolden(Picture(lastFrame), golden, 6, &report)) << name << ": " << report;
            ++nextGolden;
        }
    }
    EXPECT_EQ(receiver.ended, 1);
    EXPECT_EQ(nextGolden, std::size(goldenTimes));
    EXPECT_NEAR(played, 8.0f, 0.25f);
    EXPECT_GT(frameEvents, 220u);
    EXPECT_LT(worstGap, 1.5f / 30.0f) << "a frame was dropped";
    EXPECT_GT(lastShown, 7.5f);
    EXPECT_LT(worstDrift, 0.05f + 1.0f / 30.0f);
    EXPECT_TRUE(player.IsStopped());

    // Played again, looping: it comes round and goes on.
    player.Play(true);
    ASSERT_TRUE(StepUntil([this] { return receiver.looped == 1; }, 9.0f));
    EXPECT_EQ(receiver.ended, 1);
    StepUntil([] { return false; }, 0.5f);
    EXPECT_GT(PictureTrack()->GetTime(), 0.3f);
    EXPECT_LT(PictureTrack()->GetTime(), 0.7f);
}

} // namespace
