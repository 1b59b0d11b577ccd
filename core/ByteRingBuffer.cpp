#include "core/ByteRingBuffer.h"

#include "core/StringUtils.h"

#include <cstring>
#include <new>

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
    return Queued(readPosition.load(std::memory_order_acquire), writePosition.load(std::memory_order_acquire));
}

void CByteRingBuffer::CopyIn(std::uint32_t position, const void* source, std::uint32_t length)
{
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
    // Acquire: the reader's copies out of the bytes we are about to reuse are done.
    const std::uint32_t freeBytes = capacity - Queued(readPosition.load(std::memory_order_acquire), write);
    // 64-bit: a length near 4 GiB must not wrap into "fits".
    const std::uint64_t recordBytes = std::uint64_t(length) + kHeaderBytes;
    if (recordBytes >= freeBytes)
        return false;
    std::uint8_t header[kHeaderBytes];
    WriteLittleEndian32(header, tag);
    WriteLittleEndian32(header + 4, length);
    CopyIn(write, header, kHeaderBytes);
    if (length != 0)
        CopyIn(static_cast<std::uint32_t>((std::uint64_t(write) + kHeaderBytes) % capacity), data, length);
    writePosition.store(static_cast<std::uint32_t>((write + recordBytes) % capacity), std::memory_order_release);
    return true;
}

// Copies count bytes from the read position out and consumes them, when at least
// need bytes are queued; the queued count is reported either way.
bool CByteRingBuffer::TakeBytes(void* destination, std::uint32_t count, std::uint32_t need, std::uint32_t& queued)
{
    queued = 0;
    if (!storage)
        return false;
    const std::uint32_t read = readPosition.load(std::memory_order_relaxed);
    // Acquire: the whole record the writer published is in the storage.
    queued = Queued(read, writePosition.load(std::memory_order_acquire));
    if (queued < need)
        return false;
    if (count != 0)
        CopyOut(read, destination, count);
    readPosition.store(static_cast<std::uint32_t>((std::uint64_t(read) + count) % capacity), std::memory_order_release);
    return true;
}

bool CByteRingBuffer::ReadHeader(std::uint32_t& tag, std::uint32_t& length)
{
    std::uint8_t header[kHeaderBytes];
    std::uint32_t queued = 0;
    if (!TakeBytes(header, kHeaderBytes, kHeaderBytes, queued))
        return false;
    tag = ReadLittleEndian32(header);
    length = ReadLittleEndian32(header + 4);
    return queued - kHeaderBytes >= length;
}

bool CByteRingBuffer::ReadData(void* destination, std::uint32_t length)
{
    std::uint32_t queued = 0;
    return TakeBytes(destination, length, length, queued);
}
