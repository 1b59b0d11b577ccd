#pragma once
// The engine's beam service, one per rasterizer: the table of ray
// definitions, the factory of ray instances and their wrappers, and three
// rings of beam vertices used in turn, one per frame, so the ring being
// written is never the one the device may still read.

#include "engine/resources/EffectDefs.h"

#include <cstdint>
#include <vector>

namespace Engine {

class CEngineRayWrapper;
class CRayInstance;

class CRayManager : public CEngineResourceManager<CRay, kResourceRay> {
public:
    static constexpr std::uint32_t kBeamRings = 3;
    static constexpr std::uint32_t kBeamVertexMask = 0x182;
    static constexpr std::uint32_t kBeamVertices = 5461; // 131072 bytes of 24-byte vertices

    explicit CRayManager(CRasterizer* rasterizer);
    CRayManager(CRasterizer* rasterizer, CRasterizerStateCache* cache) : CEngineResourceManager(rasterizer), cache(cache)
    {
    }
    ~CRayManager() override;
    CRayManager(const CRayManager&) = delete;
    CRayManager& operator=(const CRayManager&) = delete;
    CRay* CreateResource(int param) override;

    // Unloads first; the lock, then the three rings.
    bool Init() override;
    // The rings, then the definitions.
    void Unload();
    void Shutdown() override { Unload(); }
    // The next ring, emptied.
    void EndFrame();

    // An instance with one reference for the caller, or null for -1, a
    // definition that does not load or one of another rasterizer.
    CRayInstance* CreateRay(std::int32_t handle, std::uint32_t nodeFlags);
    // A wrapper holding the only reference on a new instance, or null.
    CEngineRayWrapper* CreateRayWrapper(std::int32_t handle, std::uint32_t nodeFlags);
    // From the instance's destructor: the last instance takes its slot.
    void RemoveRay(CRayInstance* instance);

    CRay* GetRay(std::int32_t handle) { return GetResource(handle); }
    CPrimitiveBuffer* GetBeamBuffer() const { return beamBuffers[currentRing]; }
    std::size_t GetRayCount() const { return allRays.size(); }
    CRayInstance* GetRayInstance(std::size_t index) const { return index < allRays.size() ? allRays[index] : nullptr; }

private:
    CRasterizerStateCache* cache;
    std::vector<CRayInstance*> allRays;
    CPrimitiveBuffer* beamBuffers[kBeamRings] = {};
    std::uint32_t currentRing = 0;
};

} // namespace Engine
