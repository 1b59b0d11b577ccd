#pragma once
// The client's dungeon of the current level. Generate runs on the loader
// thread: the layout, then the models of the template's model set picked per
// cell and loaded; Build runs on the main thread afterwards: the same static
// bodies as the server's (so that rays hit its walls) and the picked models
// placed in the scene. Each step it keeps the fog of war of its view point,
// and it answers the camera's bounds, the minimap's grid and the debug view.

#include "core/math/IntVector.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "game/dungeon/DungeonStaticBodies.h"
#include "game/dungeon/RandomDungeon.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchetypeManager;
class CClientEntityManager;
class CPhysicWorld;
class IDbgDraw;
class IResourceManager;
class CRandomDungeonModelSet;

namespace Engine {
class CAggregatedShadowModel;
class CEngineModelWrapper;
}

// One model a cell is dressed with. facing: the side of the cell the model
// looks towards, 0 +z, 1 +x, 2 -z, 3 -x (a corner: the first of its two).
struct SDungeonModelPick {
    std::int32_t kind = 0;
    std::int32_t model = -1;
    CIntVector2 cell;
    std::int32_t facing = 0;

    bool operator==(const SDungeonModelPick&) const = default;
};

// The picks of a layout, cell by cell in row order, from one generator seeded
// with seed: GROUND on free cells; on a wall cell CORNER when exactly two
// neighbours at a right angle have floor, else WALL when any has, facing it;
// then its ceiling, CEIL_BIG when all four neighbours are walls (or off the
// grid), else CEIL_SMALL, on every kind but EXTERIOR. SECRET is not drawn. A
// kind the set has no model for gives no pick. out is replaced.
void PickDungeonModels(const SDungeonLayout& layout, std::int32_t dungeonKind, const CRandomDungeonModelSet& set,
                       std::uint32_t seed, std::vector<SDungeonModelPick>& out);

// Where a pick stands: the cell's centre on the ground, a ceiling on top of
// the wall, turned by its facing about y.
CVector3 DungeonModelPickPosition(const SDungeonModelPick& pick);
float DungeonModelPickYaw(const SDungeonModelPick& pick);

class CClientRandomDungeon final : public CRandomDungeon {
public:
    // Cells around the view point uncovered on each update.
    static constexpr std::int32_t kRevealRadius = 7;

    // None is owned. flag: the level's dungeon flag as the server sent it.
    CClientRandomDungeon(CPhysicWorld* physics, CArchetypeManager* archetypes, CClientEntityManager* entities,
                         std::uint32_t flag);
    ~CClientRandomDungeon() override;

    // On the main thread after a successful Generate: the static bodies, then
    // the models as static scene instances whose shadows merge by blocks of
    // cells. False, with nothing made, before a generation or when the bodies
    // cannot be made; false too when a block's merged shadow cannot be built.
    bool Build();
    bool IsBuilt() const { return built; }

    // Once per client step while the client is not paused: uncovers the cells
    // within kRevealRadius of the view point.
    void Update(float dt);
    // Once per frame: the placed models are static, nothing to blend.
    void UpdateView(float dt, float alpha);
    void SetViewPoint(const CVector3& position) { viewPoint = position; }
    const CVector3& GetViewPoint() const { return viewPoint; }

    // Despite its name this answers "hidden": true when the position is under
    // the fog of war, that is on a cell not yet explored while the
    // environment's effects flag is on; false when the flag is off or the
    // position is off the grid. The client world's IsHiddenByFog asks it.
    bool IsExploredAt(const CVector3& position) const;
    // The cell's explored bit, false off the grid; for the minimap.
    bool IsCellExplored(std::int32_t x, std::int32_t y) const;

    // The ground-plane bounds in (x, z): (0, 0) and (2 * width, 2 * height).
    CVector2 GetBoundsMin() const { return CVector2(0.0f, 0.0f); }
    CVector2 GetBoundsMax() const;

    // The generation parameters' rogue-like flag, until SetRogueLike.
    bool IsRogueLike() const { return rogueLike; }
    void SetRogueLike(bool on) { rogueLike = on; }
    // The dungeon template's TITLE, empty when it has none.
    const std::string& GetLevelTitle() const { return templates.dungeon.GetTitle(); }
    std::uint32_t GetFlag() const { return flag; }
    CClientEntityManager* GetEntityManager() const { return entities; }

    // The grid, the walls and the door slots as lines, and with room ids on
    // each room's number at its centre (when a camera is active).
    void DrawDebug(IDbgDraw* draw) const;
    void ToggleDrawRoomIds() { drawRoomIds = !drawRoomIds; }
    bool IsDrawingRoomIds() const { return drawRoomIds; }

    // What Generate picked, whether or not its models could be loaded.
    const std::vector<SDungeonModelPick>& GetModelPicks() const { return picks; }
    // The distinct models Generate holds a reference to.
    const std::vector<std::int32_t>& GetLoadedModels() const { return loadedModels; }
    std::size_t GetPlacedModelCount() const { return placed.size(); }
    const std::vector<CPhysicBody*>& GetStaticBodies() const { return bodies.GetBodies(); }

protected:
    void OnLayoutCleared() override;
    bool OnGenerated() override;

private:
    IResourceManager* GetModelResources() const;
    void ReleaseModels();
    void ResizeFog();

    CPhysicWorld* physics;           // not owned
    CArchetypeManager* archetypes;   // not owned
    CClientEntityManager* entities;  // not owned
    std::uint32_t flag;
    CDungeonStaticBodies bodies;
    std::vector<SDungeonModelPick> picks;
    std::vector<std::int32_t> loadedModels;
    IResourceManager* modelResources = nullptr; // where loadedModels are held
    std::vector<std::unique_ptr<Engine::CEngineModelWrapper>> placed;
    // The placed models' shadows merged by blocks of cells; one reference each.
    std::vector<Engine::CAggregatedShadowModel*> shadowBlocks;
    // One bit per cell, sized with the grid it was made for.
    std::vector<bool> explored;
    std::int32_t fogWidth = 0;
    std::int32_t fogHeight = 0;
    CVector3 viewPoint;
    bool rogueLike = false;
    bool built = false;
    bool drawRoomIds = false;
};
