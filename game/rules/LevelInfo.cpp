/*
 * Reads the act table from its definition file and answers random picks of templates and events
 * from it. Load builds nested maps, from act name to level number to stage type, and the lookups
 * walk them in that order, falling back to a first entry where a key is missing. A wrong act or
 * level therefore tends to yield another one's data rather than an error. The global manager is a
 * plain owning pointer, and the free functions and the template picker return empty strings while
 * there is none.
 */
#include "game/rules/LevelInfo.h"

#include "core/defs/DefNode.h"
#include "core/math/Random.h"
#include "game/world/Archetype.h"
#include "game/world/World.h"

#include <cstring>
#include <new>

using DefinitionBlock::CDefNodeRef;

namespace {

// A name's position becomes its ELevelType value, so the order must follow the enum. Raising the
// count without adding a name would leave a null entry for strcmp to read.
const char* const kLevelTypeNames[LEVEL_TYPE_COUNT] = {
    "NONE",        "MAIN_LEVEL", "DUNGEON", "SPECIAL_ROOM", "BOSS_ROOM1", "BOSS_ROOM2", "BOSS_ROOM3", "VENDOR_ROOM",
    "GOD_ROOM",    "DEATHMATCH", "KOTH",    "CTF",          "SURVIVAL",   "CHALLENGE",  "MAZE",
};

const char* const kLevelThemeNames[LEVEL_THEME_COUNT] = {
    "CEMENTRY",    "SWAMP",       "JUNGLE",      "LAVA",        "BONES", "FLOWERS", "FEATHERS",
    "RUM",         "SPIDERS",     "Q3_ESBIRRO1", "Q3_ESBIRRO2", "Q3_ESBIRRO3", "Q3_ESBIRRO4", "ANY",
};

// Null and unknown names both give 0, which is NONE for a level type but CEMENTRY for a theme.
template <std::size_t N> std::int32_t IndexOfName(const char* const (&names)[N], const char* name)
{
    if (!name)
        return 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (std::strcmp(names[i], name) == 0)
            return static_cast<std::int32_t>(i);
    }
    return 0;
}

// Owned here. Replacing it deletes the old table, which leaves pointers taken from that table
// dangling.
CLevelInfoManager* levelInfoManager = nullptr;

SStageInfo ReadStage(const CDefNodeRef& block)
{
    SStageInfo stage;
    stage.levelType = LevelTypeFromName(block.GetString("TYPE", "NONE"));
    const CDefNodeRef list = block.GetChild("TEMPLATES");
    for (std::uint32_t i = 0; i < list.GetChildCount(); ++i) {
        const CDefNodeRef entry = list.GetChildAt(i);
        SLevelTemplate levelTemplate;
        levelTemplate.name = entry.GetString("NAME", "");
        // A missing VISUAL reads as ANY, whereas a misspelt one falls to index 0 and becomes
        // CEMENTRY.
        levelTemplate.theme = LevelThemeFromName(entry.GetString("VISUAL", "ANY"));
        levelTemplate.group = entry.GetUInt("GROUP", 0);
        stage.templates.push_back(std::move(levelTemplate));
    }
    return stage;
}

SActInfo ReadAct(const CDefNodeRef& block)
{
    SActInfo act;
    act.name = block.GetString("NAME", "");
    const CDefNodeRef levels = block.GetChild("LEVELS");
    for (std::uint32_t j = 0; j < levels.GetChildCount(); ++j) {
        const CDefNodeRef entry = levels.GetChildAt(j);
        SLevelInfo level;
        level.name = entry.GetString("NAME", "Undefined");
        const CDefNodeRef stages = entry.GetChild("STAGE");
        for (std::uint32_t s = 0; s < stages.GetChildCount(); ++s) {
            SStageInfo stage = ReadStage(stages.GetChildAt(s));
            const ELevelType type = stage.levelType;
            // Stages whose TYPE is unknown share the key NONE, so just the last of them is kept.
            level.stages[type] = std::move(stage); // a later stage of a type replaces an earlier
        }
        // The key is the entry's position in the file, counted from 0; the level's name plays no
        // part in lookups.
        act.levels[static_cast<std::int32_t>(j)] = std::move(level);
    }
    const CDefNodeRef events = block.GetChild("EVENTS");
    for (std::uint32_t e = 0; e < events.GetChildCount(); ++e)
        act.events.emplace_back(events.GetChildAt(e).GetString("NAME", ""));
    return act;
}

// One draw among count entries (count > 0).
std::size_t Draw(CRandom& random, std::size_t count)
{
    // Both arguments are indices, the second being the last entry. With a count of 0 the
    // subtraction would wrap, which is why callers test for empty lists first.
    return static_cast<std::size_t>(random.RangeInt(0, static_cast<std::uint32_t>(count - 1)));
}

} // namespace

ELevelType LevelTypeFromName(const char* name)
{
    return static_cast<ELevelType>(IndexOfName(kLevelTypeNames, name));
}

ELevelTheme LevelThemeFromName(const char* name)
{
    return static_cast<ELevelTheme>(IndexOfName(kLevelThemeNames, name));
}

bool CLevelInfoManager::Load()
{
    // Clearing first means a failed read leaves an empty table instead of the previous data.
    Clear();
    CDefNodeRef root;
    loaded = LoadDataDefFile(root, kFileName);
    if (!loaded)
        return false;
    const CDefNodeRef list = root.GetChild("ACTS");
    for (std::uint32_t i = 0; i < list.GetChildCount(); ++i) {
        SActInfo act = ReadAct(list.GetChildAt(i));
        const std::string name = act.name;
        acts[name] = std::move(act); // a later act of a name replaces an earlier
    }
    return loaded;
}

void CLevelInfoManager::Clear()
{
    acts.clear();
    loaded = false;
}

const SActInfo* CLevelInfoManager::FindAct(const std::string& act) const
{
    const auto found = acts.find(act);
    if (found != acts.end())
        return &found->second;
    return acts.empty() ? nullptr : &acts.begin()->second;
}

std::size_t CLevelInfoManager::GetLevelCount(const std::string& act) const
{
    // An unknown act name gives the level count of the fallback act; 0 comes back when the table
    // is empty or that act has no levels.
    const SActInfo* info = FindAct(act);
    return info ? info->levels.size() : 0;
}

const SStageInfo* CLevelInfoManager::FindLevel(const std::string& act, std::int32_t level, std::int32_t type) const
{
    const SActInfo* info = FindAct(act);
    if (!info || info->levels.empty())
        return nullptr;
    const auto foundLevel = info->levels.find(level);
    if (foundLevel != info->levels.end()) {
        const auto foundStage = foundLevel->second.stages.find(static_cast<ELevelType>(type));
        if (foundStage != foundLevel->second.stages.end())
            return &foundStage->second;
    }
    // The fallback leaves the requested level altogether. If level 3 exists but lacks the wanted
    // type, the answer is the lowest-valued stage type of the act's lowest-numbered level, not
    // another stage of level 3.
    const SLevelInfo& first = info->levels.begin()->second;
    return first.stages.empty() ? nullptr : &first.stages.begin()->second;
}

std::string CLevelInfoManager::PickTemplate(CRandom& random, const std::string& act, std::int32_t level,
                                            std::int32_t type, std::int32_t theme, std::uint32_t group) const
{
    const SStageInfo* stage = FindLevel(act, level, type);
    if (!stage || stage->templates.empty())
        return std::string();
    std::vector<const SLevelTemplate*> kept;
    for (const SLevelTemplate& entry : stage->templates) {
        // The wildcards work on the request, not on the entry. A template tagged ANY is not kept
        // when LAVA is asked for, nor is one of group 0 when group 3 is asked for.
        const bool themeMatches = theme == LEVEL_THEME_ANY || entry.theme == theme;
        const bool groupMatches = group == 0 || entry.group == group;
        if (themeMatches && groupMatches)
            kept.push_back(&entry);
    }
    // This fallback makes no draw, so the generator's sequence stays where it was; a single match
    // still goes through Draw.
    if (kept.empty())
        return stage->templates.front().name;
    return kept[Draw(random, kept.size())]->name;
}

std::string CLevelInfoManager::PickTemplate(CWorld* world, const std::string& act, std::int32_t level,
                                            std::int32_t type, std::int32_t theme, std::uint32_t group) const
{
    // Without a world the global generator serves. The call then goes to the virtual overload, so
    // a derived class overriding that one changes both.
    CRandom& random = world ? world->GetRandom() : GetGlobalRandom();
    return PickTemplate(random, act, level, type, theme, group);
}

std::string CLevelInfoManager::PickActEvent(const std::string& act, CRandom& random) const
{
    const SActInfo* info = FindAct(act);
    if (!info || info->events.empty())
        return std::string();
    return info->events[Draw(random, info->events.size())];
}

std::string CLevelInfoManager::PickActEvent(const std::string& act, CWorld& world) const
{
    return PickActEvent(act, world.GetRandom());
}

bool CreateLevelInfoManager()
{
    // The old table goes before the new one is read. If loading fails, the new manager stays
    // global but empty, so a false result does not mean that GetLevelInfoManager returns null.
    DestroyLevelInfoManager();
    levelInfoManager = new (std::nothrow) CLevelInfoManager();
    return levelInfoManager && levelInfoManager->Load();
}

void DestroyLevelInfoManager()
{
    delete levelInfoManager;
    levelInfoManager = nullptr;
}

CLevelInfoManager* GetLevelInfoManager() { return levelInfoManager; }

void InstallLevelInfoManager(std::unique_ptr<CLevelInfoManager> manager)
{
    // Ownership passes to the global pointer; installing a null manager leaves no table.
    DestroyLevelInfoManager();
    levelInfoManager = manager.release();
}

std::string PickActEventOf(CWorld& world)
{
    const CLevelInfoManager* manager = GetLevelInfoManager();
    return manager ? manager->PickActEvent(world.GetActName(), world) : std::string();
}

std::string CLevelInfoTemplatePicker::PickTemplate(const std::string& act, std::int32_t level, std::int32_t type,
                                                   std::int32_t theme, std::uint32_t group)
{
    // Looked up on each pick, so a table installed later is used without making a new picker.
    const CLevelInfoManager* manager = GetLevelInfoManager();
    return manager ? manager->PickTemplate(random, act, level, type, theme, group) : std::string();
}
