// Samples and blends a 60-bone clip with position, rotation and scale keys
// into a pose (BlendBone over every bone) at 1,000 random times, beside a plain
// loop that decodes the same two keys per channel from precomputed indices and
// blends them; prints the time per bone of each and their ratio.

#include "anim/Anim.h"
#include "anim/AnimInstance.h"
#include "anim/AnimManager.h"
#include "bench/support/ClipFile.h"
#include "bench/support/RatioReporter.h"
#include "core/files/MemoryFile.h"
#include "core/math/MathUtils.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kBones = 60;
constexpr std::uint32_t kFrames = 121;
// The keys span the whole clip: 15 gaps of 8 frames reach frame 120, the last of the 121.
constexpr std::uint32_t kKeysPerChannel = 16; // every 8 frames
constexpr std::uint32_t kTimes = 1000;

// Loads a generated clip, then prepares what both benchmarks share: the sample times, the
// baseline's key pairs and the pose. If the load fails, instance stays null, which is what the
// benchmarks test before running.
struct SFixture {
    SFixture()
    {
        file = Bench::MakeClipFile(kBones, kFrames, kKeysPerChannel, 1);
        clips.Init();
        auto* clip = clips.CreateResource(0);
        CMemoryFile memory(file.data(), static_cast<std::uint32_t>(file.size()));
        clip->SetName("Anims/Bench.anim");
        if (!clip->LoadFromFile(&memory)) {
            // The clip is not yet in the manager, so it is released directly; the handle stays -1
            // and the destructor skips it.
            clip->Release();
            return;
        }
        handle = clips.AddResource(clip);
        instance = clips.CreateInstance(handle, Anim::ANIM_PLAY_LOOP, Anim::ANIM_ADVANCE_TIME, 1.0f);
        std::uint32_t state = 7;
        for (std::uint32_t i = 0; i < kTimes; ++i) {
            // A fixed seed gives the same times in every run. The first step yields 4029102, whose
            // upper bits are 61, so the first time is 61 / 32768 * 120, about 0.22. The largest
            // possible is just under 120, so no time reaches the last frame.
            state = state * 214013u + 2531011u;
            times.push_back(static_cast<float>((state >> 16) & 0x7FFF) / 32768.0f * (kFrames - 1));
        }
        // The baseline's key indices and factors, found once.
        const unsigned char* keyArrays[3];
        // Steps over the 4-byte track count and the 60 track records to the first of three key
        // arrays, each a 32-bit key count followed by its keys.
        const unsigned char* at = clip->GetData() + Anim::kAnimTrackCountOffset + 4 + kBones * Anim::kAnimTrackBytes;
        for (auto& keys : keyArrays) {
            keys = at + 4;
            at += 4 + std::size_t{ReadLittleEndian32(at)} * Anim::kAnimKeyBytes;
        }
        for (float time : times)
            for (std::uint32_t bone = 0; bone < kBones; ++bone)
                for (int channel = 0; channel < 3; ++channel) {
                    // Every bone has 16 keys of 8 bytes in each array, so bone 2 starts at byte
                    // 256.
                    const unsigned char* keys = keyArrays[channel] + std::size_t{bone} * kKeysPerChannel * 8;
                    const Anim::SAnimKeySearch found = Anim::FindAnimKey(keys, kFrames, kKeysPerChannel, time);
                    // The loop order puts a bone's three channels side by side, 180000 spans in
                    // all, and BM_PrecomputedKeys relies on that order. The pointers lead into the
                    // clip's own data, so the clip must stay loaded while they are used.
                    spans.push_back({keys + found.key * 8, keys + found.next * 8, found.factor});
                }
        pose.resize(kBones);
    }
    ~SFixture()
    {
        // The instance goes before the clip it plays, and the manager is shut down last.
        if (instance)
            instance->Release();
        if (handle != -1)
            clips.Release(handle);
        clips.Shutdown();
    }

    // The two keys around a time and the fraction of the way from a to b.
    struct SSpan {
        const unsigned char* a;
        const unsigned char* b;
        float t;
    };
    std::vector<unsigned char> file;
    Anim::CAnimManager clips;
    std::int32_t handle = -1;
    Anim::CAnimInstance* instance = nullptr;
    std::vector<float> times;
    std::vector<SSpan> spans;
    std::vector<CTransform> pose;
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

void BM_BlendBone(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.instance) {
        state.SkipWithError("clip did not load");
        return;
    }
    Anim::SAnimAdvanceInfo step;
    for (auto _ : state) {
        for (float time : f.times) {
            // Moves the clip to the time (30 frames a second, speed 1).
            step.dt = (time - f.instance->GetTime()) / 30.0f;
            // The times come in no order, so the step is often negative: from frame 90 to frame 30
            // it is -2 seconds.
            f.instance->Advance(step);
            for (std::uint32_t bone = 0; bone < kBones; ++bone)
                f.instance->BlendBone(f.pose, static_cast<std::int32_t>(bone), 0.75f);
        }
        benchmark::DoNotOptimize(f.pose.data());
        benchmark::ClobberMemory();
    }
    // One iteration samples 60000 bones, so the time per item is the time per bone.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kTimes * kBones);
}

void BM_PrecomputedKeys(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.instance) {
        state.SkipWithError("clip did not load");
        return;
    }
    for (auto _ : state) {
        // Starts again at the first span in each iteration and moves on by three per bone, in step
        // with the order in which the fixture stored them.
        const SFixture::SSpan* span = f.spans.data();
        for (std::uint32_t i = 0; i < kTimes; ++i)
            for (std::uint32_t bone = 0; bone < kBones; ++bone, span += 3) {
                CTransform sample;
                sample.position = Anim::DecodeVectorKey(span[0].a);
                sample.position.LerpInPlace(Anim::DecodeVectorKey(span[0].b), span[0].t);
                // Channel 1 is the rotation and is interpolated spherically; position (0) and
                // scale (2) are interpolated linearly.
                sample.rotation = Anim::DecodeRotationKey(span[1].a);
                sample.rotation.Slerp(Anim::DecodeRotationKey(span[1].b), span[1].t);
                sample.scale = Anim::DecodeVectorKey(span[2].a);
                sample.scale.LerpInPlace(Anim::DecodeVectorKey(span[2].b), span[2].t);
                // The weight has to match the one BM_BlendBone passes, or the ratio would compare
                // different work.
                f.pose[bone].BlendTowards(sample, 0.75f);
            }
        benchmark::DoNotOptimize(f.pose.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kTimes * kBones);
}

BENCHMARK(BM_BlendBone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrecomputedKeys)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double sampled = reporter.TimePerItem("BM_BlendBone", 1e9);
    const double baseline = reporter.TimePerItem("BM_PrecomputedKeys", 1e9);
    // Above 1 means BlendBone is the slower: 30 ns against 20 ns prints 1.500. A baseline of zero
    // prints 0 instead of dividing by it.
    std::printf("per bone: BlendBone %.1f ns, precomputed keys %.1f ns, ratio %.3f\n", sampled, baseline,
                baseline > 0 ? sampled / baseline : 0.0);
    return 0;
}
