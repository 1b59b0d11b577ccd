#pragma once
// A resource manager of the graphics engine: the resource table of the
// template plus the device-loss hooks, which it forwards to every resource it
// holds in handle order. Each manager makes its own kind of resource. No lock: it runs on the main thread in the reset.

#include "engine/device/EngineManaged.h"
#include "engine/resources/ResourceManager.h"


namespace Engine {

template <typename T, int N>
class CEngineResourceManager : public CResourceManager<T, N>, public IEngineManaged {
public:
    explicit CEngineResourceManager(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}

    void OnDeviceLost() override
    {
        for (std::size_t i = 0; i < this->GetTableSize(); ++i)
            if (T* resource = this->GetSlotResource(i))
                static_cast<IEngineManaged*>(resource)->OnDeviceLost();
    }
    void OnDeviceReset() override
    {
        for (std::size_t i = 0; i < this->GetTableSize(); ++i)
            if (T* resource = this->GetSlotResource(i))
                static_cast<IEngineManaged*>(resource)->OnDeviceReset();
    }
};

} // namespace Engine
