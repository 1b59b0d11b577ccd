/*
 * Takes a stage of a level to its layout in three steps: ChooseStageTemplate gives a template
 * name, SDungeonStageTemplates::Load reads the files behind it, and BuildDungeonStage turns the
 * loaded templates into a layout. The dungeon template names the other two, so Load reads it
 * first, and each name must pass IsDungeonTemplateName before its file is opened.
 * BuildDungeonStage expects templates whose Load returned true.
 */
#include "game/dungeon/DungeonStage.h"

#include <cstdio>

bool IsDungeonTemplateName(const std::string& name)
{
    if (name.empty() || name.size() > SDungeonStageTemplates::kMaxNameLength)
        return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-';
        if (!plain)
            return false;
    }
    return true;
}

bool SDungeonStageTemplates::Load(const std::string& templateName)
{
    // Everything is reset first, so a reload keeps nothing of the last stage, and name stays empty
    // unless the whole load succeeds.
    name.clear();
    dungeon.Clear();
    generation = SGenerationTemplate();
    room.Clear();
    if (!IsDungeonTemplateName(templateName)) {
        std::fprintf(stderr, "dungeon: bad template name \"%.64s\"\n", templateName.c_str());
        return false;
    }
    const std::string dungeonPath = "DungeonTemplates/" + templateName + ".def";
    if (!dungeon.LoadFromFile(dungeonPath.c_str())) {
        std::fprintf(stderr, "dungeon: cannot load %s\n", dungeonPath.c_str());
        return false;
    }
    const std::string& generationName = dungeon.GetGenerationTemplate();
    const std::string generationPath = "GenerationTemplates/" + generationName + ".def";
    // The path is put together before the name is checked, but a bad name ends the condition
    // before a file is opened. An empty name fails here, while an empty room name is accepted
    // below.
    if (!IsDungeonTemplateName(generationName) || !generation.LoadFromFile(generationPath.c_str())) {
        std::fprintf(stderr, "dungeon: %s: cannot load its generation template \"%.64s\"\n", dungeonPath.c_str(),
                     generationName.c_str());
        // Cleared only after the message, because generationName may refer to a string held by
        // dungeon.
        dungeon.Clear();
        return false;
    }
    const std::string& roomName = dungeon.GetRoomTemplate();
    if (!roomName.empty()) {
        const std::string roomPath = "RoomTemplates/" + roomName + ".rt";
        std::string error;
        if (!IsDungeonTemplateName(roomName) || !room.LoadFromFile(roomPath.c_str(), &error)) {
            std::fprintf(stderr, "dungeon: %s: room template \"%.64s\": %s\n", dungeonPath.c_str(), roomName.c_str(),
                         error.empty() ? "bad name" : error.c_str());
            dungeon.Clear();
            generation = SGenerationTemplate();
            return false;
        }
    }
    name = templateName;
    return true;
}

std::string ChooseStageTemplate(const CDungeonTemplate& level, const std::string& levelName, const char* enterName,
                                std::uint32_t seed, std::uint32_t stage)
{
    // Stage 0 ignores enterName and the seed.
    if (stage == 0)
        return levelName;
    if (enterName && *enterName)
        return enterName;
    const std::int32_t pick = level.PickStage(seed, stage);
    if (pick < 0)
        return levelName;
    return level.GetStages()[static_cast<std::size_t>(pick)].templateName;
}

bool BuildDungeonStage(const SDungeonStageTemplates& templates, const SDungeonGenRequest& request, std::uint32_t seed,
                       std::uint32_t stage, SDungeonLayout& layout)
{
    const SDungeonGenParams params = BuildDungeonGenParams(templates.dungeon.GetKind(), templates.generation, request);
    return BuildDungeonLayout(templates.room.IsLoaded() ? &templates.room : nullptr, params, seed, stage, layout);
}
