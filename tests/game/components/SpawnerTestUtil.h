#pragma once
// What the spawner, shop and survival tests share: their archetype files
// loaded into the world, and the live entities of a name.

#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace SpawnerTestUtil {

// "Archetypes/Spawners/<file>.def" for each file, loaded and resolved.
inline void LoadFiles(CArchetypeManager& archetypes, std::initializer_list<const char*> files)
{
    for (const char* file : files) {
        CArchetype* archetype =
            archetypes.LoadArchetypeFile((std::string("Archetypes/Spawners/") + file + ".def").c_str());
        ASSERT_NE(archetype, nullptr) << file;
        ASSERT_TRUE(archetype->ResolveBase()) << file;
    }
}

// Registered and not about to go, in id order.
inline std::vector<CEntity*> Live(const CEntityManager& entities, const std::string& name)
{
    std::vector<CEntity*> found;
    for (std::uint32_t id = 0; id < 0x10000; ++id) {
        CEntity* entity = entities.GetEntityById(static_cast<std::uint16_t>(id)).Get();
        if (entity && entity->GetName() == name && !entities.IsPendingDestruction(entity->GetId()))
            found.push_back(entity);
    }
    return found;
}

} // namespace SpawnerTestUtil
