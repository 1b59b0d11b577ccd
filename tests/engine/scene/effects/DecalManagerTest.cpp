/*
 * Exercises the decal manager from end to end: loading definitions, creating and ageing decals,
 * and the device calls that draw them and the rain layer. The fixture writes a small content pack,
 * and the tests acquire a definition from it by handle, create decals and mark them visible. They
 * then render a pass into the recording device and replay the recorded calls to read the shaders,
 * textures, constants and states in force at the draws. Decals and definitions are reference
 * counted, so tests must give back what they take before the base fixture shuts down. Nothing is
 * compared as pixels: a wrong picture shows up here only as a wrong state or constant.
 */
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "tests/engine/scene/effects/EffectsTestUtil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Engine;
using EffectsTest::SDrawState;
using Gfx = Platform::Gfx::ERenderState;

namespace {

// Tests that draw through Show leave the release of their decals to TearDown. Tests that call
// CreateDecal themselves must release the result themselves.
class DecalManagerTest : public EffectsTest::EffectsFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since the pack, the rasterizer and the manager used
        // below come from it.
        EffectsFixture::SetUp();
        auto tga = [](std::uint32_t size, std::uint32_t argb) {
            return TexturesTest::AsText(TexturesTest::MakeSolidTga(size, size, argb));
        };
        // The three textures differ in size and colour, so they are distinct content. The
        // definitions cover a single map, all three maps, no map, two explicit priorities and an
        // explicit blend pair. A definition that leaves out a setting tests its default, such as
        // priority 0 or alpha blending.
        WritePack({{"Textures/D.tga", tga(8, 0xFF804020u)},
                   {"Textures/N.tga", tga(16, 0xFF8080FFu)},
                   {"Textures/S.tga", tga(4, 0xFFFFFF00u)},
                   {"Decals/D.def", "*DIFFUSE_MAP \"Textures/D.tga\""},
                   {"Decals/N.def", "*NORMAL_MAP \"Textures/N.tga\""},
                   {"Decals/DNS.def",
                    "*DIFFUSE_MAP \"Textures/D.tga\" *NORMAL_MAP \"Textures/N.tga\" *SPECULAR_MAP \"Textures/S.tga\""},
                   {"Decals/None.def", "// no map at all\n"},
                   {"Decals/High.def", "*PRIORITY 5 *DIFFUSE_MAP \"Textures/D.tga\""},
                   {"Decals/Low.def", "*PRIORITY 1 *DIFFUSE_MAP \"Textures/D.tga\""},
                   {"Decals/Add.def", "*SRC_BLEND ONE *DST_BLEND ONE *DIFFUSE_MAP \"Textures/D.tga\""}});
        gbuffer = rasterizer->GetRenderer()->GetGBuffer();
        ASSERT_NE(gbuffer, nullptr);
    }
    void TearDown() override
    {
        // The manager can be null here when SetUp stopped early, because TearDown still runs after
        // a fatal failure in SetUp.
        if (decals)
            decals->ClearAll();
        // ClearAll deals with the spawned decals. The references that Show received belong to the
        // test and have to go before the base fixture's teardown.
        for (CDecal* decal : made)
            decal->Release();
        made.clear();
        EffectsFixture::TearDown();
    }
    // A decal of the definition at the origin, 4 units wide, marked visible.
    CDecal* Show(const char* definition, std::uint8_t stencilMask = 4, const CVector3& scale = {4.0f, 4.0f, 4.0f})
    {
        const std::int32_t handle = decals->Acquire(definition);
        // This is not an ASSERT because the function returns a value, and gtest's fatal assertions
        // need a void function. A failed load goes on to CreateDecal, which returns null for
        // handle -1, and the caller gets nullptr.
        EXPECT_NE(handle, -1) << definition;
        CDecal* decal = decals->CreateDecal(handle, 0, stencilMask);
        // The decal holds its own reference to the definition, so the handle can be given back at
        // once. Map relies on this: it finds the definition by name for as long as the decal
        // lives.
        decals->Release(handle);
        EXPECT_NE(decal, nullptr) << definition;
        if (!decal)
            return nullptr;
        made.push_back(decal);
        decal->SetScale(scale);
        // Only decals marked visible are drawn. The mark outlasts RenderDecals, so one Show can
        // serve several RenderQuads calls until EndFrame.
        decal->MarkVisible();
        return decal;
    }
    // The decals' screen quads of one pass, with the state at each.
    std::vector<SDrawState> RenderQuads(std::uint32_t pass, std::vector<SDrawState>* marks = nullptr)
    {
        // Remembering the call count first limits the replay to the draws of this pass. A decal
        // makes two of them: an indexed draw of its box, which marks the stencil, and a screen
        // quad, which shades. The box draws are dropped unless the caller passes marks.
        const std::size_t first = Recording().GetCalls().size();
        decals->RenderDecals(pass, gbuffer);
        std::vector<SDrawState> quads;
        for (const SDrawState& draw : EffectsTest::ReplayDraws(Recording(), first)) {
            if (draw.kind == "DrawPrimitiveUP")
                quads.push_back(draw);
            else if (marks && draw.kind == "DrawIndexedPrimitive")
                marks->push_back(draw);
        }
        return quads;
    }
    // Takes the getter as a member pointer so that one helper serves all three maps. It returns 0
    // for a definition that is not loaded, which is also what an empty stage reads as, so call it
    // while a decal of that definition is alive.
    std::uint64_t Map(const char* definition, std::int32_t (CDecalDef::*texture)() const)
    {
        const std::int32_t handle = decals->Find(definition);
        return handle == -1 ? 0 : DeviceTexture((decals->GetDecalDef(handle)->*texture)());
    }

    CGBuffer* gbuffer = nullptr;
    std::vector<CDecal*> made;
};

// One lifetime scenario. The two vectors run in parallel and need the same length, since alphas is
// indexed by the step number.
struct SFadeCase {
    const char* name;
    float lifetime;
    float fade;
    std::vector<float> steps;
    std::vector<float> alphas; // after each step; -1: released
};

} // namespace

// The expected alphas fit the remaining life divided by the fade time, capped at 1, with the fade
// time itself capped at the lifetime. Life 2 with fade 5 after 0.5 seconds gives 1.5 / 2 = 0.75,
// not 1.5 / 5. Life 3 with fade 1 gives 1 after one second, 0.5 after 2.5 seconds, and the decal
// is gone at 3.
TEST_F(DecalManagerTest, SpawnedDecalsAgeFadeAndGo)
{
    const std::int32_t handle = decals->Acquire("Decals/D.def");
    ASSERT_NE(handle, -1);
    const SFadeCase cases[] = {
        {"lifetime 0 goes at the next update", 0.0f, 1.0f, {0.01f}, {-1.0f}},
        {"a negative lifetime too", -1.0f, 0.0f, {0.01f}, {-1.0f}},
        {"a fade longer than the life starts at once", 2.0f, 5.0f, {0.5f}, {0.75f}},
        {"no fade stays opaque to the end", 1.0f, 0.0f, {0.5f, 0.6f}, {1.0f, -1.0f}},
        {"the fade covers the last second", 3.0f, 1.0f, {1.0f, 1.5f, 0.5f}, {1.0f, 0.5f, -1.0f}},
    };
    for (const SFadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(decals->SpawnDecal(handle, 0, 4, CColor(1.0f, 0.5f, 0.25f, 1.0f), CVector3(1.0f, 2.0f, 3.0f),
                                       CVector3(0.0f, -1.0f, 0.0f), 0.5f, CVector3(2.0f, 1.0f, 2.0f), c.lifetime,
                                       c.fade));
        ASSERT_EQ(decals->GetLiveDecals().size(), 1u);
        // This pointer is borrowed from the live list. It dangles once the manager releases the
        // decal, so the branch for a released decal below checks only the lists and never reads
        // it.
        CDecal* decal = decals->GetLiveDecals()[0].decal;
        EXPECT_EQ(decal->GetFadeAlpha(), 1.0f);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            decals->Update(c.steps[i]);
            if (c.alphas[i] < 0.0f) {
                EXPECT_TRUE(decals->GetLiveDecals().empty()) << i;
                EXPECT_EQ(decals->GetDecalCount(), 0u) << i;
            } else {
                ASSERT_EQ(decals->GetLiveDecals().size(), 1u) << i;
                EXPECT_NEAR(decal->GetFadeAlpha(), c.alphas[i], 1e-5f) << i;
            }
        }
        // The case with the long fade ends while its decal is still alive. Without this call the
        // next case would find two live decals where it expects one.
        decals->ClearAll();
    }

    // The spawn places, tints and files the decal.
    CTransform expected;
    // The expected transform is built from the same axis, angle and scale as the spawn receives,
    // so the comparison below also covers the rotation, which SpawnDecal works out itself.
    CTransform::InitAxisAngle(expected, CVector3(1.0f, 2.0f, 3.0f), CVector3(0.0f, -1.0f, 0.0f), 0.5f,
                              CVector3(2.0f, 1.0f, 2.0f));
    ASSERT_TRUE(decals->SpawnDecal(handle, 0, 12, CColor(0.0f, 1.0f, 0.0f, 0.5f), expected.position,
                                   CVector3(0.0f, -1.0f, 0.0f), 0.5f, expected.scale, 10.0f, 1.0f));
    CDecal* decal = decals->GetLiveDecals()[0].decal;
    EXPECT_TRUE(decal->GetLocalTransform().ApproxEqual(expected, 1e-5f));
    EXPECT_EQ(decal->GetInstanceColor().ToARGB(), CColor(0.0f, 1.0f, 0.0f, 0.5f).ToARGB());
    EXPECT_EQ(decal->GetStencilMask(), 12u);
    EXPECT_TRUE(decal->IsInQuadTree());
    decals->ClearAll();
    EXPECT_EQ(decals->GetDecalCount(), 0u);
    // With the decals cleared, this handle is the last reference. Find returning -1 afterwards
    // shows that no spawned decal has leaked a reference to the definition.
    decals->Release(handle);
    EXPECT_EQ(decals->Find("Decals/D.def"), -1);
    EXPECT_FALSE(decals->SpawnDecal(-1, 0, 4, CColor(), CVector3(), CVector3(0.0f, -1.0f, 0.0f), 0.0f,
                                    CVector3(1.0f, 1.0f, 1.0f), 1.0f, 0.0f));
}

// The frame wraps at 16 and the phase at 1, and both carry over between steps. From frame 6.4, a
// step of 0.2 adds 12.8 and gives 19.2, which wraps to 3.2. The step of 1.5 adds 96 frames, six
// whole turns, so the frame stays at 3.2, while the phase goes from 0.275 to 1.025 and wraps to
// 0.025.
TEST_F(DecalManagerTest, TheRainAnimationWrapsItsFrameAndPhase)
{
    struct SStep {
        float dt;
        float frame;
        float phase;
    };
    // 64 frames and half a phase a second: a quarter second is one whole turn of the atlas.
    const SStep steps[] = {{0.25f, 0.0f, 0.125f}, {0.1f, 6.4f, 0.175f}, {0.2f, 3.2f, 0.275f}, {1.5f, 3.2f, 0.025f}};
    for (const SStep& step : steps) {
        decals->Update(step.dt);
        EXPECT_NEAR(decals->GetRainFrame(), step.frame, 1e-3f) << step.dt;
        EXPECT_NEAR(decals->GetRainPhase(), step.phase, 1e-4f) << step.dt;
        // The range is half open. The tolerance above would accept a frame slightly below 0, and
        // these two checks do not.
        EXPECT_GE(decals->GetRainFrame(), 0.0f);
        EXPECT_LT(decals->GetRainFrame(), 16.0f);
    }
}

// Follows the reference counts through failed creation, removal, rebinding and wrapping. The proof
// at the end of each part is that Find no longer knows the definition.
TEST_F(DecalManagerTest, CreationFailsCleanlyAndRemovalKeepsTheSlotsDense)
{
    EXPECT_EQ(decals->CreateDecal(-1, 0, 4), nullptr);
    EXPECT_EQ(decals->CreateDecal(12345, 0, 4), nullptr);
    EXPECT_EQ(decals->CreateDecalWrapper(-1, 0, 4), nullptr);
    EXPECT_EQ(decals->Acquire("Decals/Missing.def"), -1);
    EXPECT_EQ(decals->GetDecalCount(), 0u);

    const std::int32_t handle = decals->Acquire("Decals/DNS.def");
    ASSERT_NE(handle, -1);
    CDecal* a = decals->CreateDecal(handle, 0, 4);
    // The second argument is what makes this decal static; the other two pass 0.
    CDecal* b = decals->CreateDecal(handle, 2, 4);
    CDecal* c = decals->CreateDecal(handle, 0, 4);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(b->IsStatic());
    EXPECT_EQ(a->GetPriority(), 0);
    a->MarkVisible();
    c->MarkVisible();
    // Removal fills the hole with the last decal instead of shifting the rest. Slots a, b, c
    // become c, b, so c must now report slot 0 while b keeps slot 1. The released decal also
    // leaves the visible list at once. Code that holds a slot number across a release would read
    // the wrong decal.
    a->Release();
    ASSERT_EQ(decals->GetDecalCount(), 2u);
    for (std::size_t i = 0; i < decals->GetDecalCount(); ++i)
        EXPECT_EQ(decals->GetDecal(i)->GetManagerSlot(), static_cast<std::int32_t>(i));
    EXPECT_EQ(decals->GetDecal(0), c);
    EXPECT_EQ(decals->GetVisibleDecals(), std::vector<CDecal*>{c});

    // Binding again drops the old definition's reference.
    const std::int32_t other = decals->Acquire("Decals/D.def");
    ASSERT_TRUE(c->BindDefinition(other));
    EXPECT_EQ(c->GetDefinitionHandle(), other);
    // A failed bind still lets go of the old definition and leaves the decal unbound. After this
    // line only the local handle keeps DNS.def loaded, which the Find check further down depends
    // on.
    EXPECT_FALSE(b->BindDefinition(-1));
    EXPECT_FALSE(b->IsBound());
    // The decal c keeps D.def loaded from here on, so the definition goes away only when c does.
    decals->Release(other);
    b->Release();
    c->Release();
    decals->EndFrame();
    EXPECT_EQ(decals->GetDecalCount(), 0u);
    decals->Release(handle);
    EXPECT_EQ(decals->Find("Decals/DNS.def"), -1);
    EXPECT_EQ(decals->Find("Decals/D.def"), -1);

    // A wrapper is the decal's only owner.
    const std::int32_t wrapped = decals->Acquire("Decals/D.def");
    CEngineDecalWrapper* wrapper = decals->CreateDecalWrapper(wrapped, 0, 4);
    decals->Release(wrapped);
    ASSERT_NE(wrapper, nullptr);
    ASSERT_EQ(decals->GetDecalCount(), 1u);
    // A count of 1 means that the manager lists the decal without holding a reference. Deleting
    // the wrapper therefore destroys the decal, and with it the last reference to the definition.
    EXPECT_EQ(decals->GetDecal(0)->GetRefCount(), 1);
    delete wrapper;
    EXPECT_EQ(decals->GetDecalCount(), 0u);
    EXPECT_EQ(decals->Find("Decals/D.def"), -1);
}

// A vertex is seven floats: the position, then four that stay 0. The bits of the vertex number
// choose the corner, bit 0 for X, bit 1 for Y and bit 2 for Z, so vertex 5 is (0.5, -0.5, 0.5).
// The index buffer depends on this numbering.
TEST_F(DecalManagerTest, TheVolumeIsTheUnitCubeFacingOutwards)
{
    float vertices[CDecalManager::kVolumeVertexCount * 7];
    std::uint16_t indices[CDecalManager::kVolumeIndexCount];
    CDecalManager::BuildVolumeMesh(vertices, indices);
    auto corner = [&](std::uint16_t i) { return CVector3(vertices[i * 7], vertices[i * 7 + 1], vertices[i * 7 + 2]); };
    for (std::uint16_t i = 0; i < CDecalManager::kVolumeVertexCount; ++i) {
        EXPECT_EQ(corner(i).x, (i & 1) ? 0.5f : -0.5f);
        EXPECT_EQ(corner(i).y, (i & 2) ? 0.5f : -0.5f);
        EXPECT_EQ(corner(i).z, (i & 4) ? 0.5f : -0.5f);
        for (int k = 3; k < 7; ++k)
            EXPECT_EQ(vertices[i * 7 + k], 0.0f);
    }
    // Every triangle lies in a face of the cube and all wind the same way
    // seen from outside: the cross product points along the outward normal
    // with one sign for all twelve.
    int positive = 0;
    for (std::uint32_t t = 0; t < 12; ++t) {
        const CVector3 a = corner(indices[3 * t]), b = corner(indices[3 * t + 1]), c = corner(indices[3 * t + 2]);
        // The cube is centred on the origin, so a triangle's centre can stand in for the outward
        // direction. On the +X face the cross product is (1, 0, 0) or (-1, 0, 0) and the centre
        // has X 0.5, which gives 0.5 or -0.5. Zero would mean a degenerate triangle.
        const CVector3 centre = (a + b + c) * (1.0f / 3.0f);
        const float side = CVector3::Cross(b - a, c - a).Dot(centre);
        EXPECT_NE(side, 0.0f) << t;
        positive += side > 0.0f ? 1 : 0;
    }
    // Either winding will do, but a mixture will not: the stencil marking counts up for one facing
    // and down for the other, so a flipped triangle would count the wrong way.
    EXPECT_TRUE(positive == 0 || positive == 12) << positive;
}

// The value maps is a bit set: 4 for diffuse, 2 for normal, 1 for specular. Level 1 uses only the
// diffuse map, level 2 adds the normal map and level 3 the specular map, so DNS.def goes 4, 6, 7.
// At level 1 a decal without a diffuse map is skipped, yet from level 2 even one with no maps is
// drawn, with set 0. Level 0 draws nothing.
TEST_F(DecalManagerTest, TheLevelPicksTheMapsTheirShaderAndTheirStages)
{
    struct SCase {
        const char* definition;
        std::uint32_t level;
        std::int32_t maps; // -1: not drawn
    };
    const SCase cases[] = {
        {"Decals/D.def", 1, 4},   {"Decals/D.def", 3, 4},    {"Decals/N.def", 1, -1},   {"Decals/N.def", 2, 2},
        {"Decals/N.def", 3, 2},   {"Decals/DNS.def", 1, 4},  {"Decals/DNS.def", 2, 6},  {"Decals/DNS.def", 3, 7},
        {"Decals/None.def", 1, -1}, {"Decals/None.def", 2, 0}, {"Decals/None.def", 3, 0}, {"Decals/D.def", 0, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.definition << " at level " << c.level);
        decals->SetOption(c.level);
        EXPECT_EQ(decals->GetQuality(), c.level);
        Show(c.definition);
        const std::vector<SDrawState> quads = RenderQuads(0);
        if (c.maps < 0) {
            EXPECT_TRUE(quads.empty());
        } else {
            ASSERT_EQ(quads.size(), 1u);
            const SDrawState& quad = quads[0];
            EXPECT_EQ(quad.pixelShader,
                      DevicePixelShader(decals->GetDeferredPixelShader(c.level, static_cast<std::uint32_t>(c.maps))));
            EXPECT_EQ(quad.Texture(0), DeviceTexture(gbuffer->GetDepth()));
            // The source of the scene normals changes with the level: the spare normal target from
            // level 2 up, the normal target itself at level 1.
            EXPECT_EQ(quad.Texture(1), DeviceTexture(c.level >= 2 ? gbuffer->GetSpareNormal() : gbuffer->GetNormal()));
            // The maps on consecutive stages from 2: diffuse, normal, specular.
            std::vector<std::uint64_t> stages;
            if (c.maps & 4)
                stages.push_back(Map(c.definition, &CDecalDef::GetDiffuseTexture));
            if (c.maps & 2)
                stages.push_back(Map(c.definition, &CDecalDef::GetNormalTexture));
            if (c.maps & 1)
                stages.push_back(Map(c.definition, &CDecalDef::GetSpecularTexture));
            // Maps are packed without gaps, so the normal map of N.def sits on stage 2, where
            // DNS.def has its diffuse map. Stages after the last map must read 0, or a texture
            // from an earlier draw would still be bound.
            for (std::uint64_t s = 0; s < 4; ++s)
                EXPECT_EQ(quad.Texture(2 + s), s < stages.size() ? stages[s] : 0u) << s;
        }
        // The next case expects a single quad, so the visible list is emptied and this case's
        // decal released first.
        decals->EndFrame();
        for (CDecal* decal : made)
            decal->Release();
        made.clear();
    }
}

TEST_F(DecalManagerTest, TheForwardPassShadesWithTheDiffuseMapAloneUnderTheFog)
{
    decals->SetOption(3);
    CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    struct SCase {
        std::uint32_t fogType;
        bool additive;
        bool fogSwitch;
        std::uint32_t shader;
    };
    // The shader number is the fog type, or 0 when fog is switched off, plus 5 for additive fog.
    // Type 4 additive gives 9. Type 3 additive with the switch off gives 5, so the additive offset
    // applies even without fog.
    const SCase cases[] = {{0, false, true, 0}, {2, false, true, 2}, {4, true, true, 9}, {3, true, false, 5}};
    Show("Decals/DNS.def");
    Show("Decals/N.def");
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "fog " << c.fogType << (c.additive ? " additive" : ""));
        environment->fogType = c.fogType;
        environment->additiveFog = c.additive;
        rasterizer->GetRenderer()->SetFog(c.fogSwitch ? 1 : 0);
        const std::vector<SDrawState> quads = RenderQuads(1);
        // The normal-only decal has no diffuse map: skipped as at level 1.
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].pixelShader, DevicePixelShader(decals->GetForwardPixelShader(c.shader)));
        EXPECT_EQ(quads[0].Texture(0), DeviceTexture(gbuffer->GetDepth()));
        EXPECT_EQ(quads[0].Texture(1), Map("Decals/DNS.def", &CDecalDef::GetDiffuseTexture));
        EXPECT_EQ(quads[0].Texture(2), 0u);
    }
    // Puts the fog switch back on after the last case has turned it off.
    rasterizer->GetRenderer()->SetFog(1);
}

// The decals are created in the opposite order to the one they should be drawn in. Each has a pure
// tint, which arrives in constant c4, so the channel that reads 1 tells which decal a quad belongs
// to.
TEST_F(DecalManagerTest, HigherPrioritiesDrawLaterWhateverTheOrderOfCreation)
{
    decals->SetOption(1);
    CDecal* high = Show("Decals/High.def");
    CDecal* low = Show("Decals/Low.def");
    CDecal* plain = Show("Decals/D.def");
    ASSERT_TRUE(high && low && plain);
    high->SetInstanceColor(CColor(1.0f, 0.0f, 0.0f, 1.0f), false);
    low->SetInstanceColor(CColor(0.0f, 1.0f, 0.0f, 1.0f), false);
    plain->SetInstanceColor(CColor(0.0f, 0.0f, 1.0f, 1.0f), false);
    const std::vector<SDrawState> quads = RenderQuads(0);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].pixelConstants[4][2], 1.0f); // priority 0
    EXPECT_EQ(quads[1].pixelConstants[4][1], 1.0f); // priority 1
    EXPECT_EQ(quads[2].pixelConstants[4][0], 1.0f); // priority 5
    // Rendering leaves the manager's visible list itself in drawing order.
    EXPECT_EQ(decals->GetVisibleDecals(), (std::vector<CDecal*>{plain, low, high}));
}

// Fade and dissolve scale all four channels of the tint. At 0.5 each they leave a quarter, so (1,
// 0.5, 0.25, 1) reaches the shader as (0.25, 0.125, 0.0625, 0.25).
TEST_F(DecalManagerTest, ConstantsCarryTheFadedColourAndMapViewSpaceIntoTheBox)
{
    decals->SetOption(3);
    CDecal* decal = Show("Decals/D.def");
    ASSERT_NE(decal, nullptr);
    decal->SetPosition(CVector3(1.0f, 0.0f, 2.0f));
    decal->SetInstanceColor(CColor(1.0f, 0.5f, 0.25f, 1.0f), false);
    decal->SetFadeAlpha(0.5f);
    decal->SetDissolve(0.5f, false);
    const std::vector<SDrawState> quads = RenderQuads(0);
    ASSERT_EQ(quads.size(), 1u);
    const auto& c = quads[0].pixelConstants;
    EXPECT_FLOAT_EQ(c[0][0], camera->GetNearPlane());
    EXPECT_FLOAT_EQ(c[0][1], camera->GetFarPlane());
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(c[4][k], (std::array<float, 4>{0.25f, 0.125f, 0.0625f, 0.25f})[k]) << k;

    // c12-c15 take a view-space point to texture space: the centre to the
    // middle, a corner of the box to the texture's corner and the far face.
    CMatrix44 texture;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            texture(r, k) = c[12 + r][k];
    const CMatrix44& view = camera->GetViewMatrix();
    // The sampling offset depends on the size of the texture, 8 by 8 for D.tga. It is taken from
    // the engine's own matrix, so the test follows that convention; a different size for D.tga in
    // SetUp needs the same change here.
    const float halfTexel = 0.5f * (CRasterizerStateCache::MakeScreenToTextureMatrix(8.0f, 8.0f)(0, 3) - 0.5f);
    auto project = [&](const CVector3& world) { return texture.TransformPoint(view.TransformPoint(world)); };
    const CVector3 middle = project(CVector3(1.0f, 0.0f, 2.0f));
    EXPECT_NEAR(middle.x, 0.5f + halfTexel, 1e-4f);
    EXPECT_NEAR(middle.y, 0.5f + halfTexel, 1e-4f);
    EXPECT_NEAR(middle.z, 0.5f, 1e-4f);
    // The box is 4 units wide around (1, 0, 2), so (3, 2, 4) is its corner at +2 on every axis.
    // World Y points up while the texture's V runs down, which is why the top of the box maps to V
    // 0 and not 1.
    const CVector3 corner = project(CVector3(3.0f, 2.0f, 4.0f));
    EXPECT_NEAR(corner.x, 1.0f + halfTexel, 1e-4f);
    EXPECT_NEAR(corner.y, 0.0f + halfTexel, 1e-4f);
    EXPECT_NEAR(corner.z, 1.0f, 1e-4f);
    // c16-c18: the box's Z, X and Y axes in view space.
    const CVector3 axes[3] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    for (int i = 0; i < 3; ++i) {
        CVector3 expected;
        view.TransformDirection(expected, axes[i]);
        EXPECT_NEAR(c[16 + i][0], expected.x, 1e-5f) << i;
        EXPECT_NEAR(c[16 + i][1], expected.y, 1e-5f) << i;
        EXPECT_NEAR(c[16 + i][2], expected.z, 1e-5f) << i;
        EXPECT_EQ(c[16 + i][3], 1.0f) << i;
    }
}

// The low two stencil bits are scratch space for the decals and the upper bits say which surfaces
// accept them. Masks 44 (32 + 8 + 4) and 252 (all but the low two bits) both stay clear of the
// scratch bits. A mark passes where the pixel shares a bit with the mask. One facing then counts
// up and the other down on depth failure, so a pixel where only one face lies behind the scene
// keeps a nonzero mark.
TEST_F(DecalManagerTest, EveryDecalMarksThenClearsItsTwoStencilBitsAndLeavesTheStatesAsFound)
{
    decals->SetOption(2);
    const CDecal* plain = Show("Decals/D.def", 44);
    const CDecal* added = Show("Decals/Add.def", 252);
    ASSERT_TRUE(plain && added);
    // Equal priorities draw in the order of their addresses.
    const bool plainFirst = std::less<const CDecal*>()(plain, added);
    const std::size_t plainAt = plainFirst ? 0 : 1;
    const std::size_t addedAt = 1 - plainAt;
    // These are read before rendering and compared at the end, because the pass has to hand back
    // the blend and stencil states it changes.
    const std::uint32_t source = rasterizer->GetBlendSource(), dest = rasterizer->GetBlendDest();
    const SStencilOps ops = rasterizer->GetStencilOps();
    const bool stencilOn = rasterizer->GetStencilEnable();
    std::vector<SDrawState> marks;
    const std::vector<SDrawState> quads = RenderQuads(0, &marks);
    ASSERT_EQ(quads.size(), 2u);
    ASSERT_EQ(marks.size(), 2u);
    std::uint8_t masks[2];
    masks[plainAt] = 44;
    masks[addedAt] = 252;
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const SDrawState& mark = marks[i];
        EXPECT_EQ(mark.primitives, 12u);
        EXPECT_EQ(mark.State(Gfx::StencilEnable), 1u);
        EXPECT_EQ(mark.State(Gfx::TwoSidedStencilMode), 1u);
        EXPECT_EQ(mark.State(Gfx::StencilZFail), static_cast<std::uint64_t>(Platform::Gfx::EStencilOp::Decr));
        EXPECT_EQ(mark.State(Gfx::CcwStencilZFail), static_cast<std::uint64_t>(Platform::Gfx::EStencilOp::Incr));
        // Only depth failure may alter the marks. A face in front of the scene, or a pixel outside
        // the mask, leaves the stencil as it is.
        for (Gfx keep : {Gfx::StencilFail, Gfx::StencilPass, Gfx::CcwStencilFail, Gfx::CcwStencilPass})
            EXPECT_EQ(mark.State(keep), static_cast<std::uint64_t>(Platform::Gfx::EStencilOp::Keep));
        EXPECT_EQ(mark.State(Gfx::StencilFunc), static_cast<std::uint64_t>(Platform::Gfx::ECompare::NotEqual));
        EXPECT_EQ(mark.State(Gfx::StencilRef, 0), 0u);
        EXPECT_EQ(mark.State(Gfx::StencilMask), masks[i]);
        EXPECT_EQ(mark.State(Gfx::StencilWriteMask), 3u);
        // The box is drawn only for its effect on the stencil, so it writes neither colour nor
        // depth.
        EXPECT_EQ(mark.State(Gfx::ColorWriteEnable), 0u);
        EXPECT_EQ(mark.State(Gfx::ZWriteEnable), 0u);
        EXPECT_EQ(mark.State(Gfx::ZFunc, static_cast<std::uint64_t>(Platform::Gfx::ECompare::LessEqual)), static_cast<std::uint64_t>(Platform::Gfx::ECompare::LessEqual));

        // The quad passes only on the marks and puts 0 back into them.
        const SDrawState& quad = quads[i];
        EXPECT_EQ(quad.State(Gfx::TwoSidedStencilMode), 0u);
        // Replace writes the reference value 0 through write mask 3. That clears the scratch bits
        // for the next decal and keeps the surface bits above them.
        EXPECT_EQ(quad.State(Gfx::StencilPass), static_cast<std::uint64_t>(Platform::Gfx::EStencilOp::Replace));
        EXPECT_EQ(quad.State(Gfx::StencilFunc), static_cast<std::uint64_t>(Platform::Gfx::ECompare::NotEqual));
        EXPECT_EQ(quad.State(Gfx::StencilRef, 0), 0u);
        EXPECT_EQ(quad.State(Gfx::StencilMask), 3u);
        EXPECT_EQ(quad.State(Gfx::StencilWriteMask), 3u);
        EXPECT_NE(quad.State(Gfx::ColorWriteEnable), 0u);
    }
    // Alpha blending for the plain decal, the definition's own for the other.
    EXPECT_EQ(quads[plainAt].State(Gfx::SrcBlend), static_cast<std::uint64_t>(Platform::Gfx::EBlend::SrcAlpha));
    EXPECT_EQ(quads[plainAt].State(Gfx::DestBlend), static_cast<std::uint64_t>(Platform::Gfx::EBlend::InvSrcAlpha));
    EXPECT_EQ(quads[addedAt].State(Gfx::SrcBlend), static_cast<std::uint64_t>(Platform::Gfx::EBlend::One));
    EXPECT_EQ(quads[addedAt].State(Gfx::DestBlend), static_cast<std::uint64_t>(Platform::Gfx::EBlend::One));
    EXPECT_EQ(rasterizer->GetBlendSource(), source);
    EXPECT_EQ(rasterizer->GetBlendDest(), dest);
    EXPECT_EQ(rasterizer->GetStencilOps(), ops);
    EXPECT_EQ(rasterizer->GetStencilEnable(), stencilOn);
}

// The scissor rectangle of a decal comes from its box on screen, which gives no usable bounds when
// the camera is within the box; the rectangle must then be the full 1280 by 720. The test relies
// on the fixture's camera being outside the 1-unit box and inside the 100-unit one.
TEST_F(DecalManagerTest, ACameraInsideTheBoxStillDrawsOverTheWholeScreen)
{
    decals->SetOption(1);
    CDecal* outside = Show("Decals/D.def", 4, CVector3(1.0f, 1.0f, 1.0f));
    CDecal* around = Show("Decals/D.def", 4, CVector3(100.0f, 100.0f, 100.0f));
    ASSERT_TRUE(outside && around);
    outside->SetInstanceColor(CColor(1.0f, 0.0f, 0.0f, 1.0f), false);
    const std::vector<SDrawState> quads = RenderQuads(0);
    ASSERT_EQ(quads.size(), 2u);
    for (const SDrawState& quad : quads) {
        EXPECT_EQ(quad.State(Gfx::ScissorTestEnable), 1u);
        // Equal priorities leave the order of the quads open, so the red tint, with no green in
        // c4, identifies the small decal.
        const bool isOutside = quad.pixelConstants[4][1] == 0.0f;
        const bool whole = quad.scissor == std::array<std::uint64_t, 4>{0, 0, 1280, 720};
        EXPECT_EQ(whole, !isOutside);
        if (isOutside) {
            // The edges are unsigned, so a reversed rectangle would wrap to a huge width in the
            // subtraction below; this check names that failure directly.
            EXPECT_GT(quad.scissor[2], quad.scissor[0]);
            EXPECT_LT(quad.scissor[2] - quad.scissor[0], 1280u);
        }
    }
}

// The layer is drawn only when the level is above 0, there is rain, and the environment's stamp
// equals the current frame index. Rain 1 gives intensity 0.75 and rain 2 gives 1, so the strength
// does not simply double with the rain.
TEST_F(DecalManagerTest, TheRainLayerNeedsALevelRainAndThisFramesEnvironment)
{
    CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    decals->Update(0.1f); // rain frame 6.4: row 6
    struct SCase {
        std::uint32_t level;
        float rain;
        bool stamped;
        float intensity; // -1: nothing drawn
    };
    const SCase cases[] = {{2, 1.0f, true, 0.75f}, {3, 2.0f, true, 1.0f}, {1, 1.0f, true, 0.75f},
                           {0, 1.0f, true, -1.0f}, {2, 0.0f, true, -1.0f}, {2, 1.0f, false, -1.0f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", rain " << c.rain << (c.stamped ? "" : ", stale"));
        decals->SetOption(c.level);
        environment->rainIntensity = c.rain;
        // One frame off is enough to make the environment count as stale, and then nothing may be
        // drawn even with rain and a valid level.
        environment->frameStamp = rasterizer->GetFrameIndex() + (c.stamped ? 0 : 1);
        const std::size_t first = Recording().GetCalls().size();
        decals->RenderWaterDecal(gbuffer);
        const std::vector<SDrawState> draws = EffectsTest::ReplayDraws(Recording(), first);
        if (c.intensity < 0.0f) {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        const SDrawState& quad = draws[0];
        EXPECT_EQ(quad.pixelShader, DevicePixelShader(decals->GetWaterPixelShader(c.level)));
        EXPECT_FLOAT_EQ(quad.pixelConstants[8][3], c.intensity);
        // The atlas row is a whole number: frame 6.4 drops its fraction and is sent as 6 / 16 =
        // 0.375. The fraction must not reach the shader, or the lookup would fall between two
        // rows.
        EXPECT_FLOAT_EQ(quad.pixelConstants[12][2], 6.0f / 16.0f);
        EXPECT_FLOAT_EQ(quad.pixelConstants[13][3], decals->GetRainPhase());
        // Mask 124 is 4 + 8 + 16 + 32 + 64, so the low two bits that decals use for their marks
        // play no part in the test. Keep on a pass leaves the stencil untouched for whatever is
        // drawn next.
        EXPECT_EQ(quad.State(Gfx::StencilMask), 124u);
        EXPECT_EQ(quad.State(Gfx::StencilFunc), static_cast<std::uint64_t>(Platform::Gfx::ECompare::NotEqual));
        EXPECT_EQ(quad.State(Gfx::StencilPass), static_cast<std::uint64_t>(Platform::Gfx::EStencilOp::Keep));
        if (c.level >= 2) {
            EXPECT_EQ(quad.Texture(0), DeviceTexture(gbuffer->GetDepth()));
            EXPECT_EQ(quad.Texture(1), DeviceTexture(gbuffer->GetSpareNormal()));
            EXPECT_EQ(quad.Texture(2), DeviceTexture(decals->GetRainSplashTexture()));
            EXPECT_EQ(quad.Texture(3), DeviceTexture(decals->GetRainTexture()));
        } else {
            // The level 1 shader works without textures, so the first four stages must be empty
            // and not hold what the level 3 case bound before it.
            for (std::uint64_t s = 0; s < 4; ++s)
                EXPECT_EQ(quad.Texture(s), 0u) << s;
        }
    }
}
