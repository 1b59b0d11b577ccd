/*
 * Owns the two in-process packet rings, one per direction, and counts the reading end's polls.
 * InitSockets must succeed before GetLocalPacketRing gives a ring; the poll and holder counters
 * live apart from the rings and keep their values across a shutdown.
 */
#include "net/Sockets.h"

#include "core/ByteRingBuffer.h"

#include <atomic>
#include <new>

namespace {
CByteRingBuffer* rings[2] = {nullptr, nullptr};
// Read by the other end's thread.
std::atomic<std::uint64_t> ringPolls[2];
std::atomic<int> ringHolders[2];

bool IsRing(ELocalRing ring) { return ring == kRingToServer || ring == kRingToClient; }
} // namespace

bool InitSockets()
{
    // A repeated call deletes the earlier rings, so pointers handed out before it dangle.
    ShutdownSockets();
    // POSIX sockets need no start-up of their own.
    for (CByteRingBuffer*& ring : rings) {
        ring = new (std::nothrow) CByteRingBuffer();
        if (!ring || !ring->Init(kLocalPacketRingBytes)) {
            // When the second ring fails, the first is freed too: both exist or neither.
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
    return IsRing(direction) ? rings[direction] : nullptr;
}

void NoteLocalRingPoll(ELocalRing reading)
{
    if (IsRing(reading))
        ringPolls[reading].fetch_add(1, std::memory_order_relaxed);
}

void NoteLocalRingHeld(ELocalRing reading, bool held)
{
    if (IsRing(reading))
        ringHolders[reading].fetch_add(held ? 1 : -1, std::memory_order_relaxed);
}

bool GetLocalRingPolls(ELocalRing reading, std::uint64_t& polls)
{
    // Without a holder, polls stays unwritten.
    if (!IsRing(reading) || ringHolders[reading].load(std::memory_order_relaxed) <= 0)
        return false;
    polls = ringPolls[reading].load(std::memory_order_relaxed);
    return true;
}
