#include "net/Sockets.h"

#include "core/ByteRingBuffer.h"

#include <new>

namespace {
CByteRingBuffer* rings[2] = {nullptr, nullptr};
}

bool InitSockets()
{
    ShutdownSockets();
    // POSIX sockets need no start-up of their own.
    for (CByteRingBuffer*& ring : rings) {
        ring = new (std::nothrow) CByteRingBuffer();
        if (!ring || !ring->Init(kLocalPacketRingBytes)) {
            ShutdownSockets();
            return false;
        }
    }
    return true;
}

void ShutdownSockets()
{
    for (CByteRingBuffer*& ring : rings) {
        delete ring;
        ring = nullptr;
    }
}

CByteRingBuffer* GetLocalPacketRing(ELocalRing direction)
{
    return direction == kRingToServer || direction == kRingToClient ? rings[direction] : nullptr;
}
