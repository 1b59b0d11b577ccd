/*
 * Gives effect components one place to make and release engine wrappers, build rotations and
 * ground placements, and check vectors. The creating functions go from the rasterizer to the
 * manager for their kind of effect and stop with null at the first one missing, so callers need no
 * engine checks of their own but must accept a null wrapper.
 */
#include "client/components/ClientEffects.h"

#include "core/math/MathUtils.h"
#include "engine/device/Rasterizer.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "engine/scene/effects/RayManager.h"
#include "engine/scene/nodes/EngineLightWrapper.h"
#include "game/world/ClientEntity.h"

#include <cmath>

namespace ClientEffects {

CClientWorld* WorldOf(const CClientEntity* entity)
{
    return entity ? entity->GetWorld() : nullptr;
}

CQuaternion FacingRotation(float yaw)
{
    CQuaternion q;
    // The half turn comes off the yaw before the conversion: a yaw of PI gives the rotation for
    // zero.
    return q.FromEuler(yaw - PI, 0.0f, 0.0f);
}

bool IsFinite(const CVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

CTransform GroundTransform(const CVector3& point, float yaw, const CVector3& scale)
{
    CTransform transform;
    // The point's height is dropped: (3, 2, 5) is placed at (3, 0, 5), so the decal lies at ground
    // level even for an entity in the air.
    CTransform::InitAxisAngle(transform, CVector3(point.x, 0.0f, point.z), CVector3(0.0f, -1.0f, 0.0f), yaw, scale);
    return transform;
}

Engine::CEngineParticleWrapper* CreateParticles(std::int32_t handle)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CParticleSystemManager* manager = rasterizer ? rasterizer->GetParticleSystemManager() : nullptr;
    return manager && handle != -1 ? manager->CreateParticleWrapper(handle, 0) : nullptr;
}

Engine::CEngineRayWrapper* CreateRay(std::int32_t handle)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CRayManager* manager = rasterizer ? rasterizer->GetRayManager() : nullptr;
    return manager && handle != -1 ? manager->CreateRayWrapper(handle, 0) : nullptr;
}

Engine::CEngineDecalWrapper* CreateDecal(std::int32_t handle, std::uint32_t nodeFlags, std::uint8_t stencilMask)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CDecalManager* manager = rasterizer ? rasterizer->GetDecalManager() : nullptr;
    return manager && handle != -1 ? manager->CreateDecalWrapper(handle, nodeFlags, stencilMask) : nullptr;
}

bool CreatePointLight(Engine::CEnginePointLightWrapper*& out)
{
    // Cleared first, so no path leaves an old pointer behind. A caller must test out as well as
    // the result, since true can come with null.
    out = nullptr;
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CLightManager* manager = rasterizer ? rasterizer->GetLightManager() : nullptr;
    if (!manager)
        return true;
    out = manager->CreatePointLight(1, 0);
    return out != nullptr;
}

void ReleaseParticles(Engine::CEngineParticleWrapper*& wrapper)
{
    if (!wrapper)
        return;
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CParticleSystemManager* manager = rasterizer ? rasterizer->GetParticleSystemManager() : nullptr;
    if (manager)
        manager->ReleaseParticleWrapper(wrapper, CVector3());
    else
        delete wrapper;
    // The caller's own pointer is cleared through the reference, which makes a second release do
    // nothing.
    wrapper = nullptr;
}

} // namespace ClientEffects
