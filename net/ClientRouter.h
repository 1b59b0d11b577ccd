#pragma once
// Where the server's messages go in the client: one handler a kind, each
// registered by the part that takes it. A message is refused before any
// handler reads it when its kind does not travel to a client or its payload
// is outside the kind's bounds; a handler refuses what it cannot take by
// answering false. Every refusal counts as a protocol error. Messages that
// touch the world wait here, in order, while the level builds.

#include "game/session/NetMessage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class CClientRouter {
public:
    // Messages held while the level loads; beyond, the link is to end.
    static constexpr std::size_t kMaxHeld = 256;
    static constexpr std::size_t kMaxHeldBytes = 64 * 1024;

    // False: the message is refused.
    using Handler = std::function<bool(const std::uint8_t* payload, std::size_t size)>;

    struct SHeldMessage {
        std::uint8_t wireId = 0;
        std::vector<std::uint8_t> payload;
    };

    // One handler a kind; a later one replaces it.
    void Set(ENetMessage kind, Handler handler);
    // One server message as the link delivers it. A kind without a handler
    // that passes the bounds is taken and ignored.
    void Route(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size);
    void CountError() { ++protocolErrors; }
    std::uint32_t GetProtocolErrors() const { return protocolErrors; }
    void ResetProtocolErrors() { protocolErrors = 0; }

    // False, nothing kept, once the held messages would pass either bound.
    bool Hold(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size);
    // The held messages, oldest first; none are held after.
    std::deque<SHeldMessage> TakeHeld();
    void ClearHeld();
    std::size_t GetHeldCount() const { return held.size(); }

private:
    std::array<Handler, static_cast<std::size_t>(ENetMessage::COUNT) + 1> handlers{};
    std::uint32_t protocolErrors = 0;
    std::deque<SHeldMessage> held;
    std::size_t heldBytes = 0;
};
