#include "net/ServerStandins.h"
#include "game/world/StandinRecord.h"

#include "game/world/World.h"

void CServerRunMapStandin::SetPlayedNode(std::uint32_t node)
{
    playedNode = node;
    AppendStandinRecord(calls, "SetPlayedNode " + std::to_string(node));
}

void CServerRunMapStandin::CompleteCurrentNode()
{
    AppendStandinRecord(calls, "CompleteCurrentNode");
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
}

bool CServerRunMapStandin::LoadLevel(const SRunMapLevel& level)
{
    AppendStandinRecord(calls, "LoadLevel " + (level.name.empty() ? "kind " + std::to_string(level.kind) : level.name));
    levels.push_back(level);
    if (!world || !world->IsInitialised())
        return loadResult;
    if (!level.name.empty())
        return world->ChangeLevel(level.name, level.level);
    return world->LoadLevelFromInfo(level.kind, level.theme, level.variant, level.level);
}
