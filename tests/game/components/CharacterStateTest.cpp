// The character state a player's avatar carries, on a world with the game's
// own classes: the level with its god and skills, the level statistics and
// their score, the off-screen arrow and the customization choices.

#include "game/components/ComponentCustomization.h"
#include "game/components/ComponentLevel.h"
#include "game/components/ComponentLevelStats.h"
#include "game/components/ComponentOffScreenArrow.h"
#include "game/components/SnapshotLayout.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/rules/ComponentCast.h"
#include "game/rules/GameInfo.h"
#include "game/rules/Quest.h"
#include "game/rules/QuestManagerServer.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/SnapshotRecords.h"
#include "tests/game/components/TakeDamageTestUtil.h"
#include "tests/support/NullDbgDraw.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

using namespace DamageTest;

namespace {

// A level of a given number whose generation template is worth some XP.
class CLevelDungeon : public CRandomDungeon {
public:
    // Sets only the two values the score reads and generates no level. The tests keep the object
    // on their stack and point the world at it.
    CLevelDungeon(std::uint32_t number, std::int32_t xp)
    {
        levelNumber = number;
        templates.generation.xp = xp;
    }
};

// A quest whose state the test sets.
class CHeldQuest : public IQuest {
public:
    std::uint8_t GetKind() const override { return 1; }
    std::uint8_t GetState() const override { return state; }
    // Empty, so the quest never advances by itself and its state changes only when a test or Stop
    // changes it.
    void Update(float) override {}
    void Stop() override { state = 2; }

    // Static, so a test can change it without getting hold of the instance the quest manager runs.
    // It outlives each test, which is why the arrow fixture resets it in SetUp.
    static inline std::uint8_t state = kStateRunning;
};

IQuest* MakeHeldQuest(CQuestManagerServer&) { return new CHeldQuest; }

class CharacterWorld : public DamageWorld {
protected:
    // Done in the constructor so that the classes and the avatar's component list are in place
    // before SetUp runs. The arrow gets its game class here but is not on the avatar, so its tests
    // load definitions that carry it.
    CharacterWorld()
    {
        for (EComponentType type : {COMPONENT_LEVEL, COMPONENT_LEVEL_STATS, COMPONENT_OFFSCREEN_ARROW,
                                    COMPONENT_CUSTOMIZATION, COMPONENT_CAST})
            UseGameClasses(type);
        avatarComponents = "{ *COMPONENT \"STATS\" } { *COMPONENT \"LEVEL\" } { *COMPONENT \"LEVEL_STATS\" } "
                           "{ *COMPONENT \"CAST\" } { *COMPONENT \"CUSTOMIZATION\" }";
    }
    void SetUp() override
    {
        DamageWorld::SetUp();
    }
    void TearDown() override
    {
        // The dungeon was a local of the test body and is gone by now. The pointer has to be
        // cleared before the base teardown could read it.
        world.dungeon = nullptr;
        // Gives back the one reference that each successful Load took, while the archetype manager
        // still exists.
        for (const std::string& name : held)
            world.GetArchetypeManager()->ReleaseArchetypeByName(name);
        DamageWorld::TearDown();
    }

    // Writes a definition file, loads it, resolves its base and takes a reference on it. A failed
    // assertion leaves only this helper, so the test continues and its Spawn has no such archetype
    // to use.
    void Load(const std::string& name, const std::string& components)
    {
        Rewrite("Archetypes/Character/" + name + ".def",
                "*NAME \"" + name + "\" *ENTITY_PROFILE \"CHARACTERS\" *ALLWAYS_UPDATE 1\n*COMPONENTS\n{\n" + components + "\n}\n");
        CArchetype* archetype =
            world.GetArchetypeManager()->LoadArchetypeFile(("Archetypes/Character/" + name + ".def").c_str());
        ASSERT_NE(archetype, nullptr) << name;
        ASSERT_TRUE(archetype->ResolveBase());
        ASSERT_TRUE(world.GetArchetypeManager()->AcquireArchetypeByName(name));
        // Recorded only after the reference was taken, so the teardown releases nothing that was
        // not acquired.
        held.push_back(name);
    }
    // Null for a dead handle, a missing component or a component of another class. The component
    // type and T are given separately and have to match.
    template <class T> static T* Of(const CHandle<CEntity>& entity, EComponentType type)
    {
        return entity.Get() ? dynamic_cast<T*>(entity.Get()->GetComponent(type)) : nullptr;
    }
    // Does not check the slot, so it must be one that has a player.
    CHandle<CEntity> AvatarOf(std::uint32_t slot) { return world.GetPlayerManager()->GetPlayerInSlot(slot)->GetEntityHandle(); }
    // The slot's player record with a kept level number.
    void SetPlayerLevel(std::uint32_t slot, std::uint8_t level)
    {
        // Starts from a default record, so applying it also replaces other details set for the
        // slot earlier.
        SProfileData info;
        info.level = level;
        world.GetPlayerManager()->ApplyPlayerInfo(slot, info, false);
    }
    static void Send(const CHandle<CEntity>& entity, std::int32_t type, std::int32_t value = 0, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            entity.Get()->SendEntityEvent(SEntityEvent(type, value));
    }

    std::vector<std::string> held;
};

// Level

using LevelTest = CharacterWorld;

// AssignSkills receives positions in the god's list of offered skills, not skill ids. The cast
// component turns each position into the id held in its slot.
TEST_F(LevelTest, AtMostTwoSkillsGoToTheCastSlotsAndTheCountGoesToTheSpawnRecord)
{
    // God 3 offers skills at positions 2, 5 and 7 (ids 0, 1 and 2).
    CGameInfo* info = world.GetArchetypeManager()->GetGameInfo();
    // Indexed by position, and positions without a skill stay empty. The digit in each name is its
    // position, so "L5" goes to entry 5.
    std::vector<std::string> offered(10);
    for (const char* name : {"L2", "L5", "L7"}) {
        offered[static_cast<std::size_t>(name[1] - '0')] = name;
        info->AddSkill(world.GetArchetypeManager(),
                       ComponentTest::ParseBlock(std::string("*ID \"") + name + "\" *ACTIONS { { *TYPE \"SPAWN\" } }"));
    }
    // Gods are numbered in the order they are added, so empty ones fill 0 to 2 before the one the
    // test uses.
    for (int god = 0; god <= 3; ++god)
        info->AddGod("GOD", god == 3 ? offered : std::vector<std::string>());
    struct SCase {
        std::vector<std::uint8_t> skills;
        std::int32_t count;
        std::uint8_t slots[2]; // the skill ids the cast slots hold afterwards
    };
    // The rows run in order on one avatar. The first puts ids 0 and 1 in the slots, and its third
    // entry is not counted. The second replaces only slot 0 with id 2, so slot 1 still holds 1.
    // The empty list changes neither slot but sets the count to 0.
    const SCase cases[] = {
        {{2, 5, 9}, 2, {0, 1}},
        {{7}, 1, {2, 1}},
        {{}, 0, {2, 1}},
    };
    for (const SCase& c : cases) {
        const CHandle<CEntity> avatar = AvatarOf(0);
        auto* level = Of<CComponentLevel>(avatar, COMPONENT_LEVEL);
        ASSERT_NE(level, nullptr);
        level->AssignSkills(3, c.skills);
        EXPECT_EQ(level->GetGodId(), 3);
        EXPECT_EQ(level->GetAssignedSkillCount(), c.count);
        SNetPlayerBlock block;
        level->WriteSpawnData(block);
        EXPECT_EQ(block.levelByte, c.count);
        // Both components write into the same block: the level component supplies the count and
        // the cast component the slots.
        Of<CComponentCast>(avatar, COMPONENT_CAST)->WriteSpawnData(block);
        EXPECT_EQ(block.castSlots[0], c.slots[0]);
        EXPECT_EQ(block.castSlots[1], c.slots[1]);
    }
}

TEST_F(LevelTest, WithoutACastComponentOnlyTheGodIsKept)
{
    Load("CH_NO_CAST", "{ *COMPONENT \"LEVEL\" }");
    const CHandle<CEntity> entity = Spawn("CH_NO_CAST");
    auto* level = Of<CComponentLevel>(entity, COMPONENT_LEVEL);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetGodId(), CComponentLevel::kNoGod);
    level->AssignSkills(4, {1, 2, 3});
    EXPECT_EQ(level->GetGodId(), 4);
    // The count still follows the list, cut from three to 2, even though no component is there to
    // hold the skills.
    EXPECT_EQ(level->GetAssignedSkillCount(), 2);
}

TEST_F(LevelTest, LevelsRiseOneAtATimeUpToTen)
{
    Load("CH_LEVEL", "{ *COMPONENT \"STATS\" } { *COMPONENT \"LEVEL\" *PARAMS { *STATSMODIF {\n"
                     "  { *STAT \"DAMAGE\" *TYPE \"ADD\" *VALUE 2 } { *STAT \"HEALTH\" *TYPE \"MULTIPLY\" *VALUE 1.5 } } } }");
    const CHandle<CEntity> entity = Spawn("CH_LEVEL");
    auto* level = Of<CComponentLevel>(entity, COMPONENT_LEVEL);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetLevel(), 1u);
    // The definition's entries are the component's own, kept but not applied.
    EXPECT_EQ(level->GetStatModifiers().size(), 2u);
    EXPECT_FLOAT_EQ(Stats(entity)->GetStat(STAT_DAMAGE), StatDefaultValue(STAT_DAMAGE));
    // RaiseLevelTo only goes up: a lower number is ignored and one above 10 stops at 10. At the
    // cap, LevelUp and experience have no effect. ResetLevel is what brings it back to 1.
    level->RaiseLevelTo(4);
    EXPECT_EQ(level->GetLevel(), 4u);
    level->RaiseLevelTo(2);
    EXPECT_EQ(level->GetLevel(), 4u);
    level->RaiseLevelTo(15);
    EXPECT_EQ(level->GetLevel(), 10u);
    level->LevelUp();
    EXPECT_EQ(level->GetLevel(), 10u);
    level->AddExperience(500);
    EXPECT_EQ(level->GetLevel(), 10u);
    level->ResetLevel();
    EXPECT_EQ(level->GetLevel(), 1u);
    // A second Init does not hold the entries twice.
    ASSERT_TRUE(level->Init());
    EXPECT_EQ(level->GetStatModifiers().size(), 2u);
}

// Level statistics

class LevelStatsTest : public CharacterWorld {
protected:
    void SetUp() override
    {
        CharacterWorld::SetUp();
        // The base fixture has to be set up first, because loading needs the world's archetype
        // manager.
        Load("CH_HERO", "{ *COMPONENT \"STATS\" } { *COMPONENT \"LEVEL_STATS\" }");
    }
    // A hero owned by a slot's player, listening to the world from the step
    // it is given (taken without the test's level).
    CHandle<CEntity> Hero(std::uint8_t slot, float xpModifier = 100.0f)
    {
        // The modifier is a percentage, so the default of 100 leaves the score unchanged. It is
        // passed as a spawn parameter over the definition.
        const CHandle<CEntity> hero = Spawn("CH_HERO", {}, {{"XP_MODIFIER", xpModifier}});
        if (hero.Get())
            hero.Get()->SetOwnerPlayerIndex(slot);
        CRandomDungeon* level = world.dungeon;
        // Takes the dungeon away for the one step and puts it back afterwards, so the events sent
        // later still see its number and XP.
        world.dungeon = nullptr;
        Step();
        world.dungeon = level;
        return hero;
    }
    static CComponentLevelStats* StatsOf(const CHandle<CEntity>& entity)
    {
        return Of<CComponentLevelStats>(entity, COMPONENT_LEVEL_STATS);
    }
};

TEST_F(LevelStatsTest, CountersFollowTheEntityEventsAndStopAt65535)
{
    const CHandle<CEntity> hero = Hero(0);
    const CComponentLevelStats* stats = StatsOf(hero);
    ASSERT_NE(stats, nullptr);
    // A hit before any shot is a perfect aim.
    Send(hero, ENTITY_EVENT_PROJECTILE_HIT);
    // No shot has been counted yet, so a ratio would divide by zero. The component answers with
    // full accuracy instead. The hit itself is kept and counts in the figures below.
    EXPECT_EQ(stats->GetCounters().accuracy, 65535);
    Send(hero, ENTITY_EVENT_SHOOT, 0, 4);
    Send(hero, ENTITY_EVENT_PROJECTILE_HIT, 0, 2);
    EXPECT_EQ(stats->GetCounters().shots, 4);
    EXPECT_EQ(stats->GetHits(), 3);
    // Three hits of four shots: 0.75 * 65535 = 49151.25, cut to 49151.
    EXPECT_EQ(stats->GetCounters().accuracy, 49151);
    // More hits than shots stay at a perfect aim.
    Send(hero, ENTITY_EVENT_PROJECTILE_HIT, 0, 3);
    EXPECT_EQ(stats->GetCounters().accuracy, 65535);

    Send(hero, ENTITY_EVENT_KILLEDENEMY, 0, 2);
    Send(hero, ENTITY_EVENT_ITEM_PICKED);
    Send(hero, ENTITY_EVENT_GOLD_PICKED, 60000);
    // The sum is 120000. It has to stop at 65535, because wrapping in 16 bits would leave 54464.
    Send(hero, ENTITY_EVENT_GOLD_PICKED, 60000);
    Send(hero, ENTITY_EVENT_BEING_DAMAGED, 25);
    // 25 - 100 would be -75, but the damage taken stops at 0.
    Send(hero, ENTITY_EVENT_BEING_DAMAGED, -100);
    EXPECT_EQ(stats->GetCounters().enemiesKilled, 2);
    EXPECT_EQ(stats->GetCounters().items, 1);
    EXPECT_EQ(stats->GetCounters().gold, 65535);
    EXPECT_EQ(stats->GetCounters().damageTaken, 0);

    // Nothing counts while the component is off or the entity inactive.
    hero.Get()->SetComponentEnabled(COMPONENT_LEVEL_STATS, false);
    Send(hero, ENTITY_EVENT_ITEM_PICKED);
    // Switched on again before the entity is made inactive, so each of the two conditions is tried
    // on its own.
    hero.Get()->SetComponentEnabled(COMPONENT_LEVEL_STATS, true);
    hero.Get()->SetActive(false, 0.0f);
    Send(hero, ENTITY_EVENT_ITEM_PICKED);
    EXPECT_EQ(stats->GetCounters().items, 1);
}

TEST_F(LevelStatsTest, TheScoreGrowsFasterForAPlayerBehindTheCurrentLevel)
{
    CLevelDungeon dungeon(5, 30);
    world.dungeon = &dungeon;
    struct SCase {
        std::uint8_t kept;
        std::uint32_t chest, secret, kill, exit;
    };
    // m = 1 + (5 - kept) / 4, at most 2: 1, 1.5, 2, and 2 again for six behind.
    const SCase cases[] = {{5, 20, 50, 5, 30}, {7, 20, 50, 5, 30}, {3, 30, 75, 8, 45}, {1, 40, 100, 10, 60},
                           {0, 40, 100, 10, 60}};
    for (const SCase& c : cases) {
        SetPlayerLevel(1, c.kept);
        const CHandle<CEntity> hero = Hero(1);
        const CComponentLevelStats* stats = StatsOf(hero);
        ASSERT_NE(stats, nullptr);
        // A running total, so each check covers the points of the one event sent just before it.
        std::uint32_t expected = 0;
        const auto check = [&](std::uint32_t add) {
            expected += add;
            EXPECT_EQ(stats->GetCounters().score, expected) << int(c.kept);
        };
        Send(hero, ENTITY_EVENT_CHEST_FOUND);
        check(c.chest);
        Send(hero, ENTITY_EVENT_SECRET_FOUND);
        check(c.secret);
        world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ENTITY_KILLED));
        check(c.kill);
        world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_EXIT_DOOR));
        check(c.exit);
        Entities().DestroyEntityByHandle(hero, false, false);
        // Carries out the destruction now. Otherwise the old hero could still hear the next row's
        // broadcasts while another hero belongs to the same slot.
        Entities().FlushPendingDestructions();
    }
    // Without a dungeon the exit door is worth nothing, and every level is level 1.
    world.dungeon = nullptr;
    const CHandle<CEntity> hero = Hero(2);
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_EXIT_DOOR));
    EXPECT_EQ(StatsOf(hero)->GetCounters().score, 0u);
    EXPECT_FLOAT_EQ(StatsOf(hero)->GetScoreMultiplier(), 1.0f);
}

TEST_F(LevelStatsTest, LevelEndZeroesEveryCounterAndTheHits)
{
    CLevelDungeon dungeon(2, 0);
    world.dungeon = &dungeon;
    const CHandle<CEntity> hero = Hero(0);
    const CComponentLevelStats* stats = StatsOf(hero);
    ASSERT_NE(stats, nullptr);
    Send(hero, ENTITY_EVENT_SHOOT);
    Send(hero, ENTITY_EVENT_PROJECTILE_HIT);
    Send(hero, ENTITY_EVENT_GOLD_PICKED, 9);
    Send(hero, ENTITY_EVENT_CHEST_FOUND);
    hero.Get()->MoveTo(CVector3(10.0f, 0.0f, 0.0f));
    Tick();
    // Makes sure there is something to clear, so the zeros checked below can't come from events
    // that never counted.
    ASSERT_GT(stats->GetCounters().score, 0u);
    ASSERT_GT(stats->GetCounters().distance, 0.0f);

    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_LEVEL_END));
    // Compares the written bytes instead of single fields, so any counter that Write includes is
    // covered without being named here.
    std::uint8_t bytes[SScoreCounters::kSize];
    stats->GetCounters().Write(bytes);
    EXPECT_EQ(std::vector<std::uint8_t>(std::begin(bytes), std::end(bytes)),
              std::vector<std::uint8_t>(SScoreCounters::kSize, 0));
    // The hits went too: one shot now has missed.
    Send(hero, ENTITY_EVENT_SHOOT);
    // The hits are not part of the written counters, so they are checked through the accuracy. A
    // hit left over would make this one shot 65535 instead of 0.
    EXPECT_EQ(stats->GetHits(), 0);
    EXPECT_EQ(stats->GetCounters().accuracy, 0);
}

TEST_F(LevelStatsTest, DistanceCountsWalkingNotTeleportsUpToAThousand)
{
    const CHandle<CEntity> hero = Hero(0);
    const CComponentLevelStats* stats = StatsOf(hero);
    ASSERT_NE(stats, nullptr);
    // A walk of 3 and 4 units is 5 long and counts as 0.005, so the distance is kept in thousands
    // of units.
    hero.Get()->MoveTo(CVector3(3.0f, 0.0f, 4.0f));
    Tick();
    EXPECT_NEAR(stats->GetCounters().distance, 0.005f, 1e-6f);
    hero.Get()->Teleport(CVector3(500.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_NEAR(stats->GetCounters().distance, 0.005f, 1e-6f);
    // Two million units would be 2000, twice the limit. The jump from 0.005 straight to 1000 shows
    // that a single step is cut as well.
    hero.Get()->MoveTo(CVector3(500.0f, 0.0f, 2.0e6f));
    Tick();
    EXPECT_FLOAT_EQ(stats->GetCounters().distance, 1000.0f);
}

TEST_F(LevelStatsTest, ThePlayersRecordScalesTheScoreByItsXpModifier)
{
    CLevelDungeon dungeon(5, 0);
    world.dungeon = &dungeon;
    SetPlayerLevel(3, 1);
    // A chest is worth 20, doubled to 40 for a player four levels behind. The counter keeps 40,
    // and only GetLevelStats applies the 150 percent that makes 60.
    const CHandle<CEntity> hero = Hero(3, 150.0f);
    Send(hero, ENTITY_EVENT_CHEST_FOUND);
    ASSERT_EQ(StatsOf(hero)->GetCounters().score, 40u);
    EXPECT_EQ(StatsOf(hero)->GetLevelStats().score, 60u);

    // The player record reads its avatar's statistics through the same call.
    world.GetPlayerManager()->SetPlayerState(3, PLAYER_STATE_ACTIVE);
    const CHandle<CEntity> avatar = AvatarOf(3);
    Send(avatar, ENTITY_EVENT_SHOOT, 0, 2);
    Send(avatar, ENTITY_EVENT_CHEST_FOUND);
    SScoreCounters read;
    // Takes the avatar's figures, not those of the hero above, which belongs to the same slot but
    // saw other events.
    world.GetPlayerManager()->GetPlayerInSlot(3)->GetLevelStats(read);
    EXPECT_EQ(read.shots, 2);
    EXPECT_EQ(read.score, 40u);
}

// Records each text line drawn.
class CTextRecorder : public TestSupport::CNullDbgDraw {
public:
    // Stores the position, cut to whole numbers, in front of the formatted text, so one string
    // comparison covers the place and the wording. The size and the colour are checked here for
    // each line.
    void DrawText(const CVector2& at, float scale, const CColor& color, int, const char* format, ...) override
    {
        va_list arguments;
        va_start(arguments, format);
        lines.push_back(std::to_string(int(at.x)) + "," + std::to_string(int(at.y)) + " " +
                        TestSupport::FormatDbgText(format, arguments));
        va_end(arguments);
        EXPECT_EQ(scale, 1.0f);
        EXPECT_EQ(color.g, 1.0f);
        EXPECT_EQ(color.r, 0.0f);
    }
    std::vector<std::string> lines;
};

TEST_F(LevelStatsTest, DebugDrawListsTheCountersInTheOwnersColumn)
{
    const CHandle<CEntity> hero = Hero(2);
    Send(hero, ENTITY_EVENT_SHOOT, 0, 3);
    Send(hero, ENTITY_EVENT_PROJECTILE_HIT);
    Send(hero, ENTITY_EVENT_GOLD_PICKED, 12);
    CTextRecorder drawer;
    StatsOf(hero)->DebugDraw(drawer);
    EXPECT_EQ(drawer.lines, (std::vector<std::string>{"210,360 Shots: 3", "210,380 Hits: 1", "210,400 Enemies: 0",
                                                      "210,420 Gold: 12", "210,440 Items: 0", "210,460 Damage: 0",
                                                      "210,480 Distance: 0.000"}));
}

// Off-screen arrow

class OffScreenArrowTest : public CharacterWorld {
protected:
    void SetUp() override
    {
        CharacterWorld::SetUp();
        // The call returns the constructor registered before. It is kept and put back in TearDown,
        // so the name does not stay bound to the test's quest.
        previous = SetQuestConstructor("TEST_HELD_QUEST", &MakeHeldQuest);
        CHeldQuest::state = IQuest::kStateRunning;
        Load("CH_ARROW", "{ *COMPONENT \"OFFSCREEN_ARROW\" }");
        Load("CH_ARROW_QUEST", "{ *COMPONENT \"OFFSCREEN_ARROW\" *PARAMS { *ONLY_IF_QUEST_COMPLETE 1 } }");
    }
    void TearDown() override
    {
        SetQuestConstructor("TEST_HELD_QUEST", previous);
        CharacterWorld::TearDown();
    }
    // Returns just the arrow bit of the first flag word, so the result is either 0 or the mask
    // itself.
    static std::uint32_t Flags(const CHandle<CEntity>& entity)
    {
        SNetEntityState state;
        entity.Get()->WriteSnapshot(state);
        return state.flags & SnapshotLayout::kWord0OffScreenArrow;
    }

    FQuestConstructor previous = nullptr;
};

// The gate is evaluated during a step, not when the snapshot is written, so each change of the
// quest is followed by a Tick. The plain arrow has no gate and shows from the start.
TEST_F(OffScreenArrowTest, AQuestGatedArrowShowsOnlyWhenNoQuestRuns)
{
    const CHandle<CEntity> plain = Spawn("CH_ARROW");
    const CHandle<CEntity> gated = Spawn("CH_ARROW_QUEST");
    // Before its first step the gated arrow waits.
    EXPECT_EQ(Flags(plain), SnapshotLayout::kWord0OffScreenArrow);
    EXPECT_EQ(Flags(gated), 0u);
    // No quest in the level.
    Tick();
    EXPECT_EQ(Flags(gated), SnapshotLayout::kWord0OffScreenArrow);

    ASSERT_TRUE(world.GetQuestManager()->StartLevelQuest("TEST_HELD_QUEST"));
    Tick();
    EXPECT_EQ(Flags(gated), 0u);
    EXPECT_EQ(Flags(plain), SnapshotLayout::kWord0OffScreenArrow);

    // The quest is still held by the manager but is no longer running. That is enough for the
    // arrow to return.
    CHeldQuest::state = 2;
    Tick();
    EXPECT_EQ(Flags(gated), SnapshotLayout::kWord0OffScreenArrow);
}

// Customization

using CustomizationTest = CharacterWorld;

TEST_F(CustomizationTest, ForcedChoicesSetTheirBitsAndEveryChoiceItsByte)
{
    Load("CH_LOOKS", "{ *COMPONENT \"CUSTOMIZATION\" *PARAMS { *FORCE_TEXTURE2 1\n"
                     "  *TEXTURES1 { { *TEXTURE \"a.tex\" } { *TEXTURE \"b.tex\" } { *TEXTURE \"c.tex\" } }\n"
                     "  *ATTACHABLES2 { { *MODEL \"hat.mdl\" } } } }");
    const CHandle<CEntity> entity = Spawn("CH_LOOKS");
    auto* looks = Of<CComponentCustomization>(entity, COMPONENT_CUSTOMIZATION);
    ASSERT_NE(looks, nullptr);
    const auto* def = dynamic_cast<const CComponentCustomizationDef*>(looks->GetDef());
    ASSERT_NE(def, nullptr);
    EXPECT_NE(def->GetTexture1(2), -1);
    // Index 5 is beyond the three textures and index 1 just past the single attachable. Both give
    // -1 rather than reading outside the list.
    EXPECT_EQ(def->GetTexture1(5), -1);
    EXPECT_NE(def->GetAttachable2(0), -1);
    EXPECT_EQ(def->GetAttachable2(1), -1);

    SNetEntityState state;
    looks->WriteSnapshot(state);
    // The mask covers the four forced bits. The definition forces the second texture with choice
    // 0, so the word stays 0 and only the bit tells this choice from no choice at all.
    EXPECT_EQ(state.flags & 0x1E000u, SnapshotLayout::kWord0ForcedTexture2);
    EXPECT_EQ(state.word16, 0u);

    // The low byte of each value, in the word's order.
    looks->SetAttachable1(0x101);
    looks->SetTexture1(3);
    // Emptied so that bits from the first write can't pass for those of the second.
    state = SNetEntityState();
    looks->WriteSnapshot(state);
    EXPECT_EQ(state.flags & 0x1E000u, SnapshotLayout::kWord0ForcedAttach1 | SnapshotLayout::kWord0ForcedTexture1 |
                                          SnapshotLayout::kWord0ForcedTexture2);
    EXPECT_EQ(state.word16, 0x00030001u);
    looks->SetAttachable2(2);
    looks->SetTexture2(4);
    SNetOwnerEntry entry;
    looks->WriteOwnerData(entry);
    // From the low byte up: first attachable 1, second attachable 2, first texture 3, second
    // texture 4.
    EXPECT_EQ(entry.word4, 0x04030201u);
}

TEST_F(CustomizationTest, ThePlayersInformationForcesAllFourChoices)
{
    SProfileData info;
    // Only the low byte, 0x05, arrives, and it is repeated for all four choices. The 3 above it
    // does not show in the word.
    info.selectedMask = 0x305;
    world.GetPlayerManager()->ApplyPlayerInfo(2, info, false);
    SNetEntityState state;
    AvatarOf(2).Get()->WriteSnapshot(state);
    EXPECT_EQ(state.flags & 0x1E000u, 0x1E000u);
    EXPECT_EQ(state.word16, 0x05050505u);
    // A player whose information never came forces nothing.
    state = SNetEntityState();
    AvatarOf(1).Get()->WriteSnapshot(state);
    EXPECT_EQ(state.flags & 0x1E000u, 0u);
}

} // namespace
