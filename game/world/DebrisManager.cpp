/*
 * Creates debris instances, keeps the list of live ones and runs the timed ones to their end.
 * CreateInstance builds and lists an instance; Time pushes it and adds it to the timed list, which
 * Update, Interpolate and Render walk. An instance that was created but not timed is therefore
 * left to its holder for updating and drawing, though FreezeAll and RestoreAll still reach it
 * through the list of live ones. Releasing an expired entry leads back through the instance's
 * destructor to RemoveInstance.
 */
#include "game/world/DebrisManager.h"

#include "game/world/DebrisInstance.h"

#include <algorithm>
#include <cmath>
#include <new>

CDebrisManager::CDebrisManager(CPhysicWorld* world) : CPhysicResourceManager(world) {}

CDebrisManager::~CDebrisManager() { CDebrisManager::Shutdown(); }

void CDebrisManager::Shutdown()
{
    // The timed instances hold resource handles of their own, so they go before the table is
    // emptied.
    DeleteTimedDebris();
    // Holders that still keep a handle find it gone; their later release is a no-op.
    for (std::size_t i = 0; i < GetTableSize(); ++i)
        while (GetSlotResource(i))
            ReleaseHandle(static_cast<int>(i));
    CPhysicResourceManager::Shutdown();
}

CDebrisInstance* CDebrisManager::CreateInstance(std::int32_t handle, const CTransform& spawnTransform,
                                                bool projectileDebris)
{
    if (handle == -1)
        return nullptr;
    auto* instance = new (std::nothrow) CDebrisInstance(GetPhysicWorld(), this, spawnTransform, projectileDebris);
    if (!instance)
        return nullptr;
    if (!instance->SetResource(handle)) {
        // Never listed: its destructor leaves the list alone.
        instance->Release();
        return nullptr;
    }
    // Taken before the push, the size is the very place the instance is about to get, which
    // RemoveInstance relies on.
    instance->SetIndex(static_cast<std::uint32_t>(instances.size()));
    instance->SetListed(true);
    instances.push_back(instance);
    return instance;
}

CDebrisInstance* CDebrisManager::CreateInstanceByName(const char* name, const CTransform& spawnTransform,
                                                      bool projectileDebris)
{
    const std::int32_t handle = Acquire(name);
    if (handle == -1)
        return nullptr;
    CDebrisInstance* instance = CreateInstance(handle, spawnTransform, projectileDebris);
    // The instance holds its own reference.
    Release(handle);
    return instance;
}

bool CDebrisManager::Time(CDebrisInstance* instance, const CVector3& centre, float strength, float lifetime)
{
    if (!instance)
        return false;
    // A lifetime that is not a number would never run out.
    if (std::isnan(lifetime))
        lifetime = 0.0f;
    instance->ApplyExplosion(centre, strength);
    // A lifetime of 3 fades over the last 0.5 seconds, one of 0.2 over the whole 0.2. Zero or less
    // is released by the next Update without being shown.
    timedDebris.push_back({instance, lifetime, std::min(lifetime, kFadeSeconds)});
    return true;
}

bool CDebrisManager::SpawnDebris(std::int32_t handle, const CTransform& spawnTransform, const CVector3& centre,
                                 float strength, float lifetime, bool projectileDebris)
{
    return Time(CreateInstance(handle, spawnTransform, projectileDebris), centre, strength, lifetime);
}

bool CDebrisManager::SpawnDebrisByName(const char* name, const CTransform& spawnTransform, const CVector3& centre,
                                       float strength, float lifetime, bool projectileDebris)
{
    return Time(CreateInstanceByName(name, spawnTransform, projectileDebris), centre, strength, lifetime);
}

void CDebrisManager::RemoveInstance(CDebrisInstance* instance)
{
    if (!instance || !instance->IsListed())
        return;
    const std::size_t i = instance->GetIndex();
    // An index that does not name this instance would take someone else's place.
    if (i >= instances.size() || instances[i] != instance)
        return;
    // Removing A from [A, B, C] gives [C, B], and C's index becomes 0. When the last one is
    // removed, the index is past the end after the pop and nothing needs renumbering.
    instances[i] = instances.back();
    instances.pop_back();
    if (i < instances.size())
        instances[i]->SetIndex(static_cast<std::uint32_t>(i));
    instance->SetListed(false);
}

void CDebrisManager::Update(float dt)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < timedDebris.size(); ++i) {
        SDebrisTimed entry = timedDebris[i];
        // Time is checked before it is taken off, so an entry that reaches zero in this call lives
        // until the next one. With 0.1 left of a 0.5 fade it is shown at opacity 0.2 first.
        if (entry.timeLeft <= 0.0f) {
            if (entry.instance)
                entry.instance->Release();
            continue;
        }
        // A zero fade time cannot come with time left, but keep the division honest.
        const float opacity = entry.fadeTime > 0.0f ? std::clamp(entry.timeLeft / entry.fadeTime, 0.0f, 1.0f) : 1.0f;
        if (entry.instance)
            entry.instance->Update(dt, opacity);
        entry.timeLeft -= dt;
        // Survivors move down over the released entries, which keeps their order and needs no
        // second list.
        timedDebris[kept++] = entry;
    }
    timedDebris.resize(kept);
}

void CDebrisManager::Interpolate(float frameTime, float factor)
{
    for (const SDebrisTimed& entry : timedDebris)
        if (entry.instance)
            entry.instance->Interpolate(frameTime, factor);
}

void CDebrisManager::Render()
{
    for (const SDebrisTimed& entry : timedDebris)
        if (entry.instance)
            entry.instance->Render();
}

void CDebrisManager::FreezeAll()
{
    for (CDebrisInstance* instance : instances)
        instance->Freeze();
}

void CDebrisManager::RestoreAll()
{
    for (CDebrisInstance* instance : instances)
        instance->Restore();
}

void CDebrisManager::DeleteTimedDebris()
{
    // Taken out first: a deleted instance must not find itself still timed.
    std::vector<SDebrisTimed> doomed;
    doomed.swap(timedDebris);
    for (const SDebrisTimed& entry : doomed)
        if (entry.instance)
            entry.instance->Release();
}
