/*
 * Does colour arithmetic on four unclamped floats and limits them only when packing, so a sum may
 * exceed 1.0 until ToARGB.
 */
#pragma once
// A float colour, 1.0 = full, and its packed A8R8G8B8 form (alpha in the top
// byte) that every vertex colour and 2D command carries.

#include "core/math/MathUtils.h"

#include <cstdint>

class CColor {
public:
    // The defaults make a new colour equal to ZERO, not BLACK, whose alpha is 1.
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr CColor() = default;
    constexpr CColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    // Only declared here, because the class is still incomplete at this point; the constexpr
    // definitions follow it.
    static const CColor ZERO;
    static const CColor BLACK;
    static const CColor WHITE;
    static const CColor RED;
    static const CColor GREEN;
    static const CColor BLUE;
    static const CColor GREY;
    static const CColor MAGENTA;
    static const CColor YELLOW;
    static const CColor CYAN;
    static const CColor ORANGE;
    static const CColor LIGHT_GREY;
    static const CColor DARK_GREY;
    static const CColor SAND;

    // Each channel clamped to [0, 1], times 255, truncated (NaN gives 0).
    std::uint32_t ToARGB() const
    {
        // ORANGE packs to 0xFFFF7F1F: 0.5 * 255 = 127.5 becomes 127, and 0.125 * 255 = 31.875
        // becomes 31.
        return PackARGB(ColorChannelToByte(r), ColorChannelToByte(g), ColorChannelToByte(b), ColorChannelToByte(a));
    }
    // Each byte / 255.
    CColor& FromARGB(std::uint32_t argb)
    {
        // Byte 128 becomes 128 / 255, about 0.502, not exactly 0.5.
        a = static_cast<float>((argb >> 24) & 0xFFu) / 255.0f;
        r = static_cast<float>((argb >> 16) & 0xFFu) / 255.0f;
        g = static_cast<float>((argb >> 8) & 0xFFu) / 255.0f;
        b = static_cast<float>(argb & 0xFFu) / 255.0f;
        return *this;
    }

    // In place.
    CColor& Add(const CColor& c)
    {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
        return *this;
    }
    // The componentwise product, a new value.
    CColor Modulate(const CColor& c) const { return {r * c.r, g * c.g, b * c.b, a * c.a}; }
    // The whole result is computed before out is written, so out may be this colour or the target.
    // t is not clamped: from 0.25 to 0.75, t = 0.5 gives 0.5 and t = 2 gives 1.25.
    CColor& Lerp(CColor& out, const CColor& to, const float& t) const
    {
        out = {r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t, a + (to.a - a) * t};
        return out;
    }
    CColor& Assign(const CColor& c)
    {
        if (this != &c)
            *this = c;
        return *this;
    }
    // The bounds are inclusive and apply to each channel, alpha included. A NaN channel fails its
    // comparisons, so Differs then returns true.
    bool IsEqual(const CColor& c, float tolerance) const
    {
        return r <= c.r + tolerance && r >= c.r - tolerance && g <= c.g + tolerance && g >= c.g - tolerance &&
               b <= c.b + tolerance && b >= c.b - tolerance && a <= c.a + tolerance && a >= c.a - tolerance;
    }
    bool Differs(const CColor& c) const { return !IsEqual(c, EPSILON); }
};
// Four floats without padding; an added data member or virtual function stops the build here.
static_assert(sizeof(CColor) == 16);

// Being inline, these definitions can sit in a header included by many sources and still name one
// object each.
inline constexpr CColor CColor::ZERO{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr CColor CColor::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr CColor CColor::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr CColor CColor::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr CColor CColor::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr CColor CColor::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr CColor CColor::GREY{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr CColor CColor::MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr CColor CColor::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr CColor CColor::CYAN{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr CColor CColor::ORANGE{1.0f, 0.5f, 0.125f, 1.0f};
inline constexpr CColor CColor::LIGHT_GREY{0.75f, 0.75f, 0.75f, 1.0f};
inline constexpr CColor CColor::DARK_GREY{0.25f, 0.25f, 0.25f, 1.0f};
inline constexpr CColor CColor::SAND{0.89f, 0.8f, 0.57f, 1.0f};
