#pragma once
// A fixed set of bits over one block of the global allocator, also seen as a
// grid of cells (x + y * row width). Indices outside the set read false and
// write nothing.

#include <cstdint>

class CBitSet {
public:
    CBitSet() = default;
    virtual ~CBitSet();
    CBitSet(const CBitSet&) = delete;
    CBitSet& operator=(const CBitSet&) = delete;

    // Frees the old block and takes AlignUp32(bitCount / 8 + 1) bytes; when
    // clear is set they hold fill. False (and an empty set) on failure or for
    // a negative count.
    bool Allocate(std::int32_t bitCount, bool clear, std::uint8_t fill, std::int32_t memoryTag);
    void Clear();
    void Set(std::int32_t index, bool value);
    bool Test(std::int32_t index) const;
    void SetRowWidth(std::int32_t width) { rowWidth = width; }
    void SetCell(std::int32_t x, std::int32_t y, bool value);
    bool TestCell(std::int32_t x, std::int32_t y) const;

    bool IsValid() const { return valid; }
    std::int32_t GetBitCount() const { return bitCount; }
    std::int32_t GetByteSize() const { return byteSize; }
    std::int32_t GetRowWidth() const { return rowWidth; }

private:
    bool InRange(std::int64_t index) const { return valid && index >= 0 && index < bitCount; }
    std::int64_t CellIndex(std::int32_t x, std::int32_t y) const;

    bool valid = false;
    std::uint8_t* bits = nullptr;
    std::int32_t byteSize = 0;
    std::int32_t bitCount = 0;
    std::int32_t rowWidth = 0;
};
