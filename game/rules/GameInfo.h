#pragma once
// The game-info tables: masks, main quests, pins, gods with their skills,
// buffs, weapons, challenges, loading tips, achievements and the item
// library, read once from the files under "GameInfo/" and then only looked
// up. Each world's archetype manager owns one and uses it on its own thread;
// the resources the records name come from that manager's meta manager.

#include "game/components/BuffType.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CArchetypeManager;
class CSkillDef;
class IMetaManager;
namespace DefinitionBlock {
class CDefNodeRef;
}

// Fields that records had before their files were read come first, so that
// brace-built records keep their meaning.
struct SMaskInfo {
    std::string name;
    std::int32_t index = 0;
    std::string desc;
    std::string texture;
    std::string model;
    std::uint32_t price = 0; // in medals
    bool canUnlock = true;   // can be bought
    std::int32_t textureHandle = -1;
};

// One step of a quest's progression: its picture and its text key.
struct SProgressionStep {
    std::string image;
    std::string text;
    std::int32_t imageHandle = -1;
};

// A bonus of a quest or a pin; a pin's NAME is an item-stat name.
struct SBonusInfo {
    std::string name;
    std::string desc;
    float value = 0.0f;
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
    std::string texture;
    std::string desc;
    std::int32_t textureHandle = -1;
    std::vector<std::string> achievements;
    std::vector<SBonusInfo> bonuses;
};

struct SPinInfo {
    std::int32_t index = 0;
    std::string name;
    std::uint32_t levels = 1;
    float levelValue = 0.0f; // added per level above 1
    std::vector<SBonusInfo> bonuses;
    std::string texture;
    std::string textureLocked;
    std::uint32_t price = 0; // in gold
    std::uint32_t upgradeCost = 10;
    std::int32_t textureHandle = -1;
    std::int32_t textureLockedHandle = -1;
    bool showValue = true;
    bool percentValue = false;
};

// A god; its index is its place in the profile's god tables.
struct SGodInfo {
    std::uint8_t index = 0;
    std::string name;
    // SKILLS: skill ID strings; a position is a column of the profile's table.
    std::vector<std::string> skills;
    std::string texture;
    std::string textureLocked;
    std::string textureChat;
    std::string desc;
    std::string lockedText;
    std::string nameId;
    std::string passiveText;
    std::string passiveTextDesc;
    std::string passiveTexture;
    std::int32_t textureHandle = -1;
    std::int32_t textureLockedHandle = -1;
    std::int32_t textureChatHandle = -1;
    std::int32_t passiveTextureHandle = -1;

    // Empty out of range.
    std::string GetSkillName(std::size_t position) const
    {
        return position < skills.size() ? skills[position] : std::string();
    }
};

struct SBuffInfo {
    std::string name;
    std::int16_t index = -1;
    EBuffType buffType = BUFF_TYPE_NONE;
    std::string texture;
    std::string description = "Missing description...";
    EBuffFxType fxType = BUFF_FX_NONE;
    std::string fxInit; // a particle system
    std::string fxIdle; // a particle system or a model, by fxType
    float rotSpeed = 0.0f;
    bool speedAlphaMod = false;
    std::int32_t refCount = 0;
    std::int32_t fxInitHandle = -1;
    std::int32_t fxIdleHandle = -1;
    std::int32_t textureHandle = -1;

    // Counted: only the first reference acquires, only the last releases. A
    // failure leaves the count raised, so the matching release still comes.
    bool AcquireResources(IMetaManager* meta);
    void ReleaseResources(IMetaManager* meta);
};

enum EWeaponType : std::int32_t {
    WEAPON_TYPE_NORMAL = 0,
    WEAPON_TYPE_RAY = 1,
    WEAPON_TYPE_FLAMES = 2,
    WEAPON_TYPE_RAY_BLAST = 3,
};

struct SWeaponInfo {
    std::uint8_t index = 255;
    EWeaponType weaponType = WEAPON_TYPE_NORMAL;
    std::string name;
    std::string nameDesc;
    std::string desc = "Missing description...";
    std::string texture;
    std::string model = "Models/VaraDef.mdl";
    std::int32_t refCount = 0;
    std::int32_t textureHandle = -1;
    std::int32_t modelHandle = -1;

    // Counted as the buffs' are.
    bool AcquireResources(IMetaManager* meta);
    void ReleaseResources(IMetaManager* meta);
};

struct SChallengeOption {
    std::string text;
    std::string action; // "LOAD_LEVEL" enters a level
    std::string dialogText;
    bool failed = false;
    std::string dungeonTemplate;
    bool disableNode = false;
    std::string reward;
    std::uint32_t num = 0;
};

struct SChallengeInfo {
    std::string name;
    std::string texture = "GUI/Challenges/default.tex";
    std::string text;
    std::vector<SChallengeOption> options;
    std::int32_t index = 0;
    std::string levelText;
};

// A loading-screen tip; BOSS 0 belongs to no boss.
struct STipInfo {
    std::string tip;
    std::string texture;
    std::uint32_t boss = 0;
    std::int32_t textureHandle = -1;
};

struct SAchievementInfo {
    std::string name;
    std::string desc;
    std::string reward;
    std::string texture;
    std::int32_t textureHandle = -1;
};

// An item of the library: the pickup of one archetype file.
struct SLibraryEntry {
    std::int32_t index = 0; // the position of its FILE line
    std::string name;
    std::string itemName;
    std::string desc;
    std::string quote;
    std::string inventoryTexture;
    std::string pickupType;
    std::int32_t textureHandle = -1;
};

// A price or reward at a dungeon level: base + base x (level - 1) x 0.2 in
// single precision, + 0.5 and truncated (level 1 gives the base, level 6
// twice the base; nothing below 0, and the top of the range beyond it).
std::uint32_t ComputeLevelValue(std::uint32_t base, std::int32_t level);

class CGameInfo {
public:
    // The keys of weapons.def are 8 bits wide; the profile has this many god places.
    static constexpr std::size_t kMaxWeapons = 256;
    static constexpr std::size_t kMaxGods = 16;

    using MaskTable = std::map<std::int32_t, SMaskInfo>;
    using MainQuestTable = std::map<std::uint32_t, SMainQuestInfo>;
    using PinTable = std::map<std::uint32_t, SPinInfo>;
    using GodTable = std::vector<SGodInfo>; // by index, from 0
    using ChallengeTable = std::map<std::uint32_t, SChallengeInfo>;
    using LibraryTable = std::map<std::string, SLibraryEntry>;

    // On by default: an entry without a key it needs, or past what a table
    // can hold, is named on stderr.
    static void SetLoadReports(bool on);

    CGameInfo();
    CGameInfo(const CGameInfo&) = delete;
    CGameInfo& operator=(const CGameInfo&) = delete;
    ~CGameInfo();

    // Reads the eleven files; one that cannot be read leaves its table empty.
    // Always true.
    bool Load(CArchetypeManager* manager);
    // False only when a weapon's resources cannot be had; nothing after the
    // weapons is acquired then.
    bool AcquireResources(CArchetypeManager* manager);
    void ReleaseResources(CArchetypeManager* manager);
    void Clear();

    const MaskTable& GetMaskTable() const { return masks; }
    const MainQuestTable& GetMainQuestTable() const { return quests; }
    const PinTable& GetPinTable() const { return pins; }
    const GodTable& GetGodTable() const { return gods; }
    const ChallengeTable& GetChallengeTable() const { return challenges; }
    const LibraryTable& GetLibraryTable() const { return library; }
    const std::map<std::string, SAchievementInfo>& GetAchievementTable() const { return achievements; }

    const SMaskInfo* GetMaskDef(std::int32_t index) const;
    // The first in index order with the name, its index written; null when none.
    const SMaskInfo* FindMaskByName(const std::string& name, std::int32_t* index = nullptr) const;
    // The index of the mask with the name; -1 when none has it.
    std::int32_t FindMaskIndex(const std::string& name) const;

    // Never null: a missing index gets an empty record of its own, kept.
    const SMainQuestInfo* GetMainQuest(std::uint32_t index) const;
    const SMainQuestInfo* GetQuestDef(std::uint32_t index) const { return GetMainQuest(index); }

    const SPinInfo* GetPinDef(std::uint32_t index) const;
    bool CopyPinDef(std::uint32_t index, SPinInfo& out) const;

    const SGodInfo* GetGodDef(std::uint32_t index) const { return index < gods.size() ? &gods[index] : nullptr; }
    // By NAME_ID; the first in index order.
    const SGodInfo* FindGodByName(const std::string& nameId) const;
    const std::vector<SGodInfo>& GetGods() const { return gods; }

    // By ID string; null when none.
    const CSkillDef* FindSkillDef(const std::string& id) const;
    // The first in ID order with the id; null when none.
    const CSkillDef* GetSkillDefById(std::int32_t id) const;
    // Every kept skill, in ID-string order.
    std::vector<const CSkillDef*> GetSkillDefs() const;

    // Null when the 16-bit index is not below the number of buffs.
    const SBuffInfo* GetBuffDef(std::uint16_t index) const;
    const SBuffInfo* GetBuffInfo(std::uint16_t index) const { return GetBuffDef(index); }
    // Null for an unknown name; of two buffs named alike, the later.
    const SBuffInfo* FindBuffDef(const std::string& name) const;
    const SBuffInfo* FindBuffInfo(const std::string& name) const { return FindBuffDef(name); }
    std::size_t GetBuffCount() const { return buffs.size(); }
    bool AcquireBuffResources(IMetaManager* meta, std::uint16_t index);
    void ReleaseBuffResources(IMetaManager* meta, std::uint16_t index);
    bool AcquireBuffResourcesByName(IMetaManager* meta, const std::string& name);
    void ReleaseBuffResourcesByName(IMetaManager* meta, const std::string& name);

    // The key of the first weapon in key order with the name; 0 when none.
    std::uint8_t FindWeaponId(const std::string& name) const;
    const SWeaponInfo* GetWeaponDef(std::uint8_t id) const;
    std::size_t GetWeaponCount() const { return weapons.size(); }

    const SChallengeInfo* GetChallengeDef(std::uint32_t index) const;
    // In file order.
    const std::vector<STipInfo>& GetTips() const { return tips; }
    const SAchievementInfo* FindAchievement(const std::string& name) const;
    const SLibraryEntry* FindLibraryEntry(const std::string& name) const;

    // Filling by hand, for the callers' tests.
    void AddBuff(const std::string& name, EBuffType type = BUFF_TYPE_NONE);
    void AddWeapon(const SWeaponInfo& weapon);
    void AddQuest(const SMainQuestInfo& quest);
    void AddPin(const SPinInfo& pin);
    void AddMask(const SMaskInfo& mask);
    void AddChallenge(std::uint32_t index, const SChallengeInfo& challenge) { challenges[index] = challenge; }
    void AddTip(const STipInfo& tip) { tips.push_back(tip); }
    // The next index; ignored once the profile's god places are taken.
    void AddGod(const std::string& name, std::vector<std::string> skills = {});
    // One skills.def entry: loaded with the next id, kept unless its ID is
    // already in the table (the id is used either way).
    void AddSkill(CArchetypeManager* manager, const DefinitionBlock::CDefNodeRef& entry);

private:
    void LoadMasks(const DefinitionBlock::CDefNodeRef& root);
    void LoadMainQuests(const DefinitionBlock::CDefNodeRef& root);
    void LoadPins(const DefinitionBlock::CDefNodeRef& root);
    void LoadGods(const DefinitionBlock::CDefNodeRef& root);
    void LoadSkills(CArchetypeManager* manager, const DefinitionBlock::CDefNodeRef& root);
    void LoadBuffs(const DefinitionBlock::CDefNodeRef& root);
    void LoadWeapons(const DefinitionBlock::CDefNodeRef& root);
    void LoadChallenges(const DefinitionBlock::CDefNodeRef& root);
    void LoadTips(const DefinitionBlock::CDefNodeRef& root);
    void LoadAchievements(const DefinitionBlock::CDefNodeRef& root);
    void LoadLibrary(const DefinitionBlock::CDefNodeRef& root);

    MaskTable masks;
    // Grows when a missing index is asked for.
    mutable MainQuestTable quests;
    PinTable pins;
    GodTable gods;
    ChallengeTable challenges;
    std::map<std::string, std::unique_ptr<CSkillDef>> skills;
    std::vector<STipInfo> tips;
    std::map<std::string, SAchievementInfo> achievements;
    LibraryTable library;
    std::vector<std::unique_ptr<SBuffInfo>> buffs;
    std::map<std::string, std::uint16_t> buffNames;
    std::map<std::uint8_t, SWeaponInfo> weapons;
    std::uint8_t skillCounter = 0;
};
