// The material types on the recording device: begin and end leave the state
// cache as they found it, change exactly the states the flags ask for, pick
// the variants of the tables and compile each only when first bound.

#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "engine/pipeline/renderer/MaterialTypes.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace Engine;
using Platform::Gfx::ERenderState;

namespace {

// Every cached state a material begin may touch.
struct SStates {
    std::uint32_t blendSource, blendDest, cull, depthFunction;
    bool depthTest, depthWrite, alphaTest;
    std::uint8_t alphaRef;
    std::uint32_t masks[4];

    // The initialiser is positional, so the getters must stay in the order of the fields. Several
    // neighbours share a type, and swapping two of those would still compile.
    static SStates Of(const CRasterizer& r)
    {
        return {r.GetBlendSource(), r.GetBlendDest(),  r.GetCullMode(), r.GetDepthFunction(),
                r.GetDepthTest(),   r.GetDepthWrite(), r.GetAlphaTest(), r.GetAlphaRef(),
                {r.GetColorWriteMask(0), r.GetColorWriteMask(1), r.GetColorWriteMask(2), r.GetColorWriteMask(3)}};
    }
    // Equality sees just what is tied here: a field added to the struct but not to this list would
    // be ignored by every before-and-after comparison.
    auto Tie() const
    {
        return std::tie(blendSource, blendDest, cull, depthFunction, depthTest, depthWrite, alphaTest, alphaRef,
                        masks[0], masks[1], masks[2], masks[3]);
    }
    bool operator==(const SStates& other) const { return Tie() == other.Tie(); }
};

// Runs a started rasterizer on the recording device, so a test can compare the rasterizer's cached
// states and also count the calls that reached the device.
class MaterialTypesManagerTest : public TexturesTest::TextureManagerFixture {
protected:
    void SetUp() override
    {
        TextureManagerFixture::SetUp();
        ASSERT_TRUE(Start());
        types = rasterizer->GetMaterialTypesManager();
        ASSERT_NE(types, nullptr);
        ASSERT_TRUE(types->IsReady());
        // The defaults give each test the same starting cache. Clearing the record afterwards
        // drops the calls made by start-up and by this reset, so later counts cover the test's own
        // work.
        rasterizer->SetDefaultStates();
        Recording().ClearCalls();
    }
    void TearDown() override
    {
        // Bindings are dropped while the rasterizer and its managers still exist; the base class
        // takes them down next.
        rasterizer->UnbindAll();
        TextureManagerFixture::TearDown();
    }
    std::size_t RenderStateCalls(ERenderState state) const
    {
        std::size_t n = 0;
        for (const auto& call : static_cast<Platform::Gfx::CRecordingDevice*>(device)->GetCalls())
            n += call.name == "SetRenderState" && call.args[0] == static_cast<std::uint64_t>(state);
        return n;
    }
    // Turns the bound shader handle back into the variant mask it was made for. With no shader
    // bound the result has all bits set, so a check that some key is absent fails too instead of
    // passing by accident.
    std::uint32_t BoundVertexMask() const
    {
        const CVertexShader* shader = rasterizer->GetVertexShaderManager()->GetResource(rasterizer->GetVertexShader());
        return shader ? shader->GetMask() : 0xFFFFFFFFu;
    }
    // The pixel counterpart, with the same all-bits answer when nothing is bound.
    std::uint32_t BoundPixelMask() const
    {
        const CPixelShader* shader = rasterizer->GetPixelShaderManager()->GetResource(rasterizer->GetPixelShader());
        return shader ? shader->GetMask() : 0xFFFFFFFFu;
    }

    // Borrowed from the rasterizer in SetUp and never deleted here.
    CMaterialTypesManager* types = nullptr;
};

} // namespace

TEST_F(MaterialTypesManagerTest, TheThirteenTypesHaveTheirStagesAndRegisters)
{
    // Both arrays are indexed by material type: type 5, for example, starts its textures at stage
    // 3 and its pixel constants at register 12.
    const std::int32_t stages[13] = {1, 6, 3, 0, 0, 3, 0, 0, 1, 0, 1, 3, 4};
    const std::int32_t constants[13] = {0, 6, 6, 0, 0, 12, 0, 0, 0, 0, 1, 13, 7};
    for (std::uint32_t i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(types->GetType(i), nullptr);
        EXPECT_EQ(types->GetType(i)->GetFirstTextureStage(), stages[i]);
        EXPECT_EQ(types->GetType(i)->GetFirstPixelConstant(), constants[i]);
        EXPECT_EQ(types->GetType(i)->GetVertexVariants().GetPath(), CMaterialTypesManager::kVertexShaders[i]);
        EXPECT_EQ(types->GetType(i)->GetPixelVariants().GetPath(), CMaterialTypesManager::kPixelShaders[i]);
    }
    // Index 13 is the first one past the table and must give null, not a read beyond the end.
    EXPECT_EQ(types->GetType(13), nullptr);
    // Expected sizes of the variant tables by type; type 5 has 40 vertex and 128 pixel variants.
    // Adding a key to a type, or dropping one, changes its numbers here.
    const std::uint32_t vertexCounts[13] = {16, 4, 20, 1, 1, 40, 1, 1, 4, 4, 8, 20, 4};
    const std::uint32_t pixelCounts[13] = {128, 128, 128, 1, 1, 128, 1, 1, 2, 1, 4, 4, 512};
    for (std::uint32_t i = 0; i < 13; ++i) {
        EXPECT_EQ(types->GetType(i)->GetVertexVariants().GetCount(), vertexCounts[i]) << i;
        EXPECT_EQ(types->GetType(i)->GetPixelVariants().GetCount(), pixelCounts[i]) << i;
    }
}

// Every type under every flag case that changes states: the cache ends as
// it began, also from states other than the defaults.
TEST_F(MaterialTypesManagerTest, EveryBeginAndEndLeavesTheCacheAsItFoundIt)
{
    struct SCase {
        std::uint32_t flags, depthFunction;
    };
    // Eleven cases over thirteen types and two starting states make 286 begin and end pairs. The
    // 0x1FFF case sets the thirteen lowest flag bits at once, so the state changes are also tried
    // in combination.
    const SCase cases[] = {{0, 3},     {0x80, 2},  {0x40, 3},   {0, 1},    {0x100, 3}, {0x10, 3},
                           {0x8, 3},   {0x20, 3},  {0x1FFF, 6}, {0x4c, 3}, {0x2a00, 3}};
    for (bool changedStart : {false, true}) {
        // The second pass starts from values away from the defaults. An EndMaterial that wrote
        // defaults instead of the states it found would get through the first pass and fail here.
        if (changedStart) {
            rasterizer->SetBlendFunc(4, 5);
            rasterizer->SetCullMode(1);
            rasterizer->SetAlphaTest(true, 7);
            rasterizer->SetDepthState(false, false, 5);
            rasterizer->SetColorWriteMask(2, 3);
        }
        for (std::uint32_t type = 0; type < 13; ++type)
            for (const SCase& c : cases) {
                SCOPED_TRACE(testing::Message() << "type " << type << " flags 0x" << std::hex << c.flags << " depth "
                                                << c.depthFunction << (changedStart ? " changed" : ""));
                // Taken anew for each case, so a state left behind is reported under the case that
                // left it and not under those that follow.
                const SStates before = SStates::Of(*rasterizer);
                types->BeginMaterial(type, c.flags, 0x37, 1, 1, c.depthFunction, type == 0);
                EXPECT_TRUE(types->GetType(type)->IsBound());
                // The current type is also kept outside the manager, behind a free function, so
                // begin has to set both places and end has to clear both.
                EXPECT_EQ(GetCurrentMaterialType(), types->GetType(type));
                types->EndMaterial();
                EXPECT_FALSE(types->GetType(type)->IsBound());
                EXPECT_EQ(GetCurrentMaterialType(), nullptr);
                EXPECT_EQ(types->GetCurrentIndex(), CMaterialTypesManager::kNoType);
                EXPECT_TRUE(SStates::Of(*rasterizer) == before);
            }
    }
}

TEST_F(MaterialTypesManagerTest, FlagsChangeOnlyTheirStates)
{
    // One row names the arguments of a begin and the states expected while it is bound. The last
    // two columns are the cull mode and the blend source; the blend destination is not compared.
    struct SCase {
        const char* name;
        std::uint32_t type, flags, depthFunction;
        std::uint32_t expectFunction;
        bool expectWrite, expectAlpha;
        std::uint32_t expectCull, expectBlend;
    };
    const SCase cases[] = {
        {"nothing", 3, 0, 3, 3, true, false, 2, 1},
        {"depth always over equal", 0, 0x80, 2, 7, true, false, 2, 1},
        {"no depth write", 0, 0x40, 3, 3, false, false, 2, 1},
        {"a depth code of its own", 5, 0, 1, 1, true, false, 2, 1},
        {"dissolve alone tests alpha", 0, 0x100, 3, 3, true, true, 2, 1},
        {"alpha test", 2, 0x10, 3, 3, true, true, 2, 1},
        {"two-sided", 0, 0x8, 3, 3, true, false, 0, 1},
        {"blended", 2, 0x20, 3, 3, true, false, 2, 4},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Recording().ClearCalls();
        // Blend factors 4 and 5 are passed in every row, but just the row with flag 0x20 expects
        // source 4. The others keep 1, which shows that the factors are ignored without that flag.
        types->BeginMaterial(c.type, c.flags, 0, 4, 5, c.depthFunction, false);
        EXPECT_EQ(rasterizer->GetDepthFunction(), c.expectFunction);
        EXPECT_EQ(rasterizer->GetDepthWrite(), c.expectWrite);
        EXPECT_TRUE(rasterizer->GetDepthTest());
        EXPECT_EQ(rasterizer->GetAlphaTest(), c.expectAlpha);
        // The reference value matters only while the alpha test is on, so the rows without it
        // leave the value open.
        if (c.expectAlpha) {
            EXPECT_EQ(rasterizer->GetAlphaRef(), 128);
        }
        EXPECT_EQ(rasterizer->GetCullMode(), c.expectCull);
        EXPECT_EQ(rasterizer->GetBlendSource(), c.expectBlend);
        types->EndMaterial();
        // Counted after EndMaterial, so neither the begin nor the restore may send a render state.
        // The first row is the one that meets this condition.
        if (c.flags == 0 && c.depthFunction == 3) {
            EXPECT_EQ(Recording().Count("SetRenderState"), 0u) << "flags 0 with depth code 3 change no state";
        }
    }
}

TEST_F(MaterialTypesManagerTest, TheZFillMasksColourWritesOnlyWhileBound)
{
    // Target 1 starts with a mask of its own, so the end must restore the targets one by one:
    // writing 15 to all four would fail on the 6 expected below.
    rasterizer->SetColorWriteMask(1, 6);
    types->BeginMaterial(MATERIAL_TYPE_ZFILL, 0, 0, 1, 0, 3, false);
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(rasterizer->GetColorWriteMask(i), 0u) << i;
    types->EndMaterial();
    EXPECT_EQ(rasterizer->GetColorWriteMask(0), 15u);
    EXPECT_EQ(rasterizer->GetColorWriteMask(1), 6u);
    EXPECT_EQ(rasterizer->GetColorWriteMask(3), 15u);
}

TEST_F(MaterialTypesManagerTest, VelocityOutputPicksTheMotionVariantsOfTheDeferredTypeOnly)
{
    // Here 0x200 asks for velocity, the 0x1 argument brings KEY_DIFFUSE_MAP and the final true
    // brings KEY_SKINNED. The motion key must show up in both stages, since the vertex and pixel
    // variants are drawn as a pair.
    types->BeginMaterial(MATERIAL_TYPE_DEFERRED, 0x200, 0x1, 1, 0, 3, true);
    EXPECT_EQ(BoundVertexMask(), KEY_SKINNED | KEY_MOTION_BLUR);
    EXPECT_EQ(BoundPixelMask(), KEY_DIFFUSE_MAP | KEY_MOTION_BLUR);
    types->EndMaterial();
    // The same arguments on the additive type must not bring the motion key. Masking with that key
    // leaves the rest of the variant open.
    types->BeginMaterial(MATERIAL_TYPE_DEFERRED_ADD, 0x200, 0x1, 1, 0, 3, true);
    EXPECT_EQ(BoundVertexMask() & KEY_MOTION_BLUR, 0u);
    EXPECT_EQ(BoundPixelMask() & KEY_MOTION_BLUR, 0u);
    types->EndMaterial();
    // Solid water carries the motion key although 0x200 is not set, and the final true adds no
    // KEY_SKINNED here. Flag 0x100 adds KEY_DISSOLVE to the pixel variant.
    types->BeginMaterial(MATERIAL_TYPE_SOLID_WATER, 0x100, 0, 1, 0, 3, true);
    EXPECT_EQ(BoundVertexMask(), KEY_MOTION_BLUR);
    EXPECT_EQ(BoundPixelMask(), KEY_DISSOLVE | KEY_MOTION_BLUR);
    types->EndMaterial();
}

TEST_F(MaterialTypesManagerTest, FogSoftAlphaAndTangentsPickTheForwardVariants)
{
    CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    // These settings reach the variant choice through the environment and the renderer, not
    // through BeginMaterial's arguments. They stay in force for the later begins of this test
    // until they are changed.
    environment->fogType = 2;
    environment->additiveFog = true;
    rasterizer->GetRenderer()->SetSoftAlpha(1);
    types->BeginMaterial(MATERIAL_TYPE_FORWARD, 0x2000 | 0x4 | 0x400, 0x1, 1, 0, 3, false);
    EXPECT_EQ(BoundVertexMask(), KEY_EXP_FOG | KEY_INSTANCING | KEY_NEEDS_TANGENT_SPACE);
    EXPECT_EQ(BoundPixelMask(), KEY_DIFFUSE_MAP | KEY_SOFT_ALPHA | KEY_RIM | KEY_ADDITIVE_FOG);
    types->EndMaterial();
    // The fog key comes from the environment again, while 0x800 adds KEY_USE_VERTEX_ANIM.
    types->BeginMaterial(MATERIAL_TYPE_FORWARD_SOLID, 0x800, 0, 1, 0, 3, false);
    EXPECT_EQ(BoundVertexMask(), KEY_EXP_FOG | KEY_USE_VERTEX_ANIM);
    types->EndMaterial();

    // The renderer's fog switch off means no fog; soft alpha needs its switch.
    rasterizer->GetRenderer()->SetFog(0);
    rasterizer->GetRenderer()->SetSoftAlpha(0);
    // Flag 0x400 still asks for soft alpha, but with the renderer's switch at 0 the key is left
    // out. KEY_ADDITIVE_FOG stays in the pixel mask even without fog, because it follows the
    // environment's additiveFog.
    types->BeginMaterial(MATERIAL_TYPE_FORWARD, 0x400, 0, 1, 0, 3, false);
    EXPECT_EQ(BoundVertexMask(), 0u);
    EXPECT_EQ(BoundPixelMask(), KEY_ADDITIVE_FOG);
    types->EndMaterial();

    // A fog type beyond the table leaves the bound vertex shader in place.
    rasterizer->GetRenderer()->SetFog(1);
    environment->fogType = 5;
    // The handle left by the previous material is the reference: no vertex variant exists for this
    // fog type, so the begin must not replace it.
    const std::int32_t before = rasterizer->GetVertexShader();
    types->BeginMaterial(MATERIAL_TYPE_FORWARD_SOLID_WATER, 0, 0, 1, 0, 3, false);
    EXPECT_EQ(rasterizer->GetVertexShader(), before);
    types->EndMaterial();
}

TEST_F(MaterialTypesManagerTest, VariantsCompileOnFirstUseOnly)
{
    EXPECT_EQ(Recording().Count("CompileShader"), 0u) << "start-up compiles nothing";
    for (std::uint32_t i = 0; i < 13; ++i)
        EXPECT_EQ(types->GetType(i)->GetPixelVariants().GetLoadedCount(), 0u);
    types->BeginMaterial(MATERIAL_TYPE_DEFERRED, 0x8, 0x3, 1, 0, 3, false);
    types->EndMaterial();
    // One vertex and one pixel shader. The second begin has the same arguments, hence the same two
    // masks, and must find both already compiled.
    EXPECT_EQ(Recording().Count("CompileShader"), 2u);
    types->BeginMaterial(MATERIAL_TYPE_DEFERRED, 0x8, 0x3, 1, 0, 3, false);
    types->EndMaterial();
    EXPECT_EQ(Recording().Count("CompileShader"), 2u);
    // One of the type's 128 pixel variants is loaded; its neighbours stay uncompiled until
    // something binds them.
    EXPECT_EQ(types->GetType(0)->GetPixelVariants().GetLoadedCount(), 1u);
}

TEST_F(MaterialTypesManagerTest, AMissingSourceFailsTheTypeAndAnUnknownIndexBeginsNothing)
{
    // Either missing source is enough to make Create return null: the vertex one here, the pixel
    // one on the next line.
    EXPECT_EQ(CMaterialTypeDeferred::Create(rasterizer, "Shaders/Missing.vs", "Shaders/Deferred.ps"), nullptr);
    EXPECT_EQ(CMaterialTypeDefault::Create(rasterizer, "Shaders/VColor.vs", "Shaders/Missing.ps"), nullptr);
    // A type made directly through Create belongs to the caller, so the test deletes it itself.
    CMaterialTypeDefault* made = CMaterialTypeDefault::Create(rasterizer, "Shaders/VColor.vs", "Shaders/VColor.ps");
    EXPECT_NE(made, nullptr);
    delete made;

    const SStates before = SStates::Of(*rasterizer);
    // Flags 0x1FF with depth code 7 would change several states on a valid type, so an unchanged
    // cache shows that the begin stopped before touching any.
    EXPECT_EQ(types->BeginMaterial(13, 0x1FF, 0, 4, 5, 7, false), 0);
    EXPECT_TRUE(SStates::Of(*rasterizer) == before);
    // The refused begin left nothing bound, so this end has nothing to restore, just like the
    // second one.
    types->EndMaterial();
    types->EndMaterial(); // without a begin
    EXPECT_TRUE(SStates::Of(*rasterizer) == before);
    EXPECT_EQ(Recording().Count("SetRenderState"), 0u);
}
