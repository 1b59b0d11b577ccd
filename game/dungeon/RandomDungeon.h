#pragma once
// The level's generated dungeon as both sides hold it: the layout built from
// a level record, its kind and templates, and the questions the world and the
// components ask of its grid. The server's and the client's dungeons build
// their bodies, entities and views on top of it.

#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "game/dungeon/DungeonLayout.h"
#include "game/dungeon/DungeonPathFinding.h"
#include "game/dungeon/DungeonStage.h"
#include "game/dungeon/LevelRecord.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CArchetypeManager;
class CBitReader;
class CRandom;

class CRandomDungeon {
public:
    // The dungeon's part of the snapshot header, from its start.
    static constexpr std::size_t kHeaderStageAt = 4;
    static constexpr std::size_t kHeaderEnd = 8;

    explicit CRandomDungeon(CArchetypeManager* archetypes = nullptr);
    virtual ~CRandomDungeon();
    CRandomDungeon(const CRandomDungeon&) = delete;
    CRandomDungeon& operator=(const CRandomDungeon&) = delete;

    // Loads the record's templates (kept while the name stays the same) and
    // builds the layout from the record's parameters, so that every side gets
    // the same cells. A CRC in the record that differs from the template
    // file's fails. reserved must be 0. The parameters are brought into their
    // ranges before anything is loaded; the side's own step follows the
    // layout, and its failure fails the whole.
    bool Generate(const SLevelRecord& record, std::uint32_t seed, std::uint32_t levelIndex, std::int32_t stage,
                  std::uint32_t reserved);
    bool IsGenerated() const { return generated; }
    // The server's side: loads the template (kept for Generate) and fills the
    // record every client builds the same stage from.
    bool PrepareRecord(const std::string& name, const SDungeonGenRequest& request, std::uint32_t seed,
                       std::uint32_t levelIndex, std::int32_t stage, std::uint32_t levelType, SLevelRecord& out);

    const SDungeonLayout& GetLayout() const { return layout; }
    const SDungeonStageTemplates& GetTemplates() const { return templates; }
    const SLevelRecord& GetLevelRecord() const { return record; }

    // kRoomIdOutside outside the grid, kRoomIdNone on a cell of no room.
    std::int32_t GetRoomIdAt(const CVector3& position) const;
    // -1 before the first stage.
    std::int32_t GetStageIndex() const { return stageIndex; }
    std::uint32_t GetLevelNumber() const { return levelNumber; }
    std::int32_t GetDungeonType() const { return kind; }
    bool UsesRooms() const { return DungeonKindUsesRooms(kind); }
    std::int32_t GetWidth() const { return layout.width; }
    std::int32_t GetHeight() const { return layout.height; }
    const std::vector<SDungeonCell>& GetCells() const { return layout.cells; }
    // True outside the grid or on a cell without floor.
    bool IsOffGrid(const CVector3& position) const;
    const SDungeonGenParams& GetGenerationParams() const { return record.params; }
    // The generation template's "XP".
    std::int32_t GetXp() const { return templates.generation.xp; }

    // The stage's entry points: index within them gives that one, any other
    // one drawn with the generator; found false (out untouched) when none.
    void GetStageDestination(CVector3& out, CRandom& random, std::int32_t index, bool& found) const;
    // Forwarded to the path finder; empty without one.
    void FindSpawnPositionsInRing(const CVector2& position, float minimum, float maximum,
                                  std::vector<CVector2>& out) const;

    // The stage index (i16) at 4 and 0 (u16) at 6; false when it does not fit.
    bool WriteHeader(std::uint8_t* header, std::size_t size) const;
    // Client requests passed on by the world: the dungeon handles none.
    void HandleMessage(std::int32_t kind, std::uint8_t senderSlot, CBitReader& reader);

protected:
    // The side's work around a generation, on the thread that generates:
    // dropping what it made of the old layout, then its work on the new one
    // (the client's model picks).
    virtual void OnLayoutCleared() {}
    virtual bool OnGenerated() { return true; }

    SDungeonStageTemplates templates;
    SDungeonLayout layout;
    SLevelRecord record;
    CDungeonPathFinding pathFinding;
    std::int32_t stageIndex = -1;
    std::uint32_t levelNumber = 0;
    std::int32_t kind = DUNGEON_KIND_DUNGEON;
    bool generated = false;
};
