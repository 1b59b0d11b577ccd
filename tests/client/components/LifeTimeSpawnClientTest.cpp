// The lifetime and spawn client components, and the visualization's effects
// that need a world: a client world over the recording device, its
// archetypes and models in the test's pack, snapshot entities applied through
// its entity manager and client-only entities the components spawn.

#include "anim/AnimEvent.h"
#include "client/components/ClientComponentRegistry.h"
#include "client/components/ComponentLifeTimeClient.h"
#include "client/components/ComponentSpawnOnDeathClient.h"
#include "client/components/ComponentVisualization.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/interaction/ComponentLifeTime.h"
#include "game/session/VectorPacking.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientMetaManager.h"
#include "game/world/ClientWorld.h"
#include "tests/engine/scene/models/ModelInstanceTestUtil.h"
#include "tests/game/components/ComponentTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using VDef = CComponentVisualizationDef;

// Each row pairs a pack path with the text of one archetype. SetUp packs every row and loads it by
// that path, and the tests then look archetypes up by the quoted NAME. Rows refer to each other by
// NAME too: T_BOX, T_BOX_ANY, T_BARREL, T_MUZZLE and T_APPEARING spawn T_DEBRIS, so renaming it
// breaks the counts in the tests. T_SERVER_THING differs from T_DEBRIS by its STATS component, and
// the tests expect the client to spawn none of it.
const char* const kArchetypes[][2] = {
    {"Archetypes/T/Debris.def", "*NAME \"T_DEBRIS\" *ENTITY_PROFILE \"DEBRIS\"\n"
                                "*COMPONENTS { { *COMPONENT \"LIFE_TIME\" *PARAMS { *LIFE_TIME 5 } } }\n"},
    {"Archetypes/T/ServerThing.def", "*NAME \"T_SERVER_THING\" *ENTITY_PROFILE \"DEBRIS\"\n"
                                     "*COMPONENTS { { *COMPONENT \"LIFE_TIME\" } { *COMPONENT \"STATS\" } }\n"},
    {"Archetypes/T/Spark.def", "*NAME \"T_SPARK\" *ENTITY_PROFILE \"DEBRIS\"\n"
                               "*COMPONENTS { { *COMPONENT \"LIFE_TIME\" *PARAMS { *LIFE_TIME 1 } } }\n"},
    {"Archetypes/T/Box.def",
     "*NAME \"T_BOX\" *ENTITY_PROFILE \"DYNAMIC_SMALL\"\n"
     "*COMPONENTS { { *COMPONENT \"STATS\" } { *COMPONENT \"SPAWN_ON_DESTROY\" *PARAMS { *IGNORE_DESTROY_NO_IMPACT 1 "
     "*ARCHETYPE \"T_DEBRIS\" *ARCHETYPES { { *NAME \"T_DEBRIS\" *NUM 3 } { *NAME \"T_SERVER_THING\" *NUM 2 } "
     "{ *NAME \"T_DEBRIS\" *NUM 0 } } } } }\n"},
    {"Archetypes/T/BoxAny.def",
     "*NAME \"T_BOX_ANY\" *ENTITY_PROFILE \"DYNAMIC_SMALL\"\n"
     "*COMPONENTS { { *COMPONENT \"STATS\" } { *COMPONENT \"SPAWN_ON_DESTROY\" *PARAMS { "
     "*ARCHETYPES { { *NAME \"T_DEBRIS\" *NUM 3 } } } } }\n"},
    {"Archetypes/T/Barrel.def",
     "*NAME \"T_BARREL\" *ENTITY_PROFILE \"DYNAMIC_SMALL\"\n"
     "*COMPONENTS { { *COMPONENT \"STATS\" } { *COMPONENT \"SPAWN_ON_DEATH\" *PARAMS { "
     "*ARCHETYPES { { *NAME \"T_DEBRIS\" *NUM 2 } } } } }\n"},
    {"Archetypes/T/Muzzle.def",
     "*NAME \"T_MUZZLE\" *ENTITY_PROFILE \"DEBRIS\"\n"
     "*COMPONENTS { { *COMPONENT \"STATS\" } { *COMPONENT \"SPAWN_ON_CREATE\" *PARAMS { *ARCHETYPE \"T_DEBRIS\" "
     "*SPAWN_ON_BONE \"head\" } } }\n"},
    {"Archetypes/T/Figure.def",
     "*NAME \"T_FIGURE\" *ENTITY_PROFILE \"CHARACTERS\"\n"
     "*COMPONENTS { { *COMPONENT \"STATS\" } { *COMPONENT \"CUSTOMIZATION\" *PARAMS { *BONE_ATTACHABLE1 \"head\" } }\n"
     "{ *COMPONENT \"VISUALIZATION\" *PARAMS { *MODEL \"Models/Main.mdl\" *TAVORAK_MODEL \"Models/Frenzy.mdl\" "
     "*APPEAR_ARQ \"\" } } }\n"},
    {"Archetypes/T/Tailless.def",
     "*NAME \"T_TAILLESS\" *ENTITY_PROFILE \"CHARACTERS\"\n"
     "*COMPONENTS { { *COMPONENT \"STATS\" } { *COMPONENT \"CUSTOMIZATION\" *PARAMS { *BONE_ATTACHABLE1 \"tail\" } }\n"
     "{ *COMPONENT \"VISUALIZATION\" *PARAMS { *MODEL \"Models/Main.mdl\" *TAVORAK_MODEL \"Models/Frenzy.mdl\" "
     "*APPEAR_ARQ \"\" } } }\n"},
    {"Archetypes/T/Blinker.def",
     "*NAME \"T_BLINKER\" *ENTITY_PROFILE \"DYNAMIC_SMALL\"\n"
     "*COMPONENTS { { *COMPONENT \"STATS\" } { *COMPONENT \"LIFE_TIME\" *PARAMS { *LIFE_TIME 3 } }\n"
     "{ *COMPONENT \"VISUALIZATION\" *PARAMS { *MODEL \"Models/Main.mdl\" *BLINK_WITH_LIFE_TIME 1 "
     "*APPEAR_ARQ \"\" } } }\n"},
    {"Archetypes/T/Appearing.def",
     "*NAME \"T_APPEARING\" *ENTITY_PROFILE \"DYNAMIC_SMALL\" *APPEARING_TIME 0.5\n"
     "*COMPONENTS { { *COMPONENT \"STATS\" }\n"
     "{ *COMPONENT \"VISUALIZATION\" *PARAMS { *MODEL \"Models/Main.mdl\" *ADDITIONAL_MODEL \"Models/Hat.mdl\" "
     "*APPEAR_ARQ \"T_DEBRIS\" } } }\n"},
};

// Gives each test a fresh world whose archetypes come from kArchetypes. Tests feed it through
// State and Apply, as a server snapshot would, and read the result from components or by counting
// client-only entities by name.
class LifeTimeSpawnClient : public ModelInstanceTest::ModelInstanceFixture {
protected:
    void SetUp() override
    {
        ModelInstanceFixture::SetUp();
        RegisterClientComponents();
        const ModelTest::Bytes figure = Compile(ModelInstanceTest::kFigure);
        const ModelTest::Bytes crate = Compile(ModelInstanceTest::kCrate);
        // The main and the frenzy model are the same compiled figure, so both have the "head" bone
        // and a model attached there can move between them. The hat and the rogue-like model are
        // plain crates.
        std::vector<std::pair<std::string, std::string>> files = {
            {"Models/Main.mdl", std::string(figure.begin(), figure.end())},
            {"Models/Frenzy.mdl", std::string(figure.begin(), figure.end())},
            {"Models/Hat.mdl", std::string(crate.begin(), crate.end())},
            {VDef::kDefaultRogueLikeModel, std::string(crate.begin(), crate.end())},
        };
        // No rogue-like texture: the pack holds none.
        for (const auto& archetype : kArchetypes)
            files.push_back({archetype[0], std::string("*ROGUE_LIKE_TEXTURE \"\"\n") + archetype[1]});
        // The pack has to be complete before the loads below, which name their files by path
        // inside it.
        WritePack(files);
        ASSERT_TRUE(world.Init());
        for (const auto& archetype : kArchetypes)
            ASSERT_NE(world.GetArchetypeManager().LoadArchetypeFile(archetype[0]), nullptr) << archetype[0];
        // Bases are resolved after the whole table is loaded, so the order of the rows does not
        // matter to this step.
        ASSERT_TRUE(world.GetArchetypeManager().ResolveAllBases());
        // The fixture keeps this model acquired for the whole test and gives it back in TearDown.
        hat = models->Acquire("Models/Hat.mdl");
        ASSERT_NE(hat, -1);
    }
    // Runs even when an ASSERT ended SetUp early, so it has to cope with a half-built fixture; hat
    // still at -1 means there is nothing to release.
    void TearDown() override
    {
        // The order matters: the world goes first because its entities' components work from
        // definitions owned by the archetypes, which are cleared next. The hat is released before
        // the base fixture is torn down, while the model store is still there.
        world.Shutdown();
        world.GetArchetypeManager().Clear();
        if (hat != -1)
            models->Release(hat);
        ModelInstanceFixture::TearDown();
    }

    CClientEntityManager& Manager() { return world.GetEntityManager(); }
    const CArchetype* Get(const char* name) { return world.GetArchetypeManager().FindArchetype(name); }
    // Builds a live, visible, parentless state from zeroed memory. A null archetype, such as a
    // mistyped name passed through Get, becomes id 0xFFFF instead of being dereferenced here. The
    // position is packed into shorts, so positions read back are compared with a tolerance.
    static SNetEntityState State(const CArchetype* archetype, const CVector3& position)
    {
        SNetEntityState state{};
        state.flags = SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
        state.archetypeId = archetype ? archetype->GetId() : 0xFFFF;
        PackVector3Short(position, state.position);
        state.parentId = 0xFFFF;
        state.ownerPlayerIndex = 255;
        return state;
    }
    // Applies one state under the manager's current apply counter, then looks the entity up
    // whatever state it is in. The lookup can come back null, which is why most tests assert the
    // result before using it.
    CClientEntity* Apply(std::uint16_t id, const SNetEntityState& state)
    {
        Manager().ApplyEntityState(id, state, Manager().GetApplyCounter(), 0);
        return Manager().GetEntityAnyState(id).Get();
    }
    // Leaves out entities already marked for deletion but not yet swept from the list, so a count
    // taken right after a removal is not too high.
    std::size_t CountLocal(const std::string& name)
    {
        std::size_t count = 0;
        for (const CClientEntity* entity : Manager().GetLocalEntities())
            count += entity->GetName() == name && !entity->IsPendingDeletion() ? 1 : 0;
        return count;
    }
    // A null entity, an absent component and a component of another class all give null, so one
    // assertion on the result covers the three cases.
    template <typename T> static T* Component(CClientEntity* entity, EComponentType type)
    {
        return entity ? dynamic_cast<T*>(entity->GetComponent(type)) : nullptr;
    }

    // Must stay declared above world, which takes its address: members are built in this order and
    // destroyed in reverse, so meta outlives the world.
    CClientMetaManager meta{nullptr};
    CClientWorld world{&meta, &CreateClientComponentDef};
    std::int32_t hat = -1;
};

} // namespace

TEST(LifeTimeClient, StartsAtTheLifeLessTheEntitysAgeAndCountsDownUnlessPaused)
{
    const struct {
        const char* params;
        std::uint32_t age;
        float start;
    } cases[] = {
        {"*LIFE_TIME 2", 150, 1.85f},
        {"*LIFE_TIME 0.1", 150, 0.0f},
        {"*PROXIMITY_RADIUS -1", 0, 1.0f}, // the default life
    };
    for (const auto& c : cases) {
        CComponentLifeTimeDef def(nullptr);
        ASSERT_TRUE(def.Load(ComponentTest::ParseBlock(c.params), "T"));
        // A mirrored entity: it only waits at 0 for the server.
        CClientEntity entity(nullptr, 3, CClientEntity::kNoEntity, 0, {}, 0.0f, 0, 0, false);
        CComponentLifeTimeClient life(&entity, &def);
        ASSERT_TRUE(life.Init(c.age));
        EXPECT_NEAR(life.GetRemainingTime(), c.start, 1e-5f) << c.params;
        EXPECT_FALSE(life.PredictsDeath());
        life.Update(0.05f);
        EXPECT_NEAR(life.GetRemainingTime(), std::max(c.start - 0.05f, 0.0f), 1e-5f) << c.params;
        // Sixty steps of 0.05 s make 3 s, more than the longest start of 1.85 s, so each case must
        // reach 0 and stay there without going negative.
        for (int i = 0; i < 60; ++i)
            life.Update(0.05f);
        EXPECT_FLOAT_EQ(life.GetRemainingTime(), 0.0f) << c.params;
    }

    CComponentLifeTimeDef def(nullptr);
    ASSERT_TRUE(def.Load(ComponentTest::ParseBlock("*LIFE_TIME 2 *PREDICT_DEATH_ON_CLIENT 1"), "T"));
    // Built without an entity, so what follows rests on the definition and the snapshots alone.
    CComponentLifeTimeClient life(nullptr, &def);
    ASSERT_TRUE(life.Init(0));
    EXPECT_TRUE(life.PredictsDeath());
    SNetEntityState paused{};
    paused.flags2 = CComponentLifeTimeClient::kPausedFlag;
    // The new state comes first and the previous one second. The pause follows the first: 1.5 s
    // pass here without touching the 2 s left, and after the unpaused state below the same 1.5 s
    // leave 0.5.
    life.ApplySnapshot(paused, paused, false);
    EXPECT_TRUE(life.IsPaused());
    life.Update(1.5f);
    EXPECT_FLOAT_EQ(life.GetRemainingTime(), 2.0f);
    life.ApplySnapshot(SNetEntityState{}, paused, false);
    life.Update(1.5f);
    EXPECT_FLOAT_EQ(life.GetRemainingTime(), 0.5f);
}

TEST_F(LifeTimeSpawnClient, AClientOnlyEntityEndsItselfInTheFrameItsTimeRunsOut)
{
    // Held by handle because the entity is deleted during the test; a raw pointer could not be
    // asked afterwards whether it is still valid.
    const CHandle<CClientEntity> spark = Manager().SpawnLocalEntityHandle("T_SPARK", {1, 0, 1}, 0);
    ASSERT_TRUE(spark.IsValid());
    ASSERT_NE(Component<CComponentLifeTimeClient>(spark.Get(), COMPONENT_LIFE_TIME), nullptr);
    Manager().Update(0.5f);
    Manager().Update(0.49f);
    EXPECT_TRUE(spark.IsValid());
    EXPECT_EQ(CountLocal("T_SPARK"), 1u);
    Manager().Update(0.02f);
    EXPECT_FALSE(spark.IsValid());
    EXPECT_EQ(Manager().GetLocalEntities().size(), 0u);
}

TEST_F(LifeTimeSpawnClient, TheDestroyClientSpawnsItsClientOnlyArchetypesByTheImpactRule)
{
    const struct {
        const char* archetype;
        bool impact;
        std::size_t debris;
    } cases[] = {
        {"T_BOX", true, 4},       // ARCHETYPE once, then NUM 3; the server's and NUM 0 spawn nothing
        {"T_BOX", false, 0},      // IGNORE_DESTROY_NO_IMPACT
        {"T_BOX_ANY", false, 3},
        {"T_BOX_ANY", true, 3},
    };
    std::uint16_t id = 10;
    for (const auto& c : cases) {
        // Clears the debris of the previous case, so that each count starts from zero.
        Manager().DestroyEntities(-1, false);
        CClientEntity* box = Apply(id, State(Get(c.archetype), {4, 0, 2}));
        ASSERT_NE(box, nullptr) << c.archetype;
        // The second argument tells whether the removal came with an impact. T_BOX sets
        // IGNORE_DESTROY_NO_IMPACT and spawns nothing without one; T_BOX_ANY leaves it out and
        // spawns its three either way.
        Manager().RemoveEntities({id}, c.impact, false);
        EXPECT_EQ(CountLocal("T_DEBRIS"), c.debris) << c.archetype << " impact " << c.impact;
        EXPECT_EQ(CountLocal("T_SERVER_THING"), 0u);
        // Debris appears where the box stood. In the case that spawns nothing the list is empty
        // and this loop checks nothing.
        for (const CClientEntity* debris : Manager().GetLocalEntities()) {
            EXPECT_NEAR(debris->GetPosition().x, 4.0f, 1e-3f);
            EXPECT_NEAR(debris->GetPosition().z, 2.0f, 1e-3f);
        }
        ++id;
    }
}

TEST_F(LifeTimeSpawnClient, TheDeathClientSpawnsAtTheDeathAndAgainAtARemovalWhileAlive)
{
    CClientEntity* barrel = Apply(20, State(Get("T_BARREL"), {1, 0, 1}));
    ASSERT_NE(barrel, nullptr);
    // The definition has no client part, so the set makes none; the class is whole.
    EXPECT_EQ(barrel->GetComponent(COMPONENT_SPAWN_ON_DEATH), nullptr);
    CComponentSpawnOnDeathClient death(barrel, barrel->GetDef(COMPONENT_SPAWN_ON_DEATH));
    ASSERT_TRUE(death.Init(0));
    death.OnDeath();
    EXPECT_EQ(CountLocal("T_DEBRIS"), 2u);
    // The component keeps no memory of having spawned: the entity is still active, so a removal
    // after the death spawns the two again, 2 + 2 = 4.
    death.OnDestroyed(false);
    EXPECT_EQ(CountLocal("T_DEBRIS"), 4u);
    // Once the entity is gone nothing more comes.
    SNetEntityState gone = State(Get("T_BARREL"), {1, 0, 1});
    // With the active bit cleared the entity counts as gone, and from here neither call may add to
    // the four, whatever the impact argument.
    gone.flags &= ~SNetEntityState::kFlagActive;
    Apply(20, gone);
    death.OnDeath();
    death.OnDestroyed(true);
    EXPECT_EQ(CountLocal("T_DEBRIS"), 4u);
}

TEST_F(LifeTimeSpawnClient, TheCreateClientSpawnsAtTheParentsBoneOrAtItsOwnPosition)
{
    CClientEntity* figure = Apply(30, State(Get("T_FIGURE"), {5, 0, 5}));
    ASSERT_NE(figure, nullptr);
    auto* vis = Component<CComponentVisualization>(figure, COMPONENT_VISUALIZATION);
    ASSERT_NE(vis, nullptr);
    ASSERT_NE(vis->GetCurrentModel(), nullptr);
    Engine::CModelInstance* node = vis->GetCurrentModel()->GetNode();
    CTransform head;
    ASSERT_TRUE(node->FindAttachment("head", &head));

    SNetEntityState muzzle = State(Get("T_MUZZLE"), {2, 0, 2});
    // Must be the id the figure was applied under. The two stand apart, at (5, 0, 5) and (2, 0,
    // 2), so debris at the muzzle's own place would fail the checks below.
    muzzle.parentId = 30;
    ASSERT_NE(Apply(31, muzzle), nullptr);
    ASSERT_EQ(CountLocal("T_DEBRIS"), 1u);
    const CVector3 atBone = Manager().GetLocalEntities().back()->GetPosition();
    EXPECT_NEAR(atBone.x, head.position.x, 1e-3f);
    EXPECT_NEAR(atBone.y, head.position.y, 1e-3f);
    EXPECT_NEAR(atBone.z, head.position.z, 1e-3f);
    // Both entities stand at height 0, so this rules out a spawn at either one's origin and a head
    // transform that was never filled in.
    EXPECT_GT(atBone.y, 1.0f);

    // Without a parent: the entity's own smoothed position.
    ASSERT_NE(Apply(32, State(Get("T_MUZZLE"), {2, 0, 3})), nullptr);
    ASSERT_EQ(CountLocal("T_DEBRIS"), 2u);
    const CVector3 own = Manager().GetLocalEntities().back()->GetPosition();
    EXPECT_NEAR(own.x, 2.0f, 1e-3f);
    EXPECT_NEAR(own.z, 3.0f, 1e-3f);
}

TEST_F(LifeTimeSpawnClient, TheFrenzyMovesSlotZeroBetweenTheMainAndTheFrenzyModel)
{
    // The two archetypes differ in BONE_ATTACHABLE1, "head" against "tail", and the figure has no
    // "tail". The hat is first attached to "head" in both, so any difference after the frenzy
    // comes from that definition entry.
    for (const auto& [name, swaps] : {std::pair<const char*, bool>{"T_FIGURE", true}, {"T_TAILLESS", false}}) {
        Manager().DestroyEntities(-1, false);
        SNetEntityState state = State(Get(name), {0, 0, 5});
        CClientEntity* figure = Apply(40, state);
        auto* vis = Component<CComponentVisualization>(figure, COMPONENT_VISUALIZATION);
        ASSERT_NE(vis, nullptr) << name;
        vis->AttachModel({0, "head", hat, false, false});
        Engine::CEngineNode* main = vis->GetModel(VDef::MODEL_MAIN)->GetNode();
        Engine::CEngineNode* frenzy = vis->GetTavorakModel()->GetNode();
        ASSERT_EQ(vis->GetAttachedModel(0)->GetNode()->GetParent(), main) << name;
        state.flags2 |= CComponentVisualization::kFlag2Frenzy;
        Apply(40, state);
        EXPECT_TRUE(vis->IsFrenzy());
        // A bone the frenzy model lacks leaves the model where it was.
        EXPECT_EQ(vis->GetAttachedModel(0)->GetNode()->GetParent(), swaps ? frenzy : main) << name;
        // Leaving the frenzy brings the hat back to the main model; for T_TAILLESS it never left.
        state.flags2 &= ~CComponentVisualization::kFlag2Frenzy;
        Apply(40, state);
        EXPECT_EQ(vis->GetAttachedModel(0)->GetNode()->GetParent(), main) << name;
    }
}

// With 2.5 s left there is no blink, with 1.5 s it is four frames on and four off, and with 0.5 s
// two on and two off. A paused lifetime does not blink even at 0.5 s.
TEST_F(LifeTimeSpawnClient, BlinkingWithTheLifetimeSlowThenFastAndNoneWhilePaused)
{
    const struct {
        float remaining;
        bool paused;
        std::vector<bool> added; // eight frames
    } cases[] = {
        {2.5f, false, {false, false, false, false, false, false, false, false}},
        {1.5f, false, {true, true, true, true, false, false, false, false}},
        {0.5f, false, {true, true, false, false, true, true, false, false}},
        {0.5f, true, {false, false, false, false, false, false, false, false}},
    };
    std::uint16_t id = 50;
    for (const auto& c : cases) {
        SNetEntityState state = State(Get("T_BLINKER"), {0, 0, 5});
        CClientEntity* blinker = Apply(id, state);
        auto* life = Component<CComponentLifeTimeClient>(blinker, COMPONENT_LIFE_TIME);
        auto* vis = Component<CComponentVisualization>(blinker, COMPONENT_VISUALIZATION);
        ASSERT_TRUE(life && vis);
        // Down to the remaining time; the new entity's frame counter is at 0.
        life->Update(life->GetRemainingTime() - c.remaining);
        if (c.paused) {
            state.flags2 |= CComponentLifeTimeClient::kPausedFlag;
            Apply(id, state);
        }
        for (std::size_t frame = 0; frame < c.added.size(); ++frame) {
            // Eight steps of 0.001 s take 0.008 s in all, too little to carry the remaining time
            // from one blink speed into another.
            blinker->Update(0.001f);
            const CColor& add = vis->GetModel(VDef::MODEL_MAIN)->GetPendingObjectColor();
            EXPECT_FLOAT_EQ(add.r, c.added[frame] ? 1.0f : 0.0f) << c.remaining << " frame " << frame;
            EXPECT_FLOAT_EQ(add.a, c.added[frame] ? 2.0f : 1.0f) << c.remaining << " frame " << frame;
        }
        // A new id gives the next case a new entity, with a full lifetime and a frame count at 0.
        ++id;
    }
}

TEST_F(LifeTimeSpawnClient, TheAppearEdgeSpawnsTheAppearArchetypeOnceAndFadesInOverTheAppearingTime)
{
    SNetEntityState state = State(Get("T_APPEARING"), {3, 0, 4});
    CClientEntity* entity = Apply(60, state);
    ASSERT_NE(entity, nullptr);
    // The entity was first applied without this flag, so setting it now makes the edge. Applying
    // the same state again below is no edge and must spawn nothing more.
    state.flags |= CComponentVisualization::kFlagAppear;
    Apply(60, state);
    Manager().Update(1.0f / 30.0f);
    ASSERT_EQ(CountLocal("T_DEBRIS"), 1u);
    EXPECT_NEAR(Manager().GetLocalEntities().back()->GetPosition().x, 3.0f, 1e-3f);
    Apply(60, state);
    Manager().Update(1.0f / 30.0f);
    EXPECT_EQ(CountLocal("T_DEBRIS"), 1u);

    // Half a second, twice as fast as a second; the additional model's own
    // dissolve then keeps that speed.
    auto* vis = Component<CComponentVisualization>(entity, COMPONENT_VISUALIZATION);
    ASSERT_NE(vis, nullptr);
    // APPEARING_TIME is 0.5, and 1 / 0.5 gives a speed of 2. Each 0.25 s step therefore moves the
    // dissolve by 0.5, from 1 to 0.5 and then to 0. The manager updates above did not move it.
    EXPECT_FLOAT_EQ(vis->GetDissolveSpeed(), 2.0f);
    vis->UpdateVisuals(0.25f, 1.0f);
    EXPECT_NEAR(vis->GetMainDissolve(), 0.5f, 1e-5f);
    vis->UpdateVisuals(0.25f, 1.0f);
    EXPECT_NEAR(vis->GetMainDissolve(), 0.0f, 1e-5f);
    Anim::SAnimEvent dissolve;
    dissolve.type = Anim::ANIM_EVENT_DISSOLVE_MODEL;
    std::snprintf(dissolve.params, sizeof(dissolve.params), "ADDITIONAL");
    vis->OnAnimEvent(dissolve);
    // At a speed of 1 this step would move the dissolve by just 0.25, so 0.5 shows that the speed
    // set by the appearance is still in use.
    vis->UpdateVisuals(0.25f, 1.0f);
    EXPECT_NEAR(vis->GetAdditionalDissolve(), 0.5f, 1e-5f);
}
