/*
 * Checks the state objects that save part of the state cache in Apply and put it back in Restore.
 * The tests give the cache known values, apply one or more objects and compare the cache after
 * restoring. An object remembers what was cached when it was applied, so nested objects of one
 * kind must be restored in reverse order. Blend factor names are looked up without a cache.
 */
#include "StateFixture.h"

#include "engine/device/RenderState.h"
#include "engine/pipeline/lights/PassStates.h"

#include <memory>

namespace {

using namespace StateTest;
using Gfx::ERenderState;

class RenderStateTest : public CStateFixture {};

TEST_F(RenderStateTest, ZStateRestoresWhateverWasCached)
{
    // The three functions also vary the flags: 0 has test and write on, 3 has both off, and 6 has
    // the test on with write off.
    for (std::uint32_t function : {0u, 3u, 6u}) {
        cache.SetDepthState(function != 3, function == 0, function);
        Engine::CZState state(&cache, false, false, 7);
        state.Apply();
        EXPECT_TRUE(state.IsApplied());
        EXPECT_EQ(cache.GetDepthFunction(), 7u);
        state.Restore();
        EXPECT_FALSE(state.IsApplied());
        EXPECT_EQ(cache.GetDepthTest(), function != 3);
        EXPECT_EQ(cache.GetDepthWrite(), function == 0);
        EXPECT_EQ(cache.GetDepthFunction(), function);
    }
}

TEST_F(RenderStateTest, NestedBlendStates)
{
    Engine::CBlendState outer(&cache);
    Engine::CBlendState inner(&cache);
    inner.source = 1;
    inner.dest = 1;
    outer.Apply();
    inner.Apply();
    EXPECT_EQ(cache.GetBlendDest(), 1u);
    inner.Restore();
    // The inner object puts back 4 and 5, which the outer one applied without being configured,
    // and not the cache's original 1 and 0.
    EXPECT_EQ(cache.GetBlendSource(), 4u);
    EXPECT_EQ(cache.GetBlendDest(), 5u);
    outer.Restore();
    EXPECT_EQ(cache.GetBlendSource(), 1u);
    EXPECT_EQ(cache.GetBlendDest(), 0u);
    // Two applies and the inner restore each send 1, and only the return to the pair (1, 0) sends
    // 0.
    EXPECT_EQ(StateValues(ERenderState::AlphaBlendEnable), (std::vector<std::uint64_t>{1, 1, 1, 0}));
}

TEST_F(RenderStateTest, StencilWireframeCullAndMatrices)
{
    Engine::CStencilState stencil(&cache, {2, 2, 2, 2});
    Engine::CWireFrameState wire(&cache, true);
    Engine::CCullState cull(&cache, 0);
    Engine::CStoreMatricesState matrices(&cache);
    // Set before Apply, so this is the projection that Restore must bring back, together with its
    // kind and its near and far distances.
    cache.SetProjection(CMatrix44::MakeTranslation({0.0f, 0.0f, 0.5f}), 2, 0.5f, 100.0f);
    stencil.Apply();
    wire.Apply();
    cull.Apply();
    matrices.Apply();
    cache.SetWorldMatrix(CMatrix44::MakeTranslation({1.0f, 2.0f, 3.0f}));
    cache.SetProjection(CMatrix44(), 1, 1.0f, 10.0f);
    matrices.Restore();
    cull.Restore();
    wire.Restore();
    stencil.Restore();
    EXPECT_EQ(cache.GetWorldMatrix().GetTranslation().x, 0.0f);
    // Row 2, column 3 holds the z translation, 0.5 in the saved matrix.
    EXPECT_EQ(cache.GetProjection()(2, 3), 0.5f);
    EXPECT_EQ(cache.GetProjectionKind(), 2u);
    EXPECT_EQ(cache.GetFar(), 100.0f);
    EXPECT_EQ(cache.GetCullMode(), 2u);
    EXPECT_FALSE(cache.GetWireframe());
    EXPECT_FALSE(cache.GetStencilEnable());
}

TEST_F(RenderStateTest, CloneKeepsConfigurationNotApplication)
{
    Engine::CBlendState blend(&cache);
    blend.source = 2;
    blend.Apply();
    // Cloned while the original is applied: the copy takes over source 2 but not the applied flag
    // or the saved values.
    std::unique_ptr<Engine::CState> copy(blend.Clone(&cache));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsApplied());
    blend.Restore();
    // Applied only after the original was restored, so the copy saves source 1 and later returns
    // to it.
    copy->Apply();
    EXPECT_EQ(cache.GetBlendSource(), 2u);
    copy->Restore();
    EXPECT_EQ(cache.GetBlendSource(), 1u);
}

TEST(BlendFactorNameTest, ExactNames)
{
    EXPECT_EQ(Engine::BlendFactorFromName("ZERO"), 0u);
    EXPECT_EQ(Engine::BlendFactorFromName("INV_SRC_ALPHA"), 5u);
    EXPECT_EQ(Engine::BlendFactorFromName("INV_DST_COLOR"), 9u);
    // Names must match in case, unlike the quality names. Unknown and null names give 0, which a
    // caller cannot tell from ZERO.
    EXPECT_EQ(Engine::BlendFactorFromName("src_alpha"), 0u);
    EXPECT_EQ(Engine::BlendFactorFromName("ADD"), 0u);
    EXPECT_EQ(Engine::BlendFactorFromName(nullptr), 0u);
}

} // namespace
