/*
 * Checks the memory block behind a sound: how its size follows from the format, which ranges can
 * be locked, and who frees it. Create either allocates a block, when given no data, or borrows the
 * caller's, and Clear or the destructor undoes both. A refused Create leaves the buffer empty, not
 * as it was.
 */
#include "audio/SoundBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Audio::CSoundBuffer;

// Formats outside 1 to 4 give 0 bytes, negative ones included, and Create refuses a format without
// a frame size.
TEST(SoundFormat, BytesPerFrame)
{
    const struct {
        std::int32_t format;
        std::uint32_t bytes;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(BytesPerFrame(c.format), c.bytes) << "format " << c.format;
}

TEST(SoundBuffer, StartsEmpty)
{
    CSoundBuffer buffer(nullptr);
    EXPECT_FALSE(buffer.IsValid());
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.GetFormat(), 0);
    EXPECT_EQ(buffer.GetSampleCount(), 0);
    EXPECT_EQ(buffer.Lock(0, 1), nullptr);
}

TEST(SoundBuffer, OwnedMemoryIsSizedByFormatAndLockedWithinIt)
{
    CSoundBuffer buffer(nullptr);
    // With no data passed in, the size argument of 12345 is ignored: 4410 frames of 4 bytes make
    // 17640.
    ASSERT_TRUE(buffer.Create(SOUND_FORMAT_STEREO16, 4410, 44100, nullptr, 12345));
    EXPECT_TRUE(buffer.IsValid());
    EXPECT_TRUE(buffer.OwnsData());
    EXPECT_EQ(buffer.GetSize(), 17640u);
    EXPECT_EQ(buffer.GetSampleCount(), 4410);
    EXPECT_EQ(buffer.GetSampleRate(), 44100);
    EXPECT_EQ(buffer.GetFormat(), SOUND_FORMAT_STEREO16);

    std::uint8_t* whole = buffer.Lock(0, buffer.GetSize());
    ASSERT_EQ(whole, buffer.GetData());
    EXPECT_EQ(buffer.GetLockedLength(), 17640u);
    whole[17639] = 0x5A; // the last byte is the buffer's
    buffer.Unlock();
    EXPECT_EQ(buffer.GetLockedPointer(), nullptr);
    EXPECT_EQ(buffer.Lock(17639, 1), whole + 17639);

    // One byte too many: 1 + 17640 is past the end. The lock taken just above is still open, so
    // the null pointer that follows shows that a refused lock also drops the earlier one.
    EXPECT_EQ(buffer.Lock(1, buffer.GetSize()), nullptr);
    EXPECT_EQ(buffer.GetLockedPointer(), nullptr);
    EXPECT_EQ(buffer.Lock(0xFFFFFFFFu, 2), nullptr); // the sum wraps in 32 bits
    // An empty range right at the end is accepted, since offset plus length equals the size.
    EXPECT_EQ(buffer.Lock(17640, 0), whole + 17640);

    // Creating again replaces (and frees) the old block; LeakSanitizer sees the rest.
    ASSERT_TRUE(buffer.Create(SOUND_FORMAT_MONO8, 10, 8000, nullptr, 0));
    EXPECT_EQ(buffer.GetSize(), 10u);
    buffer.Clear();
    EXPECT_FALSE(buffer.IsValid());
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.GetFormat(), 0);
    EXPECT_EQ(buffer.GetSampleCount(), 0);
}

TEST(SoundBuffer, BorrowedDataIsNeverFreed)
{
    std::vector<std::uint8_t> samples(64, 0x80);
    {
        CSoundBuffer buffer(nullptr);
        // A borrowed block keeps the size it was given: 30 frames need 60 bytes, yet GetSize
        // reports 64.
        ASSERT_TRUE(buffer.Create(SOUND_FORMAT_MONO16, 30, 22050, samples.data(), 64));
        EXPECT_FALSE(buffer.OwnsData());
        EXPECT_EQ(buffer.GetData(), samples.data());
        EXPECT_EQ(buffer.GetSize(), 64u);
        buffer.Clear();
        EXPECT_EQ(buffer.GetData(), nullptr);
        // Borrowed again so that the destructor, and not only Clear, meets a block it must not
        // free.
        ASSERT_TRUE(buffer.Create(SOUND_FORMAT_MONO16, 32, 22050, samples.data(), 64));
    } // the destructor clears too
    samples[63] = 1; // still ours (AddressSanitizer would report a freed block)
    EXPECT_EQ(samples[0], 0x80);
}

TEST(SoundBuffer, RefusedCreationsLeaveItEmpty)
{
    // Two rows fail on arithmetic: 3 stereo 16-bit frames need 12 bytes where 8 are lent, and
    // 0x7FFFFFFF frames of 4 bytes do not fit in 32 bits.
    std::uint8_t samples[8] = {};
    const struct {
        const char* name;
        std::int32_t format;
        std::int32_t count;
        std::uint8_t* data;
        std::uint32_t size;
    } cases[] = {
        {"nothing to allocate", SOUND_FORMAT_MONO16, 0, nullptr, 100},
        {"no layout", 5, 100, nullptr, 100},
        {"negative count", SOUND_FORMAT_MONO8, -4, nullptr, 0},
        {"borrowed block shorter than its frames", SOUND_FORMAT_STEREO16, 3, samples, 8},
        {"beyond 32-bit sizes", SOUND_FORMAT_STEREO16, 0x7FFFFFFF, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSoundBuffer buffer(nullptr);
        // Starting from a valid buffer proves that the refusal clears old contents; an empty one
        // would pass even if Create did nothing.
        ASSERT_TRUE(buffer.Create(SOUND_FORMAT_MONO8, 4, 8000, nullptr, 0));
        EXPECT_FALSE(buffer.Create(c.format, c.count, 8000, c.data, c.size));
        EXPECT_FALSE(buffer.IsValid());
        EXPECT_EQ(buffer.GetData(), nullptr);
        EXPECT_EQ(buffer.GetSize(), 0u);
    }
}

} // namespace
