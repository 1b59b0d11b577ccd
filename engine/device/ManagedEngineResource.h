#pragma once
// A managed resource of an engine manager: the manager's resource part and the
// rasterizer's engine-managed part, whose loss hooks stay empty unless a
// resource needs them.

#include "core/files/Resource.h"
#include "engine/device/EngineManaged.h"

#include <cstdint>

namespace Engine {

class IManagedEngineResource : public IManagedResource, public IEngineManaged {
public:
    IManagedEngineResource(CRasterizer* rasterizer, IResourceManager* manager, std::int32_t param)
        : IManagedResource(param, manager), IEngineManaged(rasterizer)
    {
    }
};

} // namespace Engine
