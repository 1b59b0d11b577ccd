// One frame of a 60-bone model with three graph layers (a directional node of
// four single nodes on every bone, a multi node of two over the upper two
// thirds at half weight, a single node over the last third at a quarter),
// updated through its graph handle and blended into a pose, beside a plain
// loop that samples and blends the same clips with the same weights into an
// array; prints the time per bone of each and their ratio.

#include "anim/Anim.h"
#include "anim/AnimGraph.h"
#include "anim/AnimGraphInstance.h"
#include "anim/AnimGraphManager.h"
#include "anim/AnimManager.h"
#include "bench/support/ClipFile.h"
#include "bench/support/RatioReporter.h"
#include "core/files/MemoryFile.h"
#include "tests/anim/AnimModelTestUtil.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kBones = 60;
constexpr std::uint32_t kFrames = 121;
constexpr std::uint32_t kKeysPerChannel = 16; // every 8 frames
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr float kPi = 3.14159265358979323846f;
const char* const kClipNames[] = {"F", "L", "R", "B", "Slow", "Fast", "Arms"};

// Clips by name from memory, so that the graph reads them like files.
std::map<std::string, std::vector<unsigned char>>& ClipFiles()
{
    static std::map<std::string, std::vector<unsigned char>> files;
    return files;
}

class CMemoryClip final : public Anim::CAnim {
public:
    using CAnim::CAnim;
    bool LoadFromPath(const char* path) override
    {
        const auto at = ClipFiles().find(path ? path : "");
        if (at == ClipFiles().end())
            return false;
        SetName(path);
        CMemoryFile memory(at->second.data(), static_cast<std::uint32_t>(at->second.size()));
        return LoadFromFile(&memory);
    }
};

class CMemoryClips final : public Anim::CAnimManager {
public:
    Anim::CAnim* CreateResource(int param) override { return new CMemoryClip(param, this); }
};

class CBenchGraphManager final : public Anim::CAnimGraphManager {
protected:
    Anim::CAnimManager* NewAnimManager() override { return new CMemoryClips(); }
};

std::string Single(const char* clip) { return "{ *TYPE \"SINGLE\" *ANIM \"Anims/" + std::string(clip) + ".anim\" }"; }

std::string GraphText()
{
    return "*ANIM_LAYERS {\n"
           "{ *NAME \"Legs\" *NODES { { *NAME \"Move\" *TYPE \"DIRECTIONAL\" *FORWARD " + Single("F") + " *LEFT " +
           Single("L") + " *RIGHT " + Single("R") + " *BACK " + Single("B") + " } } }\n"
           "{ *NAME \"Body\" *FIRST_BONE \"B20\" *WEIGHT 0.5 *NODES { { *NAME \"Pace\" *TYPE \"MULTI\" "
           "*BLEND_VARIABLE \"SPEED\" *NODES { " + Single("Slow") + " " + Single("Fast") + " } } } }\n"
           "{ *NAME \"Arms\" *FIRST_BONE \"B40\" *WEIGHT 0.25 *NODES { { *NAME \"Swing\" *TYPE \"SINGLE\" "
           "*ANIM \"Anims/Arms.anim\" } } }\n"
           "}\n";
}

std::vector<AnimTest::CTestSkeleton::SBone> ChainOfBones()
{
    std::vector<AnimTest::CTestSkeleton::SBone> bones;
    for (std::uint32_t i = 0; i < kBones; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "B%u", i);
        bones.push_back({name, static_cast<std::int32_t>(i) - 1});
    }
    return bones;
}

struct SFixture {
    SFixture() : skeleton(ChainOfBones()), model(&skeleton), wrapper(&model)
    {
        std::uint32_t seed = 11;
        for (const char* name : kClipNames)
            ClipFiles()["Anims/" + std::string(name) + ".anim"] = Bench::MakeClipFile(kBones, kFrames, kKeysPerChannel, seed += 17);
        if (!graphs.Init())
            return;
        DefinitionBlock::CDefNodeRef root;
        const std::string text = GraphText();
        if (!root.LoadDefFromMemory("AnimGraphs/Bench.ang", text.data(), text.size(), -1))
            return;
        Anim::CAnimGraph* graph = graphs.CreateResource(0);
        if (!graph->ReadDefinition(root, "AnimGraphs/Bench.ang")) {
            graph->Release();
            return;
        }
        const std::int32_t graphHandle = graphs.AddResource(graph);
        provider.direction = 45.0f * kPi / 180.0f;
        provider.parameters["SPEED"] = 0.5f;
        handle = graphs.CreateGraphHandleById(graphHandle, &provider);
        graphs.Release(graphHandle);
        if (!handle)
            return;
        handle->SetModel(&wrapper);
        // Settle the direction at 45 degrees and the multi blend at 0.5.
        for (int i = 0; i < 120; ++i)
            Frame();
        for (const char* name : kClipNames)
            clips.push_back(graphs.GetAnimManager()->GetResource(
                graphs.GetAnimManager()->Find(("Anims/" + std::string(name) + ".anim").c_str())));
        for (const Anim::CAnim* clip : clips)
            if (!clip)
                return;
        ready = model.GetLayerCount() == 3 && model.GetLayerNode(0) && model.GetLayerNode(1) && model.GetLayerNode(2);
        baselinePose.resize(kBones);
    }
    ~SFixture()
    {
        if (handle)
            handle->Destroy();
        model.ClearLayers();
        graphs.Unload();
    }
    void Frame()
    {
        handle->Update(kFrameTime, 0.0f);
        model.Frame(kFrameTime);
    }

    CBenchGraphManager graphs;
    AnimTest::CTestSkeleton skeleton;
    AnimTest::CTestModelInstance model;
    AnimTest::CTestWrapper wrapper;
    AnimTest::CTestProvider provider;
    Anim::CAnimGraphHandle* handle = nullptr;
    std::vector<const Anim::CAnim*> clips; // in kClipNames order
    std::vector<CTransform> baselinePose;
    float baselineTime = 0.0f;
    bool ready = false;
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

void BM_GraphFrame(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.ready) {
        state.SkipWithError("the graph did not load");
        return;
    }
    for (auto _ : state) {
        f.Frame();
        benchmark::DoNotOptimize(f.model.pose.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBones);
}

// The same clips at one shared time, with the weights the graph settles on:
// forward and right at 0.5 each on every bone, the two paces at 0.25 each
// from bone 20, the arms at 0.25 from bone 40.
void BM_PlainLoop(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.ready) {
        state.SkipWithError("the graph did not load");
        return;
    }
    struct SPass {
        const Anim::CAnim* clip;
        std::uint32_t firstBone;
        float weight;
    };
    const SPass passes[] = {{f.clips[0], 0, 0.5f},  {f.clips[2], 0, 0.5f},   {f.clips[4], 20, 0.25f},
                            {f.clips[5], 20, 0.25f}, {f.clips[6], 40, 0.25f}};
    const float last = static_cast<float>(kFrames - 1);
    for (auto _ : state) {
        f.baselineTime += kFrameTime * 30.0f;
        if (f.baselineTime >= last)
            f.baselineTime -= last;
        for (CTransform& bone : f.baselinePose)
            bone = CTransform::IDENTITY;
        for (const SPass& pass : passes)
            for (std::uint32_t bone = pass.firstBone; bone < kBones; ++bone) {
                CTransform sample;
                pass.clip->SampleBone(sample, bone, f.baselineTime);
                f.baselinePose[bone].BlendTowards(sample, pass.weight);
            }
        benchmark::DoNotOptimize(f.baselinePose.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBones);
}

BENCHMARK(BM_GraphFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double graph = reporter.TimePerItem("BM_GraphFrame", 1e9);
    const double plain = reporter.TimePerItem("BM_PlainLoop", 1e9);
    std::printf("per bone: graph frame %.1f ns, plain loop %.1f ns, ratio %.3f\n", graph, plain,
                plain > 0 ? graph / plain : 0.0);
    return 0;
}
