/*
 * Turns stored server snapshots and local inputs into the world's state for one client step.
 * StoreSnapshot and StoreInput fill rings indexed by wrapping 16-bit counters;
 * RunClientPredictionStep then runs prediction first and snapshot timing second. Prediction
 * applies a server state and replays the inputs it does not yet acknowledge, while timing applies
 * the snapshots that have become due, blending the last of them towards a later one. Both share
 * the rings, where lastAppliedTick records how far the timing has come.
 */
#include "game/world/ClientPrediction.h"

#include "game/world/ClientWorld.h"

#include <algorithm>

namespace {

// Replayed inputs use this fixed step in seconds, whatever the frame's dt. The replay budget
// counts the steps in kReplayStepMs, so the two belong together.
constexpr float kReplayStep = 1.0f / 30.0f;

int SlotOf(std::uint16_t tick)
{
    // With 16 slots tick 35 lands in slot 3. As 65536 is a multiple of 16, the wrap from 65535 to
    // 0 moves from slot 15 to slot 0 without a jump.
    return tick % SClientPredictionRings::kSlots;
}

// The slot holds the snapshot of this tick.
const CSnapshot* Held(const SClientPredictionRings& rings, std::uint16_t tick)
{
    const CSnapshot& snapshot = rings.snapshots[SlotOf(tick)];
    // Ticks 19 and 35 share a slot, so the stored tick has to be compared before the content is
    // used.
    return snapshot.GetTick() == tick ? &snapshot : nullptr;
}

const CSnapshot* HeldComplete(const SClientPredictionRings& rings, std::uint16_t tick)
{
    const CSnapshot* snapshot = Held(rings, tick);
    return snapshot && snapshot->IsComplete() ? snapshot : nullptr;
}

std::uint32_t TimeOf(const SClientPredictionRings& rings, std::uint16_t tick)
{
    return rings.snapshotTimes[SlotOf(tick)];
}

// The tick counted on from the newest one (the first after a reset counts as itself).
std::int64_t TickCountOf(const SClientPredictionRings& rings, std::uint16_t tick)
{
    if (rings.empty)
        return tick;
    // The cast to 16 signed bits makes the distance survive the wrap: from newest 65534, tick 2
    // counts as 4 ahead and tick 65530 as 4 behind.
    return rings.newestTickCount + static_cast<std::int16_t>(tick - rings.newestTick);
}

} // namespace

void StoreSnapshot(SClientPredictionRings& rings, const CSnapshot& snapshot, std::uint32_t serverTimeMs)
{
    const std::uint16_t tick = snapshot.GetTick();
    rings.snapshots[SlotOf(tick)] = snapshot;
    rings.snapshotTimes[SlotOf(tick)] = serverTimeMs;
    // The forward distance decides the order: 1 to 0x7FFF is newer, 0 is a repeat, and the rest is
    // a late arrival, which fills its slot without moving the newest tick.
    const auto ahead = static_cast<std::uint16_t>(tick - rings.newestTick);
    if (rings.empty) {
        rings.newestTickCount = tick;
        rings.newestTick = tick;
        rings.lastAppliedTick = tick;
        rings.empty = false;
    } else if (ahead != 0 && ahead < 0x8000) {
        // Has to come before newestTick changes, because TickCountOf measures from the old one.
        rings.newestTickCount = TickCountOf(rings, tick);
        rings.newestTick = tick;
    }
}

// Derives the server time from the unwrapped tick count, so the time keeps growing when the 16-bit
// tick starts again at 0.
std::uint32_t StoreSnapshot(SClientPredictionRings& rings, const CSnapshot& snapshot)
{
    const std::uint32_t time = CSnapshot::TickCountToMilliseconds(TickCountOf(rings, snapshot.GetTick()));
    StoreSnapshot(rings, snapshot, time);
    return time;
}

void StoreInput(SClientPredictionRings& rings, const SPlayerInput& input)
{
    // inputHead is the number the next input will get, so the newest stored one is inputHead - 1,
    // and a full ring overwrites its oldest.
    rings.inputs[SlotOf(rings.inputHead)] = input;
    ++rings.inputHead;
}

void ResetInputs(SClientPredictionRings& rings)
{
    // The new epoch stops RunPrediction from replaying until a snapshot carries it too. The head
    // is not reset and goes on counting.
    ++rings.inputEpoch;
    for (SPlayerInput& input : rings.inputs)
        input = SPlayerInput();
}

void ResetSnapshots(SClientPredictionRings& rings)
{
    for (int slot = 0; slot < SClientPredictionRings::kSlots; ++slot) {
        rings.snapshots[slot].Reset(0, 0, 0, 0);
        rings.snapshotTimes[slot] = 0;
    }
    rings.newestTick = 0;
    rings.newestTickCount = 0;
    rings.lastAppliedTick = 0;
    rings.empty = true;
    // With the instance unknown, the next applied pair adopts its own without resetting the
    // entities.
    rings.worldInstanceKnown = false;
}

std::uint32_t ExtrapolationLatency(std::uint32_t roundTripMs, bool extrapolation)
{
    if (!extrapolation)
        return 0;
    // Half the round trip stands for the one-way delay: 80 ms gives 40 plus the interpolation
    // delay, up to the cap.
    return std::min(roundTripMs / 2 + kInterpolationDelayMs, kMaxLatencyMs);
}

// Returns false, with the world untouched, when there is no complete newest snapshot. Otherwise
// the local prediction is updated even if no input was replayed.
bool RunPrediction(CClientWorld& world, SClientPredictionRings& rings, float dt, SClientStepReport* report)
{
    if (rings.empty)
        return false;
    // A newest snapshot that is not complete has no state to start from.
    const CSnapshot* newest = HeldComplete(rings, rings.newestTick);
    if (!newest)
        return false;
    const std::uint16_t ack = newest->GetAckInput();
    const std::uint16_t epoch = newest->GetInputEpoch();
    // The oldest of the unbroken run of complete snapshots acknowledging ack;
    // a run filling the whole ring ends at its oldest.
    std::uint16_t start = rings.newestTick;
    // With ticks 50 and 49 acknowledging input 7 and tick 48 input 6, start ends at 49. A missing
    // or incomplete tick ends the run as well.
    for (int step = 1; step < SClientPredictionRings::kSlots; ++step) {
        const auto previous = static_cast<std::uint16_t>(start - 1);
        const CSnapshot* snapshot = HeldComplete(rings, previous);
        if (!snapshot || snapshot->GetAckInput() != ack)
            break;
        start = previous;
    }
    const CSnapshot& serverState = *Held(rings, start);
    world.ApplyServerState(serverState);
    if (report) {
        report->predicted = true;
        report->serverStateTick = start;
    }
    // Inputs numbered in another epoch cannot be matched to this acknowledgement, so the server
    // state stands without a replay.
    if (epoch == rings.inputEpoch) {
        world.BeginPredictionReplay();
        if (report)
            report->replayRan = true;
        // An acknowledgement ahead of the head, or further behind it than the
        // ring holds, would replay stale slots.
        const auto pending = static_cast<std::uint16_t>(rings.inputHead - ack - 1);
        // Head 20 and ack 17 give 2 pending inputs, 18 and 19. An ack of 20 gives -1, which wraps
        // to 65535 and is refused.
        if (pending < SClientPredictionRings::kSlots) {
            std::uint32_t total = 0;
            // The budget is tested before a step, so the total may pass it by one step; inputs
            // beyond that are left out. Comparing with != lets j wrap.
            for (auto j = static_cast<std::uint16_t>(ack + 1); j != rings.inputHead && total <= kReplayBudgetMs;
                 ++j) {
                world.ReplayInputStep(kReplayStep, rings.inputs[SlotOf(j)]);
                total += kReplayStepMs;
                if (report)
                    ++report->replayedInputs;
            }
        }
        world.EndPredictionReplay();
    }
    world.UpdateLocalPrediction(dt);
    return true;
}

// Passing the same object as from and to applies a single snapshot without blending, as
// RunSnapshotTiming does for those it catches up on. An incomplete one is refused before anything
// changes.
bool ApplySnapshotPair(CClientWorld& world, SClientPredictionRings& rings, const CSnapshot& from,
                       const CSnapshot& to, std::uint32_t timeMs, std::uint32_t latencyMs,
                       const SClientStepSettings& settings)
{
    if (!from.IsComplete() || !to.IsComplete())
        return false;
    if (!rings.worldInstanceKnown || from.GetWorldInstance() != rings.worldInstance) {
        // The first instance seen is only recorded; a reset follows only a change from a known
        // one.
        if (rings.worldInstanceKnown)
            world.ResetEntities(true, true);
        rings.worldInstance = from.GetWorldInstance();
        rings.worldInstanceKnown = true;
    }
    CSnapshot between;
    // Snapshots of two world instances are not blended, since their entities do not belong
    // together.
    const bool interpolate =
        settings.interpolate && &from != &to && from.GetWorldInstance() == to.GetWorldInstance();
    if (interpolate)
        settings.interpolate(from, to, timeMs, between);
    const CSnapshot& state = interpolate ? between : from;
    const std::uint32_t flags = state.GetWorldHeader().flags;
    world.SetPauseFlags((flags & SSnapshotHeader::kFlagHostPause) != 0, (flags & SSnapshotHeader::kFlagPause) != 0);
    world.SetSlowMotion((flags & SSnapshotHeader::kFlagSlowMotion) != 0);
    if (settings.levelPlaying && (flags & SSnapshotHeader::kFlagGameOver) != 0)
        world.SetDialogState(1);
    // Removals come from the real snapshot, not the blend, and precede its world state. The same
    // from can return on later steps; the entity manager ignores ids it no longer maps.
    world.RemoveEntities(from.GetLeftEntities(), false, true);
    world.RemoveEntities(from.GetDestroyedEntities(), false, false);
    world.RemoveEntities(from.GetKilledEntities(), true, false);
    // With prediction on, RunPrediction applies the server state, so it is applied here only when
    // prediction is off.
    if (!settings.prediction)
        world.ApplyServerState(state);
    world.ApplyWorldState(state, latencyMs);
    return true;
}

void RunSnapshotTiming(CClientWorld& world, SClientPredictionRings& rings, const SClientStepSettings& settings,
                       SClientStepReport* report)
{
    if (rings.empty)
        return;
    const std::uint32_t renderTime = rings.serverTimeMs - kInterpolationDelayMs;
    // The slots hold the last 16 ticks at most: an older last applied one is gone.
    if (static_cast<std::uint16_t>(rings.newestTick - rings.lastAppliedTick) >= SClientPredictionRings::kSlots)
        rings.lastAppliedTick = static_cast<std::uint16_t>(rings.newestTick - (SClientPredictionRings::kSlots - 1));
    // After the clamp the span is at most 15: newest 100 with last 70 continues from 85.
    const std::uint16_t last = rings.lastAppliedTick;
    const auto span = static_cast<std::uint16_t>(rings.newestTick - last);
    std::uint16_t due = last;
    // Finds the latest complete snapshot not after the render time. Gaps are skipped, and the
    // first held one that is later ends the search. If none qualifies, due stays at last.
    for (std::uint16_t offset = 0; offset <= span; ++offset) {
        const auto tick = static_cast<std::uint16_t>(last + offset);
        const CSnapshot* snapshot = Held(rings, tick);
        if (!snapshot)
            continue;
        if (!IsTimeNotAfter(TimeOf(rings, tick), renderTime))
            break;
        if (snapshot->IsComplete())
            due = tick;
    }
    // Every complete snapshot between the last applied and the due one on its
    // own, so that none of their removals and events is skipped.
    const auto dueOffset = static_cast<std::uint16_t>(due - last);
    for (std::uint16_t offset = 1; offset < dueOffset; ++offset) {
        const auto tick = static_cast<std::uint16_t>(last + offset);
        const CSnapshot* snapshot = HeldComplete(rings, tick);
        if (!snapshot)
            continue;
        rings.lastAppliedTick = tick;
        // Catch-up snapshots are applied with zero latency; only the due pair below gets the real
        // one.
        ApplySnapshotPair(world, rings, *snapshot, *snapshot, TimeOf(rings, tick), 0, settings);
        if (report)
            ++report->singlesApplied;
    }
    const std::uint32_t latency = ExtrapolationLatency(rings.roundTripMs, settings.extrapolation);
    if (report)
        report->latencyMs = latency;
    const CSnapshot* from = HeldComplete(rings, due);
    // The time is tested again because due may still be the starting tick, which can lie after the
    // render time.
    if (from && IsTimeNotAfter(TimeOf(rings, due), renderTime)) {
        // Takes the first complete snapshot after due as the target. If there is none, nothing is
        // applied and due waits for a later step.
        for (auto tick = static_cast<std::uint16_t>(due + 1);
             static_cast<std::uint16_t>(tick - due) <= static_cast<std::uint16_t>(rings.newestTick - due); ++tick) {
            const CSnapshot* to = HeldComplete(rings, tick);
            if (!to)
                continue;
            // Records due and not the target, so following steps can blend the same pair again at
            // a later render time.
            rings.lastAppliedTick = due;
            // The render time as from's own time counts it, which wraps with its tick.
            const std::uint32_t pairTime = from->GetSequence() + (renderTime - TimeOf(rings, due));
            ApplySnapshotPair(world, rings, *from, *to, pairTime, latency, settings);
            if (report) {
                report->pairApplied = true;
                report->pairFrom = due;
                report->pairTo = tick;
            }
            break;
        }
    }
    // Runs even when no pair was applied, so entities keep moving while snapshots are missing.
    if (settings.extrapolation)
        world.ExtrapolateEntities(settings.dt, latency);
    else
        world.SnapEntities();
}

SClientStepReport RunClientPredictionStep(CClientWorld& world, SClientPredictionRings& rings,
                                          const SClientStepSettings& settings)
{
    SClientStepReport report;
    // The loader thread owns the world's entities and bodies until the level is loaded.
    if (world.IsLevelLoading() || rings.empty)
        return report;
    if (settings.prediction)
        RunPrediction(world, rings, settings.dt, &report);
    RunSnapshotTiming(world, rings, settings, &report);
    return report;
}
