// A model instance's particle systems and lights made from its model's
// records: placed on their bones with the records' transforms, switched and
// tinted as a group, released with the model; and the material overrides.

#include "tests/engine/scene/models/ModelInstanceTestUtil.h"

#include "engine/particles/ParticleSysInst.h"
#include "engine/pipeline/lights/Light.h"
#include "engine/pipeline/lights/SpotLight.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/MaterialRecord.h"
#include "engine/resources/MultiMaterial.h"
#include "tests/engine/scene/SceneTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace ModelInstanceTest;

namespace {

// The number after particle or light is the node it hangs on: 0 is root, 1 is hand, which sits one
// unit up and is turned 90 degrees about Y. Materials are numbered in the same way, so metal is 1.
const char* const kLantern = "node root -1 0 0 0\n"
                             "node hand 0 0 1 0 0 90 0\n"
                             "material wood\n"
                             "material metal Textures/Red.tga\n"
                             "mesh\n"
                             "usemtl wood\n"
                             "box 1 1 1\n"
                             "usemtl metal\n"
                             "plane 1 1\n"
                             "particle 1 ParticleSystems/Sparks.ps at 0 0.5 0\n"
                             "particle 0 ParticleSystems/Missing.ps\n"
                             "light 1 0 1 0.8 0.6 4 color2 0.5 0.5 0.5 intensity 2 flicker shadows at 0.2 0 0\n"
                             "light 0 1 1 1 1 9 off falloff 30 texture Textures/Glow.tga\n";

const char* const kSparks = "*PARTICLE_SYSTEM { *EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD } } }";

// Compares with a small tolerance, since tinted colours are products of floats and need not be
// exact.
void ExpectColor(const CColor& color, const CColor& expected)
{
    EXPECT_NEAR(color.r, expected.r, 1e-6f);
    EXPECT_NEAR(color.g, expected.g, 1e-6f);
    EXPECT_NEAR(color.b, expected.b, 1e-6f);
    EXPECT_NEAR(color.a, expected.a, 1e-6f);
}

class ModelAttachments : public ModelInstanceFixture {
protected:
    // Packs the model with its textures and one of its two particle systems; Missing.ps is left
    // out on purpose to test a failed load. The caller owns the returned instance and ends with
    // Release.
    CModelInstance* MakeLantern()
    {
        const std::string tga = TexturesTest::AsText(TexturesTest::MakeSolidTga(4, 4, 0xFFFF0000u));
        const Bytes model = Compile(kLantern);
        EXPECT_FALSE(model.empty());
        WritePack({{"Models/Lantern.mdl", FontTest::AsText(model)},
                   {"Textures/Red.tga", tga},
                   {"Textures/Glow.tga", tga},
                   {"ParticleSystems/Sparks.ps", kSparks}});
        CModelInstance* instance = models->CreateInstanceByName("Models/Lantern.mdl", 0);
        EXPECT_NE(instance, nullptr);
        if (instance) {
            instance->SetPosition({3, 0, 0});
            // The update follows the move, so the bones and what hangs on them have their world
            // placement when a test reads it.
            instance->Update(0.0f);
        }
        return instance;
    }
};

} // namespace

TEST_F(ModelAttachments, SystemsAndLightsHangOnTheirBonesWithTheRecordsSettings)
{
    // The counts are taken before the instance exists, so the checks below compare differences and
    // do not depend on what the fixture already made.
    const std::size_t lightsBefore = rasterizer->GetLightManager()->GetAllLights().size();
    const std::size_t systemsBefore = particles->GetInstanceCount();
    CModelInstance* lantern = MakeLantern();
    ASSERT_NE(lantern, nullptr);
    // The count covers the records, including the one whose system did not load, so an
    // attachment's index stays equal to its record's index.
    ASSERT_EQ(lantern->GetParticleAttachmentCount(), 2u);
    ASSERT_EQ(lantern->GetLightAttachmentCount(), 2u);
    EXPECT_TRUE(lantern->IsBusy());
    // A system that did not load leaves its entry empty; the others are made.
    EXPECT_EQ(lantern->GetParticleAttachment(1), nullptr);
    CParticleSysInst* sparks = lantern->GetParticleAttachment(0);
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->GetParent(), lantern);
    EXPECT_EQ(sparks->GetBoneIndex(), 1);

    // The records' placements hold on the bone (turned a quarter about Y at (3, 1, 0)).
    SceneTest::ExpectNear(sparks->GetWorldTransform().position, {3.0f, 1.5f, 0.0f});
    CLight* point = lantern->GetLightAttachment(0);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetParent(), lantern);
    // The quarter turn about Y takes the record's offset (0.2, 0, 0) to (0, 0, -0.2), and the bone
    // at (3, 1, 0) gives (3, 1, -0.2). The sparks' offset lies along Y and is not changed by the
    // turn.
    SceneTest::ExpectNear(point->GetWorldTransform().position, {3.0f, 1.0f, -0.2f});

    EXPECT_EQ(point->GetType(), LIGHT_POINT);
    EXPECT_TRUE(point->IsOn());
    EXPECT_TRUE(point->GetCastShadows());
    EXPECT_TRUE(point->IsFlickering());
    ExpectColor(point->GetDiffuseTint(), {1.0f, 0.8f, 0.6f, 1.0f});
    ExpectColor(point->GetSpecularTint(), {0.5f, 0.5f, 0.5f, 1.0f});
    EXPECT_FLOAT_EQ(point->GetIntensity(), 2.0f);
    EXPECT_FLOAT_EQ(point->GetRadius(), 4.0f);

    CLight* light = lantern->GetLightAttachment(1);
    ASSERT_NE(light, nullptr);
    // Asserted before the cast below, which does not check the type itself.
    ASSERT_EQ(light->GetType(), LIGHT_SPOT);
    auto* spot = static_cast<CSpotLight*>(light);
    EXPECT_FALSE(spot->IsOn());
    EXPECT_FALSE(spot->GetCastShadows());
    EXPECT_FALSE(spot->IsFlickering());
    // The record gives degrees and the light holds radians: 30 degrees is about 0.5236.
    EXPECT_NEAR(spot->GetFallOff(), 30.0f * 3.14159265f / 180.0f, 1e-5f);
    EXPECT_FLOAT_EQ(spot->GetRadius(), 9.0f);
    EXPECT_NE(spot->GetProjectedTexture(), -1);
    EXPECT_EQ(spot->GetBoneIndex(), 0);
    // An identity record leaves the node's own transform.
    EXPECT_FALSE(spot->GetLocalTransform().Differs(CTransform::IDENTITY));

    EXPECT_EQ(rasterizer->GetLightManager()->GetAllLights().size(), lightsBefore + 2);
    // Only one system is added for two records, because the missing one made no instance.
    EXPECT_EQ(particles->GetInstanceCount(), systemsBefore + 1);
    // The instance lives on, but its lights and systems leave their managers and its child list.
    // The pointers fetched above must not be used after this call.
    lantern->ReleaseModel();
    EXPECT_EQ(lantern->GetLightAttachmentCount(), 0u);
    EXPECT_EQ(rasterizer->GetLightManager()->GetAllLights().size(), lightsBefore);
    EXPECT_EQ(particles->GetInstanceCount(), systemsBefore);
    EXPECT_TRUE(lantern->GetChildren().empty());
    lantern->Release();
}

TEST_F(ModelAttachments, EffectsSwitchAndTintAsOneGroup)
{
    CModelInstance* lantern = MakeLantern();
    ASSERT_NE(lantern, nullptr);
    CParticleSysInst* sparks = lantern->GetParticleAttachment(0);
    CLight* point = lantern->GetLightAttachment(0);
    CLight* spot = lantern->GetLightAttachment(1);
    ASSERT_TRUE(sparks && point && spot);

    lantern->SetEffectsColor({0.5f, 0.5f, 0.5f, 1.0f});
    // Each channel is the record's colour times the group colour: 1.0, 0.8 and 0.6 by 0.5 give
    // 0.5, 0.4 and 0.3. The second colour is scaled in the same way, from 0.5 to 0.25.
    ExpectColor(point->GetDiffuseTint(), {0.5f, 0.4f, 0.3f, 1.0f});
    ExpectColor(point->GetSpecularTint(), {0.25f, 0.25f, 0.25f, 1.0f});
    ExpectColor(spot->GetDiffuseTint(), {0.5f, 0.5f, 0.5f, 1.0f});
    ExpectColor(sparks->GetInstanceColor(), {0.5f, 0.5f, 0.5f, 1.0f});
    // Twice does not compound: the records are the base.
    lantern->SetEffectsColor({0.5f, 0.5f, 0.5f, 1.0f});
    // Had the second call started from the tinted colour, this would be 0.25, 0.2 and 0.15.
    ExpectColor(point->GetDiffuseTint(), {0.5f, 0.4f, 0.3f, 1.0f});

    lantern->SetEffectsActive(false);
    EXPECT_FALSE(point->IsOn());
    EXPECT_FALSE(sparks->IsEmitting());
    // The group switch does not remember single states, so a light that its record made off comes
    // on too.
    lantern->SetEffectsActive(true);
    EXPECT_TRUE(point->IsOn());
    EXPECT_TRUE(spot->IsOn()); // made off by its record, switched on with the group
    EXPECT_EQ(sparks->GetState(), EMITTER_STATE_ACTIVE);
    EXPECT_TRUE(sparks->IsEmitting());
    lantern->Release();
}

TEST_F(ModelAttachments, MaterialOverridesAreMadeOnceAndResetFromTheModel)
{
    CModelInstance* lantern = MakeLantern();
    ASSERT_NE(lantern, nullptr);
    // Nothing to reset before the first override.
    EXPECT_FALSE(lantern->ResetMaterialColor("metal"));
    // The failed reset must not create the override set as a side effect.
    EXPECT_EQ(lantern->GetMaterialInstance(), nullptr);

    EXPECT_EQ(lantern->FindMaterialOverride("none"), -1);
    // The first lookup makes the override and the second finds the same one. The result is the
    // material's index in the model, not a position among the overrides: it is 1 although there is
    // just one entry.
    const std::int32_t metal = lantern->FindMaterialOverride("metal");
    EXPECT_EQ(metal, 1);
    EXPECT_EQ(lantern->FindMaterialOverride("metal"), metal);
    CMultiMaterialInstance* overrides = lantern->GetMaterialInstance();
    ASSERT_NE(overrides, nullptr);
    EXPECT_EQ(overrides->GetEntryCount(), 1u);

    // The model's own record, which the overrides must leave alone; it is what the resets copy
    // back from.
    const SMaterialRecord& shared = *lantern->GetModel()->GetMaterialSet()->GetMaterial(1);
    ASSERT_TRUE(overrides->SetColor(1, {0.0f, 1.0f, 0.0f, 1.0f}));
    ASSERT_TRUE(overrides->SetParamColor(1, {0.0f, 0.0f, 1.0f, 1.0f}));
    // Shows that the override really differs first; without this the equality after the reset
    // would prove nothing.
    EXPECT_NE(overrides->FindOverride(1)->color, shared.color);
    EXPECT_TRUE(lantern->ResetMaterialColor("metal"));
    EXPECT_EQ(overrides->FindOverride(1)->color, shared.color);
    EXPECT_TRUE(lantern->ResetMaterialParamColor("metal"));
    EXPECT_EQ(overrides->FindOverride(1)->secondColor, shared.secondColor);
    // Metal names a texture in the model, so there is one to go back to.
    EXPECT_TRUE(lantern->ResetMaterialTexture("metal"));
    // No second texture in this material, and no material of that name.
    EXPECT_FALSE(lantern->ResetMaterialTexture2("metal"));
    EXPECT_FALSE(lantern->ResetMaterialColor("none"));
    // A material without an override of its own has nothing to reset.
    EXPECT_FALSE(lantern->ResetMaterialColor("wood"));
    lantern->Release();
}
