/*
 * Feeds the client's prediction from two sides. TakeSnapshot decodes server states, copies them
 * into the prediction rings and moves the input acknowledgement on; Sample and QueueInput add the
 * player's records, which WriteInputMessage resends until they are acknowledged. Run then steps
 * the world on those rings. Unacknowledged inputs are the 16-bit span from firstUnacked to
 * rings.inputHead, which QueueInput holds within the ring's slots.
 */
#include "net/ClientPredictor.h"

#include "game/session/NetSwitches.h"
#include "game/world/ClientWorld.h"

namespace {

// Ticks and sequences wrap at 16 bits.
bool IsOlder(std::uint16_t value, std::uint16_t than) { return static_cast<std::int16_t>(value - than) < 0; }

} // namespace

bool CClientPredictor::TakeSnapshot(const std::uint8_t* payload, std::size_t size, CClientWorld* world)
{
    std::uint16_t tick = 0;
    const ESnapshotDecodeResult result = DecodeSnapshot(payload, size, decodeRing, &tick);
    if (result == ESnapshotDecodeResult::Rejected || result == ESnapshotDecodeResult::Unreadable)
        return false;
    // A late snapshot is no error, but it must not touch acknowledgements, rings or clock.
    if (result == ESnapshotDecodeResult::Stale)
        return true;
    const CSnapshot& decoded = decodeRing.GetSlot(tick);
    if (decoded.IsComplete()) {
        // The comparison survives the wrap: 65535 against 2 differs by -3 as a signed value, so
        // tick 2 is newer. When the remembered tick has lost its slot, whichever complete one
        // comes next is taken.
        if (!GetNewestCompleteSnapshot() || IsOlder(newestCompleteTick, tick)) {
            hasNewestComplete = true;
            newestCompleteTick = tick;
        }
        TakeInputAck(decoded);
        if (world)
            world->ApplyWorldHeader(decoded.GetWorldHeader());
    }
    // Asked before StoreSnapshot, which may move rings.newestTick. A snapshot arriving out of
    // order is stored too, but does not drive the clock.
    const bool newest = rings.empty || IsOlder(rings.newestTick, tick);
    const std::uint32_t time = StoreSnapshot(rings, decoded);
    if (newest)
        serverClock.OnNewestSnapshot(time);
    return true;
}

const CSnapshot* CClientPredictor::GetNewestCompleteSnapshot() const
{
    // Gone when a later tick took its slot without completing.
    return hasNewestComplete ? decodeRing.FindComplete(newestCompleteTick) : nullptr;
}

void CClientPredictor::Sample(const SControlsState& controls, const SKeyBindings& bindings)
{
    currentInput = sampler.Sample(controls, bindings);
}

void CClientPredictor::QueueInput(bool channelsReset)
{
    // The reset comes before the store, so the current record becomes the first of the new input
    // ring instead of being wiped with the old ones.
    if (channelsReset) {
        ClearDecoded();
        ResetInputs();
    }
    // Sixteen records at most travel: the oldest gives way.
    if (GetUnackedInputCount() >= SClientPredictionRings::kSlots)
        ++firstUnacked;
    StoreInput(rings, currentInput);
}

void CClientPredictor::TakeInputAck(const CSnapshot& snapshot)
{
    // An ack of another epoch speaks of records this ring no longer has.
    if (snapshot.GetInputEpoch() != rings.inputEpoch)
        return;
    const auto next = static_cast<std::uint16_t>(snapshot.GetAckInput() + 1);
    // Unsigned distance rejects old acks. With firstUnacked 10 and four records waiting, ack 11
    // gives next 12 and passed 2, so two records leave; a repeated ack 9 gives 0, and ack 8 gives
    // 65535, past the count, so both are ignored.
    const auto passed = static_cast<std::uint16_t>(next - firstUnacked);
    if (passed > 0 && passed <= GetUnackedInputCount())
        firstUnacked = next;
}

std::size_t CClientPredictor::WriteInputMessage(std::uint8_t* out, std::size_t capacity) const
{
    const int count = GetUnackedInputCount();
    if (count <= 0)
        return 0;
    SClientInputMessage message;
    message.epoch = rings.inputEpoch;
    const CSnapshot* newest = GetNewestCompleteSnapshot();
    message.ackedSnapshot = newest ? newest->GetTick() : kNoSnapshotAck;
    message.firstSequence = firstUnacked;
    message.count = static_cast<std::uint8_t>(count);
    // Each sequence is cut back to 16 bits before the modulo, so a run that starts at 65535 goes
    // on with 0.
    for (int i = 0; i < count; ++i)
        message.records[static_cast<std::size_t>(i)] =
            rings.inputs[static_cast<std::uint16_t>(firstUnacked + i) % SClientPredictionRings::kSlots];
    return WriteClientInput(message, out, capacity);
}

const SClientStepReport& CClientPredictor::Run(CClientWorld& world, std::uint32_t roundTripMs, float dt,
                                               bool levelPlaying)
{
    // The step reads its timing from the rings, so both values are set before it runs.
    rings.roundTripMs = roundTripMs;
    rings.serverTimeMs = serverClock.Step();
    SClientStepSettings settings;
    settings.dt = dt;
    settings.prediction = IsClientPredictionEnabled();
    settings.extrapolation = IsClientExtrapolationEnabled();
    settings.levelPlaying = levelPlaying;
    settings.interpolate = InterpolateSnapshots;
    lastStepReport = RunClientPredictionStep(world, rings, settings);
    return lastStepReport;
}

const CSnapshot* CClientPredictor::FindApplied(const SClientStepReport& report) const
{
    if (!report.pairApplied && report.singlesApplied == 0)
        return nullptr;
    // The newest state applied in that step.
    const std::uint16_t tick = report.pairApplied ? report.pairFrom : rings.lastAppliedTick;
    const CSnapshot& applied = rings.snapshots[tick % SClientPredictionRings::kSlots];
    // The slot may since hold another tick, so the tick is compared before the snapshot is handed
    // out.
    return applied.GetTick() == tick && applied.IsComplete() ? &applied : nullptr;
}

void CClientPredictor::ClearDecoded()
{
    decodeRing.Clear();
    hasNewestComplete = false;
}

void CClientPredictor::Clear()
{
    ClearDecoded();
    ::ResetSnapshots(rings);
    ResetInputs();
}

void CClientPredictor::ResetInputs()
{
    ::ResetInputs(rings);
    // Starting at the head leaves no record unacknowledged; an old value would count slots the
    // reset has dropped.
    firstUnacked = rings.inputHead;
    serverClock.Reset();
}
