/*
 * Packs fields of 1 to 32 bits into bytes and takes them out again, one byte's share per loop
 * pass. No widths are stored, so the reader must ask for the same widths in the order they were
 * written. After a failure the reader refuses all further reads, while the writer may still accept
 * a shorter field, so HasOverflowed is the test for a complete packet.
 */
#include "core/BitStream.h"

namespace {

// Sizes in bits kept below the size_t limit.
std::size_t BitsOf(const void* pointer, std::size_t bytes)
{
    // A null buffer has no capacity, so each access fails before touching it.
    if (!pointer)
        return 0;
    constexpr std::size_t kMaxBytes = static_cast<std::size_t>(-1) / 8;
    return (bytes > kMaxBytes ? kMaxBytes : bytes) * 8;
}

} // namespace

CBitWriter::CBitWriter(std::uint8_t* buffer, std::size_t capacityBytes)
    : buffer(buffer), capacityBits(BitsOf(buffer, capacityBytes))
{
}

void CBitWriter::Reset()
{
    bitPosition = 0;
    overflowed = false;
}

bool CBitWriter::WriteBits(std::uint32_t value, int count)
{
    // Compared with the space left, since adding count to the position could wrap.
    if (count < 1 || count > 32 || static_cast<std::size_t>(count) > capacityBits - bitPosition) {
        overflowed = true;
        return false;
    }
    std::uint64_t bits = value;
    if (count < 32)
        bits &= (std::uint64_t{1} << count) - 1;
    int left = count;
    while (left > 0) {
        const std::size_t byte = bitPosition / 8;
        const int offset = static_cast<int>(bitPosition % 8);
        // Five bits at position 6 go in as 2 bits at the top of byte 0, then 3 at the bottom of
        // byte 1.
        const int take = left < 8 - offset ? left : 8 - offset;
        const std::uint32_t mask = ((1u << take) - 1u) << offset;
        // A new byte starts from zero: its pad bits never carry what the
        // buffer held before.
        const std::uint32_t kept = offset == 0 ? 0u : buffer[byte] & ~mask;
        buffer[byte] = static_cast<std::uint8_t>(kept | ((static_cast<std::uint32_t>(bits) << offset) & mask));
        bits >>= take;
        left -= take;
        bitPosition += static_cast<std::size_t>(take);
    }
    return true;
}

CBitReader::CBitReader(const std::uint8_t* data, std::size_t sizeBytes) : data(data), sizeBits(BitsOf(data, sizeBytes))
{
}

std::uint32_t CBitReader::ReadBits(int count)
{
    if (error)
        return 0;
    if (count < 1 || count > 32 || static_cast<std::size_t>(count) > sizeBits - bitPosition) {
        error = true;
        return 0;
    }
    std::uint64_t value = 0;
    int done = 0;
    while (done < count) {
        const std::size_t byte = bitPosition / 8;
        const int offset = static_cast<int>(bitPosition % 8);
        const int take = count - done < 8 - offset ? count - done : 8 - offset;
        const std::uint32_t bits = (static_cast<std::uint32_t>(data[byte]) >> offset) & ((1u << take) - 1u);
        // Pieces arrive low bits first, so each one goes above the bits already read.
        value |= static_cast<std::uint64_t>(bits) << done;
        done += take;
        bitPosition += static_cast<std::size_t>(take);
    }
    return static_cast<std::uint32_t>(value);
}
