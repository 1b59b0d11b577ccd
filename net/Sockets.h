#pragma once
// The socket layer's process-wide state: the two in-process packet rings that
// link a client and a server in the same process, one per direction.

#include <cstdint>

class CByteRingBuffer;

constexpr std::uint32_t kLocalPacketRingBytes = 0x80000; // 524,288

enum ELocalRing : int { kRingToServer = 0, kRingToClient = 1 };

// Undoes earlier state, then creates both rings; false when either cannot be made.
bool InitSockets();
void ShutdownSockets();
// Null while the socket layer is down.
CByteRingBuffer* GetLocalPacketRing(ELocalRing direction);
