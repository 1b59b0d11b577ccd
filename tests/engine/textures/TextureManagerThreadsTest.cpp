/*
 * Checks that memory handed out by LockTexture stays writable while the device objects are
 * released, and that its bytes reach the texture once the device is back. A second thread does the
 * writing, held by a promise until the release is over, and the unlock is tried both before and
 * after the restore.
 */
#include "engine/device/TextureFormat.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "tests/engine/textures/TextureManagerTestFixture.h"
#include "tests/engine/textures/TexturesTestUtil.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

using namespace Engine;
using namespace Platform::Gfx;
using TexturesTest::Bytes;
using TexturesTest::TextureManagerTest;

namespace {

TEST_F(TextureManagerTest, ALockOutlivesADeviceLossAndItsBytesLandAfterTheReset)
{
    ASSERT_TRUE(Start(false));
    // Unlocked while the device object is gone, or once it is back.
    for (const bool unlockWhileLost : {true, false}) {
        // Each round uses names of its own and so does not meet the textures of the round before.
        const std::string name = unlockWhileLost ? "Video A" : "Video B";
        const std::int32_t video = textures->CreateTexture(name.c_str(), 4, 2, 6, kTextureDynamic);
        const std::int32_t idle = textures->CreateTexture((name + " idle").c_str(), 4, 2, 6, kTextureDynamic);
        ASSERT_NE(video, -1);
        ASSERT_NE(idle, -1);
        // Pool 0 is what makes this test meaningful: such a texture loses its device object in the
        // release below.
        ASSERT_EQ(Texture(video)->GetPool(), 0u);
        std::uint32_t pitch = 0;
        auto* bits = static_cast<unsigned char*>(textures->LockTexture(video, pitch));
        ASSERT_NE(bits, nullptr);

        // A decoder thread writes the frame while the main thread loses the device.
        std::promise<void> lost;
        // Waiting on the future puts every write after the release. The pointer is captured by
        // reference and is not changed before the join.
        std::thread decoder([&bits, released = lost.get_future()]() mutable {
            released.wait();
            for (std::uint32_t i = 0; i < 32; ++i)
                bits[i] = static_cast<unsigned char>(0x40 + i);
        });
        rasterizer->ReleaseDeviceObjects();
        EXPECT_EQ(Texture(video)->GetDeviceTexture(), TextureId::None);
        lost.set_value();
        // After the join all 32 bytes are written and visible to this thread, so either unlock
        // below sees the whole frame.
        decoder.join();
        EXPECT_EQ(textures->LockTexture(idle, pitch), nullptr) << "no lock without a device object";

        // Unlocking now has no device texture to write to, so the bytes must be kept until the
        // restore.
        if (unlockWhileLost)
            textures->UnlockTexture(video);
        rasterizer->RestoreDeviceObjects();
        if (!unlockWhileLost)
            textures->UnlockTexture(video);
        EXPECT_FALSE(static_cast<CTexture2D*>(Texture(video))->IsLocked());
        const Bytes level = ReadLevel(video);
        ASSERT_EQ(level.size(), 32u) << name;
        EXPECT_EQ(level[0], 0x40) << name;
        // The bytes run from 0x40 to 0x5F, so the first and the last show that the whole frame
        // arrived.
        EXPECT_EQ(level[31], 0x40 + 31) << name;
        EXPECT_NE(textures->LockTexture(idle, pitch), nullptr);
        textures->UnlockTexture(idle);
    }
}

} // namespace
