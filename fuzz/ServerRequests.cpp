// Client messages reaching the game server through a slot's ProcessMessage,
// from slots in every state, against a run map of eight nodes. The input is a run
// of records: a byte whose low three bits pick the slot, the wire id, a
// 16-bit little-endian length and that many bytes (cut at the end of the
// input). Wire id 0 is no message: its first byte puts the server into a
// state (playing, the run map, a map change, a level loading).
// Slots: 0 connected and local, 1 joined, 2 loading, 3 in the game and
// local, 4 pending, 5 free, 6 joined, 7 connected.
// Checked: a message is taken only when its kind travels to the server
// within its bounds; a cheat only from a local slot; a LOGIC_COMMAND exactly
// when its slot is joined, reaching the world with the slot as its sender,
// its kind and its payload as sent, and a reader that gives zeros past the
// payload; a CLIENT_INPUT only when it reads whole; every refusal is counted.
#include "game/runmap/DungeonMaster.h"
#include "game/session/NetMessage.h"
#include "game/world/World.h"
#include "core/BitStream.h"
#include "net/InputCodec.h"
#include "net/Server.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

class CProbingWorld : public CWorld {
public:
    void BroadcastMessage(std::int32_t kind, std::uint8_t senderSlot, CBitReader& reader) override
    {
        std::vector<std::uint8_t> payload;
        while (reader.GetBitsLeft() >= 8)
            payload.push_back(static_cast<std::uint8_t>(reader.ReadBits(8)));
        Check(reader.ReadBits(32) == 0 && reader.HasError());
        Check(senderSlot == expectedSender && kind == expectedKind && payload == expectedPayload);
        ++requests;
    }

    std::uint8_t expectedSender = 0;
    std::int32_t expectedKind = 0;
    std::vector<std::uint8_t> expectedPayload;
    int requests = 0;
};

bool IsCheat(std::uint8_t wireId)
{
    for (ENetMessage kind : {ENetMessage::UNLOCK_MAP, ENetMessage::TEST_END_OF_ALPHA, ENetMessage::DEBUG_CHANGE_LEVEL,
                             ENetMessage::DEBUG_LOAD_LEVEL_FROM_INFO, ENetMessage::REQUEST_MATCH_END_COUNTDOWN,
                             ENetMessage::GAME_RESTART_START}) {
        if (wireId == GetWireId(kind))
            return true;
    }
    return false;
}

// Eight nodes of every kind, most of them open, one done.
class CFuzzRunMap final : public CDungeonMaster {
public:
    CFuzzRunMap()
    {
        static constexpr std::uint32_t kKinds[] = {NODE_GOD, NODE_VENDOR, NODE_CHALLENGE, NODE_BOSS, NODE_MAZE, 0};
        params.columns = 3;
        params.rows = SRunMapParams::kRows;
        for (std::size_t i = 0; i < 8; ++i) {
            SRunMapNode& node = nodes.emplace_back(static_cast<std::uint8_t>(i));
            node.locked = 0;
            node.open = i % 4 != 1;
            node.done = i == 2;
            node.flags = kKinds[i % 6];
            node.bossKind = static_cast<std::uint8_t>(i % 3);
            node.challengeIndex = static_cast<std::int32_t>(i % 3);
        }
        currentNode = 3;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CProbingWorld world;
    CServer server(CServer::kSlots, SGameSettings());
    server.SetWorld(&world);
    world.SetServer(&server);
    auto runMap = std::make_unique<CFuzzRunMap>();
    runMap->SetWorld(&world);
    world.SetDungeonMaster(std::move(runMap));
    const EClientSlotState states[CServer::kSlots] = {
        CLIENT_SLOT_CONNECTED, CLIENT_SLOT_JOINED, CLIENT_SLOT_LOADING, CLIENT_SLOT_IN_GAME,
        CLIENT_SLOT_PENDING,   CLIENT_SLOT_FREE,   CLIENT_SLOT_JOINED,  CLIENT_SLOT_CONNECTED,
    };
    for (int i = 0; i < CServer::kSlots; ++i) {
        server.GetSlot(i)->SetState(states[i]);
        server.GetSlot(i)->SetLocal(i == 0 || i == 3);
    }

    std::uint32_t processed = 0;
    std::uint32_t taken = 0;
    std::size_t at = 0;
    while (size - at >= 4) {
        const std::uint8_t slot = data[at] & 7;
        const std::uint8_t wireId = data[at + 1];
        std::size_t length = static_cast<std::size_t>(data[at + 2] | (data[at + 3] << 8));
        at += 4;
        if (length > size - at)
            length = size - at;
        const std::uint8_t* bytes = data + at;
        at += length;

        if (wireId == 0) {
            switch (length > 0 ? bytes[0] & 3 : 0) {
            case 0: server.SetLevelToLoad(nullptr); break;
            case 1: server.SendRunMapToClients(false); break;
            case 2: server.BeginMapChange(); break;
            default: server.SetLevelToLoad(nullptr); break;
            }
            continue;
        }

        CServerClient& client = *server.GetSlot(slot);
        const bool joined = client.IsJoined();
        const bool request = wireId == GetWireId(ENetMessage::LOGIC_COMMAND) && length >= 2 &&
                             length <= 2 + kMaxLogicCommandPayload && joined;
        if (request) {
            world.expectedSender = slot;
            world.expectedKind = bytes[0] | (bytes[1] << 8);
            world.expectedPayload.assign(bytes + 2, bytes + length);
        }
        const int before = world.requests;
        // A copy of exactly the message, so that reading past it is caught.
        const std::vector<std::uint8_t> message(bytes, bytes + length);
        const bool took = client.ProcessMessage(wireId, message.data(), message.size());
        ++processed;
        taken += took ? 1 : 0;
        Check(!took || IsNetMessageAccepted(wireId, ENetDirection::ToServer, length));
        Check(!took || !IsCheat(wireId) || client.IsLocal());
        if (wireId == GetWireId(ENetMessage::CLIENT_INPUT)) {
            SClientInputMessage input;
            Check(!took || (joined && ReadClientInput(message.data(), message.size(), input)));
        } else if (wireId == GetWireId(ENetMessage::LOGIC_COMMAND)) {
            Check(took == request);
        }
        Check(world.requests == before + (request ? 1 : 0));
        Check(server.GetRefusedMessageCount() == processed - taken);
        for (int i = 0; i < CServer::kSlots; ++i)
            Check(server.GetSlot(i)->GetReliableQueued() <= 256);
    }
    return 0;
}
