/*
 * Turns generation parameters, a seed and an optional drawing into a grid of cells with rooms,
 * corridors, doors, spawns, exits and enemies. BuildDungeonLayout checks the parameters and runs a
 * builder, which lays floor in one of three ways: random rooms joined by corridors, rooms as
 * drawn, or a single area. Shared passes then mark walls, cut off unreachable floor, mark room
 * borders and drop lost exits and marks, each relying on what the earlier ones left. The random
 * draws come from one generator seeded from seed and stage, so adding, removing or reordering a
 * draw changes the layouts that existing seeds give.
 */
#include "game/dungeon/DungeonLayout.h"

#include "core/math/Random.h"
#include "game/dungeon/RoomTemplate.h"

#include <algorithm>
#include <array>

namespace {

// Tries per room before it is given up, so a crowded grid ends with fewer rooms than were drawn
// for it.
constexpr std::int32_t kPlacementAttempts = 64;
// Free cells kept between two rooms, and between a room and the grid's edge.
constexpr std::int32_t kRoomMargin = 2;
constexpr std::int32_t kEdgeMargin = 1;

// A connection between two rooms, given by their indices; the distance is the squared one from
// Distance.
struct SLink {
    std::int32_t a;
    std::int32_t b;
    std::int64_t distance;
};

// Works straight on the caller's layout and keeps references to it and to the parameters, so both
// must outlive the builder. The generator is seeded once, in the constructor; a second Build would
// continue its sequence and give another layout.
class CLayoutBuilder {
public:
    CLayoutBuilder(const SDungeonGenParams& params, std::uint32_t seed, std::uint32_t stage, SDungeonLayout& layout)
        : params(params), random(MixDungeonSeed(seed, stage)), layout(layout)
    {
    }

    // The parameters must have been validated. On failure the layout is left empty rather than
    // half built.
    bool Build(const CRoomTemplate* roomTemplate)
    {
        layout = SDungeonLayout();
        layout.width = static_cast<std::int32_t>(params.width);
        layout.height = static_cast<std::int32_t>(params.height);
        const std::size_t count = static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height);
        layout.cells.assign(count, SDungeonCell());
        // -1 means in no corridor; Fill also reads it as not yet visited.
        layout.corridorIds.assign(count, -1);
        // Floor is tracked apart from the cell flags while building, because walls can be told
        // only when all floor is known.
        floor.assign(count, 0);
        // A missing or unloaded template means a generated layout, and the template is not read
        // after that.
        fromTemplate = roomTemplate && roomTemplate->IsLoaded();
        const bool rooms = DungeonKindUsesRooms(static_cast<std::int32_t>(params.kind));
        const bool built = rooms ? (fromTemplate ? BuildDrawnRooms(*roomTemplate) : BuildRooms())
                                 : BuildSingleArea(roomTemplate);
        if (!built) {
            layout = SDungeonLayout();
            return false;
        }
        // The order matters. MarkWalls overwrites the flags of cells without floor, so it comes
        // before the passes that add flags; DropCellsWithoutFloor reads the flags of the two
        // passes before the borders, and PlaceEnemies needs the borders.
        MarkWalls();
        CutUnreachable();
        MarkBorders();
        DropCellsWithoutFloor();
        // Each way of building succeeds only with at least one spawn cell, so front() is valid
        // here and in CutUnreachable.
        layout.destination = layout.spawnCells.front();
        // Last, so that the cells never depend on the enemy counts.
        if (!fromTemplate)
            PlaceEnemies();
        return true;
    }

private:
    // Row by row: with a width of 40, cell (3, 2) is 83. Nothing is checked, so callers test
    // Inside or clamp first.
    std::size_t Index(std::int32_t x, std::int32_t y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(layout.width) + static_cast<std::size_t>(x);
    }
    bool Inside(std::int32_t x, std::int32_t y) const
    {
        return x >= 0 && y >= 0 && x < layout.width && y < layout.height;
    }
    // Both ends are included. The bounds are cast to unsigned, so neither may be negative.
    std::int32_t Range(std::int32_t min, std::int32_t max)
    {
        return static_cast<std::int32_t>(random.RangeInt(static_cast<std::uint32_t>(min), static_cast<std::uint32_t>(max)));
    }

    // Exit cells pass kRoomIdNone here and become floor that belongs to no room.
    void SetRoomFloor(std::int32_t x, std::int32_t y, std::int32_t room)
    {
        const std::size_t i = Index(x, y);
        floor[i] = 1;
        layout.cells[i].roomId = room;
    }

    // Draws a size and then a position for each try. A false result means that the room was
    // skipped, not that the layout failed.
    bool PlaceRoom(std::int32_t sizeMin, std::int32_t sizeMax)
    {
        for (std::int32_t attempt = 0; attempt < kPlacementAttempts; ++attempt) {
            const std::int32_t w = Range(sizeMin, sizeMax);
            const std::int32_t h = Range(sizeMin, sizeMax);
            // The number of free positions beyond the first. A grid 20 wide and a room of 6 give
            // 12, so x runs from 1 to 13 and the last column used is 18.
            const std::int32_t spanX = layout.width - 2 * kEdgeMargin - w;
            const std::int32_t spanY = layout.height - 2 * kEdgeMargin - h;
            // Tested before the position is drawn, since a negative span would become a huge
            // unsigned bound.
            if (spanX < 0 || spanY < 0)
                continue;
            const std::int32_t x = kEdgeMargin + Range(0, spanX);
            const std::int32_t y = kEdgeMargin + Range(0, spanY);
            // Two rooms clash when they overlap on both axes after the margin is added. A room on
            // columns 5-8 lets the next one on the same rows start at 11, which keeps 9 and 10
            // free.
            const bool clear = std::none_of(layout.rooms.begin(), layout.rooms.end(), [&](const SDungeonRoom& o) {
                return x < o.x + o.width + kRoomMargin && o.x < x + w + kRoomMargin && y < o.y + o.height + kRoomMargin &&
                       o.y < y + h + kRoomMargin;
            });
            if (!clear)
                continue;
            SDungeonRoom room;
            room.x = x;
            room.y = y;
            room.width = w;
            room.height = h;
            // For an even size this is the cell right of and below the middle: x = 5 and w = 4
            // give 7. It lies inside the room.
            room.centre = CIntVector2(x + w / 2, y + h / 2);
            layout.rooms.push_back(room);
            return true;
        }
        return false;
    }

    // The squared distance orders pairs just as the real one would, and stays in exact integers.
    static std::int64_t Distance(const SDungeonRoom& a, const SDungeonRoom& b)
    {
        const std::int64_t dx = a.centre.x - b.centre.x;
        const std::int64_t dy = a.centre.y - b.centre.y;
        return dx * dx + dy * dy;
    }

    bool BuildRooms()
    {
        std::int32_t sizeMin = static_cast<std::int32_t>(params.roomSizeMin);
        const std::int32_t sizeMax = static_cast<std::int32_t>(params.roomSizeMax);
        // Exterior layouts raise the smallest size to the middle of the range, rounded up: 5 and 8
        // give 7.
        if (params.kind == DUNGEON_KIND_EXTERIOR)
            sizeMin = (sizeMin + sizeMax + 1) / 2;
        const std::int32_t wanted = Range(static_cast<std::int32_t>(params.roomsMin), static_cast<std::int32_t>(params.roomsMax));
        // The drawn number is an upper limit, as rooms that find no place are left out.
        for (std::int32_t i = 0; i < wanted; ++i)
            PlaceRoom(sizeMin, sizeMax);
        if (layout.rooms.empty())
            return false;
        const std::int32_t roomCount = static_cast<std::int32_t>(layout.rooms.size());
        // A room's id is its index in the list. All room floor is laid before any corridor,
        // because CarveCell goes by the room ids to leave rooms alone.
        for (std::int32_t r = 0; r < roomCount; ++r) {
            const SDungeonRoom& room = layout.rooms[static_cast<std::size_t>(r)];
            for (std::int32_t y = room.y; y < room.y + room.height; ++y) {
                for (std::int32_t x = room.x; x < room.x + room.width; ++x)
                    SetRoomFloor(x, y, r);
            }
        }
        std::vector<SLink> links = SpanningTree();
        AddExtraLinks(links);
        for (const SLink& link : links)
            Carve(link);
        layout.spawnCells.push_back(layout.rooms.front().centre);
        // Needs the corridor list, so it runs after the carving.
        FindExitRoom();
        return true;
    }

    // Prim's tree over the centres; ties go to the lower index.
    std::vector<SLink> SpanningTree() const
    {
        // There is at least one room here. The result has one link fewer than there are rooms, so
        // every room can be reached from room 0.
        const std::size_t n = layout.rooms.size();
        std::vector<SLink> links;
        std::vector<char> inTree(n, 0);
        // The shortest distance from each room to the tree so far; from holds the tree room at the
        // other end.
        std::vector<std::int64_t> best(n, INT64_MAX);
        std::vector<std::int32_t> from(n, 0);
        inTree[0] = 1;
        for (std::size_t j = 1; j < n; ++j)
            best[j] = Distance(layout.rooms[0], layout.rooms[j]);
        for (std::size_t step = 1; step < n; ++step) {
            std::size_t next = n;
            for (std::size_t j = 1; j < n; ++j) {
                // The strict comparison keeps the lower index on a tie; the one below likewise
                // keeps the earlier parent.
                if (!inTree[j] && (next == n || best[j] < best[next]))
                    next = j;
            }
            inTree[next] = 1;
            links.push_back({from[next], static_cast<std::int32_t>(next), best[next]});
            for (std::size_t j = 1; j < n; ++j) {
                const std::int64_t d = Distance(layout.rooms[next], layout.rooms[j]);
                if (!inTree[j] && d < best[j]) {
                    best[j] = d;
                    from[j] = static_cast<std::int32_t>(next);
                }
            }
        }
        return links;
    }

    // Adds loops to the tree: unlinked pairs are tried from the shortest up, until half as many
    // links as rooms have been added. Seven rooms get at most 3.
    void AddExtraLinks(std::vector<SLink>& links)
    {
        const std::int32_t n = static_cast<std::int32_t>(layout.rooms.size());
        const std::int32_t limit = n / 2;
        if (limit == 0 || params.extraLinks == 0)
            return;
        // A table of n by n, filled in both directions because a tree link may run from the higher
        // index to the lower.
        std::vector<char> linked(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
        for (const SLink& link : links) {
            linked[static_cast<std::size_t>(link.a * n + link.b)] = 1;
            linked[static_cast<std::size_t>(link.b * n + link.a)] = 1;
        }
        std::vector<SLink> others;
        for (std::int32_t a = 0; a < n; ++a) {
            for (std::int32_t b = a + 1; b < n; ++b) {
                if (!linked[static_cast<std::size_t>(a * n + b)])
                    others.push_back({a, b, Distance(layout.rooms[static_cast<std::size_t>(a)], layout.rooms[static_cast<std::size_t>(b)])});
            }
        }
        // Equal distances are ordered by the room indices, so no two links compare equal and the
        // result does not hang on how std::sort treats ties.
        std::sort(others.begin(), others.end(), [](const SLink& l, const SLink& r) {
            if (l.distance != r.distance)
                return l.distance < r.distance;
            return l.a != r.a ? l.a < r.a : l.b < r.b;
        });
        std::int32_t added = 0;
        for (const SLink& link : others) {
            if (added >= limit)
                break;
            // The chance is in thousandths: 250 accepts about one candidate in four, and 1000
            // accepts each one tried.
            if (random.Next() % 1000u < params.extraLinks) {
                links.push_back(link);
                ++added;
            }
        }
    }

    void CarveCell(std::int32_t x, std::int32_t y, std::int32_t id)
    {
        // Corridors stay off the grid's edge so that walls close them.
        x = std::clamp(x, kEdgeMargin, layout.width - 1 - kEdgeMargin);
        y = std::clamp(y, kEdgeMargin, layout.height - 1 - kEdgeMargin);
        const std::size_t i = Index(x, y);
        // Room floor wins over a corridor crossing it, so rooms keep their ids and their shape.
        if (layout.cells[i].roomId >= 0)
            return;
        floor[i] = 1;
        layout.cells[i].flags |= SDungeonCell::kCorridor;
        // Where corridors cross, the cell keeps the id of the one carved first.
        if (layout.corridorIds[i] < 0)
            layout.corridorIds[i] = id;
    }

    // An L of corridorWidth cells between the two centres; which leg comes
    // first is one generator bit.
    void Carve(const SLink& link)
    {
        const std::int32_t id = static_cast<std::int32_t>(layout.corridors.size());
        layout.corridors.push_back({id, link.a, link.b});
        const CIntVector2 a = layout.rooms[static_cast<std::size_t>(link.a)].centre;
        const CIntVector2 b = layout.rooms[static_cast<std::size_t>(link.b)].centre;
        // Drawn for rooms in line with each other too, so each link takes exactly one bit.
        const bool horizontalFirst = random.NextBool();
        // From (5, 5) to (12, 9) the corner is (12, 5) with the horizontal leg first, else (5, 9).
        const CIntVector2 corner = horizontalFirst ? CIntVector2(b.x, a.y) : CIntVector2(a.x, b.y);
        const std::int32_t wide = static_cast<std::int32_t>(params.corridorWidth);
        std::vector<CIntVector2> path;
        // Steps cell by cell to the end, both ends included. The two points must share a row or a
        // column, which the corner ensures for both legs.
        auto walk = [&path](CIntVector2 from, CIntVector2 to) {
            const std::int32_t sx = (to.x > from.x) - (to.x < from.x);
            const std::int32_t sy = (to.y > from.y) - (to.y < from.y);
            for (CIntVector2 at = from; ; at = CIntVector2(at.x + sx, at.y + sy)) {
                // The second leg starts on the corner where the first ended; this keeps it from
                // being listed twice.
                if (path.empty() || path.back().x != at.x || path.back().y != at.y)
                    path.push_back(at);
                if (at.x == to.x && at.y == to.y)
                    break;
            }
        };
        walk(a, corner);
        walk(corner, b);
        for (const CIntVector2& at : path) {
            // The width grows right and down from the path, not to both sides: a width of 2 at (5,
            // 5) covers columns and rows 5-6.
            for (std::int32_t dy = 0; dy < wide; ++dy) {
                for (std::int32_t dx = 0; dx < wide; ++dx)
                    CarveCell(at.x + dx, at.y + dy, id);
            }
        }
        // Runs after the carving because it looks for the corridor flag. The path starts at the
        // centre of the first room, so the second room is searched from the back.
        AddDoorSlot(path.begin(), path.end(), link.a);
        AddDoorSlot(path.rbegin(), path.rend(), link.b);
    }

    // The first cell of the path outside the room, when it is a corridor cell.
    template <typename TIterator>
    void AddDoorSlot(TIterator begin, TIterator end, std::int32_t room)
    {
        for (TIterator it = begin; it != end; ++it) {
            const SDungeonCell& cell = layout.cells[Index(it->x, it->y)];
            if (cell.roomId == room)
                continue;
            if (cell.roomId < 0 && (cell.flags & SDungeonCell::kCorridor) != 0) {
                // Two corridors leaving a room through the same cell share one slot.
                const bool known = std::any_of(layout.doorSlots.begin(), layout.doorSlots.end(), [&](const CIntVector2& slot) {
                    return slot.x == it->x && slot.y == it->y;
                });
                if (!known)
                    layout.doorSlots.push_back(*it);
            }
            // The first cell outside the room decides, whether or not it became a slot.
            return;
        }
    }

    // The room farthest from room 0 in corridor steps; ties to the lower index.
    void FindExitRoom()
    {
        // A breadth-first search over the corridor list. Steps count corridors, not cells, so a
        // long corridor weighs the same as a short one.
        const std::size_t n = layout.rooms.size();
        std::vector<std::int32_t> steps(n, -1);
        std::vector<std::int32_t> queue;
        queue.reserve(n);
        steps[0] = 0;
        queue.push_back(0);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::int32_t room = queue[head];
            for (const SDungeonCorridor& corridor : layout.corridors) {
                // The room at the other end, or -1 when this corridor does not touch the room. A
                // dead end names the same room twice and leads nowhere new.
                const std::int32_t other = corridor.roomA == room ? corridor.roomB : corridor.roomB == room ? corridor.roomA : -1;
                if (other >= 0 && steps[static_cast<std::size_t>(other)] < 0) {
                    steps[static_cast<std::size_t>(other)] = steps[static_cast<std::size_t>(room)] + 1;
                    queue.push_back(other);
                }
            }
        }
        layout.exitRoom = 0;
        for (std::size_t r = 1; r < n; ++r) {
            // Rooms that were not reached keep -1 and cannot win. With a single room, the exit
            // room is room 0.
            if (steps[r] > steps[static_cast<std::size_t>(layout.exitRoom)])
                layout.exitRoom = static_cast<std::int32_t>(r);
        }
    }

    // One room in the middle of the grid, either the drawing or a square of plain floor. A drawing
    // too large for the grid fails.
    bool BuildSingleArea(const CRoomTemplate* roomTemplate)
    {
        std::int32_t w;
        std::int32_t h;
        if (fromTemplate) {
            w = roomTemplate->GetWidth();
            h = roomTemplate->GetHeight();
        } else {
            const std::int32_t fit = std::min(layout.width, layout.height) - 2 * kEdgeMargin;
            // The square is cut to what fits: a grid of 30 by 20 and a largest size of 24 give 18
            // by 18.
            w = h = std::min(static_cast<std::int32_t>(params.roomSizeMax), fit);
        }
        if (w > layout.width - 2 * kEdgeMargin || h > layout.height - 2 * kEdgeMargin)
            return false;
        SDungeonRoom room;
        // An odd remainder goes to the right and the bottom: a width of 7 in a grid of 20 starts
        // at 6 and leaves 7 free after it.
        room.x = (layout.width - w) / 2;
        room.y = (layout.height - h) / 2;
        room.width = w;
        room.height = h;
        room.centre = CIntVector2(room.x + w / 2, room.y + h / 2);
        for (std::int32_t y = 0; y < h; ++y) {
            for (std::int32_t x = 0; x < w; ++x) {
                const char c = fromTemplate ? roomTemplate->GetAt(x, y) : static_cast<char>(CRoomTemplate::kFloor);
                if (c == CRoomTemplate::kWall)
                    continue;
                const CIntVector2 at(room.x + x, room.y + y);
                // Exit cells stay outside the room, so the room cells beside them count as border.
                SetRoomFloor(at.x, at.y, c == CRoomTemplate::kExit ? kRoomIdNone : 0);
                // Here a door cell is also floor of room 0; in BuildDrawnRooms it is a corridor
                // cell instead.
                if (c == CRoomTemplate::kDoor)
                    layout.doorSlots.push_back(at);
                else
                    NoteDrawnCell(c, at);
            }
        }
        layout.rooms.push_back(room);
        layout.exitRoom = 0;
        // Eroded before a missing spawn is chosen, so that the choice falls on floor that is still
        // there.
        if (params.kind == DUNGEON_KIND_CAVE)
            Erode(room);
        return !layout.spawnCells.empty() || AddSpawnNearCentre(0);
    }

    // The spawn, enemy, exit and mark lists of a drawn cell.
    void NoteDrawnCell(char c, const CIntVector2& at)
    {
        if (c == CRoomTemplate::kSpawn)
            layout.spawnCells.push_back(at);
        else if (c == CRoomTemplate::kEnemy)
            layout.enemyCells.push_back(at);
        else if (c == CRoomTemplate::kExit)
            layout.exitSlots.push_back(at);
        else if (CRoomTemplate::IsMark(c))
            layout.marks.push_back({at, c});
    }

    // The room's floor cell nearest its centre, scanning row by row.
    bool AddSpawnNearCentre(std::int32_t id)
    {
        const SDungeonRoom& room = layout.rooms[static_cast<std::size_t>(id)];
        std::int64_t best = INT64_MAX;
        CIntVector2 spawn = room.centre;
        for (std::int32_t y = room.y; y < room.y + room.height; ++y) {
            for (std::int32_t x = room.x; x < room.x + room.width; ++x) {
                const std::int64_t dx = x - room.centre.x;
                const std::int64_t dy = y - room.centre.y;
                // The strict comparison keeps the first cell in scan order on a tie. The id test
                // passes over exit cells and other rooms that lie inside the rectangle.
                if (floor[Index(x, y)] && layout.cells[Index(x, y)].roomId == id && dx * dx + dy * dy < best) {
                    best = dx * dx + dy * dy;
                    spawn = CIntVector2(x, y);
                }
            }
        }
        // Reached when the room has no floor cell of its own, as with a drawing made of walls and
        // exits.
        if (best == INT64_MAX)
            return false;
        layout.spawnCells.push_back(spawn);
        return true;
    }

    // A door counts as corridor, so a door cell between two stretches of floor splits them into
    // two rooms.
    static bool IsCorridorChar(char c) { return c == CRoomTemplate::kCorridor || c == CRoomTemplate::kDoor; }
    // Spawn, enemy and mark cells are room floor as well.
    static bool IsRoomFloorChar(char c)
    {
        return c != CRoomTemplate::kWall && c != CRoomTemplate::kExit && !IsCorridorChar(c);
    }

    // Every 4-connected stretch of cells that pass the test, from the seed,
    // gets the id; returns the stretch's cells.
    template <typename TTest>
    std::vector<CIntVector2> Fill(const CIntVector2& seed, TTest&& belongs, std::vector<std::int32_t>& ids, std::int32_t id)
    {
        // The id list doubles as the visited marks, so the id must be 0 or more. The list of cells
        // is also the queue, read by index because it grows during the loop.
        std::vector<CIntVector2> stretch{seed};
        ids[Index(seed.x, seed.y)] = id;
        for (std::size_t head = 0; head < stretch.size(); ++head) {
            const CIntVector2 at = stretch[head];
            for (const CIntVector2& next : SideNeighbours(at)) {
                if (Inside(next.x, next.y) && ids[Index(next.x, next.y)] < 0 && belongs(next)) {
                    ids[Index(next.x, next.y)] = id;
                    stretch.push_back(next);
                }
            }
        }
        return stretch;
    }

    // The template's rooms and corridors as drawn, centred in the grid: each
    // 4-connected stretch of room floor a room (room 0 holds the first spawn,
    // the others follow row by row), each stretch of corridor cells a corridor
    // joining the rooms it touches. The exit room is the one beside the first
    // exit cell, else the farthest from room 0.
    bool BuildDrawnRooms(const CRoomTemplate& drawing)
    {
        const std::int32_t w = drawing.GetWidth();
        const std::int32_t h = drawing.GetHeight();
        if (w > layout.width - 2 * kEdgeMargin || h > layout.height - 2 * kEdgeMargin)
            return false;
        const std::int32_t left = (layout.width - w) / 2;
        const std::int32_t top = (layout.height - h) / 2;
        auto drawn = [&](const CIntVector2& at) { return drawing.GetAt(at.x - left, at.y - top); };

        // Every room floor cell in scan order. Most turn out to be filled already when their turn
        // comes, which leaves one start per room.
        std::vector<CIntVector2> roomSeeds;
        for (std::int32_t y = 0; y < h; ++y) {
            for (std::int32_t x = 0; x < w; ++x) {
                const char c = drawing.GetAt(x, y);
                const CIntVector2 at(left + x, top + y);
                if (c == CRoomTemplate::kWall)
                    continue;
                floor[Index(at.x, at.y)] = 1;
                if (IsCorridorChar(c))
                    layout.cells[Index(at.x, at.y)].flags |= SDungeonCell::kCorridor;
                if (c == CRoomTemplate::kDoor)
                    layout.doorSlots.push_back(at);
                NoteDrawnCell(c, at);
                if (IsRoomFloorChar(c))
                    roomSeeds.push_back(at);
            }
        }
        if (roomSeeds.empty())
            return false;
        if (!layout.spawnCells.empty()) {
            // Moves the first spawn's cell to the front and keeps the order of the rest: A B S C
            // becomes S A B C. That makes its room number 0, where FindExitRoom starts counting.
            const auto first = std::find_if(roomSeeds.begin(), roomSeeds.end(), [&](const CIntVector2& at) {
                return at.x == layout.spawnCells.front().x && at.y == layout.spawnCells.front().y;
            });
            if (first != roomSeeds.end())
                std::rotate(roomSeeds.begin(), first, first + 1);
        }

        std::vector<std::int32_t> roomIds(layout.cells.size(), -1);
        for (const CIntVector2& seed : roomSeeds) {
            if (roomIds[Index(seed.x, seed.y)] >= 0)
                continue;
            const std::int32_t id = static_cast<std::int32_t>(layout.rooms.size());
            const std::vector<CIntVector2> stretch =
                Fill(seed, [&](const CIntVector2& at) { return IsRoomFloorChar(drawn(at)); }, roomIds, id);
            // Grows to the rectangle around the stretch. A drawn room need not fill it, so the
            // centre can lie outside the room and the rectangles of two rooms can overlap; the ids
            // in the cells tell what belongs to a room.
            CIntVector2 low = seed;
            CIntVector2 high = seed;
            for (const CIntVector2& at : stretch) {
                layout.cells[Index(at.x, at.y)].roomId = id;
                low = CIntVector2(std::min(low.x, at.x), std::min(low.y, at.y));
                high = CIntVector2(std::max(high.x, at.x), std::max(high.y, at.y));
            }
            SDungeonRoom room;
            room.x = low.x;
            room.y = low.y;
            room.width = high.x - low.x + 1;
            room.height = high.y - low.y + 1;
            room.centre = CIntVector2(room.x + room.width / 2, room.y + room.height / 2);
            layout.rooms.push_back(room);
        }
        if (layout.spawnCells.empty() && !AddSpawnNearCentre(0))
            return false;

        // Needs the room ids of the loop above to see which rooms a stretch touches.
        for (std::int32_t y = top; y < top + h; ++y) {
            for (std::int32_t x = left; x < left + w; ++x) {
                if (!IsCorridorChar(drawn({x, y})) || layout.corridorIds[Index(x, y)] >= 0)
                    continue;
                // The id is the index of the stretch's first entry. A stretch joining several
                // rooms adds several entries with the same id, so later ids can skip numbers but
                // do not repeat.
                const std::int32_t id = static_cast<std::int32_t>(layout.corridors.size());
                const std::vector<CIntVector2> stretch = Fill(
                    {x, y}, [&](const CIntVector2& at) { return IsCorridorChar(drawn(at)); }, layout.corridorIds, id);
                std::vector<std::int32_t> joined;
                for (const CIntVector2& at : stretch) {
                    for (const CIntVector2& next : SideNeighbours(at)) {
                        const std::int32_t room = Inside(next.x, next.y) ? layout.cells[Index(next.x, next.y)].roomId : -1;
                        if (room >= 0 && std::find(joined.begin(), joined.end(), room) == joined.end())
                            joined.push_back(room);
                    }
                }
                std::sort(joined.begin(), joined.end());
                // A corridor touching more rooms joins each to the next; one
                // touching a single room is a dead end of it.
                if (joined.empty())
                    joined.push_back(0);
                // A stretch touching no room was given room 0 above, so it is listed as a dead end
                // of that room.
                if (joined.size() == 1)
                    joined.push_back(joined.front());
                // Rooms 0, 2 and 5 give the pairs 0-2 and 2-5, which is enough for FindExitRoom to
                // reach all three.
                for (std::size_t i = 0; i + 1 < joined.size(); ++i)
                    layout.corridors.push_back({id, joined[i], joined[i + 1]});
            }
        }

        layout.exitRoom = -1;
        for (const CIntVector2& exit : layout.exitSlots) {
            for (const CIntVector2& next : SideNeighbours(exit)) {
                // The first room found stays; later exits and neighbours do not replace it.
                if (layout.exitRoom < 0 && Inside(next.x, next.y) && layout.cells[Index(next.x, next.y)].roomId >= 0)
                    layout.exitRoom = layout.cells[Index(next.x, next.y)].roomId;
            }
        }
        if (layout.exitRoom < 0)
            FindExitRoom();
        return true;
    }

    // Cells that lost their floor (cut off from the spawn) hold no exit and
    // no mark.
    void DropCellsWithoutFloor()
    {
        const auto gone = [this](const CIntVector2& at) {
            return (layout.cells[Index(at.x, at.y)].flags & SDungeonCell::kNoFloor) != 0;
        };
        layout.exitSlots.erase(std::remove_if(layout.exitSlots.begin(), layout.exitSlots.end(), gone),
                               layout.exitSlots.end());
        layout.marks.erase(std::remove_if(layout.marks.begin(), layout.marks.end(),
                                          [&](const SDungeonMark& mark) { return gone(mark.cell); }),
                           layout.marks.end());
    }

    // A walk round the area's edge whose depth moves by -1, 0 or +1 at each
    // cell (kept in 0-2) takes that many cells off the floor inward. The
    // spawn cells and the centre stay.
    void Erode(const SDungeonRoom& room)
    {
        // The four sides run clockwise from the top left. Each corner is listed for both of its
        // sides and can be eaten into from both directions.
        std::vector<std::array<std::int32_t, 4>> edge; // x, y, step x, step y inward
        const std::int32_t x0 = room.x;
        const std::int32_t y0 = room.y;
        const std::int32_t x1 = room.x + room.width - 1;
        const std::int32_t y1 = room.y + room.height - 1;
        for (std::int32_t x = x0; x <= x1; ++x)
            edge.push_back({x, y0, 0, 1});
        for (std::int32_t y = y0; y <= y1; ++y)
            edge.push_back({x1, y, -1, 0});
        for (std::int32_t x = x1; x >= x0; --x)
            edge.push_back({x, y1, 0, -1});
        for (std::int32_t y = y1; y >= y0; --y)
            edge.push_back({x0, y, 1, 0});
        std::int32_t depth = 0;
        for (const auto& cell : edge) {
            // The draw of 0-2 less 1 is the step. From depth 2 a draw of 2 gives 3 and is cut back
            // to 2. As neighbouring depths differ by at most 1, the outline wavers rather than
            // jumps.
            depth = std::clamp(depth + Range(0, 2) - 1, 0, 2);
            for (std::int32_t d = 0; d < depth; ++d) {
                const std::int32_t x = cell[0] + cell[2] * d;
                const std::int32_t y = cell[1] + cell[3] * d;
                if (x == room.centre.x && y == room.centre.y)
                    continue;
                if (std::any_of(layout.spawnCells.begin(), layout.spawnCells.end(),
                                [&](const CIntVector2& s) { return s.x == x && s.y == y; }))
                    continue;
                // The flags are left alone: MarkWalls gives the cell its own later, because its
                // floor is gone.
                const std::size_t i = Index(x, y);
                floor[i] = 0;
                layout.cells[i].roomId = kRoomIdNone;
            }
        }
        const auto gone = [this](const CIntVector2& at) { return !floor[Index(at.x, at.y)]; };
        // Doors and enemies on lost cells go here. Exits and marks wait for DropCellsWithoutFloor,
        // which finds the same cells by the flag from MarkWalls.
        layout.doorSlots.erase(std::remove_if(layout.doorSlots.begin(), layout.doorSlots.end(), gone), layout.doorSlots.end());
        layout.enemyCells.erase(std::remove_if(layout.enemyCells.begin(), layout.enemyCells.end(), gone), layout.enemyCells.end());
    }

    // Per room a count in [enemies min, max], drawn without repeats from the
    // room's empty cells off its border, never a spawn cell; a room with
    // fewer such cells takes them all.
    void PlaceEnemies()
    {
        // One list of cell indices per room, in scan order. That order decides which cell a draw
        // hits.
        std::vector<std::vector<std::size_t>> candidates(layout.rooms.size());
        for (std::size_t i = 0; i < layout.cells.size(); ++i) {
            const SDungeonCell& cell = layout.cells[i];
            if (cell.roomId < 0 || !cell.IsEmpty() || (cell.flags & SDungeonCell::kRoomBorder) != 0)
                continue;
            candidates[static_cast<std::size_t>(cell.roomId)].push_back(i);
        }
        for (const CIntVector2& spawn : layout.spawnCells) {
            const std::size_t at = Index(spawn.x, spawn.y);
            for (std::vector<std::size_t>& list : candidates)
                list.erase(std::remove(list.begin(), list.end(), at), list.end());
        }
        for (std::vector<std::size_t>& list : candidates) {
            // Drawn even for a room without candidates, so each room takes this draw.
            const std::uint32_t wanted = random.RangeInt(params.enemiesMin, params.enemiesMax);
            for (std::uint32_t n = 0; n < wanted && !list.empty(); ++n) {
                const std::size_t pick = random.Next() % list.size();
                const std::size_t at = list[pick];
                layout.enemyCells.push_back(CIntVector2(static_cast<std::int32_t>(at % static_cast<std::size_t>(layout.width)),
                                                        static_cast<std::int32_t>(at / static_cast<std::size_t>(layout.width))));
                // The last entry fills the gap, so a cell cannot be drawn twice. Picking entry 1
                // of 12, 13, 14, 20 takes 13 and leaves 12, 20, 14.
                list[pick] = list.back();
                list.pop_back();
            }
        }
    }

    // Non-floor cells next to floor (8 neighbours) are walls; every non-floor
    // cell has no floor.
    void MarkWalls()
    {
        for (std::int32_t y = 0; y < layout.height; ++y) {
            for (std::int32_t x = 0; x < layout.width; ++x) {
                const std::size_t i = Index(x, y);
                if (floor[i])
                    continue;
                // Assigned, not added. A wall carries both flags, while a cell away from all floor
                // has kNoFloor alone.
                layout.cells[i].flags = SDungeonCell::kNoFloor;
                if (TouchesFloor(x, y))
                    layout.cells[i].flags |= SDungeonCell::kWall;
            }
        }
    }

    // Diagonals count, so the outer corners of a room are closed by walls too.
    bool TouchesFloor(std::int32_t x, std::int32_t y) const
    {
        for (std::int32_t dy = -1; dy <= 1; ++dy) {
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                if ((dx || dy) && Inside(x + dx, y + dy) && floor[Index(x + dx, y + dy)])
                    return true;
            }
        }
        return false;
    }

    // Floor not reachable from the first spawn cell loses its floor.
    void CutUnreachable()
    {
        // Spreads to the four sides only: floor that touches the reached part just at a corner is
        // cut off.
        std::vector<char> seen(floor.size(), 0);
        std::vector<std::size_t> queue;
        queue.reserve(floor.size());
        const CIntVector2 start = layout.spawnCells.front();
        seen[Index(start.x, start.y)] = 1;
        queue.push_back(Index(start.x, start.y));
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::int32_t x = static_cast<std::int32_t>(queue[head] % static_cast<std::size_t>(layout.width));
            const std::int32_t y = static_cast<std::int32_t>(queue[head] / static_cast<std::size_t>(layout.width));
            const std::int32_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& step : steps) {
                const std::int32_t nx = x + step[0];
                const std::int32_t ny = y + step[1];
                if (!Inside(nx, ny))
                    continue;
                const std::size_t n = Index(nx, ny);
                if (floor[n] && !seen[n]) {
                    seen[n] = 1;
                    queue.push_back(n);
                }
            }
        }
        for (std::size_t i = 0; i < floor.size(); ++i) {
            // Only the flag changes. The floor mask and the room id stay, so the cell does not
            // become a wall and the border pass still counts it as part of its room.
            if (floor[i] && !seen[i])
                layout.cells[i].flags |= SDungeonCell::kNoFloor;
        }
    }

    // Room cells with a neighbour (8) outside their room.
    void MarkBorders()
    {
        for (std::int32_t y = 0; y < layout.height; ++y) {
            for (std::int32_t x = 0; x < layout.width; ++x) {
                SDungeonCell& cell = layout.cells[Index(x, y)];
                if (cell.roomId < 0)
                    continue;
                bool border = false;
                for (std::int32_t dy = -1; dy <= 1 && !border; ++dy) {
                    // The edge of the grid, corridors, walls and exits all count as outside the
                    // room. In a room of 3 by 3, only the middle cell is not border.
                    for (std::int32_t dx = -1; dx <= 1 && !border; ++dx)
                        border = !Inside(x + dx, y + dy) || layout.cells[Index(x + dx, y + dy)].roomId != cell.roomId;
                }
                if (border)
                    cell.flags |= SDungeonCell::kRoomBorder;
            }
        }
    }

    const SDungeonGenParams& params;
    CRandom random;
    SDungeonLayout& layout;
    // 1 for floor, 0 otherwise, indexed like the cells. Final once the rooms, corridors and
    // erosion are done; CutUnreachable does not update it.
    std::vector<char> floor;
    // The area comes from a room template, whose 'E' cells are its enemies.
    bool fromTemplate = false;
};

} // namespace

// Gives each stage its own generator seed. The stage is raised by 1 so that stage 0 changes the
// seed too. The shifts and the odd multipliers can each be undone modulo 2^32, so two stages of
// one seed cannot end up with the same value. Changing a constant changes the layouts of existing
// seeds.
std::uint32_t MixDungeonSeed(std::uint32_t seed, std::uint32_t stage)
{
    std::uint32_t x = seed ^ (0x9E3779B9u * (stage + 1u));
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

bool BuildDungeonLayout(const CRoomTemplate* roomTemplate, const SDungeonGenParams& params, std::uint32_t seed,
                        std::uint32_t stage, SDungeonLayout& layout)
{
    // A copy, so the caller's parameters stay as they were. The builder keeps a reference to it,
    // so it must be declared before the builder and outlive it.
    SDungeonGenParams checked = params;
    checked.Validate();
    CLayoutBuilder builder(checked, seed, stage, layout);
    return builder.Build(roomTemplate);
}
