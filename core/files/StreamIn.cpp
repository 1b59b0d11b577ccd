#include "core/files/StreamIn.h"

#include <cstring>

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
    const std::uint64_t target = (static_cast<std::uint64_t>(current - start) + 31u) & ~std::uint64_t{31};
    if (target > static_cast<std::uint64_t>(end - start))
        return false;
    current = start + target;
    return true;
}
