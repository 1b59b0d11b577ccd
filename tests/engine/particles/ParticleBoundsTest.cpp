// Particle-system files that ask for more than the game gives an effect,
// loaded by name from a pack as the game loads them: each is cut to the
// bounds or refused with one line on stderr, and what loads is built and
// stepped.

#include "core/math/Random.h"
#include "engine/particles/EmitterDef.h"
#include "engine/particles/EmitterInst.h"
#include "engine/particles/EmittersEmitterInst.h"
#include "engine/particles/ParticlePool.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/resources/EffectDefs.h"
#include "tests/core/defs/DefTestUtil.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace Engine;

namespace {

std::string Billboards(const std::string& keys, const std::string& inside = "")
{
    // The particle life of 10 outlasts the three seconds the tests step, so particles pile up
    // against the bounds instead of dying off.
    return "{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD " + keys +
           " *INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 10 } } } " + inside + " }";
}

// The carried text may itself come from this function, which is how the nested trees below are
// built.
std::string Carriers(std::uint32_t count, const std::string& carried)
{
    return "{ *EMITTER_TYPE EMITTERS *MAX_PARTICLES " + std::to_string(count) +
           " *EMIT_RATE 1000 *EMITTER_ARQUETYPE { *EMITTERS { " + carried + " } } }";
}

std::string System(const std::string& emitters) { return "*PARTICLE_SYSTEM { *EMITTERS { " + emitters + " } }\n"; }

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Holds one loaded system at a time together with what its loading printed. A test that loads
// several in a row releases the system and clears the pointer before the next Load.
class ParticleBounds : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        // A fixed seed makes the random initializers draw the same values on every run.
        GetGlobalRandom().SetSeed(99);
    }
    void TearDown() override
    {
        // Catches the system a failed ASSERT left behind, since TearDown still runs then. It has
        // to go before the manager, which is destroyed later with the fixture's members.
        if (system)
            system->Release();
        system = nullptr;
        DataFolderTest::TearDown();
    }

    // Loads the file by name and builds an instance; stderr in printed.
    CParticleSysInst* Load(const std::string& path)
    {
        // Only the creation is captured, so a line printed while stepping does not count towards
        // the checks on printed.
        testing::internal::CaptureStderr();
        // Overwrites the pointer without releasing what it held. A refused file leaves it null,
        // and TearDown then has nothing to release.
        system = manager.CreateInstanceByName(path.c_str(), 0);
        printed = testing::internal::GetCapturedStderr();
        return system;
    }
    // A few frames of a second each: emission far beyond what fits.
    void Step(int frames)
    {
        for (int i = 0; i < frames; ++i)
            system->Update(1.0f);
    }

    CParticleSystemManager manager{nullptr};
    CParticleSysInst* system = nullptr;
    std::string printed;
};

} // namespace

TEST_F(ParticleBounds, OutsizedCountsAndRatesAreCutToTheBoundsWithOneLineEach)
{
    // A negative rate is bounded by its size and keeps its sign, so -2000000 becomes -81920.
    // Carriers have a lower bound than plain particles, 256 against 8192. The cut comes before the
    // tree is measured: 100000 carriers would be refused for their number of emitters, while 256
    // carriers of 4 particles make 1280 particles in 257 emitters and load.
    const struct {
        const char* file;
        std::string text;
        const char* line;
    } cases[] = {
        {"ParticleSystems/HugePool.ps", System(Billboards("*MAX_PARTICLES 30000000 *SORT BACK_TO_FRONT")),
         "\"ParticleSystems/HugePool.ps\": MAX_PARTICLES 30000000 is more than 8192; using 8192\n"},
        {"ParticleSystems/HugeRate.ps", System(Billboards("*MAX_PARTICLES 8192 *EMIT_RATE 100000000")),
         "\"ParticleSystems/HugeRate.ps\": EMIT_RATE 1e+08 is beyond 81920; using 81920\n"},
        {"ParticleSystems/HugeChance.ps", System(Billboards("*EMIT_RATE -2000000.0")),
         "\"ParticleSystems/HugeChance.ps\": EMIT_RATE -2e+06 is beyond 81920; using -81920\n"},
        {"ParticleSystems/ManyCarriers.ps", System(Carriers(100000, Billboards("*MAX_PARTICLES 4"))),
         "\"ParticleSystems/ManyCarriers.ps\": MAX_PARTICLES 100000 is more than 256; using 256\n"},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& c : cases)
        files.emplace_back(c.file, c.text);
    WritePack(files);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_NE(Load(c.file), nullptr) << printed;
        // Searching allows for text in front of the quoted path. The expected line ends in its own
        // newline, so together with the count of one below nothing can follow it.
        EXPECT_NE(printed.find(c.line), std::string::npos) << printed;
        EXPECT_EQ(Lines(printed), 1) << printed;
        // Both plain and carrier roots pass this cast, and a root of another kind fails the assert
        // instead of being misread.
        auto* root = dynamic_cast<CSingleEmitterInst*>(system->GetRoot());
        ASSERT_NE(root, nullptr);
        ASSERT_NE(root->GetParticlePool(), nullptr);
        EXPECT_LE(root->GetParticlePool()->GetCapacity(), kMaxParticlesPerEmitter);
        Step(3);
        EXPECT_LE(system->GetParticleCount(), kMaxParticlesPerSystem);
        // Clearing the pointer keeps TearDown from releasing the same system twice.
        system->Release();
        system = nullptr;
    }
}

TEST_F(ParticleBounds, TreesThatWouldHoldTooMuchAreRefusedWhole)
{
    // Nested carriers multiply: 200 carriers of 200 carriers of 1,000
    // particles would pre-build 40,201 emitters holding 40 million.
    const std::string fanOut = System(Carriers(200, Carriers(200, Billboards("*MAX_PARTICLES 1000"))));
    // Carriers of empty emitters hold no particles but are still instances.
    const std::string emptyFanOut = System(Carriers(32, Carriers(40, Billboards("*MAX_PARTICLES 0"))));
    // On-death emitters nested far past the parser's bound.
    std::string deep;
    // Each level opens three blocks, so the text nests about 300000 deep and passes the limit of
    // 256 within the first hundred levels. The refusal therefore has to come during parsing, long
    // before the innermost emitter is reached.
    for (int i = 0; i < 100000; ++i)
        deep += "{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *ON_DEATH_EMITTER { *EMITTERS {\n";
    deep += Billboards("*MAX_PARTICLES 1");
    for (int i = 0; i < 100000; ++i)
        deep += "\n} } }";
    WritePack({{"ParticleSystems/FanOut.ps", fanOut},
               {"ParticleSystems/EmptyFanOut.ps", emptyFanOut},
               {"ParticleSystems/Deep.ps", System(deep)}});
    // Carriers count as particles here. The first tree has 200 + 200 * 200 carriers and 40000 *
    // 1000 particles, 40040200 in all, in 1 + 200 + 40000 emitters. The second has 32 + 32 * 40 =
    // 1312, far below the particle bound, so its 1313 emitters alone are enough to refuse it.
    const struct {
        const char* file;
        const char* line;
    } cases[] = {
        {"ParticleSystems/FanOut.ps",
         "\"ParticleSystems/FanOut.ps\": would hold 40040200 particles in 40201 emitters, more than 65536 particles or "
         "1024 emitters; refused\n"},
        {"ParticleSystems/EmptyFanOut.ps", "would hold 1312 particles in 1313 emitters"},
        {"ParticleSystems/Deep.ps", "\"ParticleSystems/Deep.ps\": blocks nested deeper than 256; the file is refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Load(c.file), nullptr);
        EXPECT_NE(printed.find(c.line), std::string::npos) << printed;
        EXPECT_EQ(Lines(printed), 1) << printed;
    }
}

TEST_F(ParticleBounds, EveryShippedSystemFitsWithoutALine)
{
    const std::string folder = std::string(FJT_SOURCE_DIR) + "/data/ParticleSystems";
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".ps")
            files.emplace_back("ParticleSystems/" + std::filesystem::relative(entry.path(), folder).generic_string(),
                               TestSupport::ReadFile(entry.path()));
    // Without this, an empty folder would let the loop below pass without checking anything.
    ASSERT_FALSE(files.empty());
    WritePack(files);
    for (const auto& [path, text] : files) {
        SCOPED_TRACE(path);
        ASSERT_NE(Load(path), nullptr) << printed;
        EXPECT_EQ(printed, "");
        // Measured on the definition, so carriers count at full capacity however few of them are
        // alive.
        const SEmitterTreeSize size = MeasureEmitterTree(system->GetRootDefinition());
        // Room to spare: a tenth of each bound at most.
        EXPECT_LE(size.particles * 10, kMaxParticlesPerSystem) << size.particles;
        // With a bound of 1024 this passes 102 emitters and fails 103.
        EXPECT_LE(size.emitters * 10, kMaxEmittersPerSystem) << size.emitters;
        Step(3);
        system->Release();
        system = nullptr;
    }
}
