/*
 * Exercises the pools of particles, emitter instances and particle systems: handing out, freeing,
 * clearing and failed creation. For the last two, the fixture installs a counting factory in place
 * of the normal one, so that the pools' requests go through it. The factory keeps a reference of
 * its own to each instance it hands over, which lets a test see a count of 1 once the pool has let
 * go. That reference must be dropped with Clear before the resource is released.
 */
#include "engine/particles/EmitterInst.h"
#include "engine/particles/ParticleInstanceFactory.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/particles/ParticlePool.h"

#include "tests/engine/particles/ParticleTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;

namespace {

// An emitter instance that counts its resets.
class CResetCountingInst final : public CParticleEmitterInst {
public:
    using CParticleEmitterInst::CParticleEmitterInst;
    // Creating an instance must not come through here: the tests expect a count of exactly 1 after
    // it is first handed out.
    void Reset() override
    {
        CParticleEmitterInst::Reset();
        ++resetCount;
    }
    std::uint32_t GetResetCount() const { return resetCount; }

private:
    std::uint32_t resetCount = 0;
};

// Counts what it makes and fails from a given creation on.
class CCountingFactory final : public IParticleInstanceFactory {
public:
    CBaseEmitterInst* CreateEmitterInstance(CParticleSystemManager*, CParticleSysInst* system,
                                            const CBaseEmitter* definition) override
    {
        // Compared before counting, so failAt = 2 lets two through; made then stays at 2 and each
        // later call fails as well.
        if (made == failAt)
            return nullptr;
        ++made;
        auto* instance = new CResetCountingInst(system);
        if (definition && !instance->Init(definition)) {
            instance->Release();
            return nullptr;
        }
        emitters.push_back(instance);
        instance->AddRef(); // the test's own, to watch the pool's go
        return instance;
    }
    // Real systems of the fixture's resource, whatever the pool asks for;
    // the resources asked for are noted. Counted apart from the emitters,
    // since each system's root is one of them.
    CParticleSysInst* CreateInstance(CParticleSystemManager*, std::int32_t resource, std::uint32_t flags) override
    {
        if (systemsMade == systemFailAt)
            return nullptr;
        ++systemsMade;
        asked.push_back(resource);
        // Uses the fixture's own handle, not the one asked for. Making the system also calls
        // CreateEmitterInstance for its root, so the emitters list grows with it.
        CParticleSysInst* system = manager->CreateInstance(handle, flags);
        if (!system)
            return nullptr;
        systems.push_back(system);
        system->AddRef();
        return system;
    }
    ~CCountingFactory() { Clear(); }
    void Clear()
    {
        // The systems first: each holds its root.
        for (CParticleSysInst* system : systems)
            system->Release();
        for (CResetCountingInst* instance : emitters)
            instance->Release();
        // Emptying the lists matters because Clear runs in TearDown and again in the destructor;
        // the second run must not release anything twice.
        systems.clear();
        emitters.clear();
    }

    std::uint32_t made = 0;
    std::uint32_t failAt = 0xFFFFFFFFu;
    std::uint32_t systemsMade = 0;
    std::uint32_t systemFailAt = 0xFFFFFFFFu;
    CParticleSystemManager* manager = nullptr;
    std::int32_t handle = -1;
    std::vector<std::int32_t> asked;
    std::vector<CResetCountingInst*> emitters;
    std::vector<CParticleSysInst*> systems;
};

class ParticlePools : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetParticleInstanceFactory(&factory);
        auto* resource = particles.manager.CreateResource(0);
        ASSERT_NE(resource, nullptr);
        resource->SetName("ParticleSystems/Pooled.ps");
        ASSERT_TRUE(resource->LoadDefinition(ParticleTest::Parse(
            "*PARTICLE_SYSTEM { *EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *EMIT_RATE 10 } } }")));
        factory.manager = &particles.manager;
        factory.handle = particles.manager.AddResource(resource);
    }
    void TearDown() override
    {
        // The test's references go first, while the factory is still installed and the resource
        // still registered. Only then is the factory taken out and the resource released.
        factory.Clear();
        SetParticleInstanceFactory(nullptr);
        particles.manager.Release(factory.handle);
    }
    ParticleTest::CParticleFixture particles;
    // Declared after particles and so destroyed before it, while the manager it points to still
    // exists.
    CCountingFactory factory;
};

} // namespace

TEST(ParticlePool, NewParticlesAreDefaultCopiesWithRunningIdsThatWrapAndSurviveClearing)
{
    CParticlePool pool;
    EXPECT_FALSE(pool.Reserve(0));
    ASSERT_TRUE(pool.Reserve(4));
    SParticle* first = pool.NewParticle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 0);
    EXPECT_EQ(first->size.y, 1.0f);
    EXPECT_EQ(first->mass, 1.0f);
    EXPECT_EQ(first->life, 1.0f);
    EXPECT_EQ(first->color, 0xFFFFFFFFu);
    EXPECT_EQ(first->flags, 0u);
    EXPECT_EQ(pool.NewParticle()->id, 1);
    pool.Init();
    EXPECT_EQ(pool.GetCount(), 0u);
    // Clearing keeps the ids running, and the 65537th particle is 0 again.
    EXPECT_EQ(pool.NewParticle()->id, 2);
    // The pool holds four, so it is cleared before each new particle. Ids 3 to 65535 are used up
    // here, and the next one wraps the 16-bit counter to 0.
    for (std::uint32_t i = 3; i < 65536; ++i) {
        pool.Init();
        ASSERT_NE(pool.NewParticle(), nullptr);
    }
    pool.Init();
    EXPECT_EQ(pool.NewParticle()->id, 0);
    EXPECT_EQ(pool.GetCount(), 1u);
}

TEST(ParticlePool, AFullPoolGivesNullUntilAParticleIsFreed)
{
    CParticlePool pool;
    ASSERT_TRUE(pool.Reserve(1));
    SParticle* only = pool.NewParticle();
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(pool.NewParticle(), nullptr);
    pool.Free(only); // the highest used item: no collection needed
    EXPECT_EQ(pool.GetCount(), 0u);
    EXPECT_NE(pool.NewParticle(), nullptr);
}

TEST(ParticlePool, FreedHolesAreFilledByTheNewestParticleAtCollection)
{
    CParticlePool pool;
    ASSERT_TRUE(pool.Reserve(8));
    for (int i = 0; i < 5; ++i)
        pool.NewParticle();
    SParticle* base = pool.CollectAndGetFirst();
    pool.Free(&base[4]); // newest: the used range shrinks at once
    EXPECT_EQ(pool.GetCount(), 4u);
    // Count is now 3, but the used range still spans items 0 to 3. Collection moves the newest
    // particle, id 3, into item 1, which gives the order 0, 3, 2. A pointer kept across a
    // collection may therefore name another particle or none.
    pool.Free(&base[1]); // a hole
    pool.Free(reinterpret_cast<unsigned char*>(&base[2]) + 4); // off an item boundary: ignored
    EXPECT_EQ(pool.GetCount(), 3u);
    SParticle* live = pool.CollectAndGetFirst();
    ASSERT_EQ(live, base);
    std::vector<int> ids;
    for (std::uint32_t i = 0; i < pool.GetCount(); ++i)
        ids.push_back(live[i].id);
    EXPECT_EQ(ids, (std::vector<int>{0, 3, 2}));
    // Clearing removes every particle at once, the hole list included.
    pool.Free(&live[0]);
    pool.Init();
    EXPECT_EQ(pool.GetCount(), 0u);
    // All eight items must be free again and the ninth request must fail, so clearing has neither
    // lost an item nor left one listed twice.
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(pool.NewParticle(), nullptr);
    EXPECT_EQ(pool.NewParticle(), nullptr);
}

TEST_F(ParticlePools, EmitterPoolInstancesStayWithOneItemAndAllGoOnRelease)
{
    CEmitterPool pool;
    ASSERT_TRUE(pool.Create(nullptr, nullptr, nullptr, 3));
    ASSERT_EQ(factory.emitters.size(), 3u);
    CBaseEmitterInst* a = pool.Alloc();
    CBaseEmitterInst* b = pool.Alloc();
    CBaseEmitterInst* c = pool.Alloc();
    EXPECT_EQ(pool.Alloc(), nullptr);
    EXPECT_EQ(static_cast<CResetCountingInst*>(a)->GetResetCount(), 1u);
    // Freeing swaps instances: the items go from a, b, c to c, b, a with two in use. The next
    // Alloc takes item 2 and so returns a, reset for the second time.
    pool.CPool::FreeAt(0);
    // The hole takes the newest item's instance, and the freed one moves up.
    EXPECT_EQ(pool.GetAt(0), c);
    EXPECT_EQ(pool.GetAt(1), b);
    EXPECT_EQ(pool.GetCount(), 2u);
    EXPECT_EQ(pool.Alloc(), a);
    EXPECT_EQ(static_cast<CResetCountingInst*>(a)->GetResetCount(), 2u);
    pool.CPool::FreeAt(2);
    pool.Release(); // one item free, two in use: all three go
    for (CResetCountingInst* instance : factory.emitters)
        EXPECT_EQ(instance->GetRefCount(), 1) << "only the test's reference is left";
}

TEST_F(ParticlePools, PoolCreationFailsWholeAtTheFirstInstanceThatCannotBeMade)
{
    factory.failAt = 2;
    CEmitterPool emitters;
    EXPECT_FALSE(emitters.Create(nullptr, nullptr, nullptr, 4));
    EXPECT_EQ(emitters.GetCapacity(), 0u);
    ASSERT_EQ(factory.emitters.size(), 2u);
    for (CResetCountingInst* instance : factory.emitters)
        EXPECT_EQ(instance->GetRefCount(), 1);
    // The emitter limit is lifted first, because the roots of the systems come from the same
    // factory. The first system is then made and the second fails.
    factory.made = 0;
    factory.failAt = 0xFFFFFFFFu;
    factory.systemFailAt = 1;
    CParticleSysPool systems;
    EXPECT_FALSE(systems.Create(nullptr, 7, 0, 3));
    ASSERT_EQ(factory.systems.size(), 1u);
    EXPECT_EQ(factory.systems[0]->GetRefCount(), 1);
}

TEST_F(ParticlePools, SystemPoolRestartsWhatItHandsOutAndKeepsEachSystemsIndex)
{
    CParticleSysPool pool;
    // Always visible: a submission without a camera stamps the frame.
    constexpr std::uint32_t kPoolFlags = CDrawableEngineNode::kAlwaysVisible | 0x10;
    ASSERT_TRUE(pool.Create(nullptr, 7, kPoolFlags, 3));
    std::int32_t index = -1;
    CParticleSysInst* first = pool.Acquire(&index);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(factory.asked, (std::vector<std::int32_t>{7, 7, 7}));
    EXPECT_EQ(first->GetDrawableFlags(), kPoolFlags);
    // The cast holds because the factory makes only CResetCountingInst roots.
    const auto resets = [](CParticleSysInst* system) {
        return static_cast<CResetCountingInst*>(system->GetRoot())->GetResetCount();
    };
    EXPECT_EQ(resets(first), 1u) << "restarted when handed out";
    pool.Acquire(&index);
    CParticleSysInst* third = pool.Acquire(&index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(pool.Acquire(), nullptr);
    // The third system moves to position 0 but keeps its index 2, so an index from Acquire stays
    // with the system and is not its position among those in use.
    pool.CPool::FreeAt(0);
    EXPECT_EQ(pool.GetAt(0), third);
    EXPECT_EQ(pool.GetIndexAt(0), 2);
    // Only systems in use are updated and submitted. The freed first system keeps an elapsed time
    // of 0 and the frame stamp 0xFFFFFFFF, which marks one that was not submitted.
    pool.UpdateAll(0.5f);
    pool.SubmitAll();
    EXPECT_EQ(third->GetElapsed(), 0.5f);
    EXPECT_EQ(first->GetElapsed(), 0.0f);
    EXPECT_NE(third->GetFrameStamp(), 0xFFFFFFFFu);
    EXPECT_EQ(first->GetFrameStamp(), 0xFFFFFFFFu) << "a free system is not submitted";
    pool.Clear();
    EXPECT_EQ(pool.GetCount(), 0u);
    EXPECT_NE(pool.Acquire(), nullptr) << "the systems stay in their items";
}
