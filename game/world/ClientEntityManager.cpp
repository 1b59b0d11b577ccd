/*
 * Keeps two sets of client entities and drives them: mirrors of server entities in a map by id,
 * and client-spawned ones in a list. Snapshot states enter through ApplyEntityState or
 * ApplyLocalPlayerState, which update a held mirror or build one with CreateMirror and map it once
 * it is initialised. ApplyLocalPlayerState advances the shared apply counter, which ApplySnapshot
 * merely reads. Client-spawned entities are ended in two steps, scheduled first and deleted by
 * DeletePending after the update loops, so code running inside an update can end them.
 */
#include "game/world/ClientEntityManager.h"

#include "core/input/InputManager.h"
#include "core/math/Vector2.h"
#include "engine/scene/nodes/Camera.h"
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/components/ComponentDefSet.h"
#include "game/session/NetSwitches.h"
#include "game/session/Snapshot.h"
#include "game/session/VectorPacking.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientStateStandins.h"
#include "game/world/ClientWorld.h"
#include "game/world/physics/CollisionGroup.h"
#include "gui/GUIManager.h"
#include "core/math/MathUtils.h"

#include <algorithm>
#include <cmath>

// The cursor is floored to a whole pixel before the offsets are squared. Screen (100, 100) with
// the cursor at (130.7, 140.2) gives dx -30, dy -40 and the result 2500; offsets of 42 and 56 give
// exactly 4900, which already counts as too far and yields -1.
std::int64_t HoverDistanceSquared(const std::int32_t screen[2], float cursorX, float cursorY)
{
    // A cursor far off the screen cannot be near anything drawn on it.
    constexpr float kLimit = 1.0e9f;
    // NaN makes the comparisons with kLimit false, so it needs the isfinite test; casting NaN or
    // infinity to an integer further down would be undefined.
    if (!std::isfinite(cursorX) || !std::isfinite(cursorY) || std::fabs(cursorX) > kLimit ||
        std::fabs(cursorY) > kLimit)
        return -1;
    const std::int64_t dx = static_cast<std::int64_t>(screen[0]) - static_cast<std::int64_t>(std::floor(cursorX));
    const std::int64_t dy = static_cast<std::int64_t>(screen[1]) - static_cast<std::int64_t>(std::floor(cursorY));
    const std::int64_t distance = dx * dx + dy * dy;
    return distance < CClientEntityManager::kHoverDistanceSquared ? distance : -1;
}

CClientEntityManager::~CClientEntityManager()
{
    Clear();
}

// Starts from an empty manager, so calling it again drops the entities held so far.
bool CClientEntityManager::Init()
{
    Clear();
    initialised = true;
    return true;
}

// Removes both kinds of entity, but leaves the apply counter, the debug drawer and the
// nearest-entity fields as they are.
void CClientEntityManager::Clear()
{
    DestroyEntities(-1, false);
    hoveredEntity.Reset();
    initialised = false;
}

// Mapped mirrors go in either mode, except the one with keepId; keepClientOnly decides about the
// client-spawned list alone.
void CClientEntityManager::DestroyEntities(std::int32_t keepId, bool keepClientOnly)
{
    // A new level's snapshots may count from anywhere.
    lastAppliedSequence.reset();
    if (!keepClientOnly) {
        // Taken off the list before deletion: a component's teardown may ask
        // the manager about the others.
        std::vector<CClientEntity*> doomed;
        doomed.swap(localEntities);
        // These pointers are also in the list just taken over. Left here, they would be deleted a
        // second time by the next DeletePending.
        pendingDeletions.clear();
        for (CClientEntity* entity : doomed)
            delete entity;
    } else {
        // The scheduled ones would otherwise outlive their own deletion.
        DeletePending();
    }
    for (auto it = entities.begin(); it != entities.end();) {
        // The test for -1 has to come first, since -1 cast to 16 bits would read as id 0xFFFF.
        if (keepId != -1 && it->first == static_cast<std::uint16_t>(keepId)) {
            ++it;
            continue;
        }
        CClientEntity* entity = it->second;
        // The entry leaves the map before the entity dies, so a lookup made during its teardown no
        // longer finds it, and erase hands back a valid iterator for the loop.
        it = entities.erase(it);
        delete entity;
    }
}

CHandle<CClientEntity> CClientEntityManager::GetEntityById(std::uint16_t id) const
{
    const auto found = entities.find(id);
    if (found == entities.end() || !found->second->IsAlive())
        return {};
    return found->second->GetHandle();
}

// Unlike GetEntityById this also returns a mirror that is dead but still mapped; an unknown id
// gives an empty handle.
CHandle<CClientEntity> CClientEntityManager::GetEntityAnyState(std::uint16_t id) const
{
    const auto found = entities.find(id);
    if (found == entities.end())
        return {};
    return found->second->GetHandle();
}

void CClientEntityManager::ApplySnapshot(const CSnapshot& snapshot, std::uint32_t latencyMs)
{
    const std::int32_t counter = GetApplyCounter();
    // An entry's stamp is the sequence of the snapshot that last changed it.
    // Applying only those stamped with this snapshot's own sequence would lose
    // every change (and every first sight) made in a snapshot this world never
    // applied.
    const auto changedSinceLast = [this](std::uint32_t stamp) {
        // The signed difference keeps the order right when the sequence wraps: stamp 2 after a
        // last sequence of 0xFFFFFFFE gives 4, so it is newer. With no snapshot applied yet,
        // everything counts as changed.
        return !lastAppliedSequence || static_cast<std::int32_t>(stamp - *lastAppliedSequence) > 0;
    };
    for (const CSnapshot::SEntityEntry& entry : snapshot.GetEntityStateMap()) {
        // The first test matters when the same snapshot is applied again: its own stamps then
        // differ from the last sequence by 0 and would not count as changed. The last test creates
        // a mirror whose entry is old but which is not held here.
        if (entry.stamp == snapshot.GetSequence() || changedSinceLast(entry.stamp) || !entities.contains(entry.id))
            ApplyEntityState(entry.id, entry.state, counter, latencyMs);
    }
    // Stored after the loop, because changedSinceLast reads it for the entries above.
    lastAppliedSequence = snapshot.GetSequence();
    const std::uint16_t localId = snapshot.GetHeader().entityId;
    const CSnapshot::SPlayerEntry* players = snapshot.GetPlayerData();
    for (int slot = 0; slot < CSnapshot::kPlayerSlots; ++slot) {
        const CSnapshot::SPlayerEntry& player = players[slot];
        if (!player.present || player.owner.entityId == kNoEntity)
            continue;
        // Runs after the states, so a mirror created by this same snapshot gets its name too. Dead
        // or unknown owners are passed over.
        if (CClientEntity* entity = GetEntityById(player.owner.entityId).Get())
            entity->ApplyPlayerEntry(player.name, player.owner.entityId == localId);
    }
}

// Builds a mirror without putting it in the map; the caller does that and so takes over ownership.
// Null means an unknown archetype, no world, or a failed initialisation.
CClientEntity* CClientEntityManager::CreateMirror(std::uint16_t id, const SNetEntityState& state,
                                                  std::uint32_t initValue, bool ownedLocally,
                                                  CArchetype*& archetype)
{
    archetype = world ? world->GetArchetypeManager().GetArchetype(state.archetypeId) : nullptr;
    if (!archetype)
        return nullptr;
    // A half float can encode NaN or infinity, so a yaw that is not finite is replaced with 0
    // before it reaches the entity.
    float yaw = HalfToFloat(state.yaw);
    if (!std::isfinite(yaw))
        yaw = 0.0f;
    auto* entity = new CClientEntity(this, id, state.parentId, state.ownerPlayerIndex,
                                     UnpackVector3Short(state.position), yaw, state.team, state.directionIndex, false);
    // The local player's own mirror starts without latency. Others take the latency up to their
    // archetype's limit: 250 ms with a limit of 100 becomes 100.
    if (ownedLocally)
        initValue = 0;
    else
        initValue = std::min(initValue, archetype->GetMaxExtrapolationMs());
    // PostInit runs only after InitFromArchetype succeeded, and a failure of either deletes the
    // entity here.
    if (!entity->InitFromArchetype(archetype, initValue, ownedLocally) || !entity->PostInit(initValue)) {
        delete entity;
        return nullptr;
    }
    return entity;
}

void CClientEntityManager::ApplyEntityState(std::uint16_t id, const SNetEntityState& state, std::int32_t counter,
                                            std::uint32_t latencyMs)
{
    // 0xFFFF is the id of the client's own entities, never a key.
    if (id == kNoEntity)
        return;
    const auto found = entities.find(id);
    if (found != entities.end()) {
        // A mirror that is dead but still mapped receives the state as well; the false marks it as
        // not the first state.
        found->second->ApplyState(state, counter, false);
        return;
    }
    CArchetype* archetype = nullptr;
    CClientEntity* entity = CreateMirror(id, state, latencyMs, false, archetype);
    if (!entity)
        return;
    entity->ApplyState(state, counter, true);
    // The new mirror is placed at once, by an extrapolation with zero step and zero latency or by
    // a snap, before it can be found in the map.
    if (IsClientExtrapolationEnabled())
        entity->Extrapolate(0.0f, 0, true);
    else
        entity->SnapToServer();
    entities.emplace(id, entity);
}

void CClientEntityManager::ApplyLocalPlayerState(const CSnapshot& snapshot)
{
    // Counts the application even when the header names no entity, so the states applied
    // afterwards by ApplySnapshot carry the new number.
    ++applyCounter;
    const std::int32_t counter = GetApplyCounter();
    // Incrementing 0xFFFFFFFF gives 0. The counters remembered by the mirrors belong to the time
    // before the wrap, so all are set to -1, just below the new value.
    if (applyCounter == 0) {
        for (auto& [id, entity] : entities)
            entity->SetLastApplyCounter(-1);
    }
    const std::uint16_t id = snapshot.GetHeader().entityId;
    if (id == kNoEntity)
        return;
    const SNetEntityState& state = snapshot.GetEntityStates();
    const auto found = entities.find(id);
    if (found != entities.end()) {
        found->second->ApplyLocalPlayerState(snapshot.GetHeader(), state, counter, false);
        return;
    }
    CArchetype* archetype = nullptr;
    CClientEntity* entity = CreateMirror(id, state, 0, true, archetype);
    if (!entity)
        return;
    entity->ApplyLocalPlayerState(snapshot.GetHeader(), state, counter, true);
    entities.emplace(id, entity);
}

// An id listed twice is harmless, as the second lookup finds nothing. Kill is called only for a
// mirror still alive and not in silent mode.
void CClientEntityManager::RemoveEntities(const std::vector<std::uint16_t>& ids, bool destroyFlag, bool silent)
{
    for (const std::uint16_t id : ids) {
        const auto found = entities.find(id);
        if (found == entities.end())
            continue;
        CClientEntity* entity = found->second;
        if (!silent && entity->IsAlive())
            entity->Kill(destroyFlag);
        // Kill may have reached the map through the components: find it again.
        const auto again = entities.find(id);
        if (again != entities.end() && again->second == entity)
            entities.erase(again);
        delete entity;
    }
}

// Offers one entity to a running minimum held by the caller. A captured GUI input, a missing
// camera or input manager, or a failed projection leaves that minimum unchanged.
void CClientEntityManager::PickHovered(CClientEntity*& best, std::int64_t& bestDistance, CClientEntity& entity)
{
    if (!entity.HandlesUnderCursor())
        return;
    const GUI::CGUIManager* gui = GetGUIManager();
    if (gui && gui->IsInputCaptured())
        return;
    Engine::CCamera* camera = Engine::GetActiveCamera();
    const CInputManager* input = GetInputManager();
    if (!camera || !input)
        return;
    std::int32_t screen[2] = {0, 0};
    if (!camera->WorldToScreen(entity.GetSmoothedPosition(), screen))
        return;
    const CVector2 cursor = input->GetCursorPosition();
    const std::int64_t distance = HoverDistanceSquared(screen, cursor.x, cursor.y);
    // Testing best first makes the caller's starting distance of 0 meaningless. Equal distances
    // keep the earlier entity, which is the one with the lower id.
    if (distance >= 0 && (!best || distance < bestDistance)) {
        best = &entity;
        bestDistance = distance;
    }
}

// Publishes the nearest candidate gathered since the last call, then opens a new round. Candidate
// 12 becomes the proposal, and the candidate returns to -1 until ProposeNearest is called again.
void CClientEntityManager::Update(float dt)
{
    bossBarCount = 0;
    nearestProposal = nearestCandidate;
    nearestCandidate = -1;
    candidateDistance = 0.0f;
    hoveredEntity.Reset();

    CClientEntity* best = nullptr;
    std::int64_t bestDistance = 0;
    // Nothing called here may erase the current entity from the map, since that would invalidate
    // the loop's iterator; insertions into a std::map are harmless to it.
    for (auto& [id, entity] : entities) {
        if (!entity->IsAlive())
            continue;
        entity->Update(dt);
        PickHovered(best, bestDistance, *entity);
    }
    // An entity updated after the pick may have killed the chosen one, hence the second life test.
    // No runner-up is tried then, and the handle stays empty.
    if (best && best->IsAlive() && best->IsVisibleFor(true)) {
        best->QueryHovered();
        hoveredEntity = best->GetHandle();
        if (best->GetCollisionGroup() == COLLISION_GROUP_DYNAMIC_SMALL && world) {
            if (CClientEntity* local = world->GetLocalPlayerEntity()) {
                // The cast yields null both for a missing component and for one without this
                // interface, so a player without it simply gets no tooltip.
                if (auto* gui = dynamic_cast<IPlayerGUIAccess*>(local->GetComponent(COMPONENT_PLAYER_GUI)))
                    gui->ShowEntityTooltip(hoveredEntity);
            }
        }
    }

    // By index: an update may spawn more of them.
    for (std::size_t i = 0; i < localEntities.size(); ++i)
        localEntities[i]->Update(dt);
    // Comes after the loop, because erasing from the list during it would shift the indices and
    // skip an entity.
    DeletePending();
}

void CClientEntityManager::DeletePending()
{
    // Taking the whole list first lets an entity's teardown schedule others: they land in the
    // emptied member and wait for the next call.
    std::vector<CClientEntity*> doomed;
    doomed.swap(pendingDeletions);
    for (CClientEntity* entity : doomed) {
        const auto found = std::find(localEntities.begin(), localEntities.end(), entity);
        if (found != localEntities.end())
            localEntities.erase(found);
        delete entity;
    }
}

// Pairs with RestoreStates, which should get the same exceptId, or it would restore an entity that
// was not saved. Life is tested again there, so a mirror that died in between is left alone.
void CClientEntityManager::SaveStates(std::uint16_t exceptId)
{
    for (auto& [id, entity] : entities) {
        if (entity->IsAlive() && id != exceptId)
            entity->SaveState();
    }
}

void CClientEntityManager::RestoreStates(std::uint16_t exceptId)
{
    for (auto& [id, entity] : entities) {
        if (entity->IsAlive() && id != exceptId)
            entity->RestoreState();
    }
}

// Three separate passes: all living mirrors move first, so that contacts are processed against
// finished positions and not half a step. The last pass also empties the contacts of dead mirrors,
// so none carry over.
void CClientEntityManager::UpdateExtrapolateAll(float dt)
{
    for (auto& [id, entity] : entities) {
        if (entity->IsAlive())
            entity->UpdateExtrapolate(dt);
    }
    for (auto& [id, entity] : entities) {
        if (entity->IsAlive())
            entity->ProcessContacts();
    }
    for (auto& [id, entity] : entities)
        entity->ClearContacts();
}

// Does nothing when the id is unknown or its entity is dead.
void CClientEntityManager::UpdateLocalEntity(float dt, std::uint16_t id)
{
    if (CClientEntity* entity = GetEntityById(id).Get())
        entity->CorrectPrediction(dt);
}

// The mirror with localId is snapped to its server state instead of being carried forward by the
// latency like the others.
void CClientEntityManager::ExtrapolateAll(float dt, std::uint32_t latencyMs, std::uint16_t localId)
{
    for (auto& [id, entity] : entities) {
        if (!entity->IsAlive())
            continue;
        if (id == localId)
            entity->SnapToServer();
        else
            entity->Extrapolate(dt, latencyMs, false);
    }
}

void CClientEntityManager::SnapAll()
{
    for (auto& [id, entity] : entities)
        entity->SnapToServer();
}

void CClientEntityManager::UpdateVisuals(float dt, float alpha)
{
    for (auto& [id, entity] : entities) {
        if (entity->IsAlive())
            entity->UpdateVisuals(dt, alpha);
    }
    // Client-spawned entities are updated here without the life test that the mirrors get.
    for (CClientEntity* entity : localEntities)
        entity->UpdateVisuals(dt, alpha);
}

void CClientEntityManager::RenderAll(bool rogueLike)
{
    const bool fog = GetEnvironmentEffectsFlagStandin();
    for (auto& [id, entity] : entities) {
        if (!entity->IsAlive())
            continue;
        if (entity->IsVisibleFor(fog)) {
            entity->Render(rogueLike);
            if (debugDrawer)
                entity->DebugDraw(debugDrawer);
        }
        // Separate from the test above: RenderAlways ignores the fog flag, so an entity hidden
        // only by fog still gets this call. Client-spawned entities do not get it.
        if (entity->IsVisibleFor(false))
            entity->RenderAlways(rogueLike);
    }
    for (CClientEntity* entity : localEntities) {
        if (!entity->IsAlive() || !entity->IsVisibleFor(fog))
            continue;
        entity->Render(rogueLike);
        if (debugDrawer)
            entity->DebugDraw(debugDrawer);
    }
}

// One reader is passed by reference through the mirrors in ascending id order, dead ones included,
// so what one does to it carries over to the next.
void CClientEntityManager::ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader)
{
    for (auto& [id, entity] : entities)
        entity->ProcessOnlineCommand(commandId, reader);
}

void CClientEntityManager::NotifyLevelLoaded()
{
    for (auto& [id, entity] : entities)
        entity->NotifyLevelLoaded();
}

bool CClientEntityManager::SpawnLocalEntity(CArchetype* archetype, const CVector3& position,
                                            std::uint8_t ownerPlayerIndex)
{
    // Only an entity that ends by itself may be spawned without a handle.
    if (!archetype || !archetype->IsClientOnly() || !archetype->GetComponentDefSet() ||
        !archetype->GetComponentDefSet()->GetDef(COMPONENT_LIFE_TIME))
        return false;
    // Both the id and the parent are kNoEntity, so the entity cannot be looked up by id; the final
    // true marks it as client-only.
    auto* entity = new CClientEntity(this, kNoEntity, kNoEntity, ownerPlayerIndex, position, 0.0f, 0, 0, true);
    if (!entity->InitFromArchetype(archetype, 0, false) || !entity->PostInit(0)) {
        delete entity;
        return false;
    }
    // Listed only after initialisation succeeded. The push may reallocate the list, which is why
    // Update walks it by index.
    localEntities.push_back(entity);
    return true;
}

bool CClientEntityManager::SpawnLocalEntityByName(const std::string& name, const CVector3& position,
                                                  std::uint8_t ownerPlayerIndex)
{
    if (!world)
        return false;
    // A name that finds no archetype ends as a null pointer, which SpawnLocalEntity refuses.
    return SpawnLocalEntity(world->GetArchetypeManager().FindArchetype(name), position, ownerPlayerIndex);
}

// Accepts archetypes without a LIFE_TIME definition, which SpawnLocalEntity refuses, so the caller
// may have to end the entity through the returned handle.
CHandle<CClientEntity> CClientEntityManager::SpawnLocalEntityHandle(const std::string& name,
                                                                    const CVector3& position,
                                                                    std::uint8_t ownerPlayerIndex)
{
    CArchetype* archetype = world ? world->GetArchetypeManager().FindArchetype(name) : nullptr;
    if (!archetype)
        return {};
    auto* entity = new CClientEntity(this, kNoEntity, kNoEntity, ownerPlayerIndex, position, 0.0f, 0, 0, true);
    if (!entity->InitFromArchetype(archetype, 0, false) || !entity->PostInit(0)) {
        delete entity;
        return {};
    }
    localEntities.push_back(entity);
    return entity->GetHandle();
}

void CClientEntityManager::DestroyLocalEntity(CClientEntity* entity, bool kill)
{
    // The pending mark keeps an entity from being scheduled twice, which would make DeletePending
    // delete it twice.
    if (!entity || entity->IsPendingDeletion())
        return;
    // Only the manager's own client-only entities can be scheduled.
    if (std::find(localEntities.begin(), localEntities.end(), entity) == localEntities.end())
        return;
    if (kill && entity->IsAlive())
        entity->Kill(false);
    entity->SetPendingDeletion();
    pendingDeletions.push_back(entity);
}

void CClientEntityManager::RemoveLocalEntity(CClientEntity* entity, bool withImpact)
{
    if (!entity || entity->IsPendingDeletion())
        return;
    if (std::find(localEntities.begin(), localEntities.end(), entity) == localEntities.end())
        return;
    // Kill is called here without a life test, unlike in DestroyLocalEntity, and receives the
    // impact flag.
    entity->Kill(withImpact);
    entity->SetPendingDeletion();
    pendingDeletions.push_back(entity);
}

void CClientEntityManager::BeginArchetypeReload()
{
    for (auto& [id, entity] : entities)
        entity->BeginArchetypeReload();
}

// One failure does not stop the loop, so the remaining mirrors are still finished. A deleted
// mirror is made anew when a later snapshot lists its id, because ApplySnapshot applies entries
// that are not held.
bool CClientEntityManager::FinishArchetypeReload()
{
    bool ok = true;
    for (auto it = entities.begin(); it != entities.end();) {
        if (it->second->FinishArchetypeReload()) {
            ++it;
            continue;
        }
        ok = false;
        CClientEntity* entity = it->second;
        it = entities.erase(it);
        delete entity;
    }
    return ok;
}

void CClientEntityManager::ProposeNearest(std::int16_t id, const CVector3& position)
{
    const CClientEntity* local = world ? world->GetLocalPlayerEntity() : nullptr;
    if (!local)
        return;
    const float d = (position - local->GetSmoothedPosition()).Length();
    // The value -1 means no candidate yet. Distances 5, 3 and 3 leave the second entity chosen, as
    // a tie does not replace it.
    if (nearestCandidate == -1 || d < candidateDistance) {
        nearestCandidate = id;
        candidateDistance = d;
    }
}
