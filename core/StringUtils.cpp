/*
 * Stateless helpers that turn paths, checksums, integers in byte buffers and dates into one fixed
 * form whatever the host or locale. The path functions share one per-character mapping, so their
 * results can be compared with each other. The integer readers and writers work a byte at a time,
 * so pointers need no alignment, but the caller must provide all 2 or 4 bytes.
 */
#include "core/StringUtils.h"

#include "platform/Clock.h"

#include <zlib.h>

#include <cstring>

namespace {
// Compares against A-Z directly instead of using the locale, so bytes of multi-byte characters
// pass through unchanged.
inline char NormaliseChar(char c)
{
    if (c == '\\')
        return '/';
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    return c;
}
} // namespace

void NormalisePath(const std::string& source, std::string& destination)
{
    // The length never changes, so source and destination may be the same string.
    destination.resize(source.size());
    for (std::size_t i = 0; i < source.size(); ++i)
        destination[i] = NormaliseChar(source[i]);
}

std::string NormalisePath(const std::string& source)
{
    std::string result;
    NormalisePath(source, result);
    return result;
}

char* NormalisePathBuffer(const char* source, char* buffer, int capacity)
{
    if (!buffer || capacity == 0)
        return buffer;
    if (!source)
        source = "";
    std::size_t i = 0;
    const bool bounded = capacity > 0;
    // Leaves room for the terminator: capacity 4 keeps three characters. A null source gives an
    // empty string.
    const std::size_t limit = bounded ? static_cast<std::size_t>(capacity) - 1 : 0;
    for (; source[i] != '\0' && (!bounded || i < limit); ++i)
        buffer[i] = NormaliseChar(source[i]);
    buffer[i] = '\0';
    return buffer;
}

// The result can be passed back in as crcRegister to continue over the next block. "123456789"
// started from kCrc32Start gives 0x340BC6D9, and length 0 returns the register unchanged.
std::uint32_t Crc32(const void* data, std::size_t length, std::uint32_t crcRegister)
{
    // zlib keeps the register inverted on both ends; ours is not, so the two
    // differ exactly by a complement in and out.
    const auto* bytes = static_cast<const Bytef*>(data);
    uLong value = ~crcRegister & 0xFFFFFFFFu;
    while (length > 0) {
        // zlib takes a 32-bit length, so larger inputs go through in pieces of at most 1 GiB.
        const uInt chunk = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        value = crc32(value, bytes, chunk);
        bytes += chunk;
        length -= chunk;
    }
    return ~static_cast<std::uint32_t>(value);
}

std::uint32_t ReadBigEndian32(const void* pointer)
{
    const auto* b = static_cast<const std::uint8_t*>(pointer);
    // Widened before shifting, as a first byte of 0x80 or more would overflow a signed int. Bytes
    // 12 34 56 78 give 0x12345678.
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

std::uint32_t ReadLittleEndian32(const void* pointer)
{
    const auto* b = static_cast<const std::uint8_t*>(pointer);
    return (std::uint32_t(b[3]) << 24) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[1]) << 8) | b[0];
}

std::uint16_t ReadBigEndian16(const void* pointer)
{
    const auto* b = static_cast<const std::uint8_t*>(pointer);
    return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

std::uint16_t ReadLittleEndian16(const void* pointer)
{
    const auto* b = static_cast<const std::uint8_t*>(pointer);
    return static_cast<std::uint16_t>((b[1] << 8) | b[0]);
}

std::uint32_t ReadUInt32Endian(int bigEndian, const void* pointer)
{
    return bigEndian == 1 ? ReadBigEndian32(pointer) : ReadLittleEndian32(pointer);
}

void WriteBigEndian32(void* pointer, std::uint32_t value)
{
    auto* b = static_cast<std::uint8_t*>(pointer);
    b[0] = std::uint8_t(value >> 24);
    b[1] = std::uint8_t(value >> 16);
    b[2] = std::uint8_t(value >> 8);
    b[3] = std::uint8_t(value);
}

void WriteLittleEndian32(void* pointer, std::uint32_t value)
{
    auto* b = static_cast<std::uint8_t*>(pointer);
    b[0] = std::uint8_t(value);
    b[1] = std::uint8_t(value >> 8);
    b[2] = std::uint8_t(value >> 16);
    b[3] = std::uint8_t(value >> 24);
}

void WriteBigEndian16(void* pointer, std::uint16_t value)
{
    auto* b = static_cast<std::uint8_t*>(pointer);
    b[0] = std::uint8_t(value >> 8);
    b[1] = std::uint8_t(value);
}

void WriteLittleEndian16(void* pointer, std::uint16_t value)
{
    auto* b = static_cast<std::uint8_t*>(pointer);
    b[0] = std::uint8_t(value);
    b[1] = std::uint8_t(value >> 8);
}

int CompareStringsN(const char* a, const char* b, int n)
{
    if (n == 0)
        return 0;
    int result;
    if (n > 0) {
        result = std::strncmp(a, b, static_cast<std::size_t>(n));
    } else {
        // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
        const auto* ua = reinterpret_cast<const unsigned char*>(a);
        const auto* ub = reinterpret_cast<const unsigned char*>(b);
        while (*ua != 0 && *ua == *ub) {
            ++ua;
            ++ub;
        }
        result = int(*ua) - int(*ub);
    }
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// With low 10 and high 3, a value of 5 becomes 3 and then 10.
int ClampInt(int value, int low, int high)
{
    if (value > high)
        value = high;
    if (value < low)
        value = low;
    return value;
}

bool IsHalloweenDate(int year, int month, int day)
{
    // In 2013 the period is a week, 28 October to 3 November; in other years it is two days.
    if (year == 2013)
        return (month == 10 && day >= 28) || (month == 11 && day <= 3);
    return (month == 10 && day == 31) || (month == 11 && day == 1);
}

bool IsHalloweenDate()
{
    // One reading supplies all three fields, so they cannot straddle midnight.
    const Platform::SLocalTime now = Platform::GetLocalTime();
    return IsHalloweenDate(now.year, now.month, now.day);
}
