#pragma once
// Stand-in for the game-info tables until their files are read: the archetype
// manager owns one on each side and drives its load and resource calls, which
// succeed without touching a file. The tables are empty unless filled by hand
// (tests); the game-info loader completes this class in place.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CArchetypeManager;

struct SBuffInfo {
    std::string name;
    std::int16_t index = -1;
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

struct SMainQuestInfo {
    std::int32_t index = 0;
    std::string name;
    bool mainQuest = true;
    std::string dungeonTemplate;
    std::string dungeonTemplateHardcore;
};

// A god of the god table; its index is its place in the profile's god tables.
struct SGodInfo {
    std::uint8_t index = 0;
    std::string name;
};

// A price or reward at a dungeon level: base + base x (level - 1) x 0.2,
// rounded (level 1 gives the base, level 6 twice the base; nothing below 0).
std::uint32_t ComputeLevelValue(std::uint32_t base, std::int32_t level);

class CGameInfo {
public:
    CGameInfo() = default;
    CGameInfo(const CGameInfo&) = delete;
    CGameInfo& operator=(const CGameInfo&) = delete;
    ~CGameInfo() { Clear(); }

    bool Load(CArchetypeManager* manager);
    bool AcquireResources(CArchetypeManager* manager);
    void ReleaseResources(CArchetypeManager* manager);
    void Clear();

    // Null for an unknown name; of two buffs named alike, the later.
    const SBuffInfo* FindBuffDef(const std::string& name) const;
    // The key of the first weapon in key order with the name; 0 when none.
    std::uint8_t FindWeaponId(const std::string& name) const;
    const SWeaponInfo* GetWeaponDef(std::uint8_t id) const;
    const SMainQuestInfo* GetQuestDef(std::uint32_t index) const;
    // The god table in index order.
    const std::vector<SGodInfo>& GetGods() const { return gods; }

    // Filling by hand, for the callers' tests.
    void AddBuff(const std::string& name);
    void AddWeapon(const SWeaponInfo& weapon);
    void AddQuest(const SMainQuestInfo& quest);
    static constexpr std::size_t kMaxGods = 16;
    // The next index; ignored once the profile's god places are taken.
    void AddGod(const std::string& name);

private:
    std::vector<std::unique_ptr<SBuffInfo>> buffs;
    std::map<std::string, std::uint16_t> buffNames;
    std::map<std::uint8_t, SWeaponInfo> weapons;
    std::map<std::uint32_t, SMainQuestInfo> quests;
    std::vector<SGodInfo> gods;
};
