/*
 * Packs one bit per index into a single block, with index 0 in the lowest bit of the first byte.
 * Set and Test do nothing useful until Allocate has succeeded. The cell calls also need
 * SetRowWidth after it, because Allocate runs Clear, which puts the width back to 0, and then
 * every cell is outside.
 */
#include "core/BitSet.h"

#include "core/math/MathUtils.h"
#include "core/memory/MemoryManager.h"

#include <cstring>
#include <limits>

CBitSet::~CBitSet()
{
    Clear();
}

bool CBitSet::Allocate(std::int32_t count, bool clear, std::uint8_t fill, std::int32_t memoryTag)
{
    Clear();
    if (count < 0 || count / 8 + 1 > std::numeric_limits<std::int32_t>::max() - 32)
        return false;
    // The extra byte covers a partly used last one: 17 bits need 3 bytes. A count of 0 still gets
    // a block.
    const std::int32_t size = AlignUp32(count / 8 + 1);
    CMemoryManager* manager = IsMemoryManagerReady() ? GetMemoryManager() : nullptr;
    void* block = manager ? manager->Alloc(static_cast<std::uint32_t>(size), memoryTag)
                          : AlignedMalloc(static_cast<std::size_t>(size));
    if (!block)
        return false;
    bits = static_cast<std::uint8_t*>(block);
    byteSize = size;
    bitCount = count;
    valid = true;
    if (clear)
        std::memset(bits, fill, static_cast<std::size_t>(size));
    return true;
}

void CBitSet::Clear()
{
    if (bits)
        MemoryDetail::ReleaseDefault(bits);
    bits = nullptr;
    valid = false;
    byteSize = 0;
    bitCount = 0;
    rowWidth = 0;
}

void CBitSet::Set(std::int32_t index, bool value)
{
    if (!InRange(index))
        return;
    // Index 10 is bit 2 of byte 1, so its mask is 4.
    const std::uint8_t mask = static_cast<std::uint8_t>(1u << (index % 8));
    if (value)
        bits[index / 8] |= mask;
    else
        bits[index / 8] &= static_cast<std::uint8_t>(~mask);
}

bool CBitSet::Test(std::int32_t index) const
{
    return InRange(index) && (bits[index / 8] & (1u << (index % 8))) != 0;
}

std::int64_t CBitSet::CellIndex(std::int32_t x, std::int32_t y) const
{
    // An x past the row's end would otherwise land in the next row.
    if (x < 0 || y < 0 || x >= rowWidth)
        return -1;
    // Computed in 64 bits so that a large y cannot wrap back into range; InRange tests the result
    // before it is narrowed.
    return static_cast<std::int64_t>(x) + static_cast<std::int64_t>(y) * rowWidth;
}

void CBitSet::SetCell(std::int32_t x, std::int32_t y, bool value)
{
    const std::int64_t index = CellIndex(x, y);
    if (InRange(index))
        Set(static_cast<std::int32_t>(index), value);
}

bool CBitSet::TestCell(std::int32_t x, std::int32_t y) const
{
    const std::int64_t index = CellIndex(x, y);
    return InRange(index) && Test(static_cast<std::int32_t>(index));
}
