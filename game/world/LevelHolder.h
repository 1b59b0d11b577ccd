#pragma once
// The server world's current level: one dungeon instance map per dungeon
// group, the one in use, the per-step updates and zone notices forwarded to
// it, and the transitions that doors request (enter a stage, return, the next
// stage, or leave the group for the run map).

#include "game/dungeon/DungeonEntityStages.h"
#include "game/dungeon/DungeonInstance.h"
#include "game/dungeon/DungeonStandins.h"
#include "game/rules/LevelInfo.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class CWorld;

// A generation's usables lock through their compound: lockable when the
// compound's definition says so, and locked by the compound itself.
class CUsableCompoundLocks final : public IDungeonComponents {
public:
    bool IsLockable(const CEntity& usable) const override;
    void LockUsable(CEntity& usable) override;
};

// What the world asks the holder to load.
struct SLevelLoadRequest {
    std::uint32_t group = 0;
    std::uint32_t levelIndex = 0;
    std::uint32_t stageParameter = 0;
    std::string templateName;
};

// A level change as a door, a quest or a dialog asks for it.
struct SLevelTransition {
    SLevelTransition(std::int32_t firstValue = 0, std::int32_t group = 0, std::int32_t stage = 0)
        : firstValue(firstValue), group(group), stage(stage)
    {
    }

    std::int32_t firstValue;
    std::int32_t group;
    std::int32_t stage;
    std::uint8_t enter = 0;
    std::uint8_t goBack = 0;
    std::uint8_t leave = 0;
    std::uint8_t advanceRunMap = 0;
    std::string templateName;
    // Given to the current level when it is left.
    std::int32_t leaveValues[2] = {0, 0};
};

class CLevelHolder {
public:
    static constexpr std::uint32_t kMaxEnterRoll = 100;

    explicit CLevelHolder(CWorld* world);
    ~CLevelHolder();
    CLevelHolder(const CLevelHolder&) = delete;
    CLevelHolder& operator=(const CLevelHolder&) = delete;

    bool Init(const std::string& actName, std::int32_t startParameter);
    // Every map reset and deleted, every parked stage discarded.
    void Clear();
    bool LoadLevel(const SLevelLoadRequest& request);
    bool HandleTransition(const SLevelTransition& request);
    void OnZoneCompleted(std::int32_t zone);
    // The world's notice that the current level is being left (a change was
    // requested), with the transition's pair of values; nothing without a
    // current level. The notice holds until another level is current.
    void OnLevelLeft(const std::int32_t (&values)[2]);
    bool IsLevelLeft() const { return levelLeft; }
    const std::array<std::int32_t, 2>& GetLeaveValues() const { return leaveValues; }
    bool HasZoneLogic() const;
    void Update(float dt);
    void UpdateLate(float dt);

    CDungeonInstanceMap* GetCurrentLevel() const { return current; }
    // The current map's built dungeon; null without one.
    CServerRandomDungeon* GetRandomDungeon() const;
    const std::string& GetActName() const { return actName; }
    std::int32_t GetStartParameter() const { return startParameter; }
    bool IsLoaded() const { return loaded; }
    std::uint32_t GetStageParameter() const { return stageParameter; }
    std::size_t GetMapCount() const { return maps.size(); }

    // What the dungeons call; by default the world itself, its entity manager
    // for the stages, the usables' compounds for the locks, the level-info
    // table for the picks and the dungeon stand-ins for the rest. Not owned.
    void SetDungeonServices(const SDungeonServices& services, ILevelTemplatePicker* templates);

private:
    SDungeonInstanceContext MakeContext();
    void DeleteMaps();

    std::string actName;
    std::int32_t startParameter = -1;
    bool loaded = false;
    CWorld* world;
    std::map<std::uint32_t, std::unique_ptr<CDungeonInstanceMap>> maps;
    CDungeonInstanceMap* current = nullptr;
    std::uint32_t stageParameter = 0;
    bool levelLeft = false;
    std::array<std::int32_t, 2> leaveValues{};

    CDungeonStandins standins;
    // The level-info table's picks with the world's generator.
    std::optional<CLevelInfoTemplatePicker> levelInfoPicker;
    CUsableCompoundLocks locks;
    std::optional<CEntityManagerStages> entityStages;
    std::optional<SDungeonServices> services;
    ILevelTemplatePicker* templates = nullptr;
};
