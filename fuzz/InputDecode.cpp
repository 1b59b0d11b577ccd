// CLIENT_INPUT bodies into one server input ring. The first byte holds the
// switches: bit 0 lag compensation, bits 1-3 the ticks run after each
// message. Then messages, each a u8 length and its bytes. What the reader
// takes must write back to the same message; the ring keeps its bounds.
#include "net/InputCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Same(const SClientInputMessage& a, const SClientInputMessage& b)
{
    if (a.epoch != b.epoch || a.ackedSnapshot != b.ackedSnapshot || a.firstSequence != b.firstSequence || a.count != b.count)
        return false;
    for (int i = 0; i < a.count; ++i) {
        if (!(a.records[static_cast<std::size_t>(i)] == b.records[static_cast<std::size_t>(i)]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool lagCompensation = (data[0] & 1) != 0;
    const int ticks = (data[0] >> 1) & 7;
    CServerInputRing ring;
    std::size_t at = 1;
    while (at < size) {
        const std::size_t length = data[at++];
        if (length > size - at)
            break;
        SClientInputMessage message;
        if (ReadClientInput(data + at, length, message)) {
            Check(message.count <= SClientInputMessage::kMaxRecords);
            std::uint8_t bytes[SClientInputMessage::kMaxBytes] = {};
            const std::size_t written = WriteClientInput(message, bytes, sizeof bytes);
            Check(written > 0 && written <= length);
            SClientInputMessage again;
            Check(ReadClientInput(bytes, written, again) && Same(again, message));
            CServerInputRing::SArrival now;
            if (ring.Receive(message, lagCompensation, now)) {
                Check(now.count <= message.count);
                Check(lagCompensation ? now.count == 0 : true);
                Check(ring.GetEpoch() == message.epoch);
            }
        }
        at += length;
        for (int tick = 0; tick < ticks && lagCompensation; ++tick)
            ring.NextTick();
        Check(ring.GetInputLag() <= CServerInputRing::kSize);
        SPlayerInput replay;
        for (int back = 0; back <= CServerInputRing::kSize; ++back)
            ring.GetReplayInput(back, replay);
        if (ring.GetInputLag() > 0)
            ring.OnReplayed();
    }
    return 0;
}
