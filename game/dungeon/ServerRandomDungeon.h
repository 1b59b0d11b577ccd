#pragma once
// The server's dungeon: after the layout it makes the level's static bodies
// (walls merged into boxes, one floor under the grid), starts the path finder
// over them and places the level's entities: the player spawn, the exit doors,
// an automatic door at each corridor door, enemies and props. It opens the
// doors of a room's corridors when the room is completed.

#include "game/dungeon/DungeonStandins.h"
#include "game/dungeon/DungeonStaticBodies.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <string>
#include <vector>

class CEntity;
class CEntityManager;
class CPhysicBody;
class CPhysicWorld;

// Where the level leads and what the exit door says of it.
struct SDungeonLevelRequest {
    SDungeonGenRequest generation;
    std::uint32_t levelType = 0;
    std::string nextTemplate;
};

// The services the server dungeon calls; none is owned.
struct SDungeonServices {
    IDungeonWorld* world = nullptr;
    IDungeonEntityStages* stages = nullptr;
    IDungeonComponents* components = nullptr;
};

enum class EDungeonPlacement : std::int32_t {
    PLAYER_SPAWN,
    EXIT_DOOR,
    AUTOMATIC_DOOR,
    ENEMY,
    PROP,
    // A drawn level's archetype at its mark.
    MARKED,
};

struct SDungeonPlacedEntity {
    EDungeonPlacement kind = EDungeonPlacement::PROP;
    CHandle<CEntity> entity;
    CIntVector2 cell;
    std::int32_t zone = 0;
    // AUTOMATIC_DOOR: the corridors meeting at its slot.
    std::vector<std::int32_t> corridorIds;
    // EXIT_DOOR: 0 the main one, 1-4 the played node's doors A, B, flag A, flag B.
    std::int32_t doorKind = 0;
    bool disabled = false;
};

class CServerRandomDungeon : public CRandomDungeon {
public:
    static constexpr std::uint32_t kMaxStaticBodies = CDungeonStaticBodies::kMaxStaticBodies;
    static constexpr float kCellSize = CDungeonStaticBodies::kCellSize;
    static constexpr float kWallHeight = CDungeonStaticBodies::kWallHeight;
    static constexpr float kFloorThickness = CDungeonStaticBodies::kFloorThickness;
    static constexpr float kRestitution = CDungeonStaticBodies::kRestitution;
    static constexpr float kFriction = CDungeonStaticBodies::kFriction;
    static constexpr std::uint32_t kMaxPropsPerRoom = 3;

    // None is owned; entities may be null (no placement).
    CServerRandomDungeon(CPhysicWorld* physics, CEntityManager* entities, CArchetypeManager* archetypes,
                         const SDungeonServices& services);
    ~CServerRandomDungeon() override;

    // Generate, then the bodies and the path finder. A failure clears it all.
    bool Build(const SLevelRecord& record, std::uint32_t seed, std::uint32_t levelIndex, std::int32_t stage);
    // The bodies and the path finder of a generated layout (again after
    // Release); a failure takes back what it made.
    bool Activate();
    bool IsActive() const { return !bodies.IsEmpty(); }
    // The level's entities; sets the zone count first.
    bool Place(const SDungeonLevelRequest& request);
    // Path finder, then entities, then bodies: the path finder must leave the
    // physics world before the bodies do.
    void Clear();
    // The first step of Clear alone, for a caller that removes entities of its own before the rest.
    void StopPathFinding() { pathFinding.Clear(); }
    // Path finder and bodies, the layout kept; the placed entities are
    // forgotten, not destroyed (they are parked with their stage).
    void Release();

    // Zone logic runs only on the kinds with rooms.
    bool HasZoneLogic() const { return generated && UsesRooms(); }
    bool MayActivateRoom(std::int32_t room) const
    {
        return HasZoneLogic() && room >= 0 && static_cast<std::size_t>(room) < layout.rooms.size();
    }
    // Once per world step.
    void Update() { pathFinding.Tick(); }

    // Raises the id of each corridor touching the room.
    void OnZoneCompleted(std::int32_t room);

    CDungeonPathFinding* GetPathFinding() { return pathFinding.IsReady() ? &pathFinding : nullptr; }
    std::uint32_t GetStaticBodyCount() const { return bodies.GetCount(); }
    const std::vector<CPhysicBody*>& GetStaticBodies() const { return bodies.GetBodies(); }
    const std::vector<SDungeonPlacedEntity>& GetPlacedEntities() const { return placed; }
    // The time the last Build spent making bodies, in nanoseconds.
    std::uint64_t GetBodyCreationNanoseconds() const { return bodies.GetCreationNanoseconds(); }

private:
    CHandle<CEntity> Spawn(const char* setName, std::uint32_t index, bool pickRandomly, const CIntVector2& cell,
                           const class CComponentParamsMap& params, std::int32_t& zone);
    std::int32_t ZoneOf(const CIntVector2& cell) const;

    CPhysicWorld* physics;    // not owned
    CEntityManager* entities; // not owned
    SDungeonServices services;
    CDungeonStaticBodies bodies;
    std::vector<SDungeonPlacedEntity> placed;
};
