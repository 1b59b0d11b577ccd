/*
 * Acquires and releases lists of named resources, each through the manager its member pointer
 * selects, with the handle itself recording whether the resource is held.
 */
#include "game/components/ClientComponentResources.h"

#include "core/files/Resource.h"
#include "game/world/ArchetypeManager.h"

namespace {

IResourceManager* ManagerOf(CArchetypeManager* archetypes, const SClientResource& resource)
{
    IMetaManager* meta = archetypes ? archetypes->GetMetaManager() : nullptr;
    return meta ? (meta->*resource.manager)() : nullptr;
}

} // namespace

bool AcquireClientResources(CArchetypeManager* archetypes, std::span<const SClientResource> resources)
{
    bool ok = true;
    for (const SClientResource& resource : resources) {
        // A handle other than -1 is already held, so calling again after a partial failure retries
        // just the missing ones and takes no held one twice.
        if (resource.name->empty() || *resource.handle != -1)
            continue;
        IResourceManager* manager = ManagerOf(archetypes, resource);
        *resource.handle = manager ? manager->Acquire(resource.name->c_str()) : -1;
        // One failure keeps the result false while the loop goes on; what was acquired around it
        // stays held until released.
        ok = ok && *resource.handle != -1;
    }
    return ok;
}

void ReleaseClientResources(CArchetypeManager* archetypes, std::span<const SClientResource> resources)
{
    for (const SClientResource& resource : resources) {
        if (*resource.handle == -1)
            continue;
        if (IResourceManager* manager = ManagerOf(archetypes, resource))
            manager->Release(*resource.handle);
        *resource.handle = -1;
    }
}
