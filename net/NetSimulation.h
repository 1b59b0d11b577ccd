#pragma once
// Simulated link conditions on the sending side of a socket: loss drawn from
// the socket's own generator, half the ping of delay per direction through a
// timed queue, and the upload rate as a token bucket. Times are monotonic
// nanoseconds handed in by the caller, so tests run it on a fake clock. A
// test-only jitter varies each delay; packets still leave in order.

#include "core/math/Random.h"
#include "net/NetAddress.h"
#include "net/NetTransport.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct SDelayedPacket {
    std::int64_t releaseNs = 0;
    SNetAddress to;
    std::vector<std::uint8_t> data;
};

class CNetSimulator {
public:
    static constexpr std::size_t kMaxQueuedPackets = 1024;
    static constexpr std::size_t kMaxQueuedBytes = 1024 * 1024;
    // A ping above this is taken as this: a typo in the settings must not
    // hold packets for hours.
    static constexpr float kMaxPingSeconds = 10.0f;

    enum class EOutcome : std::uint8_t { Queued, Lost, QueueFull };

    // Out-of-range settings are clamped (loss to 0..1, ping to 0..10 s; not
    // a number counts as 0).
    void Configure(const SNetworkSimulation& settings);
    void SetSeed(std::uint32_t seed) { random.SetSeed(seed); }
    // Whether any condition is set; an idle simulator is bypassed.
    bool IsActive() const { return delayNs > 0 || jitterNs > 0 || lossThreshold > 0 || uploadRate > 0; }

    EOutcome Submit(std::int64_t nowNs, const SNetAddress& to, const std::uint8_t* data, std::size_t size);
    // The oldest queued packet once due, else null; Pop takes it.
    const SDelayedPacket* PeekDue(std::int64_t nowNs) const;
    void Pop();
    void Clear();
    std::size_t GetQueuedPackets() const { return queue.size(); }
    std::size_t GetQueuedBytes() const { return queuedBytes; }

private:
    CRandom random{1};
    std::int64_t delayNs = 0;
    std::int64_t jitterNs = 0;
    std::uint32_t lossThreshold = 0; // against CRandom's 0..32767
    std::uint32_t uploadRate = 0;    // bytes per second, 0 unlimited
    // The bucket: tokens (bytes) as they stood at tokensAtNs.
    double tokens = 0.0;
    std::int64_t tokensAtNs = 0;
    bool bucketStarted = false;
    std::int64_t lastReleaseNs = 0;
    std::deque<SDelayedPacket> queue;
    std::size_t queuedBytes = 0;
};
