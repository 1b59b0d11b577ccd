#pragma once
// "LevelInfo.def": for each act, which dungeon templates may build each kind
// of level at each level number, tagged with a visual theme and a group, and
// the world events the act may run. One table for the process, filled at
// start-up and read without a lock by the main, server and dungeon threads.

#include "game/dungeon/DungeonStandins.h"
#include "game/dungeon/LevelRecord.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CRandom;
class CWorld;

enum ELevelTheme : std::int32_t {
    LEVEL_THEME_CEMENTRY = 0,
    LEVEL_THEME_SWAMP = 1,
    LEVEL_THEME_JUNGLE = 2,
    LEVEL_THEME_LAVA = 3,
    LEVEL_THEME_BONES = 4,
    LEVEL_THEME_FLOWERS = 5,
    LEVEL_THEME_FEATHERS = 6,
    LEVEL_THEME_RUM = 7,
    LEVEL_THEME_SPIDERS = 8,
    LEVEL_THEME_Q3_ESBIRRO1 = 9,
    LEVEL_THEME_Q3_ESBIRRO2 = 10,
    LEVEL_THEME_Q3_ESBIRRO3 = 11,
    LEVEL_THEME_Q3_ESBIRRO4 = 12,
    LEVEL_THEME_ANY = 13, // asked for, matches every template
    LEVEL_THEME_COUNT = 14,
};

// Exact, case included; a name that matches none gives 0.
ELevelType LevelTypeFromName(const char* name);
ELevelTheme LevelThemeFromName(const char* name);

struct SLevelTemplate {
    std::string name;
    ELevelTheme theme = LEVEL_THEME_ANY;
    std::uint32_t group = 0;
};

struct SStageInfo {
    ELevelType levelType = LEVEL_TYPE_NONE;
    std::vector<SLevelTemplate> templates; // file order
};

struct SLevelInfo {
    std::string name = "Undefined";
    std::map<ELevelType, SStageInfo> stages;
};

struct SActInfo {
    std::string name;
    std::map<std::int32_t, SLevelInfo> levels;
    std::vector<std::string> events; // file order
};

class CLevelInfoManager {
public:
    static constexpr const char* kFileName = "LevelInfo.def";

    virtual ~CLevelInfoManager() = default;

    // Clear, then read the file; false (and an empty table) when it is missing.
    bool Load();
    void Clear();
    bool IsLoaded() const { return loaded; }

    // The act of the name, else the first act in name order; null when the
    // table is empty.
    const SActInfo* FindAct(const std::string& act) const;
    std::size_t GetLevelCount(const std::string& act) const;
    // The stage of the type in the level of the number; when either is
    // missing, the first stage of the act's first level. Null when there is
    // none of those either.
    const SStageInfo* FindLevel(const std::string& act, std::int32_t level, std::int32_t type) const;
    // A template of the stage whose theme and group match (theme ANY and group
    // 0 match all), drawn from the world's generator; the stage's first when
    // none matches; empty when the stage has no template.
    virtual std::string PickTemplate(CRandom& random, const std::string& act, std::int32_t level, std::int32_t type,
                                     std::int32_t theme, std::uint32_t group) const;
    std::string PickTemplate(CWorld* world, const std::string& act, std::int32_t level, std::int32_t type,
                             std::int32_t theme, std::uint32_t group) const;
    // A random event of the act; empty when it lists none.
    std::string PickActEvent(const std::string& act, CRandom& random) const;
    std::string PickActEvent(const std::string& act, CWorld& world) const;

    // Filling by hand, for the callers' tests: replaces the act of its name.
    void SetAct(const SActInfo& act) { acts[act.name] = act; }
    const std::map<std::string, SActInfo>& GetActs() const { return acts; }

private:
    bool loaded = false;
    std::map<std::string, SActInfo> acts;
};

// Destroys the table there was, makes a new one global and loads it.
bool CreateLevelInfoManager();
void DestroyLevelInfoManager();
CLevelInfoManager* GetLevelInfoManager();
// Makes the given table the global one (tests, with a table filled by hand).
void InstallLevelInfoManager(std::unique_ptr<CLevelInfoManager> manager);

// A random event of the world's act from the global table; empty without one.
std::string PickActEventOf(CWorld& world);

// The dungeon's picks answered by the global table with a world's generator.
class CLevelInfoTemplatePicker final : public ILevelTemplatePicker {
public:
    explicit CLevelInfoTemplatePicker(CRandom& random) : random(random) {}
    std::string PickTemplate(const std::string& act, std::int32_t level, std::int32_t type, std::int32_t theme,
                             std::uint32_t group) override;

private:
    CRandom& random;
};
