// The run map's graph from its seed. Server and clients build the same graph
// from the same parameters only while every draw below stays in its place:
// the side cells column by column (top before bottom), the pruning of the
// links, the challenge shuffle, the theme shuffle, then the node walk in
// index order.
#include "game/runmap/DungeonMaster.h"

#include "core/math/MathUtils.h"
#include "game/rules/GameInfo.h"

#include <algorithm>
#include <numeric>

namespace {

// A table of more entries than this is not looked through.
constexpr std::size_t kMaxChallenges = 4096;

// Challenge ids are numbered from 0 in file order.
std::size_t CountChallenges(const CGameInfo* gameInfo)
{
    // Read as GetChallengeTable().size() once the game info offers the table.
    std::size_t count = 0;
    // Stops at the first id without a definition, so the ids must have no gaps; a null game info
    // counts as 0.
    while (gameInfo && count < kMaxChallenges && gameInfo->GetChallengeDef(static_cast<std::uint32_t>(count)))
        ++count;
    return count;
}

// Level offsets of columns 1 to 6.
constexpr std::int32_t kColumnOffsets[] = {0, 1, 2, 2, 3, 4, 4};
// Seven entries, for columns 0 to 6; entry 0 only fills its place, as the readers start at column
// 1.
constexpr std::int32_t kOffsetColumns = static_cast<std::int32_t>(sizeof(kColumnOffsets) / sizeof(kColumnOffsets[0]));

// The themes of run type 0's main row, columns 1 to 6.
constexpr std::int32_t kStandardThemes[] = {RUN_MAP_THEME_UNKNOWN, RUN_MAP_THEME_CEMETERY, RUN_MAP_THEME_CEMETERY,
                                            RUN_MAP_THEME_UNKNOWN, RUN_MAP_THEME_SWAMP,    RUN_MAP_THEME_SWAMP,
                                            RUN_MAP_THEME_UNKNOWN};

// The chance of a maze on main-row nodes d = 1, 2, 4, 5 after the start: one
// maze on each with 1/5, none with 1/5.
constexpr float kMazeChances[] = {0.2f, 0.25f, 1.0f / 3.0f, 0.5f};

bool IsForcedLockColumn(std::int32_t c) { return c == 0 || c == 3 || c == 6 || c == 9; }

// For the chance tests. Adding, dropping or moving one call shifts all later draws and so changes
// the map that a seed gives.
float Draw(CRandom& random) { return RandomRange(random, 0.0f, 1.0f); }

} // namespace

// The table's size matters beyond the ids: it sets how many draws the challenge shuffle takes, so
// server and clients need tables of equal length to get the same map.
bool CDungeonMaster::Build(const SRunMapParams& given, const CGameInfo* gameInfo)
{
    return BuildWithChallenges(given, CountChallenges(gameInfo));
}

bool CDungeonMaster::BuildWithChallenges(const SRunMapParams& given, std::size_t challengeCount)
{
    Clear();
    // Taken before the size test, so after a refused grid the new parameters stand beside an empty
    // node list.
    params = given;
    // Node indexes are bytes and the run record holds 48 states.
    const std::size_t count = std::size_t{params.columns} * params.rows;
    if (count > SRunInfo::kMaxNodes)
        return false;
    nodes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Index and position are equal from here on; links, neighbour queries and the layouts all
        // rely on it.
        nodes.emplace_back(static_cast<std::uint8_t>(i));
        // Every cell starts usable, and the layouts then lock the cells that hold no node.
        nodes.back().locked = 0;
    }
    // The same limit for a count handed in directly as for one read from the game info.
    challengeCount = std::min(challengeCount, kMaxChallenges);
    switch (params.runType) {
    case 1: BuildThemedMap(challengeCount); break;
    case 3: BuildFixedMap(); break;
    case 4: BuildOpenMap(challengeCount); break;
    // No theme list is needed here, because run type 0 takes its themes from the table by column.
    default: BuildStandardMap(0, 0, challengeCount); break;
    }
    return true;
}

// The steps depend on each other: locking comes first because links join only unlocked cells, and
// the kinds come last because they pass over locked cells. The middle row gets links along it; the
// outer rows are tied to it only by vertical links.
void CDungeonMaster::BuildStandardMap(std::int32_t startBase, std::size_t themeCount, std::size_t challengeCount)
{
    const std::int32_t start = GetStartLevel(startBase);
    // Seeding at the start of each build makes the draws independent of any earlier map.
    random.SetSeed(params.seed);
    LockCorners();
    LockSideNodes();
    BuildLinks(false, false, false);
    AssignNodeKinds(start, true, themeCount, challengeCount);
}

// Only the corners are locked, and links run along all rows before some are pruned. The kinds must
// follow the pruning, since they read how many links a node has left.
void CDungeonMaster::BuildOpenMap(std::size_t challengeCount)
{
    random.SetSeed(params.seed);
    LockCorners();
    BuildLinks(false, true, true);
    AssignNodeKinds(5, false, 0, challengeCount);
}

void CDungeonMaster::LockCorners()
{
    const std::size_t columns = params.columns;
    const std::size_t count = nodes.size();
    // Without this test, columns - 1 and count - columns could wrap below zero.
    if (columns == 0 || count < columns)
        return;
    // In a grid of 7 by 3 these are 6, 20, 0 and 14.
    for (const std::size_t corner : {columns - 1, count - 1, std::size_t{0}, count - columns}) {
        if (SRunMapNode* node = Node(corner))
            node->locked = 1;
    }
}

void CDungeonMaster::LockSideNodes()
{
    const std::size_t columns = params.columns;
    for (std::size_t c = 0; c < columns; ++c) {
        const bool forced = IsForcedLockColumn(static_cast<std::int32_t>(c));
        bool topLockedHere = false;
        // A forced column is decided without a draw, while any other takes two. With 7 columns, 0,
        // 3 and 6 are forced and the other four use 8 draws.
        if (forced || Draw(random) < 0.5f) {
            // Remembered to bias the next draw. With the top locked (1/2) the bottom is locked
            // with 0.2, otherwise with 0.8: exactly one cell stays open in 0.8 of the cases, both
            // in 0.1 and neither in 0.1.
            topLockedHere = !forced;
            if (SRunMapNode* top = Node(c))
                top->locked = 1;
        }
        // Of an unforced column's two side cells usually exactly one holds a node.
        if (forced || Draw(random) < (topLockedHere ? 0.2f : 0.8f)) {
            if (SRunMapNode* bottom = Node(c + 2 * columns))
                bottom->locked = 1;
        }
    }
}

// Each node is entered in the other's list, so the way can be taken from both ends.
void CDungeonMaster::Link(SRunMapNode& a, SRunMapNode& b)
{
    b.links.push_back(a.index);
    a.links.push_back(b.index);
}

// Takes b out of one list only; cutting a link needs a second call with the nodes exchanged.
void CDungeonMaster::Unlink(SRunMapNode& a, std::uint8_t b)
{
    const auto found = std::find(a.links.begin(), a.links.end(), b);
    if (found != a.links.end())
        a.links.erase(found);
}

// Joins unlocked neighbours, then optionally thins the horizontal links. Each node looks only
// right, down and down-right, so that a pair is met once and linked once.
void CDungeonMaster::BuildLinks(bool diagonals, bool prune, bool sideRowHorizontals)
{
    const std::size_t columns = params.columns;
    const std::size_t count = nodes.size();
    if (columns == 0)
        return;
    constexpr std::size_t kNone = SIZE_MAX;
    for (std::size_t e = 0; e < count; ++e) {
        if (nodes[e].locked)
            continue;
        // The modulo keeps a row's last cell from joining the next row: with 7 columns, 13 gets no
        // right target because 14 % 7 is 0.
        std::size_t right = (e + 1) % columns != 0 && e + 1 < count ? e + 1 : kNone;
        const std::size_t down = e + columns < count ? e + columns : kNone;
        std::size_t diagonal = kNone;
        if (diagonals && (e + 1) % columns != 0 && e + columns + 1 < count)
            diagonal = e + columns + 1;
        // The first test finds the top row and the second the bottom one; both keep only their
        // vertical links.
        if (!sideRowHorizontals && (e < columns || e + columns >= count))
            right = kNone;
        for (const std::size_t target : {right, down, diagonal}) {
            if (target == kNone)
                continue;
            if (SRunMapNode* other = UnlockedNode(target))
                Link(nodes[e], *other);
        }
    }
    if (!prune)
        return;
    // At least one horizontal link survives between every two adjacent columns.
    for (std::size_t j = 0; j < columns; ++j) {
        std::vector<std::size_t> candidates;
        for (std::size_t q = j; q < count; q += columns) {
            // In the last column GetNodeRight gives null, so no candidate is taken and q + 1 stays
            // inside the list.
            if (!nodes[q].locked && GetNodeRight(static_cast<std::uint8_t>(q)) && !nodes[q + 1].locked)
                candidates.push_back(q);
        }
        const std::size_t k = candidates.size();
        // A lone link is kept and uses no draw. In a 7 by 3 grid with locked corners, this keeps
        // the middle row's link out of the start and its link into the last column.
        if (k <= 1)
            continue;
        // One cut at least and k - 1 at most: of three links, one or two go.
        const std::uint32_t m = random.RangeInt(1, static_cast<std::uint32_t>(k - 1));
        for (std::uint32_t n = 0; n < m && !candidates.empty(); ++n) {
            const std::size_t i = random.RangeInt(0, static_cast<std::uint32_t>(candidates.size() - 1));
            const std::size_t q = candidates[i];
            Unlink(nodes[q], static_cast<std::uint8_t>(q + 1));
            Unlink(nodes[q + 1], static_cast<std::uint8_t>(q));
            // A cut link leaves the list, so the next draw cannot pick it again.
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Swaps each entry with one at or before its place. A list of n entries takes n - 1 draws and one
// of 0 or 1 takes none, so the list's length shifts everything drawn afterwards.
void CDungeonMaster::Shuffle(std::vector<std::int32_t>& list)
{
    for (std::size_t k = 1; k < list.size(); ++k) {
        // The draw may give k itself, which leaves the entry where it is.
        const std::size_t j = random.RangeInt(0, static_cast<std::uint32_t>(k));
        std::swap(list[k], list[j]);
    }
}

// Walks the unlocked cells in index order and gives each its role. The two shuffled lists are used
// up from the back, so no challenge or theme is handed out twice in one map.
void CDungeonMaster::AssignNodeKinds(std::int32_t startLevel, bool mainRowMode, std::size_t themeCount,
                                     std::size_t challengeCount)
{
    const std::size_t columns = params.columns;
    // The players start in the first cell of the second row, the same cell that is flagged as the
    // start below.
    currentNode = params.columns;
    std::vector<std::int32_t> challenges(challengeCount);
    std::iota(challenges.begin(), challenges.end(), 0);
    Shuffle(challenges);
    std::vector<std::int32_t> themes(themeCount);
    // Themes count from 1, so that five of them give the values 1 to 5 that AssignMainNode maps to
    // a theme.
    std::iota(themes.begin(), themes.end(), 1);
    Shuffle(themes);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SRunMapNode& node = nodes[i];
        // A locked cell takes no draw, so the locks must be settled before this walk.
        if (node.locked)
            continue;
        if (i == columns) {
            node.flags |= NODE_PLAYER_START;
            node.done = 1;
        } else if (mainRowMode) {
            // Indexes 7 to 13 with 7 columns: the middle row. All other cells become special
            // stops.
            if (i >= columns && i < 2 * columns)
                AssignMainNode(node, startLevel, themes);
            else
                AssignSpecialNode(node, startLevel, challenges);
        } else {
            // Drawn for each node, even where the rules below replace the value, so that they do
            // not change the number of draws taken here. Only 4, one of five values, means a
            // special stop.
            std::uint32_t k = random.RangeInt(0, 4);
            const bool isEnd = i == 2 * columns - 1;
            // A dead end off the way is always a stop.
            if (node.links.size() == 1 && !isEnd)
                k = 4;
            // The end must not become a stop; 1 stands for any value that leads to AssignMainNode.
            if (isEnd && k == 4)
                k = 1;
            if (k == 4)
                AssignSpecialNode(node, startLevel, challenges);
            else
                AssignMainNode(node, startLevel, themes);
        }
    }
}

void CDungeonMaster::ApplyColumnLevel(SRunMapNode& node, std::int32_t startLevel) const
{
    const std::int32_t c = ColumnOf(node.index);
    // With a start level of 4, column 2 gets 6 and column 5 gets 8. Column 0 and columns past 6
    // keep the level they had.
    if (c >= 1 && c < kOffsetColumns)
        node.level = startLevel + kColumnOffsets[c];
}

void CDungeonMaster::AssignMainNode(SRunMapNode& node, std::int32_t startLevel, std::vector<std::int32_t>& themes)
{
    const std::int32_t c = ColumnOf(node.index);
    // The distance from the start along the middle row; there it equals the column.
    const std::int32_t d = static_cast<std::int32_t>(node.index) - static_cast<std::int32_t>(params.columns);
    switch (params.runType) {
    case 0: {
        if (c >= 1 && c < kOffsetColumns) {
            node.theme = kStandardThemes[c];
            node.level = startLevel + kColumnOffsets[c];
        }
        node.variant = c;
        // Both bosses return before the rolls below, so they take no draws and get no door
        // modifiers.
        if (d == 3) {
            node.flags |= NODE_BOSS;
            node.bossId = 1;
            node.bossKind = 1;
            node.variant = 0;
            return;
        }
        if (d == 6) {
            node.flags |= NODE_BOSS | NODE_END;
            node.bossId = 2;
            node.bossKind = 2;
            node.variant = 0;
            return;
        }
        // Closes the gap left by the boss at 3: d = 1, 2, 4, 5 gives h = 0, 1, 2, 3, the places in
        // kMazeChances.
        const std::int32_t h = d - d / 3 - 1;
        // Once a maze is counted, the test stops before the draw. The rising chances even out: the
        // second node is tried in 0.8 of the cases and 0.8 × 0.25 is again 0.2, as is 0.6 × 1/3
        // for the third.
        if (kindCounts[KIND_MAZE] == 0 && h >= 0 && h < 4 &&
            CompareFloats(Draw(random), kMazeChances[h], GetEpsilon()) <= 0) {
            node.flags = NODE_MAZE;
            ++kindCounts[KIND_MAZE];
        } else {
            RollNodeModifiers(node, true, true);
        }
        node.flags |= NODE_PROGRESS;
        return;
    }
    case 1: {
        ApplyColumnLevel(node, startLevel);
        // Bosses leave before the themes are touched, so columns 3 and 6 use none up.
        if (node.index == params.columns + 3) {
            node.flags |= NODE_BOSS | NODE_PROGRESS;
            node.bossId = 3;
            node.bossKind = 1;
            node.variant = 0;
            return;
        }
        if (node.index == params.columns + 6) {
            node.flags |= NODE_BOSS | NODE_END;
            node.bossId = 4;
            node.bossKind = 2;
            node.variant = 0;
            return;
        }
        RollNodeModifiers(node, true, true);
        if (!themes.empty()) {
            // Variant 1 gives RUN_MAP_THEME_BONES itself and variant 3 the theme two places after
            // it, so those five theme values must stay consecutive.
            node.variant = themes.back();
            node.theme = node.variant >= 1 && node.variant <= 5 ? RUN_MAP_THEME_BONES + node.variant - 1
                                                                : RUN_MAP_THEME_BONES;
            themes.pop_back();
        }
        node.flags |= NODE_PROGRESS;
        return;
    }
    default:
        // Other run types draw nothing here, and the node keeps its values.
        return;
    }
}

void CDungeonMaster::AssignSpecialNode(SRunMapNode& node, std::int32_t startLevel,
                                       std::vector<std::int32_t>& challenges)
{
    ApplyColumnLevel(node, startLevel);
    node.theme = RUN_MAP_THEME_UNKNOWN;
    const std::uint32_t k = random.RangeInt(0, 5);
    // Two of the six values go to each kind: 0 and 1 vendor, 2 and 3 god, 4 and 5 challenge.
    ESpecialKind kind = k <= 1 ? KIND_VENDOR : k <= 3 ? KIND_GOD : KIND_CHALLENGE;
    // Counted over the whole map: after two vendors, a third vendor draw goes to the fallback.
    if (kindCounts[kind] >= kindCaps[kind])
        kind = PickFallbackKind();
    // A maze chosen here is not counted, so further fallbacks give further mazes.
    if (kind != KIND_MAZE)
        ++kindCounts[kind];
    // Indexed by ESpecialKind, so the order must match that enum.
    static constexpr std::uint32_t kKindFlags[KIND_COUNT] = {NODE_GOD, NODE_VENDOR, NODE_CHALLENGE, NODE_MAZE};
    node.flags |= kKindFlags[kind];
    node.variant = 0;
    node.doorFlagB = 0;
    node.doorFlagA = 0;
    node.doorCountB = 0;
    // When the challenges have run out, the node is still a challenge but its index stays as it
    // was.
    if (kind == KIND_CHALLENGE && !challenges.empty()) {
        node.challengeIndex = challenges.back();
        challenges.pop_back();
    }
}

// Prefers a kind that is still missing, in fixed order and without a draw. Only run type 0's main
// row counts a maze; in other maps the maze answer therefore repeats and the draw is never
// reached.
CDungeonMaster::ESpecialKind CDungeonMaster::PickFallbackKind()
{
    if (kindCounts[KIND_CHALLENGE] == 0)
        return KIND_CHALLENGE;
    if (kindCounts[KIND_GOD] == 0)
        return KIND_GOD;
    if (kindCounts[KIND_VENDOR] == 0)
        return KIND_VENDOR;
    if (kindCounts[KIND_MAZE] == 0)
        return KIND_MAZE;
    // The result is not held against the caps again, so a kind can go beyond two here.
    switch (random.RangeInt(0, 2)) {
    case 0: return KIND_GOD;
    case 1: return KIND_VENDOR;
    default: return KIND_CHALLENGE;
    }
}

// A roll that is switched off takes no draw and leaves its flag 0, so both switches also affect
// the draws that follow.
void CDungeonMaster::RollNodeModifiers(SRunMapNode& node, bool rollA, bool rollB)
{
    node.flags |= NODE_MODIFIERS;
    // The second door's draw comes first.
    node.doorFlagB = 0;
    if (rollB)
        node.doorFlagB = Draw(random) > 0.5f ? 1 : 0;
    node.doorFlagA = 0;
    if (rollA)
        node.doorFlagA = Draw(random) > 0.5f ? 1 : 0;
    node.doorCountB = 0;
}

// Lays out a fixed star for a grid of 5 by 3: start at 5, hub at 7, end at 9, four levels at 1, 3,
// 11 and 13 and possible stops at 2 and 12. Only the door flags and the presence of the two stops
// come from the seed.
void CDungeonMaster::BuildFixedMap()
{
    const std::int32_t start = GetStartLevel(8);
    random.SetSeed(params.seed);
    currentNode = 5;
    static constexpr std::uint8_t kHub = 7;
    const auto level = [this, start](std::size_t i, std::int32_t theme, std::int32_t variant) {
        SRunMapNode* node = Node(i);
        if (!node)
            return;
        node->theme = theme;
        node->variant = variant;
        node->level = start;
        node->flags |= NODE_PROGRESS;
        RollNodeModifiers(*node, true, true);
        // One side only: the hub's case lists the levels itself, and Link would enter them there
        // twice.
        node->links.push_back(kHub);
    };
    // A stop next to the hub, or no node in the cell.
    const auto stop = [this, start](std::size_t i, bool present, std::uint32_t flag) {
        SRunMapNode* node = Node(i);
        if (!node)
            return;
        // The draw was made by the caller, so an absent stop uses as many draws as a present one.
        if (!present) {
            node->locked = 1;
            return;
        }
        node->flags |= flag;
        node->theme = RUN_MAP_THEME_UNKNOWN;
        node->variant = 0;
        node->level = start;
        node->doorFlagA = node->doorFlagB = node->doorCountB = 0;
        // Linked both ways, because the hub's own list leaves out 2 and 12, which may not exist.
        if (SRunMapNode* hub = Node(kHub))
            Link(*node, *hub);
    };
    // Index order is also the order of the draws: two for each level, one for each stop and one
    // for the hub.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SRunMapNode& node = nodes[i];
        switch (i) {
        case 0:
        case 4:
        case 6:
        case 8:
        case 10:
        // Besides the corners, 6 and 8 are locked, so the hub's links to 5 and 9 reach across an
        // empty cell.
        case 14: node.locked = 1; break;
        case 1: level(i, RUN_MAP_THEME_ESBIRRO1, 1); break;
        case 2: stop(i, Draw(random) < 0.5f, NODE_VENDOR); break;
        case 3: level(i, RUN_MAP_THEME_ESBIRRO2, 2); break;
        case 5:
            node.flags |= NODE_PLAYER_START;
            node.done = 1;
            node.links.push_back(kHub);
            break;
        case kHub:
            node.theme = RUN_MAP_THEME_CEMETERY;
            node.variant = 0;
            node.level = start;
            node.flags |= NODE_PROGRESS;
            // Only door flag A is rolled for the hub, with one draw; flag B stays 0.
            RollNodeModifiers(node, true, false);
            for (const std::uint8_t l : {5, 9, 1, 3, 11, 13})
                node.links.push_back(l);
            break;
        case 9:
            node.flags |= NODE_END | NODE_BOSS;
            node.theme = RUN_MAP_THEME_UNKNOWN;
            node.bossId = 5;
            node.bossKind = 1;
            node.variant = 0;
            // One level above the rest: a start level of 8 gives 9 here.
            node.level = start + 1;
            node.links.push_back(kHub);
            break;
        case 11: level(i, RUN_MAP_THEME_ESBIRRO3, 3); break;
        case 12: stop(i, Draw(random) > 0.5f, NODE_GOD); break;
        case 13: level(i, RUN_MAP_THEME_ESBIRRO4, 4); break;
        default: break;
        }
    }
}
