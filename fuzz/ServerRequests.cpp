// Client messages reaching the game server through a slot's ProcessMessage.
// The input is a run of records: a byte whose low bit picks one of two joined
// slots, the wire id, a 16-bit little-endian length and that many bytes (cut
// at the end of the input). A CLIENT_INPUT goes to the slot's input ring when
// it reads whole; only a LOGIC_COMMAND of a kind and at most 1024 bytes may
// reach the world, with the slot as its sender, its kind and its
// payload as sent, and a reader that gives zeros past the payload.
#include "game/session/NetMessage.h"
#include "game/world/World.h"
#include "net/BitStream.h"
#include "net/InputCodec.h"
#include "net/Server.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CProbingWorld world;
    CServer server(CServer::kSlots, SGameSettings());
    server.SetWorld(&world);
    world.SetServer(&server);
    const std::uint8_t slots[2] = {1, 6};
    for (std::uint8_t slot : slots)
        server.GetSlot(slot)->SetState(CLIENT_SLOT_JOINED);

    std::size_t at = 0;
    while (size - at >= 4) {
        const std::uint8_t slot = slots[data[at] & 1];
        const std::uint8_t wireId = data[at + 1];
        std::size_t length = static_cast<std::size_t>(data[at + 2] | (data[at + 3] << 8));
        at += 4;
        if (length > size - at)
            length = size - at;
        const std::uint8_t* bytes = data + at;
        at += length;

        const bool request = wireId == GetWireId(ENetMessage::LOGIC_COMMAND) && length >= 2 &&
                             length <= 2 + kMaxLogicCommandPayload;
        if (request) {
            world.expectedSender = slot;
            world.expectedKind = bytes[0] | (bytes[1] << 8);
            world.expectedPayload.assign(bytes + 2, bytes + length);
        }
        const int before = world.requests;
        // A copy of exactly the message, so that reading past it is caught.
        const std::vector<std::uint8_t> message(bytes, bytes + length);
        const bool taken = server.GetSlot(slot)->ProcessMessage(wireId, message.data(), message.size());
        if (wireId == GetWireId(ENetMessage::CLIENT_INPUT)) {
            // Inputs go to the slot's ring, never to the world; one is taken
            // only when it reads whole.
            SClientInputMessage input;
            Check(!taken || ReadClientInput(message.data(), message.size(), input));
        } else {
            Check(taken == request);
        }
        Check(world.requests == before + (request ? 1 : 0));
        // Requests queue nothing by themselves.
        for (int i = 0; i < CServer::kSlots; ++i)
            Check(server.GetSlot(i)->GetReliableQueued() == 0);
    }
    return 0;
}
