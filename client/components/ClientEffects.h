#pragma once
// What the small effect clients share: the engine managers they make their
// wrappers from (absent in a headless world), the facing the models use and
// the finite check every pushed or placed value passes.

#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"

#include <cstdint>

class CClientEntity;
class CClientWorld;

namespace Engine {
class CEngineDecalWrapper;
class CEngineParticleWrapper;
class CEnginePointLightWrapper;
class CEngineRayWrapper;
} // namespace Engine

namespace ClientEffects {

CClientWorld* WorldOf(const CClientEntity* entity);

// The models' facing for a yaw: turned half a turn, as the entity's models are.
CQuaternion FacingRotation(float yaw);

bool IsFinite(const CVector3& v);

// A ground decal's placement: under the point, turned by the yaw. A decal
// projects along its own +Z, so it first looks straight down.
CTransform GroundTransform(const CVector3& point, float yaw, const CVector3& scale);

// Null for a handle of -1 or without the engine's manager.
Engine::CEngineParticleWrapper* CreateParticles(std::int32_t handle);
Engine::CEngineRayWrapper* CreateRay(std::int32_t handle);
Engine::CEngineDecalWrapper* CreateDecal(std::int32_t handle, std::uint32_t nodeFlags, std::uint8_t stencilMask);
// True without a light manager (a headless world: out stays null); false
// only when the manager refuses.
bool CreatePointLight(Engine::CEnginePointLightWrapper*& out);

// Hands the system to the particle manager to finish on its own (deleted
// when there is none); the pointer is cleared.
void ReleaseParticles(Engine::CEngineParticleWrapper*& wrapper);

template <typename T> void Delete(T*& pointer)
{
    delete pointer;
    pointer = nullptr;
}

} // namespace ClientEffects
