#include "platform/audio/Mixer.h"
#include "tests/platform/audio/MixerTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace MixerTest;

constexpr std::uint32_t kBlockFrames = 64;
constexpr int kBlocks = 300;

void FillBlock(std::vector<std::uint8_t>& block, int value)
{
    const auto frame = Pcm16({value * 16});
    for (std::uint32_t i = 0; i < kBlockFrames; ++i)
        std::memcpy(block.data() + 2 * i, frame.data(), 2);
}

// A streaming player on its own thread refills two blocks in turn whenever
// fewer than two are queued, while this thread mixes. Had a block left the
// queue before its last frame was mixed, the producer would overwrite audio
// still being played and the mix would show a value out of order.
TEST(MixerThreads, StreamingRefillsNeverOverwriteThePlayingBuffer)
{
    CMixer mixer;
    CSourceVoice* voice = LeftOnlyMono(mixer);
    ASSERT_NE(voice, nullptr);
    voice->Start();

    std::atomic<bool> done{false};
    std::thread producer([&] {
        std::vector<std::uint8_t> blocks[2] = {std::vector<std::uint8_t>(kBlockFrames * 2),
                                               std::vector<std::uint8_t>(kBlockFrames * 2)};
        int fill = 0;
        for (int value = 1; value <= kBlocks && !done.load();) {
            if (voice->GetState().buffersQueued >= 2) {
                std::this_thread::yield();
                continue;
            }
            FillBlock(blocks[fill], value);
            SSourceBuffer buffer = Whole(blocks[fill]);
            EXPECT_TRUE(voice->SubmitSourceBuffer(buffer));
            fill = 1 - fill;
            ++value;
        }
        // Keep the blocks alive until the mixer has played them.
        while (!done.load() && voice->GetState().buffersQueued > 0)
            std::this_thread::yield();
    });
    // Another thread turns the voice's other knobs meanwhile, to no audible effect.
    std::thread knobs([&] {
        while (!done.load()) {
            voice->SetFrequencyRatio(1.0f);
            voice->SetLowPass(1.0f, 1.0f);
            voice->SetVolume(1.0f);
            CSourceVoice* other = mixer.CreateSourceVoice({2, 8, 22050});
            if (other) {
                other->SetVolume(0.0f);
                other->Start();
                mixer.DestroyVoice(other);
            }
        }
    });

    std::vector<int> heard;
    std::uint64_t consumed = 0;
    for (int round = 0; round < 200000 && consumed < kBlocks * kBlockFrames; ++round) {
        const SStereo out = Render(mixer, 37);
        for (float sample : out.left) {
            const int value = static_cast<int>(sample * 32768.0f) / 16;
            if (value != 0) {
                heard.push_back(value);
                ++consumed;
            }
        }
        if (round % 8 == 0)
            std::this_thread::yield();
    }
    done.store(true);
    producer.join();
    knobs.join();

    ASSERT_EQ(heard.size(), static_cast<std::size_t>(kBlocks) * kBlockFrames);
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], static_cast<int>(i / kBlockFrames) + 1) << "frame " << i;
    EXPECT_EQ(voice->GetState().samplesPlayed, static_cast<std::uint64_t>(kBlocks) * kBlockFrames);
}

// Voices created, driven and destroyed on several threads while the mix runs.
TEST(MixerThreads, VoiceCallsFromOtherThreadsDuringTheMix)
{
    CMixer mixer;
    std::atomic<bool> done{false};
    const auto bytes = Pcm16({100, 200, 300, 400, 500, 600, 700, 800});
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < 300; ++i) {
                CSourceVoice* voice = mixer.CreateSourceVoice({1u + static_cast<std::uint32_t>(w % 2), 16, 44100});
                ASSERT_NE(voice, nullptr);
                SSourceBuffer buffer = Whole(bytes);
                buffer.loopLength = 8 / (1 + w % 2);
                buffer.loopCount = kLoopInfinite;
                buffer.audioBytes = 16;
                voice->SubmitSourceBuffer(buffer);
                voice->SetFrequencyRatio(0.5f + 0.5f * static_cast<float>(w));
                voice->SetLowPass(0.5f, 1.0f);
                voice->Start();
                std::this_thread::yield();
                (void)voice->GetState();
                voice->Stop();
                voice->FlushSourceBuffers();
                mixer.DestroyVoice(voice);
            }
        });
    }
    std::thread mixing([&] {
        std::vector<float> out(2 * 256);
        while (!done.load())
            mixer.Render(256, out.data());
    });
    for (std::thread& worker : workers)
        worker.join();
    done.store(true);
    mixing.join();
    EXPECT_EQ(mixer.GetVoiceCount(), 0u);
}

} // namespace
