#pragma once
// Helpers of the sound and music tests: Ogg files made by sndgen, their
// whole PCM as vorbisfile decodes it, and a data folder with an audio
// manager on the offline mixer whose streaming pass the test drives.

#include "tests/audio/AudioTestUtil.h"
#include "tests/core/defs/DefTestUtil.h"

#include "audio/SoundBuffer.h"
#include "audio/SoundOGG.h"
#include "audio/SoundOGGManager.h"
#include "core/files/StreamIn.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace AudioTest {

// Runs sndgen over the recipe into an Ogg file; the bytes, empty when it failed.
inline std::string SndGenOgg(const std::string& recipe)
{
    const std::filesystem::path folder = TestSupport::MakeScratchFolder("fjt-sndgen-ogg");
    TestSupport::WriteFile(folder / "recipe.sndgen", recipe);
    const int status = TestSupport::RunTool("sndgen", TestSupport::Quote((folder / "recipe.sndgen").string()) + " " +
                                                          TestSupport::Quote((folder / "out.ogg").string()));
    std::string bytes = status == 0 ? TestSupport::ReadFile(folder / "out.ogg") : std::string();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return bytes;
}

// A recipe of a tone at 44.1 kHz, stereo, of the given length; a loop cross-fades.
inline std::string ToneRecipe(double seconds, bool loop = false, int channels = 2, int rate = 44100)
{
    std::string recipe = "rate " + std::to_string(rate) + "\nchannels " + std::to_string(channels) + "\nlength " +
                         std::to_string(seconds) + "\n";
    if (loop)
        recipe += "loop 0.02\n";
    recipe += "layer tone\nwave triangle\nfreq 330\nvolume 0.5\nlayer noise\nseed 5\nlowpass 2000\nvolume 0.2\n";
    return recipe;
}

struct SDecoded {
    std::int32_t channels = 0;
    std::int32_t rate = 0;
    std::vector<std::uint8_t> pcm; // 16-bit little-endian, interleaved
};

// The whole sound as ov_read gives it, from the frame given on.
inline SDecoded DecodeOgg(const std::string& bytes, std::int64_t fromFrame = 0)
{
    SDecoded decoded;
    CStreamInMem stream;
    if (!stream.Open(bytes.data(), static_cast<std::uint32_t>(bytes.size())))
        return decoded;
    OggVorbis_File file;
    if (ov_open_callbacks(&stream, &file, nullptr, 0, Audio::GetOggCallbacks()) != 0)
        return decoded;
    decoded.channels = ov_info(&file, -1)->channels;
    decoded.rate = static_cast<std::int32_t>(ov_info(&file, -1)->rate);
    if (fromFrame > 0)
        ov_pcm_seek(&file, fromFrame);
    char chunk[4096];
    int section = 0;
    for (;;) {
        const long n = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &section);
        if (n <= 0)
            break;
        decoded.pcm.insert(decoded.pcm.end(), chunk, chunk + n);
    }
    ov_clear(&file);
    return decoded;
}

inline std::vector<std::uint8_t> BufferBytes(const Audio::CSoundBuffer& buffer)
{
    return std::vector<std::uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

inline bool AllZero(const std::uint8_t* data, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

// A data folder and an audio manager on the offline mixer; the streaming
// thread is stopped, so the test runs each streaming pass itself.
class CMusicTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ASSERT_TRUE(audio.Init(SAudioVolumes{1.0f, 1.0f, 1.0f, 1.0f}));
        oggs = audio.GetSoundOGGManager();
        ASSERT_NE(oggs, nullptr);
        oggs->StopStreamingThread();
        audio.Update(0.3f); // past the start-up fade
    }
    void TearDown() override
    {
        audio.Shutdown();
        DataFolderTest::TearDown();
    }

    // Frames of output mixed on the test's thread; the mix.
    std::vector<float> Render(std::uint32_t frames)
    {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        audio.GetMixer()->Render(frames, out.data());
        return out;
    }

    CAudioManager audio{CAudioManager::EOutput::Offline};
    Audio::CSoundOGGManager* oggs = nullptr;
};

} // namespace AudioTest
