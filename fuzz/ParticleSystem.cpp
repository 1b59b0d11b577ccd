// A particle-system definition of any shape: the text goes through the
// definition parser and the loader (CreateEmitterDef, the emitter,
// initializer and modifier readers), and every modifier and initializer of
// what loaded runs once on a few particles. What loaded is then built as a
// placed system, its whole tree of emitter instances with their pools, and
// stepped a few frames. Broken and unknown blocks fail the load or are left
// out; nothing crashes, overruns or leaks, and nothing grows past the bounds
// a system has (within the 1 GiB the fuzz run allows).

#include "core/defs/DefNode.h"
#include "core/math/Transform.h"
#include "engine/particles/EmitterDef.h"
#include "engine/particles/Particle.h"
#include "engine/particles/ParticleModifier.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/resources/EffectDefs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Exercise(const Engine::CBaseEmitter* emitter, int depth)
{
    if (!emitter || depth > 32)
        return;
    if (const auto* group = dynamic_cast<const Engine::CEmittersGroup*>(emitter)) {
        for (const Engine::CBaseEmitter* member : group->members)
            Exercise(member, depth + 1);
        return;
    }
    const auto* single = dynamic_cast<const Engine::CSingleEmitter*>(emitter);
    if (!single)
        return;
    Engine::SParticle particles[4];
    for (std::uint16_t i = 0; i < 4; ++i) {
        particles[i] = Engine::GetDefaultParticle();
        particles[i].id = i;
        particles[i].age = 0.4f * i;
    }
    const CTransform transform(CVector3(1, 2, 3), CQuaternion(0.0f, 0.6f, 0.0f, 0.8f), CVector3(1, 2, 0.5f));
    for (Engine::IParticleModifier* initializer : single->initializers)
        initializer->Apply(transform, particles, 4, 0.0f);
    for (Engine::IParticleModifier* modifier : single->modifiers)
        modifier->Apply(transform, particles, 4, 1.0f / 30.0f);
    Exercise(single->onDeathEmitter, depth + 1);
    if (const auto* carriers = dynamic_cast<const Engine::CEmittersEmitter*>(emitter))
        Exercise(carriers->archetype, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Deeply nested text takes a few megabytes.
    if (size > (4u << 20))
        return 0;
    DefinitionBlock::SetSyntaxFaultReports(false);
    DefinitionBlock::CDefNodeRef root;
    if (!root.LoadDefFromMemory("ParticleSystems/Fuzz.ps", reinterpret_cast<const char*>(data), size, -1))
        return 0;
    static Engine::CParticleSystemManager manager(nullptr);
    Engine::CParticleSystem* resource = manager.CreateResource(0);
    if (!resource)
        return 0;
    resource->SetName("ParticleSystems/Fuzz.ps");
    if (!resource->LoadDefinition(root)) {
        resource->Release();
        return 0;
    }
    Exercise(resource->GetRootEmitter(), 0);
    const Engine::SEmitterTreeSize reach = Engine::MeasureEmitterTree(resource->GetRootEmitter());
    if (reach.particles > Engine::kMaxParticlesPerSystem || reach.emitters > Engine::kMaxEmittersPerSystem)
        std::abort(); // the loader refuses such trees
    const std::int32_t handle = manager.AddResource(resource);
    if (handle == -1)
        return 0;
    if (Engine::CParticleSysInst* system = manager.CreateInstance(handle, 0)) {
        system->SetPosition(CVector3(0, 0, 0));
        const float steps[] = {1.0f / 30.0f, 0.5f, 2.0f, 0.0f, 1.0f / 30.0f};
        for (std::size_t frame = 0; frame < std::size(steps); ++frame) {
            if (frame == 2)
                system->SetPosition(CVector3(50, 0, -20));
            system->Update(steps[frame]);
            if (system->GetParticleCount() > reach.particles)
                std::abort(); // every particle lives in a pool the tree reserved
        }
        system->StopEmitting();
        system->Update(5.0f);
        system->Release();
    }
    manager.Release(handle);
    return 0;
}
