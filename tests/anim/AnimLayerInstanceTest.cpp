#include "anim/AnimLayerInstance.h"
#include "tests/anim/AnimModelTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AnimTest;

namespace {

// A node that moves every masked bone's x toward its value and counts its
// steps and deletions.
class CMarkNode final : public Anim::CAnimNode {
public:
    CMarkNode(float x, int* deleted = nullptr) : CAnimNode(nullptr, nullptr), x(x), deleted(deleted) {}
    ~CMarkNode() override
    {
        if (deleted)
            ++*deleted;
    }
    void Advance(const Anim::SAnimAdvanceInfo&) override { ++steps; }
    void Blend(std::span<CTransform> pose, std::span<const Anim::SBoneWeight> bones, float weight) override
    {
        CTransform target;
        target.position = {x, 0.0f, 0.0f};
        for (const Anim::SBoneWeight& bone : bones)
            if (static_cast<std::size_t>(bone.bone) < pose.size())
                pose[bone.bone].BlendTowards(target, weight * bone.weight);
    }
    std::int32_t GetType() const override { return Anim::ANIM_NODE_NULL; }
    bool CoversTracks(std::uint32_t) const override { return true; }
    std::int32_t IsFinished() const override { return 0; }
    void FireEvents(Anim::IAnimEventSender*, const Anim::SAnimLayerDef*, const Anim::SAnimStateDef*) override {}

    float x;
    int* deleted;
    int steps = 0;
};

Anim::SAnimAdvanceInfo Seconds(float dt)
{
    Anim::SAnimAdvanceInfo info;
    info.dt = dt;
    return info;
}

struct SEntry {
    float weight;
    std::int32_t state;
};

std::vector<SEntry> Entries(const Anim::CAnimLayerInstance& layer)
{
    std::vector<SEntry> entries;
    for (const Anim::SAnimLayerNode& node : layer.GetNodes())
        entries.push_back({node.weight, node.fadeState});
    return entries;
}

std::vector<std::int32_t> Mask(const Anim::CAnimLayerInstance& layer)
{
    std::vector<std::int32_t> bones;
    for (const Anim::SBoneWeight& bone : layer.GetBoneMask()) {
        EXPECT_EQ(bone.weight, 1.0f);
        bones.push_back(bone.bone);
    }
    return bones;
}

// 0 root; 1 and 4 its children; 2 under 1, 3 under 2... laid out so that
// index order and depth-first order differ.
const CTestSkeleton kSkeleton{{{"Root", -1}, {"A", 0}, {"B", 5}, {"C", 1}, {"D", 0}, {"E", 4}, {"F", 1}}};

} // namespace

TEST(AnimLayers, BoneMasksWalkTheSubtreeDepthFirst)
{
    // Root's children are A (1) and D (4); A's are C (3) and F (6); D's is E (5); E's is B (2).
    struct SCase {
        std::int32_t first;
        std::vector<std::int32_t> mask;
    };
    const SCase cases[] = {
        {-1, {0, 1, 2, 3, 4, 5, 6}},
        {0, {0, 1, 3, 6, 4, 5, 2}},
        {1, {1, 3, 6}},
        {4, {4, 5, 2}},
        {2, {2}},
    };
    for (const SCase& c : cases) {
        Anim::CAnimLayerInstance layer;
        ASSERT_TRUE(layer.Setup(&kSkeleton, c.first, 0.5f)) << c.first;
        EXPECT_TRUE(layer.IsValid());
        EXPECT_EQ(Mask(layer), c.mask) << c.first;
        EXPECT_EQ(layer.GetWeight(), 0.5f);
    }
    // Child tables come from files: a cycle ends the walk instead of recursing for ever.
    const CTestSkeleton cycle{{{"A", 1}, {"B", 0}, {"C", 1}}};
    Anim::CAnimLayerInstance looped;
    ASSERT_TRUE(looped.Setup(&cycle, 0, 1.0f));
    EXPECT_EQ(Mask(looped), (std::vector<std::int32_t>{0, 1, 2}));

    Anim::CAnimLayerInstance layer;
    EXPECT_FALSE(layer.Setup(&kSkeleton, 7, 1.0f));
    EXPECT_FALSE(layer.IsValid());
    EXPECT_TRUE(layer.GetBoneMask().empty());
    EXPECT_FALSE(layer.Setup(nullptr, -1, 1.0f));
    EXPECT_EQ(layer.GetCurrentNode(), nullptr);
}

TEST(AnimLayers, FadeScheduleOfTheNewAndTheOldNode)
{
    int deleted = 0; // outlives the layer, which deletes its nodes last
    Anim::CAnimLayerInstance layer;
    ASSERT_TRUE(layer.Setup(&kSkeleton, -1, 1.0f));
    auto* old = new CMarkNode(1.0f, &deleted);
    layer.SetNode(old);
    auto* fresh = new CMarkNode(2.0f, &deleted);
    layer.FadeToNode(fresh, 0.5f);
    EXPECT_EQ(layer.GetCurrentNode(), fresh);
    // Steps of 0.125 s: the new node rises 0.25 a step; the old one becomes
    // FADING_OUT at once and vanishes in the fifth step without advancing.
    const std::vector<std::vector<SEntry>> expected = {
        {{1.0f, Anim::ANIM_FADE_OUT}, {0.25f, Anim::ANIM_FADE_IN}},
        {{0.75f, Anim::ANIM_FADE_OUT}, {0.5f, Anim::ANIM_FADE_IN}},
        {{0.5f, Anim::ANIM_FADE_OUT}, {0.75f, Anim::ANIM_FADE_IN}},
        {{0.25f, Anim::ANIM_FADE_OUT}, {1.0f, Anim::ANIM_FADE_FULL}},
        {{1.0f, Anim::ANIM_FADE_FULL}},
    };
    for (std::size_t step = 0; step < expected.size(); ++step) {
        layer.Update(Seconds(0.125f));
        const std::vector<SEntry> entries = Entries(layer);
        ASSERT_EQ(entries.size(), expected[step].size()) << step;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_FLOAT_EQ(entries[i].weight, expected[step][i].weight) << step << " " << i;
            EXPECT_EQ(entries[i].state, expected[step][i].state) << step << " " << i;
        }
    }
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(fresh->steps, 5);
    EXPECT_EQ(layer.GetCurrentNode(), fresh);
}

TEST(AnimLayers, ZeroTimeFadesAndQuickSuccessions)
{
    int deleted = 0; // outlives the layer, which deletes its nodes last
    Anim::CAnimLayerInstance layer;
    ASSERT_TRUE(layer.Setup(&kSkeleton, -1, 1.0f));
    for (float time : {0.0f, 0.00001f, -0.00001f}) {
        layer.SetNode(new CMarkNode(1.0f, &deleted));
        layer.FadeToNode(new CMarkNode(2.0f, &deleted), time);
        EXPECT_FLOAT_EQ(layer.GetNodes().back().rate, 1e6f) << time;
        layer.Update(Seconds(0.01f));
        EXPECT_EQ(Entries(layer).back().state, Anim::ANIM_FADE_FULL) << "full in the first step";
        EXPECT_EQ(layer.GetNodes().size(), 2u);
        layer.Update(Seconds(0.01f));
        EXPECT_EQ(layer.GetNodes().size(), 1u) << "the old one goes a step later";
    }

    // An entry still fading in when the next fade starts rises at the new rate
    // to 1 before it falls.
    layer.SetNode(new CMarkNode(1.0f, &deleted));
    layer.FadeToNode(new CMarkNode(2.0f, &deleted), 1.0f);
    layer.Update(Seconds(0.25f));
    layer.FadeToNode(new CMarkNode(3.0f, &deleted), 0.5f);
    ASSERT_EQ(layer.GetNodes().size(), 3u);
    EXPECT_EQ(layer.GetNodes()[0].fadeState, Anim::ANIM_FADE_OUT) << "already on its way out: keeps its rate";
    EXPECT_FLOAT_EQ(layer.GetNodes()[0].rate, 1.0f);
    EXPECT_EQ(layer.GetNodes()[1].fadeState, Anim::ANIM_FADE_OUT_PENDING);
    EXPECT_FLOAT_EQ(layer.GetNodes()[1].rate, 2.0f);
    layer.Update(Seconds(0.25f));
    EXPECT_FLOAT_EQ(layer.GetNodes()[1].weight, 0.75f);
    layer.Update(Seconds(0.25f));
    EXPECT_EQ(layer.GetNodes()[1].fadeState, Anim::ANIM_FADE_OUT);
    EXPECT_FLOAT_EQ(layer.GetNodes()[1].weight, 1.0f);

    // SetNode drops every entry at once, whatever its state.
    const int before = deleted;
    const std::size_t count = layer.GetNodes().size();
    layer.SetNode(nullptr);
    EXPECT_EQ(deleted - before, static_cast<int>(count));
    EXPECT_EQ(layer.GetCurrentNode(), nullptr);
    ASSERT_EQ(layer.GetNodes().size(), 1u);
    layer.Clear();
    EXPECT_TRUE(layer.GetNodes().empty());
    EXPECT_FALSE(layer.IsValid());
}

TEST(AnimLayers, BlendLaysEntriesOverThePoseInOrder)
{
    struct SCase {
        const char* name;
        float layerWeight;
        bool emptySlot;
        float fadeTime;
        float expectedX; // bone 1 after one 0.25 s step
    };
    // The pose starts at x = 4 on every bone; the old node is at 1, the new at 2.
    const SCase cases[] = {
        {"full node replaces", 1.0f, false, -1.0f, 1.0f},
        {"half layer goes halfway", 0.5f, false, -1.0f, 2.5f},
        {"empty slot goes to the identity", 1.0f, true, -1.0f, 0.0f},
        {"empty slot at half weight", 0.5f, true, -1.0f, 2.0f},
        // Old at 1 (weight 1), then the new at weight 0.25 over it.
        {"new node laid over the old", 1.0f, false, 1.0f, 1.25f},
    };
    for (const SCase& c : cases) {
        Anim::CAnimLayerInstance layer;
        ASSERT_TRUE(layer.Setup(&kSkeleton, 1, c.layerWeight));
        layer.SetNode(c.emptySlot ? nullptr : new CMarkNode(1.0f));
        if (c.fadeTime > 0.0f)
            layer.FadeToNode(new CMarkNode(2.0f), c.fadeTime);
        layer.Update(Seconds(0.25f));
        std::vector<CTransform> pose(7);
        for (CTransform& bone : pose)
            bone.position = {4.0f, 0.0f, 0.0f};
        layer.Blend(pose, 7);
        EXPECT_FLOAT_EQ(pose[1].position.x, c.expectedX) << c.name;
        EXPECT_FLOAT_EQ(pose[6].position.x, c.expectedX) << c.name;
        EXPECT_FLOAT_EQ(pose[4].position.x, 4.0f) << c.name << ": outside the mask";
        // A shorter pose than the mask is not written past its end.
        std::vector<CTransform> shortPose(2);
        layer.Blend(shortPose, 7);
        layer.Blend(pose, 2);
    }
}

TEST(AnimLayers, MaskWeightsScaleTheirBones)
{
    // The mask of bone 1 is 1, 3, 6; their shares become 0.5, 0.25 and 1. The
    // node gets the layer weight times the first share and scales each bone by
    // its own; an empty slot scales each bone by its own share alone.
    struct SCase {
        const char* name;
        bool emptySlot;
        float x1, x3, x6;
    };
    const SCase cases[] = {
        // Toward 1 from 4 by 0.5 x 0.5, 0.5 x 0.25 and 0.5 x 1.
        {"node", false, 3.25f, 3.625f, 2.5f},
        // Toward 0 from 4 by 0.5, 0.25 and 1.
        {"empty slot", true, 2.0f, 3.0f, 0.0f},
    };
    for (const SCase& c : cases) {
        Anim::CAnimLayerInstance layer;
        ASSERT_TRUE(layer.Setup(&kSkeleton, 1, 1.0f));
        ASSERT_EQ(Mask(layer), (std::vector<std::int32_t>{1, 3, 6}));
        layer.SetBoneWeight(0, 0.5f);
        layer.SetBoneWeight(1, 0.25f);
        layer.SetBoneWeight(3, 0.0f);
        layer.SetNode(c.emptySlot ? nullptr : new CMarkNode(1.0f));
        std::vector<CTransform> pose(7);
        for (CTransform& bone : pose)
            bone.position = {4.0f, 0.0f, 0.0f};
        layer.Blend(pose, 7);
        EXPECT_FLOAT_EQ(pose[1].position.x, c.x1) << c.name;
        EXPECT_FLOAT_EQ(pose[3].position.x, c.x3) << c.name;
        EXPECT_FLOAT_EQ(pose[6].position.x, c.x6) << c.name;
        EXPECT_FLOAT_EQ(pose[0].position.x, 4.0f) << c.name << ": outside the mask";
    }
}
