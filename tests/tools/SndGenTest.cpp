// sndgen as the content build runs it: good recipes give mono PCM WAV files
// of the asked rate, depth and length; bad ones fail and leave nothing.

#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reads four bytes, lowest first. Going through unsigned char matters because plain char may be
// signed, and a byte such as 0x80 would then spread ones over the higher bits.
std::uint32_t Read32(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

// The folder is made when the fixture is constructed, so each test has its own and TearDown
// deletes it.
class SndGen : public ::testing::Test {
protected:
    // With an empty path the recipe and the output would land in the current directory, so a fatal
    // failure here keeps the test body from running.
    void SetUp() override { ASSERT_FALSE(folder.empty()); }
    void TearDown() override
    {
        // Taking the error code keeps a failed delete from throwing, and the result is ignored so
        // that it cannot fail a test.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Overwrites the recipe on each call and keeps the same output path, so cases in a loop share
    // one file name.
    int Run(const std::string& recipe)
    {
        TestSupport::WriteFile(folder / "r.sndgen", recipe);
        return TestSupport::RunTool("sndgen", TestSupport::Quote((folder / "r.sndgen").string()) + " " +
                                                  TestSupport::Quote(Output().string()));
    }
    fs::path Output() const { return folder / "out.wav"; }

    fs::path folder = TestSupport::MakeScratchFolder("fjt-sndgen");
};

// The last check of each case depends on the depth: 8-bit WAV samples are unsigned with silence at
// 0x80, while 16-bit samples are signed with silence at zero.
TEST_F(SndGen, WritesTheAskedLayoutAndLength)
{
    // Frames are rate times length: 22050 x 0.5 = 11025, 8000 x 0.25 = 2000, 48000 x 0.01 = 480.
    // The first recipe names neither rate nor bits and so pins the defaults of 22050 and 16.
    const struct {
        const char* recipe;
        std::uint32_t rate, bits, frames;
    } cases[] = {
        {"length 0.5\nlayer tone\nfreq 440\n", 22050, 16, 11025},
        {"rate 8000\nbits 8\nlength 0.25 # comment\nlayer noise\nseed 3\n", 8000, 8, 2000},
        {"rate 48000\nlength 0.01\ngain 2\nlayer sweep\nwave saw\nsweep 100 4000\nenvelope 0.001 0.002 0.5 0.003\n"
         "layer tone\nstart 0.005\nduration 0.002\nfreq 1000\nlowpass 500\nhighpass 100\n",
         48000, 16, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        ASSERT_EQ(Run(c.recipe), 0);
        const std::string wav = TestSupport::ReadFile(Output());
        // A 44-byte header, then the samples: the first case has 11025 x 16 / 8 = 22050 bytes of
        // them, 22094 in all. It is an ASSERT because the reads below rely on the size.
        ASSERT_EQ(wav.size(), 44u + c.frames * c.bits / 8);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        // The RIFF size leaves out the tag and the size field itself, 8 bytes together.
        EXPECT_EQ(Read32(wav, 4), wav.size() - 8);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        // Two 16-bit fields are read as one value: the format is the low half and the channel
        // count the high half. The bit depth at 34 is likewise the high half of the read at 32.
        EXPECT_EQ(Read32(wav, 20) & 0xFFFF, 1u);         // PCM
        EXPECT_EQ(Read32(wav, 20) >> 16, 1u);            // mono
        EXPECT_EQ(Read32(wav, 24), c.rate);
        EXPECT_EQ(Read32(wav, 32) >> 16, c.bits);
        EXPECT_EQ(wav.substr(36, 4), "data");
        EXPECT_EQ(Read32(wav, 40), c.frames * c.bits / 8);
        // Not silent.
        EXPECT_NE(wav.substr(44).find_first_not_of(c.bits == 8 ? '\x80' : '\0'), std::string::npos);
    }
}

TEST_F(SndGen, BadRecipesFailAndLeaveNoOutput)
{
    // Numbers must be whole where the key needs it, finite, within range and of the right count.
    // Key order matters too: rate after a layer is refused although it is valid before one.
    const char* recipes[] = {
        "",                                         // no length, no layer
        "length 0.1\n",                             // no layer
        "layer tone\nfreq 440\n",                   // no length
        "length 0.1\nlayer tone\n",                 // no frequency
        "length 0.1\nlayer chirp\n",                // unknown kind
        "length 0.1\nlayer tone\nfreq 440\nwave noise\n",
        "length 0.1\nbits 12\nlayer noise\n",
        "length 0.1\nrate 100\nlayer noise\n",
        "length 0.1\nrate 22050.5\nlayer noise\n",
        "length 11\nlayer noise\n",
        "length 0.1\nlayer tone\nfreq 440\nvolume -1\n",
        "length 0.1\nlayer tone\nfreq 440x\n",
        "length 0.1\nlayer tone\nfreq 440 880\n",  // a value too many
        "length 0.1\nlayer tone\nfreq nan\n",
        "length 0.1\nlayer noise\nfreq 440\n",      // noise has no frequency
        "length 0.1\nlayer noise\nrate 8000\n",     // sound keys come before the layers
        "length 0.1\nlayer noise\nenvelope 0 0 2 0\n",
        "length 0.1\ncolour red\nlayer noise\n",
    };
    for (const char* recipe : recipes) {
        SCOPED_TRACE(recipe);
        EXPECT_NE(Run(recipe), 0);
        EXPECT_FALSE(fs::exists(Output()));
        // Neither the output nor a file of that name with .tmp added may remain after a failure.
        EXPECT_FALSE(fs::exists(Output().string() + ".tmp"));
    }
}

} // namespace
