// The shipped "LevelInfo.def" as the build packed it: both acts are there,
// every kind of level the run map and the arenas ask for has a template, and
// every template named is a dungeon template in the packs.

#include "core/files/FileSystem.h"
#include "game/rules/LevelInfo.h"
#include "tests/e2e/content/ContentTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs on the packed game data. The level table is a global that each test creates itself and that
// is destroyed again after it, so no test sees a table left by another.
class ShippedLevelInfo : public ContentTest::CDataRootTest {
protected:
    void TearDown() override
    {
        // The table goes first, while the base fixture's set-up is still in place.
        DestroyLevelInfoManager();
        ContentTest::CDataRootTest::TearDown();
    }
};

} // namespace

TEST_F(ShippedLevelInfo, EveryTemplateNamedIsAPackedDungeonTemplate)
{
    // Asserted, not just expected, because the next line dereferences the manager.
    ASSERT_TRUE(CreateLevelInfoManager());
    const CLevelInfoManager& table = *GetLevelInfoManager();
    std::size_t templates = 0;
    for (const auto& [name, act] : table.GetActs()) {
        EXPECT_FALSE(act.events.empty()) << name;
        for (const auto& [number, level] : act.levels) {
            for (const auto& [type, stage] : level.stages) {
                // An unknown TYPE is stored under NONE without failing the load, so this is where
                // a spelling mistake in the file shows up.
                EXPECT_NE(type, LEVEL_TYPE_NONE) << name << " level " << number << " has a misspelt TYPE";
                EXPECT_FALSE(stage.templates.empty()) << name << " " << number << " " << type;
                for (const SLevelTemplate& entry : stage.templates) {
                    ++templates;
                    const std::string path = "DungeonTemplates/" + entry.name + ".def";
                    EXPECT_TRUE(GetFileSystem()->IsInPack(path.c_str())) << name << " " << number << ": " << path;
                }
            }
        }
    }
    // Guards against an empty table, with which the loops above would pass without checking
    // anything.
    EXPECT_GT(templates, 0u);
}

TEST_F(ShippedLevelInfo, EveryKindOfLevelAskedForHasAStageOfItsOwn)
{
    ASSERT_TRUE(CreateLevelInfoManager());
    const CLevelInfoManager& table = *GetLevelInfoManager();
    // The loop below depends on this count; levels are numbered from 0 to 8.
    ASSERT_EQ(table.GetLevelCount("SINGLEPLAYER"), 9u);
    const ELevelType single[] = {LEVEL_TYPE_MAIN_LEVEL, LEVEL_TYPE_DUNGEON,  LEVEL_TYPE_BOSS_ROOM1,
                                 LEVEL_TYPE_BOSS_ROOM2, LEVEL_TYPE_VENDOR_ROOM, LEVEL_TYPE_GOD_ROOM,
                                 LEVEL_TYPE_CHALLENGE,  LEVEL_TYPE_MAZE,     LEVEL_TYPE_SURVIVAL};
    for (std::int32_t level = 0; level < 9; ++level) {
        for (ELevelType type : single) {
            const SStageInfo* stage = table.FindLevel("SINGLEPLAYER", level, type);
            ASSERT_NE(stage, nullptr);
            // A non-null stage proves little, since FindLevel falls back to the first stage of the
            // first level. Comparing the type tells a real match from that fallback.
            EXPECT_EQ(stage->levelType, type) << "level " << level << " type " << type;
        }
    }
    ASSERT_NE(table.FindAct("MULTIPLAYER"), nullptr);
    // The name is compared because FindAct answers an unknown name with the first act instead of
    // null.
    EXPECT_EQ(table.FindAct("MULTIPLAYER")->name, "MULTIPLAYER");
    for (ELevelType type : {LEVEL_TYPE_DEATHMATCH, LEVEL_TYPE_KOTH, LEVEL_TYPE_CTF})
        EXPECT_EQ(table.FindLevel("MULTIPLAYER", 0, type)->levelType, type) << type;
}
