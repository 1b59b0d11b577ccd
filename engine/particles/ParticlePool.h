#pragma once
// The pools of the particle system, over the fixed-size item pool:
// - CParticlePool: the particles of one emitter instance, by value;
// - CEmitterPool: one pre-built child emitter instance per item, for an
//   emitter whose particles carry emitters;
// - CParticleSysPool: pre-built placed particle systems.
// Releases are deferred: a freed item joins the free list (or lowers the used
// range), and the next reader collects, which moves the highest used items
// into the holes, so the live items are then the first count ones. The two
// instance pools run in swap mode: collection exchanges items, so every
// pre-built instance stays owned by exactly one item until the pool goes.

#include "core/memory/Pool.h"
#include "engine/particles/Particle.h"

#include <cstdint>

class IAllocator;

namespace Engine {

class CBaseEmitter;
class CBaseEmitterInst;
class CParticleSysInst;
class CParticleSystemManager;

// The global allocator, or the aligned heap before it exists.
IAllocator* GetParticleAllocator();

class CParticlePool : public CPool {
public:
    CParticlePool() = default;
    ~CParticlePool() override { CParticlePool::Release(); }

    // Room for count particles; false for 0 or when the block cannot be had.
    bool Reserve(std::uint32_t count);
    using CPool::Init;
    // Every particle gone at once; the block and the next id stay.
    void Init();
    // A copy of the default particle with the next id; null when full.
    SParticle* NewParticle();
    // Applies the deferred releases; the live particles are the first
    // GetCount() records from here.
    SParticle* CollectAndGetFirst();

    std::uint32_t GetCount() const { return GetUsed(); }
    std::uint16_t GetNextId() const { return nextId; }

private:
    std::uint16_t nextId = 0;
};

class CEmitterPool : public CPool {
public:
    CEmitterPool() { SetSwapMode(true); }
    ~CEmitterPool() override { CEmitterPool::Release(); }

    // Releases every item's instance (free ones too) and forgets the definition.
    void Release() override;
    // count instances of the definition for the system, made by the manager's
    // factory; false, with nothing kept, when one cannot be made.
    bool Create(CParticleSystemManager* manager, CParticleSysInst* system, const CBaseEmitter* definition,
                std::uint32_t count);
    // The plain item allocation, without a reset.
    void* Alloc(std::uint32_t* index) override { return CPool::Alloc(index); }
    // The next item's instance, reset; null when the pool is full.
    CBaseEmitterInst* Alloc();
    // Collects, then the instance of the item at the index (null outside).
    CBaseEmitterInst* GetAt(std::uint32_t index);
    // The instance of the item at the index as it stands, without collecting
    // (null outside the capacity).
    CBaseEmitterInst* PeekAt(std::uint32_t index) const { return InstanceOf(index); }
    // Every item free again; the instances stay in their items.
    void Clear();

    std::uint32_t GetCount() const { return GetUsed(); }
    const CBaseEmitter* GetDefinition() const { return definition; }

private:
    CBaseEmitterInst* InstanceOf(std::uint32_t index) const;

    const CBaseEmitter* definition = nullptr;
};

class CParticleSysPool : public CPool {
public:
    CParticleSysPool() { SetSwapMode(true); }
    ~CParticleSysPool() override { CParticleSysPool::Release(); }

    // Releases every item's system, free ones too.
    void Release() override;
    // count systems of the resource, each made by the manager's factory with
    // the node flags; false, with nothing kept, when one cannot be made.
    bool Create(CParticleSystemManager* manager, std::int32_t resource, std::uint32_t nodeFlags, std::uint32_t count);
    // The next item's system, restarted, and its creation index when asked;
    // null when the pool is full.
    CParticleSysInst* Acquire(std::int32_t* index = nullptr);
    // Collects, then the item's system or creation index (null or -1 outside).
    CParticleSysInst* GetAt(std::uint32_t index);
    std::int32_t GetIndexAt(std::uint32_t index);
    // The node update and the submission of every active system.
    void UpdateAll(float dt);
    void SubmitAll();
    // Every item free again; the systems stay in their items.
    void Clear();

    std::uint32_t GetCount() const { return GetUsed(); }

private:
    struct SItem {
        CParticleSysInst* system;
        std::int32_t index;
    };
    SItem ReadItem(std::uint32_t index) const;
    void WriteItem(std::uint32_t index, const SItem& item);
};

} // namespace Engine
