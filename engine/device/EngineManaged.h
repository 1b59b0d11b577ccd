#pragma once
// The base of every engine object that lives beside the device: it keeps the
// owning rasterizer and hears about device resets.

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

protected:
    CRasterizer* rasterizer;
};

} // namespace Engine
