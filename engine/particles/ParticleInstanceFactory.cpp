/*
 * Holds the pointer to the factory in use, which starts at a built-in object that forwards to the
 * namespace's emitter function and to the manager it is given.
 */
#include "engine/particles/ParticleInstanceFactory.h"

#include "engine/particles/EmitterInst.h"
#include "engine/resources/EffectDefs.h"

namespace Engine {

namespace {

class CManagerFactory final : public IParticleInstanceFactory {
public:
    CBaseEmitterInst* CreateEmitterInstance(CParticleSystemManager*, CParticleSysInst* system,
                                            const CBaseEmitter* definition) override
    {
        // The qualification is needed: a bare name would find this three-parameter method first
        // and not compile.
        return Engine::CreateEmitterInstance(system, definition);
    }
    CParticleSysInst* CreateInstance(CParticleSystemManager* manager, std::int32_t resource,
                                     std::uint32_t nodeFlags) override
    {
        return manager ? manager->CreateInstance(resource, nodeFlags) : nullptr;
    }
};

CManagerFactory g_managerFactory;
IParticleInstanceFactory* g_factory = &g_managerFactory;

} // namespace

IParticleInstanceFactory& GetParticleInstanceFactory() { return *g_factory; }

// The pointer is borrowed, never deleted here, so a factory must outlive its use.
void SetParticleInstanceFactory(IParticleInstanceFactory* factory) { g_factory = factory ? factory : &g_managerFactory; }

} // namespace Engine
