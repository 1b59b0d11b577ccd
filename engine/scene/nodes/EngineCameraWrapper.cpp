#include "engine/scene/nodes/EngineCameraWrapper.h"

#include <new>

namespace Engine {

CEngineCameraWrapper* CreateCameraWrapper(CRasterizer* rasterizer)
{
    if (!rasterizer)
        return nullptr;
    CCamera* camera = new (std::nothrow) CCamera(rasterizer);
    if (!camera)
        return nullptr;
    auto* wrapper = new (std::nothrow) CEngineCameraWrapper(rasterizer);
    if (wrapper && !wrapper->Attach(camera)) {
        delete wrapper;
        wrapper = nullptr;
    }
    // The wrapper's reference keeps the camera; without one it goes here.
    camera->Release();
    return wrapper;
}

} // namespace Engine
