#pragma once
// Stand-in for the game-info tables until their files are read: the archetype
// manager owns one on each side and drives its load and resource calls, which
// succeed without touching a file. The tables are empty unless filled by hand
// (tests); the game-info loader completes this class in place.

#include "game/components/BuffType.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CArchetypeManager;
class CSkillDef;
namespace DefinitionBlock {
class CDefNodeRef;
}

struct SBuffInfo {
    std::string name;
    std::int16_t index = -1;
    // BUFF_TYPE.
    EBuffType buffType = BUFF_TYPE_NONE;
};

struct SWeaponInfo {
    std::uint8_t index = 255;
    std::int32_t weaponType = 0; // NORMAL 0, RAY 1, FLAMES 2, RAY_BLAST 3
    std::string name;
    std::string nameDesc;
    std::string desc = "Missing description...";
    std::string texture;
    std::string model = "Models/VaraDef.mdl";
};

// One step of a quest's progression: its picture and its text key.
struct SProgressionStep {
    std::string image;
    std::string text;
};

struct SMainQuestInfo {
    std::int32_t index = 0;
    std::string name;
    bool mainQuest = true;
    std::string dungeonTemplate;
    std::string dungeonTemplateHardcore;
    std::string rewardMask;              // a mask NAME; empty: none
    std::uint32_t rewardUnlockQuest = 0; // a quest index; 0: none
    std::vector<SProgressionStep> progression;
};

struct SMaskInfo {
    std::string name;
};

struct SChallengeOption {
    std::string text;
    std::string action; // "LOAD_LEVEL" enters a level
    std::string dialogText;
    bool failed = false;
};

struct SChallengeInfo {
    std::string name;
    std::string texture = "GUI/Challenges/default.tex";
    std::string text;
    std::vector<SChallengeOption> options;
};

// A loading-screen tip; BOSS 0 belongs to no boss.
struct STipInfo {
    std::string tip;
    std::string texture;
    std::uint32_t boss = 0;
};

// A pin's bonus: an item-stat name and its value at level 1.
struct SBonusInfo {
    std::string name;
    std::string desc;
    float value = 0.0f;
};

// The pin record of the game info.
struct SPinInfo {
    std::int32_t index = 0;
    std::string name;
    std::uint32_t levels = 1;
    float levelValue = 0.0f; // added per level above 1
    std::vector<SBonusInfo> bonuses;
};

// A god of the god table; its index is its place in the profile's god tables.
struct SGodInfo {
    std::uint8_t index = 0;
    std::string name;
    // SKILLS: skill ID strings; a position is a column of the profile's table.
    std::vector<std::string> skills;

    // Empty out of range.
    std::string GetSkillName(std::size_t position) const
    {
        return position < skills.size() ? skills[position] : std::string();
    }
};

// A price or reward at a dungeon level: base + base x (level - 1) x 0.2,
// rounded (level 1 gives the base, level 6 twice the base; nothing below 0).
std::uint32_t ComputeLevelValue(std::uint32_t base, std::int32_t level);

class CGameInfo {
public:
    CGameInfo();
    CGameInfo(const CGameInfo&) = delete;
    CGameInfo& operator=(const CGameInfo&) = delete;
    ~CGameInfo();

    bool Load(CArchetypeManager* manager);
    bool AcquireResources(CArchetypeManager* manager);
    void ReleaseResources(CArchetypeManager* manager);
    void Clear();

    // Null for an unknown name; of two buffs named alike, the later.
    const SBuffInfo* FindBuffDef(const std::string& name) const;
    // Null when the index is not below the number of buffs.
    const SBuffInfo* GetBuffDef(std::uint16_t index) const;
    std::size_t GetBuffCount() const { return buffs.size(); }
    // The key of the first weapon in key order with the name; 0 when none.
    std::uint8_t FindWeaponId(const std::string& name) const;
    const SWeaponInfo* GetWeaponDef(std::uint8_t id) const;
    const SMainQuestInfo* GetQuestDef(std::uint32_t index) const;
    const SPinInfo* GetPinDef(std::uint32_t index) const;
    // The index of the mask with the name; -1 when none has it.
    std::int32_t FindMaskIndex(const std::string& name) const;
    const SChallengeInfo* GetChallengeDef(std::uint32_t index) const;
    // In file order.
    const std::vector<STipInfo>& GetTips() const { return tips; }
    // The god table in index order.
    const std::vector<SGodInfo>& GetGods() const { return gods; }
    const SGodInfo* GetGodDef(std::uint32_t index) const { return index < gods.size() ? &gods[index] : nullptr; }
    // By ID string; null when none.
    const CSkillDef* FindSkillDef(const std::string& id) const;
    // The first in ID order with the id; null when none.
    const CSkillDef* GetSkillDefById(std::int32_t id) const;
    // Every kept skill, in ID-string order.
    std::vector<const CSkillDef*> GetSkillDefs() const;

    // Filling by hand, for the callers' tests.
    void AddBuff(const std::string& name, EBuffType type = BUFF_TYPE_NONE);
    void AddWeapon(const SWeaponInfo& weapon);
    void AddQuest(const SMainQuestInfo& quest);
    void AddPin(const SPinInfo& pin);
    void AddMask(const SMaskInfo& mask) { masks.push_back(mask); }
    void AddChallenge(std::uint32_t index, const SChallengeInfo& challenge) { challenges[index] = challenge; }
    void AddTip(const STipInfo& tip) { tips.push_back(tip); }
    static constexpr std::size_t kMaxGods = 16;
    // The next index; ignored once the profile's god places are taken.
    void AddGod(const std::string& name, std::vector<std::string> skills = {});
    // One skills.def entry: loaded with the next id, kept unless its ID is
    // already in the table (the id is used either way).
    void AddSkill(CArchetypeManager* manager, const DefinitionBlock::CDefNodeRef& entry);

private:
    std::vector<std::unique_ptr<SBuffInfo>> buffs;
    std::map<std::string, std::uint16_t> buffNames;
    std::map<std::uint8_t, SWeaponInfo> weapons;
    std::map<std::uint32_t, SMainQuestInfo> quests;
    std::map<std::uint32_t, SPinInfo> pins;
    std::vector<SMaskInfo> masks;
    std::map<std::uint32_t, SChallengeInfo> challenges;
    std::vector<STipInfo> tips;
    std::vector<SGodInfo> gods;
    std::map<std::string, std::unique_ptr<CSkillDef>> skills;
    std::uint8_t skillCounter = 0;
};
