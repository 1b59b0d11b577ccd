#pragma once
// Stand-ins for the parts of the particle subsystem's neighbours that are not
// built yet, kept in one place so they go when their work lands:
// - the environment's wind, which the environment manager does not carry
//   yet: no wind.

class CVector3;

namespace Engine {

class CParticleSystemManager;

// The environment's current wind direction and intensity.
void GetParticleWind(const CParticleSystemManager* manager, CVector3& direction, float& intensity);

} // namespace Engine
