/*
 * Finds walking paths and free places on a grid of half-cells, two per layout cell along each axis
 * and one world unit wide. Init copies solidity and room ids from the layout, then counts the big
 * physics bodies over each half-cell; body events keep those counts current. A half-cell is
 * blocked while its layout cell is not empty or its count is above zero. FindPath runs A* over
 * this grid, can shorten the result with physics tests, and stores it in a path object that the
 * finder owns and callers reach through a handle. Init has to succeed before queries give results.
 */
#include "game/dungeon/DungeonPathFinding.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "game/dungeon/DungeonLayout.h"
#include "game/world/physics/PhysicBody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace {

// Step costs are scaled by ten to stay integers; a diagonal is about 10 * 1.414.
constexpr std::uint32_t kStraightCost = 10;
constexpr std::uint32_t kDiagonalCost = 14;
// N, E, S, W (N is towards lower z), then the diagonals.
constexpr std::int32_t kSteps[8][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};

// Cost between two cells on open ground: diagonals cover the shorter axis, straight steps the
// rest. For dx 5 and dy 2 it gives 10 * 5 + 4 * 2 = 58, the same as two diagonals and three
// straights (28 + 30). Obstacles can only make the real way dearer, so Search may use it as a
// lower bound.
std::uint32_t Octile(const CIntVector2& a, const CIntVector2& b)
{
    const std::uint32_t dx = static_cast<std::uint32_t>(std::abs(a.x - b.x));
    const std::uint32_t dy = static_cast<std::uint32_t>(std::abs(a.y - b.y));
    return kStraightCost * std::max(dx, dy) + (kDiagonalCost - kStraightCost) * std::min(dx, dy);
}

// Keeps a far coordinate far without an undefined conversion.
std::int32_t FloorToCell(double value)
{
    // A NaN would pass through the clamp, so callers check that their values are finite first.
    return static_cast<std::int32_t>(std::floor(std::clamp(value, -1.0e9, 1.0e9)));
}


// The y of a cell or a 2D point is the world's z; cell (3, 4) gives (3.5, 4.5).
CVector2 Centre(const CIntVector2& cell)
{
    return CVector2(static_cast<float>(cell.x) + 0.5f, static_cast<float>(cell.y) + 0.5f);
}

bool IsFinite(const CVector2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

CDungeonPathFinding::~CDungeonPathFinding()
{
    // Takes this object off the world's receivers, so the world must still exist here unless Clear
    // has already run.
    Clear();
}

bool CDungeonPathFinding::Init(const SDungeonLayout& layout, CPhysicWorld* physicWorld)
{
    // Init may be called again. The old grid, paths and registration go first, so a refused layout
    // leaves the finder empty and not on its former level.
    Clear();
    // Without the max, a negative size would turn into a huge unsigned one.
    const std::size_t cellCount = static_cast<std::size_t>(std::max(layout.width, 0)) *
                                  static_cast<std::size_t>(std::max(layout.height, 0));
    if (layout.width <= 0 || layout.height <= 0 || layout.cells.size() != cellCount)
        return false;
    width = layout.width * 2;
    height = layout.height * 2;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    staticBlocked.assign(count, 0);
    roomIds.assign(count, kRoomIdNone);
    blockCounts.assign(count, 0);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // Each layout cell fills a 2 x 2 block: half-cells (6, 9) and (7, 8) both read layout
            // cell (3, 4).
            const SDungeonCell& cell = layout.At(x / 2, y / 2);
            staticBlocked[Index(x, y)] = cell.IsEmpty() ? 0 : 1;
            roomIds[Index(x, y)] = cell.roomId;
        }
    }
    // Scratch arrays for Search. An entry counts only while its stamp equals searchStamp, so a new
    // search raises the stamp and need not clear them. Stamps of 0 are stale from the outset, as
    // the first search uses 1.
    stamps.assign(count, 0);
    costs.assign(count, 0);
    parents.assign(count, -1);
    closed.assign(count, 0);
    searchStamp = 0;
    // Bodies come after the grid because AddBody clips to width and height and writes into
    // blockCounts.
    world = physicWorld;
    if (world) {
        // Bodies already simulated never send their added event again.
        for (const CPhysicBody* body : world->GetBodies()) {
            if (body && body->IsInWorld() && body->IsBig())
                AddBody(body);
        }
        world->AddEventReceiver(this);
    }
    return true;
}

// Leaves the finder as not ready. nextPathId is kept on purpose of identity: paths made after
// another Init do not repeat earlier ids until the counter wraps.
void CDungeonPathFinding::Clear()
{
    if (world)
        world->RemoveEventReceiver(this);
    world = nullptr;
    // Deleting a path empties every handle to it.
    paths.clear();
    bodies.clear();
    width = height = 0;
    staticBlocked.clear();
    roomIds.clear();
    blockCounts.clear();
    stamps.clear();
    costs.clear();
    parents.clear();
    closed.clear();
    open.clear();
    lastExpansions = 0;
}

bool CDungeonPathFinding::IsBlocked(std::int32_t x, std::int32_t y) const
{
    // Ground outside the grid counts as blocked, so callers can test a neighbour without checking
    // the bounds themselves.
    if (!Inside(x, y))
        return true;
    const std::size_t i = Index(x, y);
    return staticBlocked[i] != 0 || blockCounts[i] != 0;
}

std::uint32_t CDungeonPathFinding::GetBlockCount(std::int32_t x, std::int32_t y) const
{
    return Inside(x, y) ? blockCounts[Index(x, y)] : 0;
}

// For a finite point off the grid this returns false but has already written the outside
// coordinates to cell, so use cell as an index only after true.
bool CDungeonPathFinding::ToHalfCell(const CVector2& position, CIntVector2& cell) const
{
    if (!IsFinite(position))
        return false;
    cell = CIntVector2(FloorToCell(position.x), FloorToCell(position.y));
    return Inside(cell.x, cell.y);
}

void CDungeonPathFinding::OnPhysicEvent(const SPhysicEvent& event)
{
    if (!event.body || !IsReady())
        return;
    if (event.kind == SPhysicEvent::BODY_ADDED) {
        if (event.body->IsBig())
            AddBody(event.body);
    } else if (event.kind == SPhysicEvent::BODY_REMOVED) {
        // Removal does not ask IsBig: RemoveBody ignores a body that was never counted, and one
        // that was counted must be taken off whatever IsBig says by now.
        RemoveBody(event.body);
    }
}

// Only the box's x and z extents matter, its height is ignored. A box from 0.4 to 2.1 covers
// half-cells 0 to 2. A box wholly off the grid gives a last index below the first, so the loops
// over the rectangle do nothing.
bool CDungeonPathFinding::BodyRect(const CPhysicBody& body, SRect& rect) const
{
    const btRigidBody* rigidBody = body.GetRigidBody();
    if (!rigidBody)
        return false;
    btVector3 low;
    btVector3 high;
    rigidBody->getAabb(low, high);
    if (!std::isfinite(low.x()) || !std::isfinite(low.z()) || !std::isfinite(high.x()) || !std::isfinite(high.z()))
        return false;
    // A box reaching x = 2.0 covers the half-cells up to 1.
    rect.x0 = std::max(FloorToCell(low.x()), 0);
    rect.y0 = std::max(FloorToCell(low.z()), 0);
    rect.x1 = std::min(static_cast<std::int32_t>(std::ceil(std::clamp<double>(high.x(), -1.0e9, 1.0e9))) - 1, width - 1);
    rect.y1 = std::min(static_cast<std::int32_t>(std::ceil(std::clamp<double>(high.z(), -1.0e9, 1.0e9))) - 1, height - 1);
    return true;
}

void CDungeonPathFinding::AddBody(const CPhysicBody* body)
{
    // Adding a body twice would raise the counts twice, while its single removal lowers them once.
    if (bodies.count(body) != 0)
        return;
    SRect rect;
    if (!BodyRect(*body, rect))
        return;
    for (std::int32_t y = rect.y0; y <= rect.y1; ++y) {
        for (std::int32_t x = rect.x0; x <= rect.x1; ++x) {
            std::uint16_t& count = blockCounts[Index(x, y)];
            // The count stops at its maximum, since wrapping to 0 would read as free ground.
            if (count < UINT16_MAX)
                ++count;
        }
    }
    // The rectangle is stored so that RemoveBody visits exactly the half-cells raised here, even
    // if the body has moved in between.
    bodies.emplace(body, rect);
}

// The pointer serves only as a lookup key and is not dereferenced. Where two bodies overlap, the
// count drops from 2 to 1 and the half-cell stays blocked until the second one goes.
void CDungeonPathFinding::RemoveBody(const CPhysicBody* body)
{
    const auto found = bodies.find(body);
    if (found == bodies.end())
        return;
    const SRect rect = found->second;
    bodies.erase(found);
    for (std::int32_t y = rect.y0; y <= rect.y1; ++y) {
        for (std::int32_t x = rect.x0; x <= rect.x1; ++x) {
            std::uint16_t& count = blockCounts[Index(x, y)];
            if (count > 0)
                --count;
        }
    }
}

// Reuses the path behind the handle if this finder owns it, so repeated queries keep one object
// and one id. An empty handle, or one to a path owned elsewhere, is pointed at a new path. On null
// the handle is unchanged.
CDungeonPath* CDungeonPathFinding::Adopt(CHandle<CDungeonPath>& handle)
{
    CDungeonPath* held = handle.Get();
    if (held) {
        for (const std::unique_ptr<CDungeonPath>& path : paths) {
            if (path.get() == held)
                return held;
        }
    }
    auto path = std::make_unique<CDungeonPath>(nextPathId);
    nextPathId = nextPathId == UINT32_MAX ? 1 : nextPathId + 1;
    CHandle<CDungeonPath> fresh = path->GetHandle();
    if (!fresh.IsValid())
        return nullptr;
    handle = fresh;
    paths.push_back(std::move(path));
    return paths.back().get();
}

void CDungeonPathFinding::ReleasePath(CHandle<CDungeonPath>& handle)
{
    const CDungeonPath* held = handle.Get();
    // The pointer was read first because Reset empties the handle. The handle is emptied even when
    // the path is not in this finder's list; then nothing is deleted.
    handle.Reset();
    if (!held)
        return;
    const auto found = std::find_if(paths.begin(), paths.end(),
                                    [held](const std::unique_ptr<CDungeonPath>& path) { return path.get() == held; });
    if (found != paths.end())
        paths.erase(found);
}

// Breadth-first over straight steps, so the result is the nearest by step count, with ties settled
// by the order of kSteps. It spreads through blocked half-cells too, so the one it finds may lie
// behind a wall and Search can still fail to reach it. The given cell must be inside the grid; on
// false it is unchanged.
bool CDungeonPathFinding::NearestFree(CIntVector2& cell) const
{
    std::vector<CIntVector2> queue{cell};
    queue.reserve(kMaxTargetSearch + 4);
    for (std::size_t head = 0; head < queue.size() && head < kMaxTargetSearch; ++head) {
        const CIntVector2 at = queue[head];
        if (!IsBlocked(at.x, at.y)) {
            cell = at;
            return true;
        }
        for (std::int32_t s = 0; s < 4; ++s) {
            const CIntVector2 next(at.x + kSteps[s][0], at.y + kSteps[s][1]);
            if (!Inside(next.x, next.y))
                continue;
            // Visited entries stay in the queue, so this one scan covers both visited and waiting
            // cells. The limit on head keeps the queue short enough for it.
            const bool known = std::any_of(queue.begin(), queue.end(),
                                           [&](const CIntVector2& c) { return c.x == next.x && c.y == next.y; });
            if (!known)
                queue.push_back(next);
        }
    }
    return false;
}

// A* with eight directions. The start is not tested for being blocked, so a walker standing in a
// blocked half-cell can still step out. On success cells runs from goal to start; on false it is
// untouched.
bool CDungeonPathFinding::Search(const CIntVector2& start, const CIntVector2& goal, std::vector<CIntVector2>& cells)
{
    // When the stamp wraps to 0, old stamps could match new ones, so they are wiped and counting
    // restarts at 1.
    if (++searchStamp == 0) {
        std::fill(stamps.begin(), stamps.end(), 0);
        searchStamp = 1;
    }
    lastExpansions = 0;
    // Heap order: the lowest estimate first, then the earliest inserted.
    const auto laterEntry = [](const SOpenEntry& a, const SOpenEntry& b) {
        // The insertion number is unique within a search, so no two entries tie and the outcome
        // does not depend on how the library arranges its heap.
        return a.estimate != b.estimate ? a.estimate > b.estimate : a.order > b.order;
    };
    open.clear();
    const auto push = [this, &laterEntry](const SOpenEntry& entry) {
        open.push_back(entry);
        std::push_heap(open.begin(), open.end(), laterEntry);
    };
    std::uint32_t order = 0;
    const std::int32_t startNode = static_cast<std::int32_t>(Index(start.x, start.y));
    const std::int32_t goalNode = static_cast<std::int32_t>(Index(goal.x, goal.y));
    stamps[static_cast<std::size_t>(startNode)] = searchStamp;
    costs[static_cast<std::size_t>(startNode)] = 0;
    parents[static_cast<std::size_t>(startNode)] = -1;
    closed[static_cast<std::size_t>(startNode)] = 0;
    push({Octile(start, goal), order++, startNode});
    bool reached = false;
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), laterEntry);
        const SOpenEntry entry = open.back();
        open.pop_back();
        const std::size_t node = static_cast<std::size_t>(entry.node);
        // A cheaper way to a node pushes a second entry and leaves the first in the heap. The
        // cheaper one comes out first and closes the node; the leftover is dropped here without
        // counting as an expansion.
        if (closed[node])
            continue;
        // Bounds the work of one search: past this limit it reports failure even if the goal could
        // be reached.
        if (lastExpansions >= kMaxExpansions)
            break;
        ++lastExpansions;
        closed[node] = 1;
        // The goal is tested when taken out, not when pushed: only then is its cost known to be
        // the lowest.
        if (entry.node == goalNode) {
            reached = true;
            break;
        }
        const std::int32_t x = static_cast<std::int32_t>(node % static_cast<std::size_t>(width));
        const std::int32_t y = static_cast<std::int32_t>(node / static_cast<std::size_t>(width));
        for (std::int32_t s = 0; s < 8; ++s) {
            const std::int32_t nx = x + kSteps[s][0];
            const std::int32_t ny = y + kSteps[s][1];
            if (!Free(nx, ny))
                continue;
            const bool diagonal = s >= 4;
            // No corner cutting: both straight neighbours must be free.
            if (diagonal && (!Free(nx, y) || !Free(x, ny)))
                continue;
            const std::size_t next = Index(nx, ny);
            const std::uint32_t cost = costs[node] + (diagonal ? kDiagonalCost : kStraightCost);
            // The stamp is compared first because closed and costs may hold values from an earlier
            // search.
            if (stamps[next] == searchStamp && (closed[next] || cost >= costs[next]))
                continue;
            stamps[next] = searchStamp;
            closed[next] = 0;
            costs[next] = cost;
            parents[next] = entry.node;
            push({cost + Octile(CIntVector2(nx, ny), goal), order++, static_cast<std::int32_t>(next)});
        }
    }
    if (!reached)
        return false;
    cells.clear();
    for (std::int32_t node = goalNode; node >= 0; node = parents[static_cast<std::size_t>(node)]) {
        cells.push_back(CIntVector2(node % width, node / width));
        if (node == startNode)
            break;
    }
    return true;
}

// Drops points that a straight walk can skip. Both ends are kept, and the destination-first order
// is restored at the end. Without a physics world, or with fewer than three points, the list stays
// as it is.
void CDungeonPathFinding::Smooth(std::uint16_t mask, float radius, std::vector<CVector2>& points) const
{
    if (!world || points.size() < 3)
        return;
    // Start first; from each kept point, go on as far as a straight segment stays clear.
    std::vector<CVector2> walk(points.rbegin(), points.rend());
    std::vector<CVector2> kept{walk.front()};
    std::size_t anchor = 0;
    for (std::size_t i = 1; i + 1 < walk.size(); ++i) {
        // For A, B, C, D: if A to C is clear, B is dropped; if A to D is then blocked, C is kept
        // and becomes the anchor. A step between direct neighbours is not tested and stays as
        // Search found it.
        if (world->IsPathBlocked(mask, walk[anchor], walk[i + 1], 2.0f * radius)) {
            kept.push_back(walk[i]);
            anchor = i;
        }
    }
    kept.push_back(walk.back());
    points.assign(kept.rbegin(), kept.rend());
}

// If the finder is not ready or no path can be made, the handle keeps what it had. Any later
// failure leaves its path without points and marked as not found, because the old result is
// cleared before the search.
bool CDungeonPathFinding::FindPath(std::uint16_t mask, const CVector2& from, const CVector2& to, std::uint32_t options,
                                   CHandle<CDungeonPath>& handle, float radius)
{
    if (!IsReady())
        return false;
    CDungeonPath* path = Adopt(handle);
    if (!path)
        return false;
    path->Clear();
    lastExpansions = 0;
    CIntVector2 start;
    CIntVector2 goal;
    if (!std::isfinite(radius) || !ToHalfCell(from, start) || !ToHalfCell(to, goal))
        return false;
    bool moved = false;
    if (IsBlocked(goal.x, goal.y)) {
        if ((options & kOptionNearestFreeTarget) == 0 || !NearestFree(goal))
            return false;
        moved = true;
    }
    std::vector<CIntVector2> cells;
    if (!Search(start, goal, cells))
        return false;
    std::vector<CVector2> points;
    points.reserve(cells.size() + 1);
    for (const CIntVector2& cell : cells)
        points.push_back(Centre(cell));
    // The exact end positions replace the half-cell centres. A moved goal keeps its centre, as the
    // requested point lies in a blocked half-cell.
    points.front() = moved ? Centre(goal) : to;
    // Both ends in one half-cell give a single point, so the start is appended instead of
    // overwriting the destination: from (3.2, 4.1) to (3.8, 4.6) yields those two points,
    // destination first.
    if (cells.size() == 1)
        points.push_back(from);
    else
        points.back() = from;
    // Smoothing comes before SetPoints, so the point limit applies to the shortened list.
    if ((options & kOptionSmooth) != 0)
        Smooth(mask, radius, points);
    path->SetPoints(std::move(points));
    path->SetFound(true);
    return true;
}

// Spreads from the position through free half-cells and collects centres from step depth skip to
// skip + rings - 1: skip 1 and rings 2 give depths 1 and 2. Depth counts straight steps around
// obstacles, not distance. A negative count asks for as many as kMaxCellsAround allows, zero for
// none.
void CDungeonPathFinding::FindCellsAround(const CVector2& position, std::int32_t skip, std::int32_t rings, bool sameRoom,
                                          std::int32_t count, std::vector<CVector2>& out) const
{
    out.clear();
    CIntVector2 start;
    if (!IsReady() || count == 0 || !ToHalfCell(position, start))
        return;
    skip = std::clamp(skip, 0, kMaxRings);
    rings = std::clamp(rings, 0, kMaxRings);
    if (rings == 0)
        return;
    const std::int32_t lastDepth = skip + rings - 1;
    const std::size_t limit = count < 0 ? kMaxCellsAround : std::min<std::size_t>(static_cast<std::size_t>(count), kMaxCellsAround);
    const std::int32_t startRoom = roomIds[Index(start.x, start.y)];
    // Nothing deeper than lastDepth is visited: a window of that radius is enough.
    const std::int32_t reach = lastDepth + 1;
    const std::int32_t side = 2 * reach + 1;
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    const auto mark = [&](const CIntVector2& at) -> std::uint8_t& {
        return seen[static_cast<std::size_t>(at.y - start.y + reach) * static_cast<std::size_t>(side) +
                    static_cast<std::size_t>(at.x - start.x + reach)];
    };
    std::vector<CIntVector2> layer{start};
    mark(start) = 1;
    for (std::int32_t depth = 0; depth <= lastDepth && !layer.empty(); ++depth) {
        std::vector<CIntVector2> next;
        for (const CIntVector2& at : layer) {
            // These conditions filter what is collected, not where the walk goes: it may cross
            // another room and come back. The blocked test matters for the start, which enters the
            // first layer unchecked.
            if (depth >= skip && !IsBlocked(at.x, at.y) && (!sameRoom || roomIds[Index(at.x, at.y)] == startRoom)) {
                out.push_back(Centre(at));
                if (out.size() >= limit)
                    return;
            }
            for (std::int32_t s = 0; s < 4; ++s) {
                const CIntVector2 n(at.x + kSteps[s][0], at.y + kSteps[s][1]);
                if (!Free(n.x, n.y) || mark(n))
                    continue;
                // Marked when queued, so two cells of the same layer cannot both add it.
                mark(n) = 1;
                next.push_back(n);
            }
        }
        layer.swap(next);
    }
}

// Integer Bresenham walk. From (0, 0) to (3, 1) it tests (1, 0), (2, 1) and (3, 1). The first cell
// is not tested, the last one is; equal cells give true at once.
bool CDungeonPathFinding::LineOfSight(const CIntVector2& from, const CIntVector2& to) const
{
    std::int32_t x = from.x;
    std::int32_t y = from.y;
    const std::int32_t dx = std::abs(to.x - from.x);
    const std::int32_t dy = -std::abs(to.y - from.y);
    const std::int32_t sx = from.x < to.x ? 1 : -1;
    const std::int32_t sy = from.y < to.y ? 1 : -1;
    std::int32_t error = dx + dy;
    while (x != to.x || y != to.y) {
        const std::int32_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
        if (IsBlocked(x, y))
            return false;
    }
    return true;
}

// Collects centres row by row, so a list cut at kMaxRingPositions holds the lowest rows. Distance
// is measured from the exact position, sight from its half-cell.
void CDungeonPathFinding::FindSpawnPositionsInRing(const CVector2& position, float minimum, float maximum,
                                                   std::vector<CVector2>& out) const
{
    out.clear();
    CIntVector2 start;
    if (!IsReady() || !std::isfinite(minimum) || !std::isfinite(maximum) || !ToHalfCell(position, start))
        return;
    minimum = std::max(minimum, 0.0f);
    // The cap bounds the area scanned below; a negative maximum ends at the next check.
    maximum = std::min(maximum, kMaxRingDistance);
    if (minimum > maximum)
        return;
    const float low = minimum * minimum;
    const float high = maximum * maximum;
    const std::int32_t y0 = std::max(FloorToCell(position.y - maximum), 0);
    const std::int32_t y1 = std::min(FloorToCell(position.y + maximum), height - 1);
    const std::int32_t x0 = std::max(FloorToCell(position.x - maximum), 0);
    const std::int32_t x1 = std::min(FloorToCell(position.x + maximum), width - 1);
    for (std::int32_t y = y0; y <= y1; ++y) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            const CVector2 centre = Centre(CIntVector2(x, y));
            const float ex = centre.x - position.x;
            const float ey = centre.y - position.y;
            // Squared distances spare a root. Around (10.5, 10.5) with a ring of 1 to 2, centre
            // (12.5, 10.5) gives 4 and is in, (12.5, 11.5) gives 5 and is out.
            const float distance = ex * ex + ey * ey;
            // The sight line is the dearest test, so it runs last.
            if (distance < low || distance > high || IsBlocked(x, y) || !LineOfSight(start, CIntVector2(x, y)))
                continue;
            out.push_back(centre);
            if (out.size() >= kMaxRingPositions)
                return;
        }
    }
}

void CDungeonPathFinding::DrawDebug(IDbgDraw* draw, std::uint32_t debugFlags) const
{
    if (!draw || (debugFlags & kDebugFlagDungeon) == 0 || !IsReady())
        return;
    const CColor wallColour(1.0f, 0.3f, 0.2f, 1.0f);
    const CColor bodyColour(1.0f, 0.8f, 0.1f, 1.0f);
    const float h = 0.05f;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            if (!IsBlocked(x, y))
                continue;
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            // A covered half-cell gets a cross even when its layout cell is solid too, so its wall
            // edges are not drawn.
            if (blockCounts[Index(x, y)] != 0) {
                draw->DrawLine(CVector3(fx, h, fy), CVector3(fx + 1.0f, h, fy + 1.0f), bodyColour);
                draw->DrawLine(CVector3(fx + 1.0f, h, fy), CVector3(fx, h, fy + 1.0f), bodyColour);
                continue;
            }
            // Only the edges that face free ground: the rest is solid wall.
            if (Free(x, y - 1))
                draw->DrawLine(CVector3(fx, h, fy), CVector3(fx + 1.0f, h, fy), wallColour);
            if (Free(x + 1, y))
                draw->DrawLine(CVector3(fx + 1.0f, h, fy), CVector3(fx + 1.0f, h, fy + 1.0f), wallColour);
            if (Free(x, y + 1))
                draw->DrawLine(CVector3(fx, h, fy + 1.0f), CVector3(fx + 1.0f, h, fy + 1.0f), wallColour);
            if (Free(x - 1, y))
                draw->DrawLine(CVector3(fx, h, fy), CVector3(fx, h, fy + 1.0f), wallColour);
        }
    }
    for (const std::unique_ptr<CDungeonPath>& path : paths) {
        if (path->IsFound())
            path->DrawDebug(draw);
    }
}

// A null finder gives false and leaves the handle alone, so callers need no check of their own.
bool FindDungeonPath(CDungeonPathFinding* finder, std::uint16_t mask, const CVector2& from, const CVector2& to,
                     std::uint32_t options, CHandle<CDungeonPath>& path, float radius)
{
    return finder && finder->FindPath(mask, from, to, options, path, radius);
}
