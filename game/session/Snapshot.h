#pragma once
// One snapshot of the world as one client receives it: the server builds one
// per client and tick, the client keeps them in a ring by tick and codes the
// next against the newest it acknowledged.

#include "game/world/SnapshotRecords.h"

#include <cstdint>
#include <vector>

class CSnapshot {
public:
    static constexpr std::size_t kMaxEntities = 1024;
    static constexpr std::size_t kMaxListIds = 1024;
    static constexpr int kPlayerSlots = 8;
    static constexpr int kPlayerNameUnits = 17; // 16 characters and the terminator

    struct SEntityEntry {
        std::uint16_t id;
        SNetEntityState state;
        std::uint32_t stamp; // the sequence of the snapshot that last wrote it
    };

    struct SPlayerEntry {
        bool present = false;
        char16_t name[kPlayerNameUnits] = {};
        SNetOwnerEntry owner;
    };

    CSnapshot() { Reset(0, 0, 0, 0); }

    // The server time in milliseconds of a tick of 1/30 s, rounded. It wraps
    // with the 16-bit tick every 65,536 ticks (2,184,533 ms).
    static std::uint32_t TickToMilliseconds(std::uint16_t tick) { return TickCountToMilliseconds(tick); }
    // The time of a count of ticks that runs on past the 16-bit wrap (it may
    // be negative), rounded, modulo 2^32.
    static std::uint32_t TickCountToMilliseconds(std::int64_t ticks);
    // The milliseconds from tick from to the later tick to (their 16-bit
    // difference modulo 2^16), as from's own time counts them across the wrap.
    static std::uint32_t MillisecondsBetween(std::uint16_t from, std::uint16_t to);

    // Empties everything for a new tick; not complete.
    void Reset(std::uint16_t tick, std::uint16_t ackInput, std::uint16_t inputEpoch, std::uint16_t worldInstance);

    bool HasEntity(std::uint16_t id) const;
    // Copies the state of id out; false, out unchanged, when absent.
    bool UpdateEntityState(std::uint16_t id, SNetEntityState& out) const;
    // Inserts or replaces the entry of id with its stamp. False when a new id
    // would pass kMaxEntities: it is refused and counted.
    bool AddEntityState(std::uint16_t id, const SNetEntityState& state, std::uint32_t stamp);
    // The lists of ids the client drops: out of sight (left), destroyed and
    // killed. False for an id already listed or a full list.
    bool AddRemovedEntity(std::uint16_t id) { return AddToList(left, id); }
    bool AddDestroyedEntity(std::uint16_t id) { return AddToList(destroyed, id); }
    bool AddKilledEntity(std::uint16_t id) { return AddToList(killed, id); }
    bool IsListed(std::uint16_t id) const;

    void SetLocalPlayerState(const SNetPlayerBlock& block, const SNetEntityState& state);
    void SetHeader(const SSnapshotHeader& header) { worldHeader = header; }
    // False for a slot of 8 or more. The name is cut at 16 units; null is empty.
    bool SetPlayerEntry(int slot, const char16_t* name, const SNetOwnerEntry& owner);
    void SetComplete(bool on) { complete = on; }

    // Adds every entry of previous that this snapshot lacks and none of its
    // lists names, with the stamp it had.
    void CarryForward(const CSnapshot& previous);

    std::uint16_t GetTick() const { return tick; }
    std::uint32_t GetSequence() const { return sequence; }
    bool IsComplete() const { return complete; }
    std::uint16_t GetAckInput() const { return ackInput; }
    std::uint16_t GetInputEpoch() const { return inputEpoch; }
    std::uint16_t GetWorldInstance() const { return worldInstance; }
    const SSnapshotHeader& GetWorldHeader() const { return worldHeader; }
    const SNetPlayerBlock& GetHeader() const { return localBlock; } // the local player block
    const SNetEntityState& GetEntityStates() const { return localState; } // the local player's entity
    const std::vector<SEntityEntry>& GetEntityStateMap() const { return entities; } // ascending ids
    const SPlayerEntry* GetPlayerData() const { return players; } // kPlayerSlots entries
    const std::vector<std::uint16_t>& GetLeftEntities() const { return left; }
    const std::vector<std::uint16_t>& GetDestroyedEntities() const { return destroyed; }
    const std::vector<std::uint16_t>& GetKilledEntities() const { return killed; }
    // Entities refused since the last Reset for want of room.
    std::uint32_t GetRefusedCount() const { return refused; }

private:
    static bool AddToList(std::vector<std::uint16_t>& list, std::uint16_t id);
    std::vector<SEntityEntry>::const_iterator Find(std::uint16_t id) const;

    std::uint16_t tick = 0;
    std::uint32_t sequence = 0;
    bool complete = false;
    std::uint16_t ackInput = 0;
    std::uint16_t inputEpoch = 0;
    std::uint16_t worldInstance = 0;
    SSnapshotHeader worldHeader;
    SNetPlayerBlock localBlock;
    SNetEntityState localState;
    std::vector<SEntityEntry> entities;
    SPlayerEntry players[kPlayerSlots];
    std::vector<std::uint16_t> left;
    std::vector<std::uint16_t> destroyed;
    std::vector<std::uint16_t> killed;
    std::uint32_t refused = 0;
};
