/*
 * Drives the environment manager through its own setters and a few Update calls, then reads the
 * result back from its state, from the recording device or from the objects it steers, such as the
 * sun and the rain systems. The fixture starts a 64 by 64 pipeline and borrows the manager from
 * the rasterizer, so the tests can load small template texts and select or blend them. Time passes
 * only through the seconds given to Update, which makes blends, cloud offsets and lightning states
 * exact enough to compare. The sky cube's geometry is checked by a plain test that needs no
 * device.
 */
#include "engine/pipeline/environment/EnvironmentManager.h"

#include "core/math/Random.h"
#include "core/math/Transform.h"
#include "engine/particles/Particle.h"
#include "engine/particles/ParticleModifier.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/resources/EffectDefs.h"
#include "engine/pipeline/environment/ColorGradingLUT.h"
#include "engine/pipeline/environment/SkyBox.h"
#include "engine/pipeline/lights/DirectionalLight.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/device/Texture.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace Engine;

namespace {

class EnvironmentManagerTest : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        CPipelineFixture::SetUp();
        // The rasterizer that owns the manager is ready only after Start, so the pointer is
        // fetched afterwards. A failed ASSERT here keeps the test body from running with a null
        // manager.
        ASSERT_TRUE(Start(64, 64));
        environment = rasterizer->GetEnvironmentManager();
        ASSERT_NE(environment, nullptr);
        ASSERT_TRUE(environment->IsInitialised());
    }
    // A template file in a pack of its own, loaded into the manager.
    const SEnvironmentTemplate* Load(const std::string& path, const std::string& text)
    {
        WritePack(path, text);
        // Null means that the load was refused. On success the pointer is the manager's own
        // template, which later tests compare by address with the current and target templates.
        return environment->LoadTemplate(path.c_str());
    }

    // Borrowed from the rasterizer; the fixture must not delete it.
    CEnvironmentManager* environment = nullptr;
};

TEST_F(EnvironmentManagerTest, TheShippedTemplatesAreListedByNameInIndexOrder)
{
    ASSERT_EQ(environment->GetTemplateCount(), 5u);
    const char* names[] = {"DEFAULT", "DUSK", "STORM", "MENU", "CRYPT"};
    // The index found by name must match the position in the list, since other tests and
    // BlendToTemplate select by index. Index 1 is DUSK and index 2 is STORM in the checks further
    // down.
    for (std::int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(environment->GetTemplateIndex(names[i]), i) << names[i];
    // An unknown name gives -1, so a caller has to test the index before converting it to an
    // unsigned one.
    EXPECT_EQ(environment->GetTemplateIndex("NOT_THERE"), -1);
    EXPECT_EQ(environment->GetTemplate(1)->gradientTexture, "Textures/Engine/ColorGrading/ColorGradingDusk.tex");
    EXPECT_EQ(environment->GetTemplate(2)->fogType, FOG_EXP);
    // Until a template is selected the constructor's values hold: the sun is off.
    EXPECT_FALSE(environment->IsSunEnabled());
    EXPECT_FALSE(environment->GetSun()->IsOn());
}

TEST_F(EnvironmentManagerTest, AnEmptyFileHasTheDefaultsAndItsNameIsTakenOnce)
{
    // The text holds a comment and no keyword, so every field read below comes from the template's
    // defaults, its name included.
    const SEnvironmentTemplate* first = Load("Env/Empty1.def", "// nothing\n");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "DEFAULT_ENVIRONMENT_TEMPLATE_NAME");
    EXPECT_EQ(first->sunDirection.y, -1.0f);
    EXPECT_EQ(first->sunMultiplier, 0.25f);
    EXPECT_EQ(first->fogColor.a, 0.2f);
    EXPECT_EQ(first->customLightRadius, 6.0f);
    EXPECT_EQ(first->customLightMultiplier, 0.55f);
    EXPECT_EQ(first->heatIntensity, 0.5f);
    EXPECT_EQ(first->bloomThreshold, 0.5f);
    EXPECT_TRUE(first->sunOn && first->sunShadows);
    EXPECT_FALSE(first->bloomOn || first->fogOnBackground || first->heatOn);
    // This file has another path but no *NAME, so it would get the same default name as the first.
    // Names are unique across files, and the second load is refused instead of replacing the first
    // template.
    EXPECT_EQ(Load("Env/Empty2.def", "\n"), nullptr) << "the NAME is taken";
    EXPECT_EQ(environment->LoadTemplate("Env/Missing.def"), nullptr);
    EXPECT_EQ(environment->LoadTemplate(""), nullptr);
    // The lookup is case-sensitive, and a name it doesn't know gives FOG_NONE instead of an error.
    EXPECT_EQ(FogTypeFromName("EXP2"), FOG_EXP2);
    EXPECT_EQ(FogTypeFromName("exp2"), FOG_NONE);
    EXPECT_EQ(FogTypeFromName("HEIGHT"), FOG_HEIGHT);
}

// Fog and heat clamps, and the fog constant of each case.
TEST_F(EnvironmentManagerTest, FogSettersClampAndTheConstantStaysFinite)
{
    // Each case gives the arguments and then the four values expected in fogParams. An end before
    // the start is raised to it (10, 5 becomes 10, 10), a negative start becomes 0, and amounts of
    // -0.5 and 2 become 0 and 1.
    const struct {
        float start, end, startAmount, endAmount;
        float expected[4];
    } cases[] = {
        {10, 5, 0, 1, {10, 10, 0, 1}},
        {-3, 20, 0.2f, 0.8f, {0, 20, 0.2f, 0.8f}},
        {1, 30, 1.5f, 0.2f, {1, 30, 1, 1.5f}},
        {2, 40, -0.5f, 2.0f, {2, 40, 0, 1}},
        {7, 7, 0, 1, {7, 7, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        environment->SetLinearFog(c.start, c.end, c.startAmount, c.endAmount, true, false);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(environment->fogParams[i], c.expected[i]) << i;
        // Heat follows the same range rules as linear fog, but its four range values sit one slot
        // later in heatParams, hence the i + 1 below.
        environment->SetHeat(0.7f, c.start, c.end, c.startAmount, c.endAmount);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(environment->heatParams[i + 1], c.expected[i]) << i;
        float a[4], b[4];
        environment->GetFogConstants(CMatrix44(), a, b);
        EXPECT_TRUE(std::isfinite(a[1]));
        // The second constant is one over the fog range: 0 to 20 gives 0.05. When start and end
        // meet, as in 7 to 7, a fixed 1e5 stands in for the division by zero, so that no infinity
        // reaches a shader.
        const float range = c.expected[1] - c.expected[0];
        EXPECT_FLOAT_EQ(a[1], range > 0 ? 1.0f / range : 1e5f);
    }
    EXPECT_TRUE(environment->IsHeatDistortionEnabled());
    // The second argument counts by its sign alone: 0 is stored as +1 and -0.1 as -1. A density of
    // 2 is cut to 1.
    environment->SetHeightFog(3, 0, 2, false, true);
    EXPECT_EQ(environment->fogParams[1], 1.0f) << "side 0 counts as +1";
    EXPECT_EQ(environment->fogParams[2], 1.0f) << "density clamped";
    environment->SetHeightFog(3, -0.1f, 0.5f, false, true);
    EXPECT_EQ(environment->fogParams[1], -1.0f);
}

TEST_F(EnvironmentManagerTest, ApplyingAndBlendingTemplates)
{
    // The two templates differ in fog type, rain, sun strength and sun switch, so that one blend
    // shows both how numbers are interpolated and how switches and types are chosen. Template A
    // leaves the sun switch at its default, which is on.
    const SEnvironmentTemplate* linear =
        Load("Env/Linear.def", "*NAME \"A\" *FOG_TYPE \"LINEAR\" *FOG_START 0 *FOG_END 10 *RAIN_INTENSITY 0 "
                               "*SUN_MULT 1 *LIGHTNING_INTENSITY 0\n");
    const SEnvironmentTemplate* none =
        Load("Env/None.def", "*NAME \"B\" *FOG_TYPE \"NONE\" *RAIN_INTENSITY 1 *SUN_MULT 3 *ENABLE_SUN 0\n");
    ASSERT_TRUE(linear && none);
    // A time of 0 applies the template at once, with no Update needed. This call selects by file
    // path, while the blends below select by name or by index.
    environment->SetEnvironmentTemplate("Env/Linear.def", 0.0f);
    EXPECT_EQ(environment->GetCurrentTemplate(), linear);
    EXPECT_EQ(environment->fogType, FOG_LINEAR);
    EXPECT_TRUE(environment->IsSunEnabled());

    environment->BlendToTemplateByName("B", 2.0f);
    EXPECT_EQ(environment->GetTargetTemplate(), none);
    // The rate is one over the blend time, so 2 seconds give 0.5 per second. An Update of 0.5 s
    // then moves t by 0.25: rain goes from 0 to 0.25, and the sun from 1 towards 3 reaches 1 + 2 *
    // 0.25 = 1.5.
    EXPECT_FLOAT_EQ(environment->GetBlendRate(), 0.5f);
    environment->Update(0.5f); // t = 0.25
    EXPECT_EQ(environment->fogType, FOG_LINEAR);
    EXPECT_FLOAT_EQ(environment->rainIntensity, 0.25f);
    EXPECT_FLOAT_EQ(environment->GetSun()->GetIntensity(), 1.5f);
    EXPECT_TRUE(environment->IsSunEnabled()) << "switches are a OR b while blending";
    environment->Update(0.5f); // t = 0.5 exactly: still a's fog
    EXPECT_EQ(environment->fogType, FOG_LINEAR);
    // t is now 0.55. The fog type can't be interpolated, so it changes over in one step once t is
    // greater than 0.5.
    environment->Update(0.1f); // past the middle
    EXPECT_EQ(environment->fogType, FOG_NONE);
    // This step carries t past 1, which ends the blend: B becomes the current template, the target
    // is cleared, and B's own switch now decides alone, so the sun goes off.
    environment->Update(2.0f);
    EXPECT_EQ(environment->GetCurrentTemplate(), none);
    EXPECT_EQ(environment->GetTargetTemplate(), nullptr);
    EXPECT_FALSE(environment->IsSunEnabled());

    // A selection at once during a blend ends it; the next update changes nothing.
    environment->BlendToTemplate(0 + static_cast<std::size_t>(environment->GetTemplateIndex("A")), 4.0f);
    environment->Update(1.0f);
    environment->SetEnvironmentTemplate("Env/None.def", 0.0f);
    EXPECT_EQ(environment->GetTargetTemplate(), nullptr);
    EXPECT_FLOAT_EQ(environment->rainIntensity, 1.0f);
    // Were the blend towards A still running, this update would pull the rain back towards A's
    // value of 0.
    environment->Update(1.0f);
    EXPECT_FLOAT_EQ(environment->rainIntensity, 1.0f);
    // Unknown selections do nothing.
    environment->SetEnvironmentTemplate("Env/Nowhere.def", 0.0f);
    // Index 99 is past the end of the list and is ignored, as is the unknown path before it; B
    // stays current.
    environment->BlendToTemplate(99, 0.0f);
    EXPECT_EQ(environment->GetCurrentTemplate(), none);
}

TEST_F(EnvironmentManagerTest, WindScrollsTheCloudsAndRainFollowsTheCamera)
{
    environment->SetWindIntensity(0.5f);
    // The direction is stored at unit length, so (2, 0) becomes (1, 0) and its length can't add to
    // the wind speed.
    environment->SetWindDirection(2.0f, 0.0f);
    EXPECT_FLOAT_EQ(environment->GetWindDirection().x, 1.0f);
    for (int i = 0; i < 10; ++i) {
        const float before = environment->GetCloudsOffset().x;
        environment->Update(0.1f);
        // The clouds move by direction * intensity * 0.05 * seconds, here 1 * 0.5 * 0.05 * 0.1 =
        // 0.0025 for each update.
        EXPECT_NEAR(environment->GetCloudsOffset().x - before, 0.0025f, 1e-6f);
    }
    // The sun's projected texture must carry the very same offset as the clouds, so the two are
    // compared without a tolerance.
    EXPECT_EQ(environment->GetSun()->GetProjectedTextureOffset().x, environment->GetCloudsOffset().x);
    // The offset is set directly, just short of the end: 0.999 + 0.0025 = 1.0015, which wraps to
    // 0.0015.
    environment->cloudsOffset = CVector2(0.999f, 0.0f);
    environment->Update(0.1f);
    EXPECT_NEAR(environment->GetCloudsOffset().x, 0.0015f, 1e-5f) << "wraps at 1";
    // At time scale 0.4 the step shrinks from 0.0025 to 0.001, which takes the offset from 0.0015
    // to 0.0025.
    environment->SetTimeScale(0.4f);
    environment->Update(0.1f);
    EXPECT_NEAR(environment->GetCloudsOffset().x, 0.0025f, 1e-5f) << "slow motion slows the clouds";
    environment->SetTimeScale(1.0f);

    environment->cameraTransform.position = CVector3(10, -20, 3);
    const struct {
        float intensity, scale;
    } rain[] = {{0.25f, 0.5f}, {0.6f, 1.0f}, {3.0f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& c : rain) {
        environment->SetRainIntensity(c.intensity);
        environment->Update(0.1f);
        // Both rain systems are placed at every intensity, even at 0, so a system is already at
        // the camera when its rain begins.
        for (CParticleSysInst* system : {environment->GetLightRain(), environment->GetHeavyRain()}) {
            ASSERT_NE(system, nullptr);
            // (0, 5, 5) from the camera, never below the camera's height.
            const CVector3& p = system->GetLocalPosition();
            EXPECT_FLOAT_EQ(p.x, 10.0f);
            EXPECT_FLOAT_EQ(p.y, -15.0f);
            EXPECT_FLOAT_EQ(p.z, 8.0f);
        }
    }
}

TEST_F(EnvironmentManagerTest, TheWindConstantsReachTheDevice)
{
    environment->SetWindIntensity(2.0f);
    environment->SetWindDirection(0.0f, 1.0f);
    rasterizer->GetFrameStats().UpdateStats(4.0f);
    // The running time is read back instead of assumed to be 4, since the expected values must use
    // the same clock as the upload.
    const float time = rasterizer->GetFrameStats().GetRunningTime();
    environment->UploadShaderConstants();
    // With nothing changed between the two uploads, the values kept as last frame's must equal the
    // current ones, so registers 56 and 57 are compared with one array.
    environment->UploadShaderConstants();
    const float* c56 = Recording().GetConstantF(Platform::Gfx::EShaderStage::Vertex, 56);
    const float* c57 = Recording().GetConstantF(Platform::Gfx::EShaderStage::Vertex, 57);
    const float* c59 = Recording().GetConstantF(Platform::Gfx::EShaderStage::Vertex, 59);
    ASSERT_TRUE(c56 && c57 && c59);
    // The register holds the direction's x and z, the intensity, and intensity * running time * 5.
    const float expected[4] = {0, 1, 2, 2 * time * 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(c56[i], expected[i]);
        EXPECT_FLOAT_EQ(c57[i], expected[i]) << "last frame's value";
    }
    EXPECT_FLOAT_EQ(c59[2], 0.25f);
    EXPECT_FLOAT_EQ(c59[3], time * 0.25f);
    EXPECT_EQ(environment->GetFrameStamp(), rasterizer->GetFrameIndex());
}

TEST_F(EnvironmentManagerTest, TheLightningCycle)
{
    // A fixed seed makes the random flash and waiting times the same in each run. The checks still
    // use ranges, so they don't depend on the exact numbers drawn.
    GetGlobalRandom().SetSeed(1234);
    environment->SetSunShadows(true);
    environment->SetLightningIntensity(2.0f);
    // The states seen in this test are 0 for off, 2 for waiting, 3 for a flash and 1 for the step
    // after a flash, which leads back to 2 on the next update.
    EXPECT_EQ(environment->GetLightningState(), 2);
    environment->Update(0.01f); // the timer (0) has run out: a flash
    EXPECT_EQ(environment->GetLightningState(), 3);
    // Kept so that the flash can be outlasted later: 0.01 s of it will have passed by then, so an
    // update of this full length must end it.
    const float flash = environment->GetLightningTimer();
    EXPECT_GE(flash, 0.5f);
    EXPECT_LE(flash, 1.0f);
    ASSERT_TRUE(rasterizer->GetLightManager()->SetShadowQuality(1));
    environment->Update(0.01f);
    EXPECT_TRUE(environment->GetLightningLight()->IsOn());
    EXPECT_FALSE(environment->GetSun()->GetCastShadows()) << "no sun shadows during a flash at quality 1";
    // The brightness during a flash lies between 0 and the intensity that was set, here 2.
    EXPECT_GE(environment->GetLightningFlash(), 0.0f);
    EXPECT_LE(environment->GetLightningFlash(), 2.0f);
    environment->Update(flash);
    EXPECT_EQ(environment->GetLightningState(), 1);
    // The sun gets its shadows back as the flash ends, because SetSunShadows(true) is still in
    // force; the flash only holds them off for its own duration.
    EXPECT_TRUE(environment->GetSun()->GetCastShadows());
    EXPECT_FALSE(environment->GetLightningLight()->IsOn());
    environment->Update(0.01f);
    EXPECT_EQ(environment->GetLightningState(), 2);
    EXPECT_GE(environment->GetLightningTimer(), 2.5f);
    EXPECT_LE(environment->GetLightningTimer(), 5.0f);

    environment->SetLightningIntensity(0.0f);
    EXPECT_EQ(environment->GetLightningState(), 0);
    // A flash can be triggered by hand while the cycle is off. When it ends, the state returns to
    // 0 instead of starting a new wait, as the intensity is still 0.
    environment->TriggerLightning();
    EXPECT_EQ(environment->GetLightningState(), 3);
    EXPECT_GE(environment->GetLightningTimer(), 0.5f);
    environment->Update(1.5f);
    EXPECT_EQ(environment->GetLightningState(), 0) << "without an intensity the cycle stops";
}

TEST_F(EnvironmentManagerTest, ASkyThatCannotBeLoadedFallsBackToTheEngineCube)
{
    // Skies are compared by texture name, because a handle doesn't show which file is behind it.
    // An empty string means that the handle has no texture.
    auto skyName = [&] {
        const CTexture* sky = textures->GetResource(environment->GetSkyCubeMap());
        return sky ? sky->GetName() : std::string();
    };
    EXPECT_EQ(skyName(), CEnvironmentManager::kEnvCubeMap);
    // A failed load returns false and leaves the engine's cube as the sky, so there is a texture
    // to draw at all times in this test.
    EXPECT_FALSE(environment->SetEnvCubeMap("Textures/Nowhere.tex"));
    EXPECT_EQ(skyName(), CEnvironmentManager::kEnvCubeMap);
    EXPECT_NE(environment->GetEnvCubeMap(), -1);
    EXPECT_NE(environment->GetAmbientCubeMap(), -1);
    EXPECT_TRUE(environment->SetEnvCubeMap("Textures/Engine/SkyNight.tex"));
    EXPECT_EQ(skyName(), "Textures/Engine/SkyNight.tex");
    environment->ResetEnvCubeMap();
    EXPECT_EQ(skyName(), CEnvironmentManager::kEnvCubeMap);
}

// Every triangle faces away from the centre: with the engine's left-handed
// matrices it winds counter-clockwise seen from inside and survives the
// culling of clockwise triangles.
TEST(SkyBoxCube, EveryTriangleIsSeenFromInside)
{
    // Eight corners of six floats each: a position, then a vector that the last loop requires to
    // have unit length.
    float vertices[8 * 6];
    std::uint16_t indices[CSkyBox::kIndexCount];
    CSkyBox::BuildCube(vertices, indices);
    int covered[6] = {};
    for (std::uint32_t t = 0; t < CSkyBox::kIndexCount; t += 3) {
        const float* a = vertices + indices[t] * 6;
        const float* b = vertices + indices[t + 1] * 6;
        const float* c = vertices + indices[t + 2] * 6;
        const CVector3 ab(b[0] - a[0], b[1] - a[1], b[2] - a[2]), ac(c[0] - a[0], c[1] - a[1], c[2] - a[2]);
        const CVector3 n(ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x);
        const CVector3 centre((a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3);
        // The cube is centred on the origin, so the vector to a triangle's centre points outwards.
        // A positive dot product means that the normal from the winding order does too.
        EXPECT_GT(n.x * centre.x + n.y * centre.y + n.z * centre.z, 0.0f) << "triangle " << t / 3;
        // A face's normal has one component that isn't zero, which gives its axis; the sign picks
        // the slot. A normal of (0, -4, 0) has axis 1 and is counted in covered[3].
        const int axis = std::fabs(n.x) > 0 ? 0 : std::fabs(n.y) > 0 ? 1 : 2;
        ++covered[axis * 2 + ((axis == 0 ? n.x : axis == 1 ? n.y : n.z) > 0 ? 0 : 1)];
    }
    // Two triangles on each of the six sides: a missing or doubled side would show here even if
    // each triangle were wound correctly.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(covered[face], 2) << face;
    for (int v = 0; v < 8; ++v)
        EXPECT_NEAR(vertices[v * 6 + 3] * vertices[v * 6 + 3] + vertices[v * 6 + 4] * vertices[v * 6 + 4] +
                        vertices[v * 6 + 5] * vertices[v * 6 + 5],
                    1.0f, 1e-6f);
}

TEST_F(EnvironmentManagerTest, GradingsAndTheFogOfWarHoldTheirTextures)
{
    // A grading number that isn't known is refused and must leave the stack empty, since the next
    // add is expected to bring it to exactly one entry.
    EXPECT_FALSE(environment->AddColorGrading(7));
    EXPECT_TRUE(environment->AddColorGrading(COLOR_GRADING_DMG));
    EXPECT_EQ(environment->GetColorGradingLUT()->GetStack().size(), 1u);
    environment->RemoveColorGrading(COLOR_GRADING_DMG);
    EXPECT_TRUE(environment->GetColorGradingLUT()->GetStack().empty());

    const std::int32_t grid = Target("FOG_OF_WAR_TEXTURE_0_0", 8, 8);
    environment->SetFogOfWarTexture(grid, CVector2(-4, -4), CVector2(4, 4), CVector2(0.75f, 0.5f));
    EXPECT_EQ(environment->GetFogOfWarTexture(), grid);
    EXPECT_EQ(environment->fogOfWarFraction.y, 0.5f);
    // The same handle is set a second time and then cleared once. If the manager gave back more
    // references than it took, the texture would be gone at the last check.
    environment->SetFogOfWarTexture(grid, CVector2(-4, -4), CVector2(4, 4), CVector2(1, 1));
    environment->ClearFogOfWarTexture();
    EXPECT_EQ(environment->GetFogOfWarTexture(), -1);
    EXPECT_NE(textures->GetResource(grid), nullptr) << "the test's own reference remains";
}

// The particles' UPDATE_POS step reads the environment's wind through the
// device's particle manager: a change of wind moves the particles at once.
TEST_F(EnvironmentManagerTest, ParticlesDriftWithTheEnvironmentsCurrentWind)
{
    CParticleSystemManager* particles = rasterizer->GetParticleSystemManager();
    ASSERT_NE(particles, nullptr);
    DefinitionBlock::CDefNodeRef block;
    const std::string text = "*NAME UPDATE_POS *PARAMS { *WIND_SCALE 2 }";
    block.LoadDefFromMemory("wind.ps", text.data(), text.size(), -1);
    // The manager builds the modifier from the definition text, and the caller owns it, hence the
    // unique_ptr.
    std::unique_ptr<IParticleModifier> step(particles->ReadParticleModifier(block));
    ASSERT_NE(step, nullptr);
    struct SCase {
        float x, z, intensity;
        CVector3 drift; // wind velocity: direction x intensity x scale
    };
    const SCase cases[] = {
        {1.0f, 0.0f, 0.5f, {1.0f, 0.0f, 0.0f}},
        {0.0f, -3.0f, 2.0f, {0.0f, 0.0f, -4.0f}}, // the direction is made unit length
        {1.0f, 1.0f, 0.0f, {0.0f, 0.0f, 0.0f}},   // a still day
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.z);
        environment->SetWindDirection(c.x, c.z);
        environment->SetWindIntensity(c.intensity);
        SParticle particle = GetDefaultParticle();
        // With no velocity of its own and a start at the origin, whatever moves the particle comes
        // from the wind.
        particle.velocity = CVector3();
        particle.position = CVector3();
        // One particle is moved over half a second. In the second case (0, -3) becomes (0, -1),
        // times intensity 2 and scale 2 gives -4 along z, so the particle ends at z = -2. The wind
        // has no vertical part, so y stays exactly 0.
        step->Apply(CTransform::IDENTITY, &particle, 1, 0.5f);
        EXPECT_NEAR(particle.windVelocity.x, c.drift.x, 1e-5f);
        EXPECT_NEAR(particle.windVelocity.z, c.drift.z, 1e-5f);
        EXPECT_NEAR(particle.position.x, c.drift.x * 0.5f, 1e-5f);
        EXPECT_NEAR(particle.position.z, c.drift.z * 0.5f, 1e-5f);
        EXPECT_EQ(particle.position.y, 0.0f);
    }
}

} // namespace
