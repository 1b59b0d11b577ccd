// World-event scripts: the running list's walk, loading the step graph from
// "Events/<name>.ev", and the steps running in a server world with a dungeon.
#include "game/components/interaction/ComponentUsableEvent.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/world/Archetype.h"
#include "game/world/DoorStateAction.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/ExperienceAction.h"
#include "game/world/Process.h"
#include "game/world/ProcessList.h"
#include "game/world/SpawnAction.h"
#include "game/world/World.h"
#include "game/world/WorldEventScript.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A step that logs its updates and finishes after a number of them.
class CLoggedStep : public CProcess {
public:
    // The number of updates counts the one that finishes the step: with 1 it finishes on its first
    // update, with 2 on its second.
    CLoggedStep(std::string name, std::vector<std::string>& log, int updates = 1)
        : name(std::move(name)), log(log), left(updates)
    {
    }
    void Update(float) override
    {
        log.push_back(name);
        // The counter is never set back, so a step started again after finishing goes from 0 to -1
        // and finishes on its first update once more.
        if (--left <= 0)
            SetFinished();
    }

private:
    std::string name;
    std::vector<std::string>& log;
    int left;
};

TEST(ProcessTest, TypeNamesAreExactAndEverythingElseIsNone)
{
    const struct {
        const char* name;
        EProcessType type;
    } cases[] = {
        {"NONE", PROCESS_TYPE_NONE},
        {"SPAWN", PROCESS_TYPE_SPAWN},
        {"EXPERIENCE", PROCESS_TYPE_EXPERIENCE},
        {"DOOR_STATE", PROCESS_TYPE_DOOR_STATE},
        {"spawn", PROCESS_TYPE_NONE},
        {"DOOR_STATE ", PROCESS_TYPE_NONE},
        {"", PROCESS_TYPE_NONE},
        {nullptr, PROCESS_TYPE_NONE},
    };
    // The message swaps a null name for a text, since a null C string must not be streamed.
    for (const auto& c : cases)
        EXPECT_EQ(ProcessTypeFromName(c.name), c.type) << (c.name ? c.name : "(null)");
}

TEST(ProcessTest, AStepStartsWithItsLastPredecessor)
{
    CProcess step;
    // With no predecessors pending, Start has nothing to wait for and reports the step ready at
    // once.
    EXPECT_TRUE(step.Start()); // a root
    step.SetPending(2);
    // Each Start stands for one finished predecessor. The first lowers 2 to 1 and reports false,
    // the second lowers 1 to 0 and reports true.
    EXPECT_FALSE(step.Start());
    EXPECT_EQ(step.GetPending(), 1u);
    EXPECT_TRUE(step.Start());
    EXPECT_TRUE(step.IsReady());
    // At 0 the count stays where it is instead of wrapping round, so a step can be run again.
    EXPECT_TRUE(step.Start()); // started again
}

TEST(ProcessListTest, TheWalkReachesStepsStartedDuringItAndFiresEachLinkOnce)
{
    std::vector<std::string> log;
    CLoggedStep a("A", log), b("B", log), c("C", log);
    a.AddSuccessor(&b);
    // A second link to the same successor is refused. Otherwise A would lower B's count twice.
    EXPECT_FALSE(a.AddSuccessor(&b));
    a.AddSuccessor(&c);
    b.AddSuccessor(&c);
    // The test sets the counts by hand to match the links: B follows A alone, while C follows both
    // A and B.
    b.SetPending(1);
    c.SetPending(2);

    CProcessList list;
    list.Add(&a, 7);
    // The refused Add must not replace the source either; the id 7 is checked on all three steps
    // below.
    list.Add(&a, 9); // already running: unchanged
    EXPECT_EQ(list.GetCount(), 1u);
    list.Update(0.1f);
    // A finishes, starts B and lowers C; B, reached in the same walk, starts C.
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(list.IsEmpty());
    // Only A was added with a source, so B and C have taken theirs from the step that started
    // them. The links are gone because each is dropped once it has fired.
    for (const CProcess* step : {&a, &b, &c}) {
        EXPECT_EQ(step->GetSourceId(), 7u);
        EXPECT_TRUE(step->GetSuccessors().empty());
    }

    // Started again, the finished root leaves without starting anything.
    log.clear();
    // With its links dropped, A runs alone this time. B and C would show in the log if a link had
    // outlived its first firing.
    list.Add(&a, 3);
    list.Update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
    EXPECT_TRUE(list.IsEmpty());
}

TEST(ProcessListTest, StopAllEmptiesTheListAndCutsTheLinksOfTheRunningSteps)
{
    std::vector<std::string> log;
    // A needs two updates, so it is still running when StopAll comes after the first.
    CLoggedStep a("A", log, 2), b("B", log);
    a.AddSuccessor(&b);
    b.SetPending(1);
    CProcessList list;
    list.Add(&a, 1);
    list.Update(0.1f);
    list.StopAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(a.GetSuccessors().empty());
    // A kept its counter of 1 through the stop, so it finishes on the first of the two updates
    // below and the second finds an empty list. The log holds one entry from before the stop and
    // one from after.
    list.Add(&a, 1);
    list.Update(0.1f);
    list.Update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A"}));
    // B was never running, so StopAll left its count alone, and with the link cut A's finish did
    // not lower it.
    EXPECT_EQ(b.GetPending(), 1u);
}

// A world whose level has a (blank) random dungeon while the test wants one.
class CDungeonWorld : public TestSupport::CTestWorld {
public:
    // Read anew on each call, so a test can take the dungeon away and give it back between two
    // steps.
    CRandomDungeon* GetRandomDungeon() const override { return withDungeon ? &dungeon : nullptr; }

    bool withDungeon = true;
    // Mutable because the const getter above hands out a pointer that is not const.
    mutable CRandomDungeon dungeon;
};

constexpr float kStep = 1.0f / 30.0f;
// Put into an id before Load, so a test can tell that a failed load has not written to it.
constexpr std::uint32_t kNoId = 0xDEADu;

class WorldEventScriptTest : public ArchetypeTest::ArchetypeWorld {
protected:
    void SetUp() override
    {
        ArchetypeWorld::SetUp();
        // The classes are registered before Init, so the world finds them when it builds
        // archetypes and components.
        TestSupport::RegisterWorldTestClasses(classes);
        classes.Def(COMPONENT_USABLE_EVENT,
                    [](CArchetypeManager* archetypes) -> IComponentDef* { return new CComponentUsableEventDef(archetypes); });
        classes.Component(COMPONENT_USABLE_EVENT, &TestSupport::MakeTestComponent<CComponentUsableEvent>);
        world.SetServer(&server);
        ASSERT_TRUE(world.Init(1234, nullptr));
        // Borrowed from the world and valid only between Init and Clear, so a test that
        // initialised the world again would have to fetch it again.
        scripts = world.GetEventScript();
        ASSERT_NE(scripts, nullptr);
        ASSERT_NE(scripts->GetRunningList(), nullptr);
    }
    void TearDown() override
    {
        // The world lets go of its entities and scripts before the base class takes down what they
        // were built from.
        world.Clear();
        ArchetypeWorld::TearDown();
    }

    CEntityManager& Entities() { return *world.GetEntityManager(); }
    CHandle<CEntity> SpawnNamed(const std::string& name, const CVector3& at)
    {
        return Entities().SpawnEntityWithDefaultTeam(name, at, {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
    }
    // The source of the scripts: a wall, which nothing moves.
    CHandle<CEntity> SpawnSource(const CVector3& at = {10.0f, 0.0f, 5.0f}) { return SpawnNamed("WALL", at); }

    // Uses EXPECT, since ASSERT cannot be used in a function that returns a value. After a failure
    // the caller goes on with whatever id Load left.
    std::uint32_t LoadScript(const std::string& name)
    {
        std::uint32_t id = kNoId;
        EXPECT_TRUE(scripts->Load(name, id)) << name;
        return id;
    }
    // The script's step in file order.
    template <class T = CProcess> T* StepOf(std::uint32_t id, std::size_t index)
    {
        // Gives null for an unknown script, for an index past the last step and for a step of
        // another type than T. Callers therefore check the pointer, which also proves the type the
        // file asked for.
        const CWorldEventScript::ProcessList* steps = scripts->FindScript(id);
        if (steps == nullptr || index >= steps->size())
            return nullptr;
        return dynamic_cast<T*>((*steps)[index].get());
    }
    bool IsRunning(const CProcess* step) const { return scripts->GetRunningList()->Contains(step); }
    // One count is a thirtieth of a second of world time, so 60 counts are about 2 s.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            world.Update(kStep);
    }
    // Sets the health directly, without a hit. The entity has to be alive and to have a
    // take-damage component, as neither is checked, and it keeps its handle afterwards.
    static void Kill(const CHandle<CEntity>& entity)
    {
        static_cast<CComponentTakeDamage*>(entity.Get()->GetComponent(COMPONENT_TAKE_DAMAGE))->SetHealth(0.0f);
    }
    // Steps until the spawn step has spawned more than it had; the number of steps taken.
    int StepsUntilNextSpawn(const CSpawnAction& spawn, int limit = 200)
    {
        // Compares the running total and not the list of spawned entities, because that list is
        // emptied when the step finishes.
        const std::uint32_t before = spawn.GetSpawnedCount();
        for (int steps = 1; steps <= limit; ++steps) {
            Step();
            if (spawn.GetSpawnedCount() != before)
                return steps;
        }
        // The limit ran out. Callers expect a positive count, so -1 fails their check.
        return -1;
    }

    // Declared before the world so that it is destroyed after it; the world holds a pointer to it.
    TestSupport::CRecordingWorldServer server;
    CDungeonWorld world;
    CWorldEventScript* scripts = nullptr;
};

TEST_F(WorldEventScriptTest, StepsLeftWithoutKeysTakeTheirDefaults)
{
    const std::uint32_t id = LoadScript("Defaults");
    // StepOf gives null for a wrong type, so the four casts also check that the file's step types
    // came out in file order.
    const auto* spawn = StepOf<CSpawnAction>(id, 0);
    const auto* none = StepOf<CExperienceAction>(id, 1);
    const auto* some = StepOf<CExperienceAction>(id, 2);
    const auto* door = StepOf<CDoorStateAction>(id, 3);
    ASSERT_TRUE(spawn && none && some && door);
    EXPECT_EQ(spawn->GetTeam(), 2);
    EXPECT_EQ(spawn->GetNum(), 0u);
    EXPECT_EQ(spawn->GetInterval(), 0.0f);
    EXPECT_EQ(spawn->GetArchetype(), "");
    EXPECT_FALSE(spawn->GetWaitForKill());
    EXPECT_TRUE(spawn->GetPlaceRandom());
    EXPECT_EQ(spawn->GetOffsetX(), 0.0f);
    EXPECT_EQ(spawn->GetOffsetZ(), 0.0f);
    // The two experience steps differ only in whether an amount is given, so 0 is the default and
    // 25 is what was read.
    EXPECT_EQ(none->GetExperience(), 0u);
    EXPECT_EQ(some->GetExperience(), 25u);
    EXPECT_TRUE(door->GetEnable());
    // Every step is a root.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(StepOf(id, i)->GetPending(), 0u);
}

TEST_F(WorldEventScriptTest, TheGraphRunsARootThenItsSuccessorThenTheStepAfterBoth)
{
    const CHandle<CEntity> source = SpawnSource();
    const std::uint32_t id = LoadScript("Graph");
    auto* a = StepOf<CSpawnAction>(id, 0);
    auto* b = StepOf<CSpawnAction>(id, 1);
    auto* c = StepOf<CDoorStateAction>(id, 2);
    ASSERT_TRUE(a && b && c);
    // The counts match the graph: B follows A, and C follows both A and B.
    EXPECT_EQ(b->GetPending(), 1u);
    EXPECT_EQ(c->GetPending(), 2u);
    EXPECT_FALSE(c->GetEnable());
    // Successors stand in file order, which is also the order in which a finishing step starts
    // them.
    EXPECT_EQ(a->GetSuccessors(), (std::vector<CProcess*>{b, c}));

    ASSERT_TRUE(scripts->StartEvent(source.Get()->GetId(), id));
    EXPECT_TRUE(IsRunning(a));
    EXPECT_FALSE(IsRunning(b));
    Step();
    // The first entity comes on the very first step, and B stays idle until A has finished.
    ASSERT_EQ(a->GetSpawned().size(), 1u);
    EXPECT_EQ(b->GetSpawnedCount(), 0u);

    // The only entity of A is dead now, which is what A was waiting for.
    Kill(a->GetSpawned()[0]);
    Step();
    EXPECT_TRUE(a->IsFinished());
    EXPECT_FALSE(IsRunning(a));
    // B started and spawned in the same step; C waits for B alone.
    EXPECT_TRUE(IsRunning(b));
    // The script was started with the source at its root only; B got the id when A started it.
    EXPECT_EQ(b->GetSourceId(), source.Get()->GetId());
    ASSERT_EQ(b->GetSpawned().size(), 1u);
    EXPECT_EQ(c->GetPending(), 1u);
    EXPECT_FALSE(IsRunning(c));

    // The last link: B finishes, lowers C from 1 to 0 and starts it, and C does its work in the
    // same walk, so one step empties the list.
    Kill(b->GetSpawned()[0]);
    Step();
    EXPECT_TRUE(b->IsFinished());
    EXPECT_TRUE(c->IsFinished());
    EXPECT_TRUE(scripts->GetRunningList()->IsEmpty());
}

TEST_F(WorldEventScriptTest, AStepNamingOnePredecessorTwiceStartsWhenItFinishes)
{
    const std::uint32_t id = LoadScript("RepeatedPrev");
    CProcess* b = StepOf(id, 1);
    ASSERT_NE(b, nullptr);
    // The name given twice counts once. With a count of 2, B would wait for a second finish that
    // never comes, because A has a single link to it.
    EXPECT_EQ(b->GetPending(), 1u);
    ASSERT_TRUE(scripts->StartEvent(SpawnSource().Get()->GetId(), id));
    // One step is enough for both: B is added behind A and reached in the same walk.
    Step();
    EXPECT_TRUE(b->IsFinished());
    EXPECT_TRUE(scripts->GetRunningList()->IsEmpty());
}

TEST_F(WorldEventScriptTest, AGapEndsTheListOfPredecessors)
{
    const std::uint32_t id = LoadScript("Gap");
    CProcess* a = StepOf(id, 0);
    CProcess* b = StepOf(id, 1);
    CProcess* last = StepOf(id, 2);
    ASSERT_TRUE(a && b && last);
    // Only the name before the gap counts, so the last step waits for the first alone. The second
    // step has no link and runs as a root of its own.
    EXPECT_EQ(last->GetPending(), 1u);
    EXPECT_EQ(a->GetSuccessors(), (std::vector<CProcess*>{last}));
    EXPECT_TRUE(b->GetSuccessors().empty());
}

TEST_F(WorldEventScriptTest, ASpawnOfThreeSpawnsOneEveryIntervalAndFinishesWhenNoneIsAlive)
{
    const CHandle<CEntity> source = SpawnSource({10.0f, 0.0f, 5.0f});
    const std::uint32_t id = LoadScript("SpawnThree");
    auto* spawn = StepOf<CSpawnAction>(id, 0);
    CProcess* after = StepOf(id, 1);
    ASSERT_TRUE(spawn && after);
    EXPECT_TRUE(spawn->GetWaitForKill());
    EXPECT_FALSE(spawn->GetPlaceRandom());
    ASSERT_TRUE(scripts->StartEvent(source.Get()->GetId(), id));

    // The interval lies between spawns and not before the first, so the first entity comes on step
    // 1.
    EXPECT_EQ(StepsUntilNextSpawn(*spawn), 1);
    // 2 s are 60 steps, give or take the rounding of the timer.
    const int second = StepsUntilNextSpawn(*spawn);
    EXPECT_GE(second, 59);
    EXPECT_LE(second, 61);
    const int third = StepsUntilNextSpawn(*spawn);
    EXPECT_GE(third, 59);
    EXPECT_LE(third, 61);
    // A copy, because the step empties its own list when it finishes and the handles are needed
    // until then.
    const std::vector<CHandle<CEntity>> spawned = spawn->GetSpawned();
    ASSERT_EQ(spawned.size(), 3u);
    for (const CHandle<CEntity>& entity : spawned) {
        ASSERT_TRUE(entity.IsValid());
        EXPECT_EQ(entity.Get()->GetArchetype()->GetName(), "WORLD_ENEMY");
        EXPECT_EQ(entity.Get()->GetTeam(), 2);
        // The source's place plus the offsets, y kept.
        EXPECT_FLOAT_EQ(entity.Get()->GetPosition().x, 11.5f);
        EXPECT_FLOAT_EQ(entity.Get()->GetPosition().y, 0.0f);
        // The offsets are added to the source's place at 10 and 5: x is 10 + 1.5 = 11.5 and z is 5
        // - 2 = 3.
        EXPECT_FLOAT_EQ(entity.Get()->GetPosition().z, 3.0f);
    }

    // Nothing more is spawned, and the step waits while one of them lives.
    Kill(spawned[0]);
    // One entity is dead and one is destroyed outright. Both must count as gone, or the step would
    // wait for ever on a handle that leads nowhere.
    Entities().DestroyEntityByHandle(spawned[1], false, false);
    // 90 steps are 3 s, longer than the interval of 2 s, so a fourth spawn would show in the
    // count.
    Step(90);
    EXPECT_EQ(spawn->GetSpawnedCount(), 3u);
    EXPECT_FALSE(spawn->IsFinished());
    EXPECT_FALSE(after->IsFinished());

    // A hit past 0 leaves it as dead as 0 does.
    static_cast<CComponentTakeDamage*>(spawned[2].Get()->GetComponent(COMPONENT_TAKE_DAMAGE))->SetHealth(-3.0f);
    Step();
    EXPECT_TRUE(spawn->IsFinished());
    // The list is emptied at the finish, while the copy taken above still holds the three handles.
    EXPECT_TRUE(spawn->GetSpawned().empty());
    EXPECT_TRUE(after->IsFinished());
    EXPECT_TRUE(scripts->GetRunningList()->IsEmpty());
}

TEST_F(WorldEventScriptTest, ASpawnOfNoneFinishesAtOnceAndStartsItsSuccessor)
{
    const std::uint32_t id = LoadScript("SpawnNone");
    ASSERT_TRUE(scripts->StartEvent(SpawnSource().Get()->GetId(), id));
    // Counted after the source was spawned, so the comparison below sees only what the script
    // adds.
    const std::size_t entities = Entities().GetEntityCount();
    Step();
    // With nothing to spawn there is nobody to wait for, so the step finishes on its first update
    // and its successor still runs in the same walk.
    EXPECT_TRUE(StepOf(id, 0)->IsFinished());
    EXPECT_TRUE(StepOf(id, 1)->IsFinished());
    EXPECT_EQ(Entities().GetEntityCount(), entities);
    EXPECT_TRUE(scripts->GetRunningList()->IsEmpty());
}

TEST_F(WorldEventScriptTest, ASpawnWaitsForADungeonAndAnUnpausedWorld)
{
    const std::uint32_t id = LoadScript("SpawnThree");
    auto* spawn = StepOf<CSpawnAction>(id, 0);
    ASSERT_NE(spawn, nullptr);
    ASSERT_TRUE(scripts->StartEvent(SpawnSource().Get()->GetId(), id));
    // The script is running here, but without a dungeon the spawn step leaves its count at 0 and
    // tries again later.
    world.withDungeon = false;
    Step(5);
    EXPECT_EQ(spawn->GetSpawnedCount(), 0u);
    world.withDungeon = true;
    world.SetPaused(true);
    Step(5);
    EXPECT_EQ(spawn->GetSpawnedCount(), 0u);
    // The expired timer tries again on the first step that runs the scripts.
    world.SetPaused(false);
    // One step is enough after the ten without a spawn. A failed try does not start the interval
    // again, or the first entity would be up to 2 s late.
    Step();
    EXPECT_EQ(spawn->GetSpawnedCount(), 1u);
}

TEST_F(WorldEventScriptTest, ASpawnWithAGoneSourceNeverSpawnsNorFinishes)
{
    const std::uint32_t id = LoadScript("SpawnThree");
    auto* spawn = StepOf<CSpawnAction>(id, 0);
    ASSERT_NE(spawn, nullptr);
    const CHandle<CEntity> gone = SpawnSource();
    ASSERT_TRUE(scripts->StartEvent(gone.Get()->GetId(), id));
    // Destroyed before the first step, so the script never sees its source alive.
    Entities().DestroyEntityByHandle(gone, false, false);
    // 150 steps are 5 s, more than two intervals, so a spawn that was merely late would show.
    Step(150);
    EXPECT_EQ(spawn->GetSpawnedCount(), 0u);
    // No entity of the step is alive, yet it must not take that for the end, since it has not
    // spawned its three.
    EXPECT_FALSE(spawn->IsFinished());
    EXPECT_TRUE(IsRunning(spawn));
}

TEST_F(WorldEventScriptTest, AnEntityTakingOverAGoneSourcesIdIsNotItsSource)
{
    const std::uint32_t id = LoadScript("SpawnThree");
    auto* spawn = StepOf<CSpawnAction>(id, 0);
    ASSERT_NE(spawn, nullptr);
    const CHandle<CEntity> source = SpawnSource();
    const std::uint16_t sourceId = source.Get()->GetId();
    ASSERT_TRUE(scripts->StartEvent(sourceId, id));
    Step();
    // The source was found once by now, so the step knows which entity it belongs to, beyond the
    // bare id.
    ASSERT_EQ(spawn->GetSpawnedCount(), 1u);
    Entities().DestroyEntityByHandle(source, false, false);
    // Freed at the flush, given out again once the next step has found it reusable.
    Step(2);
    CHandle<CEntity> heir;
    // Walls that get other ids stay in the world, so each try is given a different id until the
    // old one comes round. 64 tries bound the search, and the assertion below catches a miss.
    for (int i = 0; i < 64 && !heir.IsValid(); ++i) {
        const CHandle<CEntity> wall = SpawnSource({-20.0f, 0.0f, 0.0f});
        if (wall.IsValid() && wall.Get()->GetId() == sourceId)
            heir = wall;
    }
    ASSERT_TRUE(heir.IsValid());
    // 5 s would be enough for the two missing spawns. A step that looked its source up by id alone
    // would take the heir for it and spawn beside the new wall.
    Step(150);
    EXPECT_EQ(spawn->GetSpawnedCount(), 1u);
}

TEST_F(WorldEventScriptTest, TheTeamOfTheSpawnedEntitiesComesFromItsExactName)
{
    // A name that fits no team gives 0, not the default of 2 that a step without the key takes.
    const struct {
        const char* script;
        std::uint8_t team;
    } cases[] = {{"SpawnThree", 2}, {"SpawnPlayers", 1}, {"SpawnMisspeltTeam", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const std::uint32_t id = LoadScript(c.script);
        auto* spawn = StepOf<CSpawnAction>(id, 0);
        ASSERT_NE(spawn, nullptr);
        EXPECT_EQ(spawn->GetTeam(), c.team);
        // The scripts of the earlier rows go on running meanwhile; each step keeps a list of its
        // own, so the sizes below are not mixed up.
        ASSERT_TRUE(scripts->StartEvent(SpawnSource().Get()->GetId(), id));
        Step();
        ASSERT_EQ(spawn->GetSpawned().size(), 1u);
        EXPECT_EQ(spawn->GetSpawned()[0].Get()->GetTeam(), c.team);
    }
}

TEST_F(WorldEventScriptTest, EachLoadIsACopyOfItsOwnAndUnknownIdsStartNothing)
{
    const std::uint32_t first = LoadScript("SpawnNone");
    const std::uint32_t second = LoadScript("SpawnNone");
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 1u);
    // Loading one file twice builds two sets of steps, so two users of a script never share counts
    // or links.
    EXPECT_NE(StepOf(first, 0), StepOf(second, 0));

    // An unknown id still reports true, so the return value does not tell whether something was
    // started; the empty list does.
    EXPECT_TRUE(scripts->StartEvent(3, 77));
    EXPECT_TRUE(scripts->GetRunningList()->IsEmpty());
    ASSERT_TRUE(scripts->StartEvent(3, second));
    EXPECT_FALSE(IsRunning(StepOf(first, 0)));
    EXPECT_TRUE(IsRunning(StepOf(second, 0)));
    EXPECT_EQ(StepOf(second, 0)->GetSourceId(), 3u);
    // One step carries the second copy through to its end and leaves the first untouched.
    Step();
    EXPECT_FALSE(StepOf(first, 0)->IsFinished());
    EXPECT_TRUE(StepOf(second, 1)->IsFinished());
}

TEST_F(WorldEventScriptTest, ABrokenScriptFailsAndKeepsNothing)
{
    const char* const broken[] = {"BrokenType",        "BrokenNoneType",    "BrokenMissingType",
                                  "BrokenDuplicateId", "BrokenForwardPrev", "BrokenSelfPrev",
                                  "Missing"};
    for (const char* name : broken) {
        SCOPED_TRACE(name);
        // Set anew for each name, so the check below speaks for this load alone.
        std::uint32_t id = kNoId;
        EXPECT_FALSE(scripts->Load(name, id));
        EXPECT_EQ(id, kNoId);
        // A script that fails part of the way through must not leave its first steps behind.
        EXPECT_EQ(scripts->GetScriptCount(), 0u);
        EXPECT_EQ(scripts->GetNextScriptId(), 0u);
    }
    // No id was used up.
    EXPECT_EQ(LoadScript("Graph"), 0u);
}

TEST_F(WorldEventScriptTest, ANameIsNeverCutToAnotherScriptsPath)
{
    // "Events/" + name + ".ev" at the file system's longest path.
    const std::string longest(CFileSystem::kMaxPathLength - 10, 'L');
    // The folder takes 7 characters and the ending 3, so a name 10 shorter than the limit gives a
    // path of exactly the longest length, which still has to load.
    Rewrite("Events/" + longest + ".ev", "*EVENT { { *TYPE \"EXPERIENCE\" } }\n");
    EXPECT_EQ(LoadScript(longest), 0u);
    // One more character would cut ".ev" back to the script above.
    std::uint32_t id = kNoId;
    // This path is 3 characters too long. Cut to the limit it would be exactly the file written
    // above, so a load that succeeded would have run the wrong script.
    EXPECT_FALSE(scripts->Load(longest + ".ev", id));
    EXPECT_FALSE(scripts->Load(longest + "L", id));
    EXPECT_EQ(id, kNoId);
    EXPECT_EQ(scripts->GetScriptCount(), 1u);
}

TEST_F(WorldEventScriptTest, ClearingTheScriptsStopsWhatRunsAndKeepsTheIdsCounting)
{
    const CHandle<CEntity> source = SpawnSource();
    const std::uint32_t id = LoadScript("SpawnThree");
    ASSERT_TRUE(scripts->StartEvent(source.Get()->GetId(), id));
    Step();
    // The spawn step is still running and holds a living entity. It has to leave the running list
    // before its script is destroyed, or the list would keep a pointer to a dead step.
    scripts->ClearScripts();
    EXPECT_TRUE(scripts->GetRunningList()->IsEmpty());
    EXPECT_EQ(scripts->FindScript(id), nullptr);
    // 70 steps are more than the 2 s interval, long enough for a step left in the list to act.
    Step(70);
    // The id 1 and not 0: ids go on counting, so an old id kept by someone cannot start a newer
    // script.
    EXPECT_EQ(LoadScript("SpawnNone"), 1u);

    scripts->Shutdown();
    EXPECT_EQ(scripts->GetRunningList(), nullptr);
    EXPECT_EQ(scripts->GetScriptCount(), 0u);
    // With no running list at all, starting an event still reports true and does nothing.
    EXPECT_TRUE(scripts->StartEvent(1, 1));
    // The world's tick has to cope with the missing list as well.
    Step();
}

TEST_F(WorldEventScriptTest, AnEventUsableLoadsItsScriptAndStartsItWhenUsed)
{
    Rewrite("Archetypes/Test/EventAltar.def", R"(*NAME "EVENT_ALTAR"
*ENTITY_PROFILE "STATIC_WALL"
*COMPONENTS
{
    { *COMPONENT "USABLE_EVENT" *PARAMS { *EVENT "SpawnNone" } }
}
)");
    Rewrite("Archetypes/Test/EventNowhere.def", R"(*NAME "EVENT_NOWHERE"
*ENTITY_PROFILE "STATIC_WALL"
*COMPONENTS
{
    { *COMPONENT "USABLE_EVENT" *PARAMS { *EVENT "Missing" } }
}
)");
    for (const char* path : {"Archetypes/Test/EventAltar.def", "Archetypes/Test/EventNowhere.def"}) {
        CArchetype* archetype = world.GetArchetypeManager()->LoadArchetypeFile(path);
        ASSERT_NE(archetype, nullptr);
        // The base is resolved by hand since these files were loaded after the world's own; they
        // rest on STATIC_WALL for the rest of their data.
        ASSERT_TRUE(archetype->ResolveBase());
    }

    // Each altar loads a copy of the script when it is made, so the first gets id 0 and the second
    // id 1.
    const CHandle<CEntity> first = SpawnNamed("EVENT_ALTAR", {});
    const CHandle<CEntity> second = SpawnNamed("EVENT_ALTAR", {2.0f, 0.0f, 0.0f});
    ASSERT_TRUE(first.IsValid() && second.IsValid());
    // Registered as USABLE_EVENT but looked up under the general usable type, which is how other
    // code finds any usable.
    auto* usable = static_cast<CComponentUsableEvent*>(second.Get()->GetComponent(COMPONENT_USABLE));
    ASSERT_NE(usable, nullptr);
    EXPECT_TRUE(usable->HasEvent());
    EXPECT_EQ(usable->GetEventId(), 1u);
    EXPECT_EQ(scripts->GetScriptCount(), 2u);

    // The first altar is only the user here. The event belongs to the second, so script 1 starts
    // and script 0 stays still.
    usable->SetUser(first, 0);
    CProcess* root = StepOf(1, 0);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(IsRunning(root));
    // The source is the altar that was used and not the one that used it, so a spawn step would
    // place its entities around the altar.
    EXPECT_EQ(root->GetSourceId(), second.Get()->GetId());
    EXPECT_FALSE(IsRunning(StepOf(0, 0)));

    // A usable whose script does not load does not initialise.
    EXPECT_FALSE(SpawnNamed("EVENT_NOWHERE", {}).IsValid());
    // The failed usable left no script behind, so only those of the two altars remain.
    EXPECT_EQ(scripts->GetScriptCount(), 2u);
}

} // namespace
