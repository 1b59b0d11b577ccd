#pragma once
// A kind of generated level, "DungeonTemplates/<name>.def": its kind, the
// generation and room templates it builds from, its models, the archetype
// sets its cells are filled from and the templates of its further stages.

#include "core/defs/DefNode.h"
#include "game/dungeon/RandomDungeonModelSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchetypeManager;
class CArchetypeSet;

class CDungeonTemplate {
public:
    // The named archetype sets read from the file.
    static constexpr const char* kTileSetNames[] = {"ENEMIES",        "PROPS",        "EXIT_DOOR",
                                                    "AUTOMATIC_DOOR", "PLAYER_SPAWN", "SURVIVAL"};
    static constexpr std::uint32_t kMaxStages = 8;

    struct SStage {
        std::string templateName;
        // Per mille.
        std::uint32_t probability = 0;
    };

    explicit CDungeonTemplate(CArchetypeManager* manager = nullptr);
    ~CDungeonTemplate();
    CDungeonTemplate(const CDungeonTemplate&) = delete;
    CDungeonTemplate& operator=(const CDungeonTemplate&) = delete;

    bool LoadFromFile(const char* path);
    // Parses the text of the named file and keeps its CRC-32. An unknown KIND
    // fails the template; missing keys keep their defaults.
    bool LoadFromMemory(const char* path, const char* text, std::uint64_t size);
    bool Load(const DefinitionBlock::CDefNodeRef& root);
    void Clear();

    // The archetype set of that name, null when the template has none.
    CArchetypeSet* FindTileSet(const char* name) const;

    std::int32_t GetKind() const { return kind; }
    const std::string& GetGenerationTemplate() const { return generationTemplate; }
    const std::string& GetRoomTemplate() const { return roomTemplate; }
    const std::string& GetTitle() const { return title; }
    const std::string& GetEnvironment() const { return environment; }
    const std::string& GetQuest() const { return quest; }
    bool IsRogueLike() const { return rogueLike; }
    bool HasFogOfWar() const { return fogOfWar; }
    const CRandomDungeonModelSet& GetModelSet() const { return modelSet; }
    CRandomDungeonModelSet& GetModelSet() { return modelSet; }
    const std::vector<SStage>& GetStages() const { return stages; }
    // The usual CRC-32 of the file's bytes.
    std::uint32_t GetCrc() const { return crc; }
    // The stage template for stage k when the level names none: a draw from
    // a generator seeded with the stage's mixed seed, by cumulative per mille
    // weights over their sum; -1 without stages or weights.
    std::int32_t PickStage(std::uint32_t seed, std::uint32_t stage) const;

private:
    struct STileSet {
        std::string name;
        std::unique_ptr<CArchetypeSet> set;
    };

    CArchetypeManager* manager; // not owned
    std::int32_t kind = 0;
    std::string generationTemplate;
    std::string roomTemplate;
    std::string title;
    std::string environment;
    std::string quest;
    bool rogueLike = false;
    bool fogOfWar = false;
    CRandomDungeonModelSet modelSet;
    std::vector<STileSet> tileSets;
    std::vector<SStage> stages;
    std::uint32_t crc = 0;
};

// The kind of a KIND value, -1 for any other.
std::int32_t DungeonKindFromName(const char* name);
