#pragma once
// The level's path grid: half-cells of 1 x 1 world units (2W x 2H of them)
// taken from the layout's cells, blocked where the cell is not empty or where
// a big body stands. It follows the physics world's bodies as they enter and
// leave the simulation, searches paths over the grid and answers the ring
// searches of the brains and the ambushes. Server thread only.

#include "core/math/IntVector.h"
#include "core/math/Vector2.h"
#include "game/dungeon/DungeonCell.h"
#include "game/dungeon/DungeonPath.h"
#include "game/world/Handle.h"
#include "game/world/physics/PhysicWorld.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CPhysicBody;
class IDbgDraw;
struct SDungeonLayout;

class CDungeonPathFinding final : public IPhysicEventReceiver {
public:
    // Search options; other bits are ignored.
    static constexpr std::uint32_t kOptionSmooth = 0x4;
    static constexpr std::uint32_t kOptionNearestFreeTarget = 0x8;
    static constexpr std::uint32_t kMaxExpansions = 4096;
    static constexpr std::uint32_t kMaxTargetSearch = 256;
    static constexpr std::int32_t kMaxRings = 32;
    static constexpr std::size_t kMaxCellsAround = 1024;
    static constexpr float kMaxRingDistance = 32.0f;
    static constexpr std::size_t kMaxRingPositions = 256;
    // The server's debug flag of the dungeon.
    static constexpr std::uint32_t kDebugFlagDungeon = 4;

    CDungeonPathFinding() = default;
    ~CDungeonPathFinding();
    CDungeonPathFinding(const CDungeonPathFinding&) = delete;
    CDungeonPathFinding& operator=(const CDungeonPathFinding&) = delete;

    // Takes the layout's cells, blocks under the big bodies already simulated
    // and, last, registers with the world (may be null: no bodies, and no
    // smoothing since no straight segment can be checked).
    bool Init(const SDungeonLayout& layout, CPhysicWorld* world);
    // Unregisters, deletes every path (their handles go empty) and forgets the grid.
    void Clear();
    bool IsReady() const { return width > 0; }

    void OnPhysicEvent(const SPhysicEvent& event) override;

    // Once per world step.
    void Tick() { ++tickCount; }
    std::uint32_t GetTickCount() const { return tickCount; }
    std::uint32_t GetLivePathCount() const { return static_cast<std::uint32_t>(paths.size()); }

    // A* over 8 neighbours (costs 10 and 14, octile estimate, no corner
    // cutting, ties by insertion order) within kMaxExpansions. The path behind
    // the handle is reused when it is one of ours, else a new one (new id) goes
    // into the handle; its found flag tells the result.
    bool FindPath(std::uint16_t mask, const CVector2& from, const CVector2& to, std::uint32_t options,
                  CHandle<CDungeonPath>& path, float radius);
    // Deletes the path, empties the handle; an empty handle does nothing.
    void ReleasePath(CHandle<CDungeonPath>& path);

    // Breadth-first layers (N, E, S, W) over free half-cells from the
    // position's; the centres of layers skip ... skip + rings - 1 in visiting
    // order, only in the start cell's room when sameRoom, at most count of
    // them (-1: all). out is replaced.
    void FindCellsAround(const CVector2& position, std::int32_t skip, std::int32_t rings, bool sameRoom,
                         std::int32_t count, std::vector<CVector2>& out) const;
    // Centres of free half-cells at a distance in [minimum, maximum] with a
    // clear grid line to the position, in row order. out is replaced.
    void FindSpawnPositionsInRing(const CVector2& position, float minimum, float maximum,
                                  std::vector<CVector2>& out) const;

    // Half-cells: 2 x 2 per cell, (floor(x), floor(z)).
    std::int32_t GetWidth() const { return width; }
    std::int32_t GetHeight() const { return height; }
    bool IsBlocked(std::int32_t x, std::int32_t y) const;
    // The big bodies on the half-cell.
    std::uint32_t GetBlockCount(std::int32_t x, std::int32_t y) const;
    // The expansions of the last search.
    std::uint32_t GetLastExpansions() const { return lastExpansions; }

    // With kDebugFlagDungeon: the edges of blocked areas, the bodies' half-cells and the live paths.
    void DrawDebug(IDbgDraw* draw, std::uint32_t debugFlags) const;

private:
    struct SOpenEntry {
        std::uint32_t estimate;
        std::uint32_t order;
        std::int32_t node;
    };
    struct SRect {
        std::int32_t x0, y0, x1, y1; // inclusive; x1 < x0 when empty
    };

    bool ToHalfCell(const CVector2& position, CIntVector2& cell) const;
    std::size_t Index(std::int32_t x, std::int32_t y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    }
    bool Inside(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    bool Free(std::int32_t x, std::int32_t y) const { return Inside(x, y) && !IsBlocked(x, y); }
    bool BodyRect(const CPhysicBody& body, SRect& rect) const;
    void AddBody(const CPhysicBody* body);
    void RemoveBody(const CPhysicBody* body);
    bool NearestFree(CIntVector2& cell) const;
    bool Search(const CIntVector2& start, const CIntVector2& goal, std::vector<CIntVector2>& cells);
    void Smooth(std::uint16_t mask, float radius, std::vector<CVector2>& points) const;
    bool LineOfSight(const CIntVector2& from, const CIntVector2& to) const;
    CDungeonPath* Adopt(CHandle<CDungeonPath>& handle);

    CPhysicWorld* world = nullptr; // not owned
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Per half-cell: its cell is not empty; the room id of its cell.
    std::vector<std::uint8_t> staticBlocked;
    std::vector<std::int32_t> roomIds;
    std::vector<std::uint16_t> blockCounts;
    // What each big body blocked, so that a removal gives back exactly that.
    std::unordered_map<const CPhysicBody*, SRect> bodies;

    std::vector<std::unique_ptr<CDungeonPath>> paths;
    std::uint32_t nextPathId = 1;
    std::uint32_t tickCount = 0;

    // Search state, stamped per search so nothing is cleared between them.
    std::vector<std::uint32_t> stamps;
    std::vector<std::uint32_t> costs;
    std::vector<std::int32_t> parents;
    std::vector<std::uint8_t> closed;
    std::vector<SOpenEntry> open;
    std::uint32_t searchStamp = 0;
    std::uint32_t lastExpansions = 0;
};

// The navigation's entry: false without a path finder.
bool FindDungeonPath(CDungeonPathFinding* finder, std::uint16_t mask, const CVector2& from, const CVector2& to,
                     std::uint32_t options, CHandle<CDungeonPath>& path, float radius);
