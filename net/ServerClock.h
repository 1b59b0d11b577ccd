#pragma once
// The client's estimate of the server's time in milliseconds. Snapshots
// arrive with the network's jitter: taking each newest one's time as the
// clock would pass that jitter on to the render time, which then stands
// still in one step and jumps two in the next. The estimate runs one step of
// 1/30 s per client step instead and takes in the newest snapshots' times
// only slowly, at most kMaxAdjustMs a step; an error past kResetErrorMs (a
// stall, a pause, a server time that jumped) sets it to the snapshot's time.

#include <cstdint>

class CServerClock {
public:
    static constexpr double kStepMs = 1000.0 / 30.0;
    static constexpr double kMaxAdjustMs = 2.0;
    static constexpr double kResetErrorMs = 200.0;
    // The share of each arrival's error taken into the pending correction.
    static constexpr double kFollow = 0.1;

    // The next snapshot sets the time; until then the clock runs on.
    void Reset() { synced = false; }
    // A snapshot newer than every one before it arrived with this time
    // (milliseconds modulo 2^32). Until the first step after the time was
    // set, each newer one sets it again.
    void OnNewestSnapshot(std::uint32_t timeMs);
    // One client step: the time moves on by a step and at most
    // kMaxAdjustMs of the pending correction; gives the new time.
    std::uint32_t Step();

    std::uint32_t GetTimeMs() const;
    bool IsSynced() const { return synced; }
    // The correction still to be taken in, in milliseconds.
    double GetPendingMs() const { return pending; }
    // How often an error past kResetErrorMs set the time again.
    std::uint32_t GetResetCount() const { return resets; }

private:
    double clockMs = 0.0; // in [0, 2^32)
    double pending = 0.0;
    bool synced = false;
    bool stepped = false;
    std::uint32_t resets = 0;
};
