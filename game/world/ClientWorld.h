#pragma once
// The client's world as far as its entities need it: the archetype manager
// the client entities are made from, the client physics world their bodies
// live in, the entity manager, the local player's entity id, the level's
// random dungeon and the fog of war test. The rest of the client world grows
// around this shell.

#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntityManager.h"
#include "core/math/Vector3.h"
#include "game/world/physics/PhysicWorld.h"

#include <cstdint>
#include <memory>

class CClientEntity;
class CClientRandomDungeon;
class IDbgDraw;
class IMetaManager;
struct SLevelRecord;


class CClientWorld {
public:
    static constexpr std::uint16_t kNoEntity = 0xFFFF;

    // The meta manager is not owned; the fallback makes the client-only
    // definitions (null: none).
    explicit CClientWorld(IMetaManager* metaManager, FComponentDefFallback fallback = nullptr);
    CClientWorld(const CClientWorld&) = delete;
    CClientWorld& operator=(const CClientWorld&) = delete;
    virtual ~CClientWorld();

    // The physics world, then the entity manager. False when the physics
    // world cannot be made.
    bool Init();
    // Entities first: they release their archetypes and bodies.
    void Shutdown();

    CArchetypeManager& GetArchetypeManager() { return archetypeManager; }
    CPhysicWorld& GetPhysicWorld() { return physicWorld; }
    CClientEntityManager& GetEntityManager() { return entityManager; }

    void SetLocalEntityId(std::uint16_t id) { localEntityId = id; }
    std::uint16_t GetLocalEntityId() const { return localEntityId; }
    // The local player's entity while it is mapped and alive, else null.
    CClientEntity* GetLocalPlayerEntity();

    // Without a dungeon nothing is under the fog of war.
    bool IsHiddenByFog(const CVector3& position) const;

    // On the loader thread, while the main thread waits: a new dungeon on this
    // world's physics world, archetypes and entities, kept even when its
    // generation fails (the next level or Shutdown deletes it). The old one
    // is expected gone already (DestroyRandomDungeon, on the main thread).
    bool CreateRandomDungeon(const SLevelRecord& record, std::uint32_t seed, std::uint32_t levelIndex,
                             std::int32_t stage, std::uint32_t flag);
    // On the main thread after a successful generation: the dungeon's build;
    // false without a dungeon. The entities are told in every case.
    bool OnLevelLoaded();
    void DestroyRandomDungeon();
    // Null outside a generated level.
    CClientRandomDungeon* GetClientRandomDungeon() const;
    bool IsRogueLike() const;
    void SetRogueLike(bool on);

    // The debug menu's switches: the dungeon's debug drawing, and its room
    // numbers (which only a dungeon has).
    void SetDrawDungeonDebug(bool on) { drawDungeonDebug = on; }
    bool IsDrawingDungeonDebug() const { return drawDungeonDebug; }
    void ToggleDrawDungeonRoomIds();
    // The dungeon's debug drawing while its switch is on.
    void DrawDungeonDebug(IDbgDraw* draw) const;

private:
    CPhysicWorld physicWorld{false};
    CArchetypeManager archetypeManager;
    CClientEntityManager entityManager{this};
    // After the physics world: its bodies go first.
    std::unique_ptr<CClientRandomDungeon> randomDungeon;
    std::uint16_t localEntityId = kNoEntity;
    bool drawDungeonDebug = false;
};
