#pragma once
// Stand-ins for what the screen passes need of subsystems not in the engine
// yet. Each goes when its own work lands.

#include "core/math/Matrix44.h"

namespace Engine {

// The camera's values the passes read: this frame's and last frame's
// matrices, the vertical field of view, the aspect ratio of the projection
// and the far distance. Stands in for the scene's camera; the renderer fills
// it from the current camera once that exists.
struct SPassCamera {
    CMatrix44 projection;
    CMatrix44 view;
    CMatrix44 previousProjection;
    CMatrix44 previousView;
    float fieldOfView = 0.63f;
    float aspect = 1.0f;
    float farPlane = 400.0f;
};

} // namespace Engine
