#pragma once
// CLIENT_INPUT: the client sends every step all its input records the server
// has not acknowledged, each after the first as the bytes that changed; the
// server keeps them in a ring and hands them to the player, on arrival or one
// per tick with the rewind of late ticks (lag compensation). The wire layout
// is written down in docs/net-protocol.md.

#include "game/session/PlayerInput.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The acked snapshot tick of a client that holds no complete snapshot.
constexpr std::uint16_t kNoSnapshotAck = 0xFFFF;

struct SClientInputMessage {
    static constexpr int kMaxRecords = 16;
    // The header, the first record and 15 more with every byte changed.
    static constexpr std::size_t kMaxBytes = (56 + 96 + 15 * (12 + 96) + 7) / 8;

    std::uint16_t epoch = 0;
    std::uint16_t ackedSnapshot = kNoSnapshotAck; // the newest complete snapshot the client holds
    std::uint16_t firstSequence = 0;              // the oldest record not acknowledged
    std::uint8_t count = 0;
    std::array<SPlayerInput, kMaxRecords> records{};
};

// Gives the bytes written, 0 when count is above 16 or out is too small.
std::size_t WriteClientInput(const SClientInputMessage& message, std::uint8_t* out, std::size_t capacity);
// False for a cut or overlong message, or a count above 16.
bool ReadClientInput(const std::uint8_t* data, std::size_t size, SClientInputMessage& message);

// The server side of one client's inputs: 16 entries by sequence.
class CServerInputRing {
public:
    static constexpr int kSize = 16;
    static constexpr int kMaxAhead = 4;  // records queued beyond the next to apply
    static constexpr int kMaxRewind = 8; // ticks a replay goes back

    // The records to hand to the player at once (lag compensation off).
    struct SArrival {
        int count = 0;
        std::array<SPlayerInput, SClientInputMessage::kMaxRecords> records{};
    };

    // Takes a decoded message. A newer epoch resets the ring first; an older
    // one, a count above 16 or a newest record more than 16 from the next to apply
    // drop the message (false), unless it holds records newer than any before
    // while the ticks ran more than kMaxRewind past them: then the count starts
    // again from them. Lag compensation off: every record not seen
    // yet lands in applyNow, in order. On: records wait for NextTick, more
    // than kMaxAhead waiting drops the oldest, and a late record for a tick
    // that was guessed raises the input lag.
    bool Receive(const SClientInputMessage& message, bool lagCompensation, SArrival& applyNow);

    // Lag compensation on, once per tick: the record of the next sequence, or
    // the last one again (a guessed tick) when it has not arrived.
    SPlayerInput NextTick();
    // Ticks to rewind for late records of guessed ticks (0: none).
    int GetInputLag() const { return inputLag; }
    // The true record of the tick ticksBack ticks ago (1 = the last applied),
    // as a replay applies it; false when the ring does not hold it.
    bool GetReplayInput(int ticksBack, SPlayerInput& out) const;
    // After the replay: the lag and the guessed count return to 0.
    void OnReplayed();
    int GetGuessedTicks() const { return guessedTicks; }

    // What the snapshot echoes: the last applied sequence and the epoch.
    bool HasApplied() const { return hasApplied; }
    std::uint16_t GetAckInput() const { return lastApplied; }
    std::uint16_t GetEpoch() const { return epoch; }
    std::uint16_t GetNextSequence() const { return next; }
    std::uint32_t GetDroppedMessages() const { return droppedMessages; }
    std::uint32_t GetDroppedRecords() const { return droppedRecords; }
    // Times a client that fell too far behind had its count started again.
    std::uint32_t GetResyncs() const { return resyncs; }

    void Reset();

private:
    struct SEntry {
        bool valid = false;
        bool guessed = false; // applied as a repeat; true once its late record came
        std::uint16_t sequence = 0;
        SPlayerInput input;
    };

    SEntry& At(std::uint16_t sequence) { return entries[sequence % kSize]; }
    const SEntry& At(std::uint16_t sequence) const { return entries[sequence % kSize]; }

    std::array<SEntry, kSize> entries{};
    bool hasEpoch = false;
    std::uint16_t epoch = 0;
    bool hasNext = false;
    std::uint16_t next = 0;
    bool hasReceived = false;
    std::uint16_t newestReceived = 0; // the newest sequence any message held
    bool hasApplied = false;
    std::uint16_t lastApplied = 0;
    SPlayerInput last;
    int inputLag = 0;
    int guessedTicks = 0;
    std::uint32_t droppedMessages = 0;
    std::uint32_t droppedRecords = 0;
    std::uint32_t resyncs = 0;
};
