#pragma once
// Helpers of the video tests: films rendered by vidgen (their sound by
// sndgen), packed by the fixture with pakbuild, and a harness that plays
// the decode thread's part on the test's thread with fixed steps beside the
// offline mixer, the player doing the main thread's part.

#include "audio/AudioManager.h"
#include "core/ByteRingBuffer.h"
#include "platform/audio/Mixer.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/support/Files.h"
#include "video/VideoDecoder.h"
#include "video/VideoPlayer.h"
#include "video/VideoProtocol.h"
#include "video/VideoStream.h"
#include "video/TheoraTrack.h"
#include "video/VorbisTrack.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace VideoTest {

// The sound recipes films may name, by file name.
inline const std::map<std::string, std::string>& SoundRecipes()
{
    static const std::map<std::string, std::string> recipes = {
        {"Tone.wav", "rate 48000\nlength 3\nlayer tone\nfreq 440\nvolume 0.5\n"},
        {"Low.wav", "rate 22050\nlength 3\nlayer tone\nfreq 220\nvolume 0.5\n"},
    };
    return recipes;
}

// Runs vidgen over the recipe (its sound files made by sndgen beside it);
// the film's bytes, empty when a tool failed. Films are made once per run.
inline std::string MakeFilm(const std::string& recipe)
{
    static std::map<std::string, std::string> made;
    const auto found = made.find(recipe);
    if (found != made.end())
        return found->second;
    const std::filesystem::path folder = TestSupport::MakeScratchFolder("fjt-vidgen");
    for (const auto& [name, sound] : SoundRecipes()) {
        if (recipe.find(name) == std::string::npos)
            continue;
        TestSupport::WriteFile(folder / (name + ".sndgen"), sound);
        if (TestSupport::RunTool("sndgen", TestSupport::Quote((folder / (name + ".sndgen")).string()) + " " +
                                               TestSupport::Quote((folder / name).string())) != 0)
            return std::string();
    }
    TestSupport::WriteFile(folder / "film.vidgen", recipe);
    const int status = TestSupport::RunTool("vidgen", TestSupport::Quote((folder / "film.vidgen").string()) + " " +
                                                          TestSupport::Quote((folder / "film.ogv").string()));
    std::string bytes = status == 0 ? TestSupport::ReadFile(folder / "film.ogv") : std::string();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!bytes.empty())
        made[recipe] = bytes;
    return bytes;
}

// A one-second film of one flat colour (200, 40, 40) with a blue square
// moving along its bottom rows, so that every frame is new (the encoder
// sends an unchanged frame as a duplicate).
inline std::string FlatFilm(const std::string& extra)
{
    return "length 1\n" + extra +
           "\nlayer gradient\ncolour 200 40 40\ncolour2 200 40 40\nlayer box\ncolour 0 0 255\nrect 0 40 8 8\nmove 56 0\n";
}

// The test films, by their path in the test pack.
inline std::vector<std::pair<std::string, std::string>> TestFilmRecipes()
{
    return {
        {"Video/Plain.ogv", FlatFilm("size 64 48\nsound Tone.wav")},
        {"Video/Chroma422.ogv", FlatFilm("size 64 48\nchroma 422")},
        {"Video/Chroma444.ogv", FlatFilm("size 64 48\nchroma 444")},
        {"Video/Offset.ogv", "length 0.2\nsize 640 360\nframe 656 368\noffset 8 4\nlayer gradient\n"},
        {"Video/Aspect.ogv", FlatFilm("size 64 48\naspect 4 3")},
        {"Video/Mono.ogv", FlatFilm("size 64 48\nsound Low.wav\nchannels 1\nrate 22050")},
        {"Video/NoPicture.ogv", "length 1\npicture off\nsound Tone.wav\n"},
    };
}

// Records that crossed from the decoder to the player.
struct SEventLog {
    std::vector<std::uint32_t> types;
    std::uint32_t Count(std::uint32_t type) const
    {
        std::uint32_t n = 0;
        for (const std::uint32_t t : types)
            n += t == type;
        return n;
    }
};

class CReceiver final : public Video::IVideoEventReceiver {
public:
    void OnVideoLooped() override { ++looped; }
    void OnVideoEnded() override { ++ended; }
    int looped = 0;
    int ended = 0;
};

// The textures fixture (a rasterizer on the recording device, packs in a
// scratch data root) with an offline audio manager and the harness.
class VideoHarness : public TexturesTest::TextureManagerFixture {
protected:
    static constexpr float kStep = 1.0f / 60.0f;

    void SetUp() override
    {
        TextureManagerFixture::SetUp();
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{1.0f, 1.0f, 1.0f, 1.0f}, CAudioManager::EOutput::Offline));
        ASSERT_TRUE(Start(false));
        ASSERT_TRUE(tap.Init(Video::CVideoPlayer::kRingBytes));
    }
    void TearDown() override
    {
        decoder.reset();
        player.Close();
        DestroyAudioManager();
        TextureManagerFixture::TearDown();
    }

    void PackTestFilms()
    {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& [path, recipe] : TestFilmRecipes()) {
            const std::string bytes = MakeFilm(recipe);
            ASSERT_FALSE(bytes.empty()) << "vidgen failed for " << path;
            files.emplace_back(path, bytes);
        }
        WritePack(files);
    }

    // The player with rings only, and a decoder on them; true when it opened.
    bool OpenFilm(const std::string& path)
    {
        EXPECT_TRUE(player.OpenRingsOnly());
        decoder = std::make_unique<Video::CVideoDecoder>(&tap, player.GetCommandRing());
        const bool opened = decoder->Open(path);
        Forward();
        return opened;
    }

    // One step of both sides: the decoder, the records across, the player,
    // and the mixer for the same time.
    void Step(float dt = kStep)
    {
        decoder->Step(dt, &stop);
        Forward();
        player.Update(dt);
        GetAudioManager()->Update(dt);
        if (mix)
            Mix(dt);
    }
    void Mix(float dt)
    {
        const auto frames = static_cast<std::uint32_t>(std::lround(dt * 48000.0f));
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        GetAudioManager()->GetMixer()->Render(frames, out.data());
    }
    // Steps until the condition holds or the seconds have passed; whether it held.
    template <typename Condition>
    bool StepUntil(Condition condition, float seconds, float dt = kStep)
    {
        for (float t = 0.0f; t < seconds; t += dt) {
            if (condition())
                return true;
            Step(dt);
        }
        return condition();
    }

    void Forward()
    {
        std::uint32_t type = 0, length = 0;
        while (tap.ReadHeader(type, length)) {
            std::vector<std::uint8_t> payload(length);
            if (length != 0)
                tap.ReadData(payload.data(), length);
            log.types.push_back(type);
            if (type == VIDEO_EVENT_FRAME && length == 4)
                lastFrame = static_cast<std::int32_t>(payload[0] | (payload[1] << 8) | (payload[2] << 16) |
                                                      (std::uint32_t{payload[3]} << 24));
            player.GetEventRing()->Write(type, payload.data(), length);
        }
    }

    // The converted pixel (blue, green, red, alpha) of a frame texture.
    std::array<std::uint8_t, 4> Pixel(std::int32_t texture, std::uint32_t x, std::uint32_t y)
    {
        std::uint32_t pitch = 0;
        auto* bits = static_cast<std::uint8_t*>(textures->LockTexture(texture, pitch));
        std::array<std::uint8_t, 4> pixel{};
        if (bits)
            std::copy(bits + y * pitch + x * 4, bits + y * pitch + x * 4 + 4, pixel.begin());
        textures->UnlockTexture(texture);
        return pixel;
    }

    Video::CTheoraTrack* PictureTrack() const
    {
        Video::CVideoStream* stream = decoder ? decoder->GetPictureStream() : nullptr;
        return stream ? stream->GetPictureTrack() : nullptr;
    }
    Video::CVorbisTrack* SoundTrack() const
    {
        Video::CVideoStream* stream = decoder ? decoder->GetSoundStream() : nullptr;
        return stream ? stream->GetSoundTrack() : nullptr;
    }
    // Every voice slot held at the player's priority: its request gets none.
    void TakeEveryVoice()
    {
        for (std::uint32_t i = 0; i < CAudioManager::kVoiceSlotCount; ++i)
            ASSERT_NE(GetAudioManager()->AcquireVoice(&voiceHog, Video::CVideoPlayer::kVoicePriority,
                                                      SOUND_FORMAT_STEREO16, 48000, false),
                      -1);
    }

    struct SVoiceHog final : Audio::IVoiceUser {
        void OnVoiceLost(std::int32_t) override {}
    } voiceHog;
    CReceiver receiver;
    Video::CVideoPlayer player{&receiver};
    CByteRingBuffer tap;
    std::unique_ptr<Video::CVideoDecoder> decoder;
    std::atomic<bool> stop{false};
    SEventLog log;
    std::int32_t lastFrame = -1;
    bool mix = true;
};

} // namespace VideoTest
