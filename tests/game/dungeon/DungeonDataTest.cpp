/*
 * Feeds short definition texts to the dungeon data loaders and checks what they keep, correct or
 * refuse. Generation templates are followed from text through BuildDungeonGenParams to their byte
 * form and back, with Validate as the range check on the far side. Room templates are tested for
 * shape and marks, model sets and stages for weighted picks that repeat for a seed, and dungeon
 * templates for their keys, defaults and state after a failed load.
 */
#include "core/math/Random.h"
#include "game/dungeon/DungeonCell.h"
#include "game/dungeon/DungeonTemplate.h"
#include "game/dungeon/GenerationTemplate.h"
#include "game/dungeon/RandomDungeonModelSet.h"
#include "game/dungeon/RoomTemplate.h"
#include "game/world/ArchetypeSet.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace {

// Uses EXPECT because the ASSERT macros return without a value and cannot be used in a function
// that returns one. A text that fails to parse is therefore reported, but the caller still runs on
// with the returned node.
DefinitionBlock::CDefNodeRef Parse(const std::string& text)
{
    DefinitionBlock::CDefNodeRef ref;
    EXPECT_TRUE(ref.LoadDefFromMemory("test.def", text.data(), text.size(), -1)) << text;
    return ref;
}

TEST(GenerationTemplateTest, MissingKeysDefaultAndOutOfRangeValuesClamp)
{
    // The pointer to member lets each row name the one field it checks, so a single loop serves
    // them all.
    struct SCase {
        const char* text;
        std::uint32_t SGenerationTemplate::*field;
        std::uint32_t expected;
    };
    // Negative numbers must be seen as negative before the clamp: *HEIGHT -5 gives the lower limit
    // 8, whereas -5 wrapped to unsigned would be huge and end at the upper limit.
    const SCase cases[] = {
        {"", &SGenerationTemplate::corridorWidth, 2},
        {"", &SGenerationTemplate::stages, 1},
        {"*WIDTH 4", &SGenerationTemplate::width, 8},
        {"*WIDTH 100000", &SGenerationTemplate::width, 256},
        {"*HEIGHT -5", &SGenerationTemplate::height, 8},
        {"*HEIGHT 77", &SGenerationTemplate::height, 77},
        {"*ROOMS_MIN 0", &SGenerationTemplate::roomsMin, 1},
        {"*ROOMS_MAX 65", &SGenerationTemplate::roomsMax, 64},
        {"*ROOM_SIZE_MIN 2", &SGenerationTemplate::roomSizeMin, 3},
        {"*ROOM_SIZE_MAX 33", &SGenerationTemplate::roomSizeMax, 32},
        {"*CORRIDOR_WIDTH 0", &SGenerationTemplate::corridorWidth, 1},
        {"*CORRIDOR_WIDTH 9", &SGenerationTemplate::corridorWidth, 4},
        {"*EXTRA_LINKS 1001", &SGenerationTemplate::extraLinks, 1000},
        {"*ENEMIES_MAX 40", &SGenerationTemplate::enemiesMax, 32},
        {"*STAGES 0", &SGenerationTemplate::stages, 1},
        {"*STAGES 9", &SGenerationTemplate::stages, 8},
        // A maximum below its minimum is raised to it.
        {"*ROOMS_MIN 10 *ROOMS_MAX 3", &SGenerationTemplate::roomsMax, 10},
        {"*ROOM_SIZE_MIN 12 *ROOM_SIZE_MAX 5", &SGenerationTemplate::roomSizeMax, 12},
        {"*FLAGS 6", &SGenerationTemplate::flags, 6},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.text);
        // A fresh template for each row keeps values loaded by one row from hiding a missing
        // default in the next.
        SGenerationTemplate generation;
        generation.Load(Parse(std::string(test.text) + "\n"), "Test.def");
        EXPECT_EQ(generation.*test.field, test.expected);
    }
    // Unlike the sizes and counts, xp is signed and a negative value passes through unchanged.
    SGenerationTemplate generation;
    generation.Load(Parse("*XP -40\n"), "Test.def");
    EXPECT_EQ(generation.xp, -40);
}

TEST(GenerationTemplateTest, ParamsCarryTheTemplateAndTheRequestAndSurviveTheWire)
{
    SGenerationTemplate generation;
    generation.Load(Parse("*WIDTH 96 *HEIGHT 80 *ROOMS_MIN 5 *ROOMS_MAX 9 *ROOM_SIZE_MIN 4 *ROOM_SIZE_MAX 11 "
                          "*CORRIDOR_WIDTH 3 *EXTRA_LINKS 250 *ENEMIES_MIN 1 *ENEMIES_MAX 4 *STAGES 3 *XP 70\n"),
                    "Test.def");
    SDungeonGenRequest request;
    request.rogueLike = true;
    request.fog = true;
    request.destinationStage = 2;
    request.exitDoors = 1;
    request.doorCountA = 2;
    request.doorFlagB = 1;
    const SDungeonGenParams params = BuildDungeonGenParams(DUNGEON_KIND_EXTERIOR, generation, request);
    EXPECT_EQ(params.flags, 0x1u | 0x2u | 0x4u);
    EXPECT_EQ(params.destinationStage, 2u);
    EXPECT_EQ(params.stageCount, 3u);

    std::uint8_t bytes[SDungeonGenParams::kByteSize];
    params.Write(bytes);
    // Word order and byte order are the wire format.
    const std::uint32_t expectedWords[SDungeonGenParams::kWordCount] = {7, 2, 2, 96, 80, 5, 9, 11 - 7, 11, 3, 250,
                                                                        3, 1, 2, 0,  0, 1, 1, 4,      70, 0};
    std::uint32_t words[SDungeonGenParams::kWordCount];
    // Puts each word together with the low byte first, whatever the host's byte order: 80 in word
    // 4 is bytes 16 to 19, holding 0x50, 0, 0, 0. The top byte is cast before its shift because a
    // value of 0x80 or more would not fit a signed int.
    for (std::size_t i = 0; i < SDungeonGenParams::kWordCount; ++i)
        words[i] = bytes[i * 4] | bytes[i * 4 + 1] << 8 | bytes[i * 4 + 2] << 16 | std::uint32_t(bytes[i * 4 + 3]) << 24;
    for (std::size_t i = 0; i < SDungeonGenParams::kWordCount; ++i)
        EXPECT_EQ(words[i], expectedWords[i]) << "word " << i;

    SDungeonGenParams read;
    // One byte short must be refused; the full length is needed before anything is read.
    EXPECT_FALSE(read.Read(bytes, SDungeonGenParams::kByteSize - 1));
    ASSERT_TRUE(read.Read(bytes, sizeof(bytes)));
    // Compares every byte, so a field left out of Write or Read shows up even if no check names
    // it. Padding would be compared too, so the check relies on the struct having none.
    EXPECT_EQ(std::memcmp(&read, &params, sizeof(read)), 0);
    EXPECT_TRUE(read.Validate());
}

// Validate corrects the values in place and returns false if it had to, so the same params pass on
// the second call. Pairs must also stay ordered: roomsMin 100 comes down to 64, and roomsMax 2
// then has to rise to 64 to not lie below it.
TEST(GenerationTemplateTest, ValidateBringsHostileParamsIntoRange)
{
    SDungeonGenParams params;
    params.flags = 0xFFFFFFFFu;
    params.destinationStage = 9;
    params.kind = 77;
    params.width = 0xFFFFFFFFu;
    params.height = 0;
    params.roomsMin = 100;
    params.roomsMax = 2;
    params.roomSizeMin = 0;
    params.roomSizeMax = 1000;
    params.corridorWidth = 0;
    params.extraLinks = 5000;
    params.stageCount = 0;
    params.enemiesMin = 50;
    params.enemiesMax = 0;
    EXPECT_FALSE(params.Validate());
    EXPECT_EQ(params.flags, 0x1u | 0x4u | 0x8u);
    // A destination of 9 does not fit a stage count that itself ends as 1. It goes back to 0
    // rather than to the nearest stage, and flag 0x2 is gone from the result as well.
    EXPECT_EQ(params.destinationStage, 0u);
    EXPECT_EQ(params.kind, 4u);
    EXPECT_EQ(params.width, 256u);
    EXPECT_EQ(params.height, 8u);
    EXPECT_EQ(params.roomsMin, 64u);
    EXPECT_EQ(params.roomsMax, 64u);
    EXPECT_EQ(params.roomSizeMin, 3u);
    EXPECT_EQ(params.roomSizeMax, 32u);
    EXPECT_EQ(params.corridorWidth, 1u);
    EXPECT_EQ(params.extraLinks, 1000u);
    EXPECT_EQ(params.stageCount, 1u);
    EXPECT_EQ(params.enemiesMin, 32u);
    EXPECT_EQ(params.enemiesMax, 32u);
    EXPECT_TRUE(params.Validate());
}

TEST(RoomTemplateTest, LoadsWellFormedRowsAndRejectsTheRest)
{
    // Wraps each string as one *ROW entry, so the cases below can be read as small maps.
    auto rows = [](std::initializer_list<const char*> list) {
        std::string text = "*ROWS {";
        for (const char* row : list)
            text += std::string(" { *ROW \"") + row + "\" }";
        return text + " }\n";
    };
    // 65 columns here and 65 rows below, both made of plain floor, so that size is the only ground
    // for refusing them.
    const std::string wide(65, '.');
    std::string tall = "*ROWS {";
    for (int i = 0; i < 65; ++i)
        tall += " { *ROW \"..\" }";
    tall += " }\n";
    struct SCase {
        std::string text;
        bool ok;
    };
    // The refused maps each break one rule: no rows, rows of unequal length, an unknown character,
    // no floor at all, an empty row, or too large a size. A mark needs a single lower-case letter
    // and an archetype, and a letter used in a row must be in the list. The faulty mark lists
    // mostly come with "#S.#", which loads by itself, so the list alone causes the refusal.
    const SCase cases[] = {
        {rows({"#####", "#S.E#", "#.D.#", "#####"}), true},
        {rows({"."}), true},
        {"*OTHER 1\n", false},
        {"*ROWS { }\n", false},
        {rows({"#####", "#..#", "#####"}), false},
        {rows({"#####", "#.x.#", "#####"}), false},
        {rows({"###", "###"}), false},
        {rows({"...", ""}), false},
        {rows({wide.c_str()}), false},
        {tall, false},
        // Corridors, exits and marks named by the list.
        {rows({"#####", "#S.X#", "#C..#", "#####"}), true},
        {"*MARKS { { *MARK \"g\" *ARCHETYPE \"GRUNT\" } }\n" + rows({"#####", "#S.g#", "#####"}), true},
        {rows({"#####", "#S.g#", "#####"}), false},
        {"*MARKS { { *MARK \"h\" *ARCHETYPE \"GRUNT\" } }\n" + rows({"#####", "#S.g#", "#####"}), false},
        {"*MARKS { { *MARK \"gg\" *ARCHETYPE \"GRUNT\" } }\n" + rows({"#S.#"}), false},
        {"*MARKS { { *MARK \"G\" *ARCHETYPE \"GRUNT\" } }\n" + rows({"#S.#"}), false},
        {"*MARKS { { *MARK \"\" *ARCHETYPE \"GRUNT\" } }\n" + rows({"#S.#"}), false},
        {"*MARKS { { *MARK \"g\" } }\n" + rows({"#S.#"}), false},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.text);
        CRoomTemplate room;
        std::string error;
        // The result, the loaded state and the error text must agree: a message is present exactly
        // when the load fails.
        EXPECT_EQ(room.Load(Parse(test.text), &error), test.ok) << error;
        EXPECT_EQ(room.IsLoaded(), test.ok);
        EXPECT_EQ(error.empty(), test.ok);
    }
    CRoomTemplate room;
    ASSERT_TRUE(room.Load(Parse(rows({"#####", "#S.E#", "#.D.#", "#####"}))));
    EXPECT_EQ(room.GetWidth(), 5);
    EXPECT_EQ(room.GetHeight(), 4);
    // Arguments are column, then row: (2, 2) is the D in "#.D.#".
    EXPECT_EQ(room.GetAt(1, 1), 'S');
    EXPECT_EQ(room.GetAt(2, 2), 'D');
    // Positions outside the map read as wall, so code looking at neighbours needs no bounds check
    // of its own.
    EXPECT_EQ(room.GetAt(-1, 0), '#');
    EXPECT_EQ(room.GetAt(5, 0), '#');
    // (3, 1) holds the E: a lettered cell is still floor.
    EXPECT_TRUE(room.IsFloorAt(3, 1));
    EXPECT_FALSE(room.IsFloorAt(0, 0));

    ASSERT_TRUE(room.Load(Parse("*MARKS { { *MARK \"g\" *ARCHETYPE \"GRUNT\" } { *MARK \"p\" *ARCHETYPE \"POTION\" } }\n" +
                                rows({"#g.p#"}))));
    EXPECT_STREQ(room.GetMarkArchetype('g'), "GRUNT");
    EXPECT_STREQ(room.GetMarkArchetype('p'), "POTION");
    EXPECT_EQ(room.GetMarkArchetype('q'), nullptr);
    // S has a built-in meaning and was not listed as a mark, so it has no archetype, just like the
    // unused q.
    EXPECT_EQ(room.GetMarkArchetype('S'), nullptr);
    // A reload forgets the marks of the last file.
    ASSERT_TRUE(room.Load(Parse(rows({"#S.#"}))));
    EXPECT_EQ(room.GetMarkArchetype('g'), nullptr);
}

TEST(RandomDungeonModelSetTest, PicksByChanceAndThenByWeight)
{
    CRandomDungeonModelSet set;
    // Entries with model -1 or weight 0 are dropped on load, which leaves 10 and 11 with weights 1
    // and 3. The probability is in thousandths and is capped, so 5000 becomes 1000, or certain.
    set.Load(Parse("*MODEL_SET { *WALL { *PROBABILITY 1000 { *MODEL 10 *WEIGHT 1 } { *MODEL 11 *WEIGHT 3 } "
                   "{ *MODEL -1 *WEIGHT 50 } { *MODEL 12 *WEIGHT 0 } } "
                   "*GROUND { *PROBABILITY 250 { *MODEL 20 } } *CORNER { *PROBABILITY 5000 { *MODEL 30 } } }\n")
                 .GetChild("MODEL_SET"));
    ASSERT_EQ(set.GetKind(DUNGEON_MODEL_WALL).models.size(), 2u);
    EXPECT_EQ(set.GetKind(DUNGEON_MODEL_CORNER).probability, 1000u);

    CRandom random(1234);
    int walls[2] = {};
    int grounds = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const std::int32_t wall = set.PickModel(DUNGEON_MODEL_WALL, random);
        // Has to stop the test before the next line, where wall - 10 is used as an index into two
        // counters.
        ASSERT_TRUE(wall == 10 || wall == 11) << wall;
        ++walls[wall - 10];
        // Drawn from the same generator as the walls. A failed chance gives -1, meaning no model,
        // which is expected about three times in four here.
        const std::int32_t ground = set.PickModel(DUNGEON_MODEL_GROUND, random);
        ASSERT_TRUE(ground == 20 || ground == -1) << ground;
        grounds += ground == 20;
    }
    // Model 11 has 3 of the 4 weight units, hence 0.75. Over 20000 draws the standard deviation is
    // about 0.003, so 0.02 leaves wide room, and the fixed seed makes the result repeatable.
    EXPECT_NEAR(walls[1] / double(draws), 0.75, 0.02);
    EXPECT_NEAR(grounds / double(draws), 0.25, 0.02);
    // Two kinds the text gives no models, then two bare numbers, -1 and 6. All must give -1 rather
    // than index past the stored kinds.
    for (std::int32_t kind : {std::int32_t(DUNGEON_MODEL_CEIL_BIG), std::int32_t(DUNGEON_MODEL_SECRET), -1, 6})
        EXPECT_EQ(set.PickModel(kind, random), -1) << kind;

    // The same seed gives the same models.
    CRandom first(99);
    CRandom second(99);
    // Each pick advances its generator, so agreement over 100 picks also shows that both consume
    // the same amount of randomness each time.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(set.PickModel(DUNGEON_MODEL_WALL, first), set.PickModel(DUNGEON_MODEL_WALL, second));
}

TEST(DungeonTemplateTest, ReadsItsKeysSetsAndStages)
{
    // The second stage names no template and is dropped, so Boss moves up to index 1, with its
    // 2000 capped at 1000. The wall model states neither weight nor probability and must still be
    // kept.
    const std::string text = "*KIND \"SINGLE_ROOM\" *GENERATION_TEMPLATE \"Small\" *ROOM_TEMPLATE \"Hall\" "
                             "*TITLE \"TEXT_HALL\" *ENVIRONMENT \"DUSK\" *ROGUE_LIKE 1 *FOG_OF_WAR 1 "
                             "*QUEST \"FIND\" *MODEL_SET { *WALL { { *MODEL 4 } } } "
                             "*ENEMIES { *ARCHETYPES { } } *PROPS { *ARCHETYPES { } } "
                             "*STAGES { { *TEMPLATE \"Deeper\" *PROBABILITY 600 } { *PROBABILITY 400 } "
                             "{ *TEMPLATE \"Boss\" *PROBABILITY 2000 } }\n";
    CDungeonTemplate dungeon;
    ASSERT_TRUE(dungeon.LoadFromMemory("DungeonTemplates/Hall.def", text.data(), text.size()));
    EXPECT_EQ(dungeon.GetKind(), DUNGEON_KIND_SINGLE_ROOM);
    EXPECT_EQ(dungeon.GetGenerationTemplate(), "Small");
    EXPECT_EQ(dungeon.GetRoomTemplate(), "Hall");
    EXPECT_EQ(dungeon.GetTitle(), "TEXT_HALL");
    EXPECT_EQ(dungeon.GetEnvironment(), "DUSK");
    EXPECT_EQ(dungeon.GetQuest(), "FIND");
    EXPECT_TRUE(dungeon.IsRogueLike());
    EXPECT_TRUE(dungeon.HasFogOfWar());
    EXPECT_EQ(dungeon.GetModelSet().GetKind(DUNGEON_MODEL_WALL).models.size(), 1u);
    // A set counts as present once its block is there, even with an empty archetype list. A set
    // that is absent, an unknown name and a null name all give null.
    EXPECT_NE(dungeon.FindTileSet("ENEMIES"), nullptr);
    EXPECT_NE(dungeon.FindTileSet("PROPS"), nullptr);
    EXPECT_EQ(dungeon.FindTileSet("SURVIVAL"), nullptr);
    EXPECT_EQ(dungeon.FindTileSet("NO_SUCH_SET"), nullptr);
    EXPECT_EQ(dungeon.FindTileSet(nullptr), nullptr);
    ASSERT_EQ(dungeon.GetStages().size(), 2u);
    EXPECT_EQ(dungeon.GetStages()[0].templateName, "Deeper");
    EXPECT_EQ(dungeon.GetStages()[1].probability, 1000u);
    // The checksum covers the raw text, final newline included, so even a change of spacing alters
    // it.
    const auto expectedCrc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    EXPECT_EQ(dungeon.GetCrc(), expectedCrc);
}

TEST(DungeonTemplateTest, StagesArePickedByTheirWeightsAndTheSeed)
{
    // B has no chance but keeps its place in the list, because picks are indexes: C must come back
    // as 2, not 1.
    const std::string text = "*STAGES { { *TEMPLATE \"A\" *PROBABILITY 200 } { *TEMPLATE \"B\" *PROBABILITY 0 } "
                             "{ *TEMPLATE \"C\" *PROBABILITY 800 } }\n";
    CDungeonTemplate dungeon;
    ASSERT_TRUE(dungeon.LoadFromMemory("s.def", text.data(), text.size()));
    int picks[3] = {};
    // The seed is the sole thing that varies, so the spread over 5000 seeds stands in for repeated
    // draws. A's share is 200 of 1000, or 0.2.
    for (std::uint32_t seed = 0; seed < 5000; ++seed) {
        const std::int32_t pick = dungeon.PickStage(seed, 1);
        ASSERT_TRUE(pick == 0 || pick == 2) << pick;
        ++picks[pick];
        // Asking again with the same arguments must give the same stage, so a pick may leave no
        // state behind that sways the next one.
        ASSERT_EQ(pick, dungeon.PickStage(seed, 1));
    }
    EXPECT_NEAR(picks[0] / 5000.0, 0.2, 0.03);

    // With no stages there is nothing to index, and -1 says so.
    CDungeonTemplate none;
    const std::string empty = "*KIND \"BOSS\"\n";
    ASSERT_TRUE(none.LoadFromMemory("n.def", empty.data(), empty.size()));
    EXPECT_EQ(none.PickStage(1, 1), -1);
}

TEST(DungeonTemplateTest, DefaultsAndAnUnknownKind)
{
    // One object is used for all the loads below, so that leftovers from an earlier load can be
    // noticed.
    CDungeonTemplate dungeon;
    const std::string empty = "*TITLE \"TEXT_X\"\n";
    ASSERT_TRUE(dungeon.LoadFromMemory("a.def", empty.data(), empty.size()));
    EXPECT_EQ(dungeon.GetKind(), DUNGEON_KIND_DUNGEON);
    EXPECT_FALSE(dungeon.IsRogueLike());
    EXPECT_TRUE(dungeon.GetStages().empty());
    EXPECT_TRUE(dungeon.GetModelSet().IsEmpty());

    const std::string unknown = "*KIND \"MAZE\"\n";
    // A missing kind falls back to the default, but an unknown one fails the load. The failure
    // must also clear what the earlier load left: the title TEXT_X is gone and the checksum is 0.
    EXPECT_FALSE(dungeon.LoadFromMemory("b.def", unknown.data(), unknown.size()));
    EXPECT_EQ(dungeon.GetCrc(), 0u);
    EXPECT_TRUE(dungeon.GetTitle().empty());
    EXPECT_FALSE(dungeon.LoadFromFile("DungeonTemplates/NoSuchTemplate.def"));
}

} // namespace
