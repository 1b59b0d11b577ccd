#pragma once
// The snapshots and input messages the codec fuzz targets start from, shared
// by the targets and by makeseed, which writes the seeds from them: the
// fixed base of tick 100 the decoder holds, and the snapshots coded against
// it as the server would send them.

#include "game/session/Snapshot.h"
#include "net/InputCodec.h"
#include "net/SnapshotCodec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CodecFixtures {

constexpr std::uint16_t kBaseTick = 100;

inline SNetEntityState Entity(std::uint16_t id)
{
    SNetEntityState s;
    s.archetypeId = static_cast<std::uint16_t>(id % 7);
    s.position[0] = static_cast<std::int16_t>(id * 37 - 500);
    s.position[2] = static_cast<std::int16_t>(id * 11);
    s.yaw = static_cast<std::uint16_t>(0x3C00 + id);
    s.health = 100u + id;
    s.team = static_cast<std::uint8_t>(id % 3);
    return s;
}

// Ids 1 to 60 (every third gone), two players, a header with a countdown.
inline void BuildBase(CSnapshot& s)
{
    s.Reset(kBaseTick, 40, 2, 1);
    SSnapshotHeader header;
    header.flags = SSnapshotHeader::kFlagCountdown;
    header.countdownMs = 4000;
    header.level = 3;
    s.SetHeader(header);
    SNetPlayerBlock block;
    block.gold = 250;
    block.entityId = 1;
    s.SetLocalPlayerState(block, Entity(1));
    SNetOwnerEntry owner;
    owner.entityId = 1;
    s.SetPlayerEntry(0, u"Host", owner);
    owner.entityId = 2;
    s.SetPlayerEntry(3, u"Guest", owner);
    for (std::uint16_t id = 2; id <= 60; ++id) {
        if (id % 3 != 0)
            s.AddEntityState(id, Entity(id), s.GetSequence());
    }
    s.SetComplete(true);
}

// The next tick: movers, a kill, a destruction, one out of view, an
// archetype change, new entities and a player leaving.
inline void BuildNext(CSnapshot& s, std::uint16_t tick)
{
    CSnapshot base;
    BuildBase(base);
    s.Reset(tick, 41, 2, 1);
    SSnapshotHeader header = base.GetWorldHeader();
    header.countdownMs = 3967;
    s.SetHeader(header);
    SNetPlayerBlock block = base.GetHeader();
    block.gold = 260;
    SNetEntityState local = base.GetEntityStates();
    local.position[0] = static_cast<std::int16_t>(local.position[0] + 5);
    s.SetLocalPlayerState(block, local);
    s.SetPlayerEntry(0, u"Host", base.GetPlayerData()[0].owner);
    for (const CSnapshot::SEntityEntry& e : base.GetEntityStateMap()) {
        SNetEntityState state = e.state;
        if (e.id == 4 || e.id == 5 || e.id == 7)
            continue; // killed, destroyed, out of view
        if (e.id % 4 == 0) {
            state.position[0] = static_cast<std::int16_t>(state.position[0] + 12);
            state.position[2] = static_cast<std::int16_t>(state.position[2] - 300);
            state.yaw = static_cast<std::uint16_t>(state.yaw + 9);
            state.packedVector ^= 0x1234;
        }
        if (e.id == 10)
            state.archetypeId = 9;
        s.AddEntityState(e.id, state, s.GetSequence());
    }
    for (std::uint16_t id = 200; id < 205; ++id)
        s.AddEntityState(id, Entity(id), s.GetSequence());
    s.AddKilledEntity(4);
    s.AddDestroyedEntity(5);
    s.SetComplete(true);
}

// A body as the server sends it: "full" (tick 101 against nothing), "delta"
// (101 against the base) or "unknownbase" (102 against 101, which the
// decoder does not hold). Empty for another name.
inline std::vector<std::uint8_t> SnapshotBody(const char* name)
{
    const std::string kind = name;
    CSnapshot base;
    BuildBase(base);
    CSnapshot next;
    const CSnapshot* against = nullptr;
    if (kind == "full" || kind == "delta") {
        BuildNext(next, kBaseTick + 1);
        against = kind == "delta" ? &base : nullptr;
    } else if (kind == "unknownbase") {
        BuildNext(base, kBaseTick + 1);
        BuildNext(next, kBaseTick + 2);
        against = &base;
    } else {
        return {};
    }
    std::vector<std::uint8_t> out;
    CSnapshotEncoder encoder;
    encoder.Encode(next, against, next.GetKilledEntities(), next.GetDestroyedEntities(), out);
    return out;
}

// A CLIENT_INPUT body: "one" record or "many" (16, changing bit by bit).
inline std::vector<std::uint8_t> InputBody(const char* name)
{
    const std::string kind = name;
    SClientInputMessage m;
    m.epoch = 2;
    m.ackedSnapshot = kBaseTick;
    m.firstSequence = 300;
    if (kind == "one") {
        m.count = 1;
        m.records[0].moveAmount = 200;
    } else if (kind == "many") {
        m.count = SClientInputMessage::kMaxRecords;
        for (int i = 0; i < m.count; ++i) {
            SPlayerInput& r = m.records[static_cast<std::size_t>(i)];
            r.buttons = static_cast<std::uint16_t>(1u << (i % 16));
            r.moveAngle = static_cast<std::uint16_t>(0x5000 + i * 3);
            r.moveAmount = static_cast<std::uint8_t>(i * 16);
        }
    } else {
        return {};
    }
    std::vector<std::uint8_t> out(SClientInputMessage::kMaxBytes);
    out.resize(WriteClientInput(m, out.data(), out.size()));
    return out;
}

} // namespace CodecFixtures
