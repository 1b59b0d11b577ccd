#pragma once
// Helpers of the audio tests: WAV files written by hand or by sndgen, an
// audio manager on the offline mixer, and a voice user that records what
// the manager tells it.

#include "audio/AudioManager.h"
#include "audio/VoiceUser.h"
#include "platform/MessageBox.h"
#include "platform/audio/Mixer.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace AudioTest {

inline void Put16(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

inline void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One chunk: identifier, the size written in its header, and its body (which
// may be shorter or longer than that size).
inline std::string Chunk(const std::string& id, std::uint32_t size, const std::string& body)
{
    std::string out = id;
    Put32(out, size);
    return out + body;
}
inline std::string Chunk(const std::string& id, const std::string& body)
{
    return Chunk(id, static_cast<std::uint32_t>(body.size()), body);
}

inline std::string FmtBody(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits)
{
    std::string body;
    Put16(body, tag);
    Put16(body, channels);
    Put32(body, rate);
    Put32(body, rate * channels * bits / 8);
    Put16(body, channels * bits / 8);
    Put16(body, bits);
    return body;
}

// "RIFF", a size the reader ignores, "WAVE", then the chunks as given.
inline std::string Riff(const std::string& chunks) { return "RIFF" + std::string("\x24\0\0\0", 4) + "WAVE" + chunks; }

inline std::string MonoWav(std::uint32_t bits, std::uint32_t rate, const std::string& samples)
{
    return Riff(Chunk("fmt ", FmtBody(1, 1, rate, bits)) + Chunk("data", samples));
}

// Runs sndgen over the recipe text; the WAV bytes, empty when it failed.
inline std::string SndGen(const std::string& recipe)
{
    const std::filesystem::path folder = TestSupport::MakeScratchFolder("fjt-sndgen");
    TestSupport::WriteFile(folder / "recipe.sndgen", recipe);
    const int status = TestSupport::RunTool(
        "sndgen", TestSupport::Quote((folder / "recipe.sndgen").string()) + " " + TestSupport::Quote((folder / "out.wav").string()));
    std::string bytes = status == 0 ? TestSupport::ReadFile(folder / "out.wav") : std::string();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return bytes;
}

struct SLostCall {
    std::int32_t slot;
    bool voiceStillThere; // the slot still had its voice when the user was told
};

class CRecordingUser final : public Audio::IVoiceUser {
public:
    explicit CRecordingUser(const CAudioManager* manager = nullptr) : manager(manager) {}
    void OnVoiceLost(std::int32_t slot) override
    {
        lost.push_back({slot, manager && manager->GetSlot(slot).voice != nullptr});
    }
    std::vector<SLostCall> lost;

private:
    const CAudioManager* manager;
};

// An initialised manager on the offline mixer: nothing plays unless the test renders.
class COfflineAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        ASSERT_TRUE(manager.Init(volumes));
    }

    // Frames of output mixed on the test's thread.
    void Render(std::uint32_t frames)
    {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        manager.GetMixer()->Render(frames, out.data());
    }
    Platform::Audio::CSourceVoice* Voice(std::int32_t slot) const { return manager.GetSlot(slot).voice; }

    SAudioVolumes volumes{0.9f, 0.5f, 0.8f, 0.7f};
    CAudioManager manager{CAudioManager::EOutput::Offline};
};

} // namespace AudioTest
