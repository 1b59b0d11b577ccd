/*
 * Adds helpers to the texture manager fixture for tests that compare what the device holds with
 * what was written. One pair reads bytes and level counts directly from the device, bypassing the
 * manager's own locks; the other pair builds compiled textures and sets of cube faces for a pack.
 */
#pragma once

#include "engine/device/TextureFormat.h"
#include "tests/engine/textures/TexturesTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace TexturesTest {

using namespace Engine;
using namespace Platform::Gfx;

// The manager fixture with reads of what the device holds and cube writers.
class TextureManagerTest : public TextureManagerFixture {
protected:
    // The bytes of one level as the device holds them.
    Bytes ReadLevel(std::int32_t handle, std::uint32_t face = 0, std::uint32_t level = 0)
    {
        CTexture* texture = Texture(handle);
        SLockedRect locked;
        // An unknown handle or a refused lock gives an empty result, so callers check the size
        // before they index into it.
        if (!texture || !device->LockTexture(texture->GetDeviceTexture(), static_cast<ECubeFace>(face), level,
                                             kLockReadOnly, locked))
            return {};
        const auto* bytes = static_cast<const unsigned char*>(locked.bits);
        // Each level halves the size but never falls below one texel: level 3 of an 8 by 4 texture
        // is 1 by 1, although 4 >> 3 is 0.
        const std::uint32_t levelWidth = std::max(1u, texture->GetWidth() >> level);
        const std::uint32_t levelHeight = std::max(1u, texture->GetHeight() >> level);
        Bytes result;
        // Copies only the texels of each row, so the result has no padding even where the device's
        // pitch is wider.
        for (std::uint32_t row = 0; row < levelHeight; ++row)
            result.insert(result.end(), bytes + std::size_t(row) * locked.pitch,
                          bytes + std::size_t(row) * locked.pitch + levelWidth * GetTextureFormatBits(texture->GetFormat()) / 8);
        device->UnlockTexture(texture->GetDeviceTexture(), static_cast<ECubeFace>(face), level);
        return result;
    }
    // Returns 0 for an unknown handle or a failed query, which cannot be mistaken for a real
    // count.
    std::uint32_t DeviceLevels(std::int32_t handle)
    {
        STextureDesc desc;
        CTexture* texture = Texture(handle);
        return texture && device->GetTextureDesc(texture->GetDeviceTexture(), desc) ? desc.levels : 0;
    }
    std::string Tex(const Bytes& tga, const std::string& options = "")
    {
        return AsText(CompileTexture(scratch, tga, options));
    }
    // Face n is a solid grey of n with full alpha, for example 0xFF030303 for face 3, so tests can
    // tell faces apart. The extra files go into the same pack.
    void WriteCube(const std::string& base, std::uint32_t size, std::vector<std::pair<std::string, std::string>> extra = {})
    {
        for (std::uint32_t face = 0; face < kCubeFaceCount; ++face)
            extra.emplace_back(base + kCubeFaceSuffixes[face] + ".tga",
                               AsText(MakeSolidTga(size, size, 0xFF000000u | (face * 0x10101))));
        WritePack(extra);
    }
};

} // namespace TexturesTest
