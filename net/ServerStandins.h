#pragma once
// What the server's step and its client messages hand to parts of the world
// that are reached through a seam: a player's input record and the rewind and
// replay of lag compensation (IServerGameLinks, which the server forwards to
// its world unless a test records them), and the run map as the server's
// checks read it. The run map's model is not built yet: its stand-in keeps a
// node table that tests fill, records what it was asked and passes the level
// loads to the world.

#include "game/session/PlayerInput.h"
#include "game/world/WorldStandins.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CWorld;

class IServerGameLinks {
public:
    virtual ~IServerGameLinks() = default;
    // The player list's SetPlayerInput: the record the slot's player runs on.
    virtual void SetPlayerInput(std::uint8_t slot, const SPlayerInput& input) = 0;
    // The world's RewindEntities: the entities go back this many ticks.
    virtual void RewindEntities(int ticks) = 0;
    // The world's ReplayTick: the tick that many ticks back runs again on the
    // true records, one 1/30 s physics step without contacts.
    virtual void ReplayTick(int ticksBack, float dt) = 0;
};

// What a challenge option does when it is chosen (bits).
enum ERunMapOptionAction : std::uint32_t {
    RUN_MAP_OPTION_COMPLETE = 0x01, // the node is done at once
    RUN_MAP_OPTION_LOAD_LEVEL = 0x02,
    RUN_MAP_OPTION_SHOW_DIALOG = 0x04, // the result window
    RUN_MAP_OPTION_GIVE_GOLD = 0x08,   // REWARD_GOLD of the value
    RUN_MAP_OPTION_UNLOCK_MASK = 0x10, // REWARD_UNLOCKMASK of the value
    RUN_MAP_OPTION_GIVE_XP = 0x20,     // REWARD_XP of 100
};

// The kind of a node (bits).
enum ERunMapNodeFlag : std::uint32_t {
    RUN_MAP_NODE_GOD = 0x01,
    RUN_MAP_NODE_VENDOR = 0x02,
    RUN_MAP_NODE_CHALLENGE = 0x04,
    RUN_MAP_NODE_BOSS = 0x08,
    RUN_MAP_NODE_MAZE = 0x10,
};

struct SRunMapOption {
    std::uint32_t actions = 0; // ERunMapOptionAction
    std::uint32_t value = 0;
};

struct SRunMapNode {
    bool open = false;
    bool done = false;
    std::uint32_t flags = 0;   // ERunMapNodeFlag
    std::uint8_t bossKind = 0; // 1 or 2 for a boss node
    std::uint32_t challengeId = 0;
    std::uint32_t bossId = 0;
    std::string levelName; // a named level; empty: generated from the values below
    std::uint8_t theme = 0;
    std::uint8_t level = 0;
    std::uint8_t variant = 0;
    std::vector<SRunMapOption> options;
};

// A level the run map asks for: named, or generated of a level kind.
struct SRunMapLevel {
    std::string name;
    std::int32_t kind = 1;
    std::uint8_t theme = 0;
    std::uint8_t level = 0;
    std::uint8_t variant = 0;
    std::uint32_t bossId = 0;
};

class IServerRunMap {
public:
    virtual ~IServerRunMap() = default;
    virtual std::size_t GetNodeCount() const = 0;
    // Null at or beyond the count.
    virtual const SRunMapNode* GetNode(std::uint32_t index) const = 0;
    virtual void SetPlayedNode(std::uint32_t node) = 0;
    virtual void CompleteCurrentNode() = 0;
    virtual void OpenAllNodes() = 0;
    virtual void OpenAllNodesAndCompleteSpecial() = 0;
    // The record UPDATE_DUNGEON_MASTER_INFO carries.
    virtual void GetRunInfo(SRunInfo& out) const = 0;
    virtual bool LoadLevel(const SRunMapLevel& level) = 0;
};

// Stand-in: the nodes a test puts in (none otherwise), each call recorded by
// name; the run record and the completion go to the world's run map when it
// has one, the level loads to the world's ChangeLevel and LoadLevelFromInfo.
// With nodes, the run record is theirs: a grid of three rows.
class CServerRunMapStandin final : public IServerRunMap {
public:
    void AttachWorld(CWorld* owner) { world = owner; }

    std::size_t GetNodeCount() const override { return nodes.size(); }
    const SRunMapNode* GetNode(std::uint32_t index) const override
    {
        return index < nodes.size() ? &nodes[index] : nullptr;
    }
    void SetPlayedNode(std::uint32_t node) override;
    void CompleteCurrentNode() override;
    void OpenAllNodes() override;
    void OpenAllNodesAndCompleteSpecial() override;
    void GetRunInfo(SRunInfo& out) const override;
    bool LoadLevel(const SRunMapLevel& level) override;

    std::vector<SRunMapNode> nodes;
    std::vector<std::string> calls;
    std::vector<SRunMapLevel> levels;
    std::uint32_t playedNode = 255;
    bool loadResult = true; // what LoadLevel gives without a world

private:
    CWorld* world = nullptr;
};
