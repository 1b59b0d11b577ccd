#pragma once
// The client's rings and the prediction run on them: the snapshots as the
// decoder takes them (it holds the delta bases), the prediction's own rings
// of snapshots and sampled inputs, which of the inputs sent the server has
// not yet acknowledged, and the server clock the render time comes from.

#include "game/session/PlayerInput.h"
#include "game/session/ProfileData.h"
#include "game/world/ClientPrediction.h"
#include "net/ClientServices.h"
#include "net/InputCodec.h"
#include "net/InputSampler.h"
#include "net/ServerClock.h"
#include "net/SnapshotCodec.h"

#include <cstddef>
#include <cstdint>

class CClientWorld;

class CClientPredictor {
public:
    CClientPredictor() { ResetInputs(); }

    // SERVER_SNAPSHOT decoded into the rings; a complete one acknowledges
    // inputs and hands the world its header. False when it is refused or
    // does not read; a stale one is taken and dropped.
    bool TakeSnapshot(const std::uint8_t* payload, std::size_t size, CClientWorld* world);
    // The newest complete snapshot decoded (what the client acknowledges); null while there is none.
    const CSnapshot* GetNewestCompleteSnapshot() const;

    // The step's record from the controls, or one set from outside.
    void Sample(const SControlsState& controls, const SKeyBindings& bindings);
    void SetInput(const SPlayerInput& input) { currentInput = input; }
    bool IsMouseAiming() const { return sampler.IsMouseAiming(); }
    // The current record into the input ring. After the link's channels
    // were reset the server counts from a new epoch: what was decoded and
    // sent is dropped first.
    void QueueInput(bool channelsReset);
    // CLIENT_INPUT with every record not yet acknowledged; 0 when there is none.
    std::size_t WriteInputMessage(std::uint8_t* out, std::size_t capacity) const;

    // One step's prediction and snapshot timing.
    const SClientStepReport& Run(CClientWorld& world, std::uint32_t roundTripMs, float dt, bool levelPlaying);
    // The newest complete state a step's report applied; null when it applied none.
    const CSnapshot* FindApplied(const SClientStepReport& report) const;

    // Nothing decoded, nothing stored, a new input ring.
    void Clear();
    void ResetInputs();

    const CSnapshotRing& GetSnapshotRing() const { return decodeRing; }
    const SClientPredictionRings& GetRings() const { return rings; }
    SClientPredictionRings& GetRings() { return rings; }
    const CServerClock& GetServerClock() const { return serverClock; }
    const SClientStepReport& GetLastStepReport() const { return lastStepReport; }
    // Records sent and not yet acknowledged by a snapshot, and the sequence of the oldest.
    int GetUnackedInputCount() const { return static_cast<std::uint16_t>(rings.inputHead - firstUnacked); }
    std::uint16_t GetFirstUnackedSequence() const { return firstUnacked; }

private:
    void ClearDecoded();
    void TakeInputAck(const CSnapshot& snapshot);

    CSnapshotRing decodeRing;
    bool hasNewestComplete = false;
    std::uint16_t newestCompleteTick = 0;
    SClientPredictionRings rings;
    SClientStepReport lastStepReport;
    std::uint16_t firstUnacked = 0;
    CInputSampler sampler;
    SPlayerInput currentInput;
    CServerClock serverClock;
};
