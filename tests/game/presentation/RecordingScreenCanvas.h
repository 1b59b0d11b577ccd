/*
 * Lets presentation tests run without a renderer: textures live in a map from handle to entry, and
 * draws and locks are appended to lists in call order. Handles come from one rising counter and
 * are not reused, and an entry is erased when its reference count reaches 0. Public fields make
 * creation, loading or locking fail on demand. The lists grow until a test clears them, so clear
 * them before looking at a single frame.
 */
#pragma once
// A screen canvas that keeps its textures in memory and records every draw.

#include "core/math/Color.h"
#include "game/presentation/ScreenCanvas.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CRecordingScreenCanvas : public IScreenCanvas {
public:
    struct STexture {
        std::string name;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::vector<std::uint8_t> texels;
        // The first reference belongs to whoever created or loaded the texture.
        std::int32_t refs = 1;
        // Lock adds one and Unlock takes one away, so 0 means they are balanced.
        std::int32_t locks = 0;
        // Starts at 9 so that a test can tell an address mode of 0 that was set from one that was
        // not.
        std::uint32_t addressU = 9, addressV = 9;
    };
    struct SDraw {
        char kind = 'T'; // T textured rect, R rect, S sprite
        CVector2 a, b;   // corners, or centre and size
        std::int32_t texture = -1;
        CVector2 uvOffset, uvScale;
        CColor colour;
        float rotation = 0.0f;
        std::int32_t flags = 0;
        std::int32_t sourceBlend = 0, destBlend = 0;
    };

    bool HasRenderer() const override { return renderer; }
    CVector2 GetScreenSize() const override { return screen; }
    std::int32_t LoadTexture(const char* name) override
    {
        for (const std::string& missing : missingTextures) {
            if (missing == name)
                return -1;
        }
        // A loaded texture gets a size but no texels. CreateGreyTexture is the call that allocates
        // them.
        return Add(name, 16, 16);
    }
    std::int32_t CreateGreyTexture(const char* name, std::uint32_t width, std::uint32_t height) override
    {
        // 0 refuses, a positive count is used up and a negative one is left alone. With 1, the
        // first call succeeds and the second returns -1.
        if (createsLeft == 0)
            return -1;
        if (createsLeft > 0)
            --createsLeft;
        const std::int32_t handle = Add(name, width, height);
        textures[handle].texels.assign(static_cast<std::size_t>(width) * height, 0);
        return handle;
    }
    void* LockTexture(std::int32_t handle, std::uint32_t& pitch) override
    {
        auto it = textures.find(handle);
        // A refused lock leaves pitch untouched and is not recorded in lockOrder.
        if (it == textures.end() || failLocks)
            return nullptr;
        ++it->second.locks;
        // One byte per texel and no padding, so the pitch equals the width.
        pitch = it->second.width;
        lockOrder.push_back(handle);
        return it->second.texels.data();
    }
    void UnlockTexture(std::int32_t handle) override { --textures[handle].locks; }
    void SetAddressMode(std::int32_t handle, std::uint32_t u, std::uint32_t v) override
    {
        textures[handle].addressU = u;
        textures[handle].addressV = v;
    }
    void AddTextureRef(std::int32_t handle) override { ++textures[handle].refs; }
    void ReleaseTexture(std::int32_t handle) override
    {
        // Erasing at 0 lets a test prove that everything was given back by finding the map empty.
        // An unknown handle changes nothing: the lookup adds an entry with one reference, which is
        // erased at once.
        if (--textures[handle].refs == 0)
            textures.erase(handle);
    }
    CVector2 GetTextureSize(std::int32_t handle) override
    {
        auto it = textures.find(handle);
        return it == textures.end() ? CVector2(0.0f, 0.0f)
                                    : CVector2(static_cast<float>(it->second.width),
                                               static_cast<float>(it->second.height));
    }
    void DrawTexturedRect(const CVector2& corner0, const CVector2& corner1, std::int32_t texture,
                          const CVector2& uvOffset, const CVector2& uvScale, const CColor& colour, std::int32_t flags,
                          std::int32_t sourceBlend, std::int32_t destBlend) override
    {
        // The values follow the field order of SDraw, so a new field there must be added at the
        // same place in all three draw methods.
        draws.push_back({'T', corner0, corner1, texture, uvOffset, uvScale, colour, 0.0f, flags, sourceBlend, destBlend});
    }
    void AddRect(const CVector2& centre, const CVector2& size, float rotation, const CColor& colour,
                 std::int32_t sourceBlend, std::int32_t destBlend) override
    {
        // Here a and b hold centre and size, not corners, and the texture stays at -1.
        draws.push_back({'R', centre, size, -1, {}, {}, colour, rotation, 0, sourceBlend, destBlend});
    }
    void AddSprite(const CVector2& centre, const CVector2& size, float rotation, std::int32_t texture,
                   const CColor& colour, std::int32_t flags, std::int32_t sourceBlend, std::int32_t destBlend) override
    {
        draws.push_back({'S', centre, size, texture, {}, {}, colour, rotation, flags, sourceBlend, destBlend});
    }

    // Also called by tests to make a texture directly. The caller then owns its one reference and
    // must release it.
    std::int32_t Add(const std::string& name, std::uint32_t width, std::uint32_t height)
    {
        const std::int32_t handle = next++;
        STexture& texture = textures[handle];
        texture.name = name;
        texture.width = width;
        texture.height = height;
        return handle;
    }
    // An erased or unknown handle counts as 0. The lookup uses find so that asking does not create
    // an entry.
    std::int32_t Refs(std::int32_t handle) const
    {
        auto it = textures.find(handle);
        return it == textures.end() ? 0 : it->second.refs;
    }

    bool renderer = true;
    CVector2 screen = CVector2(1920.0f, 1080.0f);
    std::vector<std::string> missingTextures;
    std::int32_t createsLeft = -1; // -1: no limit
    bool failLocks = false;
    std::map<std::int32_t, STexture> textures;
    std::vector<std::int32_t> lockOrder;
    std::vector<SDraw> draws;
    // Starts at 1, so neither 0 nor -1 is ever handed out as a handle.
    std::int32_t next = 1;
};
