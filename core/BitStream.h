#pragma once
// Bit-level writing and reading of packets over fixed buffers. Bits go in
// from the lowest bit of each byte up; a value's low bit goes first.

#include <cstddef>
#include <cstdint>

class CBitWriter {
public:
    CBitWriter(std::uint8_t* buffer, std::size_t capacityBytes);

    // The low count bits of value, count 1 to 32. A write that does not fit,
    // or a bad count, writes nothing and sets the overflow flag. The bits of
    // the last byte past GetBitsWritten() are zero, whatever the buffer held.
    bool WriteBits(std::uint32_t value, int count);
    bool WriteBool(bool value) { return WriteBits(value ? 1u : 0u, 1); }

    bool HasOverflowed() const { return overflowed; }
    std::size_t GetBitsWritten() const { return bitPosition; }
    std::size_t GetBytesWritten() const { return (bitPosition + 7) / 8; }
    std::size_t GetCapacityBits() const { return capacityBits; }
    // Back to the start, flag cleared.
    void Reset();

private:
    std::uint8_t* buffer;
    std::size_t capacityBits;
    std::size_t bitPosition = 0;
    bool overflowed = false;
};

class CBitReader {
public:
    CBitReader(const std::uint8_t* data, std::size_t sizeBytes);

    // count 1 to 32. Past the end, or with a bad count, gives 0, consumes
    // nothing and sets the error flag, which stays set: every later read
    // gives 0 too, since what follows a broken field is no longer aligned.
    std::uint32_t ReadBits(int count);
    bool ReadBool() { return ReadBits(1) != 0; }

    bool HasError() const { return error; }
    std::size_t GetBitsRead() const { return bitPosition; }
    std::size_t GetBitsLeft() const { return sizeBits - bitPosition; }

private:
    const std::uint8_t* data;
    std::size_t sizeBits;
    std::size_t bitPosition = 0;
    bool error = false;
};
