// The concrete wrappers over real nodes of the recording device: the light
// record and the kinds' own values, spot aiming and its fall-off clamp, the
// decal's flush order, the ray's end node, the camera's field of view and
// reference, the model forwards, and what every wrapper does while unbound.

#include "engine/pipeline/lights/DirectionalLight.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/lights/PointLight.h"
#include "engine/pipeline/lights/SpotLight.h"
#include "engine/resources/Model.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "engine/scene/nodes/EngineCameraWrapper.h"
#include "engine/scene/nodes/EngineLightWrapper.h"
#include "tests/engine/scene/models/ModelInstanceTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace Engine;

namespace {

// Single precision, so the cone limits computed from it have the same type as the stored angles.
constexpr float kPi = std::numbers::pi_v<float>;

// Checks each channel by itself with a tolerance of 1e-5, so a blended value need not be
// bit-exact. The checks are not fatal: all four channels are reported, each with the step named by
// the text.
void ExpectColor(const CColor& actual, const CColor& expected, const char* what)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

// The tolerance is ten times wider than for colours, because many of the vectors passed here come
// out of a quaternion rotation or a normalisation and carry rounding from both.
void ExpectVector(const CVector3& actual, const CVector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Gives each test a small pack with one model, one ray and one decal, and helpers that hand out
// owned wrappers over them. Nodes got from a wrapper through GetNode are borrowed and must not be
// used after that wrapper is gone.
class ConcreteWrappersTest : public ModelInstanceTest::ModelInstanceFixture {
protected:
    void SetUp() override
    {
        // Has to come first: the pack, the managers and the rasterizer used below belong to the
        // base fixture.
        ModelInstanceFixture::SetUp();
        // The tests rely on this figure having the bones "spine" and "head" and a material "skin".
        // An empty result stops the set-up here instead of packing a model with no bytes.
        const ModelTest::Bytes figure = Compile(ModelInstanceTest::kFigure);
        ASSERT_FALSE(figure.empty());
        // The paths must match the ones in the Make helpers below. The flat ray has both noise
        // scales at zero, and the decal definition holds nothing but a comment line.
        WritePack({{"Models/Figure.mdl", std::string(figure.begin(), figure.end())},
                   {"Rays/Flat.def", "*RAYS { { *SUBS_PER_METER 1 *WIDTH 0.5 *NOISE_SCALE_X 0 *NOISE_SCALE_Y 0 } }"},
                   {"Decals/Plain.def", "// no map at all\n"}});
        lights = rasterizer->GetLightManager();
        ASSERT_NE(lights, nullptr);
    }

    // The definition handle is held only while the wrapper is being created. Every test therefore
    // works with a ray whose creating handle has already been given back.
    std::unique_ptr<CEngineRayWrapper> MakeRay()
    {
        const std::int32_t handle = rays->Acquire("Rays/Flat.def");
        std::unique_ptr<CEngineRayWrapper> ray(rays->CreateRayWrapper(handle, 0));
        // Must follow the creation, which still needs a live handle.
        rays->Release(handle);
        return ray;
    }
    // Same pattern as MakeRay: acquire, create, release, so the tests never have a handle to clean
    // up.
    std::unique_ptr<CEngineDecalWrapper> MakeDecal()
    {
        const std::int32_t handle = decals->Acquire("Decals/Plain.def");
        std::unique_ptr<CEngineDecalWrapper> decal(decals->CreateDecalWrapper(handle, 0, 4));
        decals->Release(handle);
        return decal;
    }
    // Goes by name, so there is no handle to acquire or release. Each call gives a separate
    // wrapper, which lets one test use two figures as parent and child.
    std::unique_ptr<CEngineModelWrapper> MakeFigure()
    {
        return std::unique_ptr<CEngineModelWrapper>(models->CreateModelWrapperByName("Models/Figure.mdl", 0));
    }

    // Borrowed from the rasterizer and fetched again for each test; never deleted here.
    CLightManager* lights = nullptr;
};

// Walks one light record through its cycle: buffered, blended, flushed, clean. Colour and
// intensity share a single dirty state, so one flush settles both.
TEST_F(ConcreteWrappersTest, LightColourMovesBothTintsAndTheIntensityBlendsWithThem)
{
    std::unique_ptr<CEnginePointLightWrapper> light(lights->CreatePointLight(0, 0));
    ASSERT_NE(light, nullptr);
    CLight* node = light->GetNode();
    const CColor red{1.0f, 0.0f, 0.0f, 1.0f};
    light->SetColor(red);
    light->SetMultiplier(3.0f);
    EXPECT_TRUE(light->IsLightDirty());
    ExpectColor(node->GetDiffuseTint(), {1.0f, 1.0f, 1.0f, 1.0f}, "nothing reaches the light before a flush");

    // The second argument is the blend factor. Green and blue go from 1 towards 0 and stand at
    // 0.5; the intensity goes from 1 towards 3 and stands at 2.
    light->Interpolate(0.0f, 0.5f);
    ExpectColor(node->GetDiffuseTint(), {1.0f, 0.5f, 0.5f, 1.0f}, "diffuse half way");
    ExpectColor(node->GetSpecularTint(), {1.0f, 0.5f, 0.5f, 1.0f}, "specular at the same alpha");
    EXPECT_NEAR(node->GetIntensity(), 2.0f, 1e-5f);
    EXPECT_TRUE(light->IsLightDirty()) << "interpolating keeps the values pending";

    light->Flush();
    ExpectColor(node->GetDiffuseTint(), red, "diffuse after the flush");
    ExpectColor(node->GetSpecularTint(), red, "specular after the flush");
    EXPECT_FLOAT_EQ(node->GetIntensity(), 3.0f);
    EXPECT_FALSE(light->IsLightDirty());
    // Had the blend run again from white, a factor of 0.25 would have left green and blue at 0.75.
    // Red staying put shows that a clean record is skipped.
    light->Interpolate(0.0f, 0.25f);
    ExpectColor(node->GetDiffuseTint(), red, "a clean record is not blended again");

    // One tint alone moves only that tint.
    light->SetSpecularTintImmediate({0.0f, 0.0f, 1.0f, 1.0f});
    ExpectColor(node->GetDiffuseTint(), red, "diffuse untouched");
    ExpectColor(node->GetSpecularTint(), {0.0f, 0.0f, 1.0f, 1.0f}, "specular at once");
    // The specular tint is already blue, so comparing that one alone would find no change. The
    // record must look at both tints to notice that the diffuse one is still red.
    light->SetColor({0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_TRUE(light->IsLightDirty()) << "the diffuse tint still differs";
}

TEST_F(ConcreteWrappersTest, RangesStartFromTheLightAndBlendIntoIt)
{
    std::unique_ptr<CEnginePointLightWrapper> point(lights->CreatePointLight(0, 0));
    std::unique_ptr<CEngineSpotLightWrapper> spot(lights->CreateSpotLight(0, 0));
    ASSERT_TRUE(point && spot);
    // A new wrapper reads its pending values from the node, so a first flush cannot overwrite the
    // light with unrelated defaults.
    EXPECT_FLOAT_EQ(point->GetPendingRange(), point->GetNode()->GetRadius());
    EXPECT_FLOAT_EQ(spot->GetPendingFallOff(), static_cast<CSpotLight*>(spot->GetNode())->GetFallOff());

    // Brings node and wrapper to the same known range of 2, which is the starting point of the
    // blend below.
    point->GetNode()->SetRadius(2.0f);
    point->SetRangeImmediate(2.0f);
    // Near 2 a float moves in steps of about 2.4e-7, so this value really differs from 2. Only a
    // comparison with a tolerance can leave the range clean.
    point->SetRange(2.0f + 1e-6f);
    EXPECT_FALSE(point->IsRangeDirty()) << "within the tolerance";
    // Feeds the same pending range as SetRange: half way from 2 to 6 is 4, and the flush brings
    // the full 6.
    point->SetRangeAlt(6.0f);
    point->Interpolate(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(point->GetNode()->GetRadius(), 4.0f);
    point->Flush();
    EXPECT_FLOAT_EQ(point->GetNode()->GetRadius(), 6.0f);
    EXPECT_FALSE(point->IsRangeDirty());
}

// Aiming sets two things at once, the rotation that turns +Z to the target and the range, which
// becomes the distance to it. Both the buffered and the immediate setter have to do so.
TEST_F(ConcreteWrappersTest, SpotLightsAimAtTargetsAndKeepTheirAimForATargetOnThemselves)
{
    struct SCase {
        const char* name;
        CVector3 position;
        CVector3 target;
        bool immediate;
    };
    // The expected ranges are 10 and 5 units. Straight down is parallel to the Y axis, where a
    // look rotation built on a Y up vector finds no unique sideways axis.
    const SCase cases[] = {
        {"ten units along +X", {0.0f, 2.0f, 0.0f}, {10.0f, 2.0f, 0.0f}, false},
        {"ten units along +X at once", {0.0f, 2.0f, 0.0f}, {10.0f, 2.0f, 0.0f}, true},
        {"straight down", {1.0f, 5.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, false},
        {"straight down at once", {1.0f, 5.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CEngineSpotLightWrapper> spot(lights->CreateSpotLight(0, 0));
        ASSERT_NE(spot, nullptr);
        // Must come before the target, since direction and range are measured from the position
        // the wrapper holds at that moment.
        spot->SetPositionImmediate(c.position);
        if (c.immediate)
            spot->SetTargetImmediate(c.target);
        else {
            // The buffered aim reaches the node only with the flush; the immediate branch above
            // has to manage without one.
            spot->SetTarget(c.target);
            spot->Flush();
        }
        CLight* node = spot->GetNode();
        const CVector3 toTarget = c.target - c.position;
        EXPECT_NEAR(node->GetRadius(), toTarget.Length(), 1e-4f);
        ExpectVector(node->GetLocalRotation().Rotate(CVector3(0.0f, 0.0f, 1.0f)), toTarget.GetNormalized(),
                     "+Z turned to the target");
    }

    // A target on the pending position (a scene file's defaults do this):
    // no NaN rotation and no zero range.
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "at once" : "buffered");
        std::unique_ptr<CEngineSpotLightWrapper> spot(lights->CreateSpotLight(0, 0));
        ASSERT_NE(spot, nullptr);
        spot->SetRangeImmediate(7.0f);
        // Taken before the aim, so the check below can tell an untouched rotation from one that
        // was merely replaced by something finite.
        const CQuaternion before = spot->GetPendingTransform().rotation;
        if (immediate)
            spot->SetTargetImmediate(CVector3(0.0f, 0.0f, 5e-6f));
        else
            spot->SetTarget(CVector3(0.0f, 0.0f, 5e-6f));
        // The offset of 5e-6 is tiny but not exactly zero, so comparing with zero would let it
        // through. Range and rotation must both keep their values, and neither may be marked
        // dirty.
        EXPECT_FLOAT_EQ(spot->GetPendingRange(), 7.0f);
        EXPECT_FALSE(spot->IsRangeDirty());
        EXPECT_FALSE(spot->IsTransformDirty());
        EXPECT_TRUE(spot->GetPendingTransform().rotation.ApproxEqual(before, 1e-6f));
        // Also flushes after the ignored target, to show that no half-made aim was left waiting.
        spot->Flush();
        const CQuaternion& rotation = spot->GetNode()->GetLocalRotation();
        EXPECT_TRUE(std::isfinite(rotation.x) && std::isfinite(rotation.w));
        EXPECT_FLOAT_EQ(spot->GetNode()->GetRadius(), 7.0f);
    }
}

// The usable angles run from 0.05 pi (about 0.157) to 0.5 pi (about 1.571). So 3 is stored as
// 1.571, 0.01 as 0.157, while 1 and the upper limit itself pass unchanged.
TEST_F(ConcreteWrappersTest, SpotFallOffIsClampedToAUsableCone)
{
    struct SCase {
        float angle;
        float stored;
    };
    const SCase cases[] = {{3.0f, 0.5f * kPi}, {0.01f, 0.05f * kPi}, {1.0f, 1.0f}, {0.5f * kPi, 0.5f * kPi}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.angle);
        std::unique_ptr<CEngineSpotLightWrapper> spot(lights->CreateSpotLight(0, 0));
        ASSERT_NE(spot, nullptr);
        auto* node = static_cast<CSpotLight*>(spot->GetNode());
        spot->SetFallOffImmediate(c.angle);
        EXPECT_NEAR(node->GetFallOff(), c.stored, 1e-5f) << "at once";
        // Moves the node to a value that none of the cases stores. Without it the node would still
        // hold the clamped angle from above, and the flushed check would pass even if SetFallOff
        // did nothing.
        spot->SetFallOffImmediate(0.6f);
        spot->SetFallOff(c.angle);
        spot->Flush();
        EXPECT_NEAR(node->GetFallOff(), c.stored, 1e-5f) << "flushed";
    }
}

TEST_F(ConcreteWrappersTest, EveryKindOfLightCastsShadowsThroughTheBase)
{
    // Held and destroyed through the base type, which therefore needs a virtual destructor. The
    // order must match the type array below, because both are read with the same index.
    std::unique_ptr<CEngineLightWrapper> made[] = {std::unique_ptr<CEngineLightWrapper>(lights->CreatePointLight(0, 0)),
                                                   std::unique_ptr<CEngineLightWrapper>(lights->CreateSpotLight(0, 0)),
                                                   std::unique_ptr<CEngineLightWrapper>(lights->CreateDirectionalLight(0, 0))};
    const std::int32_t types[] = {LIGHT_POINT, LIGHT_SPOT, LIGHT_DIRECTIONAL};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(made[i], nullptr);
        EXPECT_EQ(made[i]->GetType(), types[i]);
        made[i]->SetCastShadows(true);
        EXPECT_TRUE(made[i]->GetNode()->GetCastShadows()) << i;
        // Switching off again shows that the setter passes its argument on and does not merely
        // turn shadows on.
        made[i]->SetCastShadows(false);
        EXPECT_FALSE(made[i]->GetNode()->GetCastShadows()) << i;
    }
}

TEST_F(ConcreteWrappersTest, DirectionalLightsTurnAlongTheirDirectionAndIgnoreAZeroOne)
{
    std::unique_ptr<CEngineDirectionalLightWrapper> sun(lights->CreateDirectionalLight(0, 0));
    ASSERT_NE(sun, nullptr);
    CLight* node = sun->GetNode();
    // Normalised, because it is compared with a rotated unit vector: about (0.707, -0.707, 0).
    const CVector3 down = CVector3(1.0f, -1.0f, 0.0f).GetNormalized();
    sun->SetDirection(down);
    EXPECT_TRUE(sun->IsDirectionDirty());
    sun->Flush();
    ExpectVector(node->GetLocalRotation().Rotate(CVector3(0.0f, 0.0f, 1.0f)), down, "flushed");
    EXPECT_FALSE(sun->IsDirectionDirty());

    // A zero vector has no direction to turn to. Both setters must drop it, leaving neither a
    // pending change nor a different rotation on the node.
    const CQuaternion before = node->GetLocalRotation();
    sun->SetDirection(CVector3(0.0f, 0.0f, 0.0f));
    sun->SetDirectionImmediate(CVector3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(sun->IsDirectionDirty());
    EXPECT_TRUE(node->GetLocalRotation().ApproxEqual(before, 1e-6f));

    // Exactly opposite to +Z, the one direction for which the shortest turn has no unique axis.
    // The result still has to be a proper half turn.
    sun->SetDirectionImmediate(CVector3(0.0f, 0.0f, -1.0f));
    ExpectVector(node->GetLocalRotation().Rotate(CVector3(0.0f, 0.0f, 1.0f)), {0.0f, 0.0f, -1.0f}, "at once");
    EXPECT_FALSE(sun->IsDirectionDirty());
}

// Covers two ways of being unbound: a wrapper whose node was detached, and wrappers constructed
// from the rasterizer alone. Setters must leave no pending state, and queries must give their
// neutral answer.
TEST_F(ConcreteWrappersTest, UnboundWrappersDoNothingAndAnswerNeutrally)
{
    std::unique_ptr<CEngineSpotLightWrapper> spot(lights->CreateSpotLight(0, 0));
    ASSERT_NE(spot, nullptr);
    spot->Detach();
    spot->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    spot->SetMultiplier(4.0f);
    spot->SetRange(9.0f);
    spot->SetFallOff(1.0f);
    spot->SetTarget(CVector3(5.0f, 0.0f, 0.0f));
    spot->SetTargetImmediate(CVector3(5.0f, 0.0f, 0.0f));
    spot->SetCastShadows(true);
    EXPECT_FALSE(spot->IsLightDirty());
    EXPECT_FALSE(spot->IsRangeDirty());
    EXPECT_FALSE(spot->IsFallOffDirty());
    EXPECT_EQ(spot->GetType(), -1);
    EXPECT_FALSE(spot->LoadProjectedTexture("Textures/None.tga"));
    // With no node to write to, both calls have to return without touching one.
    spot->Flush();
    spot->Interpolate(0.1f, 0.5f);

    CEnginePointLightWrapper point(rasterizer);
    point.SetRangeImmediate(3.0f);
    point.SetMultiplierImmediate(2.0f);
    EXPECT_EQ(point.GetType(), -1);

    CEngineModelWrapper model(rasterizer);
    EXPECT_EQ(model.FindBone("hips"), -1);
    EXPECT_EQ(model.GetModelHandle(), -1);
    EXPECT_FALSE(model.IsBusy());
    EXPECT_FALSE(model.SetMaterialColorByName("skin", {1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_FALSE(model.DetachChild(&model));
    EXPECT_TRUE(model.GetBoneTransform(0).ApproxEqual(CTransform(), 1e-6f));
    EXPECT_EQ(model.GetAnimableModelInstance(), nullptr);

    CEngineCameraWrapper camera(rasterizer);
    camera.SetFov(1.0f);
    EXPECT_FALSE(camera.IsFovDirty());
    // Zero marks the missing camera; a bound camera answers with a ratio above zero.
    EXPECT_EQ(camera.GetAspectRatio(), 0.0f);
    EXPECT_EQ(camera.ClassifySphere(CSphere()), 0);
    camera.Apply();

    CEngineDecalWrapper decal(rasterizer);
    decal.SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FALSE(decal.IsRecordDirty());
    CEngineRayWrapper ray(rasterizer);
    ray.SetEndPosition(CVector3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(ray.IsEndDirty());
    // Neither side has a node here, neither the ray nor the model it should attach to.
    ray.AttachEndToNamedBone(&model, "hips");
}

TEST_F(ConcreteWrappersTest, ADecalFlushesItsOwnColourBeforeTheDrawableOne)
{
    std::unique_ptr<CEngineDecalWrapper> decal = MakeDecal();
    ASSERT_NE(decal, nullptr);
    CDecal* node = decal->GetNode();
    const CColor red{1.0f, 0.0f, 0.0f, 1.0f};
    const CColor blue{0.0f, 0.0f, 1.0f, 1.0f};

    // Both setters end in the same colour of the node, so the flush order decides which one shows.
    // Blue remains because the record's red is written first.
    decal->SetColor(red);
    decal->SetInstanceColor(blue);
    decal->Flush();
    ExpectColor(node->GetInstanceColor(), blue, "the drawable layer's colour lands last");

    decal->SetColor({0.0f, 1.0f, 0.0f, 1.0f});
    // The blend starts from the record's own last value, red, and gives (0.5, 0.5, 0). Starting
    // from the blue that the node shows would have given (0, 0.5, 0.5).
    decal->Interpolate(0.0f, 0.5f);
    ExpectColor(node->GetInstanceColor(), {0.5f, 0.5f, 0.0f, 1.0f}, "the record blends from its own previous");
    // The drawable layer's blue was settled by the first flush and does not come back, so the
    // green stays visible.
    decal->Flush();
    ExpectColor(node->GetInstanceColor(), {0.0f, 1.0f, 0.0f, 1.0f}, "the record alone");

    decal->SetFadeImmediate(0.25f);
    EXPECT_FLOAT_EQ(node->GetFadeAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(decal->GetPendingFade(), 0.25f);
    decal->SetColorImmediate(red);
    ExpectColor(node->GetInstanceColor(), red, "at once");
    EXPECT_FALSE(decal->IsRecordDirty());
}

TEST_F(ConcreteWrappersTest, RayEndsFollowTheirBufferAndFallBackToBoneZero)
{
    std::unique_ptr<CEngineRayWrapper> ray = MakeRay();
    std::unique_ptr<CEngineModelWrapper> figure = MakeFigure();
    ASSERT_TRUE(ray && figure);
    // The far end is a node of its own, borrowed from the ray, with its own parent and bone index.
    CEngineNode* end = ray->GetNode()->GetEndNode();
    ASSERT_NE(end, nullptr);

    // Sets the end at once and so fixes the start of the blend, while SetEndPosition is buffered.
    // Half way from 2 to 4 is 3; if both were buffered from the origin it would be 2.
    ray->SetEndPoint(CVector3(0.0f, 0.0f, 2.0f));
    ray->SetEndPosition(CVector3(0.0f, 0.0f, 4.0f));
    ray->Interpolate(0.0f, 0.5f);
    ExpectVector(end->GetLocalPosition(), {0.0f, 0.0f, 3.0f}, "half way");
    ray->Flush();
    ExpectVector(end->GetLocalPosition(), {0.0f, 0.0f, 4.0f}, "flushed");
    EXPECT_FALSE(ray->IsEndDirty());

    struct SCase {
        const char* bone;
        std::int32_t index;
    };
    const SCase cases[] = {{"spine", figure->FindBone("spine")}, {"no such bone", 0}};
    // The spine must not be bone 0, or a failed lookup that falls back to 0 would look the same as
    // a successful one.
    ASSERT_GT(figure->FindBone("spine"), 0);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.bone);
        ray->AttachEndToNamedBone(figure.get(), c.bone);
        EXPECT_EQ(end->GetParent(), figure->GetNode());
        EXPECT_EQ(end->GetBoneIndex(), c.index);
        // Leaves the end without a parent for the next case, and for the negative index after the
        // loop, where a null parent proves that nothing was attached.
        ray->DetachEnd();
        EXPECT_EQ(end->GetParent(), nullptr);
    }
    ray->AttachEndToBone(figure.get(), -1);
    EXPECT_EQ(end->GetParent(), nullptr) << "a negative index attaches nothing";
}

TEST_F(ConcreteWrappersTest, CameraWrappersHoldTheOnlyReferenceAndBufferTheFieldOfView)
{
    CEngineCameraWrapper* made = CreateCameraWrapper(rasterizer);
    ASSERT_NE(made, nullptr);
    std::unique_ptr<CEngineCameraWrapper> camera(made);
    CCamera* node = camera->GetNode();
    // The wrapper is the sole owner; a second reference left over from the creation would keep the
    // camera alive after the wrapper is gone.
    EXPECT_EQ(node->GetRefCount(), 1);
    EXPECT_FLOAT_EQ(camera->GetPendingFov(), node->GetFieldOfView());

    camera->SetFovImmediate(0.5f);
    EXPECT_FLOAT_EQ(node->GetFieldOfView(), 0.5f);
    // Sets the value the camera already has. Ranges would stay clean here, but the field of view
    // is marked dirty by every set on a bound camera.
    camera->SetFov(0.5f);
    EXPECT_TRUE(camera->IsFovDirty()) << "the field of view is not compared";
    camera->SetFov(1.0f);
    // Half way from 0.5 to 1 is 0.75.
    camera->Interpolate(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(node->GetFieldOfView(), 0.75f);
    camera->Flush();
    EXPECT_FLOAT_EQ(node->GetFieldOfView(), 1.0f);

    camera->SetFarPlane(50.0f);
    camera->SetPositionImmediate(CVector3(0.0f, 0.0f, 0.0f));
    // Without rotation the camera looks along +Z, so the sphere at z = 10 is ahead and well within
    // the far plane of 50, while the one at z = -10 is behind.
    camera->SetRotationImmediate(CQuaternion::IDENTITY);
    camera->Interpolate(0.0f, 1.0f);
    EXPECT_EQ(camera->ClassifySphere(CSphere(CVector3(0.0f, 0.0f, 10.0f), 0.5f)), 0) << "ahead, inside";
    EXPECT_EQ(camera->ClassifySphere(CSphere(CVector3(0.0f, 0.0f, -10.0f), 0.5f)), 128) << "behind";
    EXPECT_GT(camera->GetAspectRatio(), 0.0f);
}

TEST_F(ConcreteWrappersTest, ModelForwardsReachTheInstance)
{
    std::unique_ptr<CEngineModelWrapper> figure = MakeFigure();
    std::unique_ptr<CEngineModelWrapper> prop = MakeFigure();
    ASSERT_TRUE(figure && prop);
    CModelInstance* node = figure->GetNode();
    EXPECT_EQ(figure->GetAnimableModelInstance(), node);
    EXPECT_EQ(figure->GetModelHandle(), node->GetModelHandle());

    // The node stores the opposite of the argument: false sets the bit and true clears it. The
    // mask keeps the other flags out of the comparison.
    figure->SetCastShadows(false);
    EXPECT_EQ(node->GetFlags() & 1u, 1u) << "bit 0: casts no shadows";
    figure->SetCastShadows(true);
    EXPECT_EQ(node->GetFlags() & 1u, 0u);
    figure->SetAggregatable(true);
    EXPECT_TRUE(node->IsAggregatable());

    EXPECT_FALSE(figure->SetMaterialColorByName("no such material", {1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(figure->SetMaterialColorByName("skin", {1.0f, 0.0f, 0.0f, 1.0f}));

    const std::int32_t head = figure->FindBone("head");
    // Bone 0 is a valid answer; only a negative index means that the name was not found.
    ASSERT_GE(head, 0);
    figure->AttachChildAtBone(head, prop.get());
    EXPECT_EQ(prop->GetNode()->GetParent(), node);
    EXPECT_EQ(prop->GetNode()->GetBoneIndex(), head);
    EXPECT_TRUE(figure->DetachChild(prop.get()));
    EXPECT_FALSE(figure->DetachChild(prop.get())) << "no longer a child";
    // The prop is still attached when the test ends. It is declared after the figure and therefore
    // destroyed first, so the child goes before its parent.
    figure->AttachToBone("head", prop.get());
    EXPECT_EQ(prop->GetNode()->GetBoneIndex(), head);
}

} // namespace
