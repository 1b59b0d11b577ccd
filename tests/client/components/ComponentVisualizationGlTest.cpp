// Three visualized entities of the shipped models drawn by the renderer's
// frame on llvmpipe: a figure standing as its main model, a broken barrel
// shown by its break model beside a whole one, and an entity of a rogue-like
// level shown by its rogue-like tile. After a deliberate change of what this
// draws, regenerate the golden once with FJT_UPDATE_GOLDENS=1.

#include "client/components/ComponentVisualization.h"
#include "core/math/Random.h"
#include "game/components/ClientComponentDefs.h"
#include "game/world/ClientEntity.h"
#include "tests/engine/scene/models/ModelSceneGlFixture.h"
#include "tests/game/components/ComponentTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using VDef = CComponentVisualizationDef;

// Builds visualizations on entities over the renderer's own model manager and draws them in one
// frame that is compared with a golden image. Visualize appends one definition, one entity and one
// visualization to three vectors and returns a borrowed pointer. The unique_ptr elements keep each
// object in place when a vector grows, so the raw pointers between them stay valid until TearDown.
class VisualizationGlTest : public ModelSceneTest::CModelSceneGlFixture {
protected:
    void SetUp() override
    {
        CModelSceneGlFixture::SetUp();
        // The global generator is copied before it is seeded, so that random draws repeat from run
        // to run and TearDown can put the old sequence back.
        savedRandom = GetGlobalRandom();
        GetGlobalRandom().SetSeed(77);
        goldenFolder = "tests/client/components/golden";
        ASSERT_NO_FATAL_FAILURE(StartRenderer(640, 360, PipelineTest::SingleFrameSettings()));
        ASSERT_TRUE(renderer->BuildQuadTree({-16, -16}, {16, 16}, 0.0f));
        Engine::CEnvironmentManager& environment = *rasterizer->GetEnvironmentManager();
        environment.ambientColor = ::CColor(0.5f, 0.5f, 0.5f, 1.0f);
        environment.fogType = 0;
        PipelineTest::UseSceneLightsOnly(environment);
        MakeCamera(60.0f);
        models = rasterizer->GetModelManager();
    }
    void TearDown() override
    {
        // Visualizations go first because they were built on raw pointers to the entities and
        // definitions. The handles go back before the base TearDown, while the model manager can
        // still take them.
        visualizations.clear();
        entities.clear();
        for (auto& def : defs) {
            for (std::int32_t& handle : def->models) {
                // googletest runs TearDown even when an ASSERT has cut SetUp short, so models may
                // not have been set yet.
                if (handle != -1 && models)
                    models->Release(handle);
                handle = -1;
            }
        }
        defs.clear();
        GetGlobalRandom() = savedRandom;
        CModelSceneGlFixture::TearDown();
    }

    CComponentVisualization* Visualize(const std::string& params, const ::CVector3& at, float yaw,
                                       std::int32_t direction)
    {
        defs.push_back(std::make_unique<VDef>(nullptr));
        VDef* def = defs.back().get();
        EXPECT_TRUE(def->Load(ComponentTest::ParseBlock(params), "GOLDEN"));
        // The definition is loaded without an archetype manager, so the test acquires the handles
        // itself, and does so before Init makes models from them. A slot with an empty name is
        // skipped.
        for (std::size_t i = 0; i < VDef::kModelCount; ++i) {
            if (!def->modelNames[i].empty()) {
                def->models[i] = models->Acquire(def->modelNames[i].c_str());
                EXPECT_NE(def->models[i], -1) << def->modelNames[i];
            }
        }
        entities.push_back(std::make_unique<CClientEntity>(nullptr, static_cast<std::uint16_t>(entities.size()),
                                                           CClientEntity::kNoEntity, 0, at, yaw, 1, direction, false));
        visualizations.push_back(std::make_unique<CComponentVisualization>(entities.back().get(), def));
        EXPECT_TRUE(visualizations.back()->Init(0));
        return visualizations.back().get();
    }
    static SNetEntityState State(std::uint32_t flags)
    {
        SNetEntityState state;
        state.flags = flags | SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
        return state;
    }

    std::vector<std::unique_ptr<VDef>> defs;
    std::vector<std::unique_ptr<CClientEntity>> entities;
    std::vector<std::unique_ptr<CComponentVisualization>> visualizations;
    CRandom savedRandom;
};

} // namespace

TEST_F(VisualizationGlTest, AFigureABrokenBarrelAndARogueLikeTile)
{
    Floor(3, 3);
    Look({0.0f, 4.5f, -2.5f}, {0.0f, 0.6f, 3.0f});
    SpotLight({-1.5f, 6.0f, 0.5f}, {0.0f, 0.0f, 3.0f}, 16.0f);

    // The empty rogue-like name replaces the default one, so the two barrels acquire nothing for
    // that slot.
    const std::string barrel = "*MODEL \"Models/Barrel.mdl\" *BREAK_MODEL \"Models/BarrelBroken.mdl\" "
                               "*ROGUE_LIKE_MODEL \"\"";
    CComponentVisualization* figure =
        Visualize("*MODEL \"Models/Character.mdl\" *COLOR_G 0.8 *COLOR_B 0.7", {-1.2f, 0.0f, 3.0f}, 0.0f, 1);
    CComponentVisualization* broken = Visualize(barrel, {1.4f, 0.0f, 2.2f}, 0.0f, 0);
    CComponentVisualization* whole = Visualize(barrel, {2.4f, 0.0f, 3.4f}, 0.0f, 0);
    CComponentVisualization* tile =
        Visualize("*MODEL \"Models/Crate.mdl\" *ROGUE_LIKE_SCALE_X 1.5 *ROGUE_LIKE_SCALE_Z 1.5", {0.3f, 0.0f, 4.8f},
                  0.0f, 0);
    // Bit 0x40 means broken and selects the break model. The other barrel shares the same
    // parameters but gets no snapshot, so it stays whole.
    broken->ApplySnapshot(State(0x40), State(0), false);

    for (int frame = 0; frame < 2; ++frame) {
        for (const auto& vis : visualizations) {
            vis->Update(1.0f / 30.0f);
            vis->UpdateVisuals(1.0f / 30.0f, 1.0f);
        }
    }
    // The frame's start, as the application's render step begins it.
    renderer->Update(1.0f / 30.0f);
    for (Engine::CModelInstance* floorTile : instances)
        floorTile->Submit();
    light->Submit();
    // Render submits the models for the coming frame, so these calls stand between the renderer's
    // Update and DrawFrame. Only the last passes true, which submits the rogue-like model in place
    // of the crate.
    figure->Render(false);
    broken->Render(false);
    whole->Render(false);
    tile->Render(true);
    DrawFrame();
    ExpectGolden("FigureBrokenBarrelRogueLikeTile");
}
