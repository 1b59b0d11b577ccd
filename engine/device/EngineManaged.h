#pragma once
// The base of engine objects that live beside the device: they keep the
// owning rasterizer and hear when a reset is about to destroy default-pool
// objects and when it is over. Managed resources add the manager's part.

#include "core/files/Resource.h"

#include <cstdint>

namespace Engine {

class CRasterizer;

class IEngineManaged {
public:
    explicit IEngineManaged(CRasterizer* rasterizer) : rasterizer(rasterizer) {}
    virtual ~IEngineManaged() = default;
    // Release what a device reset destroys.
    virtual void OnDeviceLost() {}
    // Recreate it after the reset.
    virtual void OnDeviceReset() {}

    CRasterizer* GetRasterizer() const { return rasterizer; }
    CRasterizer* GetOwnerRasterizer() const { return rasterizer; }

protected:
    CRasterizer* rasterizer;
};

// A managed resource of an engine manager.
class IManagedEngineResource : public IManagedResource, public IEngineManaged {
public:
    IManagedEngineResource(CRasterizer* rasterizer, IResourceManager* manager, std::int32_t param)
        : IManagedResource(param, manager), IEngineManaged(rasterizer)
    {
    }
};

} // namespace Engine
