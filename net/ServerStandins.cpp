/*
 * Records the run map calls that change something and applies them to a node table, while the run
 * record and the level loads go on to an attached world. SetPlayedNode picks the node that
 * CompleteCurrentNode later marks, so it has to come first. GetRunInfo lets the world's run map
 * fill the record, then writes the table's nodes over it.
 */
#include "net/ServerStandins.h"
#include "game/world/StandinRecord.h"

#include "game/world/World.h"

#include <algorithm>

void CServerRunMapStandin::SetPlayedNode(std::uint32_t node)
{
    playedNode = node;
    AppendStandinRecord(calls, "SetPlayedNode " + std::to_string(node));
}

void CServerRunMapStandin::CompleteCurrentNode()
{
    AppendStandinRecord(calls, "CompleteCurrentNode");
    // The played node starts at 255, so with a shorter table nothing is marked until SetPlayedNode
    // names a real index.
    if (playedNode < nodes.size())
        nodes[playedNode].done = true;
    if (CDungeonMaster* runMap = world ? world->GetDungeonMaster() : nullptr)
        runMap->CompleteCurrentNode();
}

void CServerRunMapStandin::OpenAllNodes()
{
    AppendStandinRecord(calls, "OpenAllNodes");
    for (SRunMapNode& node : nodes)
        node.open = true;
}

void CServerRunMapStandin::OpenAllNodesAndCompleteSpecial()
{
    AppendStandinRecord(calls, "OpenAllNodesAndCompleteSpecial");
    for (SRunMapNode& node : nodes) {
        node.open = true;
        if (node.flags & (RUN_MAP_NODE_GOD | RUN_MAP_NODE_VENDOR | RUN_MAP_NODE_CHALLENGE))
            node.done = true;
    }
}

void CServerRunMapStandin::GetRunInfo(SRunInfo& out) const
{
    if (const CDungeonMaster* runMap = world ? world->GetDungeonMaster() : nullptr)
        runMap->GetRunInfo(out);
    if (nodes.empty())
        return;
    // A test's nodes as a grid of three rows, so that a client can take the map.
    constexpr std::size_t kRows = 3;
    constexpr std::size_t kNodeStates = 10;
    constexpr std::size_t kChallenges = 58;
    constexpr std::size_t kMaxNodes = 48;
    const std::size_t count = std::min(nodes.size(), kMaxNodes);
    // Columns are rounded up: 7 nodes give (7 + 2) / 3 = 3. Beyond 48 nodes the states, which
    // start at byte 10, would run into the challenges at byte 58.
    out.bytes[0] = static_cast<std::uint8_t>((count + kRows - 1) / kRows);
    out.bytes[1] = kRows;
    out.bytes[8] = playedNode < count ? static_cast<std::uint8_t>(playedNode) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        out.bytes[kNodeStates + i] = static_cast<std::uint8_t>((nodes[i].open ? 1 : 0) | (nodes[i].done ? 2 : 0));
        out.bytes[kChallenges + i] = static_cast<std::uint8_t>(nodes[i].challengeId);
    }
}

bool CServerRunMapStandin::LoadLevel(const SRunMapLevel& level)
{
    AppendStandinRecord(calls, "LoadLevel " + (level.name.empty() ? "kind " + std::to_string(level.kind) : level.name));
    levels.push_back(level);
    // Without a ready world the request is still recorded, and the caller gets loadResult.
    if (!world || !world->IsInitialised())
        return loadResult;
    if (!level.name.empty())
        return world->ChangeLevel(level.name, level.level);
    return world->LoadLevelFromInfo(level.kind, level.theme, level.variant, level.level);
}
