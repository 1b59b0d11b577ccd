#pragma once
// Stand-ins for the decal passes of the decal manager and the light
// manager's light pass (reported to the stand-in watcher, drawing nothing).
// Each goes when its own work lands.

#include "core/math/BoundingBox.h"

#include <cstdint>

namespace Engine {

class CCamera;
class CDecalManager;
class CFrameBuffer;
class CGBuffer;

class CLightManager;

// The light manager's deferred light pass, which has nothing to draw with yet.
void RenderLights(CLightManager* lights, CGBuffer* gbuffer, std::int32_t occlusion, const CBoundingBox& casterBounds,
                  bool haveCasterBounds, CFrameBuffer* temp, CFrameBuffer* half, CFrameBuffer* oct);

// The decal manager's passes: 0 into the G-buffer, 1 on the forward path.
void RenderDecals(CDecalManager* decals, std::uint32_t pass, CGBuffer* gbuffer);
void RenderWaterDecal(CDecalManager* decals, CGBuffer* gbuffer);

} // namespace Engine
