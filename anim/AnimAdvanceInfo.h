#pragma once
// The input of one animation step.

#include "core/math/Transform.h"

namespace Anim {

struct SAnimAdvanceInfo {
    float dt = 0.0f; // seconds
    // The object's movement over the step relative to the previous one; only
    // the position is read, by clips that advance by distance.
    CTransform motion;
    // Advance by the distance moved whatever its direction.
    bool distanceOnly = false;
};

} // namespace Anim
