// The particle-system manager's placed systems, wrappers, free-running
// effects and renderers; its definition factories sit with the definitions.

#include "engine/device/Rasterizer.h"
#include "engine/particles/EmitterInst.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/particles/ParticlePool.h"
#include "engine/particles/ParticleRenderer.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/resources/EffectDefs.h"

#include <new>
#include <string>
#include <utility>

namespace Engine {

// Unload runs first, while systems that die with their last reference can still remove themselves
// from the list. Those left have an owner elsewhere and are cut loose, not released.
CParticleSystemManager::~CParticleSystemManager()
{
    Unload();
    // Systems still held elsewhere must not call back into a dead manager.
    std::vector<CParticleSysInst*> left;
    // Works on a list taken out of the member, so the loop does not depend on instances staying
    // unchanged.
    left.swap(instances);
    for (CParticleSysInst* system : left)
        system->ForgetManager();
}

bool CParticleSystemManager::Init()
{
    Unload();
    if (!CEngineResourceManager::Init())
        return false;
    // Without a rasterizer there is nothing to draw with, so the manager succeeds with definitions
    // only and no renderers.
    if (!GetRasterizer())
        return true;
    for (std::uint32_t type : {PARTICLE_RENDERER_BILLBOARD, PARTICLE_RENDERER_TRAIL}) {
        IParticleRenderer* renderer = GetRenderer(type);
        const bool ready = renderer && renderer->IsReady();
        // Gives back the reference from GetRenderer; readiness was read before it, as the pointer
        // is not used afterwards. One renderer that is not ready fails the whole Init and drops
        // both.
        if (renderer)
            renderer->Release();
        if (!ready) {
            ReleaseRenderers();
            return false;
        }
    }
    return true;
}

void CParticleSystemManager::Unload()
{
    // Free-running effects go first, while the renderers and the resource table that their
    // teardown may need still exist.
    DestroyAll();
    ReleaseRenderers();
    CEngineResourceManager::Shutdown();
}

void CParticleSystemManager::ReleaseRenderers()
{
    // Walks the addresses of the members so that each slot is nulled as well, and a repeated call
    // finds nothing to release.
    for (IParticleRenderer** slot : {&trailRenderer, &billboardRenderer}) {
        if (*slot)
            (*slot)->Release();
        *slot = nullptr;
    }
}

// Placed systems and wrappers ---------------------------------------------------------------

CParticleSysInst* CParticleSystemManager::CreateInstance(std::int32_t resource, std::uint32_t nodeFlags)
{
    if (resource == -1)
        return nullptr;
    auto* system = new (std::nothrow) CParticleSysInst(GetRasterizer(), nodeFlags, this);
    if (!system)
        return nullptr;
    // The size before the push is the index the system is about to get, which lets RemoveInstance
    // find it without a search.
    system->SetManagerSlot(static_cast<std::int32_t>(instances.size()));
    instances.push_back(system);
    if (!system->Init(resource)) {
        // The system is already listed here; dropping its only reference runs the destructor,
        // which takes it off the list again.
        system->Release();
        return nullptr;
    }
    return system;
}

CParticleSysInst* CParticleSystemManager::CreateInstanceByName(const char* name, std::uint32_t nodeFlags)
{
    const std::int32_t handle = Acquire(name);
    if (handle == -1)
        return nullptr;
    CParticleSysInst* system = CreateInstance(handle, nodeFlags);
    // The reference from Acquire only covers the creation. A system that was built holds its own,
    // and after a failure this gives back the last one taken here.
    Release(handle);
    return system;
}

namespace {

// Takes over the caller's reference to the system on every path. Once attached, the wrapper keeps
// the system alive; if the wrapper cannot be made, the release below lets the system go.
CEngineParticleWrapper* WrapSystem(CRasterizer* rasterizer, CParticleSysInst* system)
{
    if (!system)
        return nullptr;
    auto* wrapper = new (std::nothrow) CEngineParticleWrapper(rasterizer);
    if (wrapper && !wrapper->Attach(system)) {
        delete wrapper;
        wrapper = nullptr;
    }
    system->Release();
    return wrapper;
}

} // namespace

CEngineParticleWrapper* CParticleSystemManager::CreateParticleWrapper(std::int32_t resource, std::uint32_t nodeFlags)
{
    return WrapSystem(GetRasterizer(), CreateInstance(resource, nodeFlags));
}

CEngineParticleWrapper* CParticleSystemManager::CreateParticleWrapperByName(const char* name, std::uint32_t nodeFlags)
{
    const std::int32_t handle = Acquire(name);
    if (handle == -1)
        return nullptr;
    CParticleSysInst* system = CreateInstance(handle, nodeFlags);
    Release(handle);
    return WrapSystem(GetRasterizer(), system);
}

// Free-running effects --------------------------------------------------------------------

bool CParticleSystemManager::SpawnParticleSystem(std::int32_t resource, std::uint32_t nodeFlags,
                                                 const CVector3& position, const CVector3& scale,
                                                 const CQuaternion& rotation, const CColor& color, float life)
{
    CParticleSysInst* system = CreateInstance(resource, nodeFlags);
    if (!system)
        return false;
    CTransform placed = system->GetLocalTransform();
    placed.position = position;
    placed.scale = scale;
    placed.rotation = rotation;
    system->MoveToTransform(placed);
    system->SetInstanceColor(color, true);
    system->AddToQuadTree();
    // A negative life leaves the length to the definitions; zero is passed on as a real value.
    if (life >= 0.0f)
        system->SetLife(life);
    // The reference from CreateInstance passes to the list, so the caller gets only a bool. With
    // zero velocity Update keeps moving the system back to this position.
    freeRunning.push_back(SFreeRunning{system, position, CVector3(0.0f, 0.0f, 0.0f)});
    return true;
}

bool CParticleSystemManager::SpawnParticleSystemByName(const char* name, std::uint32_t nodeFlags,
                                                       const CVector3& position, const CVector3& scale,
                                                       const CQuaternion& rotation, const CColor& color, float life)
{
    const std::int32_t handle = Acquire(name);
    if (handle == -1)
        return false;
    const bool spawned = SpawnParticleSystem(handle, nodeFlags, position, scale, rotation, color, life);
    Release(handle);
    return spawned;
}

// Takes over the caller's reference without adding one, so the caller must not release the system
// afterwards. Update lets it go once its last particle has died.
void CParticleSystemManager::ReleaseInstance(CParticleSysInst* system, const CVector3& velocity)
{
    if (!system)
        return;
    system->SetState(EMITTER_STATE_STOPPED);
    system->StopEmitting();
    freeRunning.push_back(SFreeRunning{system, system->GetLocalPosition(), velocity});
}

void CParticleSystemManager::ReleaseParticleWrapper(CEngineParticleWrapper* wrapper, const CVector3& velocity)
{
    if (!wrapper)
        return;
    // The wrapper's reference goes to the free-running list: one taken here
    // for the list, the wrapper's own given back when it is deleted.
    if (CParticleSysInst* system = wrapper->GetNode()) {
        system->AddRef();
        ReleaseInstance(system, velocity);
    }
    delete wrapper;
}

void CParticleSystemManager::Update(float dt)
{
    for (std::size_t i = 0; i < freeRunning.size();) {
        SFreeRunning& entry = freeRunning[i];
        CParticleSysInst* system = entry.system;
        // The entry keeps its own position and overwrites the node's each frame: at velocity (0,
        // 2, 0) and dt 0.5 the system rises by 1.
        entry.position = entry.position + entry.velocity * dt;
        system->MoveTo(entry.position);
        system->Update(dt);
        if (system->IsAlive()) {
            ++i;
            continue;
        }
        // The erase shifts the next entry into index i, so i stays put; advancing would skip that
        // entry for a frame. The system pointer was copied out earlier because entry no longer
        // refers to it after this.
        freeRunning.erase(freeRunning.begin() + static_cast<std::ptrdiff_t>(i));
        system->Release();
    }
}

void CParticleSystemManager::SubmitAll()
{
    for (std::size_t i = 0; i < freeRunning.size(); ++i)
        freeRunning[i].system->Submit();
}

void CParticleSystemManager::DestroyAll()
{
    std::vector<SFreeRunning> released;
    // Empties the member before any release, so destructors that run here see no half-released
    // list. Systems held elsewhere survive and stay in instances.
    released.swap(freeRunning);
    for (SFreeRunning& entry : released)
        entry.system->Release();
}

void CParticleSystemManager::ResetRenderers()
{
    for (IParticleRenderer* renderer : {billboardRenderer, trailRenderer})
        if (renderer)
            renderer->NextBuffer();
}

void CParticleSystemManager::RemoveInstance(CParticleSysInst* system)
{
    if (!system)
        return;
    // A negative slot turns into a huge index, fails the range check and falls through to the
    // search.
    std::size_t index = static_cast<std::size_t>(system->GetManagerSlot());
    if (index >= instances.size() || instances[index] != system) {
        // Not where its slot says: find it, or it was never listed.
        index = 0;
        while (index < instances.size() && instances[index] != system)
            ++index;
        if (index == instances.size())
            return;
    }
    // Fills the gap with the last system instead of shifting the rest, so order is not kept. With
    // five systems, removing slot 1 moves slot 4 there and renumbers it to 1; removing the last
    // one just writes it over itself before the pop.
    CParticleSysInst* last = instances.back();
    instances[index] = last;
    last->SetManagerSlot(static_cast<std::int32_t>(index));
    instances.pop_back();
}

void CParticleSystemManager::ReloadAll()
{
    // The trees read the definitions that the reload deletes: they go first.
    std::vector<EEmitterState> states;
    // States are matched to systems by index, so instances must not change between this loop and
    // the last one.
    states.reserve(instances.size());
    for (CParticleSysInst* system : instances) {
        states.push_back(system->GetState());
        system->ReleaseRoot();
    }
    for (std::size_t i = 0; i < GetTableSize(); ++i)
        if (CParticleSystem* resource = GetSlotResource(i)) {
            // Copied, so the path does not point into the resource while it is being reloaded.
            const std::string name = resource->GetName();
            resource->LoadFromPath(name.c_str());
        }
    for (std::size_t i = 0; i < instances.size(); ++i) {
        CParticleSysInst* system = instances[i];
        // The state goes straight to the new root: the node still holds the old value, and its own
        // SetState would see no change and return. A system whose definitions failed to load stays
        // listed without a tree.
        if (system->CreateRoot() && system->GetRoot())
            system->GetRoot()->SetState(states[i]);
    }
}

// Pools --------------------------------------------------------------------------------------

CParticleSysPool* CParticleSystemManager::CreateSystemPool(std::int32_t resource, std::uint32_t nodeFlags,
                                                           std::uint32_t count)
{
    auto* pool = new (std::nothrow) CParticleSysPool();
    // A pool that cannot be created is deleted here, so the caller gets either a created pool or
    // null.
    if (pool && !pool->Create(this, resource, nodeFlags, count)) {
        delete pool;
        pool = nullptr;
    }
    return pool;
}

CParticleSysPool* CParticleSystemManager::CreateSystemPoolByName(const char* name, std::uint32_t nodeFlags,
                                                                 std::uint32_t count)
{
    const std::int32_t handle = Acquire(name);
    if (handle == -1)
        return nullptr;
    // The Acquire reference is held until the pool is built, so the resource stays bound while the
    // systems take their own.
    CParticleSysPool* pool = CreateSystemPool(handle, nodeFlags, count);
    Release(handle);
    return pool;
}

// Null as long as there is no rasterizer, so callers have to test the result.
CParticleSystemManager* GetParticleSystemManager()
{
    CRasterizer* rasterizer = GetRasterizer();
    return rasterizer ? rasterizer->GetParticleSystemManager() : nullptr;
}

} // namespace Engine
