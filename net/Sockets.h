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

// Each end of the rings (named by the ring it reads) counts its polls and the
// sockets that hold it, so that a link over the rings can tell a peer whose
// thread is held in a long frame from one that runs and says nothing.
void NoteLocalRingPoll(ELocalRing reading);
void NoteLocalRingHeld(ELocalRing reading, bool held);
// The polls of that end; false while no socket holds it.
bool GetLocalRingPolls(ELocalRing reading, std::uint64_t& polls);
