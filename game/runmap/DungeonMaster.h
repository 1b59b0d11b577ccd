#pragma once
// The server's authoritative run map: a grid of three rows of level nodes
// that the players cross from the start on the left to the quest's end on
// the right. Its graph comes from one seed (DungeonMasterBuild.cpp), so that
// every client builds the same one; the server marks which nodes are open,
// played and done, and hands that state to the clients as an SRunInfo. The
// client's run map derives from this class.

#include "core/math/Random.h"
#include "game/runmap/RunMapTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CGameInfo;
class CWorld;

class CDungeonMaster {
public:
    // The caps of the special kinds.
    static constexpr std::int32_t kKindCap = 2;

    CDungeonMaster();
    virtual ~CDungeonMaster();
    CDungeonMaster(const CDungeonMaster&) = delete;
    CDungeonMaster& operator=(const CDungeonMaster&) = delete;

    // Clear, copy the parameters, create the nodes and lay them out by run
    // type. The challenge ids come from the game info's challenge table.
    // False only for a grid of more nodes than the run record holds (nothing
    // is built then).
    virtual bool Build(const SRunMapParams& params, const CGameInfo* gameInfo);
    // Empties the nodes and zeroes the four counts; the rest stays.
    virtual void Clear();
    virtual void Reset();
    // Nothing on the server.
    virtual void Update(float dt);

    // Build with a challenge table of this many entries.
    bool BuildWithChallenges(const SRunMapParams& params, std::size_t challengeCount);

    // Not owned; the server and the players are reached through it.
    void SetWorld(CWorld* owner) { world = owner; }
    CWorld* GetWorld() const { return world; }
    // The level the run starts from (the server's settings; on a client, the
    // run record's): read by GetStartLevel.
    void SetPlayerLevel(std::uint16_t level) { playerLevel = level; }
    std::uint16_t GetPlayerLevel() const { return playerLevel; }

    const SRunMapParams& GetParams() const { return params; }
    // Null at or beyond the node count.
    const SRunMapNode* GetNode(std::uint8_t i) const;
    std::size_t GetNodeCount() const { return nodes.size(); }
    const SRunMapNode* GetCurrentNodeInfo() const { return GetNode(currentNode); }
    const SRunMapNode* GetPlayedNodeInfo() const { return GetNode(playedNode); }
    std::uint8_t GetCurrentNode() const { return currentNode; }
    // An index at or beyond the node count changes nothing.
    void SetPlayedNode(std::uint8_t node);
    std::uint8_t GetPlayedNode() const { return playedNode; }

    // The players stand on node n: it opens, and so do its links (and what
    // lies behind linked vendors, gods and challenges); every player's
    // marker moves there. An index at or beyond the node count changes
    // nothing.
    void MoveToNode(std::uint8_t n);
    // The played node is done: the quest advances or ends, the way opens
    // from it and no node is played. Nothing without a played node.
    void CompleteCurrentNode();
    // Every node neither locked nor done opens.
    void OpenAllNodes();
    // As OpenAllNodes, and every progress or boss node is done.
    void OpenAllNodesAndCompleteSpecial();
    std::uint8_t GetQuestProgress() const { return questProgress; }
    // Fills a record made by SRunInfo's constructor.
    void GetRunInfo(SRunInfo& info) const;

    static bool IsNodeLinked(const SRunMapNode& node, std::uint8_t i);
    static const char* GetLevelName(const SRunMapNode& node);

    // Grid neighbours of node a; null off the grid or with no nodes.
    const SRunMapNode* GetNodeAbove(std::uint8_t a) const;
    const SRunMapNode* GetNodeBelow(std::uint8_t a) const;
    const SRunMapNode* GetNodeLeft(std::uint8_t a) const;
    const SRunMapNode* GetNodeRight(std::uint8_t a) const;
    // The first unlocked node in that direction.
    const SRunMapNode* FindNodeAbove(std::uint8_t a) const;
    const SRunMapNode* FindNodeBelow(std::uint8_t a) const;
    const SRunMapNode* FindNodeLeft(std::uint8_t a) const;
    const SRunMapNode* FindNodeRight(std::uint8_t a) const;
    // Diagonal neighbours inside the grid; with onlyLinked, null unless the
    // neighbour links to a.
    const SRunMapNode* GetNodeUpRight(std::uint8_t a, bool onlyLinked) const;
    const SRunMapNode* GetNodeDownRight(std::uint8_t a, bool onlyLinked) const;
    const SRunMapNode* GetNodeDownLeft(std::uint8_t a, bool onlyLinked) const;
    const SRunMapNode* GetNodeUpLeft(std::uint8_t a, bool onlyLinked) const;

    // The level of the first column for a layout's base level.
    std::int32_t GetStartLevel(std::int32_t base) const;

protected:
    enum ESpecialKind : std::int32_t { KIND_GOD = 0, KIND_VENDOR = 1, KIND_CHALLENGE = 2, KIND_MAZE = 3, KIND_COUNT = 4 };

    SRunMapNode* Node(std::size_t i) { return i < nodes.size() ? &nodes[i] : nullptr; }
    SRunMapNode* UnlockedNode(std::size_t i)
    {
        SRunMapNode* node = Node(i);
        return node && !node->locked ? node : nullptr;
    }

    // The layouts and their steps, drawing from random in a fixed order.
    void BuildStandardMap(std::int32_t startBase, std::size_t themeCount, std::size_t challengeCount);
    void BuildThemedMap(std::size_t challengeCount) { BuildStandardMap(4, 5, challengeCount); }
    void BuildOpenMap(std::size_t challengeCount);
    void BuildFixedMap();
    void LockCorners();
    void LockSideNodes();
    void BuildLinks(bool diagonals, bool prune, bool sideRowHorizontals);
    void AssignNodeKinds(std::int32_t startLevel, bool mainRowMode, std::size_t themeCount,
                         std::size_t challengeCount);
    void AssignMainNode(SRunMapNode& node, std::int32_t startLevel, std::vector<std::int32_t>& themes);
    void AssignSpecialNode(SRunMapNode& node, std::int32_t startLevel, std::vector<std::int32_t>& challenges);
    ESpecialKind PickFallbackKind();
    void RollNodeModifiers(SRunMapNode& node, bool rollA, bool rollB);
    void Shuffle(std::vector<std::int32_t>& list);
    void ApplyColumnLevel(SRunMapNode& node, std::int32_t startLevel) const;
    std::int32_t ColumnOf(std::size_t i) const { return static_cast<std::int32_t>(i % params.columns); }

    void RevealNode(std::uint8_t node, std::uint8_t from, std::vector<std::uint8_t>& visited);
    void Link(SRunMapNode& a, SRunMapNode& b);
    static void Unlink(SRunMapNode& a, std::uint8_t b);

    SRunMapParams params;
    std::vector<SRunMapNode> nodes;
    std::uint8_t currentNode = kNoRunMapNode;
    std::uint8_t playedNode = kNoRunMapNode;
    CWorld* world = nullptr;
    std::uint8_t questProgress = 1;
    // God, vendor, challenge, maze; the maze cap is never consulted.
    std::int32_t kindCounts[KIND_COUNT] = {};
    std::int32_t kindCaps[KIND_COUNT] = {kKindCap, kKindCap, kKindCap, kKindCap};
    std::uint16_t playerLevel = 1;
    CRandom random;
};
