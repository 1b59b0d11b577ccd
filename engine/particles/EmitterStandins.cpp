#include "engine/particles/EmitterStandins.h"

#include "core/math/Vector3.h"
#include "engine/particles/EmitterInst.h"

#include <new>

namespace Engine {

namespace {

class CPlainInstanceFactory final : public IParticleInstanceFactory {
public:
    CBaseEmitterInst* CreateEmitterInstance(CParticleSystemManager*, CParticleSysInst* system,
                                            const CBaseEmitter* definition) override
    {
        return Engine::CreateEmitterInstance(system, definition);
    }
    CParticleSysInst* CreateInstance(CParticleSystemManager*, std::int32_t resource, std::uint32_t nodeFlags) override
    {
        return new (std::nothrow) CParticleSysInst(resource, nodeFlags);
    }
};

CPlainInstanceFactory g_plainFactory;
IParticleInstanceFactory* g_factory = &g_plainFactory;

} // namespace

IParticleInstanceFactory& GetParticleInstanceFactory() { return *g_factory; }

void SetParticleInstanceFactory(IParticleInstanceFactory* factory) { g_factory = factory ? factory : &g_plainFactory; }

void GetParticleWind(const CParticleSystemManager*, CVector3& direction, float& intensity)
{
    direction = CVector3(0.0f, 0.0f, 0.0f);
    intensity = 0.0f;
}

} // namespace Engine
