#include "game/rules/ProfileClamp.h"

#include "game/rules/GameInfo.h"
#include "game/session/ProfileData.h"

#include <gtest/gtest.h>

namespace {

SMainQuestInfo Quest(std::int32_t index, bool main, std::uint32_t unlocks)
{
    SMainQuestInfo quest;
    quest.index = index;
    quest.mainQuest = main;
    quest.rewardUnlockQuest = unlocks;
    return quest;
}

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
    for (char16_t& unit : profile.nickname)
        unit = u'A';
    profile.gold = 0xFFFFFFF6u; // -10 as it came in
    profile.medals = 1000;
    profile.level = 200;
    ClampProfile(profile, info);
    EXPECT_EQ(profile.nickname[SProfileData::kNicknameUnits - 1], 0);
    EXPECT_EQ(profile.nickname[15], u'A');
    EXPECT_EQ(profile.gold, 999999u);
    EXPECT_EQ(profile.medals, 999u);
    EXPECT_EQ(profile.level, 15);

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
    for (std::uint8_t& state : profile.questState)
        state = 4;
    profile.questState[0] = SProfileData::kQuestCompleted;
    profile.questState[1] = SProfileData::kQuestCompleted;
    profile.questState[2] = 0;
    profile.questState[3] = 0;
    ClampProfile(profile, info);

    EXPECT_EQ(profile.questState[0], SProfileData::kQuestCompleted);
    EXPECT_EQ(profile.questState[1], SProfileData::kQuestCompleted);
    EXPECT_EQ(profile.questState[2], 1); // always open
    EXPECT_EQ(profile.questState[3], 1); // unlocked by quest 0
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
    profile.pinLevel[2] = 5;
    profile.pinLevel[7] = 1;
    profile.pinLevel[9] = 200; // a pin the table lacks is left as it is
    ClampProfile(profile, info);
    EXPECT_EQ(profile.pinLevel[2], 3);
    EXPECT_EQ(profile.pinLevel[7], 1);
    EXPECT_EQ(profile.pinLevel[9], 200);
}
