/*
 * Checks vertex and index buffers, the append-only rings and the fences, both by their own state
 * and by the calls the test device records. Resource images are built in memory, read through a
 * CMemoryFile and turned into buffers by the cache, which must refuse images whose fields and data
 * disagree. A ring batch goes through Begin, which locks and may grant less than asked, then
 * Append, then End, and only then Draw. The cache counts its live buffers and fences, and several
 * tests end by expecting that count to be back at zero.
 */
#include "StateFixture.h"

#include "core/files/File.h"
#include "core/files/MemoryFile.h"
#include "core/files/FileSystem.h"
#include "engine/device/Buffers.h"
#include "engine/device/VertexFormat.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace StateTest;


// Appends the value with its lowest byte first, whatever the host's byte order: 0x82 becomes 82 00
// 00 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Header, payload fields, padding to 32 and the data; declaredSize overrides the header's data size.
std::vector<std::uint8_t> MakeResource(const char* tag, std::vector<std::uint32_t> fields,
                                       const std::vector<std::uint8_t>& data, std::int64_t cut = 0)
{
    std::vector<std::uint8_t> payload;
    for (std::uint32_t field : fields)
        Put32(payload, field);
    // The fields are padded to 32 bytes, enough for eight of them, so the data starts at byte 64
    // of the file, after the 32-byte header.
    payload.resize(32, 0);
    payload.insert(payload.end(), data.begin(), data.end());
    // The cut is made before the header is written, so the header's size agrees with the shortened
    // payload. Only the fields still claim the missing bytes. A cut of 28 with no data leaves 4
    // bytes, just the first field.
    if (cut > 0)
        payload.resize(payload.size() - static_cast<std::size_t>(cut));
    std::vector<std::uint8_t> file = {'R', 'S', 'R', 'C'};
    // Copies exactly four characters, so the tag must have at least that many.
    file.insert(file.end(), tag, tag + 4);
    Put32(file, 1);
    Put32(file, static_cast<std::uint32_t>(payload.size()));
    file.resize(32, 0);
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

// Counts upwards from first and wraps after 255, so a byte's value tells its position: 48 bytes
// from 0 end in 47.
std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t first = 0)
{
    std::vector<std::uint8_t> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(first + i);
    return out;
}

class BuffersTest : public CStateFixture {};

// A vertex of format 0x82 takes 16 bytes, so three fill the 48 bytes of data. The refused cases
// each break one agreement between tag, fields and data.
TEST_F(BuffersTest, CompiledVertexBuffers)
{
    struct SCase {
        const char* what;
        std::vector<std::uint8_t> file;
        bool loads;
    };
    // Four vertices would need 64 bytes. The two large values aim at 32-bit wrap-around:
    // 0xFFFFFFF0 + 32 becomes 16, and 0x80000000 times an even vertex size becomes 0, so either
    // could slip through a check done in 32 bits.
    const SCase cases[] = {
        {"well formed", MakeResource("VTXB", {0x82, 3, 48}, Bytes(48)), true},
        {"data cut short", MakeResource("VTXB", {0x82, 3, 48}, Bytes(48), 1), false},
        {"size beyond the data", MakeResource("VTXB", {0x82, 3, 0xFFFFFFF0u}, Bytes(48)), false},
        {"count beyond the data", MakeResource("VTXB", {0x82, 4, 48}, Bytes(48)), false},
        {"huge count", MakeResource("VTXB", {0xF0000072, 0x80000000u, 48}, Bytes(48)), false},
        {"fields cut short", MakeResource("VTXB", {0x82}, {}, 28), false},
        {"wrong tag", MakeResource("IDXB", {0x82, 3, 48}, Bytes(48)), false},
    };
    for (const SCase& c : cases) {
        CMemoryFile file(c.file.data(), static_cast<std::uint32_t>(c.file.size()));
        Engine::CVertexBuffer* buffer = cache.CreateVertexBufferFromFile(&file);
        EXPECT_EQ(buffer != nullptr, c.loads) << c.what;
        if (!buffer)
            continue;
        EXPECT_EQ(buffer->GetFormat(), 0x82u);
        EXPECT_EQ(buffer->GetVertexCount(), 3u);
        EXPECT_EQ(buffer->GetSize(), 48u);
        EXPECT_FALSE(buffer->IsDynamic());
        // The processor-side copy is the resource's data.
        const std::uint8_t* copy = buffer->GetWritePointer(0, 48);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy[47], 47);
        // 1 + 48 reaches one byte past the end, so the range is refused rather than shortened.
        EXPECT_EQ(buffer->GetWritePointer(1, 48), nullptr);
        buffer->ClearDirty();
        EXPECT_EQ(cache.GetBufferCount(), 1u);
        buffer->Release();
    }
    // These counts cover the refused images too: a failed load must leave neither a listed buffer
    // nor a device object behind.
    EXPECT_EQ(cache.GetBufferCount(), 0u);
    EXPECT_EQ(device.GetLiveObjectCount(), 0u);
}

// The first field selects the index size: 0 for one byte, 1 for two, 2 for four. The third is the
// index count and the fourth the data size.
TEST_F(BuffersTest, CompiledIndexBuffers)
{
    struct SCase {
        const char* what;
        std::vector<std::uint8_t> file;
        bool loads;
        std::uint32_t deviceBytes;
    };
    // One-byte indices are stored as two, so three of them need 6 device bytes. In the overflow
    // case 0x40000001 * 4 wraps to 4 in 32 bits, exactly the declared size, so the product has to
    // be checked in a wider type.
    const SCase cases[] = {
        {"16-bit", MakeResource("IDXB", {1, 144, 6, 12}, Bytes(12)), true, 12},
        {"32-bit", MakeResource("IDXB", {2, 168, 2, 8}, Bytes(8)), true, 8},
        {"bytes widened", MakeResource("IDXB", {0, 144, 3, 3}, Bytes(3, 250)), true, 6},
        {"unknown type", MakeResource("IDXB", {3, 144, 1, 8}, Bytes(8)), false, 0},
        {"count beyond the data", MakeResource("IDXB", {2, 144, 3, 8}, Bytes(8)), false, 0},
        {"data cut short", MakeResource("IDXB", {1, 144, 6, 12}, Bytes(12), 2), false, 0},
        {"count overflowing 32 bits", MakeResource("IDXB", {2, 144, 0x40000001u, 4}, Bytes(4)), false, 0},
    };
    for (const SCase& c : cases) {
        // Clears the record of earlier cases, so the one CreateBuffer expected below belongs to
        // this file.
        device.ClearCalls();
        CMemoryFile file(c.file.data(), static_cast<std::uint32_t>(c.file.size()));
        Engine::CIndexBuffer* buffer = cache.CreateIndexBufferFromFile(&file);
        EXPECT_EQ(buffer != nullptr, c.loads) << c.what;
        if (!buffer)
            continue;
        const auto create = Calls("CreateBuffer");
        ASSERT_EQ(create.size(), 1u);
        EXPECT_EQ(buffer->GetSize(), c.deviceBytes) << c.what;
        buffer->Release();
    }
}

TEST_F(BuffersTest, ByteIndicesAreWidened)
{
    auto* data = static_cast<std::uint8_t*>(FileAlloc(4, 0));
    // 255 is the telling value: it must become 0x00FF. Sign extension would make it 0xFFFF.
    const std::uint8_t indices[4] = {0, 1, 255, 7};
    std::memcpy(data, indices, 4);
    Engine::CIndexBuffer* buffer = cache.CreateIndexBuffer(Engine::INDEX_TYPE_8, 144, data, 4);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetDeviceIndexSize(), 2u);
    auto* locked = static_cast<std::uint8_t*>(buffer->Lock(0, 8, false, false));
    ASSERT_NE(locked, nullptr);
    // Each index is followed by its zero high byte, as the low byte comes first.
    const std::uint8_t expected[8] = {0, 0, 1, 0, 255, 0, 7, 0};
    EXPECT_EQ(std::memcmp(locked, expected, 8), 0);
    buffer->Unlock();
    buffer->Release();
}

// A lost device takes the dynamic buffer's device object with it, and the reset makes a new one of
// the same size. The fixed buffer must keep both its device buffer and its contents throughout.
TEST_F(BuffersTest, DynamicBuffersAcrossADeviceReset)
{
    Engine::CVertexBuffer* dynamic = cache.CreateVertexBufferForFormat(0x182, 3);
    auto* data = static_cast<std::uint8_t*>(FileAlloc(48, 0));
    std::memset(data, 0x5A, 48);
    Engine::CVertexBuffer* fixed = cache.CreateVertexBuffer(0x82, data, 3);
    ASSERT_TRUE(dynamic && fixed);
    EXPECT_EQ(dynamic->GetSize(), 96u); // 72 rounded up to 96
    EXPECT_EQ(fixed->GetSize(), 48u);
    const Gfx::BufferId fixedBuffer = fixed->GetDeviceBuffer();

    cache.OnListedDeviceLost();
    EXPECT_EQ(dynamic->GetDeviceBuffer(), Gfx::BufferId::None);
    cache.OnListedDeviceReset();
    EXPECT_NE(dynamic->GetDeviceBuffer(), Gfx::BufferId::None);
    EXPECT_EQ(dynamic->GetSize(), 96u);
    EXPECT_EQ(fixed->GetDeviceBuffer(), fixedBuffer);
    EXPECT_EQ(fixed->GetWritePointer(0, 48)[47], 0x5A);
    fixed->ClearDirty();
    dynamic->Release();
    fixed->Release();
}

class PrimitiveRingTest : public CStateFixture {
protected:
    void SetUp() override
    {
        // Room for ten triangles of 0x82 (48 bytes each): 480 bytes.
        ring = cache.CreatePrimitiveBuffer(Engine::PRIM_TRIANGLE_LIST, 0x82, 30);
        ASSERT_NE(ring, nullptr);
        ASSERT_EQ(ring->GetSize(), 480u);
    }
    void TearDown() override
    {
        // Draw leaves the ring bound as stream 0, so the cache has to let go of it before the ring
        // is released.
        cache.UnbindAll();
        ring->Release();
    }
    // Needs an open batch with room for this many primitives, since each Append has to succeed.
    void Write(std::uint32_t primitives)
    {
        std::vector<std::uint8_t> primitive(ring->GetPrimitiveSize(), 0xEE);
        for (std::uint32_t i = 0; i < primitives; ++i)
            ASSERT_TRUE(ring->Append(primitive.data()));
    }
    Engine::CPrimitiveBuffer* ring = nullptr;
};

// In the recorded lock, args[1] is the byte offset and args[3] the flags. Two batches of four
// triangles take 2 * 192 = 384 of the 480 bytes, which leaves two triangles. Cut to a multiple of
// four that is none, so the third Begin waits on a query and starts again at 0.
TEST_F(PrimitiveRingTest, AppendsWithoutOverwritingThenRestartsAfterASync)
{
    EXPECT_EQ(ring->Begin(4, 1), 4u);
    EXPECT_EQ(Calls("LockBuffer").back().args[3], 0u); // at offset 0: a plain lock
    Write(4);
    ring->End();
    EXPECT_EQ(ring->Begin(4, 2), 4u);
    EXPECT_EQ(Calls("LockBuffer").back().args[1], 192u);
    // This flag promises the device that data already handed over is not touched, so the lock need
    // not wait for it.
    EXPECT_EQ(Calls("LockBuffer").back().args[3], Gfx::kLockNoOverwrite);
    Write(4);
    ring->End();
    // Two left; four at a granularity of four do not fit: synchronise and restart at 0.
    EXPECT_EQ(Count("IssueQuery"), 0u);
    EXPECT_EQ(ring->Begin(4, 4), 4u);
    EXPECT_EQ(Count("IssueQuery"), 1u);
    EXPECT_EQ(ring->GetBatchStart(), 0u);
    EXPECT_EQ(Calls("LockBuffer").back().args[3], 0u);
    ring->End();
    // Six left; nine at a granularity of four are cut to four.
    EXPECT_EQ(ring->Begin(9, 4), 4u);
    EXPECT_EQ(ring->GetBatchStart(), 192u);
    ring->End();
    // The restart relies on the query alone, so no lock may ask the device to discard the buffer.
    for (const Gfx::SRecordedCall& lock : Calls("LockBuffer"))
        EXPECT_EQ(lock.args[3] & Gfx::kLockDiscard, 0u);
}

// End advances past the whole reservation, 3 * 48 = 144 bytes, not just the one triangle written.
// It therefore has to clear bytes 48 to 143, or Draw would send the old contents as geometry.
TEST_F(PrimitiveRingTest, UnwrittenPrimitivesAreZeroedAndStillDrawn)
{
    ASSERT_EQ(ring->Begin(3, 1), 3u);
    std::uint8_t* locked = ring->GetLockedPointer();
    // Stands for stale contents, so the zeros found after End can only have been written by the
    // ring.
    std::memset(locked, 0xCC, 3 * 48);
    Write(1);
    ring->End();
    EXPECT_EQ(ring->GetWriteOffset(), 144u);
    EXPECT_EQ(locked[48], 0);
    EXPECT_EQ(locked[143], 0);
    EXPECT_EQ(locked[47], 0xEE);
    EXPECT_FALSE(ring->Append(locked)); // no batch open

    resources.AddShader(Gfx::EShaderStage::Vertex, 1, Gfx::ShaderId{1});
    resources.AddShader(Gfx::EShaderStage::Pixel, 2, Gfx::ShaderId{2});
    cache.SetVertexShader(1);
    cache.SetPixelShader(2);
    ring->Draw();
    const auto draw = Calls("DrawPrimitive").back();
    EXPECT_EQ(draw.args[1], 0u);
    EXPECT_EQ(draw.args[2], 3u);
    // The test never binds a stream itself; Draw does.
    EXPECT_EQ(cache.GetStreamSource(0), ring);
}

// The ring holds 98304 / 3 = 32768 triangles, so space is not what limits the batch of 30000. The
// limit is 65535 vertices a batch, and 65535 / 3 = 21845. Triangle strips are refused outright.
TEST_F(BuffersTest, TriangleBatchesAreCappedAtTheVertexLimit)
{
    Engine::CPrimitiveBuffer* ring = cache.CreatePrimitiveBuffer(Engine::PRIM_TRIANGLE_LIST, 0x182, 98304);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetSize(), 2359296u);
    EXPECT_EQ(ring->Begin(30000, 1), 21845u);
    ring->End();
    ring->Release();
    EXPECT_EQ(cache.CreatePrimitiveBuffer(Engine::PRIM_TRIANGLE_STRIP, 0x182, 16), nullptr);
}

// A record takes 68 bytes, so four need 272. After three, 204 bytes are used and 84 remain, room
// for one more but not two. The fourth ends at 272, and the last 16 bytes hold no record, so the
// next Begin restarts at 0.
TEST_F(BuffersTest, InstancingRingOverflowOncePerPass)
{
    Engine::CInstancingBuffer* ring = cache.CreateInstancingBuffer(4);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetSize(), 288u); // 272 rounded up
    EXPECT_EQ(ring->Begin(3), 3u);
    ring->End();
    EXPECT_TRUE(ring->HasRoom(1));
    EXPECT_FALSE(ring->HasRoom(2));
    EXPECT_TRUE(ring->HasOverflowed());
    // Begin grants what still fits instead of failing, so callers must use the returned count and
    // not the one they asked for.
    EXPECT_EQ(ring->Begin(5), 1u);
    EXPECT_EQ(ring->GetBatchStart(), 204u);
    ring->End();
    // Fewer than one record left: synchronise, restart and clear the flag.
    EXPECT_EQ(ring->Begin(2), 2u);
    EXPECT_EQ(ring->GetBatchStart(), 0u);
    EXPECT_FALSE(ring->HasOverflowed());
    ring->End();
    ring->Release();
}

// Each frame moves on to the next of three rings, so one that was filled stays untouched for two
// frames while the device may still read it. It is emptied only when its turn comes again. Ten
// lines of two 16-byte vertices make the 320 bytes.
TEST_F(BuffersTest, ThreeRingsInTurn)
{
    Engine::CRingRotation<Engine::CPrimitiveBuffer> rings;
    ASSERT_TRUE(rings.Create([&] { return cache.CreatePrimitiveBuffer(Engine::PRIM_LINE_LIST, 0x82, 2048); }));
    Engine::CPrimitiveBuffer* first = rings.Get();
    ASSERT_EQ(first->Begin(10, 1), 10u);
    first->End();
    rings.NextFrame();
    rings.NextFrame();
    EXPECT_NE(rings.Get(), first);
    EXPECT_EQ(first->GetWriteOffset(), 320u); // untouched for two frames
    rings.NextFrame();
    EXPECT_EQ(rings.Get(), first);
    EXPECT_EQ(first->GetWriteOffset(), 0u);
    EXPECT_EQ(cache.GetBufferCount(), 3u);
    rings.Release();
    EXPECT_EQ(cache.GetBufferCount(), 0u);

    // A ring that cannot be made leaves none.
    Engine::CRingRotation<Engine::CInstancingBuffer> instances;
    int made = 0;
    // The first two calls succeed and the third gives null, so Create has to release the two rings
    // it already holds.
    EXPECT_FALSE(instances.Create([&]() { return ++made < 3 ? cache.CreateInstancingBuffer(16) : nullptr; }));
    EXPECT_EQ(instances.Get(), nullptr);
    EXPECT_EQ(cache.GetBufferCount(), 0u);
}

TEST_F(BuffersTest, FencesWaitForTheirMarker)
{
    Engine::CFence* fence = cache.CreateFence();
    ASSERT_NE(fence, nullptr);
    EXPECT_EQ(cache.GetFenceCount(), 1u);
    // Makes the device report the marker as pending at first, so the wait has to poll repeatedly.
    device.SetQueryPolls(3);
    fence->IssueAndWait();
    // IssueAndWait returns with a marker still outstanding; the separate Wait below is what clears
    // it.
    EXPECT_TRUE(fence->IsIssued());
    fence->Wait();
    EXPECT_FALSE(fence->IsIssued());
    EXPECT_GE(Count("GetQueryData"), 3u);
    cache.OnListedDeviceLost();
    cache.OnListedDeviceReset();
    fence->IssueAndWait();
    EXPECT_TRUE(fence->IsIssued());
    // A fence is deleted directly, not released as the buffers are, and its destructor must take
    // it off the cache's list even with a marker outstanding.
    delete fence;
    EXPECT_EQ(cache.GetFenceCount(), 0u);
}

} // namespace
