/*
 * Checks how dungeon layouts are built from parameters, drawn rooms and named templates, and how a
 * finished layout is dumped as text. The enemy and dump tests call BuildDungeonLayout directly.
 * The stage tests first load SDungeonStageTemplates by name, from files their fixture copies out
 * of the source tree, then pass the result to ChooseStageTemplate or BuildDungeonStage. Seeds are
 * constants or loop counters, so a failing layout can be built again from the numbers in the test.
 */
#include "game/dungeon/DungeonDebugDump.h"
#include "game/dungeon/DungeonStage.h"
#include "tests/core/defs/DefTestUtil.h"
#include "tests/game/dungeon/DungeonLayoutTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

using namespace DungeonLayoutTest;

namespace {

// Binary mode keeps the file's bytes unchanged. A path that can't be opened gives an empty string
// rather than an error, so a wrong path only shows up in the caller's later checks.
std::string ReadDataSource(const std::string& path)
{
    std::ifstream file(std::string(FJT_SOURCE_DIR) + "/data/" + path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(DungeonEnemiesTest, EachRoomGetsItsCountOnFreeInnerCells)
{
    struct SCase {
        std::int32_t kind;
        std::uint32_t min;
        std::uint32_t max;
    };
    // Both ends of the range are inclusive. With 3 to 3 a room of at least 5 inner cells must get
    // exactly 3 enemies, and with 0 to 0 no room may get one.
    const SCase cases[] = {{DUNGEON_KIND_DUNGEON, 0, 0},  {DUNGEON_KIND_DUNGEON, 1, 4},     {DUNGEON_KIND_EXTERIOR, 3, 3},
                           {DUNGEON_KIND_CAVE, 2, 6},     {DUNGEON_KIND_SINGLE_ROOM, 32, 32}};
    for (const SCase& test : cases) {
        for (std::uint32_t seed = 0; seed < 50; ++seed) {
            SCOPED_TRACE(testing::Message() << "kind " << test.kind << " seed " << seed);
            SDungeonGenParams params = Params(test.kind, 64, 12);
            params.enemiesMin = test.min;
            params.enemiesMax = test.max;
            SDungeonLayout layout;
            ASSERT_TRUE(BuildDungeonLayout(nullptr, params, seed, 0, layout));
            // The enemy draw comes after the cells: counts never move a wall.
            SDungeonLayout without;
            ASSERT_TRUE(BuildDungeonLayout(nullptr, Params(test.kind, 64, 12), seed, 0, without));
            ASSERT_EQ(HashCells(layout), HashCells(without));

            std::vector<std::uint32_t> perRoom(layout.rooms.size(), 0);
            // One mark per cell in row order, so cell x,y sits at y * width + x; on a 64 wide map
            // 2,1 is entry 66.
            std::vector<char> taken(layout.cells.size(), 0);
            for (const CIntVector2& at : layout.enemyCells) {
                const SDungeonCell& cell = layout.At(at.x, at.y);
                ASSERT_TRUE(cell.IsEmpty());
                // Must hold before the count below, which uses the room id as an index into
                // perRoom.
                ASSERT_GE(cell.roomId, 0);
                ASSERT_EQ(cell.flags & SDungeonCell::kRoomBorder, 0u);
                const std::size_t i = static_cast<std::size_t>(at.y * layout.width + at.x);
                ASSERT_FALSE(taken[i]) << "two enemies on " << at.x << "," << at.y;
                taken[i] = 1;
                for (const CIntVector2& spawn : layout.spawnCells)
                    ASSERT_FALSE(spawn.x == at.x && spawn.y == at.y);
                ++perRoom[static_cast<std::size_t>(cell.roomId)];
            }
            for (std::size_t r = 0; r < layout.rooms.size(); ++r) {
                const SDungeonRoom& room = layout.rooms[r];
                // Fewer only when the room has no more free inner cells.
                const std::uint32_t inner = static_cast<std::uint32_t>(std::max(0, room.width - 2) * std::max(0, room.height - 2));
                ASSERT_LE(perRoom[r], test.max);
                // The minimum is only demanded with at least two inner cells more than the
                // maximum. For a maximum of 4 that means 6 or more: a 4x5 room has 2 * 3 = 6 and
                // is checked, a 4x4 room has 4 and is not. Caves are held to the maximum alone.
                if (inner > test.max + 1 && test.kind != DUNGEON_KIND_CAVE) {
                    ASSERT_GE(perRoom[r], test.min) << "room " << r;
                }
            }
        }
    }
}

// The parameters ask for exactly 5 enemies, yet the layout must hold 2: with a drawn room the
// marks in the drawing decide and the range is ignored.
TEST(DungeonEnemiesTest, RoomTemplateMarksAreTheEnemies)
{
    const std::string text = ReadDataSource("RoomTemplates/Hall.rt");
    DefinitionBlock::CDefNodeRef root;
    ASSERT_TRUE(root.LoadDefFromMemory("Hall.rt", text.data(), text.size(), -1));
    CRoomTemplate room;
    ASSERT_TRUE(room.Load(root));
    SDungeonGenParams params = Params(DUNGEON_KIND_SINGLE_ROOM, 32, 1);
    params.enemiesMin = 5;
    params.enemiesMax = 5;
    SDungeonLayout layout;
    ASSERT_TRUE(BuildDungeonLayout(&room, params, 3, 0, layout));
    EXPECT_EQ(layout.enemyCells.size(), 2u);
}

// Copies the shipped Crypt and Hall templates, with the generation and room files used alongside
// them, to the same relative paths in the test's data folder, so the tests can load them by bare
// name.
class DungeonStageTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        for (const char* path : {"DungeonTemplates/Crypt.def", "DungeonTemplates/Hall.def", "GenerationTemplates/Crypt.def",
                                 "GenerationTemplates/Chamber.def", "RoomTemplates/Hall.rt"})
            WriteLoose(path, ReadDataSource(path));
    }
};

TEST_F(DungeonStageTest, StageTemplateChoice)
{
    SDungeonStageTemplates crypt;
    ASSERT_TRUE(crypt.Load("Crypt"));
    SDungeonStageTemplates hall;
    ASSERT_TRUE(hall.Load("Hall"));
    ASSERT_EQ(crypt.dungeon.GetStages().size(), 3u);

    // Stage 0 is always the level's own; Enter's name wins over the weights;
    // a template without stages repeats itself.
    EXPECT_EQ(ChooseStageTemplate(crypt.dungeon, "Crypt", "Hall", 9, 0), "Crypt");
    EXPECT_EQ(ChooseStageTemplate(crypt.dungeon, "Crypt", "Hall", 9, 1), "Hall");
    EXPECT_EQ(ChooseStageTemplate(hall.dungeon, "Hall", nullptr, 9, 2), "Hall");
    EXPECT_EQ(ChooseStageTemplate(hall.dungeon, "Hall", "", 9, 2), "Hall");
    // Without a name: the STAGES pick for that seed and stage, every name seen.
    std::set<std::string> seen;
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        const std::string name = ChooseStageTemplate(crypt.dungeon, "Crypt", nullptr, seed, 1);
        // PickStage returns an index into GetStages, so the name chosen must be the one at that
        // index for the same seed and stage.
        ASSERT_EQ(name, crypt.dungeon.GetStages()[static_cast<std::size_t>(crypt.dungeon.PickStage(seed, 1))].templateName);
        seen.insert(name);
    }
    // 200 seeds must turn up exactly these three names. Catacomb comes from the stage list alone:
    // the fixture copies no template called that, and choosing a name doesn't load it.
    EXPECT_EQ(seen, (std::set<std::string>{"Crypt", "Hall", "Catacomb"}));
}

// Each Crypt stage is built twice, once through BuildDungeonStage and once by hand from the same
// generation template, request, seed and stage. Equal cell hashes show that the stage builder
// passes all of these on unchanged.
TEST_F(DungeonStageTest, StageBuildsFromItsTemplatesWithTheStageSeed)
{
    SDungeonStageTemplates hall;
    ASSERT_TRUE(hall.Load("Hall"));
    EXPECT_TRUE(hall.room.IsLoaded());
    SDungeonStageTemplates crypt;
    ASSERT_TRUE(crypt.Load("Crypt"));
    EXPECT_EQ(crypt.generation.width, 72u);
    // Crypt is generated without a drawn room, which is why the expected layout below is built
    // with a null room.
    EXPECT_FALSE(crypt.room.IsLoaded());

    const SDungeonGenRequest request;
    for (std::uint32_t stage = 0; stage < 3; ++stage) {
        SDungeonLayout built;
        ASSERT_TRUE(BuildDungeonStage(crypt, request, 77, stage, built));
        SDungeonLayout expected;
        ASSERT_TRUE(BuildDungeonLayout(nullptr, BuildDungeonGenParams(DUNGEON_KIND_DUNGEON, crypt.generation, request), 77,
                                       stage, expected));
        EXPECT_EQ(HashCells(built), HashCells(expected));
        // In a generated dungeon the destination is the first spawn cell.
        EXPECT_EQ(built.destination.x, built.spawnCells.front().x);
        EXPECT_EQ(built.destination.y, built.spawnCells.front().y);
    }
    SDungeonLayout single;
    ASSERT_TRUE(BuildDungeonStage(hall, request, 77, 1, single));
    // The hand-drawn hall: its spawn mark is the destination.
    EXPECT_EQ(single.At(single.destination.x, single.destination.y).roomId, 0);
    // The room keeps the width of its drawing instead of taking one from the generation
    // parameters.
    EXPECT_EQ(single.rooms.front().width, hall.room.GetWidth());
}

// A load has to fail for a bad name, and also for a good name whose generation or room file can't
// be used. After a failure the name stays empty, so half-loaded templates can't be taken for a
// loaded stage.
TEST_F(DungeonStageTest, BadNamesAndMissingFilesFailCleanly)
{
    WriteLoose("DungeonTemplates/NoGeneration.def", "*KIND \"DUNGEON\" *GENERATION_TEMPLATE \"Missing\"\n");
    WriteLoose("DungeonTemplates/BadRoom.def",
               "*KIND \"SINGLE_ROOM\" *GENERATION_TEMPLATE \"Chamber\" *ROOM_TEMPLATE \"Broken\"\n");
    // The two rows differ in width, 3 characters against 2, so the drawing is not a rectangle.
    WriteLoose("RoomTemplates/Broken.rt", "*ROWS { { *ROW \"###\" } { *ROW \"#.\" } }\n");
    // The path leads back to a generation file that the fixture did write, so the load can only
    // fail because of the form of the name, not because the file is absent.
    WriteLoose("DungeonTemplates/Escape.def", "*KIND \"DUNGEON\" *GENERATION_TEMPLATE \"../GenerationTemplates/Crypt\"\n");
    for (const char* name : {"", "../DungeonTemplates/Crypt", "Crypt.def", "Nowhere", "NoGeneration", "BadRoom", "Escape",
                             "Name With Spaces"}) {
        SCOPED_TRACE(name);
        SDungeonStageTemplates templates;
        EXPECT_FALSE(templates.Load(name));
        EXPECT_TRUE(templates.name.empty());
    }
    // The length limit is inclusive: 64 characters pass, 65 do not.
    EXPECT_FALSE(IsDungeonTemplateName(std::string(65, 'a')));
    EXPECT_TRUE(IsDungeonTemplateName(std::string(64, 'a')));
}

// The 5x4 drawing is centred on the 8x8 map: (8 - 5) / 2 = 1 and (8 - 4) / 2 = 2 give the corner
// 1,2, and 1 + 5 / 2 = 3 and 2 + 4 / 2 = 4 give the centre 3,4. S is shown as @, E as !, D as +
// and plain floor as the room's id.
TEST(DungeonDebugDumpTest, PictureAndLegend)
{
    const std::string text = "*ROWS { { *ROW \"#####\" } { *ROW \"#S.E#\" } { *ROW \"#...D\" } { *ROW \"#####\" } }\n";
    DefinitionBlock::CDefNodeRef root;
    ASSERT_TRUE(root.LoadDefFromMemory("Hall.rt", text.data(), text.size(), -1));
    CRoomTemplate room;
    ASSERT_TRUE(room.Load(root));
    SDungeonLayout layout;
    ASSERT_TRUE(BuildDungeonLayout(&room, Params(DUNGEON_KIND_SINGLE_ROOM, 8, 1), 1, 0, layout));
    // The door at 5,4 lies on the drawing's edge, so the cells around it at column 6, rows 3 to 5,
    // become wall too. The picture is therefore 6 wide there, while the legend still reports 5x4.
    const std::string expected = "8 x 8 cells, 1 rooms, 0 corridors, exit room 0\n"
                                 "        \n"
                                 "        \n"
                                 " #####  \n"
                                 " #@0!## \n"
                                 " #000+# \n"
                                 " ###### \n"
                                 "        \n"
                                 "        \n"
                                 "0 room 0: 1,2 5x4 centre 3,4\n";
    EXPECT_EQ(FormatDungeonLayout(layout), expected);
}

TEST(DungeonDebugDumpTest, WrittenUnderTheSaveFolder)
{
    FilesTest::CScratch scratch;
    SDungeonLayout layout;
    ASSERT_TRUE(BuildDungeonLayout(nullptr, Params(DUNGEON_KIND_DUNGEON, 48, 6), 5, 0, layout));
    // The trailing slash is needed, because the expected paths below are made by appending
    // straight to this string.
    const std::string save = scratch.Path("save/");
    ASSERT_TRUE(WriteDungeonLayoutDump(layout, 3, save));
    EXPECT_EQ(TestSupport::ReadFile(save + "DebugFiles/Level_3.txt"), FormatDungeonLayout(layout));
    // No temporary file may be left beside the dump once the write has succeeded.
    EXPECT_FALSE(std::filesystem::exists(save + "DebugFiles/Level_3.txt.tmp"));
    // A file where the folder should be: one line, false, nothing thrown.
    scratch.Write("blocked/DebugFiles", "not a folder");
    EXPECT_FALSE(WriteDungeonLayoutDump(layout, 3, scratch.Path("blocked/")));
    EXPECT_FALSE(WriteDungeonLayoutDump(layout, 3, ""));
}

} // namespace
