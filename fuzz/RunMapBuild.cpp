// The run map's graph from any parameters: byte 0 the columns (0 to 16),
// byte 1 the run type, bytes 2-5 the seed, bytes 6-7 the challenge count
// (0 to 1023), bytes 8-9 the players' level; the rest picks nodes to move
// to, play and complete, and the cheats that open the map.
// Checked: a build holds columns x 3 nodes, each link joins two existing,
// unlocked nodes both ways, every neighbour of every index 0-255 is an
// existing node in the expected place, and the run record carries the grid
// with nothing beyond its nodes.
#include "game/runmap/DungeonMaster.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::uint8_t Byte(const std::uint8_t* data, std::size_t size, std::size_t at) { return at < size ? data[at] : 0; }

void CheckNeighbours(const CDungeonMaster& map)
{
    const std::size_t count = map.GetNodeCount();
    const std::size_t columns = map.GetParams().columns;
    for (std::size_t a = 0; a < 256; ++a) {
        const std::uint8_t i = static_cast<std::uint8_t>(a);
        const SRunMapNode* found[] = {
            map.GetNodeAbove(i),        map.GetNodeBelow(i),         map.GetNodeLeft(i),
            map.GetNodeRight(i),        map.FindNodeAbove(i),        map.FindNodeBelow(i),
            map.FindNodeLeft(i),        map.FindNodeRight(i),        map.GetNodeUpRight(i, false),
            map.GetNodeDownRight(i, false), map.GetNodeDownLeft(i, false), map.GetNodeUpLeft(i, false),
            map.GetNodeUpRight(i, true), map.GetNodeDownRight(i, true), map.GetNodeDownLeft(i, true),
            map.GetNodeUpLeft(i, true),
        };
        for (const SRunMapNode* node : found) {
            Check(!node || (a < count && node->index < count && node == map.GetNode(node->index)));
            if (node) {
                // Never more than one row and one column away.
                const long dr = static_cast<long>(node->index / columns) - static_cast<long>(a / columns);
                const long dc = static_cast<long>(node->index % columns) - static_cast<long>(a % columns);
                const bool find = node == found[4] || node == found[5] || node == found[6] || node == found[7];
                Check(find || (dr >= -1 && dr <= 1 && dc >= -1 && dc <= 1));
            }
        }
        for (int f = 4; f < 8; ++f)
            Check(!found[f] || !found[f]->locked);
    }
}

void CheckGraph(const CDungeonMaster& map)
{
    const std::size_t count = map.GetNodeCount();
    for (std::size_t i = 0; i < count; ++i) {
        const SRunMapNode& node = *map.GetNode(static_cast<std::uint8_t>(i));
        Check(node.index == i);
        for (const std::uint8_t l : node.links) {
            const SRunMapNode* other = map.GetNode(l);
            if (!other)
                continue;
            Check(!node.locked && !other->locked);
            Check(CDungeonMaster::IsNodeLinked(*other, static_cast<std::uint8_t>(i)));
        }
    }
}

void CheckRecord(const CDungeonMaster& map)
{
    SRunInfo info;
    map.GetRunInfo(info);
    std::uint8_t bytes[SRunInfo::kSize];
    info.Write(bytes);
    Check(bytes[0] == map.GetParams().columns && bytes[1] == map.GetParams().rows);
    Check(bytes[SRunInfo::kProgressOffset + 1] == 0);
    for (std::size_t i = map.GetNodeCount(); i < SRunInfo::kMaxNodes; ++i)
        Check(bytes[SRunInfo::kNodeStatesOffset + i] == 0 && bytes[SRunInfo::kChallengesOffset + i] == 0);
    SRunInfo read;
    Check(read.Read(bytes, SRunInfo::kSize));
    Check(read.seed == map.GetParams().seed && read.playerLevel == map.GetPlayerLevel());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SRunMapParams params;
    params.columns = static_cast<std::uint8_t>(Byte(data, size, 0) % 17);
    params.rows = SRunMapParams::kRows;
    params.runType = Byte(data, size, 1);
    params.seed = static_cast<std::uint32_t>(Byte(data, size, 2)) | (static_cast<std::uint32_t>(Byte(data, size, 3)) << 8) |
                  (static_cast<std::uint32_t>(Byte(data, size, 4)) << 16) |
                  (static_cast<std::uint32_t>(Byte(data, size, 5)) << 24);
    const std::size_t challenges = (Byte(data, size, 6) | (Byte(data, size, 7) << 8)) % 1024;
    CDungeonMaster map;
    map.SetPlayerLevel(static_cast<std::uint16_t>(Byte(data, size, 8) | (Byte(data, size, 9) << 8)));
    Check(map.BuildWithChallenges(params, challenges));
    Check(map.GetNodeCount() == std::size_t{params.columns} * params.rows);
    CheckGraph(map);
    CheckNeighbours(map);
    map.MoveToNode(map.GetCurrentNode());
    CheckRecord(map);

    for (std::size_t at = 10; at < size; ++at) {
        const std::uint8_t node = data[at];
        switch (node & 3) {
        case 0: map.MoveToNode(node >> 2); break;
        case 1:
            map.SetPlayedNode(node >> 2);
            map.CompleteCurrentNode();
            break;
        case 2: map.OpenAllNodes(); break;
        default: map.OpenAllNodesAndCompleteSpecial(); break;
        }
        Check(!map.GetPlayedNodeInfo() || map.GetPlayedNode() < map.GetNodeCount());
    }
    CheckRecord(map);
    // A second build of the same object starts from nothing.
    CDungeonMaster again;
    again.SetPlayerLevel(map.GetPlayerLevel());
    Check(again.BuildWithChallenges(params, challenges) && map.BuildWithChallenges(params, challenges));
    for (std::size_t i = 0; i < map.GetNodeCount(); ++i) {
        const SRunMapNode& a = *map.GetNode(static_cast<std::uint8_t>(i));
        const SRunMapNode& b = *again.GetNode(static_cast<std::uint8_t>(i));
        Check(a.flags == b.flags && a.links == b.links && a.level == b.level && a.theme == b.theme &&
              a.challengeIndex == b.challengeIndex && a.locked == b.locked);
    }
    return 0;
}
