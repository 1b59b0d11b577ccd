#pragma once
// What the minimap and the off-screen arrows reach of the texture manager and
// the 2D primitives: a seam so that their drawing can be recorded in tests.

#include "core/math/Vector2.h"

#include <cstdint>

class CColor;

class IScreenCanvas {
public:
    virtual ~IScreenCanvas() = default;
    // False without a renderer (a headless client): nothing is loaded or drawn.
    virtual bool HasRenderer() const = 0;
    // The back buffer's size in pixels.
    virtual CVector2 GetScreenSize() const = 0;
    // -1 when the texture cannot be had.
    virtual std::int32_t LoadTexture(const char* name) = 0;
    // A dynamic single-channel 8-bit texture; -1 on failure.
    virtual std::int32_t CreateGreyTexture(const char* name, std::uint32_t width, std::uint32_t height) = 0;
    virtual void* LockTexture(std::int32_t handle, std::uint32_t& pitch) = 0;
    virtual void UnlockTexture(std::int32_t handle) = 0;
    virtual void SetAddressMode(std::int32_t handle, std::uint32_t u, std::uint32_t v) = 0;
    virtual void AddTextureRef(std::int32_t handle) = 0;
    virtual void ReleaseTexture(std::int32_t handle) = 0;
    // (0, 0) for a handle the manager does not hold.
    virtual CVector2 GetTextureSize(std::int32_t handle) = 0;

    virtual void DrawTexturedRect(const CVector2& corner0, const CVector2& corner1, std::int32_t texture,
                                  const CVector2& uvOffset, const CVector2& uvScale, const CColor& colour,
                                  std::int32_t flags, std::int32_t sourceBlend, std::int32_t destBlend) = 0;
    virtual void AddRect(const CVector2& centre, const CVector2& size, float rotation, const CColor& colour,
                         std::int32_t sourceBlend, std::int32_t destBlend) = 0;
    virtual void AddSprite(const CVector2& centre, const CVector2& size, float rotation, std::int32_t texture,
                           const CColor& colour, std::int32_t flags, std::int32_t sourceBlend,
                           std::int32_t destBlend) = 0;
};

// The engine's texture manager and 2D primitives of the running program.
IScreenCanvas& GetEngineScreenCanvas();
