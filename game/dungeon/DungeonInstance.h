#pragma once
// The dungeons of one dungeon group: an instance per dungeon, each with up to
// eight stages of which one is built at a time; the others keep their
// entities parked in the entity manager and their geometry as seed and
// template, so that going back rebuilds the same cells. Stage changes run
// only from the level holder's transition, between the world's entity
// passes, never while it iterates its entities.

#include "game/dungeon/DungeonStandins.h"
#include "game/dungeon/ServerRandomDungeon.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchetypeManager;
class CRandom;
class CEntityManager;
class CPhysicWorld;

// What the instances build with; nothing is owned. Stands in for the world
// and the level holder until the server world holds these itself.
// A 32-bit seed from the 15-bit draws of the world's generator: what every
// level, and the run map, is built from.
std::uint32_t DrawSeed(CRandom& random);

struct SDungeonInstanceContext {
    CPhysicWorld* physics = nullptr;
    CEntityManager* entities = nullptr;
    CArchetypeManager* archetypes = nullptr;
    SDungeonServices services;
    ILevelTemplatePicker* templates = nullptr;
    // The act the game started with.
    std::string act;
    // LEVEL_DEBUG: each built layout is written to the save folder.
    bool levelDebug = false;
    std::string saveFolder;
    // The level type of the request, for the record and the picks.
    std::uint32_t levelType = 0;
    // What the exit doors of each stage say.
    SDungeonLevelRequest request;
};

class CDungeonInstance {
public:
    static constexpr std::int32_t kStageCount = 8;

    CDungeonInstance(const SDungeonInstanceContext& context, std::uint32_t levelIndex);
    ~CDungeonInstance();
    CDungeonInstance(const CDungeonInstance&) = delete;
    CDungeonInstance& operator=(const CDungeonInstance&) = delete;

    // A new level from the template, stage 0: every entity goes first, then
    // the dungeon is built and placed, and its record goes to the server.
    bool Create(const std::string& templateName);
    // Makes the stage current, building it the first time (template: the
    // name when given, else the pick by r (0-100) over the level template's
    // STAGES, else the level-info table's). firstValue picks the entry point.
    bool Enter(std::int32_t firstValue, std::int32_t stage, const std::string& templateName, std::uint32_t r);
    // Back to the stage entered from.
    bool ReturnToPrevious();
    // The stage after the current one, its template from the level's seed.
    bool NextStage();
    // Discards every stage built, the current one with the parked ones, and clears the dungeon.
    void Leave();
    void Reset() { Leave(); }

    bool IsCreated() const { return dungeon != nullptr; }
    CServerRandomDungeon* GetDungeon() const { return dungeon.get(); }
    std::int32_t GetCurrentStage() const { return current; }
    std::uint32_t GetSeed() const { return seed; }
    // The template a stage was built from, empty when never built.
    const std::string& GetStageTemplate(std::int32_t stage) const;

private:
    struct SStage {
        std::string templateName;
        bool visited = false;
    };

    SLevelRecord MakeRecord(const SDungeonStageTemplates& templates, const std::string& name,
                            std::int32_t stage) const;
    std::unique_ptr<CServerRandomDungeon> Generate(const std::string& name, std::int32_t stage,
                                                   SLevelRecord& record) const;
    bool SwitchTo(std::int32_t stage, const std::string& name, std::int32_t entry);
    void DumpLayout() const;
    std::string PickByPerMille(std::uint32_t r) const;

    SDungeonInstanceContext context;
    std::uint32_t levelIndex;
    std::uint32_t seed = 0;
    std::string levelTemplate;
    std::unique_ptr<CServerRandomDungeon> dungeon;
    std::array<SStage, kStageCount> stages;
    std::int32_t current = -1;
    std::vector<std::int32_t> previous;
};

class CDungeonInstanceMap {
public:
    CDungeonInstanceMap(const SDungeonInstanceContext& context, std::uint32_t levelIndex);
    ~CDungeonInstanceMap();
    CDungeonInstanceMap(const CDungeonInstanceMap&) = delete;
    CDungeonInstanceMap& operator=(const CDungeonInstanceMap&) = delete;

    // Empties the map and takes the group id.
    bool Select(std::uint32_t group);
    void ResetAll();
    std::uint32_t GetId() const { return group; }
    // One-based: the level index + 1.
    std::uint32_t GetLevelNumber() const { return levelIndex + 1; }

    // Creates (or reuses) the group's first instance and builds it.
    bool Create(const std::string& templateName);
    CDungeonInstance* GetCurrent() const { return currentInstance; }
    std::size_t GetInstanceCount() const { return instances.size(); }

    // Forwarded to the current instance; false or nothing without one.
    void OnRoomEntered(std::int32_t room);
    bool MayActivateRoom(std::int32_t room) const;
    bool HasZoneLogic() const;
    // The level holder's two per-step updates; the first advances the path finder's tick.
    void Update(float dt);
    void UpdateLate(float dt);
    void Leave();
    bool ReturnToPrevious();
    bool NextStage();
    bool Enter(std::int32_t firstValue, std::int32_t stage, const std::string& templateName, std::uint32_t r);
    void OnZoneCompleted(std::int32_t zone);

private:
    SDungeonInstanceContext context;
    std::uint32_t levelIndex;
    std::uint32_t group = 0;
    std::vector<std::unique_ptr<CDungeonInstance>> instances;
    CDungeonInstance* currentInstance = nullptr;
};
