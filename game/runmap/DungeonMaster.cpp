/*
 * Keeps the state of a run on the built map: which nodes are open or done, where the players stand
 * and how far the quest has come. SetPlayedNode chooses a level and CompleteCurrentNode finishes
 * it, passing it to MoveToNode, which opens the way onward and moves the players' markers.
 * GetRunInfo copies that state into a record. The neighbour queries treat the node list as a grid
 * stored row by row, index = row × columns + column, and rely on each node's index being its place
 * in the list.
 */
#include "game/runmap/DungeonMaster.h"

#include "game/session/NetMessage.h"
#include "game/session/Server.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

#include <algorithm>

CDungeonMaster::CDungeonMaster() { params.Init(0); }

// Virtual dispatch in a destructor stops at this class, so the qualified call names the Clear that
// runs in any case.
CDungeonMaster::~CDungeonMaster() { CDungeonMaster::Clear(); }

void CDungeonMaster::Clear()
{
    nodes.clear();
    std::fill(std::begin(kindCounts), std::end(kindCounts), 0);
}

void CDungeonMaster::Reset() { Clear(); }

void CDungeonMaster::Update(float) {}

const SRunMapNode* CDungeonMaster::GetNode(std::uint8_t i) const { return i < nodes.size() ? &nodes[i] : nullptr; }

void CDungeonMaster::SetPlayedNode(std::uint8_t node)
{
    // The index comes from a client's request.
    if (node < nodes.size())
        playedNode = node;
}

void CDungeonMaster::MoveToNode(std::uint8_t n)
{
    if (n >= nodes.size())
        return;
    currentNode = n;
    nodes[n].open = 1;
    // Each node is opened at most once per move, so that a ring of special
    // stops ends.
    std::vector<std::uint8_t> visited{n};
    const std::vector<std::uint8_t> links = nodes[n].links;
    for (const std::uint8_t l : links) {
        // Links hold indexes, so each is looked up again here; a locked or absent target is passed
        // over.
        if (UnlockedNode(l))
            RevealNode(l, n, visited);
    }
    // Without a world or a player list the map still moves on; only the markers are left alone.
    CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    for (std::uint32_t slot = 0; players && slot < CPlayerList::kSlotCount; ++slot) {
        if (CPlayer* player = players->GetPlayerInSlot(slot))
            player->SetMapNode(currentNode);
    }
}

// Opens a node and, if it is a special stop, goes on depth first through its links, since such a
// stop must not block the way. An ordinary level opens and ends the walk there. The visited list
// is shared by the whole move, so two stops that link to each other cannot recurse without end.
void CDungeonMaster::RevealNode(std::uint8_t index, std::uint8_t from, std::vector<std::uint8_t>& visited)
{
    if (std::find(visited.begin(), visited.end(), index) != visited.end())
        return;
    visited.push_back(index);
    SRunMapNode& node = nodes[index];
    node.open = 1;
    if (!node.IsSpecialStop())
        return;
    const std::vector<std::uint8_t> links = node.links;
    for (const std::uint8_t l : links) {
        if (l != from && UnlockedNode(l))
            RevealNode(l, index, visited);
    }
}

void CDungeonMaster::CompleteCurrentNode()
{
    SRunMapNode* played = Node(playedNode);
    if (!played)
        return;
    played->done = 1;
    // Progress is counted before the end test, because an end node overwrites the count with 255.
    if (played->flags & NODE_PROGRESS)
        ++questProgress;
    const bool questOver = (played->flags & NODE_END) != 0;
    if (questOver)
        questProgress = 255;
    // The move reads playedNode, so it must come before the reset below.
    MoveToNode(playedNode);
    playedNode = kNoRunMapNode;
    if (!questOver)
        return;
    IServer* server = world ? world->GetServer() : nullptr;
    if (!server)
        return;
    // Run type 3 gets two messages, END_OF_DEMO first; the other types get END_OF_QUEST alone,
    // with the run type as its one byte.
    if (params.runType == 3)
        server->SendMessageToClients(255, GetWireId(ENetMessage::END_OF_DEMO), nullptr, 0);
    const std::uint8_t runType = params.runType;
    server->SendMessageToClients(255, GetWireId(ENetMessage::END_OF_QUEST), &runType, 1);
}

void CDungeonMaster::OpenAllNodes()
{
    for (SRunMapNode& node : nodes) {
        if (!node.locked && !node.done)
            node.open = 1;
    }
}

void CDungeonMaster::OpenAllNodesAndCompleteSpecial()
{
    for (SRunMapNode& node : nodes) {
        // Tested before done is set below, so an unfinished boss node ends up both open and done.
        if (!node.locked && !node.done)
            node.open = 1;
        if (node.flags & (NODE_PROGRESS | NODE_BOSS))
            node.done = 1;
    }
}

void CDungeonMaster::GetRunInfo(SRunInfo& info) const
{
    info.columns = params.columns;
    info.rows = params.rows;
    info.playerLevel = playerLevel;
    info.seed = params.seed;
    const SRunMapNode* current = GetCurrentNodeInfo();
    // Before a map is built there is no current node, and the raw index is reported instead.
    info.currentNode = current ? current->index : currentNode;
    info.runType = params.runType;
    const std::size_t count = std::min(nodes.size(), SRunInfo::kMaxNodes);
    for (std::size_t i = 0; i < count; ++i) {
        // The bits are added to what the record holds, so a reused record would keep states that
        // no longer apply.
        if (nodes[i].open)
            info.nodeStates[i] |= SRunInfo::kStateOpen;
        if (nodes[i].done)
            info.nodeStates[i] |= SRunInfo::kStateDone;
        info.challenges[i] = static_cast<std::uint8_t>(nodes[i].challengeIndex & 0xFF);
    }
    info.questProgress = questProgress;
}

bool CDungeonMaster::IsNodeLinked(const SRunMapNode& node, std::uint8_t i)
{
    return std::find(node.links.begin(), node.links.end(), i) != node.links.end();
}

const char* CDungeonMaster::GetLevelName(const SRunMapNode& node)
{
    // The first match wins: a node that carries several kinds is named by the earliest test, and
    // the theme names it only when none applies.
    if (node.IsVendor())
        return "TEXT_LEVEL_VENDOR";
    if (node.IsGod())
        return "TEXT_LEVEL_GOD";
    if (node.IsMaze())
        return "TEXT_LEVEL_MAZE";
    if (node.IsChallenge())
        return "TEXT_LEVEL_CHALLENGE";
    if (node.IsBoss())
        return "TEXT_LEVEL_BOSS";
    return GetRunMapThemeLevelName(node.theme);
}

const SRunMapNode* CDungeonMaster::GetNodeAbove(std::uint8_t a) const
{
    // With 5 columns node 7 has node 2 above it and node 12 below; indexes under 5 are the top
    // row.
    if (a >= nodes.size() || a < params.columns)
        return nullptr;
    return &nodes[a - params.columns];
}

const SRunMapNode* CDungeonMaster::GetNodeBelow(std::uint8_t a) const
{
    const std::size_t below = std::size_t{a} + params.columns;
    if (a >= nodes.size() || below >= nodes.size())
        return nullptr;
    return &nodes[below];
}

const SRunMapNode* CDungeonMaster::GetNodeLeft(std::uint8_t a) const
{
    // The size test must stay first: a grid of zero columns has no nodes, so the modulo by zero is
    // never reached.
    if (a >= nodes.size() || a % params.columns == 0)
        return nullptr;
    return &nodes[a - 1];
}

const SRunMapNode* CDungeonMaster::GetNodeRight(std::uint8_t a) const
{
    // With 5 columns node 9 ends its row, since 10 % 5 is 0; without this test its right neighbour
    // would be node 10, in the next row.
    if (a >= nodes.size() || (std::size_t{a} + 1) % params.columns == 0)
        return nullptr;
    const std::size_t right = std::size_t{a} + 1;
    return right < nodes.size() ? &nodes[right] : nullptr;
}

namespace {

// Walks on in one direction past locked cells. Each step moves one cell further and gives null at
// the edge, so the loop ends. In a 5-column grid with node 6 locked, going right from 5 passes 6
// and gives 7.
template <typename FStep>
const SRunMapNode* FindUnlocked(const SRunMapNode* node, FStep step)
{
    while (node && node->locked)
        node = step(node->index);
    return node;
}

} // namespace

const SRunMapNode* CDungeonMaster::FindNodeAbove(std::uint8_t a) const
{
    return FindUnlocked(GetNodeAbove(a), [this](std::uint8_t i) { return GetNodeAbove(i); });
}

const SRunMapNode* CDungeonMaster::FindNodeBelow(std::uint8_t a) const
{
    return FindUnlocked(GetNodeBelow(a), [this](std::uint8_t i) { return GetNodeBelow(i); });
}

const SRunMapNode* CDungeonMaster::FindNodeLeft(std::uint8_t a) const
{
    return FindUnlocked(GetNodeLeft(a), [this](std::uint8_t i) { return GetNodeLeft(i); });
}

const SRunMapNode* CDungeonMaster::FindNodeRight(std::uint8_t a) const
{
    return FindUnlocked(GetNodeRight(a), [this](std::uint8_t i) { return GetNodeRight(i); });
}

namespace {

const SRunMapNode* KeepIfLinked(const SRunMapNode* node, std::uint8_t a, bool onlyLinked)
{
    // The search is in the neighbour's own link list, not in that of a.
    if (node && onlyLinked && !CDungeonMaster::IsNodeLinked(*node, a))
        return nullptr;
    return node;
}

} // namespace

// Each diagonal needs a row above or below and a column beside inside the
// grid, so that no step wraps into another row.
const SRunMapNode* CDungeonMaster::GetNodeUpRight(std::uint8_t a, bool onlyLinked) const
{
    if (a >= nodes.size() || a < params.columns || (std::size_t{a} + 1) % params.columns == 0)
        return nullptr;
    // With 5 columns node 7 leads to 7 - 5 + 1 = 3.
    return KeepIfLinked(GetNode(static_cast<std::uint8_t>(a - params.columns + 1)), a, onlyLinked);
}

const SRunMapNode* CDungeonMaster::GetNodeDownRight(std::uint8_t a, bool onlyLinked) const
{
    const std::size_t target = std::size_t{a} + params.columns + 1;
    // The target test also rules out the last row: of 15 nodes in 5 columns, node 12 would lead to
    // 18.
    if (a >= nodes.size() || (std::size_t{a} + 1) % params.columns == 0 || target >= nodes.size())
        return nullptr;
    return KeepIfLinked(&nodes[target], a, onlyLinked);
}

const SRunMapNode* CDungeonMaster::GetNodeDownLeft(std::uint8_t a, bool onlyLinked) const
{
    const std::size_t below = std::size_t{a} + params.columns;
    if (a >= nodes.size() || a % params.columns == 0 || below >= nodes.size())
        return nullptr;
    // The cell below is in the grid and not in the first column, so the one before it is in the
    // same row: 7 leads to 12, then 11.
    return KeepIfLinked(&nodes[below - 1], a, onlyLinked);
}

const SRunMapNode* CDungeonMaster::GetNodeUpLeft(std::uint8_t a, bool onlyLinked) const
{
    if (a >= nodes.size() || a < params.columns || a % params.columns == 0)
        return nullptr;
    return KeepIfLinked(GetNode(static_cast<std::uint8_t>(a - params.columns - 1)), a, onlyLinked);
}

// Keeps the base until the players are more than two levels above it, then follows two levels
// behind. With base 4, level 6 gives 4 and level 10 gives 8. The result depends on the player
// level and the game settings as well as the seed, so equal maps need these to be equal too.
std::int32_t CDungeonMaster::GetStartLevel(std::int32_t base) const
{
    const std::int32_t level = playerLevel;
    std::int32_t start = base;
    if (base + 2 < level)
        start = level - 2;
    // Hardcore replaces the result above whatever the base: level 10 starts at 11.
    if (world && world->GetGameSettings().hardcore)
        start = level + 1;
    return start;
}
