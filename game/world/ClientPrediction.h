#pragma once
// The client's prediction of its own entity and the timing of the others.
// Each client step the local player's entity is put back to the newest server
// state that acknowledges an input and the later inputs are replayed on top
// of it; every other entity is shown 99 ms in the past, between the two
// snapshots around that moment. The client session owns the rings and calls
// RunClientPredictionStep once per fixed step, before the world's Update.

#include "game/session/PlayerInput.h"
#include "game/session/Snapshot.h"

#include <cstdint>

class CClientWorld;

// What the client keeps of the snapshots and inputs. Snapshot slots are by
// tick modulo 16, input slots by input sequence modulo 16.
struct SClientPredictionRings {
    static constexpr int kSlots = 16;

    CSnapshot snapshots[kSlots];
    // Each slot's server time in milliseconds.
    std::uint32_t snapshotTimes[kSlots] = {};
    SPlayerInput inputs[kSlots];
    // The next input sequence to be sampled.
    std::uint16_t inputHead = 0;
    // Incremented each time the input ring is reset.
    std::uint16_t inputEpoch = 0;
    std::uint16_t newestTick = 0;
    // The newest tick counted on past the 16-bit wrap from the first one
    // stored after the last reset.
    std::int64_t newestTickCount = 0;
    std::uint16_t lastAppliedTick = 0;
    // No snapshot has been stored since the last reset.
    bool empty = true;
    std::uint32_t roundTripMs = 0;
    std::uint32_t serverTimeMs = 0;
    // The world instance of the last pair applied.
    std::uint16_t worldInstance = 0;
    bool worldInstanceKnown = false;
};

// Puts a snapshot in its slot with its server time; it becomes the newest
// when it is the first or newer than the newest (16-bit ticks, modulo 2^16).
// The first one after a reset also becomes the last applied.
void StoreSnapshot(SClientPredictionRings& rings, const CSnapshot& snapshot, std::uint32_t serverTimeMs);
// The same with the time of its tick counted on from the newest, so that it
// runs on where the snapshot's own time wraps with the 16-bit tick; gives
// that time.
std::uint32_t StoreSnapshot(SClientPredictionRings& rings, const CSnapshot& snapshot);
// The input at the head, which then moves on.
void StoreInput(SClientPredictionRings& rings, const SPlayerInput& input);
// A new input ring: the epoch moves on, so acknowledgements of the old one
// never replay.
void ResetInputs(SClientPredictionRings& rings);
// A new snapshot ring: nothing stored, no world instance seen.
void ResetSnapshots(SClientPredictionRings& rings);

// 32-bit milliseconds, compared modulo 2^32: a is not after b.
inline bool IsTimeNotAfter(std::uint32_t a, std::uint32_t b)
{
    return b - a < 0x80000000u;
}

// The snapshot between two at a time (the client's codec).
using FInterpolateSnapshots = void (*)(const CSnapshot& from, const CSnapshot& to, std::uint32_t timeMs,
                                       CSnapshot& out);

struct SClientStepSettings {
    float dt = 1.0f / 30.0f;
    bool prediction = true;
    bool extrapolation = true;
    // A level is being played: a game-over flag opens the death dialog.
    bool levelPlaying = true;
    // Null applies a pair as its first snapshot.
    FInterpolateSnapshots interpolate = nullptr;
};

struct SClientStepReport {
    // The snapshot Part A put the local player at, and how many inputs it replayed.
    bool predicted = false;
    std::uint16_t serverStateTick = 0;
    std::int32_t replayedInputs = 0;
    bool replayRan = false;
    // The snapshots applied on their own, and whether a pair was applied.
    std::int32_t singlesApplied = 0;
    bool pairApplied = false;
    std::uint16_t pairFrom = 0;
    std::uint16_t pairTo = 0;
    std::uint32_t latencyMs = 0;
};

constexpr std::uint32_t kReplayStepMs = 33;
constexpr std::uint32_t kReplayBudgetMs = 400;
constexpr std::uint32_t kInterpolationDelayMs = 99;
constexpr std::uint32_t kMaxLatencyMs = 200;

// min(RTT / 2 + 99, 200) with extrapolation, else 0.
std::uint32_t ExtrapolationLatency(std::uint32_t roundTripMs, bool extrapolation);

// One client step's prediction (when on) and snapshot timing. Nothing runs
// while the world's level loads or before the first snapshot.
SClientStepReport RunClientPredictionStep(CClientWorld& world, SClientPredictionRings& rings,
                                          const SClientStepSettings& settings);
// The prediction alone: false when it was skipped (no complete newest snapshot).
bool RunPrediction(CClientWorld& world, SClientPredictionRings& rings, float dt, SClientStepReport* report = nullptr);
void RunSnapshotTiming(CClientWorld& world, SClientPredictionRings& rings, const SClientStepSettings& settings,
                       SClientStepReport* report = nullptr);
// The pair (from, to) applied at a time (as from's own sequence counts it)
// with a latency; false when either is not complete.
bool ApplySnapshotPair(CClientWorld& world, SClientPredictionRings& rings, const CSnapshot& from,
                       const CSnapshot& to, std::uint32_t timeMs, std::uint32_t latencyMs,
                       const SClientStepSettings& settings);
