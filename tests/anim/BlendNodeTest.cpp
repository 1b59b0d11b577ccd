/*
 * Checks the nodes that mix several children: DIRECTIONAL, which chooses them by an angle, and
 * MULTI, which chooses them by a named parameter. Each test sets the provider's direction or
 * parameter, advances the node so that its angle or blend moves toward that target, and then
 * blends into a fresh pose. The clips hold bone 0 at a different x each, so the resulting x shows
 * which children took part, with what weights and in which order. The angle and child pickers are
 * also tested directly, without nodes.
 */
#include "anim/DirectionalAnimNode.h"
#include "anim/MultiAnimNode.h"
#include "anim/SingleAnimNode.h"
#include "tests/anim/AnimModelTestUtil.h"
#include "tests/anim/AnimTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace AnimTest;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Gives a SINGLE block in braces, ready to be used as a child. Inside the fixture's tests the
// member Clip(handle) hides this function, so it is called from the free builders below.
std::string Clip(const char* name) { return "{ *TYPE \"SINGLE\" *ANIM \"Anims/" + std::string(name) + ".anim\" }"; }

// The extra keys go after the four children, at the level of the DIRECTIONAL block itself.
std::string Directional(const std::string& keys)
{
    return "*TYPE \"DIRECTIONAL\" *FORWARD " + Clip("F") + " *LEFT " + Clip("L") + " *RIGHT " + Clip("R") + " *BACK " +
           Clip("B") + " " + keys;
}

// Children come in the order F, R, B, L, whose x values are 1, 2, 3 and 4, so child i shows as x =
// i + 1. The table allows at most four children.
std::string Multi(int children, const std::string& keys)
{
    const char* clips[] = {"F", "R", "B", "L"};
    std::string nodes;
    for (int i = 0; i < children; ++i)
        nodes += Clip(clips[i]) + " ";
    return "*TYPE \"MULTI\" *BLEND_VARIABLE \"SPEED\" " + keys + " *NODES { " + nodes + "}";
}

Anim::SAnimAdvanceInfo Seconds(float dt)
{
    Anim::SAnimAdvanceInfo info;
    info.dt = dt;
    return info;
}

// Where bone 0's x ends from 0 after blending toward each target x by its weight in turn.
float Folded(const std::vector<std::pair<float, float>>& blends)
{
    // The order matters because each blend starts from the result of the one before. Toward 1 by
    // 0.4 and then 2 by 0.6 gives 0.4 and then 1.36; the other way round it would give 1.12.
    float x = 0.0f;
    for (const auto& [target, weight] : blends)
        x += (target - x) * weight;
    return x;
}

} // namespace

// Packs the four direction clips and a short clip for the tests of finishing. Nodes made here
// share the fixture's provider, so a test steers them by changing its direction or parameters
// between advances.
class BlendNodes : public AnimFixture {
protected:
    void SetUp() override
    {
        AnimFixture::SetUp();
        // Each clip holds bone 0 at its own x: forward 1, right 2, back 3, left 4.
        std::vector<std::pair<std::string, Bytes>> files;
        const std::pair<const char*, int> clipsByX[] = {{"F", 1}, {"R", 2}, {"B", 3}, {"L", 4}};
        for (const auto& [name, x] : clipsByX) {
            files.emplace_back(std::string("Anims/") + name + ".anim",
                               Compile("frames 2\nbone\npos 0 " + std::to_string(x) + " 0 0\n"));
            ASSERT_FALSE(files.back().second.empty());
        }
        // Four frames without keys: the last frame is 3, so at 30 frames per second a ONE_TIME
        // child passes its end after a tenth of a second.
        files.emplace_back("Anims/Once.anim", Compile("frames 4\nbone\n"));
        PackClips(files);
    }
    // Each read starts a counter of its own, since node indices play no part in these tests. The
    // result is null when the block can't be read.
    std::unique_ptr<Anim::CAnimNodeDef> Read(const std::string& text)
    {
        std::int32_t counter = 0;
        return std::unique_ptr<Anim::CAnimNodeDef>(Anim::CreateAnimNodeDef(&graph, DefTest::Parse(text), "", counter));
    }
    std::unique_ptr<Anim::CAnimNode> Make(Anim::CAnimNodeDef* definition)
    {
        return std::unique_ptr<Anim::CAnimNode>(Anim::CreateAnimNode(definition, &provider));
    }
    // Each call blends into a new pose that starts at x = 0, so repeated calls don't build on one
    // another and can be compared with Folded.
    float BlendedX(Anim::CAnimNode& node, float weight = 1.0f)
    {
        CTransform pose[1];
        const Anim::SBoneWeight mask[] = {{0, 1.0f}};
        node.Blend(pose, mask, weight);
        return pose[0].position.x;
    }
    // The provider takes radians, while the node reports its angle in degrees.
    void Face(float degrees) { provider.direction = degrees * kPi / 180.0f; }

    CTestProvider provider;
};

TEST(AnimAngles, WrapDistanceAndPickers)
{
    EXPECT_EQ(Anim::FullTurnDegrees(), 360.0f);
    // Most angles wrap into the range from 0 up to 360, but -360 gives 360 and not 0. The pickers
    // can therefore be handed 360 itself, which is why the tables below include it.
    const std::pair<float, float> wraps[] = {{0.0f, 0.0f},    {359.5f, 359.5f}, {360.0f, 0.0f}, {725.0f, 5.0f},
                                             {-10.0f, 350.0f}, {-370.0f, 350.0f}, {-360.0f, 360.0f}};
    for (const auto& [in, out] : wraps)
        EXPECT_FLOAT_EQ(Anim::WrapAngle360(in), out) << in;
    // The distance is the shorter way round and doesn't depend on the order: from 350 to 10 is 20
    // degrees, not 340.
    EXPECT_FLOAT_EQ(Anim::AngleDistance(10.0f, 350.0f), 20.0f);
    EXPECT_FLOAT_EQ(Anim::AngleDistance(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(Anim::AngleDistance(0.0f, 180.0f), 180.0f);
    EXPECT_FLOAT_EQ(Anim::AngleDistance(90.0f, 90.0f), 0.0f);

    using D = Anim::EAnimDirection;
    // The weight of the first child falls evenly from 1 to 0 across a quarter turn, and the second
    // takes the rest. At 247.5 degrees, 67.5 past BACK, it is 1 - 67.5 / 90 = 0.25. An angle on a
    // border, such as 90, stays with the quarter that ends there, with weight 0 for its first
    // child.
    struct SPair {
        float angle;
        std::int32_t first, second;
        float weight;
    };
    const SPair pairs[] = {{0.0f, D::ANIM_DIRECTION_FORWARD, D::ANIM_DIRECTION_RIGHT, 1.0f},
                           {45.0f, D::ANIM_DIRECTION_FORWARD, D::ANIM_DIRECTION_RIGHT, 0.5f},
                           {90.0f, D::ANIM_DIRECTION_FORWARD, D::ANIM_DIRECTION_RIGHT, 0.0f},
                           {135.0f, D::ANIM_DIRECTION_RIGHT, D::ANIM_DIRECTION_BACK, 0.5f},
                           {180.0f, D::ANIM_DIRECTION_RIGHT, D::ANIM_DIRECTION_BACK, 0.0f},
                           {247.5f, D::ANIM_DIRECTION_BACK, D::ANIM_DIRECTION_LEFT, 0.25f},
                           {300.0f, D::ANIM_DIRECTION_LEFT, D::ANIM_DIRECTION_FORWARD, 2.0f / 3.0f},
                           {360.0f, D::ANIM_DIRECTION_LEFT, D::ANIM_DIRECTION_FORWARD, 0.0f}};
    for (const SPair& p : pairs) {
        const Anim::SDirectionalPair pick = Anim::PickBlendPair(p.angle);
        EXPECT_EQ(pick.first, p.first) << p.angle;
        EXPECT_EQ(pick.second, p.second) << p.angle;
        EXPECT_FLOAT_EQ(pick.firstWeight, p.weight) << p.angle;
    }
    // At 45, 135 and 225 degrees the tie goes to the child with the smaller angle, but 315 goes to
    // FORWARD. FORWARD thus owns both ends of its range.
    const std::pair<float, std::int32_t> nearest[] = {
        {45.0f, D::ANIM_DIRECTION_FORWARD}, {45.5f, D::ANIM_DIRECTION_RIGHT}, {135.0f, D::ANIM_DIRECTION_RIGHT},
        {135.5f, D::ANIM_DIRECTION_BACK},   {225.0f, D::ANIM_DIRECTION_BACK}, {226.0f, D::ANIM_DIRECTION_LEFT},
        {314.9f, D::ANIM_DIRECTION_LEFT},   {315.0f, D::ANIM_DIRECTION_FORWARD}, {360.0f, D::ANIM_DIRECTION_FORWARD}};
    for (const auto& [angle, child] : nearest)
        EXPECT_EQ(Anim::PickNearest(angle), child) << angle;
    // Up to 22.5 degrees from an axis, borders included, there is one child. Beyond that there are
    // two neighbours, in the same order as in the pairs: 30 degrees gives FORWARD and RIGHT.
    struct SEighth {
        float angle;
        std::vector<std::int32_t> children;
    };
    const SEighth eighths[] = {{20.0f, {D::ANIM_DIRECTION_FORWARD}},
                               {22.5f, {D::ANIM_DIRECTION_FORWARD}},
                               {30.0f, {D::ANIM_DIRECTION_FORWARD, D::ANIM_DIRECTION_RIGHT}},
                               {90.0f, {D::ANIM_DIRECTION_RIGHT}},
                               {150.0f, {D::ANIM_DIRECTION_RIGHT, D::ANIM_DIRECTION_BACK}},
                               {202.5f, {D::ANIM_DIRECTION_BACK}},
                               {240.0f, {D::ANIM_DIRECTION_BACK, D::ANIM_DIRECTION_LEFT}},
                               {292.5f, {D::ANIM_DIRECTION_LEFT}},
                               {300.0f, {D::ANIM_DIRECTION_LEFT, D::ANIM_DIRECTION_FORWARD}},
                               {337.5f, {D::ANIM_DIRECTION_FORWARD}}};
    for (const SEighth& e : eighths) {
        const Anim::SDirectionalEighth pick = Anim::PickEighth(e.angle);
        // Only the first count entries of the children array are part of the answer.
        EXPECT_EQ(std::vector<std::int32_t>(pick.children, pick.children + pick.count), e.children) << e.angle;
    }
}

// Without a hard key the two neighbours are weighted by angle: at 60 degrees FORWARD gets 1 - 60 /
// 90 = 1/3 and RIGHT 2/3. HARD_BLEND takes the nearest child alone, and HARD_BLEND8 one child or
// two at half each. With both keys set HARD_BLEND8 wins: at 240 degrees HARD_BLEND would give only
// LEFT.
TEST_F(BlendNodes, DirectionalBlendsByModeInTheChildOrder)
{
    struct SCase {
        const char* keys;
        float angle;
        std::vector<std::pair<float, float>> blends; // (child x, weight) in order
    };
    const SCase cases[] = {
        {"", 0.0f, {{1.0f, 1.0f}, {2.0f, 0.0f}}},
        {"", 60.0f, {{1.0f, 1.0f / 3.0f}, {2.0f, 2.0f / 3.0f}}},
        {"", 200.0f, {{3.0f, 7.0f / 9.0f}, {4.0f, 2.0f / 9.0f}}},
        {"*HARD_BLEND 1", 100.0f, {{2.0f, 1.0f}}},
        {"*HARD_BLEND 1", 260.0f, {{4.0f, 1.0f}}},
        {"*HARD_BLEND8 1", 30.0f, {{1.0f, 0.5f}, {2.0f, 0.5f}}},
        {"*HARD_BLEND8 1", 10.0f, {{1.0f, 1.0f}}},
        {"*HARD_BLEND8 1 *HARD_BLEND 1", 240.0f, {{3.0f, 0.5f}, {4.0f, 0.5f}}},
    };
    for (const SCase& c : cases) {
        // With speed 0 the angle reaches its target in a single Advance, so each case can be
        // checked after one step.
        auto definition = Read(Directional(std::string("*BLEND_SPEED 0 ") + c.keys));
        ASSERT_NE(definition, nullptr) << c.keys;
        EXPECT_EQ(definition->GetType(), Anim::ANIM_NODE_DIRECTIONAL);
        auto node = Make(definition.get());
        ASSERT_NE(node, nullptr);
        Face(c.angle);
        node->Advance(Seconds(0.1f));
        auto& directional = static_cast<Anim::CDirectionalAnimNode&>(*node);
        EXPECT_NEAR(directional.GetAngle(), c.angle, 0.001f) << "speed 0 snaps";
        EXPECT_NEAR(BlendedX(*node), Folded(c.blends), 1e-4f) << c.keys << " at " << c.angle;
        std::vector<std::pair<float, float>> halved = c.blends;
        // The outer weight is applied to each child before the fold, so the result isn't simply
        // half. At 60 degrees the weights 1/6 and 1/3 give about 0.778, while half of the full
        // blend would be about 0.722.
        for (auto& blend : halved)
            blend.second *= 0.5f;
        EXPECT_NEAR(BlendedX(*node, 0.5f), Folded(halved), 1e-4f) << "the weight scales every child's";
        EXPECT_EQ(node->IsFinished(), 0);
        EXPECT_TRUE(node->CoversTracks(1));
        // The clips have one bone each, so the node can't cover a second track.
        EXPECT_FALSE(node->CoversTracks(2));
    }
}

TEST_F(BlendNodes, DirectionalTurnsAtItsRateTheShortWay)
{
    auto definition = Read(Directional(""));
    ASSERT_NE(definition, nullptr);
    auto node = Make(definition.get());
    ASSERT_NE(node, nullptr);
    auto& directional = static_cast<Anim::CDirectionalAnimNode&>(*node);
    // One full turn per second: 36 degrees a step of 0.1 s, never past the target.
    Face(90.0f);
    for (float expected : {36.0f, 72.0f, 90.0f, 90.0f}) {
        node->Advance(Seconds(0.1f));
        EXPECT_NEAR(directional.GetAngle(), expected, 0.001f);
    }
    // The target wraps to 350. From 90 that is 100 degrees downwards or 260 upwards; four steps of
    // 36 make 144, enough only for the shorter way.
    Face(-10.0f);
    for (int i = 0; i < 4; ++i)
        node->Advance(Seconds(0.1f));
    EXPECT_NEAR(directional.GetAngle(), 350.0f, 0.001f);
    // From 350 to 10 through 0, 9 degrees a step.
    Face(10.0f);
    // A step of 0.025 s turns 9 degrees: 350 to 359, then 368, which wraps to 8, and the last step
    // stops at 10.
    for (float expected : {359.0f, 8.0f, 10.0f}) {
        node->Advance(Seconds(0.025f));
        EXPECT_NEAR(directional.GetAngle(), expected, 0.001f);
    }
}

TEST_F(BlendNodes, DirectionalChildrenAdvanceByDistanceOnly)
{
    // A SPACE child whose clip moves forward still advances when the object moves backwards.
    const Bytes walk = Compile("frames 31\nmotion 0 0 2\nbone\n");
    PackClips({{"Anims/Walk.anim", walk}});
    const std::string child = "{ *TYPE \"SINGLE\" *ANIM \"Anims/Walk.anim\" *ADV_MODE \"SPACE\" }";
    // Both children use the same block, so they should reach the same time. Blend pairs are made
    // of neighbouring directions, so FORWARD and BACK don't share one; checking both shows that
    // children outside the current pair are advanced too.
    auto definition = Read("*TYPE \"DIRECTIONAL\" *FORWARD " + child + " *BACK " + child);
    ASSERT_NE(definition, nullptr);
    auto node = Make(definition.get());
    ASSERT_NE(node, nullptr);
    Anim::SAnimAdvanceInfo info;
    info.motion.position = {0.0f, 0.0f, -1.0f};
    node->Advance(info);
    for (std::int32_t direction : {Anim::ANIM_DIRECTION_FORWARD, Anim::ANIM_DIRECTION_BACK}) {
        auto* child = static_cast<Anim::CDirectionalAnimNode&>(*node).GetChild(direction);
        ASSERT_NE(child, nullptr);
        ASSERT_EQ(child->GetType(), Anim::ANIM_NODE_SINGLE);
        // Half the clip's 2 units: half of its 30 frames, forwards.
        EXPECT_FLOAT_EQ(static_cast<Anim::CSingleAnimNode*>(child)->GetInstance()->GetTime(), 15.0f) << direction;
    }
    EXPECT_FALSE(info.distanceOnly) << "the caller's record is not changed";
    EXPECT_EQ(static_cast<Anim::CDirectionalAnimNode&>(*node).GetChild(Anim::ANIM_DIRECTION_LEFT)->GetType(),
              Anim::ANIM_NODE_NULL)
        << "a missing block is a null child";
}

// A child block that is present but can't be read fails the whole definition. A child block that
// is left out becomes a null child, so an empty DIRECTIONAL is valid, lasts 0 seconds and covers
// any number of tracks.
TEST_F(BlendNodes, DirectionalDefinitionsNeedAllFourChildren)
{
    EXPECT_EQ(Read("*TYPE \"DIRECTIONAL\" *FORWARD { *TYPE \"SINGLE\" *ANIM \"Anims/Missing.anim\" }"), nullptr);
    auto definition = Read("*TYPE \"DIRECTIONAL\"");
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->GetDuration(), 0.0f);
    auto node = Make(definition.get());
    ASSERT_NE(node, nullptr) << "four null children";
    EXPECT_TRUE(node->CoversTracks(1000));
}

TEST_F(BlendNodes, MultiBlendValueFollowsTheProviderAtItsRate)
{
    auto definition = Read(Multi(2, ""));
    ASSERT_NE(definition, nullptr);
    auto node = Make(definition.get());
    ASSERT_NE(node, nullptr);
    auto& multi = static_cast<Anim::CMultiAnimNode&>(*node);
    provider.parameters["SPEED"] = 1.0f;
    // Blend speed 4, steps of 0.05 s.
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    // Each step adds 4 x 0.05 = 0.2 until the blend reaches the target 1, where it stays.
    for (float blend : expected) {
        node->Advance(Seconds(0.05f));
        EXPECT_NEAR(multi.GetBlend(), blend, 1e-5f);
        // Checks the mix once on the way, at the step where both children have a share.
        if (std::fabs(blend - 0.6f) < 1e-4f) {
            EXPECT_NEAR(BlendedX(*node), Folded({{1.0f, 0.4f}, {2.0f, 0.6f}}), 1e-4f);
            // At outer weight 0.5 both children take half: 0 + (1 - 0) x 0.2 = 0.2, then
            // 0.2 + (2 - 0.2) x 0.3 = 0.74.
            EXPECT_NEAR(BlendedX(*node, 0.5f), 0.74f, 1e-4f);
        }
    }
    EXPECT_NEAR(BlendedX(*node), 2.0f, 1e-5f) << "only the last child";
    EXPECT_EQ(provider.asked.back(), "SPEED");
    // Values outside [0, 1] are clamped; the blend walks back down.
    provider.parameters["SPEED"] = -3.0f;
    // The parameter -3 becomes the target 0, and one step of 0.1 s takes 4 x 0.1 = 0.4 off the
    // blend of 1.
    node->Advance(Seconds(0.1f));
    EXPECT_EQ(multi.GetTarget(), 0.0f);
    EXPECT_NEAR(multi.GetBlend(), 0.6f, 1e-5f);
    provider.parameters["SPEED"] = 7.0f;
    // A step of no time still reads the parameter again and updates the target.
    node->Advance(Seconds(0.0f));
    EXPECT_EQ(multi.GetTarget(), 1.0f);
}

// The children are spread evenly over the blend range, so the place in the row is the blend times
// the number of children less one. With three children 0.75 gives 1.5, halfway between children 1
// and 2. A blend exactly on a child gives that child alone as the lower, with no upper.
TEST_F(BlendNodes, MultiPicksTheNeighboursOfItsBlend)
{
    struct SCase {
        float blend;
        std::size_t children;
        // An index of -1 means that there is no child on that side; both are -1 when the row is
        // empty.
        std::int32_t lower, upper;
        float lowerWeight;
    };
    const SCase cases[] = {
        {0.3f, 0, -1, -1, 1.0f},   {0.3f, 1, 0, -1, 1.0f},  {0.0f, 2, 0, -1, 1.0f}, {0.6f, 2, 0, 1, 0.4f},
        {1.0f, 2, 1, -1, 1.0f},    {0.5f, 3, 1, -1, 1.0f},  {0.75f, 3, 1, 2, 0.5f}, {0.25f, 3, 0, 1, 0.5f},
        {1.0f, 3, 2, -1, 1.0f},    {1.0f, 4, 3, -1, 1.0f},
        // Past the row (the node clamps first): the last child as the upper at full weight.
        {1.5f, 3, -1, 2, 0.0f},
    };
    for (const SCase& c : cases) {
        const Anim::SMultiPick pick = Anim::PickChildren(c.blend, c.children);
        EXPECT_EQ(pick.lower, c.lower) << c.blend << " of " << c.children;
        EXPECT_EQ(pick.upper, c.upper) << c.blend << " of " << c.children;
        // The lower weight has a meaning only when there is a lower child.
        if (c.lower >= 0) {
            EXPECT_NEAR(pick.lowerWeight, c.lowerWeight, 1e-5f) << c.blend << " of " << c.children;
        }
    }
}

TEST_F(BlendNodes, MultiHardBlendAndItsFinishedAnswer)
{
    struct SCase {
        int children;
        const char* keys;
        float value;
        float settledX;
    };
    // A hard blend rounds the place in the row down. Of three children, 0.9 gives 1.8 and so child
    // 1, and of two, 0.99 still gives child 0; the last child needs the full value 1. Unlike in a
    // DIRECTIONAL node, speed 0 here means that the blend doesn't move at all.
    const SCase cases[] = {
        {3, "*HARD_BLEND 1", 0.9f, 2.0f},  // target 0.5: the middle child
        {3, "*HARD_BLEND 1", 1.0f, 3.0f},
        {4, "*HARD_BLEND 1", 1.0f, 4.0f},
        {2, "*HARD_BLEND 1", 0.99f, 1.0f},
        {3, "", 0.75f, Folded({{2.0f, 0.5f}, {3.0f, 0.5f}})},
        {3, "*BLEND_SPEED 0", 1.0f, 1.0f}, // never leaves the first child
    };
    for (const SCase& c : cases) {
        auto definition = Read(Multi(c.children, c.keys));
        ASSERT_NE(definition, nullptr) << c.keys;
        auto node = Make(definition.get());
        ASSERT_NE(node, nullptr);
        provider.parameters["SPEED"] = c.value;
        // Two seconds in all, while the default speed of 4 crosses the whole range in a quarter of
        // a second, so the blend has settled by the end.
        for (int i = 0; i < 20; ++i)
            node->Advance(Seconds(0.1f));
        EXPECT_NEAR(BlendedX(*node), c.settledX, 1e-4f) << c.children << " " << c.keys << " " << c.value;
    }

    auto empty = Read("*TYPE \"MULTI\"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(static_cast<Anim::CMultiAnimNodeDef&>(*empty).GetBlendVariable(), "DEFAULT");
    auto none = Make(empty.get());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->IsFinished(), 1) << "no children: finished at once";
    // With no child to blend, the pose keeps its starting x of 0.
    EXPECT_EQ(BlendedX(*none), 0.0f);

    // Finished only when every child is.
    auto mixed = Read("*TYPE \"MULTI\" *NODES { { *TYPE \"SINGLE\" *ANIM \"Anims/Once.anim\" *PLAY_MODE \"ONE_TIME\" } "
                      "{ *TYPE \"SINGLE\" *ANIM \"Anims/F.anim\" } }");
    ASSERT_NE(mixed, nullptr);
    auto node = Make(mixed.get());
    node->Advance(Seconds(1.0f));
    // After one second the ONE_TIME child is past its last frame, but the other child uses the
    // default play mode and loops, which keeps the node unfinished.
    EXPECT_EQ(node->IsFinished(), 0);
    auto once = Read("*TYPE \"MULTI\" *NODES { { *TYPE \"SINGLE\" *ANIM \"Anims/Once.anim\" *PLAY_MODE \"ONE_TIME\" } }");
    auto onceNode = Make(once.get());
    EXPECT_EQ(onceNode->IsFinished(), 0);
    onceNode->Advance(Seconds(1.0f));
    EXPECT_EQ(onceNode->IsFinished(), 1);
    // With one child the duration is that of its clip, counted by frames: 4 / 30 and not 3 / 30.
    EXPECT_FLOAT_EQ(once->GetDuration(), 4.0f / 30.0f);

    // One child with a missing clip makes the whole MULTI definition fail; it isn't dropped from
    // the row, which would shift the places of the others.
    EXPECT_EQ(Read("*TYPE \"MULTI\" *NODES { { *TYPE \"SINGLE\" *ANIM \"Anims/F.anim\" } "
                   "{ *TYPE \"SINGLE\" *ANIM \"Anims/Missing.anim\" } }"),
              nullptr);
}
