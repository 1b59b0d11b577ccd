/*
 * Checks the fixed-size byte form of a level record from three sides: where the fields land, which
 * names and bytes are refused, and which boundary values still pass. SampleRecord builds a valid
 * record that the tests write out with Write, damage in places where needed, and feed back through
 * Read. Offsets are spelled out as numbers, so moving a field breaks the tests even if Write and
 * Read still agree with each other.
 */
#include "game/dungeon/LevelRecord.h"

#include "core/StringUtils.h"
#include "game/dungeon/DungeonCell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Gives neighbouring fields different values and the wide numbers different bytes, so swapped
// fields or a wrong byte order show up: 0xA1B2C3D4 must be stored as D4 C3 B2 A1. The params come
// from BuildDungeonGenParams because Read checks them too and refuses values out of range.
SLevelRecord SampleRecord()
{
    SLevelRecord record;
    EXPECT_TRUE(record.SetTemplateName("Crypt_2-b"));
    record.templateCrc = 0xA1B2C3D4u;
    record.levelType = LEVEL_TYPE_BOSS_ROOM2;
    record.levelIndex = 9;
    record.theme = 13;
    record.variant = 3;
    record.stage = 5;
    record.worldInstance = 0xBEEF;
    record.bossId = 0x01020304u;
    record.seed = 0xCAFEF00Du;
    SGenerationTemplate generation;
    SDungeonGenRequest request;
    request.destinationStage = 0;
    generation.stages = 4;
    record.params = BuildDungeonGenParams(DUNGEON_KIND_EXTERIOR, generation, request);
    return record;
}

TEST(LevelRecordTest, RoundTripKeepsEveryFieldAtItsOffset)
{
    const SLevelRecord record = SampleRecord();
    std::uint8_t bytes[SLevelRecord::kByteSize];
    record.Write(bytes);

    // The name has nine characters; comparing ten includes the terminating zero.
    EXPECT_EQ(std::memcmp(bytes, "Crypt_2-b", 10), 0);
    EXPECT_EQ(ReadLittleEndian32(bytes + 64), 0xA1B2C3D4u);
    EXPECT_EQ(bytes[68], LEVEL_TYPE_BOSS_ROOM2);
    EXPECT_EQ(bytes[69], 9);
    EXPECT_EQ(bytes[70], 13);
    EXPECT_EQ(bytes[71], 3);
    EXPECT_EQ(ReadLittleEndian16(bytes + 72), 5);
    EXPECT_EQ(ReadLittleEndian16(bytes + 74), 0xBEEF);
    EXPECT_EQ(ReadLittleEndian32(bytes + 76), 0x01020304u);
    EXPECT_EQ(ReadLittleEndian32(bytes + 80), 0xCAFEF00Du);
    EXPECT_EQ(ReadLittleEndian32(bytes + 84), record.params.flags);
    // The params block starts at 84 and its kind sits eight bytes in, at 92, the place the "kind
    // 5" case overwrites.
    EXPECT_EQ(ReadLittleEndian32(bytes + 84 + 8), static_cast<std::uint32_t>(DUNGEON_KIND_EXTERIOR));

    SLevelRecord read;
    ASSERT_EQ(read.Read(bytes, sizeof(bytes)), ELevelRecordError::NONE);
    std::uint8_t again[SLevelRecord::kByteSize];
    read.Write(again);
    // Comparing the two byte images covers the params and the other fields that get no check of
    // their own after Read.
    EXPECT_EQ(std::memcmp(bytes, again, sizeof(bytes)), 0);
    EXPECT_EQ(read.GetTemplateName(), "Crypt_2-b");
    EXPECT_EQ(read.stage, 5);
    EXPECT_EQ(read.seed, 0xCAFEF00Du);

    // Stage -1 (before the first) travels as 0xFFFF.
    SLevelRecord first = SampleRecord();
    first.stage = -1;
    first.Write(bytes);
    EXPECT_EQ(ReadLittleEndian16(bytes + 72), 0xFFFF);
    ASSERT_EQ(read.Read(bytes, sizeof(bytes)), ELevelRecordError::NONE);
    EXPECT_EQ(read.stage, -1);
}

TEST(LevelRecordTest, SetTemplateNameRefusesWhatCannotBeTerminated)
{
    SLevelRecord record;
    EXPECT_TRUE(record.SetTemplateName(std::string(63, 'a')));
    // A 64-byte field has room for 63 characters and a zero, so 64 are too many. The refusal must
    // leave the previous name in place, as the next check shows.
    EXPECT_FALSE(record.SetTemplateName(std::string(64, 'b')));
    EXPECT_EQ(record.GetTemplateName(), std::string(63, 'a'));
    // The explicit length 3 keeps the zero inside the string; built from the literal alone, it
    // would end after the "a".
    EXPECT_FALSE(record.SetTemplateName(std::string("a\0b", 3)));
}

TEST(LevelRecordTest, ReadRefusesBadRecordsAndKeepsWhatItHad)
{
    struct SCase {
        const char* what;
        std::uint64_t size;
        std::function<void(std::uint8_t*)> spoil;
        ELevelRecordError expected;
    };
    // Clears the whole field first: copying "a/b" straight over the sample name would leave
    // "a/bpt_2-b". The captured pointers stay valid because the names are string literals.
    auto name = [](const char* text) {
        return [text](std::uint8_t* bytes) {
            std::memset(bytes, 0, SLevelRecord::kNameSize);
            std::memcpy(bytes, text, std::strlen(text));
        };
    };
    auto none = [](std::uint8_t*) {};
    // Apart from the size rows, each row damages one field of a valid record, so the expected
    // error can come from that field alone. Stages run from -1 to 7: 8 is one too high, and 0xFFFE
    // reads as -2 in signed 16 bits.
    const SCase cases[] = {
        {"empty", 0, none, ELevelRecordError::SIZE},
        {"one short", SLevelRecord::kByteSize - 1, none, ELevelRecordError::SIZE},
        {"one long", SLevelRecord::kByteSize + 1, none, ELevelRecordError::SIZE},
        {"unterminated name", SLevelRecord::kByteSize, [](std::uint8_t* b) { std::memset(b, 'a', 64); },
         ELevelRecordError::NAME},
        {"empty name", SLevelRecord::kByteSize, name(""), ELevelRecordError::NAME},
        {"slash", SLevelRecord::kByteSize, name("a/b"), ELevelRecordError::NAME},
        {"backslash", SLevelRecord::kByteSize, name("a\\b"), ELevelRecordError::NAME},
        {"parent", SLevelRecord::kByteSize, name(".."), ELevelRecordError::NAME},
        {"dot", SLevelRecord::kByteSize, name("Crypt.def"), ELevelRecordError::NAME},
        {"space", SLevelRecord::kByteSize, name("Cr ypt"), ELevelRecordError::NAME},
        {"high byte", SLevelRecord::kByteSize, name("Cr\xE9ypt"), ELevelRecordError::NAME},
        {"type 15", SLevelRecord::kByteSize, [](std::uint8_t* b) { b[68] = 15; }, ELevelRecordError::LEVEL_TYPE},
        {"type 255", SLevelRecord::kByteSize, [](std::uint8_t* b) { b[68] = 255; }, ELevelRecordError::LEVEL_TYPE},
        {"stage 8", SLevelRecord::kByteSize, [](std::uint8_t* b) { WriteLittleEndian16(b + 72, 8); },
         ELevelRecordError::STAGE},
        {"stage -2", SLevelRecord::kByteSize, [](std::uint8_t* b) { WriteLittleEndian16(b + 72, 0xFFFE); },
         ELevelRecordError::STAGE},
        {"kind 5", SLevelRecord::kByteSize, [](std::uint8_t* b) { WriteLittleEndian32(b + 84 + 8, 5); },
         ELevelRecordError::PARAMS},
        {"width 4096", SLevelRecord::kByteSize, [](std::uint8_t* b) { WriteLittleEndian32(b + 84 + 12, 4096); },
         ELevelRecordError::PARAMS},
        {"unknown flag", SLevelRecord::kByteSize, [](std::uint8_t* b) { WriteLittleEndian32(b + 84, 0x100); },
         ELevelRecordError::PARAMS},
    };
    const SLevelRecord good = SampleRecord();
    std::uint8_t goodBytes[SLevelRecord::kByteSize];
    good.Write(goodBytes);
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.what);
        // One spare byte keeps the size of the "one long" case inside the array.
        std::uint8_t bytes[SLevelRecord::kByteSize + 1] = {};
        std::memcpy(bytes, goodBytes, sizeof(goodBytes));
        test.spoil(bytes);
        SLevelRecord record = SampleRecord();
        // Differs from the seed in the bytes, so a Read that stored some fields before failing
        // would be caught below.
        record.seed = 77;
        EXPECT_EQ(record.Read(bytes, test.size), test.expected);
        EXPECT_NE(std::strlen(LevelRecordErrorText(test.expected)), 0u);
        EXPECT_EQ(record.seed, 77u);
        EXPECT_EQ(record.GetTemplateName(), "Crypt_2-b");
    }
    SLevelRecord record;
    // A null pointer is reported as a size error even when the length is right.
    EXPECT_EQ(record.Read(nullptr, SLevelRecord::kByteSize), ELevelRecordError::SIZE);
}

TEST(LevelRecordTest, EdgeValuesAreAccepted)
{
    struct SCase {
        const char* name;
        std::uint8_t type;
        std::int16_t stage;
    };
    // Covers both ends of the stage range, -1 and 7. The null name stands for the 63-character
    // one, which the loop puts in its place.
    const SCase cases[] = {{"a", LEVEL_TYPE_NONE, -1}, {"Z-9_", LEVEL_TYPE_MAZE, 7}, {nullptr, LEVEL_TYPE_DUNGEON, 0}};
    const std::string longest(63, 'x');
    for (const SCase& test : cases) {
        SLevelRecord record = SampleRecord();
        ASSERT_TRUE(record.SetTemplateName(test.name ? test.name : longest));
        record.levelType = test.type;
        record.stage = test.stage;
        std::uint8_t bytes[SLevelRecord::kByteSize];
        record.Write(bytes);
        SLevelRecord read;
        EXPECT_EQ(read.Read(bytes, sizeof(bytes)), ELevelRecordError::NONE) << record.GetTemplateName();
        EXPECT_EQ(read.GetTemplateName(), record.GetTemplateName());
    }
}

} // namespace
