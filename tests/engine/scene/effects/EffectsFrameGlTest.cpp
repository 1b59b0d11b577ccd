// Decals and beams of the built content in the renderer's frame on
// llvmpipe, against golden images: the light tests' room with a scorch
// mark, a spell circle, a glow and a blob shadow on its floor at every decal
// level on the deferred path and on the forward path, the rain layer over
// it, and the two beams. Regenerate the goldens once with
// FJT_UPDATE_GOLDENS=1 after a deliberate change of what these draw.

#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/renderer/RenderList.h"
#include "engine/scene/effects/Decal.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/scene/effects/RayInstance.h"
#include "engine/scene/effects/RayManager.h"
#include "tests/engine/pipeline/FrameGlFixture.h"
#include "tests/engine/pipeline/RenderListTestUtil.h"
#include "tests/engine/pipeline/lights/LightRoom.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace {

constexpr std::uint8_t kSceneStencil = LightRoom::kSceneStencil;
constexpr float kFrameTime = 1.0f / 30.0f;
// The room's own material type: it binds its shaders itself.
constexpr std::int32_t kRoomType = 1000;

// The light tests' room; on the forward path its colour lit by a fixed
// light and its linear depth, which the forward decals read.
inline const char* const kForwardRoomShader = R"(
in vec3 v_viewPosition;
in vec3 v_normal;
in float v_depth;
void main()
{
    float light = 0.45 + 0.55 * max(dot(normalize(v_normal), normalize(vec3(0.3, 0.8, -0.5))), 0.0);
    o_COLOR0 = vec4(pc[0].rgb * light, 1.0);
    o_COLOR1 = vec4(v_depth, 0.0, 0.0, 0.0);
}
)";

class CEffectsRoom : public LightRoom::CRoom {
public:
    explicit CEffectsRoom(CRasterizer* rasterizer) : CRoom(rasterizer), rasterizer(rasterizer)
    {
        forwardShader = rasterizer->GetPixelShaderManager()->Acquire("Shaders/TestForwardRoom.ps", 0);
    }
    ~CEffectsRoom() override { rasterizer->GetPixelShaderManager()->Release(forwardShader); }
    bool IsReady() const { return CRoom::IsReady() && forwardShader != -1; }
    void BeginRender(std::uint32_t mesh, const CMatrix44& camera, bool velocity, bool silhouette,
                     std::int32_t freeRegister) override
    {
        CRoom::BeginRender(mesh, camera, velocity, silhouette, freeRegister);
        if (forward)
            rasterizer->SetPixelShader(forwardShader);
    }
    // One opaque element per block, in the material type of the room's own.
    void AddToFrame(CRenderer& renderer, std::int32_t type)
    {
        for (std::uint32_t i = 0; i < GetBlockCount(); ++i) {
            SRenderElem elem;
            elem.SetRenderable(this);
            elem.Properties = SRenderElemProperties(type, 0, 0, 1, 0, 3);
            elem.PartIndex = i;
            elem.ViewDepth = GetBlocks()[i].box.GetCenter().z;
            renderer.AddRenderElem(forward ? RENDER_LIST_FORWARD : RENDER_LIST_DEFERRED, elem);
        }
    }
    bool forward = false;

private:
    CRasterizer* rasterizer;
    std::int32_t forwardShader = -1;
};

// The game's materials for everything but the room.
class CRoomAndGameMaterials : public IRenderListMaterials {
public:
    explicit CRoomAndGameMaterials(CMaterialTypesManager* types) : game(types) {}
    std::int32_t BeginMaterial(const SRenderElemProperties& p, bool velocity) override
    {
        room = p.MaterialType == kRoomType;
        return room ? 0 : game.BeginMaterial(p, velocity);
    }
    void EndMaterial() override
    {
        if (!room)
            game.EndMaterial();
    }
    std::int32_t ApplyMaterial(CMultiMaterial* m, CMultiMaterialInstance* i, std::int32_t sub) override
    {
        return game.ApplyMaterial(m, i, sub);
    }
    void RestoreMaterial(CMultiMaterial* m) override { game.RestoreMaterial(m); }

private:
    CRenderListMaterials game;
    bool room = false;
};

class EffectsFrameGlTest : public PipelineTest::CFrameGlFixture {
protected:
    void SetUp() override
    {
        CFrameGlFixture::SetUp();
        goldenFolder = "tests/engine/scene/effects/golden";
        WritePack("Shaders/TestForwardRoom.ps", kForwardRoomShader);
        SGraphicsSettings settings;
        settings.lightLevel = 1;
        settings.ssaoLevel = 0;
        ASSERT_NO_FATAL_FAILURE(StartRenderer(256, 144, settings));
        materials = std::make_unique<CRoomAndGameMaterials>(rasterizer->GetMaterialTypesManager());
        renderer->SetRenderListMaterials(materials.get());
        environment = rasterizer->GetEnvironmentManager();
        environment->ambientColor = CColor(0.55f, 0.55f, 0.6f, 1.0f);
        environment->fogType = 0;
        PipelineTest::UseSceneLightsOnly(*environment);
        room = std::make_unique<CEffectsRoom>(rasterizer);
        ASSERT_TRUE(room->IsReady());
        decals = rasterizer->GetDecalManager();
        rays = rasterizer->GetRayManager();
        camera = std::make_unique<CCamera>(rasterizer);
        LightRoom::PlaceCamera(*camera);
    }
    void TearDown() override
    {
        for (CDecal* decal : placed)
            decal->Release();
        placed.clear();
        for (CRayInstance* ray : beams)
            ray->Release();
        beams.clear();
        if (decals)
            decals->EndFrame();
        if (renderer) {
            renderer->ResetFrame();
            renderer->SetRenderListMaterials(nullptr);
        }
        room.reset();
        materials.reset();
        CFrameGlFixture::TearDown();
    }
    // A decal of the built content lying on the floor (y = 0), projected downwards.
    CDecal* Place(const char* definition, float x, float z, float size)
    {
        const std::int32_t handle = decals->Acquire(definition);
        EXPECT_NE(handle, -1) << definition;
        CDecal* decal = decals->CreateDecal(handle, 0, kSceneStencil);
        decals->Release(handle);
        EXPECT_NE(decal, nullptr) << definition;
        if (!decal)
            return nullptr;
        CTransform transform;
        CTransform::InitAxisAngle(transform, CVector3(x, 0.0f, z), CVector3(0.0f, -1.0f, 0.0f), 0.0f,
                                  CVector3(size, size, 1.0f));
        decal->SetTransform(transform);
        placed.push_back(decal);
        return decal;
    }
    void PlaceAll()
    {
        Place("Decals/Scorch.def", -4.5f, 3.0f, 3.0f);
        Place("Decals/SpellCircle.def", 0.0f, 6.0f, 4.0f);
        Place("Decals/Glow.def", 3.8f, 4.0f, 3.5f);
        Place("Decals/BlobShadow.def", -2.4f, 5.8f, 3.2f);
    }
    CRayInstance* Beam(const char* definition, const CVector3& from, const CVector3& to)
    {
        const std::int32_t handle = rays->Acquire(definition);
        EXPECT_NE(handle, -1) << definition;
        CRayInstance* ray = rays->CreateRay(handle, 0);
        rays->Release(handle);
        EXPECT_NE(ray, nullptr) << definition;
        if (!ray)
            return nullptr;
        ray->SetPosition(from);
        ray->GetEndNode()->SetPosition(to);
        beams.push_back(ray);
        return ray;
    }
    void DrawFrame(bool forward)
    {
        environment->Update(kFrameTime);
        environment->UploadShaderConstants();
        renderer->SetForwardPath(forward ? 1 : 0);
        room->forward = forward;
        room->AddToFrame(*renderer, kRoomType);
        for (CDecal* decal : placed)
            decal->MarkVisible();
        for (CRayInstance* ray : beams)
            ray->MarkVisible();
        renderer->BuildRenderLists();
        renderer->RenderFrame();
        renderer->ApplyPostFilters();
        renderer->ResetFrame();
        decals->EndFrame();
        rays->EndFrame();
    }
    CEnvironmentManager* environment = nullptr;
    CDecalManager* decals = nullptr;
    CRayManager* rays = nullptr;
    std::unique_ptr<CEffectsRoom> room;
    std::unique_ptr<CRoomAndGameMaterials> materials;
    std::vector<CDecal*> placed;
    std::vector<CRayInstance*> beams;
};

} // namespace

TEST_F(EffectsFrameGlTest, DecalsAtEveryLevelOnTheDeferredPath)
{
    PlaceAll();
    for (std::uint32_t level = 0; level <= 3; ++level) {
        SCOPED_TRACE(level);
        decals->SetOption(level);
        DrawFrame(false);
        ExpectGolden("DecalsDeferred" + std::to_string(level));
    }
}

TEST_F(EffectsFrameGlTest, DecalsOnTheForwardPath)
{
    PlaceAll();
    decals->SetOption(3);
    DrawFrame(true);
    ExpectGolden("DecalsForward");
}

TEST_F(EffectsFrameGlTest, RainWetsTheFloorThroughTheWaterLayer)
{
    decals->SetOption(3);
    environment->SetRainIntensity(1.0f);
    decals->Update(0.1f);
    DrawFrame(false);
    ExpectGolden("DecalsRain");
}

TEST_F(EffectsFrameGlTest, TheLaserAndTheLinkBeams)
{
    decals->SetOption(0);
    Beam("Rays/Laser.def", CVector3(-5.0f, 0.5f, 2.0f), CVector3(1.7f, 0.5f, 8.2f));
    CRayInstance* link = Beam("Rays/Link.def", CVector3(-2.4f, 1.6f, 5.8f), CVector3(0.0f, 2.6f, 10.5f));
    ASSERT_NE(link, nullptr);
    link->Update(0.25f);
    DrawFrame(false);
    ExpectGolden("RaysDeferred");
    DrawFrame(true);
    ExpectGolden("RaysForward");
}

// A decal's fade shows on screen on both paths: faded out it leaves the
// floor as it was, half faded it lies between the bare floor and the mark.
TEST_F(EffectsFrameGlTest, AFadedDecalLeavesTheFloorAsItWas)
{
    decals->SetOption(3);
    for (bool forward : {false, true}) {
        SCOPED_TRACE(forward ? "forward" : "deferred");
        DrawFrame(forward);
        const TestSupport::SImage bare = ReadBack();
        CDecal* scorch = Place("Decals/Scorch.def", -1.0f, 5.0f, 4.0f);
        ASSERT_NE(scorch, nullptr);
        DrawFrame(forward);
        const TestSupport::SImage marked = ReadBack();
        EXPECT_GT(Differing(bare, marked), 500u);

        scorch->SetFadeAlpha(0.5f);
        DrawFrame(forward);
        const TestSupport::SImage half = ReadBack();
        EXPECT_GT(Differing(half, marked), 200u);
        EXPECT_GT(Differing(half, bare), 200u);

        scorch->SetFadeAlpha(0.0f);
        DrawFrame(forward);
        EXPECT_EQ(Differing(ReadBack(), bare), 0u);
        placed.clear();
        scorch->Release();
    }
}

// A fire-and-forget decal aged by the engine's own frame update: whole until
// its fade begins, between the mark and the bare floor half way through the
// fade, and gone with its life. The frames of each stage are compared with
// those of a placed decal of the same definition, so that a timer which
// never fades or never ends the decal shows.
TEST_F(EffectsFrameGlTest, ATimedDecalFadesOverItsLastSecondsAndGoes)
{
    decals->SetOption(3);
    auto drawTimed = [&] {
        for (const SLiveDecal& live : decals->GetLiveDecals())
            live.decal->MarkVisible();
        DrawFrame(false);
        return ReadBack();
    };
    const TestSupport::SImage bare = drawTimed();
    CDecal* mark = Place("Decals/Scorch.def", -1.0f, 5.0f, 4.0f);
    ASSERT_NE(mark, nullptr);
    DrawFrame(false);
    const TestSupport::SImage marked = ReadBack();
    mark->SetFadeAlpha(0.5f);
    DrawFrame(false);
    const TestSupport::SImage halfMarked = ReadBack();
    placed.clear();
    mark->Release();
    ASSERT_GT(Differing(bare, marked), 500u);

    const std::int32_t handle = decals->Acquire("Decals/Scorch.def");
    ASSERT_NE(handle, -1);
    ASSERT_TRUE(decals->SpawnDecal(handle, 0, kSceneStencil, CColor(1.0f, 1.0f, 1.0f, 1.0f),
                                   CVector3(-1.0f, 0.0f, 5.0f), CVector3(0.0f, -1.0f, 0.0f), 0.0f,
                                   CVector3(4.0f, 4.0f, 1.0f), 3.0f, 1.0f));
    decals->Release(handle);

    const struct {
        const char* stage;
        float seconds; // the engine's update before the frame
        const TestSupport::SImage* expected;
    } stages[] = {
        {"before its fade", 1.5f, &marked},
        {"half way through its fade", 1.0f, &halfMarked},
        {"after its life", 0.6f, &bare},
    };
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.stage);
        rasterizer->Update(stage.seconds);
        EXPECT_EQ(Differing(drawTimed(), *stage.expected), 0u);
    }
    EXPECT_TRUE(decals->GetLiveDecals().empty());
}
