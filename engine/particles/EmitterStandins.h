#pragma once
// Stand-ins for the parts of the particle subsystem that are not built yet,
// kept in one place so they go when their work lands:
// - the placed particle systems that the pools hold, and the
//   particle-system manager's factories that make them and the emitter
//   instances (the emitter factory makes the real instances unless a test
//   sets its own);
// - the environment's wind, which the environment manager does not carry
//   yet: no wind.

#include "core/files/RefCounted.h"
#include "engine/particles/ParticleNames.h"

#include <cstdint>

class CVector3;

namespace Engine {

class CBaseEmitter;
class CBaseEmitterInst;
class CParticleSystemManager;

// A placed particle system: restarted when its pool hands it out, stepped and
// submitted as a scene node.
class CParticleSysInst : public IRefCounted {
public:
    CParticleSysInst(std::int32_t resource, std::uint32_t nodeFlags) : resource(resource), nodeFlags(nodeFlags) {}
    virtual void Restart() { ++restartCount; }
    virtual void Update(float dt) { updatedSeconds += dt; }
    virtual void Submit() { ++submitCount; }

    std::int32_t GetResource() const { return resource; }
    std::uint32_t GetNodeFlags() const { return nodeFlags; }
    std::uint32_t GetRestartCount() const { return restartCount; }
    std::uint32_t GetSubmitCount() const { return submitCount; }
    float GetUpdatedSeconds() const { return updatedSeconds; }

private:
    std::int32_t resource;
    std::uint32_t nodeFlags;
    std::uint32_t restartCount = 0;
    std::uint32_t submitCount = 0;
    float updatedSeconds = 0.0f;
};

// The instance factories of the particle-system manager. Each returns an
// instance with one reference for the caller, or null.
class IParticleInstanceFactory {
public:
    virtual CBaseEmitterInst* CreateEmitterInstance(CParticleSystemManager* manager, CParticleSysInst* system,
                                                    const CBaseEmitter* definition) = 0;
    virtual CParticleSysInst* CreateInstance(CParticleSystemManager* manager, std::int32_t resource,
                                             std::uint32_t nodeFlags) = 0;

protected:
    ~IParticleInstanceFactory() = default;
};

// The factory in use: real emitter instances and plain stand-in systems
// unless one was set (null restores them).
IParticleInstanceFactory& GetParticleInstanceFactory();
void SetParticleInstanceFactory(IParticleInstanceFactory* factory);

// The environment's current wind direction and intensity.
void GetParticleWind(const CParticleSystemManager* manager, CVector3& direction, float& intensity);

} // namespace Engine
