#include "game/world/EntityManager.h"

#include "game/components/ComponentParams.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/World.h"

#include <algorithm>

CEntityManager::CEntityManager(CWorld* world, CArchetypeManager* archetypes) : world(world), archetypes(archetypes)
{
}

CEntityManager::~CEntityManager()
{
    // Interim until the stages land: requests made while the entities go
    // (followers of a parent) are ignored, as in a clear.
    mode = ENTITY_MANAGER_CLEARING;
    updateList.clear();
    entities.clear();
}

bool CEntityManager::IsIdTaken(std::uint16_t id) const
{
    return id == kInvalidId || entities.contains(id) || pending.contains(id) || queuedIds.contains(id);
}

bool CEntityManager::TakeId(std::uint16_t& id)
{
    if (!freeIds.empty() && freeIds.front().reusable) {
        id = freeIds.front().id;
        queuedIds.erase(id);
        freeIds.pop_front();
        return true;
    }
    // After a wrap the counter would meet ids still in use; it skips them.
    for (std::uint32_t tries = 0; tries <= 0xFFFF; ++tries) {
        const std::uint16_t candidate = nextId++;
        if (!IsIdTaken(candidate)) {
            id = candidate;
            return true;
        }
    }
    return false;
}

void CEntityManager::PushFreeId(std::uint16_t id)
{
    freeIds.push_back({id, false});
    queuedIds.insert(id);
}

void CEntityManager::RefreshFreeIds()
{
    for (SFreeId& entry : freeIds) {
        if (!entry.reusable)
            entry.reusable = !world || world->IsIdReusable(entry.id);
    }
}

CHandle<CEntity> CEntityManager::CreateEntity(std::uint8_t team, CArchetype* archetype, const CVector3& position,
                                              const CVector3& velocity, const CHandle<CEntity>& parent,
                                              std::int32_t zone, const CComponentParamsMap& params,
                                              std::int32_t direction, bool attach, std::uint32_t linkValue,
                                              std::uint32_t physicsTag)
{
    if (entities.size() >= kMaxEntities)
        return {};
    std::uint16_t id = 0;
    if (!TakeId(id))
        return {};
    if (nextSerial == 0)
        nextSerial = 1;
    const std::uint16_t serial = nextSerial++;
    const std::uint16_t group = spawnGroup;

    CEntity* parentEntity = parent.Get();
    if (zone < 0 && parentEntity != nullptr)
        zone = parentEntity->GetZoneId();
    // No random dungeon yet: every entity is of stage -1.
    auto entity = std::make_unique<CEntity>(this, archetypes, id, serial, linkValue, group, -1, zone, team,
                                            direction, position, parent, 0, physicsTag);
    if (!holdSpawnGroup)
        ++spawnGroup;

    bool ok = entity->Init(archetype, velocity, params);
    CEntity* made = entity.get();
    if (ok) {
        if (parentEntity != nullptr)
            made->SetOwnerPlayerIndex(parentEntity->GetOwnerPlayerIndex());
        entities[id] = std::move(entity);
        if (attach && parentEntity != nullptr) {
            made->SetAttachment(true, false, CVector3(), 0.0f);
            parentEntity->AddChild(made->GetHandle());
        }
        for (CEntity* ancestor = parentEntity; ancestor != nullptr; ancestor = ancestor->GetParentHandle().Get()) {
            if (ancestor == parentEntity || !ancestor->RegistersOnlyChildren())
                ancestor->AddDescendant(made->GetHandle());
        }
        ok = made->PostInit();
    }
    if (!ok) {
        entities.erase(id);
        entity.reset();
        PushFreeId(id);
        return {};
    }
    return made->GetHandle();
}

CHandle<CEntity> CEntityManager::CreateEntityWithDefaultTeam(CArchetype* archetype, const CVector3& position,
                                                             const CVector3& velocity, const CHandle<CEntity>& parent,
                                                             std::int32_t zone, const CComponentParamsMap& params,
                                                             std::int32_t direction, bool attach,
                                                             std::uint32_t linkValue, std::uint32_t physicsTag)
{
    if (archetype == nullptr)
        return {};
    return CreateEntity(archetype->GetDefaultTeam(), archetype, position, velocity, parent, zone, params, direction,
                        attach, linkValue, physicsTag);
}

CHandle<CEntity> CEntityManager::SpawnEntity(std::uint8_t team, const std::string& archetype, const CVector3& position,
                                             const CVector3& velocity, const CHandle<CEntity>& parent,
                                             std::int32_t zone, const CComponentParamsMap& params,
                                             std::int32_t direction, bool attach, std::uint32_t linkValue,
                                             std::uint32_t physicsTag)
{
    CArchetype* found = archetypes ? archetypes->FindArchetype(archetype) : nullptr;
    if (found == nullptr)
        return {};
    return CreateEntity(team, found, position, velocity, parent, zone, params, direction, attach, linkValue,
                        physicsTag);
}

CHandle<CEntity> CEntityManager::SpawnEntityWithDefaultTeam(const std::string& archetype, const CVector3& position,
                                                            const CVector3& velocity, const CHandle<CEntity>& parent,
                                                            std::int32_t zone, const CComponentParamsMap& params,
                                                            std::int32_t direction, bool attach,
                                                            std::uint32_t linkValue, std::uint32_t physicsTag)
{
    CArchetype* found = archetypes ? archetypes->FindArchetype(archetype) : nullptr;
    return CreateEntityWithDefaultTeam(found, position, velocity, parent, zone, params, direction, attach, linkValue,
                                       physicsTag);
}

CHandle<CEntity> CEntityManager::GetEntityById(std::uint16_t id) const
{
    const auto found = entities.find(id);
    return found == entities.end() ? CHandle<CEntity>() : found->second->GetHandle();
}

void CEntityManager::DestroyEntity(CEntity* entity, bool notify, bool withEffects)
{
    if (entity == nullptr)
        return;
    const std::uint16_t id = entity->GetId();
    switch (mode) {
    case ENTITY_MANAGER_NORMAL: {
        const auto found = pending.find(id);
        if (found != pending.end()) {
            found->second.notify = found->second.notify || notify;
            return;
        }
        pending[id] = {id, notify};
        entity->NotifyDestroyed(withEffects);
        return;
    }
    case ENTITY_MANAGER_FLUSHING:
        // A pending id is left to the flush in progress.
        if (!pending.contains(id)) {
            entity->NotifyDestroyed(withEffects);
            DestroyEntityNow(id, false);
        }
        return;
    case ENTITY_MANAGER_DISCARDING_STAGE:
    case ENTITY_MANAGER_CLEARING:
        return;
    case ENTITY_MANAGER_REBUILDING:
    case ENTITY_MANAGER_DESTROYING_LEVEL:
        DestroyEntityNow(id, false);
        return;
    }
}

void CEntityManager::DestroyEntityByHandle(const CHandle<CEntity>& handle, bool notify, bool withEffects)
{
    DestroyEntity(handle.Get(), notify, withEffects);
}

void CEntityManager::DestroyEntityNow(std::uint16_t id, bool notify)
{
    const auto found = entities.find(id);
    if (found != entities.end()) {
        // Out of the map first: its followers are destroyed while it goes.
        std::unique_ptr<CEntity> entity = std::move(found->second);
        entities.erase(found);
        std::erase(updateList, entity.get());
        entity.reset();
        PushFreeId(id);
    }
    if (world)
        world->NotifyEntityDestroyed(id, notify);
}

void CEntityManager::FlushPendingDestructions()
{
    mode = ENTITY_MANAGER_FLUSHING;
    for (const auto& [id, entry] : pending)
        DestroyEntityNow(id, entry.notify);
    pending.clear();
    mode = ENTITY_MANAGER_NORMAL;
}

void CEntityManager::BuildUpdateList()
{
    focusPoint = false;
    updateList.clear();
    updateList.reserve(entities.size());
    for (const auto& [id, entity] : entities) {
        if (!entity->IsActive() || !entity->ShouldUpdate())
            continue;
        updateList.push_back(entity.get());
        focusPoint = focusPoint || entity->HasFocusPoint();
    }
    std::sort(updateList.begin(), updateList.end(),
              [](const CEntity* a, const CEntity* b) { return a->GetPriority() > b->GetPriority(); });
}
