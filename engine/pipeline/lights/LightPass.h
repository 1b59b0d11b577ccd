#pragma once
// The light pass's screen bounds of a light (the pass itself is
// CLightManager::RenderLights).

#include "core/math/Matrix44.h"
#include "engine/pipeline/lights/PassStates.h"

#include <cstdint>

namespace Engine {

class CCamera;

// The pixels a light type's volume mesh can cover, placed by its volume
// matrix, with a pixel of margin and clamped to the target (empty for a mesh
// wholly behind the camera); false (and the rectangle untouched) when the
// mesh reaches from the camera plane to behind it or the type has no mesh.
bool VolumeScreenRect(CCamera& camera, std::uint32_t type, const CMatrix44& volumeMatrix, std::uint32_t width,
                      std::uint32_t height, SScreenRect& rect);
// Empty (right = left or bottom = top) when they do not overlap.
SScreenRect IntersectRects(const SScreenRect& a, const SScreenRect& b);

} // namespace Engine
