#pragma once
// Snapshots of a room in a few shapes for the codec's benchmarks: a base tick
// holding the room and the next tick with some enemies moved (x, z, yaw and
// velocity) and some new ones, or the next tick alone when it is coded in full.

#include "game/session/Snapshot.h"

#include <cstdint>

namespace Bench {

inline SNetEntityState RoomEnemy(std::uint16_t id)
{
    SNetEntityState s;
    s.archetypeId = static_cast<std::uint16_t>(10 + id % 6);
    s.position[0] = static_cast<std::int16_t>(id * 150 - 9000);
    s.position[1] = 50;
    s.position[2] = static_cast<std::int16_t>((id * 7919) % 12000 - 6000);
    s.yaw = static_cast<std::uint16_t>(0x3C00 + id * 17);
    s.packedVector = 0x20100400u;
    s.health = 200;
    s.healthStat = 200;
    s.team = 2;
    s.creationLevel = 3;
    s.flags = SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
    return s;
}

struct SSnapshotShape {
    const char* name = "";
    CSnapshot base;
    CSnapshot next;
    bool full = false;
    int moving = 0;
    int added = 0;
};

inline void FillRoomBlocks(CSnapshot& s)
{
    SNetPlayerBlock block;
    block.entityId = 1;
    block.gold = 500;
    s.SetLocalPlayerState(block, RoomEnemy(1));
    SNetOwnerEntry owner;
    owner.entityId = 1;
    s.SetPlayerEntry(0, u"Player", owner);
}

// A room of roomEntities (none when full), `moving` of them moved, `added` new.
inline SSnapshotShape MakeSnapshotShape(const char* name, int roomEntities, int moving, int added, bool full)
{
    SSnapshotShape shape;
    shape.name = name;
    shape.full = full;
    shape.moving = moving;
    shape.added = added;
    shape.base.Reset(100, 0, 0, 1);
    shape.next.Reset(101, 0, 0, 1);
    FillRoomBlocks(shape.base);
    FillRoomBlocks(shape.next);
    const int present = full ? 0 : roomEntities;
    for (int i = 0; i < present; ++i) {
        const auto id = static_cast<std::uint16_t>(10 + i);
        shape.base.AddEntityState(id, RoomEnemy(id), shape.base.GetSequence());
        SNetEntityState state = RoomEnemy(id);
        if (i < moving) {
            state.position[0] = static_cast<std::int16_t>(state.position[0] + 23);
            state.position[2] = static_cast<std::int16_t>(state.position[2] - 17);
            state.yaw = static_cast<std::uint16_t>(state.yaw + 40);
            state.packedVector ^= 0x00000C03u;
        }
        shape.next.AddEntityState(id, state, shape.next.GetSequence());
    }
    for (int i = 0; i < added; ++i) {
        const auto id = static_cast<std::uint16_t>(1000 + i);
        shape.next.AddEntityState(id, RoomEnemy(id), shape.next.GetSequence());
    }
    shape.base.SetComplete(true);
    shape.next.SetComplete(true);
    return shape;
}

} // namespace Bench
