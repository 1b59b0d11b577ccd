#include "engine/pipeline/renderer/SilhouetteBounds.h"

#include "core/math/BoundingBox.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Engine {

namespace {

// Wind sways a vertex by a few hundredths of its mesh's size, past its box.
constexpr float kSwayMargin = 0.1f;

std::uint32_t Grow(std::uint32_t value, std::uint32_t by, bool up, std::uint32_t limit)
{
    if (up)
        return value >= limit || limit - value <= by ? limit : value + by;
    return value <= by ? 0 : std::min(value - by, limit);
}

SScreenRect GrowRect(const SScreenRect& rect, std::uint32_t by, std::uint32_t width, std::uint32_t height)
{
    return {Grow(rect.top, by, false, height), Grow(rect.left, by, false, width), Grow(rect.bottom, by, true, height),
            Grow(rect.right, by, true, width)};
}

float LargestAxis(const CMatrix44& m)
{
    CVector3 lengths;
    m.GetAxisLengths(lengths);
    return std::max(lengths.x, std::max(lengths.y, lengths.z));
}

} // namespace

SSilhouetteRegions GrowSilhouetteBounds(const SScreenRect& bounds, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t radius)
{
    if (IsEmptyRect(bounds) || width == 0 || height == 0)
        return {};
    // In full-size pixels: the blur's reach is 2 radius; the blend's linear
    // tap adds one half-size texel and the halving's rounding one more.
    const std::uint32_t reach = 2 * radius + 4;
    SSilhouetteRegions regions;
    regions.apply = GrowRect(bounds, reach, width, height);
    // The blur's own taps past its region spoil a band of its reach inside it.
    regions.blur = GrowRect(bounds, 2 * reach, width, height);
    return regions;
}

SScreenRect GetSilhouetteScreenBounds(const SRenderList& list, const CMatrix44& viewProjection,
                                      const CMatrix44& cameraWorld, std::uint32_t width, std::uint32_t height)
{
    const SScreenRect whole{0, 0, height, width};
    CBoundingBox box;
    for (const SRenderElem& elem : list.Elements) {
        if (!elem.Renderable)
            continue;
        const CBoundingBox own = elem.Renderable->GetBoundingBox();
        // A renderable that knows no box of its own may draw anywhere.
        if (!(own.min.x <= own.max.x && own.min.y <= own.max.y && own.min.z <= own.max.z))
            return whole;
        // The silhouette scales the mesh about its own origin.
        CMatrix44 world;
        CMatrix44 scaled;
        CMatrix44 second;
        elem.Renderable->GetInstanceTransform(elem.MeshIndex, cameraWorld, world, second, false);
        elem.Renderable->GetInstanceTransform(elem.MeshIndex, cameraWorld, scaled, second, true);
        const float plain = LargestAxis(world);
        const float scale = plain > 0.0f ? LargestAxis(scaled) / plain : 1.0f;
        if (!std::isfinite(scale))
            return whole;
        const CVector3 origin = world.GetTranslation();
        const CVector3 sway = (own.max - own.min) * kSwayMargin;
        const CBoundingBox grown(own.min - sway, own.max + sway);
        box.Merge(grown);
        box.Merge(CBoundingBox(origin + (grown.min - origin) * scale, origin + (grown.max - origin) * scale));
    }
    if (!(box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z))
        return {};

    CVector3 corners[8];
    for (int k = 0; k < 8; ++k)
        corners[k] = CVector3((k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                              (k & 4) ? box.max.z : box.min.z);
    float bounds[4];
    if (!GetProjectedBounds(viewProjection, corners, 8, bounds))
        return whole;
    const float minX = bounds[0], minY = bounds[1], maxX = bounds[2], maxY = bounds[3];
    // Outwards to whole pixels, in double so that a clamp next to a large size converts exactly.
    const auto toPixel = [](double value, std::uint32_t size, bool up) {
        const double at = std::clamp(value, 0.0, static_cast<double>(size));
        return static_cast<std::uint32_t>(up ? std::ceil(at) : std::floor(at));
    };
    const double w = width;
    const double h = height;
    SScreenRect rect{toPixel(h * (0.5 - maxY * 0.5), height, false), toPixel(w * (minX * 0.5 + 0.5), width, false),
                     toPixel(h * (0.5 - minY * 0.5), height, true), toPixel(w * (maxX * 0.5 + 0.5), width, true)};
    if (IsEmptyRect(rect))
        return {};
    return rect;
}

} // namespace Engine
