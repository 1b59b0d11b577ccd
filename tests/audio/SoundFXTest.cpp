/*
 * Tests how a sound effect gets from WAV bytes to a playable buffer. The first tests hand blocks
 * straight to the parser, which walks the RIFF chunks and points the sound buffer at the samples
 * inside the same block instead of copying them. Others check how a requested name is turned into
 * a file name, and then the whole path through the effect manager, with its reference counts and
 * refusals.
 */
#include "tests/audio/AudioTestUtil.h"

#include "audio/SoundFX.h"
#include "core/files/FileSystem.h"
#include "tests/core/defs/DefTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace AudioTest;
using Audio::CSoundFX;

// The bytes parsed as a sound effect's data, in a block of exactly their size.
struct SParsed {
    bool ok = false;
    std::int32_t format = 0, rate = 0, count = 0;
    std::ptrdiff_t offset = 0; // of the samples in the block
    std::uint32_t blockSize = 0;
};

// Passes the block to the sound, which owns it from SetData on, so nothing is freed here. With
// empty input SetData is not called and Parse runs without any data.
SParsed ParseBytes(const std::string& bytes)
{
    CSoundFX sound(nullptr, nullptr, 0);
    SParsed parsed;
    if (!bytes.empty()) {
        void* block = FileAlloc(bytes.size(), MEMCAT_AUDIO);
        std::memcpy(block, bytes.data(), bytes.size());
        sound.SetData(block, static_cast<std::uint32_t>(bytes.size()));
    }
    parsed.ok = sound.Parse();
    parsed.blockSize = sound.GetDataSize();
    // Without a buffer the fields stay 0, which is what the failing rows of the tables expect.
    if (const Audio::ISoundBuffer* buffer = sound.GetSoundBuffer()) {
        parsed.format = buffer->GetFormat();
        parsed.rate = buffer->GetSampleRate();
        parsed.count = buffer->GetSampleCount();
        // Both pointers lie in the block that goes away with `sound`, so only their distance is
        // kept.
        parsed.offset = buffer->GetData() - sound.GetData();
    }
    return parsed;
}

std::string Bytes(std::size_t count) { return std::string(count, '\x40'); }

TEST(WavReader, FilesWrittenBySndgen)
{
    // Counts are rate times length: 22050 * 0.1 = 2205, 11025 * 0.2 = 2205 and 44100 * 0.01 = 441.
    // The last recipe gives no bits and comes out as 16-bit.
    const struct {
        const char* recipe;
        std::int32_t format, rate, count;
    } cases[] = {
        {"rate 22050\nbits 16\nlength 0.1\nlayer tone\nfreq 440\n", SOUND_FORMAT_MONO16, 22050, 2205},
        {"rate 11025\nbits 8\nlength 0.2\nlayer noise\nlowpass 2000\n", SOUND_FORMAT_MONO8, 11025, 2205},
        {"rate 44100\nlength 0.01\nlayer sweep\nsweep 200 900\nlayer tone\nwave square\nfreq 50\n",
         SOUND_FORMAT_MONO16, 44100, 441},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        const std::string wav = SndGen(c.recipe);
        ASSERT_FALSE(wav.empty());
        const SParsed parsed = ParseBytes(wav);
        EXPECT_TRUE(parsed.ok);
        EXPECT_EQ(parsed.format, c.format);
        EXPECT_EQ(parsed.rate, c.rate);
        EXPECT_EQ(parsed.count, c.count);
        // 12 bytes of RIFF header, 8 + 16 for the fmt chunk and 8 for the data chunk's header make
        // 44.
        EXPECT_EQ(parsed.offset, 44);
    }
}

// Only mono PCM with 8 or 16 bits is accepted, and chunks may come in any order.
TEST(WavReader, FilesWrittenByHand)
{
    const std::string fmt8 = Chunk("fmt ", FmtBody(1, 1, 8000, 8));
    const std::string fmt16 = Chunk("fmt ", FmtBody(1, 1, 16000, 16));
    // Offsets are the sum of what precedes the samples. Data first gives 12 + 8 = 20. The 3-byte
    // LIST chunk gives 12 + 11 + 24 + 8 = 55, because the reader steps by the stated size and does
    // not round up to an even one. Two fmt chunks give 12 + 24 + 24 + 8 = 68. Leftover bytes that
    // fill no frame are dropped, so 11 bytes of 16-bit data are 5 frames.
    const struct {
        const char* name;
        std::string bytes;
        bool ok;
        std::int32_t format, count;
        std::ptrdiff_t offset;
    } cases[] = {
        {"8-bit", Riff(fmt8 + Chunk("data", Bytes(10))), true, SOUND_FORMAT_MONO8, 10, 44},
        {"16-bit, odd byte left over", Riff(fmt16 + Chunk("data", Bytes(11))), true, SOUND_FORMAT_MONO16, 5, 44},
        {"data before fmt", Riff(Chunk("data", Bytes(6)) + fmt16), true, SOUND_FORMAT_MONO16, 3, 20},
        {"odd chunk without a pad byte", Riff(Chunk("LIST", "abc") + fmt8 + Chunk("data", Bytes(4))), true,
         SOUND_FORMAT_MONO8, 4, 55},
        {"the last fmt wins", Riff(Chunk("fmt ", FmtBody(1, 2, 8000, 8)) + fmt8 + Chunk("data", Bytes(4))), true,
         SOUND_FORMAT_MONO8, 4, 68},
        {"a longer fmt body", Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 16) + "xy") + Chunk("data", Bytes(4))), true,
         SOUND_FORMAT_MONO16, 2, 46},
        {"empty", "", false, 0, 0, 0},
        {"shorter than 12 bytes", "RIFF\x04\0\0\0WAV", false, 0, 0, 0},
        {"not RIFF", "RIFX" + Riff(fmt8 + Chunk("data", Bytes(4))).substr(4), false, 0, 0, 0},
        {"not WAVE", Riff(fmt8 + Chunk("data", Bytes(4))).replace(8, 4, "AVI "), false, 0, 0, 0},
        {"no fmt", Riff(Chunk("data", Bytes(4))), false, 0, 0, 0},
        {"no data", Riff(fmt8), false, 0, 0, 0},
        {"stereo", Riff(Chunk("fmt ", FmtBody(1, 2, 8000, 16)) + Chunk("data", Bytes(8))), false, 0, 0, 0},
        {"24-bit", Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 24)) + Chunk("data", Bytes(9))), false, 0, 0, 0},
        {"float samples", Riff(Chunk("fmt ", FmtBody(3, 1, 8000, 16)) + Chunk("data", Bytes(8))), false, 0, 0, 0},
        {"zero channels", Riff(Chunk("fmt ", FmtBody(1, 0, 8000, 16)) + Chunk("data", Bytes(8))), false, 0, 0, 0},
        {"zero bits", Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 0)) + Chunk("data", Bytes(8))), false, 0, 0, 0},
        {"zero rate", Riff(Chunk("fmt ", FmtBody(1, 1, 0, 16)) + Chunk("data", Bytes(8))), false, 0, 0, 0},
        // The data chunk's size is held to the bytes that follow it.
        {"truncated data", Riff(fmt16 + Chunk("data", 1000, Bytes(10))), true, SOUND_FORMAT_MONO16, 5, 44},
        {"data size past 4 GiB of samples", Riff(fmt8 + Chunk("data", 0xFFFFFFFF, Bytes(3))), true, SOUND_FORMAT_MONO8, 3,
         44},
        // A fmt body under 16 bytes is not read past its end.
        {"short fmt body", Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 8).substr(0, 14)) + Chunk("data", Bytes(4))), false, 0,
         0, 0},
        {"fmt cut by the file's end", Riff(Chunk("data", Bytes(4)) + Chunk("fmt ", FmtBody(1, 1, 8000, 8).substr(0, 15))),
         false, 0, 0, 0},
        // No samples: refused, so that no player wraps by a length of 0.
        {"empty data chunk", Riff(fmt16 + Chunk("data", "")), false, 0, 0, 0},
        {"one byte of 16-bit data", Riff(fmt16 + Chunk("data", Bytes(1))), false, 0, 0, 0},
        {"data header at the very end", Riff(fmt8 + "data"), false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SParsed parsed = ParseBytes(c.bytes);
        EXPECT_EQ(parsed.ok, c.ok);
        EXPECT_EQ(parsed.format, c.format);
        EXPECT_EQ(parsed.count, c.count);
        if (c.ok) {
            EXPECT_EQ(parsed.offset, c.offset);
            // The samples must end inside the block whatever size the file claims. In the
            // truncated row, 44 + 5 * 2 = 54 is exactly the block's size, although the chunk
            // states 1000 bytes.
            EXPECT_LE(parsed.offset + c.count * static_cast<std::ptrdiff_t>(BytesPerFrame(c.format)),
                      static_cast<std::ptrdiff_t>(parsed.blockSize));
        }
    }
}

// The last three characters are replaced without looking for a dot, so "abc" becomes "wav". Names
// under three characters get ".wav" appended instead. The limit is 255 characters for the name
// asked for, and replacing keeps the length: 255 gives 252 + 3.
TEST(SoundFXName, ExtensionBecomesWavWithinTheNameLimit)
{
    const struct {
        std::string name;
        bool ok;
        std::string file;
    } cases[] = {{"Sounds/UI/Click.ogg", true, "Sounds/UI/Click.wav"},
                 {"Sounds/UI/Click.wav", true, "Sounds/UI/Click.wav"},
                 {"Sounds/Beep.xyz", true, "Sounds/Beep.wav"},
                 {"abc", true, "wav"},
                 {"ab", true, "ab.wav"},
                 {"a", true, "a.wav"},
                 {"", true, ".wav"},
                 {std::string(255, 'a'), true, std::string(252, 'a') + "wav"},
                 {std::string(252, 'a'), true, std::string(249, 'a') + "wav"},
                 {std::string(251, 'a') + "x", true, std::string(249, 'a') + "wav"},
                 {std::string(256, 'a'), false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file;
        EXPECT_EQ(CSoundFX::MakeFileName(c.name.c_str(), file), c.ok);
        // The output string is checked only on success; a refused name makes no promise about it.
        if (c.ok) {
            EXPECT_EQ(file, c.file);
        }
    }
}

// Each test gets its own initialised manager and writes the pack it needs.
class SoundFXLoad : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ASSERT_TRUE(audio.Init(SAudioVolumes{}));
    }
    CAudioManager audio{CAudioManager::EOutput::Offline};
};

TEST_F(SoundFXLoad, LoadsThroughTheManagerUnderTheNameAskedFor)
{
    // Beep holds 200 bytes of 16-bit mono, hence the 100 samples expected below. The Empty and
    // Stereo files exist and can be read, so their refusal comes from parsing.
    WritePack({{"Sounds/Beep.wav", MonoWav(16, 22050, Bytes(200))},
               {"ab.wav", MonoWav(8, 8000, Bytes(7))},
               {"Sounds/Empty.wav", MonoWav(16, 22050, "")},
               {"Sounds/Stereo.wav", Riff(Chunk("fmt ", FmtBody(1, 2, 8000, 16)) + Chunk("data", Bytes(8)))}});
    Audio::CSoundFXManager* effects = audio.GetSoundFXManager();
    const std::int32_t beep = effects->Acquire("Sounds/Beep.ogg");
    ASSERT_GE(beep, 0);
    CSoundFX* sound = effects->GetResource(beep);
    // The resource keeps the requested name, although the file opened was Beep.wav.
    EXPECT_EQ(sound->GetName(), "Sounds/Beep.ogg");
    EXPECT_TRUE(sound->IsLoaded());
    EXPECT_EQ(sound->GetSoundBuffer()->GetSampleCount(), 100);
    EXPECT_EQ(sound->GetAudioManager(), &audio);
    // Lookup ignores letter case and treats both slashes alike, so a different spelling does not
    // load the file twice.
    EXPECT_EQ(effects->Acquire("sounds\\BEEP.ogg"), beep); // the same resource, one more reference
    EXPECT_EQ(sound->GetRefCount(), 2);
    // A two-character name reaches ab.wav through the appending rule.
    const std::int32_t shortName = effects->Acquire("ab");
    EXPECT_GE(shortName, 0);
    effects->Release(shortName);

    // The last name has 7 + 260 + 4 = 271 characters and is over the limit of 255 before any file
    // is looked for.
    const std::string refused[] = {"Sounds/Missing.wav", "Sounds/Empty.wav", "Sounds/Stereo.wav",
                                   "Sounds/" + std::string(260, 'a') + ".wav"};
    for (const std::string& name : refused)
        EXPECT_EQ(effects->Acquire(name.c_str()), -1) << name;
    // A failed load leaves no entry behind under its name.
    EXPECT_EQ(effects->Find("Sounds/Empty.wav"), -1);
    // Two acquires succeeded, so it takes two releases before the name is gone.
    effects->Release(beep);
    effects->Release(beep);
    EXPECT_EQ(effects->Find("Sounds/Beep.ogg"), -1);
}

} // namespace
