/*
 * Implements three pools on top of CPool: one stores particles by value, the other two store
 * pointers to instances built in advance by a factory. Creating an instance pool fills every item
 * at once; taking an item then resets or restarts the instance it finds there, and freeing it
 * leaves the instance in place. Reads by position collect first, so an index is good only until
 * the next release. Tearing down an instance pool releases the instances before the block that
 * holds their pointers.
 */
#include "engine/particles/ParticlePool.h"

#include "core/memory/MemoryManager.h"
#include "engine/particles/EmitterInst.h"
#include "engine/particles/ParticleInstanceFactory.h"
#include "engine/particles/ParticleSysInst.h"

#include <cstring>

namespace Engine {

namespace {

// Frees every handed-out item, then drops the list and the top that remain.
void FreeEveryItem(CPool& pool)
{
    // With a top of 2 the index starts at 3 and the loop frees 2, 1 and 0; decrementing inside the
    // test lets an unsigned index reach 0 and stop.
    if (pool.GetTop() != CPool::kNone)
        for (std::uint32_t i = pool.GetTop() + 1; i-- > 0;)
            pool.FreeIndex(i);
    pool.Compact();
}

// The block and the spare item of a swap-mode pool.
void ZeroBlock(CPool& pool) { std::memset(pool.GetBlock(), 0, pool.GetBlockBytes() + pool.GetStride()); }

} // namespace

const SParticle& GetDefaultParticle()
{
    static const SParticle particle = kDefaultParticle;
    return particle;
}

IAllocator* GetParticleAllocator()
{
    if (CMemoryManager* memory = GetMemoryManager())
        return memory;
    return &GetNoControlledAllocator();
}

bool CParticlePool::Reserve(std::uint32_t count)
{
    // The qualified name picks the base's allocation, not this class's Init(), which empties the
    // pool.
    return CPool::Init(sizeof(SParticle), count, MEMCAT_PARTICLE_SYSTEMS, GetParticleAllocator());
}

void CParticlePool::Init() { FreeEveryItem(*this); }

SParticle* CParticlePool::NewParticle()
{
    void* item = CPool::Alloc(nullptr);
    if (!item)
        return nullptr;
    auto* particle = static_cast<SParticle*>(item);
    *particle = GetDefaultParticle();
    // Must follow the copy, which would overwrite the id. The counter has 16 bits, so after 65535
    // comes 0 and ids repeat in a long-lived pool.
    particle->id = nextId++;
    return particle;
}

SParticle* CParticlePool::CollectAndGetFirst()
{
    Compact();
    // A non-null result does not mean there are live particles: read GetCount() too, after this
    // call, as collecting may change the layout.
    return GetBlock() ? static_cast<SParticle*>(GetItem(0)) : nullptr;
}

CBaseEmitterInst* CEmitterPool::InstanceOf(std::uint32_t index) const
{
    CBaseEmitterInst* instance = nullptr;
    // The bound is the capacity, not the used count, so instances in free items can be reached as
    // well; Release() depends on that.
    if (GetBlock() && index < GetCapacity())
        std::memcpy(&instance, GetItem(index), sizeof instance);
    return instance;
}

void CEmitterPool::Release()
{
    // Items are null where Create() stopped early, hence the test on each one.
    for (std::uint32_t i = 0; GetBlock() && i < GetCapacity(); ++i)
        if (CBaseEmitterInst* instance = InstanceOf(i))
            instance->Release();
    definition = nullptr;
    CPool::Release();
}

bool CEmitterPool::Create(CParticleSystemManager* manager, CParticleSysInst* system, const CBaseEmitter* newDefinition,
                          std::uint32_t count)
{
    Release();
    if (!CPool::Init(sizeof(CBaseEmitterInst*), count, MEMCAT_PARTICLE_SYSTEMS, GetParticleAllocator()))
        return false;
    // Needed before the loop: if the third of five instances fails, Release() finds two pointers
    // and three nulls instead of leftover bytes.
    ZeroBlock(*this);
    IParticleInstanceFactory& factory = GetParticleInstanceFactory();
    for (std::uint32_t i = 0; i < count; ++i) {
        CBaseEmitterInst* instance = factory.CreateEmitterInstance(manager, system, newDefinition);
        if (!instance) {
            Release();
            return false;
        }
        std::memcpy(GetItem(i), &instance, sizeof instance);
    }
    // Set last, because Release() clears it; the pool keeps the pointer without owning the
    // definition.
    definition = newDefinition;
    return true;
}

CBaseEmitterInst* CEmitterPool::Alloc()
{
    std::uint32_t index = 0;
    if (!CPool::Alloc(&index))
        return nullptr;
    CBaseEmitterInst* instance = InstanceOf(index);
    if (instance)
        instance->Reset();
    return instance;
}

void CEmitterPool::Clear() { FreeEveryItem(*this); }

CBaseEmitterInst* CEmitterPool::GetAt(std::uint32_t index)
{
    Compact();
    return InstanceOf(index);
}

CParticleSysPool::SItem CParticleSysPool::ReadItem(std::uint32_t index) const
{
    SItem item{nullptr, -1};
    if (GetBlock() && index < GetCapacity())
        std::memcpy(&item, GetItem(index), sizeof item);
    return item;
}

// Does no bounds check: the block must exist and the index lie below the capacity, as in Create().
void CParticleSysPool::WriteItem(std::uint32_t index, const SItem& item) { std::memcpy(GetItem(index), &item, sizeof item); }

void CParticleSysPool::Release()
{
    for (std::uint32_t i = 0; GetBlock() && i < GetCapacity(); ++i)
        if (CParticleSysInst* system = ReadItem(i).system)
            system->Release();
    CPool::Release();
}

bool CParticleSysPool::Create(CParticleSystemManager* manager, std::int32_t resource, std::uint32_t nodeFlags,
                              std::uint32_t count)
{
    Release();
    if (!CPool::Init(sizeof(SItem), count, MEMCAT_PARTICLE_SYSTEMS, GetParticleAllocator()))
        return false;
    ZeroBlock(*this);
    IParticleInstanceFactory& factory = GetParticleInstanceFactory();
    for (std::uint32_t i = 0; i < count; ++i) {
        CParticleSysInst* system = factory.CreateInstance(manager, resource, nodeFlags);
        if (!system) {
            Release();
            return false;
        }
        // The creation index is stored beside the system so that it travels with it when
        // collection exchanges items.
        WriteItem(i, SItem{system, static_cast<std::int32_t>(i)});
    }
    return true;
}

CParticleSysInst* CParticleSysPool::Acquire(std::int32_t* index)
{
    std::uint32_t taken = 0;
    if (!CPool::Alloc(&taken))
        return nullptr;
    const SItem item = ReadItem(taken);
    if (!item.system)
        return nullptr;
    item.system->Restart();
    if (index)
        *index = item.index;
    return item.system;
}

CParticleSysInst* CParticleSysPool::GetAt(std::uint32_t index)
{
    Compact();
    return ReadItem(index).system;
}

std::int32_t CParticleSysPool::GetIndexAt(std::uint32_t index)
{
    Compact();
    return ReadItem(index).system ? ReadItem(index).index : -1;
}

void CParticleSysPool::UpdateAll(float dt)
{
    for (std::uint32_t i = 0; i < GetCount(); ++i)
        if (CParticleSysInst* system = GetAt(i))
            system->Update(dt);
}

void CParticleSysPool::SubmitAll()
{
    // One collection makes the first GetCount() items the live ones; the loop then reads them
    // directly, where UpdateAll() collects again at each step.
    Compact();
    for (std::uint32_t i = 0; i < GetCount(); ++i)
        if (CParticleSysInst* system = ReadItem(i).system)
            system->Submit();
}

void CParticleSysPool::Clear() { FreeEveryItem(*this); }

} // namespace Engine
