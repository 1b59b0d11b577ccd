/*
 * Spawns a definition's client-only archetypes when the owner is destroyed or, for the death
 * variant, also when it dies. Both events check that the entity still counts as alive and then
 * share SpawnSet, which gathers what it needs from the owner before the first spawn.
 */
#include "client/components/ComponentSpawnOnDestroyClient.h"

#include "client/components/ComponentSpawnOnDeathClient.h"
#include "game/components/ComponentSpawnOnDestroy.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"

const CComponentSpawnOnDestroyDef* CComponentSpawnOnDestroyClient::Def() const
{
    return dynamic_cast<const CComponentSpawnOnDestroyDef*>(GetDef());
}

void CComponentSpawnOnDestroyClient::SpawnSet()
{
    const CComponentSpawnOnDestroyDef* def = Def();
    CClientEntity* entity = GetOwner();
    CClientWorld* world = entity ? entity->GetWorld() : nullptr;
    CClientEntityManager* manager = entity ? entity->GetManager() : nullptr;
    if (!def || !world || !manager)
        return;
    CArchetypeManager& archetypes = world->GetArchetypeManager();
    // Copied: a spawn may move the entity's storage.
    const CVector3 position = entity->GetPosition();
    const std::uint8_t player = entity->GetOwnerPlayerIndex();
    // Serves the single archetype and the list alike. An empty name is skipped, and a count of
    // zero or less runs the loop not at all.
    auto spawn = [&](const std::string& name, std::int64_t count) {
        if (name.empty())
            return;
        CArchetype* archetype = archetypes.FindArchetype(name);
        if (!archetype || !archetype->IsClientOnly())
            return;
        for (std::int64_t i = 0; i < count; ++i)
            manager->SpawnLocalEntity(archetype, position, player);
    };
    spawn(def->GetArchetype(), 1);
    for (const SSpawnOnDestroyEntry& entry : def->GetEntries())
        spawn(entry.name, entry.num);
}

void CComponentSpawnOnDestroyClient::OnDestroyed(bool withImpact)
{
    IClientComponent::OnDestroyed(withImpact);
    const CComponentSpawnOnDestroyDef* def = Def();
    const CClientEntity* entity = GetOwner();
    // An entity no longer alive spawns nothing here, which keeps a removal after death from
    // repeating the set that OnDeath spawned.
    if (!def || !entity || !entity->IsAlive())
        return;
    // With the ignore flag set, a destroy without impact spawns nothing; with it clear, the impact
    // makes no difference.
    if (!def->GetIgnoreDestroyNoImpact() || withImpact)
        SpawnSet();
}

void CComponentSpawnOnDeathClient::OnDeath()
{
    CComponentSpawnOnDestroyClient::OnDeath();
    const CClientEntity* entity = GetOwner();
    // The set appears only if the entity still counts as alive while this runs, so a later call on
    // a dead one adds nothing.
    if (entity && entity->IsAlive())
        SpawnSet();
}
