/*
 * Builds a dungeon layout from a level record and answers position and spawn queries on it.
 * PrepareRecord fills a record from the local templates, and Generate, on whichever side, turns
 * such a record into cells. Both share the loaded templates and reload them only when the name
 * changes. Derived classes attach their own work through two hooks, one called when the old layout
 * is dropped and one after the new layout is built.
 */
#include "game/dungeon/RandomDungeon.h"

#include "core/StringUtils.h"
#include "core/math/Random.h"

#include <cstdio>

CRandomDungeon::CRandomDungeon(CArchetypeManager* archetypes) : templates(archetypes) {}

CRandomDungeon::~CRandomDungeon() = default;

bool CRandomDungeon::Generate(const SLevelRecord& levelRecord, std::uint32_t seed, std::uint32_t levelIndex,
                              std::int32_t stage, std::uint32_t reserved)
{
    // The old layout is dropped before any check, so a refused call also leaves no generated level
    // behind.
    generated = false;
    layout = SDungeonLayout();
    OnLayoutCleared();
    if (reserved != 0 || stage < SLevelRecord::kMinStage || stage > SLevelRecord::kMaxStage)
        return false;
    SDungeonGenParams params = levelRecord.params;
    params.Validate();
    const std::string name = levelRecord.GetTemplateName();
    if (templates.name != name && !templates.Load(name))
        return false;
    // A checksum of 0 in the record turns the comparison off.
    if (levelRecord.templateCrc != 0 && levelRecord.templateCrc != templates.dungeon.GetCrc()) {
        std::fprintf(stderr, "dungeon: template \"%.64s\" differs from the server's\n", name.c_str());
        return false;
    }
    const CRoomTemplate* room = templates.room.IsLoaded() ? &templates.room : nullptr;
    // Stage -1 is built like stage 0, though stageIndex below still keeps the -1.
    const std::uint32_t generationStage = stage < 0 ? 0u : static_cast<std::uint32_t>(stage);
    if (!BuildDungeonLayout(room, params, seed, generationStage, layout))
        return false;
    // The copy comes first because the seed and stage arguments and the corrected parameters then
    // replace the record's own values.
    record = levelRecord;
    record.params = params;
    record.seed = seed;
    record.stage = static_cast<std::int16_t>(stage);
    stageIndex = stage;
    levelNumber = levelIndex;
    kind = static_cast<std::int32_t>(params.kind);
    // Set before the hook so that IsGenerated is already true inside it, and taken back if the
    // hook fails.
    generated = true;
    if (!OnGenerated()) {
        generated = false;
        return false;
    }
    return true;
}

bool CRandomDungeon::PrepareRecord(const std::string& name, const SDungeonGenRequest& request, std::uint32_t seed,
                                   std::uint32_t levelIndex, std::int32_t stage, std::uint32_t levelType,
                                   SLevelRecord& out)
{
    if (stage < SLevelRecord::kMinStage || stage > SLevelRecord::kMaxStage || levelType >= LEVEL_TYPE_COUNT)
        return false;
    if (templates.name != name && !templates.Load(name))
        return false;
    // Filled locally so that a failure leaves the caller's record untouched.
    SLevelRecord made;
    if (!made.SetTemplateName(name))
        return false;
    made.templateCrc = templates.dungeon.GetCrc();
    made.levelType = static_cast<std::uint8_t>(levelType);
    made.levelIndex = static_cast<std::uint8_t>(levelIndex);
    made.stage = static_cast<std::int16_t>(stage);
    made.seed = seed;
    made.params = BuildDungeonGenParams(templates.dungeon.GetKind(), templates.generation, request);
    out = made;
    return true;
}

std::int32_t CRandomDungeon::GetRoomIdAt(const CVector3& position) const
{
    return layout.GetView().GetRoomIdAt(position);
}

bool CRandomDungeon::IsOffGrid(const CVector3& position) const
{
    return layout.GetView().IsNoFloorAt(position);
}

// With three spawn cells, index 1 gives the second, while -1 or 5 draws Next() % 3. A valid index
// doesn't advance the generator.
void CRandomDungeon::GetStageDestination(CVector3& out, CRandom& random, std::int32_t index, bool& found) const
{
    const std::vector<CIntVector2>& destinations = layout.spawnCells;
    found = false;
    if (destinations.empty())
        return;
    std::size_t pick;
    if (index >= 0 && static_cast<std::size_t>(index) < destinations.size())
        pick = static_cast<std::size_t>(index);
    else
        pick = random.Next() % destinations.size();
    out = CellToWorld(destinations[pick]);
    found = true;
}

void CRandomDungeon::FindSpawnPositionsInRing(const CVector2& position, float minimum, float maximum,
                                              std::vector<CVector2>& out) const
{
    // Cleared before the readiness test so that the caller never sees results of an earlier query.
    out.clear();
    if (pathFinding.IsReady())
        pathFinding.FindSpawnPositionsInRing(position, minimum, maximum, out);
}

// Touches only bytes 4 to 7 and leaves the first four to the caller. A stage of -1 is written as
// 0xFFFF.
bool CRandomDungeon::WriteHeader(std::uint8_t* header, std::size_t size) const
{
    if (!header || size < kHeaderEnd)
        return false;
    WriteLittleEndian16(header + kHeaderStageAt, static_cast<std::uint16_t>(static_cast<std::int16_t>(stageIndex)));
    WriteLittleEndian16(header + kHeaderStageAt + 2, 0);
    return true;
}

void CRandomDungeon::HandleMessage(std::int32_t, std::uint8_t, CBitReader&) {}
