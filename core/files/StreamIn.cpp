/*
 * Typed little-endian reads are built on a stream's own Read, Tell and Size, and a memory stream
 * supplies those over a block the caller keeps alive. The memory stream holds start <= current <=
 * end, and a closed one has all three null, so its size is 0 and typed reads from it fail.
 */
#include "core/files/StreamIn.h"

#include <cstring>

bool IStreamIn::ReadLittleEndian(std::uint32_t count, std::uint32_t& value)
{
    // Zeroed before any test, because the typed readers ignore the result and return value as it
    // stands. Bytes 34 12 read with count 2 give 0x1234.
    value = 0;
    if (failed)
        return false;
    const std::uint32_t position = Tell();
    const std::uint32_t size = Size();
    // Tested before Read, which would otherwise consume the bytes of a partial value; the first
    // half keeps the subtraction from wrapping.
    if (position > size || size - position < count) {
        failed = true;
        return false;
    }
    unsigned char bytes[4] = {};
    std::uint32_t copied = 0;
    if (!Read(bytes, count, &copied) || copied != count) {
        failed = true;
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return true;
}

std::uint8_t IStreamIn::ReadUInt8()
{
    std::uint32_t value;
    ReadLittleEndian(1, value);
    return static_cast<std::uint8_t>(value);
}

std::uint16_t IStreamIn::ReadUInt16()
{
    std::uint32_t value;
    ReadLittleEndian(2, value);
    return static_cast<std::uint16_t>(value);
}

std::uint32_t IStreamIn::ReadUInt32()
{
    std::uint32_t value;
    ReadLittleEndian(4, value);
    return value;
}

float IStreamIn::ReadFloat()
{
    std::uint32_t bits;
    ReadLittleEndian(4, bits);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool CStreamInMem::Open(const void* block, std::uint32_t size)
{
    Close();
    if (!block || size == 0)
        return false;
    start = static_cast<const unsigned char*>(block);
    end = start + size;
    current = start;
    open = true;
    return true;
}

void CStreamInMem::Close()
{
    open = false;
    start = end = current = nullptr;
    ClearFailed();
}

bool CStreamInMem::Read(void* destination, std::uint32_t count, std::uint32_t* outCount)
{
    const std::uint32_t left = static_cast<std::uint32_t>(end - current);
    const std::uint32_t copied = count < left ? count : left;
    if (copied > 0) {
        if (!destination)
            return false;
        std::memcpy(destination, current, copied);
        current += copied;
    }
    if (outCount)
        *outCount = copied;
    return copied == count;
}

bool CStreamInMem::Seek(int origin, std::int64_t offset)
{
    // Positions are computed as offsets from the start, never as pointers
    // outside the block.
    const std::int64_t size = end - start;
    // Bounding the offset first keeps the sums below from overflowing 64 bits.
    if (offset > size || offset < -size)
        return false;
    std::int64_t target = 0;
    switch (origin) {
    case kSeekStart: target = offset; break;
    case kSeekCurrent: target = (current - start) + offset; break;
    case kSeekEnd: target = size - offset; break;
    default: return false;
    }
    if (target < 0 || target > size)
        return false;
    current = start + target;
    return true;
}

bool CStreamInMem::AlignTo32()
{
    // Position 33 goes to 64 and 32 stays put; in a 40-byte block 64 is past the end, so 33 fails.
    // The 64-bit sum cannot wrap near 4 GiB.
    const std::uint64_t target = (static_cast<std::uint64_t>(current - start) + 31u) & ~std::uint64_t{31};
    if (target > static_cast<std::uint64_t>(end - start))
        return false;
    current = start + target;
    return true;
}
