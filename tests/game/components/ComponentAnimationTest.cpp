// The animation component on the world fixture with the game's own ANIMATION
// classes and real graphs: the test graphs' clips are compiled by animc into
// the scratch data root before the world starts.

#include "anim/AnimEvent.h"
#include "anim/AnimGraph.h"
#include "anim/AnimNode.h"
#include "game/components/ComponentAnimation.h"
#include "game/components/ComponentDefFactory.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ComponentParams.h"
#include "game/components/SnapshotLayout.h"
#include "game/world/EntityEvent.h"
#include "game/world/SnapshotRecords.h"
#include "tests/support/Files.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

// Holds its own copies of the strings, so a test can look at an event long after the callback that
// brought it has returned.
struct SHeard {
    std::int32_t type = 0;
    std::string layer;
    std::string state;
    std::string params;
};

// Keeps events in the order of arrival, which the tests use to tell what came first. It never
// empties itself: a test clears heard to drop what happened before the step it wants to look at.
class CEventLog : public Anim::IAnimEventListener {
public:
    void OnAnimEvent(const Anim::SAnimEvent& event) override
    {
        heard.push_back({event.type, event.layer, event.state, event.params});
    }
    // Returns copies, so the result stays as it was when heard is cleared or grows later.
    std::vector<SHeard> Of(std::int32_t type) const
    {
        std::vector<SHeard> found;
        for (const SHeard& entry : heard)
            if (entry.type == type)
                found.push_back(entry);
        return found;
    }
    std::vector<SHeard> heard;
};

// Runs the game's own ANIMATION definition and component in a world whose other classes come from
// the test support. Tests spawn an archetype with Make, fetch its component with Animation and
// drive it with Tick.
class AnimationWorld : public TestSupport::WorldFixture {
protected:
    // The game's constructors are saved here, before SetUp registers the test classes, so that a
    // test class registered for ANIMATION cannot be what gets saved.
    AnimationWorld()
        : gameDef(GetComponentDefConstructor(COMPONENT_ANIMATION)), gameClass(GetComponentConstructor(COMPONENT_ANIMATION))
    {
    }

    // The order matters: clips are compiled before the archive is built, the archive is built
    // before it is mounted, and all classes are registered before the world starts.
    void SetUp() override
    {
        // Calls the base further up and not WorldFixture, because the pack has to be ready before
        // the remaining steps, which are done below.
        ArchetypeWorld::SetUp();
        // Graphs and clips are read from packs: one of the test graphs and
        // their clips. Loop: one second at 30 frames; Short: frames 0 to 6.
        std::filesystem::create_directories(scratch.Path("anim-pack"));
        // Without the recursive option, the contents of subdirectories would be left out of the
        // pack.
        std::filesystem::copy(DataPath("AnimGraphs"), scratch.Path("anim-pack/AnimGraphs"),
                              std::filesystem::copy_options::recursive);
        // The count includes frame 0, so 31 frames are numbered 0 to 30 and span thirty steps of
        // 1/30 s.
        CompileClip("Anims/Test/Loop.anim", "frames 31\nbone\n");
        CompileClip("Anims/Test/Short.anim", "frames 7\nbone\n");
        FilesTest::BuildArchive(DataPath("Animation.pak"), scratch.Path("anim-pack/"));
        Mount();
        TestSupport::RegisterWorldTestClasses(classes);
        // Comes after the test classes, so that for ANIMATION the game's definition is the one in
        // force. The component class follows in the same way.
        animationDef = std::make_unique<ComponentTest::CScopedDefClass>(COMPONENT_ANIMATION, gameDef);
        animationClass = std::make_unique<ComponentTest::CScopedComponentClass>(COMPONENT_ANIMATION, gameClass);
        world.SetServer(&server);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a world that
        // did not start.
        ASSERT_TRUE(world.Init(1234, nullptr));
    }
    // The world is torn down while the classes are still registered. The two registrations are
    // then undone in the reverse of the order in which SetUp made them.
    void TearDown() override
    {
        WorldFixture::TearDown();
        animationClass.reset();
        animationDef.reset();
    }

    // Writes the description to a scratch file and has animc turn it into a clip inside the pack
    // directory. The source name can be reused, since each call overwrites the file before running
    // the tool.
    void CompileClip(const std::string& path, const std::string& description)
    {
        const std::string source = scratch.Path("clip.txt");
        scratch.Write("clip.txt", description);
        const std::string clip = scratch.Path("anim-pack/" + path);
        std::filesystem::create_directories(std::filesystem::path(clip).parent_path());
        // The paths are quoted because the scratch directory may have spaces in its name.
        ASSERT_EQ(TestSupport::RunTool("animc", TestSupport::Quote(source) + " " + TestSupport::Quote(clip)), 0);
    }

    // A failed spawn is only noted here, because the fatal ASSERT macros need a function that
    // returns void. The tests stop at their own null check.
    CEntity* Make(const std::string& archetype, const CComponentParamsMap& params = {})
    {
        const CHandle<CEntity> spawned =
            Entities().SpawnEntityWithDefaultTeam(archetype, {}, {}, {}, -1, params, 0, false, 0, 0);
        EXPECT_TRUE(spawned.IsValid()) << archetype;
        return spawned.Get();
    }
    // Gives null for a null entity and also for a component of another class, so the null checks
    // in the tests prove that the game's class is in use.
    static CComponentAnimation* Animation(CEntity* entity)
    {
        return entity ? dynamic_cast<CComponentAnimation*>(entity->GetComponent(COMPONENT_ANIMATION)) : nullptr;
    }
    // The state names of the active list, "-" for a layer without one.
    static std::vector<std::string> Current(const CComponentAnimation& animation)
    {
        std::vector<std::string> names;
        for (const SAnimLayerState& layer : animation.GetLayers())
            names.push_back(layer.current ? layer.current->name : "-");
        return names;
    }
    // The word is filled with ones first, so a byte that reads 0 was really written and not just
    // left alone.
    static std::uint32_t Word(CComponentAnimation& animation)
    {
        SNetEntityState state;
        state.*SnapshotLayout::kAnimation = 0xFFFFFFFFu;
        animation.WriteSnapshot(state);
        return state.*SnapshotLayout::kAnimation;
    }

    FComponentDefConstructor gameDef;
    FComponentConstructor gameClass;
    // Held by pointer so that the registrations begin and end at chosen points in SetUp and
    // TearDown, not with the fixture's own lifetime.
    std::unique_ptr<ComponentTest::CScopedDefClass> animationDef;
    std::unique_ptr<ComponentTest::CScopedComponentClass> animationClass;
    // Components are given a pointer to this log. As a member it still exists during TearDown,
    // which a local of the test body would not.
    CEventLog log;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(AnimationWorld, InitStartsTheNormalLayersAndLeavesTheFrenzyLayersWithoutAState)
{
    CComponentAnimation* animation = Animation(Make("ANIM_HERO"));
    ASSERT_NE(animation, nullptr);
    EXPECT_NE(animation->GetGraphId(), -1);
    EXPECT_NE(animation->GetFrenzyGraphId(), -1);
    EXPECT_EQ(Current(*animation), (Names{"Normal", "Rest"}));
    ASSERT_EQ(animation->GetFrenzyLayers().size(), 1u);

    // Swaps which list GetLayers returns. The frenzy list has one layer, and it stays without a
    // state until something is played.
    animation->SetTavorakMode(true);
    EXPECT_TRUE(animation->IsTavorakMode());
    EXPECT_EQ(Current(*animation), (Names{"-"}));
    // A layer without a state writes 0, the same as a layer in its first state, so the word alone
    // cannot tell the two apart.
    EXPECT_EQ(Word(*animation), 0u);
    // Lengths come from the active graph: the frenzy one has no clips.
    EXPECT_FLOAT_EQ(animation->GetAnimationLength("Attack"), 0.0f);
    EXPECT_TRUE(animation->PlayAnimation("Attack"));
    EXPECT_EQ(Word(*animation), 2u);

    // The normal list kept its states through the switch and back.
    animation->SetTavorakMode(false);
    EXPECT_EQ(Current(*animation), (Names{"Normal", "Rest"}));
    // The length counts all 7 frames, about 0.233 s, although the last frame is number 6 and is
    // reached after 0.2 s.
    EXPECT_FLOAT_EQ(animation->GetAnimationLength("Attack"), 7.0f / 30.0f);
    EXPECT_FLOAT_EQ(animation->GetAnimationLength("Nothing"), 0.0f);
}

// Spawns directly, since Make would report the expected failure as an error.
TEST_F(AnimationWorld, AComponentWithoutAGraphFailsItsEntity)
{
    const CHandle<CEntity> blank =
        Entities().SpawnEntityWithDefaultTeam("ANIM_BLANK", {}, {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
    EXPECT_FALSE(blank.IsValid());
}

// The name is tried on every layer, and the result is true if at least one of them switched.
// Attack exists in both layers, Spin only in the first and Wave only in the second.
TEST_F(AnimationWorld, PlayingSwitchesOnlyTheLayersThatHaveTheName)
{
    struct SCase {
        const char* name;
        bool switched;
        Names after;
    };
    const SCase cases[] = {
        {"Spin", true, {"Spin", "Rest"}},
        {"Wave", true, {"Normal", "Wave"}},
        {"Attack", true, {"Attack", "Attack"}},
        {"Nothing", false, {"Normal", "Rest"}},
        // The first state again, which may not loop: nothing changes.
        {"Normal", false, {"Normal", "Rest"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new entity for each case, so that a state played by one does not become the starting
        // point of the next.
        CComponentAnimation* animation = Animation(Make("ANIM_HERO"));
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->PlayAnimation(c.name), c.switched);
        EXPECT_EQ(Current(*animation), c.after);
    }
}

TEST_F(AnimationWorld, ReplayingTheCurrentStateRestartsItOnlyWhenItMayLoop)
{
    CComponentAnimation* animation = Animation(Make("ANIM_HERO"));
    ASSERT_NE(animation, nullptr);
    animation->AddListener(&log, Anim::ANIM_CHANNEL_LOGIC);
    ASSERT_TRUE(animation->PlayAnimation("Attack"));
    // Lets the switch to Attack be announced now, so that clearing the log removes it and the
    // later check sees only the replay.
    Tick();
    const Anim::CAnimNode* attackNode = animation->GetLayers()[0].node.get();
    log.heard.clear();
    EXPECT_FALSE(animation->PlayAnimation("Attack"));
    // The same node means that the clip keeps its position; a restart puts a new node into the
    // layer, as Spin shows below.
    EXPECT_EQ(animation->GetLayers()[0].node.get(), attackNode);
    Tick();
    EXPECT_TRUE(log.Of(Anim::ANIM_EVENT_TRANSITION).empty());

    ASSERT_TRUE(animation->PlayAnimation("Spin"));
    Tick();
    const Anim::CAnimNode* spinNode = animation->GetLayers()[0].node.get();
    log.heard.clear();
    EXPECT_TRUE(animation->PlayAnimation("Spin"));
    EXPECT_NE(animation->GetLayers()[0].node.get(), spinNode);
    Tick();
    const std::vector<SHeard> transitions = log.Of(Anim::ANIM_EVENT_TRANSITION);
    ASSERT_EQ(transitions.size(), 1u);
    EXPECT_EQ(transitions[0].state, "Spin");
    // For a transition, params names the state that was left, which for a restart is the state
    // itself.
    EXPECT_EQ(transitions[0].params, "Spin");
}

TEST_F(AnimationWorld, UpdateAnnouncesSwitchesFiresTimedEventsAndFollowsTheAutomaticTransition)
{
    CComponentAnimation* animation = Animation(Make("ANIM_HERO"));
    ASSERT_NE(animation, nullptr);
    animation->AddListener(&log, Anim::ANIM_CHANNEL_LOGIC);
    // The first states were switched to by Init, from no state.
    Tick();
    std::vector<SHeard> transitions = log.Of(Anim::ANIM_EVENT_TRANSITION);
    ASSERT_EQ(transitions.size(), 2u);
    EXPECT_EQ(transitions[0].layer, "Body");
    EXPECT_EQ(transitions[0].state, "Normal");
    EXPECT_EQ(transitions[0].params, "");
    EXPECT_EQ(transitions[1].layer, "Upper");

    log.heard.clear();
    ASSERT_TRUE(animation->PlayAnimation("Attack"));
    // Frame 3 after a tenth of a second, the end (frame 6) after a fifth,
    // back to Normal on a step after that.
    for (int step = 0; step < 10; ++step)
        Tick();
    // Both layers play Attack, yet the event is heard once. The second layer also stays in Attack
    // afterwards, while the first goes back to Normal.
    ASSERT_EQ(log.Of(Anim::ANIM_EVENT_ATTACK).size(), 1u);
    ASSERT_EQ(log.Of(Anim::ANIM_EVENT_END_ANIM).size(), 1u);
    std::size_t attackAt = 0, endAt = 0;
    for (std::size_t i = 0; i < log.heard.size(); ++i) {
        if (log.heard[i].type == Anim::ANIM_EVENT_ATTACK)
            attackAt = i;
        if (log.heard[i].type == Anim::ANIM_EVENT_END_ANIM)
            endAt = i;
    }
    EXPECT_LT(attackAt, endAt);
    EXPECT_EQ(log.Of(Anim::ANIM_EVENT_ATTACK)[0].params, "strike");
    EXPECT_EQ(log.Of(Anim::ANIM_EVENT_ATTACK)[0].state, "Attack");
    // The graphics channel's particle event is not heard on the logic one.
    EXPECT_TRUE(log.Of(Anim::ANIM_EVENT_PARTICLE_INSTANCE).empty());
    EXPECT_EQ(Current(*animation), (Names{"Normal", "Attack"}));
    transitions = log.Of(Anim::ANIM_EVENT_TRANSITION);
    // Normal to Attack and Rest to Attack come from the call, one for each layer, and the third is
    // the automatic return of the first layer.
    ASSERT_EQ(transitions.size(), 3u);
    EXPECT_EQ(transitions[0].params, "Normal");
    EXPECT_EQ(transitions[1].params, "Rest");
    EXPECT_EQ(transitions[2].state, "Normal");
    EXPECT_EQ(transitions[2].params, "Attack");
}

TEST_F(AnimationWorld, EntityEventsPlayTheirStates)
{
    struct SCase {
        const char* archetype;
        const char* first; // played before the event, or null
        std::int32_t event;
        const char* body;
    };
    // ATTACK_END and END_ACTION bring ANIM_HERO back to Normal but leave ANIM_STUBBORN where it
    // is, and BEING_DAMAGED changes nothing.
    const SCase cases[] = {
        {"ANIM_HERO", nullptr, ENTITY_EVENT_DEAD, "Dead"},
        {"ANIM_HERO", "Dead", ENTITY_EVENT_RESURRECT, "Resurrect"},
        {"ANIM_HERO", nullptr, ENTITY_EVENT_ATTACK_START, "Attack"},
        // The graph has no Attack2.
        {"ANIM_HERO", nullptr, ENTITY_EVENT_ATTACK_START2, "Normal"},
        {"ANIM_HERO", nullptr, ENTITY_EVENT_DODGE, "Dodge"},
        {"ANIM_HERO", "Attack", ENTITY_EVENT_ATTACK_END, "Normal"},
        {"ANIM_HERO", "Spin", ENTITY_EVENT_END_ACTION, "Normal"},
        {"ANIM_HERO", "Spin", ENTITY_EVENT_BEING_DAMAGED, "Spin"},
        {"ANIM_STUBBORN", "Attack", ENTITY_EVENT_ATTACK_END, "Attack"},
        {"ANIM_STUBBORN", "Spin", ENTITY_EVENT_END_ACTION, "Spin"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.archetype) + " " + std::to_string(c.event));
        CEntity* entity = Make(c.archetype);
        CComponentAnimation* animation = Animation(entity);
        ASSERT_NE(animation, nullptr);
        if (c.first)
            ASSERT_TRUE(animation->PlayAnimation(c.first));
        // No Tick follows, so the component has to switch while it handles the event and not on
        // its next update.
        entity->SendEntityEvent(SEntityEvent::FromType(c.event));
        EXPECT_EQ(Current(*animation)[0], c.body);
    }
}

TEST_F(AnimationWorld, AForcedStateThatMayNotLoopIsEnteredOnceAndHeld)
{
    CComponentAnimation* animation = Animation(Make("ANIM_FORCED"));
    ASSERT_NE(animation, nullptr);
    animation->AddListener(&log, Anim::ANIM_CHANNEL_LOGIC);
    Tick();
    ASSERT_EQ(Current(*animation)[0], "Dead");
    const Anim::CAnimNode* node = animation->GetLayers()[0].node.get();
    // Thirty steps are one second, enough for the state to run out and for a repeated entry to
    // show up as another node.
    for (int step = 0; step < 30; ++step)
        Tick();
    EXPECT_EQ(Current(*animation)[0], "Dead");
    EXPECT_EQ(animation->GetLayers()[0].node.get(), node);
    EXPECT_TRUE(animation->GetLayers()[0].node->IsFinished());
    // Init's switch of the upper layer and the forced one, announced once each.
    EXPECT_EQ(log.Of(Anim::ANIM_EVENT_TRANSITION).size(), 2u);
    // Called off, it comes back on the next update.
    EXPECT_TRUE(animation->PlayAnimation("Normal"));
    Tick();
    EXPECT_EQ(Current(*animation)[0], "Dead");
}

TEST_F(AnimationWorld, SpawnParametersChooseTheInitialState)
{
    CComponentParamsMap params;
    // Wave exists only in the second layer, so the first one still starts in Normal.
    params.AddParams(COMPONENT_ANIMATION).SetCString("INITIAL_ANIM", "Wave");
    CComponentAnimation* animation = Animation(Make("ANIM_HERO", params));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(Current(*animation), (Names{"Normal", "Wave"}));
}

TEST_F(AnimationWorld, TheSnapshotHoldsEachLayersStateIndexInItsByte)
{
    CComponentAnimation* hero = Animation(Make("ANIM_HERO"));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(Word(*hero), 0u);
    ASSERT_TRUE(hero->PlayAnimation("Spin"));
    ASSERT_TRUE(hero->PlayAnimation("Wave"));
    // Spin and Wave are both index 2 in their layers. The first layer takes the low byte and the
    // second the next one: 2 + 2 * 256 = 0x0202.
    EXPECT_EQ(Word(*hero), 0x0202u);

    // The last index a layer can hold fills its byte without reaching the next.
    CComponentAnimation* wide = Animation(Make("ANIM_WIDE"));
    ASSERT_NE(wide, nullptr);
    ASSERT_TRUE(wide->PlayAnimation("S255"));
    // Index 255 fills the low byte, and the 1 above it belongs to the second layer. It stays 1
    // when the first layer moves to 254.
    EXPECT_EQ(Word(*wide), 0x01FFu);
    ASSERT_TRUE(wide->PlayAnimation("S254"));
    EXPECT_EQ(Word(*wide), 0x01FEu);
}

TEST_F(AnimationWorld, NodeParametersFollowTheMovingBody)
{
    CEntity* entity = Make("ANIM_HERO");
    CComponentAnimation* animation = Animation(entity);
    ASSERT_NE(animation, nullptr);
    auto* physic = dynamic_cast<TestSupport::CTestPhysic*>(entity->GetComponent(COMPONENT_PHYSIC));
    ASSERT_NE(physic, nullptr);

    struct SCase {
        CVector3 velocity;
        float height;
        float speed, onAir, airPhase;
    };
    // The second velocity has a horizontal length of 1, from 0.36 + 0.64. Rising at 5 counts as in
    // the air even at height 0, but rising at 0.05 or falling at 2 close to the ground does not.
    // AIR_PHASE is 0 while rising and 1 otherwise.
    const SCase cases[] = {
        {{3.0f, 0.0f, 4.0f}, 0.0f, 1.0f, 0.0f, 1.0f},
        // Exactly MAX_IDLE_SPEED is still idle; the vertical part is not counted.
        {{0.6f, 5.0f, 0.8f}, 0.0f, 0.0f, 1.0f, 0.0f},
        {{0.0f, 0.05f, 0.0f}, 0.0f, 0.0f, 0.0f, 0.0f},
        {{0.0f, 0.0f, 0.0f}, 0.5f, 0.0f, 1.0f, 1.0f},
        {{0.0f, -2.0f, 0.0f}, 0.05f, 0.0f, 0.0f, 1.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.velocity.y + c.height);
        physic->SetLinearVelocity(c.velocity);
        entity->PlaceFromPhysics(CVector3(0.0f, c.height, 0.0f));
        // There is no Tick in this loop: the values are worked out from the body when they are
        // asked for.
        EXPECT_EQ(animation->GetNodeParameter("SPEED"), c.speed);
        EXPECT_EQ(animation->GetNodeParameter("ON_AIR"), c.onAir);
        EXPECT_EQ(animation->GetNodeParameter("AIR_PHASE"), c.airPhase);
    }
    EXPECT_EQ(animation->GetNodeParameter("NOTHING"), 0.0f);

    // Facing +z and moving along +x: a quarter turn to the right of the facing.
    entity->SetYawImmediate(0.0f);
    physic->SetLinearVelocity({2.0f, 0.0f, 0.0f});
    EXPECT_NEAR(animation->GetMovementAngle(), -kPi / 2.0f, 1e-5f);
    // Standing still keeps the last angle.
    physic->SetLinearVelocity({0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(animation->GetMovementAngle(), -kPi / 2.0f, 1e-5f);

    // Turns over one step of 1/30 s: 0.3 and -0.3 rad/s, then clamped.
    struct STurn {
        float from, to;
        float rotation, side;
    };
    // A change of 0.01 in 1/30 s is 0.3 rad/s, and one of 0.3 is 9 rad/s, cut to 1. ROTATION has
    // no sign; ROTATION_SIDE is 1 for a growing yaw and 0 for a shrinking one.
    const STurn turns[] = {{0.2f, 0.21f, 0.3f, 1.0f}, {0.2f, 0.19f, 0.3f, 0.0f}, {0.2f, 0.5f, 1.0f, 1.0f}};
    for (const STurn& turn : turns) {
        SCOPED_TRACE(turn.to);
        entity->SetYawImmediate(turn.from);
        // Makes the starting yaw the previous one, so the next step measures this turn alone and
        // nothing left from the last.
        Tick();
        entity->SetYawImmediate(turn.to);
        Tick();
        EXPECT_NEAR(animation->GetNodeParameter("ROTATION"), turn.rotation, 1e-3f);
        EXPECT_EQ(animation->GetNodeParameter("ROTATION_SIDE"), turn.side);
    }

    EXPECT_EQ(animation->GetNodeParameter("AIMING"), 0.0f);
    entity->FaceDirectionFor(1);
    EXPECT_EQ(animation->GetNodeParameter("AIMING"), 1.0f);
}

// A body at rest gives AIR_PHASE 1, so the 0 expected here sets a missing body apart from one that
// stands still.
TEST_F(AnimationWorld, WithoutABodyTheMotionReadsNothing)
{
    CComponentAnimation* animation = Animation(Make("ANIM_STUBBORN"));
    ASSERT_NE(animation, nullptr);
    for (const char* name : {"SPEED", "ON_AIR", "AIR_PHASE"})
        EXPECT_EQ(animation->GetNodeParameter(name), 0.0f) << name;
    EXPECT_EQ(animation->GetMovementAngle(), 0.0f);
}

TEST_F(AnimationWorld, TheDefinitionReadsTheNormalGraphsEvents)
{
    // Spawning acquires the archetypes' resources.
    ASSERT_NE(Make("ANIM_HERO"), nullptr);
    EXPECT_FALSE(Entities()
                     .SpawnEntityWithDefaultTeam("ANIM_BLANK", {}, {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0)
                     .IsValid());
    const CArchetype* hero = world.GetArchetypeManager()->FindArchetype("ANIM_HERO");
    ASSERT_NE(hero, nullptr);
    // Read from the archetype and not from an entity, so the definition answers for its events
    // without a running component.
    const auto* def = dynamic_cast<const CComponentAnimationDef*>(hero->GetComponentDef(COMPONENT_ANIMATION));
    ASSERT_NE(def, nullptr);
    std::vector<std::string> names;
    def->CollectAnimEventParams(Anim::ANIM_EVENT_CREATE_ENTITY, names);
    EXPECT_EQ(names, (std::vector<std::string>{"ANIM_SPAWNED"}));
    EXPECT_TRUE(def->HasAnimEvent(Anim::ANIM_EVENT_ATTACH_PARTICLE));
    EXPECT_FALSE(def->HasAnimEvent(Anim::ANIM_EVENT_SHOOT));
    // Spark and Trail, from the two particle event kinds.
    EXPECT_EQ(def->GetEventHandles().size(), 2u);

    const CArchetype* blank = world.GetArchetypeManager()->FindArchetype("ANIM_BLANK");
    ASSERT_NE(blank, nullptr);
    // The spawn failed, but the archetype still has its definition. Without a graph it has to
    // answer that there are no events.
    const auto* none = dynamic_cast<const CComponentAnimationDef*>(blank->GetComponentDef(COMPONENT_ANIMATION));
    ASSERT_NE(none, nullptr);
    // The vector is used again, so the name found for ANIM_HERO must go before the check for an
    // empty result.
    names.clear();
    none->CollectAnimEventParams(Anim::ANIM_EVENT_CREATE_ENTITY, names);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(none->HasAnimEvent(Anim::ANIM_EVENT_END_ANIM));
}
