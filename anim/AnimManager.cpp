/*
 * Makes clips for the resource manager base and instances of those clips for callers. Creation by
 * name is creation by handle wrapped in a temporary hold on the clip.
 */
#include "anim/AnimManager.h"

#include "anim/AnimInstance.h"

#include <new>

namespace Anim {

CAnim* CAnimManager::CreateResource(int param) { return new (std::nothrow) CAnim(param, this); }

CAnimInstance* CAnimManager::CreateInstance(std::int32_t handle, std::int32_t playMode, std::int32_t advanceMode,
                                            float speed)
{
    if (handle == -1)
        return nullptr;
    auto* instance = new (std::nothrow) CAnimInstance(this);
    if (!instance)
        return nullptr;
    if (!instance->Init(handle, playMode, advanceMode, speed)) {
        // The failed instance goes through Release, since its lifetime is counted.
        instance->Release();
        return nullptr;
    }
    return instance;
}

CAnimInstance* CAnimManager::CreateInstanceByName(const char* name, std::int32_t playMode, std::int32_t advanceMode,
                                                  float speed)
{
    const std::int32_t handle = Acquire(name);
    if (handle == -1)
        return nullptr;
    CAnimInstance* instance = CreateInstance(handle, playMode, advanceMode, speed);
    // Gives back the Acquire above on success and failure alike; only the instance is handed to
    // the caller.
    Release(handle);
    return instance;
}

} // namespace Anim
