/*
 * Holds outgoing packets back to imitate a slow, lossy link. Submit tests each packet for loss,
 * then for queue room, then charges it to the upload bucket and adds the delay, and stores its own
 * copy of the bytes with a release time. PeekDue shows the front packet once that time has come,
 * and Pop removes it. Release times never fall along the queue, so looking at the front alone is
 * enough.
 */
#include "net/NetSimulation.h"

#include "net/Packet.h"

#include <algorithm>
#include <cmath>

namespace {
// A full datagram may always leave in one burst.
constexpr double kBucketBytes = static_cast<double>(kMaxDatagramBytes);
constexpr double kNsPerSecond = 1e9;

float Clamped(float value, float low, float high)
{
    // NaN compares false with both bounds, so std::clamp would hand it back unchanged. Positive
    // infinity skips this branch and is clamped to high.
    if (!std::isfinite(value) && !(value > high))
        return low;
    return std::clamp(value, low, high);
}
} // namespace

void CNetSimulator::Configure(const SNetworkSimulation& settings)
{
    const float ping = Clamped(settings.pingSeconds, 0.0f, kMaxPingSeconds);
    const float loss = Clamped(settings.packetLossRate, 0.0f, 1.0f);
    // A ping of 0.5 s gives 250,000,000 ns one way.
    delayNs = static_cast<std::int64_t>(std::llround(double(ping) * 0.5 * kNsPerSecond));
    // No more jitter than the delay it varies.
    const float jitter = Clamped(settings.jitterSeconds, 0.0f, ping * 0.5f);
    jitterNs = static_cast<std::int64_t>(std::llround(double(jitter) * kNsPerSecond));
    // A loss of 0.25 gives 8192, a quarter of the generator's 32768 values. A loss of 1 gives
    // 32768, above every draw, so nothing gets through.
    lossThreshold = static_cast<std::uint32_t>(std::lround(double(loss) * 32768.0));
    uploadRate = settings.uploadRate;
    // The next Submit starts with a full bucket under the new rate; packets already queued keep
    // their release times.
    bucketStarted = false;
}

CNetSimulator::EOutcome CNetSimulator::Submit(std::int64_t nowNs, const SNetAddress& to, const std::uint8_t* data,
                                              std::size_t size)
{
    if (lossThreshold > 0 && random.Next() < lossThreshold)
        return EOutcome::Lost;
    // Tested before the bucket, so a refused packet spends no tokens. queuedBytes never exceeds
    // the limit, which keeps the subtraction from wrapping.
    if (queue.size() >= kMaxQueuedPackets || size > kMaxQueuedBytes - queuedBytes)
        return EOutcome::QueueFull;

    std::int64_t departNs = nowNs;
    if (uploadRate > 0) {
        if (!bucketStarted) {
            tokens = kBucketBytes;
            tokensAtNs = nowNs;
            bucketStarted = true;
        }
        // Packets leave in order: this one no earlier than the bucket's last word.
        departNs = std::max(nowNs, tokensAtNs);
        tokens = std::min(kBucketBytes, tokens + double(departNs - tokensAtNs) * uploadRate / kNsPerSecond);
        tokensAtNs = departNs;
        if (tokens < double(size)) {
            // At 1000 bytes per second with an empty bucket, a 500-byte packet waits 500 ms. The
            // bucket's clock moves to that departure, so the next packet queues up behind it.
            const double waitNs = (double(size) - tokens) * kNsPerSecond / uploadRate;
            departNs += static_cast<std::int64_t>(std::ceil(waitNs));
            tokensAtNs = departNs;
            tokens = double(size);
        }
        tokens -= double(size);
    }

    SDelayedPacket packet;
    std::int64_t thisDelayNs = delayNs;
    // A draw of 0 takes the whole jitter off the delay, 1000 changes nothing and 2000 adds it all.
    if (jitterNs > 0)
        thisDelayNs += static_cast<std::int64_t>(random.RangeInt(0, 2000)) * jitterNs / 1000 - jitterNs;
    packet.releaseNs = std::max(departNs + thisDelayNs, lastReleaseNs);
    packet.to = to;
    packet.data.assign(data, data + size);
    lastReleaseNs = packet.releaseNs;
    queuedBytes += size;
    queue.push_back(std::move(packet));
    return EOutcome::Queued;
}

const SDelayedPacket* CNetSimulator::PeekDue(std::int64_t nowNs) const
{
    if (queue.empty() || queue.front().releaseNs > nowNs)
        return nullptr;
    // The pointer leads into the queue and is good until Pop or Clear.
    return &queue.front();
}

void CNetSimulator::Pop()
{
    if (queue.empty())
        return;
    // Must come before pop_front, which destroys the packet.
    queuedBytes -= queue.front().data.size();
    queue.pop_front();
}

void CNetSimulator::Clear()
{
    queue.clear();
    queuedBytes = 0;
    lastReleaseNs = 0;
    bucketStarted = false;
}
