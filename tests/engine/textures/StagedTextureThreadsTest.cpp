/*
 * Follows one staged texture through creation, locking, preparation and device loss, counting
 * device calls at each step. LockTexture hands out memory that belongs to the texture and not to
 * the device, and PrepareTexture is the step that creates the device texture and uploads what was
 * written. The last part compares this with a texture that is not staged.
 */
#include "engine/device/Rasterizer.h"
#include "tests/engine/textures/TextureManagerTestFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Engine;
using namespace Platform::Gfx;
using TexturesTest::Bytes;
using TexturesTest::TextureManagerTest;

namespace {

constexpr std::uint32_t kStaged = kTextureDynamic | kTextureStaged;

// The sum of all three kinds of call, so an unchanged total shows that none of them was made.
std::size_t DeviceTextureCalls(CRecordingDevice& device)
{
    return device.Count("CreateTexture") + device.Count("LockTexture") + device.Count("UnlockTexture");
}

TEST_F(TextureManagerTest, AStagedTextureIsMadeAndWrittenWithoutTheDeviceAndUploadedWhenPrepared)
{
    ASSERT_TRUE(Start(false));
    const std::size_t before = DeviceTextureCalls(Recording());
    const std::int32_t staged = textures->CreateTexture("Film_0", 4, 2, 6, kStaged, 2);
    ASSERT_NE(staged, -1);
    EXPECT_EQ(Texture(staged)->GetDeviceTexture(), TextureId::None);
    std::uint32_t pitch = 0;
    auto* bits = static_cast<unsigned char*>(textures->LockTexture(staged, pitch));
    ASSERT_NE(bits, nullptr);
    // Four pixels of 4 bytes make a 16-byte row, and two rows make the 32 bytes used below.
    EXPECT_EQ(pitch, 16u);
    EXPECT_EQ(Bytes(bits, bits + 32), Bytes(32, 0)) << "a new copy starts cleared";
    // Written on another thread, as the decode thread does.
    std::thread writer([bits] {
        for (std::uint32_t i = 0; i < 32; ++i)
            bits[i] = static_cast<unsigned char>(0x30 + i);
    });
    // The writes have to be finished before the unlock, since unlocking marks the copy as ready to
    // send.
    writer.join();
    textures->UnlockTexture(staged);
    EXPECT_EQ(DeviceTextureCalls(Recording()), before) << "no device call before the main thread prepares it";

    // Locked: the copy is not sent while it may be half written.
    ASSERT_NE(textures->LockTexture(staged, pitch), nullptr);
    // The device's UnlockTexture count stands for uploads here, as an upload ends with that call.
    const std::size_t unlocks = Recording().Count("UnlockTexture");
    ASSERT_TRUE(textures->PrepareTexture(staged));
    ASSERT_NE(Texture(staged)->GetDeviceTexture(), TextureId::None);
    // Preparing a locked texture succeeds and creates the device object, but leaves the upload for
    // a later call.
    EXPECT_EQ(Recording().Count("UnlockTexture"), unlocks);
    textures->UnlockTexture(staged);
    ASSERT_TRUE(textures->PrepareTexture(staged));
    Bytes level = ReadLevel(staged);
    ASSERT_EQ(level.size(), 32u);
    // Nothing was written during the second lock, so these bytes date from the first one: the
    // skipped upload was postponed, not lost.
    EXPECT_EQ(level[0], 0x30);
    EXPECT_EQ(level[31], 0x30 + 31);
    // Nothing new written: nothing uploaded again.
    const std::size_t uploads = Recording().Count("UnlockTexture");
    ASSERT_TRUE(textures->PrepareTexture(staged));
    EXPECT_EQ(Recording().Count("UnlockTexture"), uploads);

    // The device object goes with a loss and returns, with the copy, when next prepared.
    bits = static_cast<unsigned char*>(textures->LockTexture(staged, pitch));
    ASSERT_NE(bits, nullptr);
    bits[5] = 0xEE;
    textures->UnlockTexture(staged);
    rasterizer->ReleaseDeviceObjects();
    rasterizer->RestoreDeviceObjects();
    // Restoring the device does not bring the staged texture back; the next PrepareTexture does.
    EXPECT_EQ(Texture(staged)->GetDeviceTexture(), TextureId::None);
    ASSERT_TRUE(textures->PrepareTexture(staged));
    level = ReadLevel(staged);
    ASSERT_EQ(level.size(), 32u);
    EXPECT_EQ(level[5], 0xEE);
    // Byte 31 was not touched by the last write, so the whole copy is uploaded again and not only
    // the change.
    EXPECT_EQ(level[31], 0x30 + 31);

    // A texture that is not staged keeps uploading on unlock; preparing it changes nothing.
    const std::int32_t plain = textures->CreateTexture("Plain", 4, 2, 6, kTextureDynamic);
    ASSERT_NE(plain, -1);
    // Taken after creation, so only the effect of PrepareTexture is measured.
    const std::size_t plainBefore = DeviceTextureCalls(Recording());
    EXPECT_TRUE(textures->PrepareTexture(plain));
    EXPECT_EQ(DeviceTextureCalls(Recording()), plainBefore);
    EXPECT_FALSE(textures->PrepareTexture(-1));
}

} // namespace
