/*
 * Builds the physical side of a generated level and fills it with entities. Build runs generation
 * and then Activate, which makes the static bodies and starts the path finder over them; Place
 * comes after that, because Activate empties the list of placed entities. Place works in passes
 * that share one map of used cells, so an earlier pass wins a contested cell. Clear destroys the
 * placed entities, while Release merely forgets them.
 */
#include "game/dungeon/ServerRandomDungeon.h"

#include "game/components/ComponentParams.h"
#include "game/components/interaction/ComponentDoor.h"
#include "game/runmap/RunMapTypes.h"
#include "game/world/ArchetypeSet.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>
#include <cstdio>
#include <utility>

CServerRandomDungeon::CServerRandomDungeon(CPhysicWorld* physicWorld, CEntityManager* entityManager,
                                           CArchetypeManager* archetypes, const SDungeonServices& dungeonServices)
    : CRandomDungeon(archetypes), physics(physicWorld), entities(entityManager), services(dungeonServices)
{
}

CServerRandomDungeon::~CServerRandomDungeon()
{
    // Destroys entities and bodies through pointers this class does not own, so the physics world
    // and the entity manager must outlive it.
    Clear();
}

bool CServerRandomDungeon::Build(const SLevelRecord& levelRecord, std::uint32_t seed, std::uint32_t levelIndex,
                                 std::int32_t stage)
{
    Clear();
    if (!Generate(levelRecord, seed, levelIndex, stage, 0))
        return false;
    if (!Activate()) {
        // Without bodies the layout is of no use; dropping the flag makes Place and a later
        // Activate refuse it.
        generated = false;
        return false;
    }
    return true;
}

bool CServerRandomDungeon::Activate()
{
    if (!generated)
        return false;
    // Keeps a repeated call from stacking a second set of bodies on the first.
    Release();
    // The bodies come first because the path finder is initialised over the physics world that
    // holds them. If they fail, Init is not run.
    if (!bodies.Create(physics, layout, COLLISION_GROUP_STATIC) || !pathFinding.Init(layout, physics)) {
        Release();
        return false;
    }
    return true;
}

void CServerRandomDungeon::Release()
{
    pathFinding.Clear();
    // After this, Clear can no longer destroy these entities; whoever parked them has to.
    placed.clear();
    bodies.Destroy();
}

void CServerRandomDungeon::Clear()
{
    pathFinding.Clear();
    if (entities) {
        for (const SDungeonPlacedEntity& entry : placed) {
            // Entities that are already gone have an invalid handle and are skipped.
            if (entry.entity.IsValid())
                entities->DestroyEntityNow(entry.entity.Get()->GetId(), false);
        }
    }
    placed.clear();
    bodies.Destroy();
}

// A level without rooms is one zone, 0. Otherwise the zone is the cell's room id, or kRoomIdNone
// outside the grid.
std::int32_t CServerRandomDungeon::ZoneOf(const CIntVector2& cell) const
{
    if (!UsesRooms())
        return 0;
    const SDungeonCell* at = layout.GetView().GetCell(cell);
    return at ? at->roomId : kRoomIdNone;
}

// Resolves a tile set name to an archetype and creates it at the cell. The zone is written before
// any early return, so the caller has it even when the handle comes back invalid, which happens
// without a set, an entity manager or a matching archetype.
CHandle<CEntity> CServerRandomDungeon::Spawn(const char* setName, std::uint32_t index, bool pickRandomly,
                                             const CIntVector2& cell, const CComponentParamsMap& params,
                                             std::int32_t& zone)
{
    zone = ZoneOf(cell);
    const CArchetypeSet* set = templates.dungeon.FindTileSet(setName);
    if (!set || !entities)
        return {};
    float r = 0.0f;
    // The random draw replaces the index passed in. Without a world service, r stays 0 and the
    // given index is used.
    if (pickRandomly && services.world) {
        CRandom& random = services.world->GetRandom();
        // The generator yields 15 bits, so r runs from 0 to 1 with both ends included.
        r = static_cast<float>(random.Next()) / 32767.0f;
        index = random.Next();
    }
    CArchetype* archetype = set->Pick(r, index);
    if (!archetype)
        return {};
    return entities->CreateEntityWithDefaultTeam(archetype, CellToWorld(cell), CVector3(), CHandle<CEntity>(), zone,
                                                 params, 0, false, 0, 0);
}

namespace {

// Row by row: in a layout 20 wide, cell (4, 3) is 3 * 20 + 4 = 64. The cells, the corridor ids and
// the maps in Place share this index.
std::size_t CellIndex(const SDungeonLayout& layout, std::int32_t x, std::int32_t y)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(layout.width) + static_cast<std::size_t>(x);
}

// Looks at side neighbours, not diagonals; those off the grid come back null and are passed over.
bool Touches(const SDungeonLayout& layout, const CIntVector2& cell, std::int32_t room)
{
    const SDungeonGridView view = layout.GetView();
    for (const CIntVector2& next : SideNeighbours(cell)) {
        const SDungeonCell* at = view.GetCell(next);
        if (at && at->roomId == room)
            return true;
    }
    return false;
}

// The distinct corridors carved through the slot and its eight neighbours.
std::vector<std::int32_t> CorridorsAt(const SDungeonLayout& layout, const CIntVector2& cell)
{
    std::vector<std::int32_t> ids;
    for (std::int32_t dy = -1; dy <= 1; ++dy) {
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            const std::int32_t x = cell.x + dx;
            const std::int32_t y = cell.y + dy;
            // Has to come before the index: x = -1 would otherwise land on the last cell of the
            // row above.
            if (x < 0 || y < 0 || x >= layout.width || y >= layout.height)
                continue;
            const std::int32_t id = layout.corridorIds[CellIndex(layout, x, y)];
            if (id >= 0 && std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
    }
    // Sorting makes the numbering of the door parameters independent of the scan order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

bool CServerRandomDungeon::Place(const SDungeonLevelRequest& request)
{
    if (!generated)
        return false;
    const bool rooms = UsesRooms();
    if (services.stages)
        services.stages->SetZoneCount(rooms ? static_cast<std::int32_t>(layout.rooms.size()) : 1);

    // One byte per layout cell, set once a pass has taken the cell.
    std::vector<std::uint8_t> used(layout.cells.size(), 0);
    auto take = [&](const CIntVector2& cell) { used[CellIndex(layout, cell.x, cell.y)] = 1; };
    auto isUsed = [&](const CIntVector2& cell) { return used[CellIndex(layout, cell.x, cell.y)] != 0; };
    auto keep = [&](EDungeonPlacement kind, const CHandle<CEntity>& entity, const CIntVector2& cell,
                    std::int32_t zone) -> SDungeonPlacedEntity* {
        SDungeonPlacedEntity entry;
        entry.kind = kind;
        entry.entity = entity;
        entry.cell = cell;
        entry.zone = zone;
        placed.push_back(std::move(entry));
        // Points into placed, so it is valid only until the next entry is added; callers finish
        // with it before placing anything else.
        return &placed.back();
    };
    auto add = [&](EDungeonPlacement kind, const char* set, std::uint32_t index, bool randomly,
                   const CIntVector2& cell, const CComponentParamsMap& params) -> SDungeonPlacedEntity* {
        std::int32_t zone = 0;
        CHandle<CEntity> entity = Spawn(set, index, randomly, cell, params, zone);
        // The cell is taken even if the spawn failed, so no later pass tries it again. The exit
        // door loop depends on this to move on.
        take(cell);
        return entity.IsValid() ? keep(kind, entity, cell, zone) : nullptr;
    };

    // Reserves all the spawn cells, though only the first receives the spawn entity.
    for (const CIntVector2& spawn : layout.spawnCells)
        take(spawn);
    if (!layout.spawnCells.empty())
        add(EDungeonPlacement::PLAYER_SPAWN, "PLAYER_SPAWN", 0, false, layout.spawnCells.front(), {});

    // Exit doors: a drawn level's exit cells, else the exit room's door
    // slots; then the exit room's free cells.
    std::vector<CIntVector2> exitCells = layout.exitSlots;
    for (const CIntVector2& slot : layout.doorSlots) {
        if (layout.exitSlots.empty() && layout.exitRoom >= 0 && Touches(layout, slot, layout.exitRoom))
            exitCells.push_back(slot);
    }
    // A free cell is not one the drawing or the generator gave an enemy or a mark.
    std::vector<std::uint8_t> claimed(layout.cells.size(), 0);
    for (const CIntVector2& cell : layout.enemyCells)
        claimed[CellIndex(layout, cell.x, cell.y)] = 1;
    for (const SDungeonMark& mark : layout.marks)
        claimed[CellIndex(layout, mark.cell.x, mark.cell.y)] = 1;
    for (std::int32_t y = 0; y < layout.height; ++y) {
        for (std::int32_t x = 0; x < layout.width; ++x) {
            const SDungeonCell& cell = layout.At(x, y);
            if (cell.roomId == layout.exitRoom && cell.IsEmpty() && !isUsed({x, y}) &&
                !claimed[CellIndex(layout, x, y)])
                exitCells.push_back({x, y});
        }
    }
    // Kind 0, the main door, is first in the list, so it gets the first free exit cell.
    std::vector<std::int32_t> doorKinds{0};
    if (const SRunMapNode* node = services.world ? services.world->GetPlayedNodeInfo() : nullptr) {
        // Counts of 2, 0, 1 and 0 give the kinds 0, 1, 1, 3. The clamps hold the list to seven
        // doors.
        const std::int32_t counts[] = {std::clamp(node->doorCountA, 0, 2), std::clamp(node->doorCountB, 0, 2),
                                       std::clamp(node->doorFlagA, 0, 1), std::clamp(node->doorFlagB, 0, 1)};
        for (std::int32_t k = 0; k < 4; ++k) {
            for (std::int32_t i = 0; i < counts[k]; ++i)
                doorKinds.push_back(k + 1);
        }
    }
    const std::int32_t destination = request.generation.destinationStage;
    std::size_t nextExit = 0;
    for (const std::int32_t doorKind : doorKinds) {
        // nextExit is not advanced after a door is placed. That door's cell is now used, so this
        // loop steps over it on the next round.
        while (nextExit < exitCells.size() && isUsed(exitCells[nextExit]))
            ++nextExit;
        // With fewer cells than doors, the remaining doors are dropped.
        if (nextExit >= exitCells.size())
            break;
        CComponentParamsMap params;
        CComponentParams& door = params.AddParams(COMPONENT_DOOR);
        // A negative destination means none, and the parameter is left unset.
        if (destination >= 0)
            door.SetUInt("STAGE_DEST_ID", static_cast<std::uint32_t>(destination));
        door.SetUInt("LEVEL_TYPE", request.levelType);
        door.SetCString("DUNGEON_TEMPLATE", request.nextTemplate.c_str());
        SDungeonPlacedEntity* entry = add(EDungeonPlacement::EXIT_DOOR, "EXIT_DOOR",
                                          static_cast<std::uint32_t>(doorKind), false, exitCells[nextExit], params);
        if (!entry)
            continue;
        entry->doorKind = doorKind;
        // A stage past the next one is not reachable yet.
        if (destination > stageIndex + 1 && entry->entity.IsValid()) {
            if (auto* exit = dynamic_cast<CComponentDoor*>(entry->entity.Get()->GetComponent(COMPONENT_DOOR)))
                exit->Disable();
            entry->disabled = true;
        }
    }

    for (const CIntVector2& slot : layout.doorSlots) {
        // Slots turned into exit doors above do not get an automatic door too.
        if (isUsed(slot))
            continue;
        const std::vector<std::int32_t> ids = CorridorsAt(layout, slot);
        CComponentParamsMap params;
        CComponentParams& door = params.AddParams(COMPONENT_AUTOMATIC_DOOR);
        char key[32];
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Corridors 3 and 7 become CORRIDOR_0_ID = 3 and CORRIDOR_1_ID = 7. A slot sees nine
            // cells, so the number stays a single digit and fits the key.
            std::snprintf(key, sizeof(key), "CORRIDOR_%zu_ID", i);
            door.SetInt(key, ids[i]);
        }
        SDungeonPlacedEntity* entry = add(EDungeonPlacement::AUTOMATIC_DOOR, "AUTOMATIC_DOOR", 0, false, slot, params);
        if (entry)
            entry->corridorIds = ids;
    }

    // The first room of a level of rooms is where the players come in: it
    // holds no enemies. A single area is all one room and keeps its own.
    for (const CIntVector2& cell : layout.enemyCells) {
        const SDungeonCell& at = layout.At(cell.x, cell.y);
        if ((rooms && at.roomId == 0) || isUsed(cell))
            continue;
        add(EDungeonPlacement::ENEMY, "ENEMIES", 0, true, cell, {});
    }

    for (const SDungeonMark& mark : layout.marks) {
        if (isUsed(mark.cell))
            continue;
        // Taken before the checks, so a mark that cannot be spawned still keeps props off its
        // cell.
        take(mark.cell);
        const char* name = templates.room.GetMarkArchetype(mark.mark);
        if (!name || !entities)
            continue;
        const std::int32_t zone = ZoneOf(mark.cell);
        // Marks name their archetype directly and bypass the tile sets. Unlike enemies, they are
        // also placed in room 0.
        const CHandle<CEntity> entity = entities->SpawnEntityWithDefaultTeam(
            name, CellToWorld(mark.cell), CVector3(), CHandle<CEntity>(), zone, {}, 0, false, 0, 0);
        if (!entity.IsValid()) {
            std::fprintf(stderr, "dungeon: the mark '%c' names \"%.64s\", which cannot be spawned\n", mark.mark, name);
            continue;
        }
        keep(EDungeonPlacement::MARKED, entity, mark.cell, zone);
    }

    const bool lock = (record.params.flags & SDungeonGenParams::kFlagLockUsables) != 0;
    if (services.world) {
        CRandom& random = services.world->GetRandom();
        // Starts at 1, so the entry room gets no props, and neither does a layout with a single
        // room.
        for (std::size_t r = 1; r < layout.rooms.size(); ++r) {
            const SDungeonRoom& room = layout.rooms[r];
            const std::uint32_t count = random.RangeInt(1, kMaxPropsPerRoom);
            // i advances only on a usable cell, while tries advances each round. After 16 tries a
            // crowded room is left with fewer props than drawn.
            for (std::uint32_t i = 0, tries = 0; i < count && tries < 16; ++tries) {
                const std::uint32_t dx = random.RangeInt(0, static_cast<std::uint32_t>(std::max(room.width - 1, 0)));
                const std::uint32_t dy = random.RangeInt(0, static_cast<std::uint32_t>(std::max(room.height - 1, 0)));
                const CIntVector2 cell(room.x + static_cast<std::int32_t>(dx), room.y + static_cast<std::int32_t>(dy));
                const SDungeonCell* at = layout.GetView().GetCell(cell);
                // A room's rectangle can cover cells that are unfit, so each draw is tested;
                // border cells are refused as well.
                if (!at || !at->IsEmpty() || (at->flags & SDungeonCell::kRoomBorder) != 0 || isUsed(cell))
                    continue;
                ++i;
                SDungeonPlacedEntity* entry = add(EDungeonPlacement::PROP, "PROPS", 0, true, cell, {});
                if (entry && lock && services.components && services.components->IsLockable(*entry->entity.Get()))
                    services.components->LockUsable(*entry->entity.Get());
            }
        }
    }
    return true;
}

void CServerRandomDungeon::OnZoneCompleted(std::int32_t room)
{
    if (!UsesRooms() || !services.world)
        return;
    // The event number is the corridor id that Place wrote into the automatic doors' parameters. A
    // corridor between rooms 2 and 5 is raised when either is completed.
    for (const SDungeonCorridor& corridor : layout.corridors) {
        if (corridor.roomA == room || corridor.roomB == room)
            services.world->RaiseIdEvent(static_cast<std::uint32_t>(corridor.id));
    }
}
