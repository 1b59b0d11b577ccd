/*
 * Checks the byte record that SProfileData writes and reads, and the repairs SPlayerInfo::Assign
 * makes to a record that was sent. The tests write a profile into a byte vector, then either look
 * at bytes at fixed offsets or damage them and look at the profile that comes out. Read is
 * expected to give back what Write wrote, while Assign refuses a record of the wrong length but
 * accepts one with bad values, putting a default in their place. The offsets are spelt out as
 * numbers, so moving a field in the record means changing them here too.
 */
#include "game/session/ProfileData.h"

#include "core/StringUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Write gets a bare pointer and no length, so the vector has to hold kSize bytes before the call.
Bytes Written(const SProfileData& profile)
{
    Bytes bytes(SProfileData::kSize);
    profile.Write(bytes.data());
    return bytes;
}

// The defaults land at the record's offsets.
TEST(ProfileData, DefaultsAtTheirOffsets)
{
    const Bytes bytes = Written(SProfileData());
    struct SField {
        std::size_t offset;
        int width;
        std::uint32_t value;
    };
    // Offset, width in bytes and expected value. Four-byte key codes start at 196 and their kinds
    // 88 bytes later at 284, so 200 is code[1] and 308 is kind[6]. From 388 the table steps in
    // rows of 16 bytes: 388 + 7 * 16 + 1 is the second byte of the eighth row, 388 + 8 * 16 the
    // first of the ninth.
    const SField fields[] = {
        {0, 1, 4},        {4, 4, 0},         {8, 2, 0},          {44, 4, 0},       {60, 1, 1},
        {61, 1, 1},       {62, 1, 0},        {124, 1, 0},        {188, 1, 255},    {195, 1, 255},
        {196, 4, 0},      {200, 4, 0x57},    {216, 4, 0x10},     {220, 4, 1},      {280, 4, 0x43},
        {284, 4, 0},      {308, 4, 1},       {368, 4, 0},        {372, 1, 1},      {373, 1, 0},
        {388, 1, 1},      {389, 1, 1},       {390, 1, 0},        {388 + 7 * 16 + 1, 1, 1},
        {388 + 8 * 16, 1, 0}, {644, 1, 1},   {645, 1, 0},        {650, 1, 0},      {656, 1, 1},
        {657, 1, 0},      {658, 1, 1},       {800, 1, 0},        {1060, 1, 0},     {1063, 1, 0},
    };
    for (const SField& f : fields) {
        SCOPED_TRACE(f.offset);
        // Wider fields are put together from little-endian bytes, so the check does not depend on
        // the host's byte order.
        const std::uint32_t value = f.width == 4 ? ReadLittleEndian32(&bytes[f.offset])
                                  : f.width == 2 ? ReadLittleEndian16(&bytes[f.offset])
                                                 : bytes[f.offset];
        EXPECT_EQ(value, f.value);
    }
}

TEST(ProfileData, WriteReadRoundTripAndAssignKeepsVersion)
{
    SProfileData profile;
    profile.nickname[0] = u'J';
    profile.gold = 123456;
    profile.keyBindings.code[9] = 0x70;
    profile.libraryCards[255] = 2;
    profile.reserved1056 = -5;
    profile.selectedQuest = 3;
    SProfileData back;
    ASSERT_TRUE(back.Read(Written(profile).data(), SProfileData::kSize));
    // Profiles are compared through their written bytes, which covers the whole record without a
    // comparison for each field.
    EXPECT_EQ(Written(back), Written(profile));

    SProfileData copy;
    // Assign takes the contents but not the version: the 9 set here must not reach the copy.
    profile.version = 9;
    copy.Assign(profile);
    EXPECT_EQ(copy.version, SProfileData::kVersion);
    EXPECT_EQ(copy.gold, 123456u);
    EXPECT_EQ(copy.libraryCards[255], 2);
    EXPECT_TRUE([] {
        SProfileData p;
        // Quest 3 counts as completed at state 255; quests 0 and 200, which nothing set, do not.
        p.questState[3] = 255;
        return p.IsQuestCompleted(3) && !p.IsQuestCompleted(0) && !p.IsQuestCompleted(200);
    }());
}

TEST(PlayerInfo, AssignTakesExactlyOneRecord)
{
    SProfileData sent;
    sent.gold = 77;
    // Nothing at all, one byte short and one byte too long: the length has to match exactly.
    for (std::size_t size : {std::size_t{0}, SProfileData::kSize - 1, SProfileData::kSize + 1}) {
        SCOPED_TRACE(size);
        Bytes bytes = Written(sent);
        bytes.resize(size);
        SProfileData out;
        EXPECT_FALSE(SPlayerInfo::Assign(bytes.data(), bytes.size(), out));
        // A refused record leaves the target as it was, so the 77 that was sent must not show up.
        EXPECT_EQ(out.gold, 0u);
    }
    SProfileData out;
    // The size is right here, so the null pointer alone is the reason for the refusal.
    EXPECT_FALSE(SPlayerInfo::Assign(nullptr, SProfileData::kSize, out));
    EXPECT_TRUE(SPlayerInfo::Assign(Written(sent).data(), SProfileData::kSize, out));
    EXPECT_EQ(out.gold, 77u);
}

// Limits are tried from both sides: level 15 stays and 16 becomes 1, pin slots 8 stay and 9 become
// 0, rate 12 stays and 13 becomes 0.
TEST(PlayerInfo, AssignCutsTheNameAndDefaultsBadIndexes)
{
    struct SCase {
        const char* what;
        std::function<void(Bytes&)> damage;
        std::function<bool(const SProfileData&)> check;
    };
    const SCase cases[] = {
        {"name without terminator",
         [](Bytes& b) {
             // Seventeen letters of two bytes fill bytes 8 to 41 and leave no terminator. Assign
             // must keep sixteen and put a 0 in nickname[16].
             for (int i = 0; i < 17; ++i)
                 WriteLittleEndian16(&b[8 + 2 * i], u'A');
         },
         [](const SProfileData& p) { return p.nickname[15] == u'A' && p.nickname[16] == 0; }},
        {"level 0", [](Bytes& b) { b[644] = 0; }, [](const SProfileData& p) { return p.level == 1; }},
        {"level 16", [](Bytes& b) { b[644] = 16; }, [](const SProfileData& p) { return p.level == 1; }},
        {"level 15", [](Bytes& b) { b[644] = 15; }, [](const SProfileData& p) { return p.level == 15; }},
        {"god 16", [](Bytes& b) { b[650] = 16; }, [](const SProfileData& p) { return p.selectedGod == 0; }},
        {"god 15", [](Bytes& b) { b[650] = 15; }, [](const SProfileData& p) { return p.selectedGod == 15; }},
        {"pins", [](Bytes& b) { b[188] = 64, b[189] = 63, b[190] = 200; },
         [](const SProfileData& p) {
             // 63 is the highest pin kept; 64 and 200 turn into 255, the default at offset 188.
             return p.equippedPins[0] == 255 && p.equippedPins[1] == 63 && p.equippedPins[2] == 255;
         }},
        {"pin slots 9", [](Bytes& b) { b[645] = 9; }, [](const SProfileData& p) { return p.pinSlots == 0; }},
        {"pin slots 8", [](Bytes& b) { b[645] = 8; }, [](const SProfileData& p) { return p.pinSlots == 8; }},
        {"speed 9, rate 13", [](Bytes& b) { b[648] = 9, b[649] = 13; },
         [](const SProfileData& p) { return p.speedLevel == 0 && p.rateLevel == 0; }},
        {"speed 8, rate 12", [](Bytes& b) { b[648] = 8, b[649] = 12; },
         [](const SProfileData& p) { return p.speedLevel == 8 && p.rateLevel == 12; }},
        {"key code 256, kind 2, code -1",
         [](Bytes& b) {
             // Binding 1 gets a code above 255, binding 2 a kind of 2 and binding 7 a code of -1.
             // Each must end up with its own default, not a common one, while the valid 0x70 of
             // binding 9 stays.
             WriteLittleEndian32(&b[196 + 4 * 1], 256);
             WriteLittleEndian32(&b[196 + 88 + 4 * 2], 2);
             WriteLittleEndian32(&b[196 + 4 * 7], 0xFFFFFFFFu);
             WriteLittleEndian32(&b[196 + 4 * 9], 0x70);
         },
         [](const SProfileData& p) {
             const SKeyBindings& k = p.keyBindings;
             return k.code[1] == 0x57 && k.kind[1] == 0 && k.code[2] == 0x53 && k.kind[2] == 0 &&
                    k.code[7] == 0x45 && k.code[9] == 0x70;
         }},
        {"mask -1", [](Bytes& b) { WriteLittleEndian32(&b[44], 0xFFFFFFFFu); },
         [](const SProfileData& p) { return p.selectedMask == 0; }},
        {"mask 64", [](Bytes& b) { WriteLittleEndian32(&b[44], 64); },
         [](const SProfileData& p) { return p.selectedMask == 0; }},
        {"mask 5", [](Bytes& b) { WriteLittleEndian32(&b[44], 5); },
         [](const SProfileData& p) { return p.selectedMask == 5; }},
        {"quest 16", [](Bytes& b) { b[1060] = 16; }, [](const SProfileData& p) { return p.selectedQuest == 0; }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = Written(SProfileData());
        // Works on a fresh default record, so no case sees the damage of the one before.
        c.damage(bytes);
        SProfileData out;
        out.gold = 5; // replaced by what was sent
        ASSERT_TRUE(SPlayerInfo::Assign(bytes.data(), bytes.size(), out));
        EXPECT_TRUE(c.check(out));
        EXPECT_EQ(out.gold, 0u);
    }
}

} // namespace
