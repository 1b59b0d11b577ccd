/*
 * Checks the path, checksum, byte order, comparison, clamping and date helpers on fixed inputs,
 * each test standing alone. The CRC test has a second source of truth besides literals:
 * ReferenceCrcRegister works out the same register one bit at a time. The tests with case tables
 * stream the inputs into the failure message, so a failing row can be told from the others.
 */
#include "core/StringUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Bit-by-bit reference of the reflected CRC register, independent of any table.
std::uint32_t ReferenceCrcRegister(const std::vector<std::uint8_t>& bytes, std::uint32_t reg)
{
    for (std::uint8_t byte : bytes) {
        // The register is reflected: a byte enters at the low end and bits leave from bit 0, so
        // eight shifts use up exactly this byte.
        reg ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg >> 1) ^ ((reg & 1u) ? 0xEDB88320u : 0u);
    }
    // Returned without a final inversion, so it compares directly with Crc32, which hands back the
    // raw register too.
    return reg;
}

TEST(StringUtils, NormalisePathLowersAsciiAndTurnsBackslashes)
{
    EXPECT_EQ(NormalisePath(std::string("Textures\\GUI\\Button.TEX")), "textures/gui/button.tex");
    std::string inPlace = "A\\B\xC9";
    // Source and destination are the same string, so the result must not depend on the source
    // staying unchanged.
    NormalisePath(inPlace, inPlace);
    EXPECT_EQ(inPlace, "a/b\xC9"); // bytes above ASCII untouched
}

TEST(StringUtils, NormalisePathBufferBoundsAndTerminates)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // The capacity counts the terminator: 4 leaves room for three characters.
    EXPECT_STREQ(NormalisePathBuffer("ABCDEF", buffer, 4), "abc");
    EXPECT_STREQ(NormalisePathBuffer(nullptr, buffer, 4), "");
    // A negative capacity means no bound, so the caller must know that the result fits; here it
    // takes 5 of the 8 bytes.
    EXPECT_STREQ(NormalisePathBuffer("AB\\C", buffer, -1), "ab/c");
    buffer[0] = 'q';
    NormalisePathBuffer("ABC", buffer, 0); // capacity 0 leaves the buffer alone
    EXPECT_EQ(buffer[0], 'q');
    EXPECT_EQ(NormalisePathBuffer("ABC", nullptr, 4), nullptr);
}

TEST(StringUtils, Crc32MatchesReferenceRegister)
{
    // This is the complement of the usual CRC-32 of "abc", 0x352441C2, because the final inversion
    // is left to the caller. That is also what lets a result serve as the start value for the next
    // piece.
    EXPECT_EQ(Crc32("abc", 3, kCrc32Start), 0xCADBBE3Du);
    EXPECT_EQ(Crc32("", 0, 0x12345678u), 0x12345678u);

    std::vector<std::uint8_t> bytes(100003);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    // The lengths lie below, at and far above 8 bytes; 100003 is 12500 groups of 8 with 3 left
    // over.
    for (std::size_t length : {std::size_t(1), std::size_t(7), std::size_t(8), std::size_t(100003)}) {
        std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(Crc32(part.data(), part.size(), kCrc32Start), ReferenceCrcRegister(part, kCrc32Start)) << length;
    }
    // Running in two pieces equals running once.
    const std::uint32_t first = Crc32(bytes.data(), 500, kCrc32Start);
    EXPECT_EQ(Crc32(bytes.data() + 500, bytes.size() - 500, first), Crc32(bytes.data(), bytes.size(), kCrc32Start));
}

TEST(StringUtils, ByteOrder)
{
    const std::uint8_t bytes[4] = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(ReadBigEndian32(bytes), 0x01020304u);
    // A nonzero first argument selects big-endian, zero little-endian.
    EXPECT_EQ(ReadUInt32Endian(1, bytes), 0x01020304u);
    EXPECT_EQ(ReadUInt32Endian(0, bytes), 0x04030201u);
    std::uint8_t out[4];
    WriteBigEndian32(out, 0xA1B2C3D4u);
    EXPECT_EQ(ReadBigEndian32(out), 0xA1B2C3D4u);
    WriteLittleEndian32(out, 0xA1B2C3D4u);
    EXPECT_EQ(ReadLittleEndian32(out), 0xA1B2C3D4u);
    WriteLittleEndian16(out, 0xBEEF);
    EXPECT_EQ(ReadLittleEndian16(out), 0xBEEF);
    WriteBigEndian16(out, 0xBEEF);
    EXPECT_EQ(ReadBigEndian16(out), 0xBEEF);
}

TEST(StringUtils, CompareStringsN)
{
    // A count of 0 compares nothing and gives equal; -1 compares up to the terminator. Bytes
    // compare as unsigned: 0xF0 is 240 and sorts above 'a' (97), whereas as a signed char it would
    // be -16 and sort below.
    struct Case {
        const char* a;
        const char* b;
        int n;
        int expected;
    } cases[] = {
        {"abc", "abd", 2, 0}, {"abc", "abd", 3, -1}, {"abc", "abd", 0, 0}, {"abc", "abd", -1, -1},
        {"abd", "abc", -1, 1}, {"abc", "abc", -1, 0}, {"ab", "abc", -1, -1}, {"\xF0", "a", -1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareStringsN(c.a, c.b, c.n), c.expected) << c.a << " " << c.b << " " << c.n;
}

TEST(StringUtils, ClampIntAppliesHighFirst)
{
    EXPECT_EQ(ClampInt(5, 0, 10), 5);
    EXPECT_EQ(ClampInt(-5, 0, 10), 0);
    EXPECT_EQ(ClampInt(50, 0, 10), 10);
    // min(5, 3) gives 3, then max(3, 8) gives 8; the other order would end at 3.
    EXPECT_EQ(ClampInt(5, 8, 3), 8); // low above high wins
}

TEST(StringUtils, HalloweenDates)
{
    // The window depends on the year: 28 October counts in 2013 but not in 2014. The 2013 rows pin
    // both edges, the 2014 rows only the last day, 1 November.
    struct Case {
        int year, month, day;
        bool expected;
    } cases[] = {
        {2013, 10, 28, true}, {2013, 11, 3, true}, {2013, 10, 27, false}, {2013, 11, 4, false},
        {2014, 10, 28, false}, {2014, 10, 31, true}, {2014, 11, 1, true}, {2014, 11, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHalloweenDate(c.year, c.month, c.day), c.expected) << c.year << "-" << c.month << "-" << c.day;
}

} // namespace
