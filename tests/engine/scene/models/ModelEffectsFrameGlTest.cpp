// Skinning, attachments and merged shadows through the renderer's frame on
// llvmpipe, with the game's shaders and models from the shipped pack: the
// figure posed by its skinning with its shadow, the wall torch with its
// flame and light, a block of props whose merged shadow matches their own,
// the forward path's instanced draws matching the one-by-one ones, and the
// shipped materials' highlights at light quality 3.
// After a deliberate change of what these draw, regenerate the goldens once
// with FJT_UPDATE_GOLDENS=1.

#include "engine/resources/EffectDefs.h"
#include "engine/resources/MultiMaterial.h"
#include "engine/scene/models/AggregatedShadowModel.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "tests/engine/scene/models/ModelSceneGlFixture.h"
#include "tests/engine/scene/models/SwingLayers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Engine;

namespace {

class ModelEffectsFrameGlTest : public ModelSceneTest::CModelSceneGlFixture {
protected:
    void SetUp() override
    {
        CModelSceneGlFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartScene(CColor(0.35f, 0.35f, 0.35f, 1.0f)));
        rasterizer->GetEnvironmentManager()->SetFogOfWarEnabled(false);
    }
    void TearDown() override
    {
        if (merged) {
            merged->RemoveFromQuadTree();
            merged->Release();
        }
        CModelSceneGlFixture::TearDown();
        SetAnimLayerOps(SAnimLayerOps{});
    }
    static std::uint64_t Brightness(const TestSupport::SImage& picture)
    {
        std::uint64_t sum = 0;
        for (std::uint32_t pixel : picture.pixels)
            sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
        return sum;
    }

    CAggregatedShadowModel* merged = nullptr;
};

} // namespace

TEST_F(ModelEffectsFrameGlTest, TheFigureDrawsItsSkinnedPoseAndShadow)
{
    Floor(2, 3);
    Look({0.0f, 4.0f, -1.5f}, {0.0f, 0.8f, 3.0f});
    SpotLight({-1.5f, 6.0f, 0.5f}, {0.0f, 0.0f, 3.0f}, 16.0f);
    CModelInstance* figure = Place("Models/Character.mdl", {0.0f, 0.0f, 2.5f}, 0.4f, 0);
    ASSERT_NE(figure, nullptr);
    DrawFrame();
    const TestSupport::SImage bindPose = ReadBack();

    SetAnimLayerOps(ModelInstanceTest::SwingOps());
    ASSERT_EQ(figure->AddAnimLayerAtBone(figure->FindBone("chest"), 1.0f), 0);
    figure->Update(0.4f);
    DrawFrame();
    const TestSupport::SImage posed = ReadBack();
    ExpectGolden(posed, "SkinnedFigure");
    // The upper body and its shadow moved: a good part of the figure's pixels changed.
    EXPECT_GT(Differing(bindPose, posed), 200u);
    const SMeshInstanceData& record = *figure->GetMeshInstance(0);
    EXPECT_EQ(record.Skin.Settle().GetSkinnedFrames(), 2);
}

TEST_F(ModelEffectsFrameGlTest, TheWallTorchBurnsAndLightsItsWall)
{
    // Lights of models are drawn from light quality 2 on.
    rasterizer->GetLightManager()->SetLightQuality(2);
    Floor(1, 2);
    for (float x : {-1.5f, 0.0f, 1.5f})
        Place("Models/Pillar.mdl", {x, 0.0f, 4.0f});
    Look({0.0f, 2.4f, 0.0f}, {0.0f, 1.4f, 4.0f});
    CModelInstance* torch = Place("Models/WallTorch.mdl", {0.0f, 1.2f, 3.7f}, 3.14159265f, 0);
    ASSERT_NE(torch, nullptr);
    ASSERT_EQ(torch->GetParticleAttachmentCount(), 1u);
    ASSERT_NE(torch->GetParticleAttachment(0), nullptr);
    ASSERT_NE(torch->GetLightAttachment(0), nullptr);
    EXPECT_TRUE(torch->GetLightAttachment(0)->IsFlickering());
    // A steady flame for the picture: a fixed run of updates, the flicker held.
    torch->GetLightAttachment(0)->SetFlicker(false);
    for (int frame = 0; frame < 30; ++frame) {
        rasterizer->GetParticleSystemManager()->Update(1.0f / 30.0f);
        torch->Update(1.0f / 30.0f);
    }
    DrawFrame();
    const TestSupport::SImage lit = ReadBack();
    ExpectGolden(lit, "WallTorch");

    torch->SetEffectsActive(false);
    for (int frame = 0; frame < 60; ++frame) {
        rasterizer->GetParticleSystemManager()->Update(1.0f / 30.0f);
        torch->Update(1.0f / 30.0f);
    }
    DrawFrame();
    EXPECT_GT(Brightness(lit), Brightness(ReadBack()) + 2000) << "the flame and its light brighten the wall";
}

TEST_F(ModelEffectsFrameGlTest, AMergedShadowLooksLikeThePropsOwnWithFewerDraws)
{
    Floor(3, 3);
    Look({0.0f, 7.0f, -3.0f}, {0.0f, 0.0f, 3.0f});
    SpotLight({-3.0f, 7.0f, 0.0f}, {0.5f, 0.0f, 3.5f}, 16.0f);
    std::vector<CModelInstance*> props;
    const char* kinds[] = {"Models/Crate.mdl", "Models/Barrel.mdl", "Models/Pillar.mdl"};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (CModelInstance* prop = Place(kinds[(row + column) % 3], {-2.0f + 2.0f * column, 0.0f, 1.5f + 2.0f * row},
                                             0.3f * column))
                props.push_back(prop);
    ASSERT_EQ(props.size(), 9u);
    const std::uint32_t ownDraws = DrawFrame();
    const TestSupport::SImage own = ReadBack();
    ExpectGolden(own, "PropShadows");

    merged = new CAggregatedShadowModel(rasterizer, 10);
    merged->Reset();
    std::vector<std::unique_ptr<CEngineModelWrapper>> wrappers;
    for (CModelInstance* prop : props) {
        prop->SetAggregatable(true);
        auto wrapper = std::make_unique<CEngineModelWrapper>(rasterizer);
        ASSERT_TRUE(wrapper->Attach(prop));
        ASSERT_TRUE(merged->AddModel(wrapper.get()));
        prop->SetCastShadows(false); // as the dungeon does through the wrapper
        wrappers.push_back(std::move(wrapper));
    }
    ASSERT_TRUE(merged->Build());
    merged->Update(0.0f);
    merged->AddToQuadTree();
    const std::uint32_t mergedDraws = DrawFrame();
    const TestSupport::SImage mergedPicture = ReadBack();
    EXPECT_LT(Differing(own, mergedPicture), 40u);
    EXPECT_LT(mergedDraws, ownDraws);
    for (auto& wrapper : wrappers)
        wrapper->Detach();
}

TEST_F(ModelEffectsFrameGlTest, ForwardInstancedCratesLookLikeOneByOne)
{
    renderer->SetForwardPath(1);
    Look({0, 9, -7}, {0, 0, 3});
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 8; ++column)
            if (CModelInstance* crate = Place("Models/Crate.mdl", {-5.25f + 1.5f * column, 0.0f, 1.5f * row}))
                crate->SetInstancingAllowed(true);
    ASSERT_EQ(instances.size(), 40u);
    renderer->SetInstancing(0);
    const std::uint32_t oneByOne = DrawFrame();
    const TestSupport::SImage single = ReadBack();
    renderer->SetInstancing(1);
    const std::uint32_t instanced = DrawFrame();
    EXPECT_LT(instanced, oneByOne);
    EXPECT_LT(Differing(single, ReadBack()), 8u);
}

// Metal bands, wet stone and the figure's skin catch the light: at light
// quality 3 their highlights are a part of the picture that goes when the
// same materials lose their specular.
TEST_F(ModelEffectsFrameGlTest, ShippedMaterialsShineAtLightQuality3)
{
    ASSERT_TRUE(rasterizer->GetLightManager()->SetLightQuality(3));
    Floor(2, 3);
    Look({0.0f, 3.0f, -0.5f}, {0.0f, 0.8f, 4.0f});
    SpotLight({-2.5f, 3.5f, 6.5f}, {0.0f, 0.0f, 3.5f}, 14.0f);
    light->SetIntensity(1.0f);
    light->Update(1.0f / 30.0f);
    struct SProp {
        const char* path;
        CVector3 at;
        float turn;
    };
    const SProp props[] = {
        {"Models/Crate.mdl", {-1.4f, 0.0f, 3.6f}, 0.5f},
        {"Models/Barrel.mdl", {1.4f, 0.0f, 3.8f}, 0.0f},
        {"Models/Pillar.mdl", {0.3f, 0.0f, 5.5f}, 0.0f},
        {"Models/Character.mdl", {0.0f, 0.0f, 3.0f}, 3.14159265f},
    };
    for (const SProp& prop : props)
        ASSERT_NE(Place(prop.path, prop.at, prop.turn, 0), nullptr);
    DrawFrame();
    const TestSupport::SImage shiny = ReadBack();
    ExpectGolden(shiny, "ShippedHighlights");

    // Every shipped material of the frame, the floor's included, made matte.
    const std::vector<CModelInstance*> placed = instances;
    for (CModelInstance* instance : placed) {
        CMultiMaterial* materials = instance->GetModel()->GetMaterialSet();
        ASSERT_NE(materials, nullptr);
        for (std::uint32_t i = 0; i < materials->GetMaterialCount(); ++i) {
            const std::string name = materials->GetMaterial(nullptr, i)->name;
            const std::int32_t index = instance->FindMaterialOverride(name.c_str());
            ASSERT_GE(index, 0) << name;
            instance->GetMaterialInstance()->GetOverride(static_cast<std::uint32_t>(index))->params[0] = 0.0f;
        }
    }
    DrawFrame();
    const TestSupport::SImage matte = ReadBack();
    EXPECT_GT(Differing(shiny, matte), shiny.pixels.size() / 40);
    EXPECT_GT(Brightness(shiny), Brightness(matte));
}
