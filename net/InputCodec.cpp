#include "net/InputCodec.h"

#include "core/BitStream.h"

#include <algorithm>

namespace {

int Distance(std::uint16_t sequence, std::uint16_t from) { return static_cast<std::int16_t>(sequence - from); }

} // namespace

std::size_t WriteClientInput(const SClientInputMessage& message, std::uint8_t* out, std::size_t capacity)
{
    if (message.count > SClientInputMessage::kMaxRecords || !out)
        return 0;
    CBitWriter w(out, capacity);
    w.WriteBits(message.epoch, 16);
    w.WriteBits(message.ackedSnapshot, 16);
    w.WriteBits(message.firstSequence, 16);
    w.WriteBits(message.count, 8);
    std::uint8_t previous[SPlayerInput::kSize] = {};
    for (int i = 0; i < message.count; ++i) {
        std::uint8_t bytes[SPlayerInput::kSize];
        message.records[static_cast<std::size_t>(i)].Write(bytes);
        std::uint32_t mask = 0x0FFFu; // the first goes in full
        if (i > 0) {
            mask = 0;
            for (std::size_t b = 0; b < SPlayerInput::kSize; ++b)
                mask |= bytes[b] != previous[b] ? 1u << b : 0u;
            w.WriteBits(mask, 12);
        }
        for (std::size_t b = 0; b < SPlayerInput::kSize; ++b) {
            if (mask & (1u << b))
                w.WriteBits(bytes[b], 8);
        }
        std::copy(bytes, bytes + SPlayerInput::kSize, previous);
    }
    return w.HasOverflowed() ? 0 : w.GetBytesWritten();
}

bool ReadClientInput(const std::uint8_t* data, std::size_t size, SClientInputMessage& message)
{
    CBitReader r(data, size);
    SClientInputMessage read;
    read.epoch = static_cast<std::uint16_t>(r.ReadBits(16));
    read.ackedSnapshot = static_cast<std::uint16_t>(r.ReadBits(16));
    read.firstSequence = static_cast<std::uint16_t>(r.ReadBits(16));
    const std::uint32_t count = r.ReadBits(8);
    if (r.HasError() || count > SClientInputMessage::kMaxRecords)
        return false;
    read.count = static_cast<std::uint8_t>(count);
    std::uint8_t bytes[SPlayerInput::kSize] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t mask = i == 0 ? 0x0FFFu : r.ReadBits(12);
        for (std::size_t b = 0; b < SPlayerInput::kSize; ++b) {
            if (mask & (1u << b))
                bytes[b] = static_cast<std::uint8_t>(r.ReadBits(8));
        }
        if (r.HasError() || !read.records[i].Read(bytes, sizeof bytes))
            return false;
    }
    // Only the padding of the last byte may follow.
    if (r.HasError() || r.GetBitsLeft() >= 8)
        return false;
    message = read;
    return true;
}

void CServerInputRing::Reset()
{
    entries = {};
    hasNext = false;
    next = 0;
    hasReceived = false;
    newestReceived = 0;
    hasApplied = false;
    lastApplied = 0;
    last = SPlayerInput();
    inputLag = 0;
    guessedTicks = 0;
}

bool CServerInputRing::Receive(const SClientInputMessage& message, bool lagCompensation, SArrival& applyNow)
{
    applyNow.count = 0;
    if (message.count > SClientInputMessage::kMaxRecords) {
        ++droppedMessages;
        return false;
    }
    if (!hasEpoch || Distance(message.epoch, epoch) > 0) {
        // The client reset its ring; a late message of an older epoch must not undo that.
        Reset();
        epoch = message.epoch;
        hasEpoch = true;
    } else if (message.epoch != epoch) {
        ++droppedMessages;
        return false;
    }
    if (message.count == 0)
        return true;
    if (!hasNext) {
        next = message.firstSequence;
        hasNext = true;
    }
    const auto newest = static_cast<std::uint16_t>(message.firstSequence + message.count - 1);
    // A client that steps slower than the server (its frame time is capped on
    // a slow machine) falls further behind the ticks run on repeats with every
    // message, until its records all come too late to count and its player
    // never moves again. Records newer than any before start the count again
    // from the first of them the ring has not had.
    if (lagCompensation && hasReceived && Distance(newest, newestReceived) > 0 &&
        Distance(newest, next) < -kMaxRewind) {
        next = Distance(message.firstSequence, newestReceived) > 0 ? message.firstSequence
                                                                  : static_cast<std::uint16_t>(newestReceived + 1);
        ++resyncs;
    }
    // Records older than the ring in a message that also holds newer ones are
    // passed over below; only a message with nothing the ring can hold is
    // dropped.
    if (Distance(newest, next) < -kSize || Distance(newest, next) > kSize) {
        ++droppedMessages;
        return false;
    }

    if (!hasReceived || Distance(newest, newestReceived) > 0) {
        newestReceived = newest;
        hasReceived = true;
    }

    if (!lagCompensation) {
        for (int i = 0; i < message.count; ++i) {
            const auto sequence = static_cast<std::uint16_t>(message.firstSequence + i);
            if (Distance(sequence, next) < 0)
                continue; // handed over before
            const SPlayerInput& input = message.records[static_cast<std::size_t>(i)];
            applyNow.records[static_cast<std::size_t>(applyNow.count++)] = input;
            At(sequence) = {true, false, sequence, input};
            last = input;
            lastApplied = sequence;
            hasApplied = true;
            next = static_cast<std::uint16_t>(sequence + 1);
        }
        return true;
    }

    // At most kMaxAhead wait: the oldest give way, so a burst cannot keep the
    // player behind the client for good.
    const int ahead = Distance(newest, next) + 1;
    if (ahead > kMaxAhead) {
        droppedRecords += static_cast<std::uint32_t>(ahead - kMaxAhead);
        next = static_cast<std::uint16_t>(newest - (kMaxAhead - 1));
    }
    for (int i = 0; i < message.count; ++i) {
        const auto sequence = static_cast<std::uint16_t>(message.firstSequence + i);
        const SPlayerInput& input = message.records[static_cast<std::size_t>(i)];
        const int distance = Distance(sequence, next);
        SEntry& entry = At(sequence);
        if (distance >= 0) {
            entry = {true, false, sequence, input};
        } else if (entry.valid && entry.sequence == sequence && entry.guessed) {
            // The true record of a tick that ran on a repeat: the server rewinds to it.
            entry.input = input;
            entry.guessed = false;
            inputLag = std::max(inputLag, -distance);
        }
    }
    return true;
}

SPlayerInput CServerInputRing::NextTick()
{
    if (!hasNext)
        return last;
    SEntry& entry = At(next);
    if (entry.valid && entry.sequence == next && !entry.guessed) {
        last = entry.input;
    } else {
        entry = {true, true, next, last};
        ++guessedTicks;
    }
    lastApplied = next;
    hasApplied = true;
    next = static_cast<std::uint16_t>(next + 1);
    return last;
}

bool CServerInputRing::GetReplayInput(int ticksBack, SPlayerInput& out) const
{
    if (!hasApplied || ticksBack < 1 || ticksBack >= kSize)
        return false;
    const auto sequence = static_cast<std::uint16_t>(next - ticksBack);
    const SEntry& entry = At(sequence);
    if (!entry.valid || entry.sequence != sequence)
        return false;
    out = entry.input;
    return true;
}

void CServerInputRing::OnReplayed()
{
    inputLag = 0;
    guessedTicks = 0;
    // The next guess repeats the newest tick as the replay ran it, which may
    // be a late true record rather than the repeat it replaced.
    const auto newest = static_cast<std::uint16_t>(next - 1);
    const SEntry& entry = At(newest);
    if (hasApplied && entry.valid && entry.sequence == newest)
        last = entry.input;
}
