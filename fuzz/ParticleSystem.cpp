// A particle-system definition of any shape: the text goes through the
// definition parser and the loader (CreateEmitterDef, the emitter,
// initializer and modifier readers), and every modifier and initializer of
// what loaded runs once on a few particles. Broken and unknown blocks fail
// the load or are left out; nothing crashes, overruns or leaks.

#include "core/defs/DefNode.h"
#include "core/math/Transform.h"
#include "engine/particles/EmitterDef.h"
#include "engine/particles/Particle.h"
#include "engine/particles/ParticleModifier.h"
#include "engine/resources/EffectDefs.h"

#include <cstddef>
#include <cstdint>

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
    if (size > (1u << 16))
        return 0;
    DefinitionBlock::SetSyntaxFaultReports(false);
    DefinitionBlock::CDefNodeRef root;
    if (!root.LoadDefFromMemory("ParticleSystems/Fuzz.ps", reinterpret_cast<const char*>(data), size, -1))
        return 0;
    static Engine::CParticleSystemManager manager(nullptr);
    Engine::CParticleSystem system(nullptr, &manager, 0);
    if (system.LoadDefinition(root))
        Exercise(system.GetRootEmitter(), 0);
    return 0;
}
