// The scissor, colour-write and stencil objects on the recording device:
// what each saves and puts back, per target, and that settings equal to the
// cached ones reach the device not at all.

#include "engine/pipeline/lights/PassStates.h"
#include "tests/engine/state/StateFixture.h"

#include <functional>
#include <limits>
#include <memory>

namespace {

using namespace StateTest;
using Gfx::ERenderState;

// Applies and restores state objects that write to a render-state cache, which in turn passes on
// to the recording device only what differs from the values it holds. The cache getters therefore
// show the outcome, while the recorded calls show the traffic and its order. Each object puts back
// what it replaced, so overlapping objects have to be restored in the reverse of the order they
// were applied in. A clone carries the settings to another cache but starts unapplied.
class PassStatesTest : public CStateFixture {};

TEST_F(PassStatesTest, ColorWriteStatesAddressTheirTargets)
{
    // Gives the targets the different masks 1, 2, 3 and 4, so one saved value shared by all of
    // them could not pass the restore check.
    for (std::uint32_t i = 0; i < 4; ++i)
        cache.SetColorWriteMask(i, i + 1);
    // Without a target argument the state covers all four targets; the three-argument form further
    // down covers one.
    Engine::CColorWriteState all(&cache, 0u);
    all.Apply();
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(cache.GetColorWriteMask(i), 0u);
    all.Restore();
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(cache.GetColorWriteMask(i), i + 1);

    Engine::CColorWriteState one(&cache, 2, 15u);
    device.ClearCalls();
    one.Apply();
    EXPECT_EQ(cache.GetColorWriteMask(1), 2u);
    EXPECT_EQ(cache.GetColorWriteMask(2), 15u);
    EXPECT_EQ(cache.GetColorWriteMask(3), 4u);
    // One changed target costs one device call; its neighbours keep their 2 and 4 and send
    // nothing.
    EXPECT_EQ(Count("SetRenderState"), 1u);
    one.Restore();
    EXPECT_EQ(cache.GetColorWriteMask(2), 3u);
}

TEST_F(PassStatesTest, ScissorStateRestoresTheSwitchOff)
{
    Engine::CScissorState state(&cache, {10, 20, 30, 40});
    state.Apply();
    EXPECT_TRUE(cache.GetScissorEnable());
    EXPECT_EQ(cache.GetScissorRect(), (Engine::SScissorRect{10, 20, 30, 40}));
    state.Restore();
    EXPECT_FALSE(cache.GetScissorEnable());
    // The last two fields are the bottom and then the right edge, so 480, 640 is a whole area 640
    // wide and 480 high.
    EXPECT_EQ(cache.GetScissorRect(), (Engine::SScissorRect{0, 0, 480, 640}));
    EXPECT_EQ(StateValues(ERenderState::ScissorTestEnable), (std::vector<std::uint64_t>{1, 0}));
}

TEST_F(PassStatesTest, TwoSidedStencilRestoreOrder)
{
    // The first set is for front faces, the second for back faces. The cache skips equal values,
    // so each number here has to differ from the default, or its entry would be missing from the
    // order checked below.
    Engine::CTwoSidedStencilState state(&cache, {1, 2, 3, 4}, {5, 6, 7, 1});
    state.Apply();
    EXPECT_TRUE(cache.GetTwoSidedStencil());
    EXPECT_EQ(cache.GetBackStencilOps(), (Engine::SStencilOps{5, 6, 7, 1}));
    // Drops the calls made by Apply, so the list holds the restore alone.
    device.ClearCalls();
    state.Restore();
    std::vector<std::uint64_t> order;
    for (const Gfx::SRecordedCall& call : Calls("SetRenderState"))
        order.push_back(call.args[0]);
    const auto id = [](ERenderState s) { return static_cast<std::uint64_t>(s); };
    // Back-face operations go back first, then the front ones, then the two-sided mode, and the
    // stencil switch last.
    EXPECT_EQ(order, (std::vector<std::uint64_t>{
                         id(ERenderState::CcwStencilFail), id(ERenderState::CcwStencilZFail),
                         id(ERenderState::CcwStencilPass), id(ERenderState::CcwStencilFunc),
                         id(ERenderState::StencilFail), id(ERenderState::StencilZFail), id(ERenderState::StencilPass),
                         id(ERenderState::StencilFunc), id(ERenderState::TwoSidedStencilMode),
                         id(ERenderState::StencilEnable)}));
    EXPECT_EQ(cache.GetStencilOps(), Engine::SStencilOps());
    EXPECT_FALSE(cache.GetStencilEnable());
}

// Each kind applied over a cache that already holds its setting, then
// restored: no device call either way, and the cache unchanged.
TEST_F(PassStatesTest, SettingsEqualToTheCacheSendNothing)
{
    const Engine::SStencilOps ops{2, 0, 3, 5};
    struct SCase {
        const char* name;
        // Runs before make, so the cache already holds the setting when the state is built.
        std::function<void()> prepare;
        std::function<std::unique_ptr<Engine::CState>()> make;
    };
    const SCase cases[] = {
        {"scissor",
         [&] {
             // The switch is prepared along with the rectangle, because Apply turns the scissor
             // test on as well.
             cache.SetScissorEnable(true);
             cache.SetScissorRect({1, 2, 3, 4});
         },
         [&] { return std::make_unique<Engine::CScissorState>(&cache, Engine::SScreenRect{1, 2, 3, 4}); }},
        {"colour write, all targets", [&] { for (std::uint32_t i = 0; i < 4; ++i) cache.SetColorWriteMask(i, 6); },
         [&] { return std::make_unique<Engine::CColorWriteState>(&cache, 6u); }},
        {"colour write, target 3", [&] { cache.SetColorWriteMask(3, 0); },
         [&] { return std::make_unique<Engine::CColorWriteState>(&cache, 3, 0u); }},
        {"stencil",
         [&] {
             cache.SetStencilEnable(true);
             cache.SetStencilOps(ops);
         },
         [&] { return std::make_unique<Engine::CStencilState>(&cache, ops); }},
        {"two-sided stencil",
         [&] {
             // All four settings are needed: Apply also turns on the stencil and the two-sided
             // mode, and any one that differed would reach the device.
             cache.SetStencilEnable(true);
             cache.SetTwoSidedStencil(true);
             cache.SetStencilOps(ops);
             cache.SetBackStencilOps(Engine::SStencilOps{});
         },
         [&] { return std::make_unique<Engine::CTwoSidedStencilState>(&cache, ops, Engine::SStencilOps{}); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same defaults; without this the rectangle, masks and stencil
        // settings of the case before would still be in the cache.
        cache.ResetScissorState(640, 480);
        cache.ResetStencilState();
        for (std::uint32_t i = 0; i < 4; ++i)
            cache.SetColorWriteMask(i, 15);
        c.prepare();
        std::unique_ptr<Engine::CState> state = c.make();
        // Cleared after the preparation, whose own calls must not count against the state.
        device.ClearCalls();
        state->Apply();
        // The applied mark follows the calls to Apply and Restore, even when there was nothing to
        // send.
        EXPECT_TRUE(state->IsApplied());
        state->Restore();
        EXPECT_FALSE(state->IsApplied());
        EXPECT_EQ(device.GetCalls().size(), 0u);
    }
}

TEST_F(PassStatesTest, StencilKeepsTheSwitchItFound)
{
    // With the stencil already on, a Restore that simply switched it off would fail; the switch
    // must return to the value found.
    for (bool wasOn : {false, true}) {
        SCOPED_TRACE(wasOn);
        cache.SetStencilEnable(wasOn);
        cache.SetStencilOps({});
        Engine::CStencilState state(&cache, {1, 2, 6, 2});
        state.Apply();
        EXPECT_TRUE(cache.GetStencilEnable());
        EXPECT_EQ(cache.GetStencilOps(), (Engine::SStencilOps{1, 2, 6, 2}));
        state.Restore();
        EXPECT_EQ(cache.GetStencilEnable(), wasOn);
        EXPECT_EQ(cache.GetStencilOps(), Engine::SStencilOps{});
    }
}

// Light and decal passes nest a scissor inside a stencil inside a
// colour-write state; each restore undoes only its own.
TEST_F(PassStatesTest, NestedStatesUnwindInReverse)
{
    // A mask other than the default 15 shows that the last restore brings back the value found and
    // not a default.
    cache.SetColorWriteMask(1, 9);
    Engine::CColorWriteState colour(&cache, 1, 12u);
    Engine::CStencilState stencil(&cache, {0, 0, 2, 5});
    Engine::CScissorState scissor(&cache, {5, 6, 7, 8});
    colour.Apply();
    stencil.Apply();
    scissor.Apply();
    scissor.Restore();
    EXPECT_FALSE(cache.GetScissorEnable());
    EXPECT_TRUE(cache.GetStencilEnable());
    EXPECT_EQ(cache.GetColorWriteMask(1), 12u);
    stencil.Restore();
    EXPECT_FALSE(cache.GetStencilEnable());
    colour.Restore();
    EXPECT_EQ(cache.GetColorWriteMask(1), 9u);
    // Exactly one switch on and one off: the scissor's restore in between did not touch the
    // stencil.
    EXPECT_EQ(StateValues(ERenderState::StencilEnable), (std::vector<std::uint64_t>{1, 0}));
}

TEST_F(PassStatesTest, ClonesCarryTheSettingsToTheirOwnCache)
{
    // A second cache on the same device.
    Engine::CRasterizerStateCache other;
    other.SetDevice(&device);
    other.SetResources(&resources);
    other.SetDefaultStates(4);

    Engine::CScissorState scissor(&cache, {1, 2, 3, 4});
    Engine::CColorWriteState colour(&cache, 2, 3u);
    Engine::CStencilState stencil(&cache, {1, 1, 1, 1});
    Engine::CTwoSidedStencilState twoSided(&cache, {2, 2, 2, 2}, {3, 3, 3, 3});
    scissor.Apply();
    // The scissor is applied at this moment while the others are not; no copy may take over the
    // applied mark.
    std::unique_ptr<Engine::CState> copies[] = {std::unique_ptr<Engine::CState>(scissor.Clone(&other)),
                                                 std::unique_ptr<Engine::CState>(colour.Clone(&other)),
                                                 std::unique_ptr<Engine::CState>(stencil.Clone(&other)),
                                                 std::unique_ptr<Engine::CState>(twoSided.Clone(&other))};
    // Puts the first cache back before the copies are applied, so a scissor found on there later
    // could only come from a copy writing to the wrong cache.
    scissor.Restore();
    for (const auto& copy : copies) {
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->IsApplied());
    }
    EXPECT_EQ(static_cast<Engine::CScissorState&>(*copies[0]).GetRect(), (Engine::SScreenRect{1, 2, 3, 4}));
    EXPECT_EQ(static_cast<Engine::CColorWriteState&>(*copies[1]).GetTarget(), 2);
    EXPECT_EQ(static_cast<Engine::CColorWriteState&>(*copies[1]).GetMask(), 3u);
    EXPECT_EQ(static_cast<Engine::CTwoSidedStencilState&>(*copies[3]).GetBackOps(), (Engine::SStencilOps{3, 3, 3, 3}));

    for (const auto& copy : copies)
        copy->Apply();
    EXPECT_EQ(other.GetScissorRect(), (Engine::SScissorRect{1, 2, 3, 4}));
    EXPECT_EQ(other.GetColorWriteMask(2), 3u);
    EXPECT_EQ(other.GetBackStencilOps(), (Engine::SStencilOps{3, 3, 3, 3}));
    EXPECT_FALSE(cache.GetScissorEnable()) << "the original's cache is not touched";
    EXPECT_EQ(cache.GetColorWriteMask(2), 15u);
    // The plain and the two-sided stencil copies write some of the same settings, so they come off
    // last to first for the stencil to end up off.
    for (auto it = std::rbegin(copies); it != std::rend(copies); ++it)
        (*it)->Restore();
    EXPECT_FALSE(other.GetStencilEnable());
    EXPECT_EQ(other.GetColorWriteMask(2), 15u);
    other.UnbindAll();
}

TEST(ScreenRectTest, ConvertsToTheCacheRectangleClamped)
{
    EXPECT_EQ(Engine::ToScissorRect({1, 2, 3, 4}), (Engine::SScissorRect{1, 2, 3, 4}));
    const std::uint32_t huge = std::numeric_limits<std::uint32_t>::max();
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    // The largest unsigned value becomes 2147483647; a bare conversion to signed would turn it
    // into -1.
    EXPECT_EQ(Engine::ToScissorRect({huge, 0, huge, 7}), (Engine::SScissorRect{top, 0, top, 7}));
    // The other way round negative edges become 0, here -5 and -1, while 3 and 10 pass unchanged.
    EXPECT_EQ(Engine::ToScreenRect({-5, 3, 10, -1}), (Engine::SScreenRect{0, 3, 10, 0}));
}

} // namespace
