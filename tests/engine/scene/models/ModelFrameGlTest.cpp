// Model instances through the renderer's frame on llvmpipe, with the game's
// material types and shaders from the shipped pack: forty crates drawn
// instanced and one by one (the same picture), and the figure in its bind
// pose among the props, lit by a shadowing spot light. After a deliberate
// change of what these draw, regenerate the goldens once with
// FJT_UPDATE_GOLDENS=1.

#include "tests/engine/scene/models/ModelSceneGlFixture.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

class ModelFrameGlTest : public ModelSceneTest::CModelSceneGlFixture {
protected:
    void SetUp() override
    {
        CModelSceneGlFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartScene(CColor(0.5f, 0.5f, 0.5f, 1.0f)));
        Look({0, 9, -7}, {0, 0, 3});
    }
};

} // namespace

TEST_F(ModelFrameGlTest, FortyCratesLookTheSameInstancedAndOneByOne)
{
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 8; ++column)
            if (CModelInstance* crate = Place("Models/Crate.mdl", {-5.25f + 1.5f * column, 0.0f, 1.5f * row}))
                crate->SetInstancingAllowed(true);
    ASSERT_EQ(instances.size(), 40u);

    renderer->SetInstancing(0);
    const std::uint32_t oneByOne = DrawFrame();
    ExpectGolden("FortyCrates");
    renderer->SetInstancing(1);
    const std::uint32_t instanced = DrawFrame();
    ExpectGolden("FortyCrates");
    // Each of the two parts in one draw instead of forty.
    EXPECT_EQ(oneByOne - instanced, 2u * 39u);
}

TEST_F(ModelFrameGlTest, TheFigureInItsBindPoseAmongPropsUnderAShadowingLight)
{
    Floor(2, 3);
    Look({0.0f, 4.0f, -1.5f}, {0.0f, 0.8f, 3.0f});
    Place("Models/Character.mdl", {0.0f, 0.0f, 2.5f}, 0.4f);
    Place("Models/Crate.mdl", {-2.0f, 0.0f, 3.5f}, 0.3f);
    Place("Models/Barrel.mdl", {1.8f, 0.0f, 2.0f});
    Place("Models/Pillar.mdl", {2.5f, 0.0f, 5.0f});
    ASSERT_EQ(instances.size(), 24u);

    SpotLight({-1.5f, 6.0f, 0.5f}, {0.0f, 0.0f, 3.0f}, 14.0f);

    DrawFrame();
    ExpectGolden("FigureAmongProps");
}

