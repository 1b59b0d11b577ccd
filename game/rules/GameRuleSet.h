#pragma once
// The players' stat rules: for each slot, what the profile's level-ups and
// equipped pins add to the avatar's stats. The rules of one stat are summed
// and go onto the avatar as one ADD modifier of the slot's own owner id, so
// that the avatar shows the values the new-game screen showed.

#include "game/components/ItemStat.h"
#include "game/components/StatModifierRegister.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CEntity;
class CWorld;
class IRulesWorldLinks;
struct SProfileData;

class CGameRuleSet {
public:
    static constexpr int kSlots = 8;
    // The new-game screen's base values (the PLAYER archetype's), from which
    // its rate and speed limits are reckoned.
    static constexpr float kScreenBaseRate = 4.0f;
    static constexpr float kScreenBaseSpeed = 7.0f;
    static constexpr float kMaxRate = 10.0f;
    static constexpr float kMaxSpeed = 11.0f;
    static constexpr std::uint8_t kMaxRateLevel = 12;
    static constexpr std::uint8_t kMaxSpeedLevel = 8;

    // A rule: a stat rule type and its amount.
    using SRule = std::pair<EItemStat, float>;

    // The world is not owned and may be null.
    explicit CGameRuleSet(CWorld* world);
    CGameRuleSet(const CGameRuleSet&) = delete;
    CGameRuleSet& operator=(const CGameRuleSet&) = delete;
    ~CGameRuleSet() { Clear(); }

    // The avatars and the pin records come through these; not owned.
    void SetWorldLinks(IRulesWorldLinks* links) { worldLinks = links; }

    bool Init() { return true; }
    CWorld* GetWorld() const { return world; }
    // Replaces the slot's rules with those of the profile and applies them to
    // the slot's avatar; nothing for a slot outside 0..7.
    void AddPlayerRules(int slot, const SProfileData& profile);
    // Takes the slot's modifiers back from the avatar they went onto and
    // forgets the rules; nothing for a slot outside 0..7.
    void RemovePlayerRules(int slot);
    void Clear();

    // The slot's rules in the order they were made; empty outside 0..7.
    const std::vector<SRule>& GetPlayerRules(int slot) const;
    // The owner id of the slot's modifiers; 0 outside 0..7.
    std::uint32_t GetOwnerId(int slot) const;

    // The rules a profile gives, in order: the level-ups, then each equipped
    // pin's bonuses. Pins are looked up through the links; without them only
    // the level-ups.
    std::vector<SRule> MakeRules(const SProfileData& profile) const;

private:
    struct SSlot {
        std::vector<SRule> rules;
        // Only its owner id is used: it comes from the same counter as every
        // register's, so the rules never share an owner with a buff or item.
        IStatModifierRegister owner;
        // The avatar the modifiers went onto.
        CHandle<CEntity> avatar;
        std::vector<EStatType> applied;
    };

    CWorld* world; // not owned
    IRulesWorldLinks* worldLinks = nullptr;
    std::unique_ptr<SSlot> slots[kSlots];
};
