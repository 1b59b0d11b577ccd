#pragma once
// A real game server for tests, with a small world behind it: slots are put
// into the states a test needs without a connection, and what the server
// queued for each slot is read back as typed messages. Tests of the world and
// its components hand GetServer() where an IServer is wanted. Header only, so
// that fuzz targets may use it too.

#include "game/runmap/DungeonMaster.h"
#include "game/session/NetMessage.h"
#include "game/world/World.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"
#include "core/BitStream.h"
#include "net/Server.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// One queued message as the client would read it.
struct SRecordedMessage {
    std::uint8_t wireId = 0;
    bool known = false; // wireId names a kind
    ENetMessage kind = ENetMessage::CONNECTION_ACCEPTED;
    std::vector<std::uint8_t> bytes; // the whole payload
    // LOGIC_COMMAND and LOGIC_COMMAND_2: the id and what follows it.
    std::uint16_t commandId = 0;
    std::vector<std::uint8_t> commandPayload;
    // CHAT: sender slot, flag and text.
    std::uint8_t chatSender = 0;
    std::uint8_t chatFlag = 0;
    std::u16string chatText;
    bool malformed = false; // too short for its kind's layout

    bool Is(ENetMessage k) const { return known && kind == k; }
};

inline SRecordedMessage DecodeQueuedMessage(const SQueuedMessage& queued)
{
    SRecordedMessage m;
    m.wireId = queued.wireId;
    m.bytes = queued.bytes;
    m.known = GetNetMessageFromWireId(queued.wireId, m.kind);
    const std::vector<std::uint8_t>& b = queued.bytes;
    if (m.Is(ENetMessage::LOGIC_COMMAND) || m.Is(ENetMessage::LOGIC_COMMAND_2)) {
        m.malformed = b.size() < 2;
        if (!m.malformed) {
            m.commandId = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
            m.commandPayload.assign(b.begin() + 2, b.end());
        }
    } else if (m.Is(ENetMessage::CHAT)) {
        m.malformed = b.size() < 3 || b.size() != 3 + 2 * std::size_t{b[2]};
        if (!m.malformed) {
            m.chatSender = b[0];
            m.chatFlag = b[1];
            for (std::size_t i = 0; i < b[2]; ++i)
                m.chatText.push_back(static_cast<char16_t>(b[3 + 2 * i] | (b[4 + 2 * i] << 8)));
        }
    }
    return m;
}

// A client request as the world received it.
struct SRecordedRequest {
    std::int32_t kind = 0;
    std::uint8_t sender = 0;
    std::vector<std::uint8_t> payload; // every whole byte the reader held
    bool operator==(const SRecordedRequest&) const = default;
};

class CRecordingWorld : public CWorld {
public:
    void BroadcastMessage(std::int32_t kind, std::uint8_t senderSlot, CBitReader& reader) override
    {
        SRecordedRequest request{kind, senderSlot, {}};
        while (reader.GetBitsLeft() >= 8)
            request.payload.push_back(static_cast<std::uint8_t>(reader.ReadBits(8)));
        requests.push_back(std::move(request));
        CWorld::BroadcastMessage(kind, senderSlot, reader);
    }
    void BroadcastWorldEvent(const SWorldEvent& event) override
    {
        events.push_back(event.type);
        CWorld::BroadcastWorldEvent(event);
    }

    std::vector<SRecordedRequest> requests;
    std::vector<std::int32_t> events; // world event types in order
};

// A run map whose nodes a test lays out by hand: a grid of three rows, every
// cell an unlinked, closed plain node until the test says otherwise, the
// players on the start of the main row. The generation's steps are open for
// tests that drive them one by one.
class CHandBuiltRunMap : public CDungeonMaster {
public:
    explicit CHandBuiltRunMap(std::uint8_t columns = 4, std::uint8_t runType = 0, std::uint32_t seed = 1)
    {
        params.columns = columns;
        params.rows = SRunMapParams::kRows;
        params.runType = runType;
        params.seed = seed;
        for (std::size_t i = 0; i < std::size_t{columns} * SRunMapParams::kRows; ++i) {
            nodes.emplace_back(static_cast<std::uint8_t>(i));
            nodes.back().locked = 0;
        }
        currentNode = columns;
        random.SetSeed(seed);
    }
    SRunMapNode& At(std::size_t i) { return nodes[i]; }
    void LinkNodes(std::size_t a, std::size_t b) { Link(nodes[a], nodes[b]); }
    std::int32_t& KindCount(std::int32_t kind) { return kindCounts[kind]; }
    CRandom& Random() { return random; }

    using CDungeonMaster::AssignSpecialNode;
    using CDungeonMaster::ESpecialKind;
    using CDungeonMaster::KIND_CHALLENGE;
    using CDungeonMaster::KIND_GOD;
    using CDungeonMaster::KIND_MAZE;
    using CDungeonMaster::KIND_VENDOR;
};

class CServerRecorder {
public:
    explicit CServerRecorder(int maxPlayers = CServer::kSlots, const SGameSettings& settings = SGameSettings())
        : server(maxPlayers, settings)
    {
        server.SetWorld(&world);
        world.SetServer(&server);
    }
    CServerRecorder(const CServerRecorder&) = delete;
    CServerRecorder& operator=(const CServerRecorder&) = delete;

    CServer& GetServer() { return server; }
    CRecordingWorld& GetWorld() { return world; }
    CServerClient& Slot(int slot) { return *server.GetSlot(slot); }

    // Puts a slot into a state as its connection would, FREE included.
    CServerClient& SetSlotState(int slot, EClientSlotState state, bool local = false)
    {
        CServerClient& client = Slot(slot);
        client.SetState(state);
        client.SetLocal(local);
        return client;
    }
    CServerClient& Join(int slot) { return SetSlotState(slot, CLIENT_SLOT_JOINED); }

    // A run map for the world; the recorder keeps a pointer to read it.
    CHandBuiltRunMap& AddRunMap(std::uint8_t columns = 4)
    {
        auto runMap = std::make_unique<CHandBuiltRunMap>(columns);
        runMap->SetWorld(&world);
        CHandBuiltRunMap& kept = *runMap;
        world.SetDungeonMaster(std::move(runMap));
        return kept;
    }

    // Everything queued on a channel of a slot, drained.
    std::vector<SRecordedMessage> TakeReliable(int slot)
    {
        std::vector<SRecordedMessage> out;
        SQueuedMessage queued;
        while (Slot(slot).PopReliable(queued))
            out.push_back(DecodeQueuedMessage(queued));
        return out;
    }
    std::vector<SRecordedMessage> TakeChannel2(int slot)
    {
        std::vector<SRecordedMessage> out;
        SQueuedMessage queued;
        while (Slot(slot).PopChannel2(queued))
            out.push_back(DecodeQueuedMessage(queued));
        return out;
    }
    // The logic command ids queued on channel 0 of a slot, drained.
    std::vector<std::uint16_t> TakeLogicCommands(int slot)
    {
        std::vector<std::uint16_t> ids;
        for (const SRecordedMessage& m : TakeReliable(slot)) {
            if (m.Is(ENetMessage::LOGIC_COMMAND))
                ids.push_back(m.commandId);
        }
        return ids;
    }

    // A request from a slot's client: the LOGIC_COMMAND bytes of kind and payload.
    bool Request(int slot, std::uint16_t kind, const std::vector<std::uint8_t>& payload = {})
    {
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(kind & 0xFF), static_cast<std::uint8_t>(kind >> 8)};
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return Slot(slot).ProcessMessage(GetWireId(ENetMessage::LOGIC_COMMAND), bytes.data(), bytes.size());
    }

private:
    // The world before the server: the server is torn down first.
    CRecordingWorld world;
    CServer server;
};

} // namespace TestSupport
