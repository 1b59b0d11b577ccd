/*
 * Creates beam instances and keeps a list of them, and offers one of three vertex rings to write
 * into each frame. CreateRay lists an instance before binding its definition, RemoveRay finds it
 * again by the slot stored in it, and Unload detaches those still listed before the definition
 * table is shut down. Until Init has made the rings, GetBeamBuffer returns null.
 */
#include "engine/scene/effects/RayManager.h"

#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "engine/scene/effects/RayInstance.h"

#include <new>

namespace Engine {

CRayManager::CRayManager(CRasterizer* rasterizer) : CEngineResourceManager(rasterizer), cache(rasterizer) {}

CRayManager::~CRayManager() { Unload(); }

CRay* CRayManager::CreateResource(int param) { return new (std::nothrow) CRay(rasterizer, cache, this, param); }

bool CRayManager::Init()
{
    Unload();
    bool ok = CEngineResourceManager::Init();
    for (CPrimitiveBuffer*& ring : beamBuffers) {
        // After the first failure the remaining rings stay null, as Unload left them.
        if (ok)
            ring = cache ? cache->CreatePrimitiveBuffer(PRIM_TRIANGLE_LIST, kBeamVertexMask, kBeamVertices) : nullptr;
        ok = ok && ring;
    }
    return ok;
}

void CRayManager::Unload()
{
    for (CPrimitiveBuffer*& ring : beamBuffers) {
        if (ring)
            ring->Release();
        ring = nullptr;
    }
    currentRing = 0;
    // Instances still held elsewhere let go of their definitions and forget
    // this manager, which they may outlive.
    for (CRayInstance* ray : allRays) {
        ray->DetachAll();
        ray->manager = nullptr;
    }
    allRays.clear();
    // Named with its class because this class's own Shutdown calls Unload, so a virtual call would
    // recurse without end.
    CEngineResourceManager::Shutdown();
}

void CRayManager::EndFrame()
{
    // The index runs 0, 1, 2, 0, so a ring filled in one frame is emptied at the third EndFrame
    // after that.
    currentRing = (currentRing + 1) % kBeamRings;
    if (CPrimitiveBuffer* ring = beamBuffers[currentRing])
        ring->Reset();
}

CRayInstance* CRayManager::CreateRay(std::int32_t handle, std::uint32_t nodeFlags)
{
    if (handle == -1)
        return nullptr;
    auto* ray = new (std::nothrow) CRayInstance(rasterizer, nodeFlags, this);
    if (!ray)
        return nullptr;
    ray->SetManagerSlot(static_cast<std::int32_t>(allRays.size()));
    allRays.push_back(ray);
    if (!ray->BindDefinition(handle)) {
        ray->Release();
        return nullptr;
    }
    return ray;
}

CEngineRayWrapper* CRayManager::CreateRayWrapper(std::int32_t handle, std::uint32_t nodeFlags)
{
    CRayInstance* ray = CreateRay(handle, nodeFlags);
    if (!ray)
        return nullptr;
    auto* wrapper = new (std::nothrow) CEngineRayWrapper(rasterizer);
    if (wrapper && !wrapper->Attach(ray)) {
        delete wrapper;
        wrapper = nullptr;
    }
    // Drops the creator's reference: an attached wrapper keeps the ray alive, and without one the
    // ray goes here.
    ray->Release();
    return wrapper;
}

void CRayManager::RemoveRay(CRayInstance* ray)
{
    if (!ray)
        return;
    const std::int32_t slot = ray->GetManagerSlot();
    if (slot >= 0 && static_cast<std::size_t>(slot) < allRays.size() && allRays[slot] == ray) {
        // With four rays, removing slot 1 moves the ray from slot 3 there and leaves three.
        allRays[slot] = allRays.back();
        allRays[slot]->SetManagerSlot(slot);
        allRays.pop_back();
    }
}

} // namespace Engine
