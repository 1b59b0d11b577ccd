#pragma once
// A particle-system manager without a rasterizer, with resources registered
// from definition text under a name, as a load by name would leave them.

#include "core/math/Random.h"
#include "engine/particles/EmitterInst.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/particles/ParticleSysInst.h"
#include "tests/engine/particles/ParticleTestUtil.h"
#include "tests/support/GlobalState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ParticleTest {

class CPlacedSystemFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (std::int32_t handle : handles)
            manager.Release(handle);
    }

    // text is the inside of an EMITTERS block; -1 when it does not build.
    std::int32_t Register(const std::string& name, const std::string& text)
    {
        Engine::CParticleSystem* resource = manager.CreateResource(0);
        if (!resource)
            return -1;
        resource->SetName(name.c_str());
        if (!resource->LoadDefinition(Parse("*PARTICLE_SYSTEM { *EMITTERS { " + text + " } }"))) {
            resource->Release();
            return -1;
        }
        const std::int32_t handle = manager.AddResource(resource);
        handles.push_back(handle);
        return handle;
    }
    // A BILLBOARD emitter of long-lived particles with the extra keys.
    std::int32_t RegisterBillboards(const std::string& name, const std::string& keys)
    {
        return Register(name, "{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *MAX_PARTICLES 400 " + keys +
                                  " *INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 10 } } } }");
    }
    static std::vector<Engine::SParticle> Particles(Engine::CParticleSysInst* system)
    {
        std::vector<Engine::SParticle> out;
        auto* single = dynamic_cast<Engine::CSingleEmitterInst*>(system ? system->GetRoot() : nullptr);
        if (!single || !single->GetParticlePool())
            return out;
        Engine::CParticlePool& pool = *single->GetParticlePool();
        const Engine::SParticle* first = pool.CollectAndGetFirst();
        for (std::uint32_t i = 0; i < pool.GetCount(); ++i)
            out.push_back(first[i]);
        return out;
    }
    static CVector3 At(float x, float y = 0.0f, float z = 0.0f) { return CVector3(x, y, z); }

    // Particles draw from the main thread's generator: at a known state for
    // every test, and back as it was after.
    TestSupport::CGlobalRandomSeed globalRandom{777};
    Engine::CParticleSystemManager manager{nullptr};
    std::vector<std::int32_t> handles;
};

} // namespace ParticleTest
