// sndgen's Ogg Vorbis output and its stereo and loop keys: good recipes give
// files vorbisfile opens with the asked layout and length (a WAV of two
// channels too); bad ones fail and leave nothing.

#include "tests/support/Files.h"

#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class SndGenOgg : public ::testing::Test {
protected:
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    int Run(const std::string& recipe, const std::string& output)
    {
        TestSupport::WriteFile(folder / "r.sndgen", recipe);
        return TestSupport::RunTool("sndgen", TestSupport::Quote((folder / "r.sndgen").string()) + " " +
                                                  TestSupport::Quote((folder / output).string()));
    }

    fs::path folder = TestSupport::MakeScratchFolder("fjt-sndgen-ogg");
};

TEST_F(SndGenOgg, WritesVorbisOfTheAskedLayoutAndLength)
{
    const struct {
        const char* recipe;
        long channels, rate;
        std::int64_t frames;
    } cases[] = {
        {"rate 44100\nchannels 2\nlength 0.5\nlayer tone\nfreq 440\npan 0.5\n", 2, 44100, 22050},
        {"rate 22050\nlength 0.25\nquality -0.1\nlayer noise\n", 1, 22050, 5513},
        // Longer than an effect may be, with a seamless loop.
        {"rate 8000\nchannels 2\nlength 12\nloop 0.5\nquality 1\nlayer tone\nfreq 100\nstart 11\n", 2, 8000, 96000},
        {"rate 44100\nchannels 2\nlength 0\nlayer tone\nfreq 440\n", 2, 44100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        ASSERT_EQ(Run(c.recipe, "out.ogg"), 0);
        FILE* file = std::fopen((folder / "out.ogg").string().c_str(), "rb");
        ASSERT_NE(file, nullptr);
        OggVorbis_File vorbis;
        ASSERT_EQ(ov_open_callbacks(file, &vorbis, nullptr, 0, OV_CALLBACKS_DEFAULT), 0);
        EXPECT_EQ(ov_info(&vorbis, -1)->channels, c.channels);
        EXPECT_EQ(ov_info(&vorbis, -1)->rate, c.rate);
        EXPECT_EQ(ov_pcm_total(&vorbis, -1), c.frames);
        ov_clear(&vorbis); // closes the file
    }
}

TEST_F(SndGenOgg, AStereoWavHasTwoChannelsOfFrames)
{
    ASSERT_EQ(Run("rate 8000\nchannels 2\nlength 0.5\nlayer tone\nfreq 440\npan -1\n", "out.wav"), 0);
    const std::string bytes = TestSupport::ReadFile(folder / "out.wav");
    ASSERT_EQ(bytes.size(), 44u + 4000u * 4u);
    EXPECT_EQ(bytes[22], 2);                 // channels
    EXPECT_EQ(bytes[32], 4);                 // block align
    // Panned hard left: the right channel is silent.
    for (std::size_t frame = 0; frame < 4000; frame += 97) {
        EXPECT_EQ(bytes[44 + frame * 4 + 2], 0);
        EXPECT_EQ(bytes[44 + frame * 4 + 3], 0);
    }
}

TEST_F(SndGenOgg, BadRecipesFailAndLeaveNothing)
{
    const struct {
        const char* recipe;
        const char* output;
    } cases[] = {
        {"length 0.1\nquality 2\nlayer noise\n", "out.ogg"},
        {"length 0.1\nquality 0.5\nlayer noise\n", "out.wav"}, // quality belongs to Ogg
        {"length 0.1\nchannels 3\nlayer noise\n", "out.ogg"},
        {"length 0.1\nlayer noise\npan 0.5\n", "out.ogg"},      // pan needs two channels
        {"length 0.1\nchannels 2\nlayer noise\npan 2\n", "out.ogg"},
        {"length 0.1\nloop 0.2\nlayer noise\n", "out.ogg"},    // a loop longer than the sound
        {"length 601\nlayer noise\n", "out.ogg"},
        {"length 0\nlayer noise\n", "out.wav"},
        {"length 1\nlayer noise\nstart 11\n", "out.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        EXPECT_NE(Run(c.recipe, c.output), 0);
        EXPECT_FALSE(fs::exists(folder / c.output));
    }
}

} // namespace
