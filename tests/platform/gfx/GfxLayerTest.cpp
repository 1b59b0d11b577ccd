#include "platform/Display.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <memory>

using namespace Platform::Gfx;
using Platform::SDisplayModeInfo;
using Platform::GetDesktopDisplayMode;
using Platform::GetDisplayModes;

namespace {

TEST(GfxLayerTest, LevelSizesAreComputedIn64BitsPerFormat)
{
    struct SCase {
        EFormat format;
        std::uint32_t width;
        std::uint32_t height;
        std::uint64_t pitch;
        std::uint64_t bytes;
    };
    const SCase cases[] = {
        {EFormat::A8R8G8B8, 3, 2, 12, 24},
        {EFormat::L8, 5, 5, 5, 25},
        {EFormat::DXT1, 1, 1, 8, 8},   // one 4x4 block
        {EFormat::DXT5, 5, 9, 32, 96}, // 2 x 3 blocks
        {EFormat::A16B16G16R16F, 2, 2, 16, 32},
        {EFormat::Unknown, 4, 4, 0, 0},
        {EFormat::A8R8G8B8, 0x10000, 0x10000, 0x40000, 0x400000000ull},
    };
    for (const SCase& test : cases) {
        EXPECT_EQ(GetLevelPitch(test.format, test.width), test.pitch) << static_cast<int>(test.format);
        EXPECT_EQ(GetLevelBytes(test.format, test.width, test.height), test.bytes) << static_cast<int>(test.format);
    }
    EXPECT_EQ(GetMipLevelCount(256, 64), 9u);
    EXPECT_EQ(GetMipLevelCount(1, 1), 1u);
}

TEST(GfxLayerTest, PrimitiveCountsBecomeVertexCounts)
{
    EXPECT_EQ(GetPrimitiveVertexCount(EPrimitive::TriangleList, 100), 300u);
    EXPECT_EQ(GetPrimitiveVertexCount(EPrimitive::TriangleStrip, 2), 4u);
    EXPECT_EQ(GetPrimitiveVertexCount(EPrimitive::LineList, 150), 300u);
    EXPECT_EQ(GetPrimitiveVertexCount(EPrimitive::LineStrip, 1), 2u);
    EXPECT_EQ(GetPrimitiveVertexCount(EPrimitive::PointList, 7), 7u);
    EXPECT_EQ(GetPrimitiveVertexCount(EPrimitive::TriangleFan, 0), 0u);
    EXPECT_EQ(GetPrimitiveVertexCount(EPrimitive::TriangleList, 0xFFFFFFFFu), 3ull * 0xFFFFFFFFu);
}

TEST(GfxLayerTest, RecordingDeviceRefusesOutOfRangeLocksAndRecordsCalls)
{
    CRecordingSystem system;
    std::unique_ptr<IDevice> device(system.CreateDevice(SPresentParams{}));
    auto& recording = static_cast<CRecordingDevice&>(*device);
    const BufferId buffer = device->CreateBuffer(SBufferDesc{EBufferKind::Vertex, 64, true, EIndexFormat::U16}, nullptr);
    ASSERT_NE(buffer, BufferId::None);
    EXPECT_EQ(device->LockBuffer(buffer, 64, 0, 0), nullptr);
    EXPECT_EQ(device->LockBuffer(buffer, 32, 33, 0), nullptr);
    void* locked = device->LockBuffer(buffer, 32, 32, kLockNoOverwrite);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(device->LockBuffer(buffer, 0, 0, 0), nullptr) << "already locked";
    EXPECT_TRUE(device->UnlockBuffer(buffer));
    device->ReleaseBuffer(buffer);
    EXPECT_EQ(recording.GetLiveObjectCount(), 0u);
    EXPECT_EQ(recording.Count("LockBuffer"), 4u);
    EXPECT_FALSE(device->SetShaderConstantF(EShaderStage::Pixel, 220, nullptr, 4));
    const float values[16] = {};
    EXPECT_TRUE(device->SetShaderConstantF(EShaderStage::Pixel, 220, values, 4));
    EXPECT_FALSE(device->SetShaderConstantF(EShaderStage::Pixel, 221, values, 4));
}

TEST(GfxLayerTest, OffscreenDisplayOffersTheDesktopAndTwoCommonModes)
{
    SDisplayModeInfo desktop;
    std::vector<SDisplayModeInfo> modes;
    if (!GetDesktopDisplayMode(desktop) || !GetDisplayModes(modes))
        GTEST_SKIP() << "no video";
    auto has = [&](std::uint32_t width, std::uint32_t height) {
        return std::any_of(modes.begin(), modes.end(),
                           [&](const SDisplayModeInfo& mode) { return mode.width == width && mode.height == height; });
    };
    EXPECT_TRUE(has(desktop.width, desktop.height));
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string(driver) == "offscreen") {
        EXPECT_TRUE(has(1280, 720));
        EXPECT_TRUE(has(1920, 1080));
    }
}

} // namespace
