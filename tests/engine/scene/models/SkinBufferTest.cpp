// Skin buffers: chunking, moving on to the next buffer, the full flag, a
// failing vertex-buffer lock, and the upload of what the worker wrote.

#include "engine/scene/models/SkinBuffer.h"

#include "engine/device/VertexFormat.h"
#include "tests/engine/textures/TexturesTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Engine;

// At 64 bytes a vertex, one MiB holds 1048576 / 64 = 16384 vertices. The buffer count rounds up,
// so a single byte over three MiB costs a fourth full buffer, while exactly one MiB stays at one.
// Without chunking, 6400 bytes become one buffer of 100.
TEST(SkinBuffer, CreationChunksByMebibyteOrMakesOneBuffer)
{
    struct SCase {
        const char* name;
        std::uint64_t bytes;
        bool chunked;
        std::uint32_t buffers, vertices;
    };
    const SCase cases[] = {
        {"chunked, three MiB and a byte", 3ull * 1048576 + 1, true, 4, 16384},
        {"chunked, exactly one MiB", 1048576, true, 1, 16384},
        {"unchunked", 100 * 64, false, 1, 100},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No rasterizer is passed: creating the buffers and locking them work without a device.
        CSkinBuffer buffer(nullptr);
        ASSERT_TRUE(buffer.Create(c.bytes, c.chunked));
        EXPECT_EQ(buffer.GetBufferCount(), c.buffers);
        EXPECT_EQ(buffer.GetVerticesPerBuffer(), c.vertices);
        EXPECT_EQ(buffer.GetStride(), 64u);
        for (std::uint32_t i = 0; i < c.buffers; ++i) {
            ASSERT_NE(buffer.GetVertexBuffer(i), nullptr);
            EXPECT_EQ(buffer.GetVertexBuffer(i)->GetFormat(), kFormatSkin);
            EXPECT_EQ(buffer.GetVertexBuffer(i)->GetVertexCount(), c.vertices);
        }
        buffer.Free();
        EXPECT_EQ(buffer.GetBufferCount(), 0u);
        // After Free an index past the buffers gives null, so asking for buffer 0 is allowed.
        EXPECT_EQ(buffer.GetVertexBuffer(0), nullptr);
    }
    CSkinBuffer empty(nullptr);
    EXPECT_FALSE(empty.Create(63, false)); // not one vertex
}

TEST(SkinBuffer, LocksMoveToTheNextBufferAndSetFullWhenNoneHasRoom)
{
    CSkinBuffer buffer(nullptr);
    ASSERT_TRUE(buffer.Create(3ull * 1048576 + 1, true));
    // Both start at 99 so that the zeros expected below can only come from Lock.
    std::uint32_t offset = 99, index = 99;
    // Larger than any buffer: nothing fits.
    EXPECT_EQ(buffer.Lock(20000, offset, index), nullptr);
    EXPECT_TRUE(buffer.IsFull());
    EXPECT_FALSE(buffer.IsLocked());

    // Reset clears the full flag and starts writing again at the first vertex of buffer 0.
    buffer.Reset();
    EXPECT_FALSE(buffer.IsFull());
    ASSERT_NE(buffer.Lock(10000, offset, index), nullptr);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(index, 0u);
    buffer.Unlock();
    ASSERT_NE(buffer.Lock(6000, offset, index), nullptr);
    EXPECT_EQ(offset, 10000u);
    EXPECT_EQ(index, 0u);
    buffer.Unlock();
    // A lock never spans two buffers. 16384 - 16000 leaves 384, too few for 1000, so the write
    // starts at the head of buffer 1.
    ASSERT_NE(buffer.Lock(1000, offset, index), nullptr); // 384 left in buffer 0
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(index, 1u);
    buffer.Unlock();
    // The total counts the vertices handed out, 10000 + 6000 + 1000, and not the 384 skipped. The
    // write offset counts within the current buffer only.
    EXPECT_EQ(buffer.GetTotalWritten(), 17000u);
    EXPECT_EQ(buffer.GetWriteOffset(), 1000u);
}

TEST(SkinBuffer, AFailingVertexBufferLockReturnsNullAtOnce)
{
    CSkinBuffer buffer(nullptr);
    ASSERT_TRUE(buffer.Create(2 * 1048576, true));
    auto* first = static_cast<CSkinVertexBuffer*>(buffer.GetVertexBuffer(0));
    ASSERT_NE(first->LockCopy(0, 64, false), nullptr); // someone else holds it
    std::uint32_t offset = 0, index = 0;
    EXPECT_EQ(buffer.Lock(100, offset, index), nullptr);
    // A held buffer is not a full one. The flag, the total and the current buffer stay as they
    // were, so the same request succeeds once the holder lets go.
    EXPECT_FALSE(buffer.IsFull());
    EXPECT_FALSE(buffer.IsLocked());
    EXPECT_EQ(buffer.GetTotalWritten(), 0u);
    EXPECT_EQ(buffer.GetCurrentBuffer(), 0u); // not moved on to the next buffer either
    first->UnlockCopy();
    EXPECT_NE(buffer.Lock(100, offset, index), nullptr);
    // A second lock while one is open is refused too.
    EXPECT_EQ(buffer.Lock(100, offset, index), nullptr);
    // This closes the one lock that succeeded; the refused second one opened nothing.
    buffer.Unlock();
}

class SkinBufferUpload : public TexturesTest::TextureManagerFixture {
protected:
    void SetUp() override
    {
        TextureManagerFixture::SetUp();
        ASSERT_TRUE(Start());
    }
};

TEST_F(SkinBufferUpload, WrittenRangesReachTheDeviceWhenBound)
{
    CSkinBuffer buffer(rasterizer);
    ASSERT_TRUE(buffer.Create(64 * 64, false));
    // The count is taken after Create, so the one extra call expected below belongs to Upload.
    const std::size_t created = Recording().Count("CreateBuffer");
    std::uint32_t offset = 0, index = 0;
    auto* vertices = static_cast<float*>(buffer.Lock(8, offset, index));
    ASSERT_NE(vertices, nullptr);
    vertices[0] = 5.0f;
    buffer.Unlock();
    // Nothing of the device is touched before the bind.
    EXPECT_EQ(Recording().Count("CreateBuffer"), created);
    ASSERT_TRUE(buffer.Upload());
    EXPECT_EQ(Recording().Count("CreateBuffer"), created + 1);

    // Later writes go up as their range: no flag for the frame's first lock, no-overwrite after it.
    Recording().ClearCalls();
    // Reset begins a new frame at offset 0, while the device buffer made by the first upload is
    // kept and only locked from here on.
    buffer.Reset();
    ASSERT_NE(buffer.Lock(8, offset, index), nullptr);
    buffer.Unlock();
    ASSERT_TRUE(buffer.Upload());
    ASSERT_NE(buffer.Lock(4, offset, index), nullptr);
    buffer.Unlock();
    ASSERT_TRUE(buffer.Upload());
    std::vector<std::vector<std::uint64_t>> locks;
    for (const Platform::Gfx::SRecordedCall& call : Recording().GetCalls())
        if (call.name == "LockBuffer")
            locks.push_back(call.args);
    ASSERT_EQ(locks.size(), 2u);
    // Arguments 1 to 3 are the byte offset, the byte size and the flags. The first range is 8 × 64
    // = 512 bytes from 0, the second 256 bytes from 512. The second starts where the first ends,
    // so it can promise not to overwrite what was already sent.
    EXPECT_EQ(locks[0][1], 0u);
    EXPECT_EQ(locks[0][2], 8u * 64);
    EXPECT_EQ(locks[0][3], 0u);
    EXPECT_EQ(locks[1][1], 8u * 64);
    EXPECT_EQ(locks[1][2], 4u * 64);
    EXPECT_EQ(locks[1][3], Platform::Gfx::kLockNoOverwrite);
    EXPECT_TRUE(buffer.Upload()); // nothing left to send
}
