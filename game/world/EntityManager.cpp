/*
 * Owns the entities of a world from creation to destruction and drives them through each tick.
 * Update rebuilds a priority-sorted list of the entities to run, and the passes and the searches
 * by place, mask or name work from that list. Destruction asked for in normal running waits in
 * pending until FlushPendingDestructions; the mode field decides what a request does at other
 * times. Ids pass through a free queue before reuse. Entities of a level can be parked under a key
 * and brought back, and WriteSnapshot picks what one player is sent.
 */
#include "game/world/EntityManager.h"

#include "core/BitStream.h"
#include "game/components/ComponentParams.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/session/Snapshot.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"

#include "game/components/SnapshotLayout.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicWorld.h"

#include "core/math/Frustum.h"
#include "core/math/MathUtils.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

CEntityManager::CEntityManager(CWorld* world, CArchetypeManager* archetypes) : world(world), archetypes(archetypes)
{
}

CEntityManager::~CEntityManager() { Clear(); }

void CEntityManager::Clear()
{
    DestroyEverything();
    initialised = false;
}

// An id counts as taken in more places than the live map: a parked entity comes back under its own
// id, and a queued one still waits for the world to release it. kInvalidId is refused here so that
// the counter cannot hand it out.
bool CEntityManager::IsIdTaken(std::uint16_t id) const
{
    return id == kInvalidId || entities.contains(id) || pending.contains(id) || queuedIds.contains(id) ||
           parkedIds.contains(id);
}

// Looks at the front of the queue alone. If that entry is not yet reusable, the ids behind it are
// passed over and the counter supplies one instead, which keeps reuse in the order of release.
// Fails when the counter finds no free id either.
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
        // 65536 tries reach each 16-bit value once: with nextId at 65534 the candidates run 65534,
        // 65535, 0, 1 and so on.
        const std::uint16_t candidate = nextId++;
        if (!IsIdTaken(candidate)) {
            id = candidate;
            return true;
        }
    }
    return false;
}

// The set mirrors the queue so that IsIdTaken need not search it. The two must change together, as
// they do when TakeId pops an entry.
void CEntityManager::PushFreeId(std::uint16_t id)
{
    freeIds.push_back({id, false});
    queuedIds.insert(id);
}

void CEntityManager::RefreshFreeIds()
{
    // Once an id has become reusable it stays so, and the world is not asked about it again.
    // Without a world each queued id is released here.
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
    // Parked entities do not count towards this limit, since they have left the map.
    if (entities.size() >= kMaxEntities)
        return {};
    // An archetype whose bases do not resolve (an edit left a cycle) makes
    // nothing, as the entities that wait on it are not rebuilt from it.
    if (archetype != nullptr && !archetype->IsUsable())
        return {};
    std::uint16_t id = 0;
    if (!TakeId(id))
        return {};
    // A counter found at 0 moves on to 1 before the serial is taken.
    if (nextSerial == 0)
        nextSerial = 1;
    const std::uint16_t serial = nextSerial++;
    // The group shifts the tick on which WriteSnapshot refreshes the entity, so entities made one
    // after another fall on different ticks. While holdSpawnGroup is set they share one group;
    // Update clears it.
    const std::uint16_t group = spawnGroup;

    CEntity* parentEntity = parent.Get();
    if (zone < 0 && parentEntity != nullptr)
        zone = parentEntity->GetZoneId();
    // No random dungeon yet: every entity is of stage -1.
    auto entity = std::make_unique<CEntity>(this, archetypes, id, serial, linkValue, group, -1, zone, team,
                                            direction, position, parent, 0, physicsTag);
    if (!holdSpawnGroup)
        ++spawnGroup;

    // Init runs before the entity is in the map, so a lookup by id does not find it yet. PostInit
    // runs once it is registered with its zone and its parents. A failure of either ends in the
    // same cleanup.
    bool ok = entity->Init(archetype, velocity, params);
    CEntity* made = entity.get();
    if (ok) {
        if (parentEntity != nullptr)
            made->SetOwnerPlayerIndex(parentEntity->GetOwnerPlayerIndex());
        entities[id] = std::move(entity);
        if (zone >= 0 && IsLiveEnemy(*made)) {
            if (std::vector<CHandle<CEntity>>* list = ZoneList(zone))
                list->push_back(made->GetHandle());
        }
        if (attach && parentEntity != nullptr) {
            made->SetAttachment(true, false, CVector3(), 0.0f);
            parentEntity->AddChild(made->GetHandle());
        }
        // The direct parent records the entity in any case; ancestors further up do so unless they
        // register only children. For an entity made under a parent that has a parent of its own,
        // that grandparent gets it if its RegistersOnlyChildren is false.
        for (CEntity* ancestor = parentEntity; ancestor != nullptr; ancestor = ancestor->GetParentHandle().Get()) {
            if (ancestor == parentEntity || !ancestor->RegistersOnlyChildren())
                ancestor->AddDescendant(made->GetHandle());
        }
        ok = made->PostInit();
    }
    // After a failed Init the local pointer still owns the entity, after a failed PostInit the map
    // does, so one of the two releases does nothing. The id goes through the free queue instead of
    // being handed out again at once.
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
    // Tested here because the team is read from the archetype. CreateEntity itself lets a null
    // archetype through to Init.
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

// What a request does depends on the mode. In normal running it is noted in pending and the entity
// stays until the flush. During a flush, a rebuild or the destruction of a level it is carried out
// at once. While a stage is discarded or everything is cleared it is dropped, because the entities
// are being deleted already.
void CEntityManager::DestroyEntity(CEntity* entity, bool notify, bool withEffects)
{
    if (entity == nullptr)
        return;
    const std::uint16_t id = entity->GetId();
    switch (mode) {
    case ENTITY_MANAGER_NORMAL: {
        const auto found = pending.find(id);
        if (found != pending.end()) {
            // A repeated request adds its notify flag and nothing else: false followed by true is
            // flushed with true, and NotifyDestroyed does not run a second time.
            found->second.notify = found->second.notify || notify;
            return;
        }
        // Recorded before the entity is told, so a request for the same entity made from within
        // NotifyDestroyed ends at the lookup above.
        pending[id] = {id, notify};
        entity->NotifyDestroyed(withEffects);
        return;
    }
    case ENTITY_MANAGER_FLUSHING:
        // A pending id is left to the flush in progress.
        if (!pending.contains(id)) {
            // The flush is walking pending, so this entity is destroyed directly instead of being
            // added under the loop.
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

// The world is told even if the id has no entity here any more, so the notify flag of a pending
// request is not lost when its entity went first.
void CEntityManager::DestroyEntityNow(std::uint16_t id, bool notify)
{
    const auto found = entities.find(id);
    if (found != entities.end()) {
        // Out of the map first: its followers are destroyed while it goes.
        std::unique_ptr<CEntity> entity = std::move(found->second);
        entities.erase(found);
        // currentStageKey is -1 except while parked stages are deleted. StoreLevelEntities clears
        // the zone lists, so there is no entry to take out then.
        if (currentStageKey < 0)
            RemoveFromZone(*entity);
        DropFromUpdateList(entity.get());
        entity.reset();
        PushFreeId(id);
    }
    if (world)
        world->NotifyEntityDestroyed(id, notify);
}

// Must run outside the passes over updateList, since DestroyEntityNow takes entities out of it.
// Followers that a dying entity asks to destroy are handled by the FLUSHING branch of
// DestroyEntity; those already in pending are left for this loop to reach.
void CEntityManager::FlushPendingDestructions()
{
    mode = ENTITY_MANAGER_FLUSHING;
    for (const auto& [id, entry] : pending)
        DestroyEntityNow(id, entry.notify);
    pending.clear();
    mode = ENTITY_MANAGER_NORMAL;
}

// Chooses the entities that run until the next call. An active entity that ShouldUpdate turns down
// is told so and has its collisions disabled; they are restored when it is chosen again. Inactive
// entities are passed over without either step. The list holds raw pointers, so an entity must
// leave it before it is deleted.
void CEntityManager::BuildUpdateList()
{
    // Becomes true if at least one updated entity has a focus point. WriteSnapshot then uses the
    // player's focus frustum as its near volume.
    focusPoint = false;
    updateList.clear();
    queryIndexValid = false;
    updateList.reserve(entities.size());
    const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    const CRandomDungeon* dungeon = world ? world->GetRandomDungeon() : nullptr;
    const bool rooms = dungeon && dungeon->UsesRooms();
    for (const auto& [id, entity] : entities) {
        if (!entity->IsActive())
            continue;
        const bool updated = entity->ShouldUpdate(players, rooms);
        if (updated) {
            updateList.push_back(entity.get());
            focusPoint = focusPoint || entity->HasFocusPoint();
        } else {
            entity->OnNotUpdated();
        }
        if (auto* physic = static_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC))) {
            if (updated)
                physic->RestoreCollisions();
            else
                physic->DisableCollisions();
        }
    }
    // Highest priority first: 10 runs before 5. std::sort leaves the order of equal priorities
    // open, so nothing may rely on it. The position after this sort is the order by which the
    // queries break ties.
    std::sort(updateList.begin(), updateList.end(),
              [](const CEntity* a, const CEntity* b) { return a->GetPriority() > b->GetPriority(); });
}

CHandle<CEntity> CEntityManager::SpawnEntityAt(const std::string& archetype, const CHandle<CEntity>& parent,
                                               bool rotate, const CVector3& offset, float yawOffset,
                                               const CComponentParamsMap& params, bool useDefaultTeam)
{
    CEntity* up = parent.Get();
    CArchetype* found = archetypes ? archetypes->FindArchetype(archetype) : nullptr;
    if (up == nullptr || found == nullptr)
        return {};
    const std::uint8_t team = useDefaultTeam ? found->GetDefaultTeam() : up->GetTeam();
    // Made at the parent's position with a plain attachment, so Init and PostInit do not see the
    // offset. The real attachment and place are set afterwards.
    CHandle<CEntity> made = CreateEntity(team, found, up->GetPosition(), CVector3(), parent, up->GetZoneId(), params,
                                         0, true, 0, 0);
    CEntity* entity = made.Get();
    // The parent may have gone while the new entity initialised.
    up = parent.Get();
    if (entity != nullptr && up != nullptr) {
        entity->SetAttachment(true, rotate, offset, yawOffset);
        // The offset is given in the parent's frame and turned by the parent's yaw, while
        // yawOffset turns the new entity alone and does not move it.
        entity->Teleport(up->GetPosition() + RotatedAroundY(offset, up->GetYaw()));
        entity->SetYawImmediate(up->GetYaw() + yawOffset);
    }
    return made;
}

// Replaces an entity by a new one with the same id, serial, group, zone, team, parent and
// position, built from the archetype now found under the old one's name. The new entity starts
// with zero velocity and empty component params, whatever its creator passed for the old one.
CHandle<CEntity> CEntityManager::RebuildEntity(std::uint16_t id, bool keepHandles)
{
    const auto found = entities.find(id);
    if (found == entities.end())
        return {};
    CEntity* old = found->second.get();
    // These values are copied out first because the old entity is deleted before the new one is
    // built.
    const std::uint16_t serial = old->GetSerial();
    CArchetype* archetype =
        archetypes && old->GetArchetype() ? archetypes->FindArchetype(old->GetArchetype()->GetName()) : nullptr;
    const std::uint16_t group = old->GetSpawnGroup();
    const std::int32_t zone = old->GetZoneId();
    const std::uint8_t team = old->GetTeam();
    const CHandle<CEntity> parent = old->GetParentHandle();
    const std::int32_t direction = old->GetDirectionIndex();
    const CVector3 position = old->GetPosition();
    const std::uint32_t linkValue = old->GetLinkValue();
    const std::uint8_t teleports = old->GetTeleportCount();
    const std::uint32_t physicsTag = old->GetPhysicsTag();
    const std::int32_t stage = old->GetStageIndex();
    const CHandle<CEntity> oldHandle = old->GetHandle();

    // In this mode followers that the old entity asks to destroy go at once instead of waiting in
    // pending.
    mode = ENTITY_MANAGER_REBUILDING;
    old->NotifyDestroyed(false);
    // Out of every list before it goes, and a destruction asked of it is
    // dropped: it would otherwise reach the new entity at the flush.
    std::unique_ptr<CEntity> doomed = std::move(found->second);
    entities.erase(found);
    DropFromUpdateList(doomed.get());
    RemoveFromZone(*doomed);
    pending.erase(id);
    doomed.reset();
    // Back to normal before the new entity is built, so destruction requests made by its Init or
    // PostInit wait for the flush.
    mode = ENTITY_MANAGER_NORMAL;

    auto entity = std::make_unique<CEntity>(this, archetypes, id, serial, linkValue, group, stage, zone, team,
                                            direction, position, parent, teleports, physicsTag);
    CEntity* made = entity.get();
    bool ok = made->Init(archetype, CVector3(), CComponentParamsMap());
    if (ok) {
        entities[id] = std::move(entity);
        ok = made->PostInit();
    }
    if (!ok) {
        // The clients still hold the old entity: they are told it went, and
        // its id waits for them as after a failed creation.
        entities.erase(id);
        entity.reset();
        PushFreeId(id);
        if (world)
            world->NotifyEntityDestroyed(id, false);
        return {};
    }
    // The record behind the old handle is pointed at the new entity, which takes it over, so
    // handles sharing that record follow the rebuild. This waits until PostInit has succeeded;
    // otherwise the record would name an entity about to be deleted.
    if (keepHandles) {
        if (CHandleData* record = oldHandle.GetData()) {
            record->SetObject(made);
            made->AdoptHandleData(record);
        }
    }
    return made->GetHandle();
}

// BeginTick runs over the whole list before the first Update. IsActive is asked again in each pass
// because one entity's step may switch another off.
void CEntityManager::Update(float dt)
{
    holdSpawnGroup = false;
    RefreshFreeIds();
    BuildUpdateList();
    // Entities made during a pass join the list only at the next tick;
    // destructions wait for the flush, so the list stays valid.
    for (CEntity* entity : updateList) {
        if (entity->IsActive())
            entity->BeginTick();
    }
    // Walked by index with the size read each time: a rebuild from inside an Update takes an entry
    // out of the list, which would invalidate iterators.
    for (std::size_t i = 0; i < updateList.size(); ++i) {
        if (updateList[i]->IsActive())
            updateList[i]->Update(dt);
    }
    // Covers the whole map, so active entities that ShouldUpdate turned down are checked as well.
    for (const auto& [id, entity] : entities) {
        if (entity->IsActive())
            entity->CheckOutOfLevel(dt);
    }
    // The timer is tested before it is lowered. From 0.5 with a dt of 0.25, two calls bring it to
    // 0.25 and 0, and the third sends the event. It is then set, not added to, so time past zero
    // is not carried over.
    if (heartbeatTimer > EPSILON) {
        heartbeatTimer -= dt;
        return;
    }
    // Carries the count before it is raised, so the entities reached in this pass all get the same
    // number.
    const SEntityEvent tick(ENTITY_EVENT_SYNCHRONIZED_TICK, static_cast<std::int32_t>(heartbeatCount));
    for (CEntity* entity : updateList) {
        if (entity->IsActive())
            entity->SendEntityEvent(tick);
    }
    ++heartbeatCount;
    heartbeatTimer = kHeartbeatPeriod;
}

// Contacts go to the active entities of the update list, but EndTick closes the tick for the whole
// map, inactive entities included.
void CEntityManager::PostUpdate()
{
    for (CEntity* entity : updateList) {
        if (entity->IsActive())
            entity->DispatchContacts();
    }
    for (const auto& [id, entity] : entities)
        entity->EndTick();
}

void CEntityManager::RecordTick()
{
    for (CEntity* entity : updateList) {
        if (entity->IsActive())
            entity->RecordTick();
    }
}

void CEntityManager::BroadcastMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader)
{
    // Every entity hears the request from its start.
    for (const auto& [id, entity] : entities) {
        // Reading moves the copy, so the caller's reader stays where it was.
        CBitReader payload = reader;
        entity->HandleMessage(command, playerIndex, payload);
    }
}

// Comes before ReacquireArchetypes: entities let go of changed archetypes here and ask for them
// again there.
void CEntityManager::ReleaseChangedArchetypes()
{
    for (const auto& [id, entity] : entities)
        entity->ReleaseArchetypeIfChanged();
}

// Returns true if no entity was left without its archetype. After false, another call asks again
// for those still waiting; the ones that failed outright are gone.
bool CEntityManager::ReacquireArchetypes()
{
    // An entity built again may have another collision group.
    queryIndexValid = false;
    bool all = true;
    // Collected first because DestroyEntityNow erases from the map that this loop walks.
    std::vector<std::uint16_t> failed;
    for (const auto& [id, entity] : entities) {
        if (entity->ReacquireArchetype())
            continue;
        // An archetype broken by an edit (a cycle, a typo) keeps its entities
        // and the handles held on them, the players' avatars among them, until
        // the file is mended: one keystroke must not end the session.
        if (entity->IsAwaitingArchetype())
            all = false;
        else
            failed.push_back(id);
    }
    // Through the ordinary path, so that the clients drop the entity and its
    // id waits in the free queue.
    for (std::uint16_t id : failed) {
        all = false;
        DestroyEntityNow(id, false);
    }
    // Cleared again, since a query made during the loop could have rebuilt the index from entities
    // only partly brought up to date.
    queryIndexValid = false;
    return all;
}

void CEntityManager::ResetEnemyHealth()
{
    for (const auto& [id, entity] : entities) {
        if (IsLiveEnemy(*entity))
            static_cast<CComponentTakeDamage*>(entity->GetComponent(COMPONENT_TAKE_DAMAGE))->ResetHealth();
    }
}

// Health is not looked at, so an enemy at zero health still counts. A true result also means that
// the damage component exists, which ResetEnemyHealth relies on when it uses the component without
// a null test.
bool CEntityManager::IsLiveEnemy(const CEntity& entity)
{
    return entity.IsEnemyTeam() && entity.GetComponentConst(COMPONENT_TAKE_DAMAGE) != nullptr;
}

void CEntityManager::DebugDraw(IDbgDraw& drawer)
{
    if (!debugDraw)
        return;
    for (CEntity* entity : updateList)
        entity->DebugDraw(drawer);
}

// Gives empty lists for zones 0 to count - 1 and forgets earlier entries; entities already made
// are not entered again. With a count of 3, zone 3 has no list. Pointers from GetZoneEnemies do
// not survive this call.
void CEntityManager::SetZoneCount(std::size_t count)
{
    zoneEnemies.clear();
    zoneEnemies.resize(count);
}

std::vector<CHandle<CEntity>>* CEntityManager::ZoneList(std::int32_t zone)
{
    if (zone < 0 || static_cast<std::size_t>(zone) >= zoneEnemies.size())
        return nullptr;
    return &zoneEnemies[static_cast<std::size_t>(zone)];
}

// Null for a zone without a list. The list may still hold handles whose entity has gone, because
// sweeping them out is left to CountZoneEnemies.
const std::vector<CHandle<CEntity>>* CEntityManager::GetZoneEnemies(std::int32_t zone) const
{
    return const_cast<CEntityManager*>(this)->ZoneList(zone);
}

// Reads the entity's team, zone and damage component, so it has to run while the entity is still
// whole.
void CEntityManager::RemoveFromZone(CEntity& entity)
{
    if (!IsLiveEnemy(entity))
        return;
    if (std::vector<CHandle<CEntity>>* list = ZoneList(entity.GetZoneId()))
        std::erase(*list, &entity);
}

void CEntityManager::OnEntityTeamChanged(CEntity* entity, std::uint8_t oldTeam, std::uint8_t newTeam)
{
    // The entity's team mask changes right after: the index is built again.
    queryIndexValid = false;
    if (entity == nullptr || oldTeam == newTeam)
        return;
    std::vector<CHandle<CEntity>>* list = ZoneList(entity->GetZoneId());
    if (list == nullptr)
        return;
    // The low four bits decide: 0x12 & 0x0F is 2, so teams 0x02 and 0x12 both belong in the list.
    // A change between those two erases the entity and adds it again, which leaves it listed once.
    if ((oldTeam & 0x0F) == 2)
        std::erase(*list, entity);
    if ((newTeam & 0x0F) == 2 && entity->GetComponent(COMPONENT_TAKE_DAMAGE) != nullptr)
        list->push_back(entity->GetHandle());
}

void CEntityManager::ActivateZone(std::int32_t zone)
{
    std::vector<CHandle<CEntity>>* list = ZoneList(zone);
    if (list == nullptr)
        return;
    // Activation may touch the lists; the handles are walked by copy.
    const std::vector<CHandle<CEntity>> enemies = *list;
    for (const CHandle<CEntity>& handle : enemies) {
        if (CEntity* entity = handle.Get())
            entity->SetActive(true, 1.0f);
    }
}

// Sweeps out handles that no longer resolve before counting, so the call changes the list.
// Inactive enemies are counted too.
std::size_t CEntityManager::CountZoneEnemies(std::int32_t zone)
{
    std::vector<CHandle<CEntity>>* list = ZoneList(zone);
    if (list == nullptr)
        return 0;
    std::erase_if(*list, [](const CHandle<CEntity>& handle) { return !handle.IsValid(); });
    return list->size();
}

void CEntityManager::ClearZones()
{
    for (std::vector<CHandle<CEntity>>& list : zoneEnemies)
        list.clear();
}

// Rebuilds the list first. The ReplayTick calls that follow run over that same list without
// rebuilding it, so the rewind has to come before them.
void CEntityManager::RewindEntities(std::uint32_t ticks)
{
    BuildUpdateList();
    for (CEntity* entity : updateList) {
        if (entity->IsActive())
            entity->RewindTo(ticks);
    }
}

void CEntityManager::ReplayTick(std::uint32_t ticks, float dt)
{
    // Set for the length of this pass, so that a replayed tick can be told from a live one.
    resimulating = true;
    for (std::size_t i = 0; i < updateList.size(); ++i) {
        if (updateList[i]->IsActive())
            updateList[i]->ReplayTick(ticks, dt);
    }
    resimulating = false;
}

namespace {

// Whether a bucket's entities pass a query's group and team masks.
auto MasksPass(std::uint16_t groupMask, std::uint32_t teamMask)
{
    // One shared bit is enough in each mask: group bits 0b0110 pass a groupMask of 0b0100. A mask
    // of 0 on either side passes nothing, so entities without team bits are not found this way.
    return [groupMask, teamMask](std::uint16_t groupBits, std::uint32_t entityTeams) {
        return (groupBits & groupMask) != 0 && (entityTeams & teamMask) != 0;
    };
}

const CComponentTakeDamage* DamageOf(const CEntity& entity)
{
    return static_cast<const CComponentTakeDamage*>(entity.GetComponentConst(COMPONENT_TAKE_DAMAGE));
}

// Alive for the queries: nothing to damage, or health left.
bool IsAlive(const CEntity& entity)
{
    const CComponentTakeDamage* damage = DamageOf(entity);
    return damage == nullptr || damage->GetHealth() != 0.0f;
}

// Health against the HEALTH stat in percent; 0 without stats or without a
// positive HEALTH, which would give no number.
float HealthPercent(CEntity& entity, const CComponentTakeDamage& damage, bool& hasStats)
{
    // hasStats tells a true 0 percent from a missing stats component, since both return 0. With
    // health 30 and a HEALTH stat of 120 the result is 25.
    CComponentStats* stats = CComponentStats::Of(&entity);
    hasStats = stats != nullptr;
    if (stats == nullptr)
        return 0.0f;
    const float maximum = stats->GetStat(STAT_HEALTH);
    return maximum > 0.0f ? damage.GetHealth() * 100.0f / maximum : 0.0f;
}

float DistanceSquared(const CVector3& a, const CVector3& b) { return (a - b).LengthSquared(); }

} // namespace

// The index stores pointers and list positions, and erasing shifts the positions behind the
// entity, so the index cannot be kept.
void CEntityManager::DropFromUpdateList(CEntity* entity)
{
    std::erase(updateList, entity);
    queryIndexValid = false;
}

// Groups the update list by collision group bits and team mask, so that a query tests its masks
// once per bucket instead of once per entity. If the first and third entities share both values
// and the second differs, one bucket holds positions 0 and 2 and another holds 1. Built at the
// first query after queryIndexValid was cleared; a change to the list, to a collision group or to
// a team mask must clear it.
const std::vector<CEntityManager::SQueryBucket>& CEntityManager::QueryBuckets() const
{
    if (queryIndexValid)
        return queryBuckets;
    // The buckets keep their room from one build to the next.
    for (SQueryBucket& bucket : queryBuckets)
        bucket.members.clear();
    for (std::size_t i = 0; i < updateList.size(); ++i) {
        CEntity* entity = updateList[i];
        const std::uint16_t groupBits = CollisionFilterGroupOf(entity->GetCollisionGroup());
        const std::uint32_t teamMask = entity->GetTeamMask();
        auto bucket = std::find_if(queryBuckets.begin(), queryBuckets.end(), [&](const SQueryBucket& b) {
            return b.groupBits == groupBits && b.teamMask == teamMask;
        });
        if (bucket == queryBuckets.end()) {
            queryBuckets.push_back({groupBits, teamMask, {}});
            bucket = queryBuckets.end() - 1;
        }
        bucket->members.push_back({entity, static_cast<std::uint32_t>(i)});
    }
    // A combination that no entity has any more would otherwise still be tested by later queries.
    std::erase_if(queryBuckets, [](const SQueryBucket& bucket) { return bucket.members.empty(); });
    queryIndexValid = true;
    return queryBuckets;
}

// Goes bucket by bucket, so entries do not come in list order; callers that care compare
// entry.order. The callback cannot stop the walk, and it must not cause the index to be rebuilt,
// since that changes the vectors being walked. Activity is not part of the index, so the callback
// has to test it.
template <class Passes, class F> void CEntityManager::ForEachQueried(Passes&& passes, F&& f) const
{
    for (const SQueryBucket& bucket : QueryBuckets()) {
        if (!passes(bucket.groupBits, bucket.teamMask))
            continue;
        for (const SQueryEntry& entry : bucket.members)
            f(entry);
    }
}

// Copies the matches and restores list order: buckets holding positions 0, 2 and 1 come out as 0,
// 1, 2. The result is the shared queryScratch, so the next call overwrites it.
template <class Passes>
const std::vector<CEntityManager::SQueryEntry>& CEntityManager::QueriedInOrder(Passes&& passes) const
{
    queryScratch.clear();
    ForEachQueried(passes, [&](const SQueryEntry& entry) { queryScratch.push_back(entry); });
    std::sort(queryScratch.begin(), queryScratch.end(),
              [](const SQueryEntry& a, const SQueryEntry& b) { return a.order < b.order; });
    return queryScratch;
}

// Entities without a damage component pass whatever the health limit. Those with one must not be
// dead, and without usable stats they count as 0 percent. With no match the handle is empty and
// the distance is FLT_MAX.
CHandle<CEntity> CEntityManager::FindNearestEntity(const CVector3& centre, std::uint16_t groupMask,
                                                   std::uint32_t teamMask, float* distance,
                                                   const CHandle<CEntity>& excluded, float maxHealthPercent) const
{
    const CEntity* skip = excluded.Get();
    CEntity* best = nullptr;
    std::uint32_t bestOrder = 0;
    float bestSquared = FLT_MAX;
    ForEachQueried(MasksPass(groupMask, teamMask), [&](const SQueryEntry& entry) {
        CEntity* entity = entry.entity;
        if (!entity->IsActive() || entity == skip)
            return;
        // The distance first: it rules out most, and the health asks the stats.
        // At the same distance the one earlier in the list wins.
        const float squared = DistanceSquared(entity->GetPosition(), centre);
        // An entity exactly at the centre is left out by the test for more than 0, and a NaN
        // distance fails the whole condition. The order comparison is needed because the buckets
        // do not follow the list.
        if (!(squared > 0.0f && (squared < bestSquared || (squared == bestSquared && best && entry.order < bestOrder))))
            return;
        if (const CComponentTakeDamage* damage = DamageOf(*entity)) {
            bool hasStats = false;
            if (damage->IsDead() || HealthPercent(*entity, *damage, hasStats) > maxHealthPercent + EPSILON)
                return;
        }
        bestSquared = squared;
        best = entity;
        bestOrder = entry.order;
    });
    if (distance != nullptr)
        *distance = best ? std::sqrt(bestSquared) : FLT_MAX;
    return best ? best->GetHandle() : CHandle<CEntity>();
}

// Appends to found without clearing it, in list order, and returns whether this call added
// anything. Health is judged if the entity has both damage and stats components: it needs more
// than 0 percent and a value from the minimum to the maximum, both included. With limits 0 and 50,
// health 30 of 120 gives 25 and passes, while 90 gives 75 and does not.
bool CEntityManager::FindEntitiesInRadius(const CVector3& centre, std::uint16_t groupMask, std::uint32_t teamMask,
                                          float radius, std::vector<CHandle<CEntity>>& found,
                                          const CHandle<CEntity>& excluded, float minHealthPercent,
                                          float maxHealthPercent) const
{
    const CEntity* skip = excluded.Get();
    const float radiusSquared = radius * radius;
    bool any = false;
    for (const SQueryEntry& entry : QueriedInOrder(MasksPass(groupMask, teamMask))) {
        CEntity* entity = entry.entity;
        if (!entity->IsActive() || entity == skip || DistanceSquared(entity->GetPosition(), centre) > radiusSquared)
            continue;
        if (const CComponentTakeDamage* damage = DamageOf(*entity)) {
            bool hasStats = false;
            const float percent = HealthPercent(*entity, *damage, hasStats);
            if (hasStats && (percent <= 0.0f || percent < minHealthPercent || percent > maxHealthPercent))
                continue;
        }
        found.push_back(entity->GetHandle());
        any = true;
    }
    return any;
}

// ForEachQueried has no early exit, so once a match is found the remaining entries return at once.
// An entity exactly at the centre counts here, unlike in FindNearestEntity.
bool CEntityManager::IsAnyEntityNear(const CVector3& centre, std::uint16_t groupMask, std::uint32_t teamMask,
                                     float radius) const
{
    const float radiusSquared = radius * radius;
    bool any = false;
    ForEachQueried(MasksPass(groupMask, teamMask), [&](const SQueryEntry& entry) {
        const CEntity* entity = entry.entity;
        if (any || !entity->IsActive())
            return;
        const CComponentTakeDamage* damage = DamageOf(*entity);
        if (damage != nullptr && damage->IsDead())
            return;
        any = DistanceSquared(entity->GetPosition(), centre) <= radiusSquared;
    });
    return any;
}

// Returns the first match in list order, so priority decides and not distance. The found handle is
// left as it was when nothing matches.
bool CEntityManager::FindEntityByName(const CVector3& centre, const std::string& name, float radius,
                                      CHandle<CEntity>& found) const
{
    const float radiusSquared = radius * radius;
    for (CEntity* entity : updateList) {
        if (entity->IsActive() && entity->GetName() == name && IsAlive(*entity) &&
            DistanceSquared(entity->GetPosition(), centre) <= radiusSquared) {
            found = entity->GetHandle();
            return true;
        }
    }
    return false;
}

bool CEntityManager::FindNearestByName(const CVector3& centre, const std::string& name, float radius,
                                       CHandle<CEntity>& found) const
{
    const float radiusSquared = radius * radius;
    CEntity* best = nullptr;
    float bestSquared = FLT_MAX;
    for (CEntity* entity : updateList) {
        if (!entity->IsActive() || entity->GetName() != name)
            continue;
        const CComponentTakeDamage* damage = DamageOf(*entity);
        if (damage != nullptr && damage->IsDead())
            continue;
        const float squared = DistanceSquared(entity->GetPosition(), centre);
        // A candidate must be strictly nearer to replace the best one, so of two at the same
        // distance the earlier in the list stays.
        if (squared <= radiusSquared && (best == nullptr || squared < bestSquared)) {
            bestSquared = squared;
            best = entity;
        }
    }
    if (best == nullptr)
        return false;
    found = best->GetHandle();
    return true;
}

// Clears found first, unlike FindEntitiesInRadius. The update list is built from active entities,
// so includeInactive adds just those switched off since then, not the ones that were inactive
// before.
void CEntityManager::FindEntitiesByName(const CVector3& centre, const std::string& name, float radius,
                                        std::vector<CHandle<CEntity>>& found, bool includeInactive) const
{
    found.clear();
    const float radiusSquared = radius * radius;
    for (CEntity* entity : updateList) {
        if ((includeInactive || entity->IsActive()) && entity->GetName() == name && IsAlive(*entity) &&
            DistanceSquared(entity->GetPosition(), centre) <= radiusSquared)
            found.push_back(entity->GetHandle());
    }
}

// Picks the entity at the smallest angle to the aim within the radius, not the nearest one.
// Candidates need a damage component with health left. The aim need not be normalised, but one of
// zero length gives an empty handle.
CHandle<CEntity> CEntityManager::FindTargetInCone(const CVector3& origin, const CVector3& aim, std::uint32_t teamMask,
                                                  float radius, float maxAngle) const
{
    const float aimLength = aim.Length();
    if (!(aimLength > 0.0f))
        return {};
    const CVector3 direction = aim * (1.0f / aimLength);
    // Compared as cosines: no arc cosine per entity, and no NaN from a dot
    // product rounded past 1.
    const float minCosine = std::cos(maxAngle);
    const float radiusSquared = radius * radius;
    CEntity* best = nullptr;
    std::uint32_t bestOrder = 0;
    // Below any cosine, so the first candidate inside the cone is taken.
    float bestCosine = -2.0f;
    const auto teamPasses = [teamMask](std::uint16_t, std::uint32_t entityTeams) {
        // Unlike MasksPass, this lets through entities with no team bits at all and does not look
        // at the group.
        return (entityTeams & teamMask) != 0 || entityTeams == 0;
    };
    ForEachQueried(teamPasses, [&](const SQueryEntry& entry) {
        CEntity* entity = entry.entity;
        if (!entity->IsActive())
            return;
        const CComponentTakeDamage* damage = DamageOf(*entity);
        if (damage == nullptr || damage->GetHealth() == 0.0f)
            return;
        const CVector3 offset = entity->GetPosition() - origin;
        const float squared = offset.LengthSquared();
        if (squared > radiusSquared || !(squared > 0.0f))
            return;
        // At the same angle the one earlier in the list wins.
        const float cosine = std::clamp(direction.Dot(offset * (1.0f / std::sqrt(squared))), -1.0f, 1.0f);
        if (cosine >= minCosine && (cosine > bestCosine || (cosine == bestCosine && best && entry.order < bestOrder))) {
            bestCosine = cosine;
            best = entity;
            bestOrder = entry.order;
        }
    });
    return best ? best->GetHandle() : CHandle<CEntity>();
}

// Takes living entities of the same collision group within the radius as friends if their team
// mask equals that of the fleeing entity, and as threats otherwise. The way out leads from the
// threats' average place through the friends' average, so at least one of each is needed. If the
// fleeing entity exists but no way is found, position holds its current place.
bool CEntityManager::FindFleePosition(const CHandle<CEntity>& fleeing, float radius, float fleeDistance,
                                      CVector3& position) const
{
    const CEntity* self = fleeing.Get();
    if (self == nullptr)
        return false;
    position = self->GetPosition();
    const float radiusSquared = radius * radius;
    CVector3 friends;
    CVector3 threats;
    std::size_t friendCount = 0;
    std::size_t threatCount = 0;
    for (const CEntity* entity : updateList) {
        if (!entity->IsActive() || entity == self || entity->GetCollisionGroup() != self->GetCollisionGroup())
            continue;
        if ((entity->GetPosition() - position).LengthSquared() > radiusSquared + EPSILON || !IsAlive(*entity))
            continue;
        if (entity->GetTeamMask() == self->GetTeamMask()) {
            friends += entity->GetPosition();
            ++friendCount;
        } else {
            threats += entity->GetPosition();
            ++threatCount;
        }
    }
    if (friendCount == 0 || threatCount == 0)
        return false;
    friends *= 1.0f / static_cast<float>(friendCount);
    threats *= 1.0f / static_cast<float>(threatCount);
    CVector3 away = friends - threats;
    const float squared = away.LengthSquared();
    // Averages that all but coincide give no direction, and the normalisation below would divide
    // by zero or nearly so.
    if (squared <= EPSILON)
        return false;
    away *= 1.0f / std::sqrt(squared);
    // Measured from the friends' average, not from the fleeing entity: friends at (2, 0, 0) and
    // threats at (-2, 0, 0) give the direction (1, 0, 0), and a fleeDistance of 5 gives (7, 0, 0).
    const CVector3 target = friends + away * fleeDistance;
    CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
    // Walls, holes and static props block the way.
    if (physics != nullptr && physics->RayCast(28, friends, target, nullptr))
        return false;
    position = target;
    return true;
}

std::size_t CEntityManager::GetParkedCount(std::int32_t key) const
{
    const auto found = stages.find(key);
    return found == stages.end() ? 0 : found->second.size();
}

// Moves the entities that are not persistent out of the live map without destroying them, so
// RestoreLevelEntities brings back the same objects. A second call with the same key adds to what
// is parked there.
void CEntityManager::StoreLevelEntities(std::int32_t key)
{
    std::vector<SParkedEntity>& parked = stages[key];
    // Collected first, since the second loop erases from the map.
    std::vector<std::uint16_t> ids;
    for (const auto& [id, entity] : entities) {
        // One already on its way out stays for the flush: parked, it would
        // come back after its clients were told it had gone.
        if (!entity->IsPersistent() && !pending.contains(id))
            ids.push_back(id);
    }
    for (std::uint16_t id : ids) {
        const auto found = entities.find(id);
        if (found == entities.end())
            continue;
        CEntity* entity = found->second.get();
        // Remembered because parking switches the entity off: one that was inactive before must
        // not come back active.
        const bool wasActive = entity->IsActive();
        entity->SetActive(false, 0.0f);
        DropFromUpdateList(entity);
        // Keeps the id reserved, so that TakeId cannot give it to a new entity before this one
        // returns.
        parkedIds.insert(id);
        parked.push_back({std::move(found->second), wasActive});
        entities.erase(found);
    }
    ClearZones();
}

// The stage is removed as its entities return, so a second call gives false unless the key was
// stored again. Enemies are entered in the zone lists on the way, so SetZoneCount has to come
// first. The entities run again once BuildUpdateList has picked them up.
bool CEntityManager::RestoreLevelEntities(std::int32_t key)
{
    const auto found = stages.find(key);
    if (found == stages.end())
        return false;
    std::vector<SParkedEntity> parked = std::move(found->second);
    stages.erase(found);
    for (SParkedEntity& record : parked) {
        if (!record.entity)
            continue;
        CEntity* entity = record.entity.get();
        const std::uint16_t id = entity->GetId();
        parkedIds.erase(id);
        if (IsLiveEnemy(*entity)) {
            if (std::vector<CHandle<CEntity>>* list = ZoneList(entity->GetZoneId()))
                list->push_back(entity->GetHandle());
        }
        if (record.wasActive)
            entity->SetActive(true, 0.0f);
        entities[id] = std::move(record.entity);
    }
    return true;
}

// Deletes one parked stage without bringing it back; a key with nothing parked deletes nothing.
// The mode has to be set before the first entity goes, because in normal mode the followers'
// requests would land in pending.
void CEntityManager::DiscardLevelEntities(std::int32_t key)
{
    mode = ENTITY_MANAGER_DISCARDING_STAGE;
    currentStageKey = key;
    const auto found = stages.find(key);
    if (found != stages.end()) {
        // Out of the map first: a parked parent takes its followers' requests
        // with it, and those are ignored while a stage goes.
        std::vector<SParkedEntity> parked = std::move(found->second);
        stages.erase(found);
        for (SParkedEntity& record : parked) {
            if (record.entity)
                parkedIds.erase(record.entity->GetId());
            record.entity.reset();
        }
    }
    currentStageKey = -1;
    mode = ENTITY_MANAGER_NORMAL;
}

// The caller sets the mode first, to DISCARDING_STAGE or CLEARING, so that requests from the dying
// entities are dropped. The stages are moved to a local map, so code run by a destructor does not
// find a half-deleted stage.
void CEntityManager::DeleteAllParked()
{
    std::map<std::int32_t, std::vector<SParkedEntity>> all = std::move(stages);
    stages.clear();
    for (auto& [key, parked] : all) {
        currentStageKey = key;
        for (SParkedEntity& record : parked) {
            if (record.entity)
                parkedIds.erase(record.entity->GetId());
            record.entity.reset();
        }
    }
    currentStageKey = -1;
}

void CEntityManager::DiscardAllStages()
{
    mode = ENTITY_MANAGER_DISCARDING_STAGE;
    DeleteAllParked();
    mode = ENTITY_MANAGER_NORMAL;
}

// The caller's mode has to be one that destroys at once, so that followers are out of the map
// before their own ids are looked up.
void CEntityManager::DeleteRegistered(const std::vector<std::uint16_t>& ids)
{
    // Deleting a parent destroys its followers, which leave the map while
    // it is walked: each id is looked up again, and every list drops an
    // entity before it is deleted.
    for (std::uint16_t id : ids) {
        const auto found = entities.find(id);
        if (found == entities.end())
            continue;
        std::unique_ptr<CEntity> entity = std::move(found->second);
        entities.erase(found);
        DropFromUpdateList(entity.get());
        entity.reset();
    }
    // The followers' own requests went with them too.
    std::erase_if(pending, [&](const auto& entry) { return !entities.contains(entry.first); });
}

// Persistent entities stay in the map, but the zone lists are emptied for them too.
void CEntityManager::DestroyAllEntities()
{
    mode = ENTITY_MANAGER_DESTROYING_LEVEL;
    std::vector<std::uint16_t> ids;
    for (const auto& [id, entity] : entities) {
        if (!entity->IsPersistent())
            ids.push_back(id);
    }
    DeleteRegistered(ids);
    mode = ENTITY_MANAGER_NORMAL;
    ClearZones();
}

// Takes the manager back to empty, persistent and parked entities included. Ids start again at 0,
// while the serial counter is not reset, so new entities under old ids go on with later serials.
void CEntityManager::DestroyEverything()
{
    mode = ENTITY_MANAGER_CLEARING;
    DeleteAllParked();
    // Requests made while the entities go (followers of a parent) are ignored.
    updateList.clear();
    queryIndexValid = false;
    // Moved aside so that a lookup by id made while the entities are deleted finds nothing,
    // instead of reaching a map that is being torn down.
    std::map<std::uint16_t, std::unique_ptr<CEntity>> doomed = std::move(entities);
    entities.clear();
    doomed.clear();
    mode = ENTITY_MANAGER_NORMAL;
    // Cleared a second time in case the deletions put something back.
    entities.clear();
    updateList.clear();
    queryIndexValid = false;
    pending.clear();
    stages.clear();
    parkedIds.clear();
    ClearZones();
    freeIds.clear();
    queuedIds.clear();
    nextId = 0;
}

namespace {

// The binary search needs the state map sorted by ascending id. Null comes back for an absent id
// and when there is no snapshot to compare with, which WriteSnapshot treats as an entity the
// client does not hold.
const CSnapshot::SEntityEntry* FindEntry(const CSnapshot* snapshot, std::uint16_t id)
{
    if (snapshot == nullptr)
        return nullptr;
    const auto& map = snapshot->GetEntityStateMap();
    const auto at = std::lower_bound(map.begin(), map.end(), id,
                                     [](const CSnapshot::SEntityEntry& e, std::uint16_t key) { return e.id < key; });
    return at != map.end() && at->id == id ? &*at : nullptr;
}

// A sphere partly inside counts as seen.
bool Sees(const CFrustum& volume, const CSphere& sphere) { return volume.ClassifySphere(sphere) != CFrustum::OUTSIDE; }

} // namespace

// Compares each live entity with what the previous snapshot holds. One in view is sent when its
// turn comes, one outside the near volume but inside the far one is hidden, and one outside both
// is removed. The player's own entity goes into a separate block, and those that are not networked
// are skipped.
void CEntityManager::WriteSnapshot(std::uint32_t tick, std::uint32_t sequence, CPlayer& player, CSnapshot& snapshot,
                                   const CSnapshot* previous)
{
    const CEntity* own = player.GetEntityHandle().Get();
    const std::uint16_t ownId = own ? own->GetId() : kInvalidId;
    const CFrustum& nearVolume = focusPoint ? player.GetFocusViewFrustum() : player.GetViewFrustum();
    const CFrustum& farVolume = player.GetFarViewFrustum();
    const CRandomDungeon* dungeon = world ? world->GetRandomDungeon() : nullptr;
    // Without the last test a player and an entity that both have zone -1 would count as sharing a
    // room.
    const bool zoneRule = dungeon != nullptr && dungeon->UsesRooms() && player.GetZone() >= 0;

    // Sent again with the active bit cleared, so that the client hides it.
    const auto sendInactive = [&](std::uint16_t id, const CSnapshot::SEntityEntry* held) {
        // An entity that the client lacks or has hidden already needs nothing more.
        if (held == nullptr || (held->state.flags & SnapshotLayout::kWord0Active) == 0)
            return;
        SNetEntityState state = held->state;
        state.flags &= ~SnapshotLayout::kWord0Active;
        snapshot.AddEntityState(id, state, sequence);
    };

    for (const auto& [id, owned] : entities) {
        CEntity& entity = *owned;
        if (id == ownId) {
            entity.WriteLocalPlayerBlock(snapshot);
            continue;
        }
        if (!entity.IsNetworked())
            continue;
        const CSnapshot::SEntityEntry* held = FindEntry(previous, id);
        if (!entity.IsActive()) {
            sendInactive(id, held);
            continue;
        }
        const std::int32_t rate = entity.GetOnlineRefreshRate();
        const CVector3& at = entity.GetPosition();
        // Height is dropped, so an entity high in the air is judged by its place on the ground.
        const CSphere sphere(CVector3(at.x, 0.0f, at.z), entity.GetOnlineRadius());
        const bool zoneMatch = zoneRule && entity.GetZoneId() == player.GetZone();
        const bool arrow = entity.GetComponent(COMPONENT_OFFSCREEN_ARROW) != nullptr;
        // These cases skip the frustum test but not the turn: a zone match or an arrow with a rate
        // above 0 still waits for it below.
        const bool always = rate < 0 || zoneMatch || arrow;
        if (!always && !Sees(nearVolume, sphere)) {
            if (Sees(farVolume, sphere))
                sendInactive(id, held);
            else if (held != nullptr)
                snapshot.AddRemovedEntity(id);
            continue;
        }
        // A negative rate is due at each snapshot, a rate of 0 at none. A positive rate is due
        // when the client holds nothing yet and then once per that many ticks, shifted by the
        // spawn group: rate 4 and group 3 are due at ticks 1, 5 and 9, since (1 + 3) % 4 is 0.
        const bool due = rate < 0 || (rate > 0 && (held == nullptr ||
                                                   (tick + entity.GetSpawnGroup()) % static_cast<std::uint32_t>(rate) == 0));
        if (due) {
            SNetEntityState state;
            entity.WriteSnapshot(state);
            // An unchanged state keeps its stamp: the client applies only what carries this sequence.
            const bool changed = held == nullptr || held->state != state;
            snapshot.AddEntityState(id, state, changed ? sequence : held->stamp);
        } else if (held != nullptr && (held->state.flags & SnapshotLayout::kWord0Active) == 0 &&
                   !IsStaticCollisionGroup(entity.GetCollisionGroup())) {
            // Hidden before and back in view: it cannot wait for its turn.
            SNetEntityState state;
            entity.WriteSnapshot(state);
            snapshot.AddEntityState(id, state, sequence);
        }
    }
}
