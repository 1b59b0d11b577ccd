// The mixer rendering 10 s of output from 64 playing voices of mixed formats,
// rates and ratios, each filtered and placed by the positional calculator,
// beside a plain loop over float arrays doing the same resampling, filter and
// gains (no queue, no sample decoding, no lock) in the same run. Reports the
// time per voice and output frame of each and the mixer's time over the loop's.

#include "bench/support/AlternatingRounds.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Positional.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace Platform::Audio;

// Renders 10 s of audio from 64 looping voices through CMixer and through a hand-written float
// loop, and times both. MakeVoices builds the sources from a fixed seed and stores every sample
// twice, as PCM bytes for the mixer and as floats for the loop. The benchmark turns each setup
// into a started source voice and an SPlainVoice, then runs both sides block by block in every
// round. The loop keeps its position and filter state from block to block, and it points into the
// setups, so they must outlive it.
constexpr int kVoices = 64;
constexpr std::uint32_t kOutputFrames = kDeviceSampleRate * 10;
constexpr std::uint32_t kBlockFrames = 960; // 20 ms blocks, 500 of them

// matrix is indexed as output * 2 + input: entries 0 and 1 feed the left output from the two
// source channels, 2 and 3 the right. A mono voice uses entries 0 and 2.
struct SVoiceSetup {
    SVoiceFormat format;
    float ratio = 1.0f;
    float lowPass = 1.0f;
    float volume = 1.0f;
    float matrix[4] = {};
    std::vector<std::uint8_t> pcm;
    std::vector<float> samples; // the same frames as floats, interleaved
    std::uint32_t frames = 0;
};

std::vector<SVoiceSetup> MakeVoices()
{
    const std::uint32_t rates[] = {11025, 22050, 32000, 44100, 48000};
    std::vector<SVoiceSetup> voices(kVoices);
    std::uint32_t seed = 12345;
    // Layout, rate and ratio cycle with periods 4, 5 and 7, so the combinations keep changing.
    // Voice 4, for example, is mono 16-bit at 48000 Hz with ratio 0.5 + 1.5 * 4 / 6 = 1.5.
    for (int v = 0; v < kVoices; ++v) {
        SVoiceSetup& voice = voices[v];
        voice.format.channels = 1 + (v % 4 >= 2 ? 1 : 0);
        voice.format.bitsPerSample = v % 2 == 0 ? 16 : 8;
        voice.format.sampleRate = rates[v % 5];
        voice.ratio = 0.5f + 1.5f * static_cast<float>(v % 7) / 6.0f;
        voice.volume = 0.02f;
        // Half a second plus v frames, so voices that share a rate still differ in loop length.
        voice.frames = voice.format.sampleRate / 2 + static_cast<std::uint32_t>(v);
        const std::uint32_t count = voice.frames * voice.format.channels;
        for (std::uint32_t i = 0; i < count; ++i) {
            seed = seed * 1664525u + 1013904223u;
            if (voice.format.bitsPerSample == 16) {
                const auto s = static_cast<std::int16_t>(seed >> 16);
                // Stored low byte first: s = -2 becomes the bytes FE FF here and the float -2 /
                // 32768 below.
                voice.pcm.push_back(static_cast<std::uint8_t>(s & 0xFF));
                voice.pcm.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(s) >> 8) & 0xFF));
                voice.samples.push_back(static_cast<float>(s) / 32768.0f);
            } else {
                const auto s = static_cast<std::uint8_t>(seed >> 24);
                voice.pcm.push_back(s);
                // Eight-bit samples are unsigned around 128: 0 becomes -1.0, 128 becomes 0.0 and
                // 255 about 0.992.
                voice.samples.push_back((static_cast<float>(s) - 128.0f) / 128.0f);
            }
        }
        // Placed around the listener; stereo voices keep a plain matrix.
        SPositionalEmitter emitter;
        const float angle = static_cast<float>(v) * 0.7f;
        emitter.position[0] = 8.0f * std::sin(angle);
        emitter.position[2] = 8.0f * std::cos(angle) + static_cast<float>(v % 3);
        emitter.radius = 20.0f;
        const SPositionalResult placed = CalculatePositional(emitter);
        // A direct factor of 1 gives 2 * sin(pi / 6) = 1.0. The benchmark undoes this sine with
        // asin when it works out the loop's filter coefficient.
        voice.lowPass = 2.0f * std::sin(3.14159265f / 6.0f * placed.lowPassDirect);
        if (voice.format.channels == 1) {
            voice.matrix[0] = placed.coefficients[0];
            voice.matrix[2] = placed.coefficients[1];
        } else {
            voice.matrix[0] = 0.8f;
            voice.matrix[3] = 0.8f;
        }
    }
    return voices;
}

// The baseline: float sources looped, the same 32.32 resampling step, the
// one-pole filter and the gains.
struct SPlainVoice {
    const float* samples;
    std::uint32_t channels, frames;
    // Fixed point with 32 fraction bits: step is the advance in source frames per output frame,
    // phase keeps just the fraction, and cursor is the whole frame, below frames whenever an
    // output frame starts.
    std::uint64_t step, phase = 0;
    std::uint32_t cursor = 0;
    float a, state[2] = {};
    float m[4];
};

void PlainMix(std::vector<SPlainVoice>& voices, float* out, std::uint32_t frames)
{
    for (std::uint32_t i = 0; i < frames * 2; ++i)
        out[i] = 0.0f;
    for (SPlainVoice& v : voices) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            // The last frame interpolates towards frame 0, so the loop's seam is handled like any
            // other pair and nothing past the array is read.
            const std::uint32_t next = v.cursor + 1 == v.frames ? 0 : v.cursor + 1;
            const float t = static_cast<float>(v.phase) * (1.0f / 4294967296.0f);
            // x[1] stays unset for a mono voice, which is why the mono branch reads x[0] alone.
            float x[2];
            for (std::uint32_t c = 0; c < v.channels; ++c) {
                const float s0 = v.samples[v.cursor * v.channels + c];
                const float s1 = v.samples[next * v.channels + c];
                v.state[c] += v.a * (s0 + (s1 - s0) * t - v.state[c]);
                x[c] = v.state[c];
            }
            if (v.channels == 1) {
                out[2 * i] += v.m[0] * x[0];
                out[2 * i + 1] += v.m[2] * x[0];
            } else {
                out[2 * i] += v.m[0] * x[0] + v.m[1] * x[1];
                out[2 * i + 1] += v.m[2] * x[0] + v.m[3] * x[1];
            }
            v.phase += v.step;
            // Carries whole frames out of phase before the mask drops them. With a step of 1.5
            // frames the cursor goes 0, 1, 3, 4 while the fraction alternates between 0 and one
            // half.
            v.cursor += static_cast<std::uint32_t>(v.phase >> 32);
            v.phase &= 0xFFFFFFFFull;
            while (v.cursor >= v.frames)
                v.cursor -= v.frames;
        }
    }
    for (std::uint32_t i = 0; i < frames * 2; ++i) {
        const float s = out[i];
        out[i] = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
    }
}

void BM_MixerRender64Voices(benchmark::State& state)
{
    const std::vector<SVoiceSetup> setups = MakeVoices();
    CMixer mixer;
    std::vector<SPlainVoice> plain;
    for (const SVoiceSetup& setup : setups) {
        CSourceVoice* voice = mixer.CreateSourceVoice(setup.format);
        SSourceBuffer buffer;
        buffer.audioData = setup.pcm.data();
        buffer.audioBytes = static_cast<std::uint32_t>(setup.pcm.size());
        buffer.loopLength = setup.frames;
        buffer.loopCount = kLoopInfinite;
        voice->SubmitSourceBuffer(buffer);
        voice->SetFrequencyRatio(setup.ratio);
        voice->SetLowPass(setup.lowPass, 1.0f);
        voice->SetVolume(setup.volume);
        float levels[4];
        // A mono voice has one level per output, so entries 0 and 2 are packed side by side.
        // Copied unpacked, the unused entry 1 would land in the right output's place.
        if (setup.format.channels == 1) {
            levels[0] = setup.matrix[0];
            levels[1] = setup.matrix[2];
        } else {
            for (int i = 0; i < 4; ++i)
                levels[i] = setup.matrix[i];
        }
        voice->SetOutputMatrix(setup.format.channels, 2, levels);
        voice->Start();

        SPlainVoice p;
        p.samples = setup.samples.data();
        p.channels = setup.format.channels;
        p.frames = setup.frames;
        p.step = static_cast<std::uint64_t>(std::llround(static_cast<double>(setup.format.sampleRate) * setup.ratio /
                                                         kDeviceSampleRate * 4294967296.0));
        // asin recovers the angle behind lowPass: 1.0 gives pi / 6, so a = 1 - exp(-pi / 3), about
        // 0.65.
        p.a = static_cast<float>(1.0 - std::exp(-2.0 * std::asin(setup.lowPass / 2.0)));
        // Volume is folded into the gains, so the loop spends no extra multiply on it.
        for (int i = 0; i < 4; ++i)
            p.m[i] = setup.matrix[i] * setup.volume;
        plain.push_back(p);
    }

    std::vector<float> out(kBlockFrames * 2);
    double plainSeconds = 1e30, mixerSeconds = 1e30;
    bool plainFirst = true;
    for (auto _ : state) {
        Bench::Round(
            plainFirst, plainSeconds, mixerSeconds,
            [&] {
                for (std::uint32_t done = 0; done < kOutputFrames; done += kBlockFrames) {
                    PlainMix(plain, out.data(), kBlockFrames);
                    benchmark::DoNotOptimize(out.data());
                }
                benchmark::ClobberMemory();
            },
            [&] {
                for (std::uint32_t done = 0; done < kOutputFrames; done += kBlockFrames) {
                    mixer.Render(kBlockFrames, out.data());
                    benchmark::DoNotOptimize(out.data());
                }
                benchmark::ClobberMemory();
            });
        // Swaps the order for the next round, so that neither side gains from always running
        // second.
        plainFirst = !plainFirst;
    }
    // 64 voices * 480,000 frames = 30,720,000, the divisor for both per-frame times. A mixer time
    // of 0.1 s would read as about 3.3 ns per voice frame and a realtime factor of 100.
    const double voiceFrames = static_cast<double>(kVoices) * kOutputFrames;
    Bench::ReportRounds(state, "plain", plainSeconds, "mixer", mixerSeconds, "mixer_vs_plain", voiceFrames);
    state.counters["plain_ns_per_voice_frame"] = plainSeconds / voiceFrames * 1e9;
    state.counters["mixer_ns_per_voice_frame"] = mixerSeconds / voiceFrames * 1e9;
    state.counters["mixer_realtime_factor"] = 10.0 / mixerSeconds;
}
BENCHMARK(BM_MixerRender64Voices)->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace
