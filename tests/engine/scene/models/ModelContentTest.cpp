// The game's own models and clips: built into the packs, made into instances
// through the model manager, and the figure driven by a graph.

#include "tests/engine/scene/models/ModelInstanceTestUtil.h"

#include "anim/AnimGraphInstance.h"
#include "anim/AnimGraphManager.h"
#include "anim/Animation.h"
#include "engine/resources/Mesh.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "tests/anim/AnimModelTestUtil.h"
#include "tests/engine/scene/SceneTestUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Engine;

namespace {

// Reads a file of the source tree whole through its stream buffer, the path being relative to
// FJT_SOURCE_DIR. A file that can't be opened raises no error here: nothing is copied and the
// result is an empty string.
std::string ReadSource(const std::string& path)
{
    std::ifstream in(std::string(FJT_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One layer with two single-clip nodes. The *ANIM paths must equal the names under which the test
// writes the clips into its pack, and "Walk" is the state name the test switches to.
constexpr const char* kGraph = R"(
*ANIM_LAYERS {
  { *NAME "Base" *NODES {
    { *NAME "Idle" *TYPE "SINGLE" *ANIM "Anims/Character/Idle.anim" }
    { *NAME "Walk" *TYPE "SINGLE" *ANIM "Anims/Character/Walk.anim" *IN_TRANSITION_TIME 0.2 }
  } }
}
)";

} // namespace

class BuiltModels : public SceneTest::CRecordingRasterizerTest {};

TEST_F(BuiltModels, EveryPackedModelMakesAnInstance)
{
    struct SCase {
        const char* path;
        std::uint32_t bones;
        std::uint32_t parts;
        bool skinned;
    };
    const SCase cases[] = {
        {"Models/Character.mdl", 20, 2, true}, {"Models/Crate.mdl", 0, 2, false},
        {"Models/Barrel.mdl", 0, 2, false},    {"Models/Pillar.mdl", 0, 1, false},
        {"Models/FloorTile.mdl", 0, 1, false},
    };
    CModelManager* models = Raster().GetModelManager();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        CModelInstance* instance = models->CreateInstanceByName(c.path, 0);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->GetBoneCount(), c.bones);
        ASSERT_EQ(instance->GetMeshCount(), 1u);
        const CMesh& mesh = *instance->GetMeshInstance(0)->Mesh;
        EXPECT_EQ(mesh.GetSubMeshCount(), c.parts);
        EXPECT_EQ(mesh.IsSkinned(), c.skinned);
        if (c.skinned) {
            // Every influence count is used, in order.
            const SMeshSkinRange* ranges = mesh.GetSkinRanges();
            for (std::uint32_t k = 0; k < kMeshSkinRangeCount; ++k)
                EXPECT_GT(ranges[k].vertexCount, 0u) << k + 1 << " influences";
            // The fourth range ends exactly at the vertex count, so no vertex lies behind it.
            EXPECT_EQ(ranges[3].firstVertex + ranges[3].vertexCount, mesh.GetVertexBuffer()->GetVertexCount());
        }
        instance->Release();
    }
}

class FigureGraph : public ModelInstanceTest::ModelInstanceFixture {
protected:
    void SetUp() override
    {
        // Before the rasterizer, which makes the graph manager through it.
        ASSERT_TRUE(InitAnimation());
        ModelInstanceFixture::SetUp();
    }
};

TEST_F(FigureGraph, AGraphPosesTheFiguresBonesThroughItsLayers)
{
    // Writes the source to scratch as name.txt, runs the tool on it and reads the tool's output
    // back, so "Idle.anim" is built from Idle.anim.txt. The exit code is checked with EXPECT
    // because ASSERT returns without a value, which a lambda that returns the result can't do.
    auto compile = [&](const char* tool, const std::string& source, const std::string& name) {
        scratch.Write(name + ".txt", ReadSource(source));
        EXPECT_EQ(FontTest::RunTool(tool, "'" + scratch.Path(name + ".txt") + "' '" + scratch.Path(name) + "'"), 0);
        return FontTest::AsText(scratch.Read(name));
    };
    WritePack({{"Models/Character.mdl", compile("modelc", "data/Models/Character.txt", "Character.mdl")},
               {"Anims/Character/Idle.anim", compile("animc", "data/Anims/Character/Idle.txt", "Idle.anim")},
               {"Anims/Character/Walk.anim", compile("animc", "data/Anims/Character/Walk.txt", "Walk.anim")},
               {"AnimGraphs/Character.ang", kGraph}});
    Anim::CAnimGraphManager* graphs = rasterizer->GetAnimGraphManager();
    ASSERT_NE(graphs, nullptr);
    CEngineModelWrapper* wrapper = models->CreateModelWrapperByName("Models/Character.mdl", 0);
    ASSERT_NE(wrapper, nullptr);
    CModelInstance* figure = wrapper->GetNode();
    // The handle gets the address of this local, so it has to be destroyed before the test's scope
    // ends.
    AnimTest::CTestProvider provider;
    Anim::CAnimGraphHandle* handle = graphs->CreateGraphHandle("AnimGraphs/Character.ang", &provider);
    ASSERT_NE(handle, nullptr);
    handle->SetModel(wrapper);
    EXPECT_EQ(figure->GetAnimLayerCount(), 1u);

    const std::int32_t shin = figure->FindBone("l_shin");
    ASSERT_GE(shin, 0);
    const CVector3 bindKnee = figure->GetAttachTransform(shin).position;
    SceneTest::ExpectNear(bindKnee, {0.1f, 0.48f, 0.0f});

    ASSERT_TRUE(handle->SetStateByName("Walk"));
    // Ten steps of 0.05 make 0.5, well past Walk's transition time of 0.2. Each step advances the
    // graph before the figure, so the figure's update works from the graph's newest state.
    for (int frame = 0; frame < 10; ++frame) {
        handle->Update(0.05f, 0.0f);
        figure->Update(0.05f);
    }
    // The thigh swings the knee off its bind place; its skinning matrix follows.
    const CVector3 knee = figure->GetAttachTransform(shin).position;
    EXPECT_GT((knee - bindKnee).Length(), 0.02f);
    const CMatrix44& skin = figure->GetSkinMatrices()[shin];
    // Takes the largest difference of the sixteen elements from a default matrix; a bone still in
    // its bind pose would leave it near zero.
    float offIdentity = 0.0f;
    for (int i = 0; i < 16; ++i)
        offIdentity = std::max(offIdentity, std::fabs(skin.m[i] - CMatrix44().m[i]));
    EXPECT_GT(offIdentity, 0.01f);

    // The handle was given the wrapper, so it goes first. Deleting the wrapper must also let go of
    // the figure, which the test never releases itself; the empty instance list shows that it did.
    handle->Destroy();
    delete wrapper;
    EXPECT_TRUE(models->GetInstances().empty());
}
