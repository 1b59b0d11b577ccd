/*
 * Turns a profile into a list of stat amounts and puts them on the avatar of a player slot.
 * MakeRules works out the list without touching any slot; AddPlayerRules stores it, adds up the
 * amounts stat by stat and records which modifiers the avatar accepted. RemovePlayerRules relies
 * on that record and on the stored avatar handle, so it has to run before either is overwritten.
 * The world links supply both pins and avatars and should be set before rules are added.
 */
#include "game/rules/GameRuleSet.h"

#include "game/components/ComponentStats.h"
#include "game/rules/RulesWorldLinks.h"
#include "game/session/ProfileData.h"
#include "game/world/Entity.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The stat a rule type changes; STAT_INVALID for the types that have no
// effect on stats.
EStatType StatOfRule(EItemStat rule)
{
    switch (rule) {
    case ITEM_STAT_EXTRAHEALTH: return STAT_HEALTH;
    case ITEM_STAT_EXTRADAMAGE: return STAT_DAMAGE;
    case ITEM_STAT_EXTRARATE: return STAT_ATTACK_RATE;
    case ITEM_STAT_MOVESPEED: return STAT_MOVEMENT_SPEED;
    case ITEM_STAT_CRITCHANCE: return STAT_CRIT_CHANCE;
    case ITEM_STAT_INVENTORYSLOTS: return STAT_INVENTORY_SLOTS;
    case ITEM_STAT_RELICSLOTS: return STAT_RELIC_SLOTS;
    case ITEM_STAT_GOLDFIND: return STAT_GOLDFIND;
    case ITEM_STAT_WEAPONPOWER: return STAT_WEAPON_POWER;
    case ITEM_STAT_JUVOMULTIPLIER: return STAT_JUVOMULTIPLIER;
    case ITEM_STAT_COOLDOWN: return STAT_COOLDOWN_REDUCTION;
    case ITEM_STAT_BLOCK_CHANCE: return STAT_BLOCK_CHANCE;
    case ITEM_STAT_EXTRA_XP: return STAT_XP_MODIFIER;
    default: return STAT_INVALID;
    }
}

bool IsSlot(int slot) { return slot >= 0 && slot < CGameRuleSet::kSlots; }

// Static, so the reference GetPlayerRules returns for a bad slot stays valid after the call.
const std::vector<CGameRuleSet::SRule> kNoRules;

} // namespace

CGameRuleSet::CGameRuleSet(CWorld* world) : world(world)
{
    // Filled once here and not reset later, so the other methods dereference a slot's record
    // without a null test.
    for (std::unique_ptr<SSlot>& slot : slots)
        slot = std::make_unique<SSlot>();
}

std::vector<CGameRuleSet::SRule> CGameRuleSet::MakeRules(const SProfileData& profile) const
{
    // Level 0 counts as level 1, which keeps the per-level part from going negative. At level 3
    // with healthLevel 2, the health rule is 40 * 2 + 20 * 2 = 120.
    const float levelsAbove1 = static_cast<float>(std::max<int>(profile.level, 1) - 1);
    const float rateLevel = std::min(profile.rateLevel, kMaxRateLevel);
    const float speedLevel = std::min(profile.speedLevel, kMaxSpeedLevel);
    std::vector<SRule> rules = {
        {ITEM_STAT_EXTRAHEALTH, 40.0f * levelsAbove1 + 20.0f * profile.healthLevel},
        {ITEM_STAT_EXTRADAMAGE, 3.0f * levelsAbove1 + 2.0f * profile.damageLevel},
        {ITEM_STAT_EXTRARATE, 0.5f * rateLevel},
        {ITEM_STAT_MOVESPEED, 0.5f * speedLevel},
    };
    if (!worldLinks)
        return rules;

    // The screen limits the totals bonus by bonus, so the limits are kept
    // here on its running values.
    float rate = kScreenBaseRate + 0.5f * rateLevel;
    // Level-ups alone just reach the limits: 4 + 0.5 * 12 = 10 for rate and 7 + 0.5 * 8 = 11 for
    // speed. The running values thus start at or below them.
    float speed = kScreenBaseSpeed + 0.5f * speedLevel;
    for (const std::uint8_t pin : profile.equippedPins) {
        // Guards the index into pinLevel below.
        if (pin >= SProfileData::kPinCount)
            continue;
        const SPinInfo* info = worldLinks->GetPinDef(pin);
        if (!info)
            continue;
        const float levelsAbove1OfPin = static_cast<float>(profile.pinLevel[pin]) - 1.0f;
        for (const SBonusInfo& bonus : info->bonuses) {
            const EItemStat rule = ItemStatFromName(bonus.name.c_str());
            if (rule == ITEM_STAT_NONE)
                continue;
            float amount = bonus.value + levelsAbove1OfPin * info->levelValue;
            if (rule == ITEM_STAT_EXTRAHEALTH || rule == ITEM_STAT_EXTRADAMAGE) {
                // Both parts are cut to whole numbers before multiplying. A value of 10.8 with
                // levelValue 2.5 at pin level 3 gives 10 + 2 * 2 = 14, not 15.8.
                amount = std::trunc(bonus.value) + levelsAbove1OfPin * std::trunc(info->levelValue);
            } else if (rule == ITEM_STAT_EXTRARATE) {
                // The rule gets just the part that still fits, so pin order matters. From a rate
                // of 9, two bonuses of 0.8 become 0.8 and then 0.2.
                const float limited = std::min(rate + amount, kMaxRate);
                amount = limited - rate;
                rate = limited;
            } else if (rule == ITEM_STAT_MOVESPEED) {
                const float limited = std::min(speed + amount, kMaxSpeed);
                amount = limited - speed;
                speed = limited;
            }
            rules.emplace_back(rule, amount);
        }
    }
    return rules;
}

void CGameRuleSet::AddPlayerRules(int slot, const SProfileData& profile)
{
    if (!IsSlot(slot))
        return;
    // Must come before the record is refilled: afterwards the old avatar and its list of applied
    // stats would be lost and its modifiers could not be taken back.
    RemovePlayerRules(slot);
    SSlot& record = *slots[slot];
    record.rules = MakeRules(profile);
    if (!worldLinks)
        return;
    record.avatar = worldLinks->GetAvatar(static_cast<std::uint8_t>(slot));
    CComponentStats* stats = CComponentStats::Of(record.avatar.Get());
    // The rules stay listed even when there are no stats to change; they reach an avatar that
    // appears later only through another call.
    if (!stats)
        return;
    // An owner holds one modifier per stat: a second would be refused, so
    // the rules of a stat go on as their sum.
    std::map<EStatType, float> sums;
    for (const auto& [rule, amount] : record.rules) {
        const EStatType stat = StatOfRule(rule);
        if (stat != STAT_INVALID)
            sums[stat] += amount;
    }
    for (const auto& [stat, sum] : sums) {
        // Only accepted modifiers are noted, so removal takes back just what this slot added.
        if (stats->HasStat(stat) &&
            stats->AddModifier(stat, STAT_MODIFIER_ADD, sum, record.owner.GetOwnerId(), STAT_PRIORITY_MEDIUM))
            record.applied.push_back(stat);
    }
}

void CGameRuleSet::RemovePlayerRules(int slot)
{
    if (!IsSlot(slot))
        return;
    SSlot& record = *slots[slot];
    if (CComponentStats* stats = CComponentStats::Of(record.avatar.Get())) {
        for (const EStatType stat : record.applied)
            stats->RemoveModifier(stat, record.owner.GetOwnerId());
    }
    // The owner is left alone, so a slot keeps the same owner id through removal and refilling.
    record.applied.clear();
    record.avatar = CHandle<CEntity>();
    record.rules.clear();
}

void CGameRuleSet::Clear()
{
    for (int slot = 0; slot < kSlots; ++slot)
        RemovePlayerRules(slot);
}

const std::vector<CGameRuleSet::SRule>& CGameRuleSet::GetPlayerRules(int slot) const
{
    return IsSlot(slot) ? slots[slot]->rules : kNoRules;
}

std::uint32_t CGameRuleSet::GetOwnerId(int slot) const { return IsSlot(slot) ? slots[slot]->owner.GetOwnerId() : 0; }
