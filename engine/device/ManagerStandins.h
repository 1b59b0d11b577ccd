#pragma once
// The watcher through which a test hears the calls into the engine's
// remaining stand-ins (the renderer's decal calls), and the forward
// declarations of the managers the rasterizer owns. The stand-ins keep
// nothing per call.

#include "engine/device/DisplaySettings.h"
#include "engine/device/EngineManaged.h"

#include <cstdint>
#include <memory>

namespace Engine {

class IStandinWatcher {
public:
    virtual ~IStandinWatcher() = default;
    virtual void OnStandinCall(const char* className, const char* operation) = 0;
    // True makes the named class's initialisation fail.
    virtual bool RefusesInit(const char* className) = 0;
};

// None by default: the game's stand-ins report to no one.
void SetStandinWatcher(IStandinWatcher* watcher);
// Tells the watcher, if any, of a call into a stand-in that is no manager of its own.
void ReportStandinCall(const char* className, const char* operation);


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
