#include "game/rules/ProfileClamp.h"

#include "game/rules/GameInfo.h"
#include "game/session/ProfileData.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kMaxGold = 999999;
constexpr std::uint32_t kMaxMedals = 999;
constexpr int kFirstSideQuest = 4;

// A quest the tables lack counts as a main quest that unlocks nothing.
bool IsMainQuest(const SMainQuestInfo* quest) { return quest == nullptr || quest->mainQuest; }

} // namespace

void ClampProfile(SProfileData& profile, const CGameInfo& gameInfo)
{
    profile.nickname[SProfileData::kNicknameUnits - 1] = 0;
    // Unsigned, so a count that arrived negative is capped as well.
    profile.gold = std::min(profile.gold, kMaxGold);
    profile.medals = std::min(profile.medals, kMaxMedals);
    profile.level = std::min(profile.level, SProfileData::kMaxLevel);

    for (int quest = kFirstSideQuest; quest < SProfileData::kQuestCount; ++quest) {
        if (IsMainQuest(gameInfo.GetQuestDef(static_cast<std::uint32_t>(quest))))
            profile.questState[quest] = 0;
    }
    for (int quest = 0; quest < kFirstSideQuest; ++quest) {
        if (profile.questState[quest] != SProfileData::kQuestCompleted)
            continue;
        const SMainQuestInfo* info = gameInfo.GetQuestDef(static_cast<std::uint32_t>(quest));
        if (info == nullptr || !info->mainQuest)
            continue;
        const std::uint32_t unlocked = info->rewardUnlockQuest;
        if (unlocked > 0 && unlocked < SProfileData::kQuestCount && profile.questState[unlocked] == 0)
            profile.questState[unlocked] = 1;
    }
    if (profile.questState[2] == 0)
        profile.questState[2] = 1;

    for (int pin = 0; pin < SProfileData::kPinCount; ++pin) {
        const SPinInfo* info = gameInfo.GetPinDef(static_cast<std::uint8_t>(pin));
        if (info != nullptr && profile.pinLevel[pin] > info->levels)
            profile.pinLevel[pin] = static_cast<std::uint8_t>(info->levels);
    }
}
