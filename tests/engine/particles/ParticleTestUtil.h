#pragma once
// Modifiers, initializers and emitter trees made from definition text, as
// the loader makes them, by a manager without a rasterizer.

#include "core/defs/DefNode.h"
#include "engine/particles/EmitterDef.h"
#include "engine/particles/Particle.h"
#include "engine/particles/ParticleModifier.h"
#include "engine/resources/EffectDefs.h"
#include "tests/support/GlobalState.h"

#include <memory>
#include <string>

namespace ParticleTest {

inline DefinitionBlock::CDefNodeRef Parse(const std::string& text)
{
    DefinitionBlock::CDefNodeRef root;
    root.LoadDefFromMemory("test.ps", text.data(), text.size(), -1);
    return root;
}

class CParticleFixture {
public:
    CParticleFixture() : system(nullptr, &manager, 0) {}

    // text holds NAME and PARAMS.
    std::unique_ptr<Engine::IParticleModifier> Modifier(const std::string& text)
    {
        return std::unique_ptr<Engine::IParticleModifier>(manager.ReadParticleModifier(Parse(text)));
    }
    std::unique_ptr<Engine::IParticleModifier> Initializer(const std::string& text)
    {
        return std::unique_ptr<Engine::IParticleModifier>(manager.ReadParticleInitializer(Parse(text)));
    }
    // text is the inside of an EMITTERS block.
    std::unique_ptr<Engine::CBaseEmitter> Emitters(const std::string& text)
    {
        return std::unique_ptr<Engine::CBaseEmitter>(manager.CreateEmitterDef(&system, Parse("*EMITTERS { " + text + " }").GetChild("EMITTERS")));
    }

    // Particles draw from the main thread's generator: at a known state for
    // every test, and back as it was after.
    TestSupport::CGlobalRandomSeed globalRandom{0};
    Engine::CParticleSystemManager manager{nullptr};
    Engine::CParticleSystem system;
};

inline Engine::SParticle MakeParticle()
{
    Engine::SParticle particle = Engine::GetDefaultParticle();
    return particle;
}

} // namespace ParticleTest
