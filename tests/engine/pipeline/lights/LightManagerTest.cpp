// The light manager: registration and move-last removal, the shadow-light
// list, node linking by caster mask, the frame reset, the quality levels
// (a failed rebuild keeps the old level), the volume meshes and the wrappers.

#include "tests/engine/pipeline/lights/LightTestUtil.h"

#include "engine/device/Buffers.h"
#include "engine/scene/nodes/EngineLightWrapper.h"

#include <map>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using namespace LightTest;
using SceneTest::CBoxDrawable;
using SceneTest::Place;

// Checks the light manager's bookkeeping and the resources it builds for its quality levels. Most
// tests use the fixture's manager, which is already initialised; those about failed set-up or the
// manager's end build their own, so that the shared one is not disturbed. Lights enter the
// manager's lists when created, marked visible or set to cast shadows, and nodes are linked to
// them as casters for one frame. The test boxes live on the stack, so a frame reset must drop the
// links before they go out of scope.
class LightManagerTest : public CLightFixture {};

TEST_F(LightManagerTest, InitBuildsTheVolumesBuffersAndShadowMapOfTheLevels)
{
    CLightManager* manager = Manager();
    EXPECT_TRUE(manager->IsInitialised());
    EXPECT_EQ(manager->GetLightQuality(), 3u);
    EXPECT_EQ(manager->GetShadowQuality(), 3u);
    ASSERT_NE(manager->GetVolumeVertexBuffer(0), nullptr);
    // The counts fit closed triangle meshes, which have 2V - 4 triangles: 2 * 554 - 4 = 1104, or
    // 3312 indices, and for the cone 2 * 25 - 4 = 46, or 138 indices.
    EXPECT_EQ(manager->GetVolumeVertexBuffer(0)->GetVertexCount(), 554u);
    EXPECT_EQ(manager->GetVolumeIndexBuffer(0)->GetIndexCount(), 3312u);
    ASSERT_NE(manager->GetVolumeVertexBuffer(1), nullptr);
    EXPECT_EQ(manager->GetVolumeVertexBuffer(1)->GetVertexCount(), 25u);
    EXPECT_EQ(manager->GetVolumeIndexBuffer(1)->GetIndexCount(), 138u);
    // Index 2 is the directional type, which has no bounded volume to draw.
    EXPECT_EQ(manager->GetVolumeVertexBuffer(2), nullptr);
    EXPECT_NE(manager->GetVolumeDeclaration(), nullptr);
    EXPECT_NE(manager->GetInstancingBuffer(), nullptr);
    EXPECT_TRUE(manager->HasShadowMap());
    EXPECT_EQ(manager->GetShadowDivisor(), 1u);
    EXPECT_EQ(manager->GetDirectionalShadowSize(), 1024u);
    EXPECT_EQ(manager->GetPointFaceLimit(), 512u);
    EXPECT_TRUE(manager->GetDirectionalShadowMode());
    EXPECT_EQ(manager->GetLightScale(), 1.0f);
}

TEST_F(LightManagerTest, ARefusedShadowMapFailsTheInitialisation)
{
    // The rasterizer's own manager would lend its map by name.
    Manager()->ReleaseShadowMap();
    CLightManager manager(rasterizer);
    // Refusing this one depth format makes the shadow map fail while other textures can still be
    // created.
    Device().SetRefusedTextureFormat(Gfx::EFormat::D24X8);
    EXPECT_FALSE(manager.Init(3, 2));
    EXPECT_FALSE(manager.IsInitialised());
    // The mask and the vertex shader belong to steps after the shadow map, so an early stop leaves
    // them at their empty values.
    EXPECT_EQ(manager.GetShadowMask(), nullptr) << "the steps stop at the failure";
    EXPECT_EQ(manager.GetLightVertexShader(), -1);
    Device().SetRefusedTextureFormat(Gfx::EFormat::Unknown);
    // The same object is initialised again: a failed Init must leave it in a state from which a
    // second try succeeds.
    EXPECT_TRUE(manager.Init(3, 2));
    EXPECT_EQ(manager.GetShadowDivisor(), 2u);
}

// Each mesh is closed and consistently wound: every directed edge once, and
// its reverse once.
template <std::size_t V, std::size_t I>
void ExpectClosedMesh(void (*build)(float*, std::uint16_t*), float radius, bool sphere)
{
    // A vertex is seven floats: the position in the first three, then four that are expected to be
    // zero.
    std::vector<float> vertices(V * 7);
    std::vector<std::uint16_t> indices(I);
    build(vertices.data(), indices.data());
    // Counts edges by direction. Neighbouring triangles with the same winding run along their
    // shared edge in opposite directions, so a flipped triangle shows up as a count of 2, and a
    // hole as an edge without its reverse.
    std::map<std::pair<int, int>, int> edges;
    for (std::size_t t = 0; t < I; t += 3)
        for (int k = 0; k < 3; ++k) {
            const int a = indices[t + k];
            const int b = indices[t + (k + 1) % 3];
            ASSERT_LT(a, static_cast<int>(V));
            // An edge from a vertex to itself would mean a collapsed triangle.
            ASSERT_NE(a, b);
            ++edges[{a, b}];
        }
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
    for (std::size_t v = 0; v < V; ++v) {
        const float* p = &vertices[v * 7];
        EXPECT_EQ(p[3] + p[4] + p[5] + p[6], 0.0f);
        if (sphere) {
            EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), radius, 1e-5f) << v;
        } else if (v > 0) {
            // The cone's check leaves out z and skips vertex 0, the one vertex that is not on the
            // rim.
            EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1]), radius, 1e-5f) << v;
        }
    }
}

TEST(LightVolumeMeshTest, SphereAndConeAreClosedAndEncloseTheUnitShapes)
{
    const double pi = std::numbers::pi;
    // The radii are slightly larger than the unit shapes because flat sides cut inside the circle
    // through their corners. With 24 sides the middle of a side lies at cos(pi/24), about 0.991,
    // of the corner radius, so the cone's rim goes from tan(pi/8) = 0.4142 out to about 0.4178.
    ExpectClosedMesh<554, 3312>(&CLightManager::BuildSphereMesh, static_cast<float>(1.0 / std::cos(pi / 24)), true);
    ExpectClosedMesh<25, 138>(&CLightManager::BuildConeMesh,
                              static_cast<float>(std::tan(pi / 8) / std::cos(pi / 24)), false);
}

TEST_F(LightManagerTest, RemovalMovesTheLastLightIntoTheFreedSlot)
{
    CLight* point = Manager()->CreateLightNode(0, 1, 0);
    CLight* spot = Make(1);
    CLight* directional = Make(2);
    // Types outside 0 to 2 give null and must not leave an entry behind, as the size check below
    // confirms.
    EXPECT_EQ(Manager()->CreateLightNode(3, 1, 0), nullptr);
    EXPECT_EQ(Manager()->CreateLightNode(-1, 1, 0), nullptr);
    ASSERT_EQ(Manager()->GetAllLights().size(), 3u);
    EXPECT_EQ(point->GetManagerSlot(), 0);
    EXPECT_EQ(spot->GetManagerSlot(), 1);
    EXPECT_EQ(directional->GetManagerSlot(), 2);
    point->SetCastShadows(true);
    directional->SetCastShadows(true);
    point->MarkVisible();
    directional->MarkVisible();

    // This drops the last reference, so the light must leave all three lists. From [point, spot,
    // directional] the last entry fills slot 0, giving [directional, spot]; the moved light's
    // stored slot must change with it, or its own later removal would hit the wrong entry.
    point->Release();
    EXPECT_EQ(Manager()->GetAllLights(), (std::vector<CLight*>{directional, spot}));
    EXPECT_EQ(directional->GetManagerSlot(), 0);
    EXPECT_EQ(spot->GetManagerSlot(), 1);
    EXPECT_EQ(Manager()->GetShadowLights(), (std::vector<CLight*>{directional}));
    EXPECT_EQ(Manager()->GetVisibleLights(), (std::vector<CLight*>{directional}));
}

TEST_F(LightManagerTest, LinkingFollowsTheCasterMaskOfTheShadowQuality)
{
    CLight* directional = Directional();
    directional->SetCastShadows(true);
    CLight* offLight = Directional();
    offLight->SetCastShadows(true);
    offLight->SetOn(false);
    CLight* unshadowed = Directional();
    CBoxDrawable still(rasterizer, 0), moving(rasterizer, 0);
    still.lightMask = 1; // a static model instance
    moving.lightMask = 2;
    struct SCase {
        std::uint32_t quality;
        // At quality 1 the caster mask is 6, so the still box (1 & 6 = 0) is left out and the
        // moving one (2 & 6 = 2) is linked. Quality 0 links nothing, and 2 and 3 take both.
        std::size_t linked;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}};
    for (const SCase& c : cases) {
        ASSERT_TRUE(Manager()->SetShadowQuality(c.quality));
        Manager()->LinkNodeToLights(&still);
        Manager()->LinkNodeToLights(&moving);
        EXPECT_EQ(directional->GetShadowCasterCount(), c.linked) << c.quality;
        if (c.linked == 1) {
            EXPECT_EQ(directional->GetShadowCaster(0), &moving);
        }
        EXPECT_EQ(offLight->GetShadowCasterCount(), 0u);
        EXPECT_EQ(unshadowed->GetShadowCasterCount(), 0u);
        // Empties the caster lists, so that the next quality counts from zero.
        Manager()->ResetFrame();
    }
    // Quality 3 is still in effect and would accept the moving box, but its mask 2 shares no bit
    // with the light's mask 1.
    directional->SetLightMask(1);
    Manager()->LinkNodeToLights(&moving);
    EXPECT_EQ(directional->GetShadowCasterCount(), 0u) << "the light's own mask takes part";
    Manager()->ResetFrame();
}

TEST_F(LightManagerTest, LinkingTakesOnlyNodesTheLightOverlaps)
{
    Engine::CPointLight* point = Point();
    point->SetCastShadows(true);
    point->SetRadius(2.0f);
    CBoxDrawable near(rasterizer, 0), far(rasterizer, 0);
    // With all mask bits set, only the overlap test can turn a box away.
    near.lightMask = far.lightMask = ~0u;
    // The box is placed at 2.5, beyond the radius of 2, yet must be linked: its extent counts, not
    // just its centre.
    Place(near, {2.5f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    Place(far, {10.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    Manager()->LinkNodeToLights(&near);
    Manager()->LinkNodeToLights(&far);
    ASSERT_EQ(point->GetShadowCasterCount(), 1u);
    EXPECT_EQ(point->GetShadowCaster(0), &near);
    Manager()->ResetFrame();
}

TEST_F(LightManagerTest, TheFrameResetEmptiesTheFrameAndTurnsTheInstancingBuffers)
{
    CLight* light = Directional();
    light->SetCastShadows(true);
    CBoxDrawable node(rasterizer, 0);
    node.lightMask = ~0u;
    Manager()->LinkNodeToLights(&node);
    light->MarkVisible();
    // Put in by hand, so that the reset has something to clear in these lists without a shadow
    // render.
    Manager()->GetCasterElements().emplace_back();
    Manager()->GetCasterGroups().emplace_back(0, 1, 0u);
    for (std::uint32_t frame = 1; frame <= 4; ++frame) {
        Manager()->ResetFrame();
        // Four frames give the indices 1, 2, 0, 1, which shows the wrap around the three buffers.
        EXPECT_EQ(Manager()->GetCurrentInstancingBufferIndex(), frame % 3);
        EXPECT_TRUE(Manager()->GetVisibleLights().empty());
        EXPECT_EQ(light->GetShadowCasterCount(), 0u);
        EXPECT_TRUE(light->IsCasterBoxEmpty());
        EXPECT_TRUE(Manager()->GetCasterElements().empty());
        EXPECT_TRUE(Manager()->GetCasterGroups().empty());
    }
    // Only the box's own reference remains, so the reset gave back whatever the linking took.
    EXPECT_EQ(node.GetRefCount(), 1);
}

TEST_F(LightManagerTest, AFailedShadowRebuildKeepsTheOldLevelAndIsTriedAgain)
{
    CLightManager* manager = Manager();
    const std::int32_t map = manager->GetShadowMapTexture();
    EXPECT_TRUE(manager->SetShadowQuality(3));
    EXPECT_EQ(manager->GetShadowMapTexture(), map) << "the level in effect rebuilds nothing";

    Device().SetRefusedTextureFormat(Gfx::EFormat::D24X8);
    // The old map is gone by the time the new one fails, so the manager reports level 3 while it
    // has no map. The reported level alone therefore cannot decide whether a rebuild may be
    // skipped.
    EXPECT_FALSE(manager->SetShadowQuality(1));
    EXPECT_EQ(manager->GetShadowQuality(), 3u);
    EXPECT_FALSE(manager->HasShadowMap());
    EXPECT_FALSE(manager->SetShadowQuality(1)) << "the failed level is not taken as in effect";
    EXPECT_FALSE(manager->SetShadowQuality(3)) << "nor is the old one, whose map is gone";

    Device().SetRefusedTextureFormat(Gfx::EFormat::Unknown);
    EXPECT_TRUE(manager->SetShadowQuality(1));
    EXPECT_EQ(manager->GetShadowQuality(), 1u);
    EXPECT_TRUE(manager->HasShadowMap());
    // These values belong to level 1, which shows that the retry applied the new level's settings
    // along with the map.
    EXPECT_EQ(manager->GetShadowDivisor(), 2u);
    EXPECT_EQ(manager->GetSpotSizeLimit(), 256u);
    EXPECT_EQ(manager->GetCasterMask(), 6u);
}

TEST_F(LightManagerTest, AFailedLightQualityRebuildKeepsTheOldLevelAndIsTriedAgain)
{
    EXPECT_TRUE(Manager()->SetLightQuality(3)) << "the level in effect";
    EXPECT_TRUE(Manager()->SetLightQuality(1));
    EXPECT_EQ(Manager()->GetLightQuality(), 1u);

    // Without a renderer no rebuild can succeed.
    CLightManager alone(nullptr);
    EXPECT_FALSE(alone.SetLightQuality(1));
    // This manager was never initialised, so 3 is the level it starts with, and the failed change
    // must leave it there.
    EXPECT_EQ(alone.GetLightQuality(), 3u);
    EXPECT_FALSE(alone.SetLightQuality(1)) << "the failed level is not taken as in effect";
    EXPECT_FALSE(alone.SetLightQuality(3)) << "nor is the old one after a failed rebuild";
}

TEST_F(LightManagerTest, WrappersHoldTheirLightAndALightWithoutOneGoes)
{
    // The caller owns the returned wrapper, and the wrapper holds the reference that keeps its
    // light alive.
    std::unique_ptr<Engine::CEnginePointLightWrapper> point(Manager()->CreatePointLight(1, 0));
    std::unique_ptr<Engine::CEngineSpotLightWrapper> spot(Manager()->CreateSpotLight(2, 8));
    std::unique_ptr<Engine::CEngineDirectionalLightWrapper> directional(Manager()->CreateDirectionalLight(2, 0));
    ASSERT_TRUE(point && spot && directional);
    EXPECT_EQ(point->GetNode()->GetType(), Engine::LIGHT_POINT);
    EXPECT_EQ(spot->GetNode()->GetType(), Engine::LIGHT_SPOT);
    EXPECT_EQ(spot->GetNode()->GetDrawableFlags(), 8u);
    EXPECT_EQ(directional->GetNode()->GetType(), Engine::LIGHT_DIRECTIONAL);
    EXPECT_EQ(point->GetNode()->GetRefCount(), 1) << "the creation reference is given back";
    EXPECT_EQ(Manager()->GetAllLights().size(), 3u);
    // The refused call must also leave the wrapper bound to its point light, as the next check
    // shows.
    EXPECT_FALSE(point->AttachLight(directional->GetNode())) << "a wrapper binds its own type only";
    EXPECT_EQ(point->GetNode()->GetType(), Engine::LIGHT_POINT);
    point.reset();
    EXPECT_EQ(Manager()->GetAllLights().size(), 2u) << "the point light went with its wrapper's reference";
    spot.reset();
    directional.reset();
    EXPECT_TRUE(Manager()->GetAllLights().empty());
}

TEST_F(LightManagerTest, LightsThatOutliveTheirManagerDoNotReachBack)
{
    CLight* light = nullptr;
    {
        CLightManager manager(rasterizer);
        ASSERT_TRUE(manager.Init(3, 3));
        light = manager.CreateLightNode(0, 0, 0);
        ASSERT_NE(light, nullptr);
        // Puts the light into the manager's shadow list, so that the manager goes away while it
        // still lists the light.
        light->SetCastShadows(true);
    }
    // The manager's destructor has to clear this pointer. The calls below would otherwise change
    // the lists of a destroyed object; with null they must work on the light alone, down to the
    // final release.
    EXPECT_EQ(light->GetLightManager(), nullptr);
    light->SetCastShadows(false);
    light->MarkVisible();
    light->Release();
}

} // namespace
