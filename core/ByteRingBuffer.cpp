/*
 * Passes tagged records from one writer to one reader through a circular byte array, without
 * locks. Write copies a header and its data in, then publishes both by moving writePosition; the
 * reader calls ReadHeader, then ReadData for the length it got. Each side keeps the last position
 * it saw of the other and loads the shared one again only when that is not enough. Init, Clear and
 * Free reset both sides' state, so neither side may be at work during them.
 */
#include "core/ByteRingBuffer.h"

#include <cstring>
#include <new>

namespace {

// Little-endian whatever the host; inline, as they run twice per record.
inline void Put32(std::uint8_t* bytes, std::uint32_t value)
{
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
    bytes[2] = static_cast<std::uint8_t>(value >> 16);
    bytes[3] = static_cast<std::uint8_t>(value >> 24);
}

inline std::uint32_t Get32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

} // namespace

CByteRingBuffer::~CByteRingBuffer()
{
    Free();
}

bool CByteRingBuffer::Init(std::uint32_t newCapacity)
{
    Free();
    if (newCapacity == 0)
        return false;
    storage = new (std::nothrow) std::uint8_t[newCapacity];
    capacity = newCapacity;
    ResetPositions();
    if (!storage) {
        // Without both the ring cannot work: leave it empty rather than half-made.
        Free();
        return false;
    }
    return true;
}

void CByteRingBuffer::Free()
{
    delete[] storage;
    storage = nullptr;
    capacity = 0;
    ResetPositions();
}

void CByteRingBuffer::ResetPositions()
{
    readPosition.store(0, std::memory_order_release);
    writePosition.store(0, std::memory_order_release);
    // The remembered positions go back with the real ones; a stale one would give a wrong count of
    // queued bytes.
    writerSeenRead = 0;
    readerSeenWrite = 0;
}

void CByteRingBuffer::Clear()
{
    if (storage)
        ResetPositions();
}

std::uint32_t CByteRingBuffer::GetQueuedBytes()
{
    if (!storage)
        return 0;
    // Headers count too. With the other side at work, the number may be out of date on return.
    return Queued(readPosition.load(std::memory_order_acquire), writePosition.load(std::memory_order_acquire));
}

void CByteRingBuffer::CopyIn(std::uint32_t position, const void* source, std::uint32_t length)
{
    // Splits the copy at the end of the storage: with capacity 100, 12 bytes at position 95 go to
    // 95 to 99, then 0 to 6. The caller has already checked that they fit.
    const std::uint32_t first = length < capacity - position ? length : capacity - position;
    std::memcpy(storage + position, source, first);
    if (length > first)
        std::memcpy(storage, static_cast<const std::uint8_t*>(source) + first, length - first);
}

void CByteRingBuffer::CopyOut(std::uint32_t position, void* destination, std::uint32_t length) const
{
    const std::uint32_t first = length < capacity - position ? length : capacity - position;
    std::memcpy(destination, storage + position, first);
    if (length > first)
        std::memcpy(static_cast<std::uint8_t*>(destination) + first, storage, length - first);
}

bool CByteRingBuffer::Write(std::uint32_t tag, const void* data, std::uint32_t length)
{
    if (!storage || (length != 0 && !data))
        return false;
    const std::uint32_t write = writePosition.load(std::memory_order_relaxed);
    // 64-bit: a length near 4 GiB must not wrap into "fits".
    const std::uint64_t recordBytes = std::uint64_t(length) + kHeaderBytes;
    // Equality is refused too, so one byte stays free and equal positions can only mean empty.
    // With 60 bytes free, a record of 59 fits and one of 60 does not. An old read position can
    // only understate the free space, so it is reloaded before giving up.
    if (recordBytes >= capacity - Queued(writerSeenRead, write)) {
        // Acquire: the reader's copies out of the bytes we are about to reuse are done.
        writerSeenRead = readPosition.load(std::memory_order_acquire);
        if (recordBytes >= capacity - Queued(writerSeenRead, write))
            return false;
    }
    std::uint8_t header[kHeaderBytes];
    Put32(header, tag);
    Put32(header + 4, length);
    CopyIn(write, header, kHeaderBytes);
    if (length != 0)
        CopyIn(Advance(write, kHeaderBytes), data, length);
    // One release store after both copies: a reader that sees the new position also sees the whole
    // record.
    writePosition.store(Advance(write, recordBytes), std::memory_order_release);
    return true;
}

// need is 64-bit because a length plus the header may pass 32 bits.
std::uint32_t CByteRingBuffer::QueuedForReader(std::uint32_t read, std::uint64_t need)
{
    std::uint32_t queued = Queued(read, readerSeenWrite);
    if (queued < need) {
        // Acquire: the whole record the writer published is in the storage.
        readerSeenWrite = writePosition.load(std::memory_order_acquire);
        queued = Queued(read, readerSeenWrite);
    }
    return queued;
}

bool CByteRingBuffer::ReadHeader(std::uint32_t& tag, std::uint32_t& length)
{
    if (!storage)
        return false;
    const std::uint32_t read = readPosition.load(std::memory_order_relaxed);
    std::uint32_t queued = QueuedForReader(read, kHeaderBytes);
    if (queued < kHeaderBytes)
        return false;
    std::uint8_t header[kHeaderBytes];
    CopyOut(read, header, kHeaderBytes);
    tag = Get32(header);
    length = Get32(header + 4);
    if (queued - kHeaderBytes < length)
        queued = QueuedForReader(read, std::uint64_t(length) + kHeaderBytes);
    // The header is consumed even when the result is false, with tag and length already set. On
    // true, the caller must read exactly length bytes before the next ReadHeader, or data bytes
    // would be taken for a header.
    readPosition.store(Advance(read, kHeaderBytes), std::memory_order_release);
    return queued - kHeaderBytes >= length;
}

bool CByteRingBuffer::ReadData(void* destination, std::uint32_t length)
{
    if (!storage)
        return false;
    const std::uint32_t read = readPosition.load(std::memory_order_relaxed);
    // Too few bytes consume nothing, so the call can be repeated.
    if (QueuedForReader(read, length) < length)
        return false;
    if (length != 0)
        CopyOut(read, destination, length);
    // Released after the copy, since the writer may reuse these bytes as soon as it sees the new
    // position.
    readPosition.store(Advance(read, length), std::memory_order_release);
    return true;
}
