#pragma once
// Stand-ins for the decal passes of the decal manager (reported to the
// stand-in watcher, drawing nothing). They go when the decal manager lands.

#include "core/math/BoundingBox.h"

#include <cstdint>

namespace Engine {

class CCamera;
class CDecalManager;
class CFrameBuffer;
class CGBuffer;

// The decal manager's passes: 0 into the G-buffer, 1 on the forward path.
void RenderDecals(CDecalManager* decals, std::uint32_t pass, CGBuffer* gbuffer);
void RenderWaterDecal(CDecalManager* decals, CGBuffer* gbuffer);

} // namespace Engine
