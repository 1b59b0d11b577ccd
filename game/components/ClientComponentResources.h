#pragma once
// The named resources of a client-only definition, acquired through the
// archetype manager's own meta manager and never through a global: the
// server's archetype manager loads these definitions on its own thread, where
// its meta manager answers with managers that hold nothing.

#include "game/world/MetaManager.h"

#include <cstdint>
#include <span>
#include <string>

class CArchetypeManager;
class IResourceManager;

struct SClientResource {
    const std::string* name;
    std::int32_t* handle; // -1 while not held
    IResourceManager* (IMetaManager::*manager)();
};

// Every named resource is tried; an empty name holds nothing. True when each
// named one was acquired; without a meta manager or the kind's manager a
// named resource fails and keeps -1.
bool AcquireClientResources(CArchetypeManager* archetypes, std::span<const SClientResource> resources);
// Releases what is held and puts -1 back, whatever the managers say.
void ReleaseClientResources(CArchetypeManager* archetypes, std::span<const SClientResource> resources);
