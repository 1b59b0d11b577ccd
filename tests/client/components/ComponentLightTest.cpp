// The light component in a client world over the recording device: its
// definition's keys, the alert colour, the fade, the switch-off before a
// predicted death, the local player's light, the spot's aim and the offset
// that turns with the entity.

#include "client/components/ComponentLifeTimeClient.h"
#include "client/components/ComponentLight.h"
#include "client/components/ComponentUsableLightClient.h"
#include "core/math/MathUtils.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/Light.h"
#include "engine/pipeline/lights/SpotLight.h"
#include "engine/scene/nodes/EngineLightWrapper.h"
#include "game/components/SnapshotLayout.h"
#include "tests/client/components/ComponentFXTestUtil.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Thirty of these steps make one second, and the loops of 15 and 30 updates below count on it.
constexpr float kStep = 1.0f / 30.0f;
constexpr float kPi = 3.14159265f;

// Gives one complete component block, so that an archetype can hold several components by joining
// blocks, as L_DYING and L_LEVER do.
std::string Light(const std::string& params) { return "{ *COMPONENT \"LIGHT\" *PARAMS { " + params + " } }"; }

// Compares alpha as well as the three colours, because the fade lowers alpha too. The name of the
// case goes into each message, since the failing line lies in this helper and not in the test.
void ExpectColour(const CColor& actual, const CColor& expected, const std::string& what)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-4f) << what;
}

void ExpectVector(const CVector3& actual, const CVector3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// Runs the light inside a client world whose archetypes are written as text. A test has Make
// create an entity from a state, then feeds snapshots and updates to the components directly, and
// reads the result from the light's wrapper or from the engine light beneath it. Updates are
// called by hand, so a test decides which component runs first and how much time passes.
class ComponentLightWorld : public FXTest::CFXWorldFixture {
protected:
    FXTest::SArchetypes Archetypes() const override
    {
        // The numbers are inputs to the expectations further down: L_SPOT's radius of 6 and offset
        // of 1 give its reach of 5, L_LEVER's multiplier of 2 scales the lever's level, and
        // L_DYING's 0.2 s are counted down by hand.
        return {
            {"L_ALERT", Light("*COLOR_R 1 *COLOR_G 0.5 *COLOR_B 0.2 *COLOR_ALERT_R 1 *COLOR_ALERT_G 0 "
                              "*COLOR_ALERT_B 0")},
            {"L_PLAIN", Light("*COLOR_R 0.3 *COLOR_G 0.6 *COLOR_B 0.9")},
            {"L_FADE", Light("*COLOR_R 0.8 *COLOR_G 0.8 *COLOR_B 0.8 *FADE_OUT_TIME 2")},
            {"L_DYING", "{ *COMPONENT \"LIFE_TIME\" *PARAMS { *LIFE_TIME 0.2 *PREDICT_DEATH_ON_CLIENT 1 } }\n" +
                            Light("*RADIUS 3")},
            {"L_LOCAL", Light("*LOCAL_PLAYER_LIGHT 1 *RADIUS 7")},
            {"L_SPOT", Light("*LIGHT_TYPE \"SPOT\" *RADIUS 6 *OFFSET_Z 1 *FOV 40")},
            {"L_WAIT", Light("*WAIT_FOR_TARGET 1")},
            {"L_OFFSET", Light("*OFFSET_X 1 *OFFSET_Y 2")},
            {"L_TARGET", Light("*RADIUS 0.5")},
            // A light a lever switches: the usable's level drives the light's multiplier.
            {"L_LEVER", Light("*MULT 2 *RADIUS 6") + "\n{ *COMPONENT \"USABLE_LIGHT\" }"},
        };
    }

    // Leaves the new entity in `entity`, so a second call replaces the one a test sees there. A
    // missing light is reported here but still returned as null, because a function with a return
    // value cannot use ASSERT; the callers therefore check the pointer before they use it.
    CComponentLight* Make(std::uint16_t id, const std::string& archetype, const CVector3& at = {2.0f, 0.0f, 3.0f})
    {
        entity = Apply(id, State(archetype, at));
        CComponentLight* light = Component<CComponentLight>(entity, COMPONENT_LIGHT);
        EXPECT_NE(light, nullptr) << archetype;
        EXPECT_NE(light ? light->GetLight() : nullptr, nullptr) << archetype;
        return light;
    }
    // Needs a light that has its wrapper. The tests look at the node for values already in force,
    // and at the wrapper's pending values for what an update has just requested.
    static Engine::CLight* Node(CComponentLight* light) { return light->GetLight()->GetNode(); }
    // Runs Render without an update before it, so the answer depends on the checks made while
    // rendering.
    bool Drawn(CComponentLight* light) { return Submits(Node(light), [&] { light->Render(false); }); }

    CClientEntity* entity = nullptr;
};

} // namespace

TEST(LightDef, KeysAndTheirDefaults)
{
    CComponentLightDef empty(nullptr);
    // The block holds none of the keys checked here, so the fields below show their defaults.
    ASSERT_TRUE(empty.Load(ComponentTest::ParseBlock("*UNUSED 0"), "T"));
    EXPECT_NEAR(empty.fieldOfView, kPi / 2.0f, 1e-5f) << "90 degrees";
    EXPECT_EQ(empty.lightType, Engine::LIGHT_POINT);
    EXPECT_EQ(empty.minLightQuality, 2);
    EXPECT_TRUE(empty.shadowsOnDynamic);
    EXPECT_TRUE(empty.shadowsOnStatic);
    EXPECT_FALSE(empty.localPlayerLight);
    EXPECT_FLOAT_EQ(empty.fadeOutTime, 0.0f);

    // The alert colour falls back channel by channel: in the second case green is the alert's own
    // 0.1, red is the normal 0.2 and blue the default 1. A quality of 9 is cut to 3 while 0 is
    // kept, and the type's name is matched with its case, so "spot" stays a point light.
    const struct {
        const char* params;
        std::int32_t type;
        std::int32_t quality;
        CColor alert;
    } cases[] = {
        // Without COLOR_ALERT_ keys the alert colour is the normal one.
        {"*COLOR_R 0.2 *COLOR_G 0.4", Engine::LIGHT_POINT, 2, {0.2f, 0.4f, 1.0f, 1.0f}},
        {"*COLOR_R 0.2 *COLOR_ALERT_G 0.1", Engine::LIGHT_POINT, 2, {0.2f, 0.1f, 1.0f, 1.0f}},
        {"*LIGHT_TYPE \"SPOT\" *MIN_LIGHT_QUALITY 9", Engine::LIGHT_SPOT, 3, {1, 1, 1, 1}},
        {"*LIGHT_TYPE \"DIRECTIONAL\" *MIN_LIGHT_QUALITY 0", Engine::LIGHT_DIRECTIONAL, 0, {1, 1, 1, 1}},
        {"*LIGHT_TYPE \"spot\"", Engine::LIGHT_POINT, 2, {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        CComponentLightDef def(nullptr);
        ASSERT_TRUE(def.Load(ComponentTest::ParseBlock(c.params), "T"));
        EXPECT_EQ(def.lightType, c.type) << c.params;
        EXPECT_EQ(def.minLightQuality, c.quality) << c.params;
        ExpectColour(def.alertColour, c.alert, c.params);
    }
}

TEST(LightDef, AProjectedTextureThatCannotBeHadFailsTheAcquisition)
{
    TestSupport::CFakeMetaManager meta;
    // Makes the texture store refuse this one path, while the cookie's path can still be had.
    meta.textures.missing.insert("Textures/Gone.tex");
    CArchetypeManager manager(&meta, nullptr, nullptr, &CreateClientComponentDef);
    // Both light types must take the texture on acquisition and give it back on release: the count
    // goes from 0 to 1 and back, and the handle returns to -1.
    for (const char* type : {"POINT", "SPOT"}) {
        CComponentLightDef def(&manager);
        ASSERT_TRUE(def.Load(ComponentTest::ParseBlock(std::string("*LIGHT_TYPE \"") + type +
                                                       "\" *TEXTURE \"Textures/Cookie.tex\""),
                             "T"));
        EXPECT_TRUE(def.AcquireCounted()) << type;
        EXPECT_NE(def.texture, -1);
        EXPECT_EQ(meta.textures.Count("Textures/Cookie.tex"), 1);
        def.ReleaseCounted();
        EXPECT_EQ(def.texture, -1);
        EXPECT_EQ(meta.textures.Count("Textures/Cookie.tex"), 0);
    }
    CComponentLightDef gone(&manager);
    // Loading reads the text and succeeds even for a texture that cannot be had; the failure
    // belongs to the acquisition.
    ASSERT_TRUE(gone.Load(ComponentTest::ParseBlock("*TEXTURE \"Textures/Gone.tex\""), "T"));
    EXPECT_FALSE(gone.AcquireCounted());
    // Release is also called after the failed acquisition, when no texture was obtained.
    gone.ReleaseCounted();
}

TEST_F(ComponentLightWorld, TheAlertBitSwitchesToTheAlertColourAndBack)
{
    const struct {
        const char* archetype;
        CColor normal;
        CColor alerted;
    } cases[] = {
        {"L_ALERT", {1.0f, 0.5f, 0.2f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}},
        // No alert keys: the edges change nothing visible.
        {"L_PLAIN", {0.3f, 0.6f, 0.9f, 1.0f}, {0.3f, 0.6f, 0.9f, 1.0f}},
    };
    std::uint16_t id = 1;
    for (const auto& c : cases) {
        CComponentLight* light = Make(id, c.archetype);
        ASSERT_NE(light, nullptr);
        ExpectColour(Node(light)->GetDiffuseTint(), c.normal, std::string(c.archetype) + " at start");
        SNetEntityState alert = State(c.archetype);
        alert.flags2 |= SnapshotLayout::kWord1LaserAlerted;
        // The new state comes first and the previous one second. The two differ in the alert bit
        // alone, which makes this the rising edge; the call further down swaps them for the
        // falling one.
        light->ApplySnapshot(alert, State(c.archetype), false);
        light->Update(kStep);
        EXPECT_TRUE(light->IsAlerted());
        ExpectColour(light->GetLight()->GetPendingDiffuseTint(), c.alerted, std::string(c.archetype) + " alerted");
        light->ApplySnapshot(State(c.archetype), alert, false);
        light->Update(kStep);
        ExpectColour(light->GetLight()->GetPendingDiffuseTint(), c.normal, std::string(c.archetype) + " calm");
        // Gives the next archetype an entity of its own, instead of applying its state to the one
        // already there.
        ++id;
    }
}

TEST_F(ComponentLightWorld, AFadeOfTwoSecondsIsAtHalfAfterOneAndBlackFromTwo)
{
    CComponentLight* light = Make(1, "L_FADE");
    ASSERT_NE(light, nullptr);
    // Each row is the time to add and the share of the colour left. With a fade of 2 s the share
    // is 1 - 1/2 = 0.5 after one second, so 0.8 becomes 0.4, and it is 0 after two. The third row
    // goes to 3 s, where the share must stay at 0 instead of becoming -0.5.
    const float checks[][2] = {{1.0f, 0.5f}, {1.0f, 0.0f}, {1.0f, 0.0f}};
    for (const auto& check : checks) {
        light->Update(check[0]); // ages by a second after taking the colour
        // The step before took its colour at the old age and then aged the light. This one adds no
        // time and takes the colour at the new age.
        light->Update(0.0f);
        const float expected = 0.8f * check[1];
        // The fade scales alpha along with the colour, so the expected alpha is the share itself.
        ExpectColour(light->GetLight()->GetPendingDiffuseTint(), {expected, expected, expected, check[1]},
                     "at " + std::to_string(light->GetAge()) + " s");
    }
}

TEST_F(ComponentLightWorld, APredictedDeathSwitchesTheLightOffBelowATenthAndOnAgain)
{
    CComponentLight* light = Make(1, "L_DYING");
    ASSERT_NE(light, nullptr);
    auto* life = Component<CComponentLifeTimeClient>(entity, COMPONENT_LIFE_TIME);
    ASSERT_NE(life, nullptr);
    ASSERT_TRUE(life->PredictsDeath());
    // The lifetime is advanced before the light in each round, because the light reads the time
    // left during its own update.
    life->Update(0.05f); // 0.15 s left
    light->Update(kStep);
    EXPECT_TRUE(Node(light)->IsOn());
    life->Update(0.06f); // 0.09 s left
    light->Update(kStep);
    EXPECT_FALSE(Node(light)->IsOn());
    // The count starts over (the lifetime is made anew): the light is back.
    ASSERT_TRUE(life->Init(0));
    light->Update(kStep);
    EXPECT_TRUE(Node(light)->IsOn());
}

TEST_F(ComponentLightWorld, TheLocalPlayersLightIsDrawnOnlyOnItsOwnEntityAndLightsTheEnvironment)
{
    Engine::CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    ASSERT_NE(environment, nullptr);
    // Set before the lights are made, so that entity 1 is a stranger's and entity 2 the local
    // player's from the start.
    world.SetLocalEntityId(2);
    CComponentLight* other = Make(1, "L_LOCAL");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(Drawn(other)) << "another player's entity";
    EXPECT_EQ(environment->GetCustomLightNode(), nullptr);
    EXPECT_EQ(Node(other)->GetLightMask() & CComponentLight::kMaskLocalPlayerLight, 0u);

    CComponentLight* own = Make(2, "L_LOCAL");
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(Drawn(own));
    EXPECT_EQ(environment->GetCustomLightNode(), Node(own));
    // Removing the other entity destroys a light of the same archetype. The environment must keep
    // the local player's light then, and drop it when entity 2 goes, or it would hold a node that
    // no longer exists.
    Manager().RemoveEntities({1}, false, false);
    EXPECT_EQ(environment->GetCustomLightNode(), Node(own)) << "only its own light clears it";
    Manager().RemoveEntities({2}, false, false);
    EXPECT_EQ(environment->GetCustomLightNode(), nullptr);
}

TEST_F(ComponentLightWorld, ASpotAimsAtItsTargetAtOnceFirstAndSmoothlyAfter)
{
    // The target exists before the spot's snapshot names its id, so that the id can be resolved.
    CClientEntity* target = Apply(9, State("L_TARGET", {2.0f, 0.0f, 10.0f}));
    ASSERT_NE(target, nullptr);
    CComponentLight* spot = Make(1, "L_SPOT", {2.0f, 0.0f, 3.0f});
    ASSERT_NE(spot, nullptr);
    auto* wrapper = dynamic_cast<Engine::CEngineSpotLightWrapper*>(spot->GetLight());
    ASSERT_NE(wrapper, nullptr);
    // The definition gives the angle in degrees, and the engine light holds it in radians.
    EXPECT_NEAR(static_cast<Engine::CSpotLight*>(Node(spot))->GetFallOff(), DegToRad(40.0f), 1e-4f);

    SNetEntityState aimed = State("L_SPOT", {2.0f, 0.0f, 3.0f});
    aimed.value46 = 9;
    // The same state is passed as new and previous, so the target has to be found from the id in
    // the state and not from a change between the two.
    spot->ApplySnapshot(aimed, aimed, false);
    ASSERT_EQ(spot->GetTarget(), target);
    spot->Update(kStep);
    // The reach is RADIUS - OFFSET_Z along the way to the target: 5 m.
    EXPECT_FALSE(spot->IsFirstAim());
    // The light stands at (2, 0, 4), 6 m from the target, and its reach is still 6 - 1 = 5. A
    // clean range flag shows that no blend is under way.
    EXPECT_NEAR(Node(spot)->GetRadius(), 5.0f, 1e-3f) << "placed at once";
    EXPECT_FALSE(wrapper->IsRangeDirty());

    // The target steps aside; once its smoothing has followed, the spot turns with a blend.
    Apply(9, State("L_TARGET", {8.0f, 0.0f, 3.0f}));
    for (int i = 0; i < 30; ++i)
        target->Update(kStep);
    target->SnapToServer();
    // Makes sure the smoothed position really has left x = 2 for x = 8; had it stayed, the next
    // update would have no new direction to turn to.
    ASSERT_GT(target->GetSmoothedPosition().x, 6.0f);
    spot->Update(kStep);
    EXPECT_TRUE(wrapper->IsRangeDirty() || wrapper->IsTransformDirty()) << "later aims blend";

    // A target on the light itself (the entity's place plus the offset) does not turn it.
    CComponentLight* onTop = Make(2, "L_SPOT", {4.0f, 0.0f, 4.0f});
    ASSERT_NE(onTop, nullptr);
    Apply(11, State("L_TARGET", {4.0f, 0.0f, 5.0f}));
    SNetEntityState self = State("L_SPOT", {4.0f, 0.0f, 4.0f});
    self.value46 = 11;
    onTop->ApplySnapshot(self, self, false);
    // Read before the update, so that the comparison below shows whether the update touched the
    // range.
    const float range = Node(onTop)->GetRadius();
    onTop->Update(kStep);
    // Entity (4, 0, 4) plus the offset (0, 0, 1) is exactly the target's (4, 0, 5), which leaves
    // no direction to aim in. The skipped aim does not use up the first one, so a later real aim
    // is still placed at once.
    EXPECT_TRUE(onTop->IsFirstAim());
    EXPECT_FLOAT_EQ(Node(onTop)->GetRadius(), range);
}

TEST_F(ComponentLightWorld, WaitingForATargetDrawsOnlyWhileTheTargetLives)
{
    CComponentLight* light = Make(1, "L_WAIT");
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(Drawn(light));
    Apply(9, State("L_TARGET", {5.0f, 0.0f, 5.0f}));
    SNetEntityState watching = State("L_WAIT");
    watching.value46 = 9;
    light->ApplySnapshot(watching, watching, false);
    EXPECT_TRUE(Drawn(light));
    // The light's last state still names id 9, and no update runs before the next draw. The light
    // has to notice by itself that the target is gone.
    Manager().RemoveEntities({9}, false, false);
    EXPECT_FALSE(Drawn(light));
}

TEST_F(ComponentLightWorld, TheOffsetTurnsWithTheLogicYawWhileThePositionFollowsTheSmoothedOne)
{
    CComponentLight* light = Make(1, "L_OFFSET", {2.0f, 0.0f, 3.0f});
    ASSERT_NE(light, nullptr);
    // A snapshot that resets places the light on the entity, the offset coming with the next step.
    ExpectVector(Node(light)->GetLocalPosition(), {2.0f, 0.0f, 3.0f}, "placed at the state's position");
    // The logic yaw turns at once; the smoothed yaw has not followed yet.
    entity->SetYaw(kPi / 2.0f, false);
    // Without a gap between the two yaws the check below could not tell which of them turned the
    // offset.
    ASSERT_GT(std::fabs(entity->GetSmoothedYaw() - entity->GetRotation()), 0.1f);
    light->Update(kStep);
    const CVector3 turned = RotatedAroundY(CVector3(1.0f, 2.0f, 0.0f), kPi / 2.0f);
    ExpectVector(light->GetLight()->GetPendingTransform().position, entity->GetSmoothedPosition() + turned,
                 "turned by the logic yaw");
    // A quarter turn carries the offset's x of 1 onto the z axis, where the unturned offset has 0.
    // The sign is left open, as it depends on the direction of the rotation.
    EXPECT_NEAR(std::fabs(turned.z), 1.0f, 1e-4f);
}

TEST_F(ComponentLightWorld, AUsableLightSetsTheMultiplierOfItsEntitysPointLight)
{
    CComponentLight* light = Make(1, "L_LEVER");
    ASSERT_NE(light, nullptr);
    auto* lever = Component<CComponentUsableLightClient>(entity, COMPONENT_USABLE_LIGHT);
    ASSERT_NE(lever, nullptr);
    // The light itself is not updated in this test: the lever's update alone writes the pending
    // multiplier.
    lever->Update(kStep);
    EXPECT_FLOAT_EQ(light->GetLight()->GetPendingMultiplier(), 0.0f) << "dark while the lever is not lit";
    SNetEntityState lit = State("L_LEVER", {2.0f, 0.0f, 3.0f});
    lit.*SnapshotLayout::kFlags |= CComponentUsableLightClient::kLitBit;
    lever->ApplySnapshot(lit, State("L_LEVER", {2.0f, 0.0f, 3.0f}), false);
    // Half a second up: half the definition's multiplier of 2, set at once.
    for (int i = 0; i < 15; ++i)
        lever->Update(kStep);
    // Fifteen steps raise the level to 0.5, and 0.5 times 2 is 1.
    EXPECT_NEAR(light->GetLight()->GetPendingMultiplier(), 1.0f, 1e-3f);
    for (int i = 0; i < 30; ++i)
        lever->Update(kStep);
    // 45 steps make 1.5 s, longer than the rise takes, so this also checks that the level stops at
    // 1 and the multiplier at 2.
    EXPECT_NEAR(light->GetLight()->GetPendingMultiplier(), 2.0f, 1e-3f);
    // Put out, it goes down over four seconds: a quarter gone after one.
    lever->ApplySnapshot(State("L_LEVER", {2.0f, 0.0f, 3.0f}), lit, false);
    for (int i = 0; i < 30; ++i)
        lever->Update(kStep);
    // One of the four seconds leaves a level of 0.75, and 0.75 times 2 is 1.5.
    EXPECT_NEAR(light->GetLight()->GetPendingMultiplier(), 1.5f, 1e-3f);
}
