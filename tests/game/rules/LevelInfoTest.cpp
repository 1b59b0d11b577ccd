// The level-info table: reading "LevelInfo.def" from a scratch data root, the
// fallbacks of its look-ups and the template and event picks.

#include "game/rules/LevelInfo.h"

#include "core/files/FileSystem.h"
#include "core/math/Random.h"
#include "platform/MessageBox.h"
#include "tests/core/files/FilesTestUtil.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Each test gets its own scratch directory and file system. Create writes the file, mounts the
// directory and loads the table, and its result is that of the load, so a test can expect failure
// as well as success.
class LevelInfoFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps a start-up failure from opening a message box and holding up an unattended run.
        Platform::SetMessageBoxHeadless(true);
        ASSERT_FALSE(scratch.Root().empty());
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
    }
    void TearDown() override
    {
        // Taken down in reverse order of creation. The scratch directory is a member, so it
        // outlives both.
        DestroyLevelInfoManager();
        DestroyFileSystem();
    }

    // Mounts the scratch root, with the file when text is given.
    bool Create(const char* text)
    {
        // Written before Init mounts the root. A null text leaves the file out, which is the case
        // of a missing table.
        if (text)
            scratch.Write("data/DataCommon/LevelInfo.def", text);
        CFileSystem* fileSystem = GetFileSystem();
        // The root has to be set before Init, which mounts what it finds there.
        fileSystem->SetDataRoot(scratch.Path("data/"));
        EXPECT_TRUE(fileSystem->Init(CFileSystem::kDataVersion));
        fileSystem->SetBasePath("");
        return CreateLevelInfoManager();
    }

    FilesTest::CScratch scratch;
};

// Levels are numbered by position. The text holds the odd cases on purpose: DUNGEON given twice,
// BOSS_ROOM_1 where the known name has no second underscore, a level without a name, one without
// stages, and two acts called MULTIPLAYER.
constexpr const char* kFile = R"(
*ACTS
{
    {
        *NAME "SINGLEPLAYER"
        *LEVELS
        {
            {
                *NAME "FIRST"
                *STAGE
                {
                    { *TYPE "DUNGEON" *TEMPLATES { { *NAME "Early" } } }
                    { *TYPE "MAIN_LEVEL" *TEMPLATES { { *NAME "Main0" *VISUAL "SWAMP" *GROUP 2 } } }
                    { *TYPE "DUNGEON" *TEMPLATES { { *NAME "Later" } } }
                    { *TYPE "BOSS_ROOM_1" *TEMPLATES { { *NAME "Misspelt" } } }
                }
            }
            { *STAGE { { *TYPE "VENDOR_ROOM" *TEMPLATES { { *NAME "Shop" } } } } }
            { *NAME "THIRD" }
        }
        *EVENTS { { *NAME "AMBUSH" } { *NAME "TREASURE" } }
    }
    { *NAME "MULTIPLAYER" *LEVELS { { *STAGE { { *TYPE "CTF" *TEMPLATES { { *NAME "Flags" } } } } } } }
    { *NAME "MULTIPLAYER" *LEVELS { { *STAGE { { *TYPE "KOTH" *TEMPLATES { { *NAME "Hill" } } } } } } }
}
)";

SActInfo ThreeTemplates()
{
    SActInfo act;
    act.name = "ACT";
    // The type is given twice, as the key the stage is found by and as the stage's own field;
    // filling the map entry does not set the field.
    SStageInfo& stage = act.levels[0].stages[LEVEL_TYPE_MAIN_LEVEL];
    stage.levelType = LEVEL_TYPE_MAIN_LEVEL;
    stage.templates = {{"A", LEVEL_THEME_SWAMP, 1}, {"B", LEVEL_THEME_ANY, 0}, {"C", LEVEL_THEME_LAVA, 2}};
    return act;
}

// Every name a pick gives over many draws.
std::set<std::string> Picks(const CLevelInfoManager& table, std::int32_t theme, std::uint32_t group)
{
    // A fixed seed gives the same draws on each run. With three templates, 200 draws leave
    // practically no chance of missing one that can be picked.
    CRandom random(7);
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.insert(table.PickTemplate(random, "ACT", 0, LEVEL_TYPE_MAIN_LEVEL, theme, group));
    return names;
}

} // namespace

TEST(LevelInfoNames, TypesAndThemesByNameAndUnknownNamesAsZero)
{
    EXPECT_EQ(LevelTypeFromName("NONE"), LEVEL_TYPE_NONE);
    EXPECT_EQ(LevelTypeFromName("BOSS_ROOM2"), LEVEL_TYPE_BOSS_ROOM2);
    EXPECT_EQ(LevelTypeFromName("MAZE"), LEVEL_TYPE_MAZE);
    // Names are matched by case, and null is accepted as an unknown name.
    EXPECT_EQ(LevelTypeFromName("maze"), LEVEL_TYPE_NONE);
    EXPECT_EQ(LevelTypeFromName(nullptr), LEVEL_TYPE_NONE);
    // Value 0 is a real theme here, so a misspelt theme name cannot be told from CEMENTRY
    // afterwards, unlike a level type, where 0 is NONE.
    EXPECT_EQ(LevelThemeFromName("CEMENTRY"), LEVEL_THEME_CEMENTRY);
    EXPECT_EQ(LevelThemeFromName("Q3_ESBIRRO4"), LEVEL_THEME_Q3_ESBIRRO4);
    EXPECT_EQ(LevelThemeFromName("ANY"), LEVEL_THEME_ANY);
    EXPECT_EQ(LevelThemeFromName("CEMETERY"), LEVEL_THEME_CEMENTRY); // unknown: 0
}

TEST_F(LevelInfoFile, TheFileFillsActsLevelsStagesAndEvents)
{
    ASSERT_TRUE(Create(kFile));
    const CLevelInfoManager& table = *GetLevelInfoManager();
    EXPECT_TRUE(table.IsLoaded());
    // Three acts are written but two share a name, which leaves two.
    ASSERT_EQ(table.GetActs().size(), 2u);
    // A level without stages still counts.
    EXPECT_EQ(table.GetLevelCount("SINGLEPLAYER"), 3u);

    const SActInfo* act = table.FindAct("SINGLEPLAYER");
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(act->levels.at(0).name, "FIRST");
    EXPECT_EQ(act->levels.at(1).name, "Undefined");
    EXPECT_TRUE(act->levels.at(2).stages.empty());
    EXPECT_EQ(act->events, (std::vector<std::string>{"AMBUSH", "TREASURE"}));

    // Two stages of one type: the later stays. A misspelt type reads as NONE.
    const SStageInfo* dungeon = table.FindLevel("SINGLEPLAYER", 0, LEVEL_TYPE_DUNGEON);
    ASSERT_NE(dungeon, nullptr);
    // The later stage replaces the earlier one whole; had their templates been merged, there would
    // be two.
    ASSERT_EQ(dungeon->templates.size(), 1u);
    EXPECT_EQ(dungeon->templates[0].name, "Later");
    const SStageInfo* none = table.FindLevel("SINGLEPLAYER", 0, LEVEL_TYPE_NONE);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->levelType, LEVEL_TYPE_NONE);
    EXPECT_EQ(none->templates[0].name, "Misspelt");

    // A template without VISUAL or GROUP is ANY and 0.
    EXPECT_EQ(dungeon->templates[0].theme, LEVEL_THEME_ANY);
    EXPECT_EQ(dungeon->templates[0].group, 0u);
    const SStageInfo* main = table.FindLevel("SINGLEPLAYER", 0, LEVEL_TYPE_MAIN_LEVEL);
    EXPECT_EQ(main->templates[0].theme, LEVEL_THEME_SWAMP);
    EXPECT_EQ(main->templates[0].group, 2u);

    // Two acts of one name: the later stays.
    EXPECT_EQ(table.FindLevel("MULTIPLAYER", 0, LEVEL_TYPE_KOTH)->templates[0].name, "Hill");
    // CTF existed just in the replaced act. The level now lacks that type, so the look-up falls
    // back to its one stage, Hill.
    EXPECT_EQ(table.FindLevel("MULTIPLAYER", 0, LEVEL_TYPE_CTF)->templates[0].name, "Hill");
}

TEST_F(LevelInfoFile, LookUpsFallBackToTheFirstActLevelAndStage)
{
    ASSERT_TRUE(Create(kFile));
    const CLevelInfoManager& table = *GetLevelInfoManager();
    // An unknown act is the first in name order.
    EXPECT_EQ(table.FindAct("NO_SUCH_ACT")->name, "MULTIPLAYER");
    // A level past the act's, or a type the level lacks: the first stage
    // (lowest type) of the first level.
    for (const auto& [level, type] : {std::pair{7, LEVEL_TYPE_DUNGEON}, std::pair{1, LEVEL_TYPE_MAZE},
                                      std::pair{2, LEVEL_TYPE_VENDOR_ROOM}}) {
        // Level 7 does not exist, level 1 has just a VENDOR_ROOM, and level 2 has no stages. All
        // three end at level 0, whose lowest type is the NONE left by the misspelt stage.
        const SStageInfo* stage = table.FindLevel("SINGLEPLAYER", level, type);
        ASSERT_NE(stage, nullptr) << level;
        EXPECT_EQ(stage->levelType, LEVEL_TYPE_NONE) << level;
    }
    // An exact match on a later level is still preferred to the fallback.
    EXPECT_EQ(table.FindLevel("SINGLEPLAYER", 1, LEVEL_TYPE_VENDOR_ROOM)->templates[0].name, "Shop");
}

TEST_F(LevelInfoFile, StartUpFailsWithoutTheFile)
{
    EXPECT_FALSE(Create(nullptr));
    // The manager exists even after a failed load, so a non-null pointer does not mean there is a
    // table; IsLoaded does.
    ASSERT_NE(GetLevelInfoManager(), nullptr);
    EXPECT_FALSE(GetLevelInfoManager()->IsLoaded());
    EXPECT_TRUE(GetLevelInfoManager()->GetActs().empty());
}

TEST(LevelInfoPick, ThemeAndGroupKeepTheMatchingTemplates)
{
    CLevelInfoManager table;
    table.SetAct(ThreeTemplates());
    struct SRow {
        std::int32_t theme;
        std::uint32_t group;
        std::set<std::string> picks;
    };
    // Group 0 and theme ANY in the request leave that filter off, and otherwise both must match.
    // SWAMP with group 2 shows it: A has the theme but group 1, C has the group but is LAVA, so
    // nothing is left and the first template is taken. B's own theme ANY does not make it match a
    // request for SWAMP.
    const SRow rows[] = {
        {LEVEL_THEME_SWAMP, 0, {"A"}},
        {LEVEL_THEME_ANY, 2, {"C"}},
        {LEVEL_THEME_ANY, 0, {"A", "B", "C"}},
        {LEVEL_THEME_RUM, 0, {"A"}}, // none matches: the first
        {LEVEL_THEME_SWAMP, 2, {"A"}},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(Picks(table, row.theme, row.group), row.picks) << row.theme << " " << row.group;
}

TEST(LevelInfoPick, EmptyTablesStagesAndEventListsGiveNothing)
{
    CLevelInfoManager table;
    CRandom random(3);
    // The fallback to the first act needs an act to fall back to; with an empty table the answer
    // is null.
    EXPECT_EQ(table.FindAct("SINGLEPLAYER"), nullptr);
    EXPECT_EQ(table.FindLevel("SINGLEPLAYER", 0, LEVEL_TYPE_DUNGEON), nullptr);
    EXPECT_EQ(table.GetLevelCount("SINGLEPLAYER"), 0u);
    EXPECT_EQ(table.PickTemplate(random, "SINGLEPLAYER", 0, LEVEL_TYPE_DUNGEON, LEVEL_THEME_ANY, 0), "");
    EXPECT_EQ(table.PickActEvent("SINGLEPLAYER", random), "");

    SActInfo act;
    act.name = "ACT";
    // The act is built up one layer at a time and set again after each, replacing the one of the
    // same name, to find where a look-up starts to succeed.
    table.SetAct(act);
    EXPECT_EQ(table.FindLevel("ACT", 0, LEVEL_TYPE_DUNGEON), nullptr); // no levels
    act.levels[0].name = "EMPTY";
    table.SetAct(act);
    EXPECT_EQ(table.FindLevel("ACT", 0, LEVEL_TYPE_DUNGEON), nullptr); // no stages
    act.levels[0].stages[LEVEL_TYPE_DUNGEON].levelType = LEVEL_TYPE_DUNGEON;
    table.SetAct(act);
    // A stage is found as soon as it exists, even without templates. The pick then has nothing to
    // draw from and gives an empty name, so callers must allow for that as well as for null.
    EXPECT_NE(table.FindLevel("ACT", 0, LEVEL_TYPE_DUNGEON), nullptr);
    EXPECT_EQ(table.PickTemplate(random, "ACT", 0, LEVEL_TYPE_DUNGEON, LEVEL_THEME_ANY, 0), ""); // no templates
    EXPECT_EQ(table.PickActEvent("ACT", random), "");
}

TEST(LevelInfoPick, EventsAreDrawnFromTheActsList)
{
    CLevelInfoManager table;
    SActInfo act;
    act.name = "ACT";
    act.events = {"ONE", "TWO", "THREE"};
    table.SetAct(act);
    CRandom random(11);
    std::set<std::string> seen;
    // With three events, 100 draws from a fixed seed are plenty to see each of them, and the exact
    // set also rules out an empty name.
    for (int i = 0; i < 100; ++i)
        seen.insert(table.PickActEvent("ACT", random));
    EXPECT_EQ(seen, (std::set<std::string>{"ONE", "TWO", "THREE"}));
}
