/*
 * Checks how ClampProfile corrects a player profile in place so that its values fit their limits.
 * Counters, the nickname, selections and key bindings have fixed limits, while most quest and pin
 * rules come from the CGameInfo tables. The tables may be given as an object or as a pointer, and
 * with a null pointer the steps that need them are left out. Each test fills a profile with bad
 * and good values, clamps it and reads the fields back.
 */
#include "game/rules/ProfileClamp.h"

#include "game/rules/GameInfo.h"
#include "game/session/ProfileData.h"

#include <gtest/gtest.h>

namespace {

// unlocks is the index of the quest that opens once this one is completed.
SMainQuestInfo Quest(std::int32_t index, bool main, std::uint32_t unlocks)
{
    SMainQuestInfo quest;
    quest.index = index;
    quest.mainQuest = main;
    quest.rewardUnlockQuest = unlocks;
    return quest;
}

// levels is the highest level a profile may hold for this pin.
SPinInfo Pin(std::int32_t index, std::uint32_t levels)
{
    SPinInfo pin;
    pin.index = index;
    pin.levels = levels;
    return pin;
}

} // namespace

TEST(ProfileClamp, CountersAreCappedAndTheNameIsTerminated)
{
    const CGameInfo info;
    SProfileData profile;
    // Fills the last unit too, so the name arrives without a terminator.
    for (char16_t& unit : profile.nickname)
        unit = u'A';
    // The field is unsigned, so a negative amount appears as 4294967286 and is cut to the upper
    // limit, not to zero.
    profile.gold = 0xFFFFFFF6u; // -10 as it came in
    profile.medals = 1000;
    profile.level = 200;
    ClampProfile(profile, info);
    EXPECT_EQ(profile.nickname[SProfileData::kNicknameUnits - 1], 0);
    EXPECT_EQ(profile.nickname[15], u'A');
    EXPECT_EQ(profile.gold, 999999u);
    EXPECT_EQ(profile.medals, 999u);
    EXPECT_EQ(profile.level, 15);

    // Gold sits exactly on its limit and the other two below theirs, so a second pass must change
    // nothing.
    profile.gold = 999999;
    profile.medals = 12;
    profile.level = 3;
    ClampProfile(profile, info);
    EXPECT_EQ(profile.gold, 999999u);
    EXPECT_EQ(profile.medals, 12u);
    EXPECT_EQ(profile.level, 3);
}

TEST(ProfileClamp, TheQuestChainIsMadeConsistent)
{
    CGameInfo info;
    info.AddQuest(Quest(0, true, 3));   // completing 0 unlocks 3
    info.AddQuest(Quest(1, true, 16));  // an unlock past the table is ignored
    info.AddQuest(Quest(5, false, 0));  // a side quest keeps its progress
    SProfileData profile;
    // Every quest starts with progress, so the ones that end at 0 were reset by the clamp and did
    // not merely start that way.
    for (std::uint8_t& state : profile.questState)
        state = 4;
    profile.questState[0] = SProfileData::kQuestCompleted;
    profile.questState[1] = SProfileData::kQuestCompleted;
    profile.questState[2] = 0;
    // Closed, although quest 0 is completed and unlocks it; the clamp has to bring it to 1.
    profile.questState[3] = 0;
    ClampProfile(profile, info);

    EXPECT_EQ(profile.questState[0], SProfileData::kQuestCompleted);
    EXPECT_EQ(profile.questState[1], SProfileData::kQuestCompleted);
    EXPECT_EQ(profile.questState[2], 1); // always open
    EXPECT_EQ(profile.questState[3], 1); // unlocked by quest 0
    // Past the first four like the quests below, but the table lists it as a side quest, so its 4
    // stays.
    EXPECT_EQ(profile.questState[5], 4);
    // Main quests past the first four, listed or not, hold no progress.
    for (int quest : {4, 6, 10, 15})
        EXPECT_EQ(profile.questState[quest], 0) << quest;

    // An unlocked quest already under way keeps its step.
    profile.questState[3] = 2;
    ClampProfile(profile, info);
    EXPECT_EQ(profile.questState[3], 2);
}

TEST(ProfileClamp, PinLevelsStayWithinTheirPinsLevels)
{
    CGameInfo info;
    info.AddPin(Pin(2, 3));
    info.AddPin(Pin(7, 1));
    SProfileData profile;
    // Two above the limit of 3, while pin 7 sits exactly on its limit of 1.
    profile.pinLevel[2] = 5;
    profile.pinLevel[7] = 1;
    profile.pinLevel[9] = 200; // a pin the table lacks is left as it is
    ClampProfile(profile, info);
    EXPECT_EQ(profile.pinLevel[2], 3);
    EXPECT_EQ(profile.pinLevel[7], 1);
    EXPECT_EQ(profile.pinLevel[9], 200);
}

TEST(ProfileClamp, ValuesThatIndexArraysAreBroughtWithinThem)
{
    struct SRow {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so each row can hold its
        // own change and its own check.
        void (*set)(SProfileData&);
        bool (*holds)(const SProfileData&);
    };
    // Out of range values are handled in two ways. Selections fall back to a neutral value, so god
    // 16 becomes 0 and pin 64 becomes kNoPin, while amounts stop at their limit, so 9 slots become
    // 8. Rows such as god 15 and pin 63 hold the last valid value, to show that the limit is not
    // one too low.
    const SRow rows[] = {
        {"god 16", [](SProfileData& p) { p.selectedGod = 16; }, [](const SProfileData& p) { return p.selectedGod == 0; }},
        {"god 15", [](SProfileData& p) { p.selectedGod = 15; }, [](const SProfileData& p) { return p.selectedGod == 15; }},
        {"pin 64", [](SProfileData& p) { p.equippedPins[3] = 64; },
         [](const SProfileData& p) { return p.equippedPins[3] == SProfileData::kNoPin; }},
        {"pin 63", [](SProfileData& p) { p.equippedPins[0] = 63; },
         [](const SProfileData& p) { return p.equippedPins[0] == 63; }},
        {"slots 9", [](SProfileData& p) { p.pinSlots = 9; }, [](const SProfileData& p) { return p.pinSlots == 8; }},
        {"speed 9", [](SProfileData& p) { p.speedLevel = 9; }, [](const SProfileData& p) { return p.speedLevel == 8; }},
        {"rate 13", [](SProfileData& p) { p.rateLevel = 255; }, [](const SProfileData& p) { return p.rateLevel == 12; }},
        {"key code 256",
         [](SProfileData& p) {
             // Codes must be within 0 to 255. A bad code clears the whole binding, code and kind
             // together.
             p.keyBindings.code[4] = 256;
             p.keyBindings.kind[4] = 0;
         },
         [](const SProfileData& p) { return p.keyBindings.code[4] == 0 && p.keyBindings.kind[4] == 0; }},
        {"key code -1",
         [](SProfileData& p) { p.keyBindings.code[4] = -1; },
         [](const SProfileData& p) { return p.keyBindings.code[4] == 0 && p.keyBindings.kind[4] == 0; }},
        {"key kind 2",
         [](SProfileData& p) {
             // The code is valid here, but the kind is not, and that alone clears both.
             p.keyBindings.code[7] = 0x45;
             p.keyBindings.kind[7] = 2;
         },
         [](const SProfileData& p) { return p.keyBindings.code[7] == 0 && p.keyBindings.kind[7] == 0; }},
        {"mouse 3",
         [](SProfileData& p) {
             // A valid pair with kind 1, which must come through unchanged.
             p.keyBindings.code[7] = 3;
             p.keyBindings.kind[7] = 1;
         },
         [](const SProfileData& p) { return p.keyBindings.code[7] == 3 && p.keyBindings.kind[7] == 1; }},
        {"mask -1", [](SProfileData& p) { p.selectedMask = -1; }, [](const SProfileData& p) { return p.selectedMask == 0; }},
    };
    const CGameInfo info;
    for (const SRow& row : rows) {
        // Each row also runs without tables, since these limits are fixed and must hold either
        // way.
        for (const CGameInfo* tables : {&info, static_cast<const CGameInfo*>(nullptr)}) {
            // A fresh profile for each run, so that only the row's own field is out of range.
            SProfileData profile;
            row.set(profile);
            ClampProfile(profile, tables);
            EXPECT_TRUE(row.holds(profile)) << row.name << (tables ? "" : " without tables");
        }
    }
}

TEST(ProfileClamp, WithoutTablesOnlyTheStepsThatNeedNoneRun)
{
    SProfileData profile;
    profile.gold = 0xFFFFFFFFu;
    // Quest 2 is opened even without tables, as its rule does not depend on them.
    profile.questState[2] = 0;
    profile.questState[9] = 5; // kept: no table says it is a main quest
    profile.pinLevel[1] = 200;
    ClampProfile(profile, static_cast<const CGameInfo*>(nullptr));
    EXPECT_EQ(profile.gold, 999999u);
    EXPECT_EQ(profile.questState[2], 1);
    EXPECT_EQ(profile.questState[9], 5);
    // The limit of a pin is known from the tables only, so without them even 200 stays.
    EXPECT_EQ(profile.pinLevel[1], 200);
}
