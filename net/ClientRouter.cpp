#include "net/ClientRouter.h"

#include <utility>

void CClientRouter::Set(ENetMessage kind, Handler handler)
{
    handlers[GetWireId(kind)] = std::move(handler);
}

void CClientRouter::Route(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size)
{
    // Bounds first: a kind that does not travel to a client, or a payload
    // outside its kind's bounds, is refused before any handler reads it.
    if ((size > 0 && !payload) || !IsNetMessageAccepted(wireId, ENetDirection::ToClient, size)) {
        ++protocolErrors;
        return;
    }
    if (wireId >= handlers.size() || !handlers[wireId])
        return;
    if (!handlers[wireId](payload, size))
        ++protocolErrors;
}

bool CClientRouter::Hold(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size)
{
    if (held.size() >= kMaxHeld || heldBytes + size > kMaxHeldBytes)
        return false;
    held.push_back({wireId, std::vector<std::uint8_t>(payload, payload + size)});
    heldBytes += size;
    return true;
}

std::deque<CClientRouter::SHeldMessage> CClientRouter::TakeHeld()
{
    std::deque<SHeldMessage> taken;
    taken.swap(held);
    heldBytes = 0;
    return taken;
}

void CClientRouter::ClearHeld()
{
    held.clear();
    heldBytes = 0;
}
