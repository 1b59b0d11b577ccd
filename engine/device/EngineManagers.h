#pragma once
// The forward declarations of the managers the rasterizer owns, and the
// device-settings and engine-managed types they are built with.

#include "engine/device/DisplaySettings.h"
#include "engine/device/EngineManaged.h"

#include <cstdint>
#include <memory>

namespace Engine {

// The texture and shader managers are real (engine/resources/), and so are
// the font, model and effect-definition managers, the 3D line queue and the
// debug drawer (engine/resources/, engine/device/).
class CTextureManager;
class CVertexShaderManager;
class CPixelShaderManager;
class CFontManager;
class CModelManager;
class CParticleSystemManager;
class CDecalManager;
class CRayManager;
class CPrimitives3D;
class CDbgDraw;
class CQuadTree;
class CDrawableEngineNode;
class CCamera;

class CPrimitives2D; // engine/draw2d/Primitives2D.h

class CMaterialTypesManager; // engine/pipeline/renderer/MaterialTypesManager.h
class CRenderer;             // engine/pipeline/renderer/Renderer.h

class CLightManager; // engine/pipeline/lights/LightManager.h

class CEnvironmentManager; // engine/pipeline/environment/EnvironmentManager.h

class CFrameBuffer; // engine/device/FrameBuffer.h

} // namespace Engine
