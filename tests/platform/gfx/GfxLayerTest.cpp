/*
 * Tests the parts of the graphics layer that need no GL context: format and primitive arithmetic,
 * the recording device, the display mode list and the depth bias conversion. The recording device
 * tests create a device from a CRecordingSystem, drive it through the IDevice interface, then read
 * the call log, register contents and byte accounting through the concrete class. Each of them
 * makes its own system and device, so counts start from zero. The display test depends on the
 * machine and skips itself where there is no video.
 */
#include "platform/Display.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GlFormats.h"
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
    // Pitch is the bytes in one row, or in one row of 4x4 blocks for DXT formats, with partial
    // blocks rounded up. DXT5 at 5 x 9 has 2 blocks of 16 bytes across, so pitch 32, and 3 rows,
    // so 96 bytes. The last row needs 0x400000000 bytes, which 32-bit arithmetic would wrap to 0.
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
    // The longer side sets the count: 256 halves down to 1 in 9 levels, while the side of 64
    // reaches 1 earlier and stays there.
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
    // Zero primitives need zero vertices; a bare count + 2 for the fan would give 2.
    EXPECT_EQ(GetPrimitiveVertexCount(EPrimitive::TriangleFan, 0), 0u);
    // The product exceeds 32 bits, so the multiplication has to be done in 64 bits or it wraps.
    EXPECT_EQ(GetPrimitiveVertexCount(EPrimitive::TriangleList, 0xFFFFFFFFu), 3ull * 0xFFFFFFFFu);
}

TEST(GfxLayerTest, RecordingDeviceRefusesOutOfRangeLocksAndRecordsCalls)
{
    CRecordingSystem system;
    std::unique_ptr<IDevice> device(system.CreateDevice(SPresentParams{}));
    // The cast is unchecked and holds because the device came from a CRecordingSystem. It opens up
    // the inspection calls that IDevice does not offer.
    auto& recording = static_cast<CRecordingDevice&>(*device);
    const BufferId buffer = device->CreateBuffer(SBufferDesc{EBufferKind::Vertex, 64, true, EIndexFormat::U16}, nullptr);
    ASSERT_NE(buffer, BufferId::None);
    // The arguments are offset, then size. An offset equal to the buffer's 64 bytes is already out
    // of range, even with size 0.
    EXPECT_EQ(device->LockBuffer(buffer, 64, 0, 0), nullptr);
    // 32 + 33 ends at 65, one byte past the end; the next lock, 32 + 32, ends exactly at 64 and is
    // accepted.
    EXPECT_EQ(device->LockBuffer(buffer, 32, 33, 0), nullptr);
    void* locked = device->LockBuffer(buffer, 32, 32, kLockNoOverwrite);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(device->LockBuffer(buffer, 0, 0, 0), nullptr) << "already locked";
    EXPECT_TRUE(device->UnlockBuffer(buffer));
    device->ReleaseBuffer(buffer);
    EXPECT_EQ(recording.GetLiveObjectCount(), 0u);
    // Refused calls are recorded too: three of these four locks returned null.
    EXPECT_EQ(recording.Count("LockBuffer"), 4u);
    // The range is valid here, so the null pointer alone causes the refusal. The same range with
    // data passes, ending at register 223, while starting at 221 would reach 224 and is refused.
    EXPECT_FALSE(device->SetShaderConstantF(EShaderStage::Pixel, 220, nullptr, 4));
    const float values[16] = {};
    EXPECT_TRUE(device->SetShaderConstantF(EShaderStage::Pixel, 220, values, 4));
    EXPECT_FALSE(device->SetShaderConstantF(EShaderStage::Pixel, 221, values, 4));
}

// What the GL device refuses the recording device refuses, and what GL holds
// for an object is what the recording device counts.
TEST(GfxLayerTest, RecordingDeviceKeepsTheGlDevicesLimitsAndAccounting)
{
    CRecordingSystem system;
    std::unique_ptr<IDevice> device(system.CreateDevice(SPresentParams{}));
    auto& recording = static_cast<CRecordingDevice&>(*device);
    SCaps caps;
    ASSERT_TRUE(device->GetCaps(caps));
    EXPECT_EQ(caps.maxTextureSize, kMaxTextureSize);

    auto texture = [](std::uint32_t width, std::uint32_t height, EFormat format, std::uint32_t levels = 1,
                      std::uint32_t usage = 0) {
        STextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        desc.levels = levels;
        desc.usage = usage;
        return desc;
    };
    struct SCase {
        STextureDesc desc;
        bool made;
    };
    const SCase cases[] = {
        {texture(kMaxTextureSize, 4, EFormat::L8), true},
        {texture(kMaxTextureSize + 1, 4, EFormat::L8), false},
        {texture(4, kMaxTextureSize + 1, EFormat::L8), false},
        // 16384 x 16384 x 8 bytes is more than one level may hold.
        {texture(kMaxTextureSize, kMaxTextureSize, EFormat::A16B16G16R16F), false},
        {texture(16, 16, EFormat::A8R8G8B8, 1, kUsageDepthStencil), false},
        {texture(16, 16, EFormat::NullTarget), false},
        {texture(16, 16, EFormat::D24S8, 1, kUsageDepthStencil), true},
    };
    for (const SCase& test : cases) {
        const TextureId id = device->CreateTexture(test.desc);
        EXPECT_EQ(id != TextureId::None, test.made) << test.desc.width << "x" << test.desc.height << " format "
                                                    << static_cast<int>(test.desc.format);
        // Runs for refused rows as well, with the id None. Releasing as it goes also leaves
        // nothing counted when the byte totals are checked below.
        device->ReleaseTexture(id);
    }
    // 0x80000000 is one byte more than a signed 32-bit size can hold.
    EXPECT_EQ(device->CreateBuffer(SBufferDesc{EBufferKind::Vertex, 0x80000000u, false, EIndexFormat::U16}, nullptr),
              BufferId::None);
    EXPECT_EQ(device->CreateDepthStencilSurface(kMaxTextureSize + 1, 16, EFormat::D24S8), SurfaceId::None);

    // A cube with its chain, and a buffer: counted as the GL device holds them.
    STextureDesc cube = texture(64, 64, EFormat::A8R8G8B8, 0);
    cube.type = ETextureType::Cube;
    const TextureId cubeId = device->CreateTexture(cube);
    const BufferId buffer = device->CreateBuffer(SBufferDesc{EBufferKind::Index, 1000, false, EIndexFormat::U16}, nullptr);
    ASSERT_NE(cubeId, TextureId::None);
    ASSERT_NE(buffer, BufferId::None);
    // Level count 0 asks for the full chain, 64 down to 1. That is 5461 texels a face, times 6
    // faces and 4 bytes, or 131064 bytes; the index buffer then adds its 1000.
    EXPECT_EQ(GetTextureBytes(cube), 6u * (4096 + 1024 + 256 + 64 + 16 + 4 + 1) * 4);
    EXPECT_EQ(recording.GetAccountedBytes(), GetTextureBytes(cube) + 1000);
    device->ReleaseTexture(cubeId);
    device->ReleaseBuffer(buffer);
    EXPECT_EQ(recording.GetAccountedBytes(), 0u);
}

TEST(GfxLayerTest, RecordingDeviceKeepsWhatTheRegistersHold)
{
    CRecordingSystem system;
    std::unique_ptr<IDevice> device(system.CreateDevice(SPresentParams{}));
    auto& recording = static_cast<CRecordingDevice&>(*device);
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Two registers of four floats: 254 takes 1 to 4 and 255 takes 5 to 8, which is why component
    // 3 of register 255 reads 8 below.
    ASSERT_TRUE(device->SetShaderConstantF(EShaderStage::Vertex, 254, values, 2));
    ASSERT_TRUE(device->SetShaderConstantF(EShaderStage::Pixel, 3, values + 4, 1));
    EXPECT_EQ(recording.GetConstantF(EShaderStage::Vertex, 255)[3], 8.0f);
    EXPECT_EQ(recording.GetConstantF(EShaderStage::Pixel, 3)[0], 5.0f);
    EXPECT_EQ(recording.GetConstantF(EShaderStage::Vertex, 3)[0], 0.0f) << "the stages are apart";
    EXPECT_EQ(recording.GetConstantF(EShaderStage::Pixel, kPixelConstantCount), nullptr);
    const auto calls = recording.GetCalls();
    // Only the two set calls are in the log; creating the device and reading registers back add no
    // entries.
    ASSERT_EQ(calls.size(), 2u);
    // Three leading arguments come before the float data, so the eight values occupy args 3 to 10,
    // each stored as its bit pattern.
    EXPECT_EQ(calls[0].args.size(), 3u + 8u);
    EXPECT_EQ(calls[0].args[3], FloatBits(1.0f));
    EXPECT_EQ(calls[0].args[10], FloatBits(8.0f));

    const std::int32_t ints[4] = {7, -1, 0, 2};
    const std::int32_t bools[2] = {0, 5};
    ASSERT_TRUE(device->SetShaderConstantI(EShaderStage::Pixel, 15, ints, 1));
    ASSERT_TRUE(device->SetShaderConstantB(EShaderStage::Vertex, 14, bools, 2));
    // Registers 15 and 16 would be needed, but 15 is the last. The refusal must write nothing:
    // register 15 still reads true below, though this call offered it 0.
    EXPECT_FALSE(device->SetShaderConstantB(EShaderStage::Vertex, 15, bools, 2));
    EXPECT_EQ(recording.GetConstantI(EShaderStage::Pixel, 15)[1], -1);
    EXPECT_FALSE(recording.GetConstantB(EShaderStage::Vertex, 14));
    // The source value was 5; any nonzero integer counts as true.
    EXPECT_TRUE(recording.GetConstantB(EShaderStage::Vertex, 15));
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
    // The two fixed modes are promised only under SDL's offscreen driver, so they are checked only
    // when the environment selects it. The variable may be unset, hence the null test before the
    // comparison.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string(driver) == "offscreen") {
        EXPECT_TRUE(has(1280, 720));
        EXPECT_TRUE(has(1920, 1080));
    }
}

} // namespace

TEST(GlDepthBiasTest, ABiasInDepthUnitsBecomesStepsOfTheTwentyFourBitBuffer)
{
    struct SCase {
        float bias;
        float units;
    };
    // Whole steps come out exact: one step of 2^-24 is one unit.
    for (const SCase& c : {SCase{0.0f, 0.0f}, SCase{1.0f / 16777216.0f, 1.0f}, SCase{3.0f / 16777216.0f, 3.0f},
                           SCase{-1.0f / 16777216.0f, -1.0f}})
        EXPECT_EQ(Platform::Gfx::DepthBiasUnits(c.bias), c.units) << c.bias;
    // 0.001 * 16777216 is not a whole number of steps. The fraction is kept rather than rounded,
    // so the comparison allows for float error.
    EXPECT_FLOAT_EQ(Platform::Gfx::DepthBiasUnits(0.001f), 16777.216f);
}
