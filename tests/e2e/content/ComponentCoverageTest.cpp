// Every component kind the game knows is put into play by the built content:
// it stands in an archetype that a level of the run map places, directly or
// through what that archetype spawns, drops, shoots or derives from.

#include "tests/e2e/content/ContentTestUtil.h"

#include "core/defs/DefNode.h"
#include "game/components/ComponentType.h"
#include "game/components/ComponentTypeName.h"

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using DefinitionBlock::CDefInputBuffer;
using DefinitionBlock::CDefNodeRef;

// The kinds no shipped level can use sensibly, each with why.
const std::map<std::string, std::string> kUnplaced = {
    {"VISUALIZATION_EDITOR", "the level editor's marker: play never shows it"},
    {"QUESTGIVER", "a reserved name with no class on the server or the client"},
    {"BRAIN", "the base every brain derives from: alone it decides nothing"},
    {"USABLE", "the base of the usables: content uses it through USABLE_COMPOUND"},
    {"BRAIN_FLAG", "the capture-the-flag token of the versus modes, which the run map never starts"},
    {"BRAIN_KOHTOKEN", "the king-of-the-hill token of the versus modes, which the run map never starts"},
};

// The archetypes a component's class spawns by a name of its own, not one
// the definition gives.
const std::map<std::string, std::vector<std::string>> kSpawnedByName = {
    {"SPECIAL_ENEMY", {"POISONFIELD", "PROJ_ORBIT_ENEMY_FIRE"}},
    {"BRAIN_DAMAGERAY", {"SKELETONHEAD_RAY"}},
    {"BRAIN_TOTEMSLOW", {"TOTEMSLOW_RAY"}},
    {"BRAIN_LASER_TOWER", {"WATCHER_TARGET"}},
    {"BRAIN_FLAG", {"FLAGBASE"}},
};

struct SKeyedString {
    std::string key;
    std::string value;
};

// The `*KEY "value"` pairs of a definition text in order, comments left out.
std::vector<SKeyedString> KeyedStrings(const std::string& text)
{
    std::vector<SKeyedString> pairs;
    std::string key;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '*') {
            key.clear();
            while (i + 1 < text.size() && (std::isalnum(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_'))
                key += text[++i];
        } else if (c == '"') {
            const std::size_t end = text.find('"', i + 1);
            if (end == std::string::npos)
                break;
            pairs.push_back({key, text.substr(i + 1, end - i - 1)});
            i = end;
        }
    }
    return pairs;
}

// The text of a file as the game reads it (pack first); empty when missing.
std::string GameFileText(const std::string& path)
{
    CDefInputBuffer buffer;
    if (!buffer.Load(path.c_str(), false))
        return {};
    return std::string(buffer.GetText(), buffer.GetSize());
}

bool EndsWith(const std::string& text, const char* tail)
{
    const std::string end(tail);
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class ComponentCoverage : public ContentTest::CDataRootTest {
protected:
    void SetUp() override
    {
        ContentTest::CDataRootTest::SetUp();
        CDefNodeRef index;
        ASSERT_TRUE(index.LoadDefFile("Archetypes/Index.def", -1, false));
        for (std::uint32_t i = 0; i < index.GetChildCount(); ++i) {
            const std::string file = index.GetChildAt(i).GetString("FILE", "");
            CDefNodeRef root;
            ASSERT_TRUE(root.LoadDefFile(file.c_str(), -1, false)) << file;
            const std::string name = root.GetString("NAME", "");
            if (!name.empty())
                archetypeFiles[name] = file;
        }
        CDefNodeRef drops;
        ASSERT_TRUE(drops.LoadDefFile("Archetypes/Drops.def", -1, false));
        for (std::uint32_t i = 0; i < drops.GetChildCount(); ++i) {
            const CDefNodeRef type = drops.GetChildAt(i);
            const CDefNodeRef entries = type.GetChild("ENTRIES");
            for (std::uint32_t k = 0; k < entries.GetChildCount(); ++k)
                dropTable[type.GetString("TYPE", "")].push_back(entries.GetChildAt(k).GetString("ARCHETYPE", ""));
        }
    }

    // The dungeon templates the single-player act's levels name, whatever the
    // stage type: the run map may lay out any of them.
    std::vector<std::string> RunMapTemplates() const
    {
        std::vector<std::string> names;
        CDefNodeRef info;
        EXPECT_TRUE(info.LoadDefFile("LevelInfo.def", -1, false));
        const CDefNodeRef acts = info.GetChild("ACTS");
        for (std::uint32_t a = 0; a < acts.GetChildCount(); ++a) {
            if (std::string(acts.GetChildAt(a).GetString("NAME", "")) != "SINGLEPLAYER")
                continue;
            const CDefNodeRef levels = acts.GetChildAt(a).GetChild("LEVELS");
            for (std::uint32_t l = 0; l < levels.GetChildCount(); ++l) {
                const CDefNodeRef stages = levels.GetChildAt(l).GetChild("STAGE");
                for (std::uint32_t s = 0; s < stages.GetChildCount(); ++s) {
                    const CDefNodeRef templates = stages.GetChildAt(s).GetChild("TEMPLATES");
                    for (std::uint32_t t = 0; t < templates.GetChildCount(); ++t)
                        names.push_back(templates.GetChildAt(t).GetString("NAME", ""));
                }
            }
        }
        return names;
    }

    // The archetypes the levels place, following deeper stages and room
    // templates; a room's mark naming no archetype is a fault of its own.
    std::set<std::string> PlacedArchetypes()
    {
        std::set<std::string> placed{"PLAYER"};
        std::set<std::string> seen;
        std::deque<std::string> files;
        for (const std::string& name : RunMapTemplates())
            files.push_back("DungeonTemplates/" + name + ".def");
        while (!files.empty()) {
            const std::string file = files.front();
            files.pop_front();
            if (!seen.insert(file).second)
                continue;
            const std::string text = GameFileText(file);
            EXPECT_FALSE(text.empty()) << file << " is named by a reachable level but missing";
            for (const SKeyedString& pair : KeyedStrings(text)) {
                if (pair.key == "ROOM_TEMPLATE")
                    files.push_back("RoomTemplates/" + pair.value + ".rt");
                else if (pair.key == "TEMPLATE")
                    files.push_back("DungeonTemplates/" + pair.value + ".def");
                else if (archetypeFiles.count(pair.value))
                    placed.insert(pair.value);
                else if (pair.key == "ARCHETYPE")
                    ADD_FAILURE() << file << " places " << pair.value << ", which is no archetype";
            }
        }
        // What a player carries in, buys or learns spawns in whatever level
        // they play.
        for (const char* file : {"GameInfo/weapons.def", "GameInfo/skills.def", "GameInfo/buffs.def",
                                 "GameInfo/gods.def"})
            for (const SKeyedString& pair : KeyedStrings(GameFileText(file)))
                if (archetypeFiles.count(pair.value))
                    placed.insert(pair.value);
        return placed;
    }

    // The component kinds of the archetypes and of all they lead to: named
    // archetypes (bases, spawns, shots), drop types, world-event scripts and
    // definition files (trees, enemy groups) whose strings name archetypes in
    // turn.
    std::set<std::string> KindsInPlay(const std::set<std::string>& roots)
    {
        std::set<std::string> kinds;
        std::set<std::string> seen;
        std::deque<std::string> files;
        for (const std::string& name : roots)
            files.push_back(archetypeFiles.at(name));
        while (!files.empty()) {
            const std::string file = files.front();
            files.pop_front();
            if (!seen.insert(file).second)
                continue;
            for (const SKeyedString& pair : KeyedStrings(GameFileText(file))) {
                if (pair.key == "COMPONENT") {
                    kinds.insert(pair.value);
                    if (const auto spawned = kSpawnedByName.find(pair.value); spawned != kSpawnedByName.end())
                        for (const std::string& name : spawned->second)
                            files.push_back(archetypeFiles.at(name));
                } else if (const auto at = archetypeFiles.find(pair.value); at != archetypeFiles.end())
                    files.push_back(at->second);
                else if (pair.key == "DROP_TYPE" && dropTable.count(pair.value)) {
                    for (const std::string& dropped : dropTable.at(pair.value))
                        if (archetypeFiles.count(dropped))
                            files.push_back(archetypeFiles.at(dropped));
                }
                else if (pair.key == "EVENT" && !GameFileText("Events/" + pair.value + ".ev").empty())
                    files.push_back("Events/" + pair.value + ".ev");
                else if ((EndsWith(pair.value, ".def") || EndsWith(pair.value, ".bt") || EndsWith(pair.value, ".at"))
                         && !GameFileText(pair.value).empty())
                    files.push_back(pair.value);
            }
        }
        return kinds;
    }

    std::map<std::string, std::string> archetypeFiles;
    std::map<std::string, std::vector<std::string>> dropTable;
};

} // namespace

TEST_F(ComponentCoverage, EveryComponentKindStandsInAReachableLevel)
{
    const std::set<std::string> placed = PlacedArchetypes();
    // The levels lay out at least the player, enemies and the way out.
    for (const char* name : {"PLAYER", "ENEMY_GRUNT", "EXIT_DOOR", "PLAYER_SPAWN"})
        EXPECT_TRUE(placed.count(name)) << name;
    const std::set<std::string> kinds = KindsInPlay(placed);
    for (std::int32_t type = 1; type < COMPONENT_TYPE_COUNT; ++type) {
        const std::string name = ComponentTypeName(type);
        if (kUnplaced.count(name))
            continue;
        EXPECT_TRUE(kinds.count(name)) << name << " stands in no archetype a level of the run map places";
    }
    // Every kind an archetype names is one the game knows.
    for (const std::string& name : kinds)
        EXPECT_NE(ComponentTypeFromName(name.c_str()), COMPONENT_NULL) << name;
}

TEST_F(ComponentCoverage, TheKindsLeftOutAreUnusedIndeed)
{
    // A kind on the list that content has taken up belongs off it.
    const std::set<std::string> kinds = KindsInPlay(PlacedArchetypes());
    for (const auto& [name, reason] : kUnplaced) {
        EXPECT_NE(ComponentTypeFromName(name.c_str()), COMPONENT_NULL) << name;
        EXPECT_FALSE(kinds.count(name)) << name << " is in play now: " << reason;
    }
}
