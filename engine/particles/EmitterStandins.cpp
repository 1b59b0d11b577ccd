/*
 * Supplies still air: zero direction and zero intensity, whichever manager is passed in.
 */
#include "engine/particles/EmitterStandins.h"

#include "core/math/Vector3.h"

namespace Engine {

void GetParticleWind(const CParticleSystemManager*, CVector3& direction, float& intensity)
{
    direction = CVector3(0.0f, 0.0f, 0.0f);
    intensity = 0.0f;
}

} // namespace Engine
