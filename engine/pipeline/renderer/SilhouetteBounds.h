#pragma once
// Where the silhouette outlines can show: the screen bounds of the list's
// silhouettes and the regions the outline pass's blur and blend must cover
// so that the outlines come out as a whole-screen pass would draw them.

#include "core/math/Matrix44.h"
#include "engine/pipeline/lights/PassStates.h"
#include "engine/pipeline/renderer/RenderList.h"

#include <cstdint>

namespace Engine {

// Full-size pixels; bottom and right are past the last row and column.
struct SSilhouetteRegions {
    // The down-sample and both blur passes: large enough that the taps past
    // its edge, which read what other passes left in the half-size targets,
    // reach no pixel of the blend's region.
    SScreenRect blur;
    // Every pixel the blurred outline may colour.
    SScreenRect apply;
};

// bounds: the pixels of a width x height screen the silhouettes may cover;
// radius: the blur's reach in half-size texels. Both regions stay on the screen.
SSilhouetteRegions GrowSilhouetteBounds(const SScreenRect& bounds, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t radius);

// The pixels the list's elements may cover when drawn as silhouettes (their
// boxes grown by their silhouette scale), an empty rectangle when none is on
// the screen, the whole screen when a box reaches the camera plane or a
// renderable has no box.
SScreenRect GetSilhouetteScreenBounds(const SRenderList& list, const CMatrix44& viewProjection,
                                      const CMatrix44& cameraWorld, std::uint32_t width, std::uint32_t height);

inline bool IsEmptyRect(const SScreenRect& rect) { return rect.left >= rect.right || rect.top >= rect.bottom; }

} // namespace Engine
