#pragma once
// The factories through which pools and emitter instances make placed
// systems and child emitter instances. Unless one is set, they are the
// particle-system manager's own; a test sets its own to count or to fail.

#include <cstdint>

namespace Engine {

class CBaseEmitter;
class CBaseEmitterInst;
class CParticleSysInst;
class CParticleSystemManager;

// Each returns an instance with one reference for the caller, or null.
class IParticleInstanceFactory {
public:
    virtual CBaseEmitterInst* CreateEmitterInstance(CParticleSystemManager* manager, CParticleSysInst* system,
                                                    const CBaseEmitter* definition) = 0;
    virtual CParticleSysInst* CreateInstance(CParticleSystemManager* manager, std::int32_t resource,
                                             std::uint32_t nodeFlags) = 0;

protected:
    ~IParticleInstanceFactory() = default;
};

// The factory in use; null restores the manager's.
IParticleInstanceFactory& GetParticleInstanceFactory();
void SetParticleInstanceFactory(IParticleInstanceFactory* factory);

} // namespace Engine
