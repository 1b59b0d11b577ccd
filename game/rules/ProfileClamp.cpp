/*
 * Forces a profile's values into range in place and reports nothing. Plain caps and index checks
 * come first and need no tables. Quest states are then brought in line with the quest table, and
 * pin levels are lowered to what each pin's entry allows. A null table pointer skips just the
 * table-driven steps.
 */
#include "game/rules/ProfileClamp.h"

#include "game/rules/GameInfo.h"
#include "game/session/ProfileData.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kMaxGold = 999999;
constexpr std::uint32_t kMaxMedals = 999;
constexpr int kFirstSideQuest = 4;
constexpr std::uint8_t kMaxSpeedLevel = 8;
constexpr std::uint8_t kMaxRateLevel = 12;

// A quest the tables lack counts as a main quest that unlocks nothing.
bool IsMainQuest(const SMainQuestInfo* quest) { return quest == nullptr || quest->mainQuest; }

// Values that index arrays: the chosen god, the worn pins, the slot and
// upgrade counts, the key-binding rows, the worn mask.
void ClampIndexes(SProfileData& profile)
{
    if (profile.selectedGod >= SProfileData::kGodCount)
        profile.selectedGod = 0;
    // A bad pin empties its own slot; the other slots keep theirs.
    for (std::uint8_t& pin : profile.equippedPins) {
        if (pin >= SProfileData::kPinCount)
            pin = SProfileData::kNoPin;
    }
    profile.pinSlots = std::min<std::uint8_t>(profile.pinSlots, SProfileData::kPinSlotCount);
    profile.speedLevel = std::min(profile.speedLevel, kMaxSpeedLevel);
    profile.rateLevel = std::min(profile.rateLevel, kMaxRateLevel);
    for (int row = 0; row < SKeyBindings::kRowCount; ++row) {
        std::int32_t& code = profile.keyBindings.code[row];
        std::int32_t& kind = profile.keyBindings.kind[row];
        const bool kindValid = kind == SKeyBindings::kKindKey || kind == SKeyBindings::kKindMouse;
        // Code and kind are cleared together, so a row never keeps half a binding.
        if (code < 0 || code > 255 || !kindValid) {
            code = 0;
            kind = 0;
        }
    }
    // Only negative masks are changed, to 0; there is no upper limit here.
    profile.selectedMask = std::max(profile.selectedMask, 0);
}

} // namespace

void ClampProfile(SProfileData& profile, const CGameInfo& gameInfo) { ClampProfile(profile, &gameInfo); }

void ClampProfile(SProfileData& profile, const CGameInfo* gameInfo)
{
    // Ends the name inside its array even when all units were filled.
    profile.nickname[SProfileData::kNicknameUnits - 1] = 0;
    // Unsigned, so a count that arrived negative is capped as well.
    profile.gold = std::min(profile.gold, kMaxGold);
    profile.medals = std::min(profile.medals, kMaxMedals);
    profile.level = std::min(profile.level, SProfileData::kMaxLevel);
    ClampIndexes(profile);

    if (gameInfo) {
        // From slot 4 up, main quests and quests without an entry lose their state. This must run
        // before the next loop, which may open one of these slots again as an unlock.
        for (int quest = kFirstSideQuest; quest < SProfileData::kQuestCount; ++quest) {
            if (IsMainQuest(gameInfo->GetQuestDef(static_cast<std::uint32_t>(quest))))
                profile.questState[quest] = 0;
        }
        for (int quest = 0; quest < kFirstSideQuest; ++quest) {
            if (profile.questState[quest] != SProfileData::kQuestCompleted)
                continue;
            const SMainQuestInfo* info = gameInfo->GetQuestDef(static_cast<std::uint32_t>(quest));
            if (info == nullptr || !info->mainQuest)
                continue;
            // 0 means no unlock. Only a state of 0 is raised to 1, so a quest already further on
            // keeps its progress.
            const std::uint32_t unlocked = info->rewardUnlockQuest;
            if (unlocked > 0 && unlocked < SProfileData::kQuestCount && profile.questState[unlocked] == 0)
                profile.questState[unlocked] = 1;
        }
    }
    // Quest 2 is open in every profile, with or without tables.
    if (profile.questState[2] == 0)
        profile.questState[2] = 1;

    if (gameInfo) {
        for (int pin = 0; pin < SProfileData::kPinCount; ++pin) {
            const SPinInfo* info = gameInfo->GetPinDef(static_cast<std::uint8_t>(pin));
            // A pin without an entry keeps its level.
            if (info != nullptr && profile.pinLevel[pin] > info->levels)
                profile.pinLevel[pin] = static_cast<std::uint8_t>(info->levels);
        }
    }
}
