#pragma once
// The templates one stage of a level builds from, and the choice of the
// template of a later stage: the name the level's Enter gives, else a pick by
// the STAGES weights of the level's own template.

#include "game/dungeon/DungeonLayout.h"
#include "game/dungeon/DungeonTemplate.h"
#include "game/dungeon/GenerationTemplate.h"
#include "game/dungeon/RoomTemplate.h"

#include <cstdint>
#include <string>

class CArchetypeManager;

struct SDungeonStageTemplates {
    // Template names are file names under the template folders.
    static constexpr std::size_t kMaxNameLength = 64;

    explicit SDungeonStageTemplates(CArchetypeManager* manager = nullptr) : dungeon(manager) {}

    // "DungeonTemplates/<name>.def", then the generation template it names
    // and its room template when it has one. False, with one stderr line,
    // for a bad name or a file that cannot be read.
    bool Load(const std::string& name);

    std::string name;
    CDungeonTemplate dungeon;
    SGenerationTemplate generation;
    CRoomTemplate room;
};

// Letters, digits, '_' and '-', 1 to 64 of them: nothing that leaves the folder.
bool IsDungeonTemplateName(const std::string& name);

// The dungeon template of stage k: the level's own for stage 0, else Enter's
// name when given, else the STAGES pick from the level's seed; the level's
// own when its template names no stages.
std::string ChooseStageTemplate(const CDungeonTemplate& level, const std::string& levelName, const char* enterName,
                                std::uint32_t seed, std::uint32_t stage);

// The stage's layout from its templates, with the generator seeded by
// mix(seed, stage); the destination of the stage is its spawn cell.
bool BuildDungeonStage(const SDungeonStageTemplates& templates, const SDungeonGenRequest& request, std::uint32_t seed,
                       std::uint32_t stage, SDungeonLayout& layout);
