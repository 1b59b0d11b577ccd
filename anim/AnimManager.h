#pragma once
// The clip manager: loads clips by name, shares them by handle, and makes the
// clip instances that play them.

#include "anim/Anim.h"
#include "engine/resources/ResourceManager.h"

namespace Anim {

class CAnimInstance;

class CAnimManager : public CResourceManager<CAnim, kResourceAnim> {
public:
    CAnim* CreateResource(int param) override;

    // An instance with one reference, or null for -1, a clip that is not
    // loaded or one of fewer than 2 frames.
    CAnimInstance* CreateInstance(std::int32_t handle, std::int32_t playMode, std::int32_t advanceMode, float speed);
    // The same by clip name; the clip is loaded when needed.
    CAnimInstance* CreateInstanceByName(const char* name, std::int32_t playMode, std::int32_t advanceMode, float speed);
};

} // namespace Anim
