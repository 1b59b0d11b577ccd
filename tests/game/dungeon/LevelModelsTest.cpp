// Level models named by file: the client dungeon loads them once per level
// and holds them while it lasts, and every shipped dungeon template dresses
// its cells with models that the content builds.

#include "core/defs/DefNode.h"
#include "game/dungeon/ClientRandomDungeon.h"
#include "game/dungeon/DungeonTemplate.h"
#include "game/dungeon/RandomDungeonModelSet.h"
#include "tests/game/dungeon/ClientDungeonTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace ClientDungeonTest;

namespace {

// Covers the ways an entry can name a model: a file, a file that can't be loaded, one file shared
// by two kinds, and a plain number that is already a model id.
constexpr const char* kNamedSetText = R"(
*MODEL_SET {
    *GROUND { { *MODEL "Models/Floor.mdl" *WEIGHT 3 } { *MODEL "Models/Gone.mdl" *WEIGHT 1 } { *MODEL "" } }
    *WALL { { *MODEL "Models/Wall.mdl" } }
    *CORNER { { *MODEL "Models/Wall.mdl" } }
    *CEIL_SMALL { { *MODEL 7 } }
}
)";

// Adds a dungeon template that joins the TestGen generation settings to the model set above. Both
// the template and the list of absent models must be in place before a test generates its level.
class LevelModelsTest : public ClientDungeonWorld {
protected:
    void SetUp() override
    {
        ClientDungeonWorld::SetUp();
        scratch.Write("data/DataCommon/DungeonTemplates/ClientNamed.def",
                      std::string("*KIND \"DUNGEON\"\n*GENERATION_TEMPLATE \"TestGen\"\n") + kNamedSetText);
        meta.models.missing.insert("Models/Gone.mdl");
    }
};

// A file that can't be opened reads as an empty string, so callers check that it exists or let the
// parse fail.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Follows the reference counts of the model files through a level's life: 1 after the first
// generation, still 1 after a second, and 0 once the client is gone.
TEST_F(LevelModelsTest, NamedModelsAreLoadedOnceAndHeldWhileTheLevelLasts)
{
    const SLevelRecord record = Record("ClientNamed", 5);
    std::set<std::int32_t> loaded;
    {
        CClientRandomDungeon& level = MakeClient(&manager);
        ASSERT_TRUE(level.Generate(record, 5, 0, 0, 0));
        const std::int32_t floor = meta.models.Find("Models/Floor.mdl");
        const std::int32_t wall = meta.models.Find("Models/Wall.mdl");
        // Both ids are checked here because the comparisons below use them as expected values.
        ASSERT_GE(floor, 0);
        ASSERT_GE(wall, 0);
        // One load per file, however many entries and cells name it.
        for (const char* name : {"Models/Floor.mdl", "Models/Wall.mdl", "Models/Gone.mdl"})
            EXPECT_EQ(std::count(meta.models.log.begin(), meta.models.log.end(), std::string("Acquire ") + name), 1)
                << name;
        // Sets fold repeated picks together, so each kind is left with the distinct models it
        // used, however many cells it covers.
        std::map<std::int32_t, std::set<std::int32_t>> byKind;
        std::size_t grounds = 0;
        for (const SDungeonModelPick& pick : level.GetModelPicks()) {
            byKind[pick.kind].insert(pick.model);
            grounds += pick.kind == DUNGEON_MODEL_GROUND;
        }
        // The missing file leaves its share of the floor bare; numbered ids pass as they are.
        EXPECT_EQ(byKind[DUNGEON_MODEL_GROUND], std::set<std::int32_t>{floor});
        EXPECT_EQ(byKind[DUNGEON_MODEL_WALL], std::set<std::int32_t>{wall});
        EXPECT_EQ(byKind[DUNGEON_MODEL_CORNER], std::set<std::int32_t>{wall});
        EXPECT_EQ(byKind[DUNGEON_MODEL_CEIL_SMALL], std::set<std::int32_t>{7});
        EXPECT_GT(grounds, 0u);
        loaded.insert(level.GetLoadedModels().begin(), level.GetLoadedModels().end());
        // Wall.mdl serves two kinds but has one id, and Gone.mdl adds none, which leaves three
        // ids.
        EXPECT_EQ(loaded, (std::set<std::int32_t>{floor, wall, 7}));
        // Checked on the level's own list, since the set above sorts whatever is put into it and
        // would hide a wrong order.
        EXPECT_TRUE(std::is_sorted(level.GetLoadedModels().begin(), level.GetLoadedModels().end()));
        // A second generation of the same level takes no second reference.
        ASSERT_TRUE(level.Generate(record, 5, 0, 0, 0));
        EXPECT_EQ(meta.models.Count("Models/Floor.mdl"), 1);
        EXPECT_EQ(meta.models.Count("Models/Wall.mdl"), 1);
        // Ends the level, which must give back its models. The level reference is dead from here
        // on, and the block closes so that the counts below can't use it.
        client.reset();
    }
    EXPECT_EQ(meta.models.Count("Models/Floor.mdl"), 0);
    EXPECT_EQ(meta.models.Count("Models/Wall.mdl"), 0);
}

// Follows each shipped template down to its textures: template, model set, model name, text
// description, material lines, and finally a source file for each texture. It reads only the
// sources under data, so no compiled model or texture has to exist.
TEST(ShippedLevelModelsTest, EveryShippedTemplateDressesItsCellsWithModelsTheContentBuilds)
{
    const std::filesystem::path data = std::filesystem::path(FJT_SOURCE_DIR) / "data";
    std::size_t templates = 0;
    for (const auto& file : std::filesystem::directory_iterator(data / "DungeonTemplates")) {
        // Other files in the folder are skipped before the count, so they don't help to reach the
        // minimum at the end.
        if (file.path().extension() != ".def")
            continue;
        ++templates;
        const std::string name = file.path().filename().string();
        const std::string text = ReadText(file.path());
        CDungeonTemplate level;
        ASSERT_TRUE(level.LoadFromMemory(name.c_str(), text.c_str(), text.size())) << name;
        const CRandomDungeonModelSet& set = level.GetModelSet();
        for (const std::int32_t kind : {DUNGEON_MODEL_GROUND, DUNGEON_MODEL_WALL, DUNGEON_MODEL_CORNER,
                                        DUNGEON_MODEL_CEIL_SMALL, DUNGEON_MODEL_CEIL_BIG}) {
            const CRandomDungeonModelSet::SKind& models = set.GetKind(kind);
            EXPECT_EQ(models.probability, 1000u) << name << " " << DungeonModelKindName(kind);
            // An empty list has to stop the test here, as the loop below would otherwise pass
            // without checking a model.
            ASSERT_FALSE(models.models.empty()) << name << " " << DungeonModelKindName(kind);
            for (const CRandomDungeonModelSet::SModel& model : models.models) {
                // Named by the compiled file: its description and every texture it uses are shipped.
                ASSERT_TRUE(model.name.starts_with("Models/") && model.name.ends_with(".mdl")) << name << " " << model.name;
                // Swaps the extension: Models/Floor.mdl has 16 characters, the first 12 are kept,
                // and the result is Models/Floor.txt.
                const std::filesystem::path source =
                    data / (model.name.substr(0, model.name.size() - 4) + ".txt");
                ASSERT_TRUE(std::filesystem::exists(source)) << name << ": " << model.name;
                std::istringstream lines(ReadText(source));
                std::string line;
                std::size_t materials = 0;
                while (std::getline(lines, line)) {
                    std::istringstream words(line);
                    std::string keyword, material, texture;
                    // A material line needs at least three words, the third being the texture.
                    // Shorter lines, blank ones included, fail the read and are skipped like those
                    // with another keyword.
                    if (!(words >> keyword >> material >> texture) || keyword != "material")
                        continue;
                    ++materials;
                    ASSERT_TRUE(texture.ends_with(".tex")) << source << ": " << texture;
                    const std::string base = texture.substr(0, texture.size() - 4);
                    // Either source will do for a texture: a .texgen or a .tga with the same base
                    // name.
                    EXPECT_TRUE(std::filesystem::exists(data / (base + ".texgen")) ||
                                std::filesystem::exists(data / (base + ".tga")))
                        << source << ": " << texture;
                }
                // Without a single material line the texture checks never ran, so a description
                // that yields none counts as a failure.
                EXPECT_GT(materials, 0u) << source;
            }
        }
    }
    // Keeps the test from passing on a folder with few or no templates, where the loop would have
    // little or nothing to check.
    EXPECT_GE(templates, 4u);
}
