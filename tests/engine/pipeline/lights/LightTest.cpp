// The light base: start values, flicker, the shadow switch, the caster list
// and box, the visible mark, aiming, and the counted render elements.

#include "tests/engine/pipeline/lights/LightTestUtil.h"

#include "engine/pipeline/lights/LightRenderElem.h"
#include "tests/engine/pipeline/RenderListTestUtil.h"

#include <vector>

namespace {

using namespace LightTest;
using Engine::SDirectShadowElem;
using Engine::SLightRenderElem;
using SceneTest::CBoxDrawable;
using SceneTest::Place;

// Runs the behaviour that lights share whatever their type, on lights the fixture makes through
// the manager and releases in its teardown. Settings go in through the setters, an update, a mark
// or a caster call follows, and the getters, the manager's lists and the reference counts show the
// result. Where a test asks whether the world transform is still valid, it first has that
// transform computed, because otherwise the answer would say nothing about the setter. The render
// elements and caster entries at the end are tested on their own, without the fixture, for their
// order and their counted ownership.
class LightTest : public CLightFixture {};

TEST_F(LightTest, ANewLightOfEachTypeStartsWhiteOnAndUnshadowed)
{
    for (std::int32_t type = 0; type < 3; ++type) {
        // Quality 2 differs from the helper's default of 0, so the getter has to return the value
        // passed in.
        CLight* light = Make(type, 2);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->GetType(), type);
        EXPECT_EQ(light->GetLowestLightQuality(), 2);
        for (const CColor& c : {light->GetColor(), light->GetDiffuseTint(), light->GetSpecularTint()})
            EXPECT_TRUE(Same(c, CColor(1, 1, 1, 1))) << type;
        EXPECT_EQ(light->GetIntensity(), 1.0f);
        EXPECT_TRUE(light->IsOn());
        EXPECT_TRUE(light->IsBusy());
        EXPECT_EQ(light->GetProjectedTexture(), -1);
        EXPECT_EQ(light->GetProjectedStrength(), 1.0f);
        EXPECT_FALSE(light->GetCastShadows());
        EXPECT_EQ(light->GetLightMask(), 0xFFFFFFFFu);
        EXPECT_FALSE(light->IsFlickering());
        EXPECT_EQ(light->GetFlickerFactor(), 1.0f);
        EXPECT_GE(light->GetFlickerTime(), 0.0f);
        // Only the range of the starting time is fixed here, both ends included; its exact value
        // is not part of the contract.
        EXPECT_LE(light->GetFlickerTime(), 5.0f);
        EXPECT_TRUE(light->IsCasterBoxEmpty());
        EXPECT_EQ(light->GetLightManager(), Manager());
    }
}

TEST_F(LightTest, FlickerWrapsItsTimeAndClampsItsFactor)
{
    // The factor is the sample plus 0.9, clamped to 0..1: 0.2 gives 1.1 and is cut to 1, -0.5
    // gives 0.4, and -1 gives -0.1 and is raised to 0. The samples 0.1 and -0.9 sit exactly on the
    // two limits.
    struct SCase {
        float sample, factor;
    } cases[] = {{0.2f, 1.0f}, {0.1f, 1.0f}, {0.0f, 0.9f}, {-0.5f, 0.4f}, {-0.9f, 0.0f}, {-1.0f, 0.0f}};
    for (const SCase& c : cases)
        EXPECT_NEAR(CLight::FlickerFactorFromSample(c.sample), c.factor, 1e-6f) << c.sample;

    CLight* light = Point();
    light->SetFlicker(true);
    // A time set by hand must survive the next update, which adds to it: 1 + 12 = 13. A phase
    // drawn from the position at that point would not give the 3 expected below.
    light->SetFlickerTime(1.0f);
    light->Update(12.0f);
    EXPECT_NEAR(light->GetFlickerTime(), 3.0f, 1e-5f) << "13 wraps by 10";
    EXPECT_GE(light->GetFlickerFactor(), 0.0f);
    EXPECT_LE(light->GetFlickerFactor(), 1.0f);
    // Some time in [0, 10) gives a factor below 1: the noise really modulates.
    bool dimmed = false;
    // 200 steps of 0.05 cover 10 seconds, one whole wrap of the flicker time, so a dimmed moment
    // is found wherever in the cycle it lies. The loop stops at the first one.
    for (int i = 0; i < 200 && !dimmed; ++i) {
        light->Update(0.05f);
        dimmed = light->GetFlickerFactor() < 0.999f;
    }
    EXPECT_TRUE(dimmed);
    light->SetFlicker(false);
    // The factor is read after an update that follows the switch, and it must be exactly 1, not
    // the last dimmed value.
    light->Update(0.016f);
    EXPECT_EQ(light->GetFlickerFactor(), 1.0f);
}

// The phase comes from where the light stands, not from how many numbers the
// program drew before: a scene flickers the same way in every run, and
// torches side by side flicker apart.
TEST_F(LightTest, TheFlickerPhaseFollowsThePosition)
{
    // The first two places are equal and the third differs in x alone, so one coordinate has to be
    // enough to change the phase.
    const CVector3 places[] = {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, {-4.0f, 2.0f, 3.0f}};
    CLight* lights[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Draws 0, 7 and 14 numbers before the three lights. If the phase came from the global
        // generator, lights 0 and 1 would differ although they stand in the same place.
        for (int draw = 0; draw < 7 * i; ++draw)
            GetGlobalRandom().Next();
        lights[i] = Point();
        lights[i]->SetPosition(places[i]);
        lights[i]->SetFlicker(true);
        // An update of zero length fixes the phase without moving it on, so the time read next is
        // the phase itself. The position has to be set before this call.
        lights[i]->Update(0.0f);
        EXPECT_GE(lights[i]->GetFlickerTime(), 0.0f) << i;
        EXPECT_LT(lights[i]->GetFlickerTime(), 5.0f) << i;
    }
    EXPECT_EQ(lights[0]->GetFlickerTime(), lights[1]->GetFlickerTime());
    EXPECT_NE(lights[0]->GetFlickerTime(), lights[2]->GetFlickerTime());
    // Drawn once: later moves keep the phase running on.
    const float phase = lights[0]->GetFlickerTime();
    // This is the place that gave light 2 a different phase, so a second draw would show. The
    // phase is below 5, so adding 0.5 can't reach the wrap at 10.
    lights[0]->SetPosition(places[2]);
    lights[0]->Update(0.5f);
    EXPECT_NEAR(lights[0]->GetFlickerTime(), phase + 0.5f, 1e-5f);
}

TEST_F(LightTest, TheColourSetterAlsoSetsTheLightColourDownTheTree)
{
    CLight* parent = Point();
    CLight* child = Spot();
    parent->AttachChild(child, 0.0f, -1);
    const CColor red(1.0f, 0.0f, 0.0f, 0.5f);
    // With true the colour goes down to the children, and on each light both the light colour and
    // the instance colour change. The alpha of 0.5 makes the comparison cover the fourth component
    // too.
    parent->SetInstanceColor(red, true);
    EXPECT_TRUE(Same(parent->GetColor(), red));
    EXPECT_TRUE(Same(child->GetColor(), red));
    EXPECT_TRUE(Same(child->GetInstanceColor(), red));
    // With false the change stops at the parent, so the child keeps its red.
    parent->SetInstanceColor(CColor(0, 1, 0, 1), false);
    EXPECT_TRUE(Same(child->GetColor(), red));
}

TEST_F(LightTest, OnlyALightThatIsOnMarksItselfVisible)
{
    CLight* on = Point();
    CLight* off = Spot();
    off->SetOn(false);
    on->MarkVisible();
    off->MarkVisible();
    // The whole list is compared, so the light that is off must be absent and the other must
    // appear just once.
    EXPECT_EQ(Manager()->GetVisibleLights(), (std::vector<CLight*>{on}));
    EXPECT_EQ(off->GetFrameStamp(), rasterizer->GetFrameIndex()) << "the node's own mark still runs";
}

TEST_F(LightTest, TheShadowSwitchKeepsTheManagersListInStep)
{
    CLight* light = Point();
    EXPECT_TRUE(Manager()->GetShadowLights().empty());
    light->SetCastShadows(true);
    // Switching on twice must not enter the light twice; the list below holds it once.
    light->SetCastShadows(true);
    EXPECT_EQ(Manager()->GetShadowLights(), (std::vector<CLight*>{light}));
    light->SetCastShadows(false);
    EXPECT_TRUE(Manager()->GetShadowLights().empty());
}

TEST_F(LightTest, TheCasterBoxIsTheFirstBoxThenTheUnionAndClearsEmpty)
{
    CLight* light = Directional();
    CBoxDrawable a(rasterizer, 0), b(rasterizer, 0);
    // Place takes a centre and full edge lengths: edge 2 about the origin spans -1 to 1. The
    // second box spans 9.5 to 10.5, 4.5 to 5.5 and -3.5 to -2.5, so the union takes its lowest z
    // from b and its highest z from a.
    Place(a, {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    Place(b, {10.0f, 5.0f, -3.0f}, {1.0f, 1.0f, 1.0f});
    light->AddShadowCaster(&a);
    EXPECT_FALSE(light->IsCasterBoxEmpty());
    EXPECT_TRUE(Same(light->GetCasterBox().min, CVector3(-1, -1, -1)));
    EXPECT_TRUE(Same(light->GetCasterBox().max, CVector3(1, 1, 1)));
    light->AddShadowCaster(&b);
    EXPECT_TRUE(Same(light->GetCasterBox().min, CVector3(-1, -1, -3.5f)));
    EXPECT_TRUE(Same(light->GetCasterBox().max, CVector3(10.5f, 5.5f, 1)));
    EXPECT_EQ(a.GetRefCount(), 2) << "the list holds a counted reference";

    // Submitting reaches each caster once and leaves the list as it was, in the order the casters
    // were added.
    light->SubmitShadowCasters();
    EXPECT_EQ(a.shadowSubmits, 1);
    EXPECT_EQ(b.shadowSubmits, 1);
    EXPECT_EQ(light->GetShadowCaster(0), &a);
    EXPECT_EQ(light->GetShadowCaster(1), &b);

    // Clearing also gives the references back. The drawables live on the stack, so no list may
    // still hold them when the test ends.
    light->ClearShadowCasters();
    EXPECT_TRUE(light->IsCasterBoxEmpty());
    EXPECT_EQ(light->GetShadowCasterCount(), 0u);
    EXPECT_EQ(a.GetRefCount(), 1);
}

TEST_F(LightTest, AimingAtItsOwnPositionChangesNeitherRotationNorRange)
{
    for (std::int32_t type : {Engine::LIGHT_POINT, Engine::LIGHT_SPOT}) {
        CLight* light = Make(type);
        light->SetPosition({1.0f, 2.0f, 3.0f});
        light->SetRadius(7.0f);
        // Aiming sets the range as well as the rotation: the target is 3 away along x, which
        // replaces the 7 set before.
        light->AimAtDefaultUp({4.0f, 2.0f, 3.0f});
        const CQuaternion aimed = light->GetLocalRotation();
        EXPECT_FLOAT_EQ(light->GetRadius(), 3.0f);
        // Makes the world transform valid first, so that IsWorldValid below can reveal an
        // invalidation by the second aim.
        light->EnsureWorldTransform();

        // About a millionth from the light's own position: too short to give a direction, and as a
        // range it would shrink the light to nothing.
        light->AimAtDefaultUp({1.0f, 2.0f, 3.000001f});
        EXPECT_TRUE(Same(light->GetLocalRotation(), aimed)) << type;
        EXPECT_FLOAT_EQ(light->GetRadius(), 3.0f) << type;
        EXPECT_TRUE(light->IsWorldValid()) << "nothing changed, nothing invalidated";
        const CMatrix44& world = light->GetWorldMatrix();
        for (float v : world.m)
            EXPECT_TRUE(std::isfinite(v)) << type;
    }
}

TEST_F(LightTest, SetDirectionTurnsPlusZAndIgnoresAZeroVector)
{
    CLight* light = Directional();
    light->SetDirection({0.0f, -1.0f, 1.0f});
    // Column 2 is the light's +Z axis in world space. The input has length sqrt(2), so each part
    // comes out as 1 / sqrt(2). Reading the matrix also validates the transform for the check
    // further down.
    CVector3 z = light->GetWorldMatrix().GetColumn3(2);
    EXPECT_NEAR(z.x, 0.0f, 1e-5f);
    EXPECT_NEAR(z.y, -0.70710678f, 1e-5f);
    EXPECT_NEAR(z.z, 0.70710678f, 1e-5f);
    EXPECT_TRUE(light->IsWorldValid());
    // Twice as long but the same direction, so the rotation is equal.
    light->SetDirection({0.0f, -2.0f, 2.0f});
    EXPECT_TRUE(light->IsWorldValid()) << "the same rotation does not invalidate";
    const CQuaternion before = light->GetLocalRotation();
    light->SetDirection({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(Same(light->GetLocalRotation(), before));
}

TEST_F(LightTest, LightTypeNamesAreExactAndDefaultToPoint)
{
    // The comparison respects case and length. Anything unmatched, the empty string and null
    // included, falls back to the point type.
    struct SCase {
        const char* name;
        Engine::ELightType type;
    } cases[] = {{"POINT", Engine::LIGHT_POINT},  {"SPOT", Engine::LIGHT_SPOT},
                 {"DIRECTIONAL", Engine::LIGHT_DIRECTIONAL}, {"directional", Engine::LIGHT_POINT},
                 {"", Engine::LIGHT_POINT},       {"SPOTS", Engine::LIGHT_POINT},
                 {nullptr, Engine::LIGHT_POINT}};
    for (const SCase& c : cases)
        EXPECT_EQ(Engine::LightTypeFromName(c.name), c.type) << (c.name ? c.name : "null");
}

TEST(LightRenderElemTest, ElementsOrderByFlagsThenModelMeshAndPart)
{
    struct SCase {
        SLightRenderElem a, b;
        bool less;
    };
    // The fields run renderable, model, mesh, part, flags, dissolve. In the first four rows the
    // deciding field is smaller while those ranked below it are larger or equal. The fifth differs
    // only in dissolve, which takes no part in the order. The last needs an unsigned comparison:
    // as a signed number 0x80000000 would be negative and sort first.
    const SCase cases[] = {
        {{nullptr, 9, 9, 9, 1, 0.0f}, {nullptr, 0, 0, 0, 2, 0.0f}, true},
        {{nullptr, 1, 9, 9, 4, 0.0f}, {nullptr, 2, 0, 0, 4, 0.0f}, true},
        {{nullptr, 2, 1, 9, 4, 0.0f}, {nullptr, 2, 2, 0, 4, 0.0f}, true},
        {{nullptr, 2, 2, 1, 4, 0.0f}, {nullptr, 2, 2, 3, 4, 0.0f}, true},
        {{nullptr, 2, 2, 3, 4, 0.0f}, {nullptr, 2, 2, 3, 4, 0.7f}, false},
        {{nullptr, 0, 0, 0, 0x80000000u, 0.0f}, {nullptr, 0, 0, 0, 1, 0.0f}, false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(c.a < c.b, c.less) << c.a.flags << " " << c.a.modelHandle;
        if (c.less) {
            EXPECT_FALSE(c.b < c.a);
        }
    }
}

TEST(LightRenderElemTest, CopiesCountTheirRenderable)
{
    RenderListTest::CFakeRenderable first("first", nullptr), second("second", nullptr);
    {
        SLightRenderElem elem(&first, 1, 2, 3, 0x8, 0.5f);
        EXPECT_EQ(first.references, 1);
        SLightRenderElem copy(elem);
        EXPECT_EQ(first.references, 2);
        EXPECT_EQ(copy.part, 3u);
        EXPECT_EQ(copy.dissolveAmount, 0.5f);
        SLightRenderElem other(&second, 0, 0, 0, 0, 0.0f);
        other = elem;
        EXPECT_EQ(second.references, 0) << "assignment lets the old renderable go";
        EXPECT_EQ(first.references, 3);
        SLightRenderElem& self = other;
        other = self;
        EXPECT_EQ(first.references, 3) << "self-assignment does nothing";
        // Three copies on top of elem, copy and other make 6; leaving the scope must bring the
        // count back to 0.
        std::vector<SLightRenderElem> queue(3, elem);
        EXPECT_EQ(first.references, 6);
    }
    EXPECT_EQ(first.references, 0);
    // An element without a renderable must be copyable too, with nothing to count.
    SLightRenderElem empty;
    SLightRenderElem copied(empty);
    EXPECT_EQ(copied.renderable, nullptr);
}

TEST(LightRenderElemTest, CasterEntriesHoldTheirNode)
{
    CBoxDrawable node(nullptr, 0);
    {
        SDirectShadowElem entry(&node);
        SDirectShadowElem copy(entry);
        SDirectShadowElem assigned;
        assigned = copy;
        SDirectShadowElem& self = assigned;
        assigned = self;
        // The node's own count of 1 plus the three entries; assigning an entry to itself must not
        // change it.
        EXPECT_EQ(node.GetRefCount(), 4);
    }
    EXPECT_EQ(node.GetRefCount(), 1);
}

} // namespace
