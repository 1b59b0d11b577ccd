/*
 * Spawns entities or drops over time, driven by a small state machine. Unless it starts idle,
 * Update makes the first spawn at once and later ones when the timer has run its delay; in
 * between, the spawner waits or keeps timing, as the sequence entry says. The ids of these spawns
 * are kept in a list, and world events about them can restart the timer. A user-controlled spawner
 * stays out of this cycle and creates things on request through SpawnFromUser.
 */
#include "game/components/interaction/ComponentSpawner.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/rules/DropManager.h"
#include "game/rules/DropManagerDef.h"
#include "game/rules/DropType.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"

#include <algorithm>

using namespace ComponentKeys;

std::span<const SKey<CComponentSpawnerDef>> CComponentSpawnerDef::Keys()
{
    using T = CComponentSpawnerDef;
    static const SKey<T> keys[] = {
        String("ARCH", &T::archetype, ""),
        String("SPAWN_FX_ARCH", &T::spawnFxArchetype, ""),
        Float("SPAWNTIME", &T::spawnTime, 0.0f),
        Float("RADIUS", &T::radius, 0.0f),
        Bool("PICKUPSPAWNER", &T::pickupSpawner, false),
        Bool("START_IDLE", &T::startIdle, false),
        Bool("LOOPSEQUENCE", &T::loopSequence, false),
        Unsigned("MAX_SPAWNED_ENTITIES", &T::maxSpawnedEntities, 0),
        Bool("USER_CONTROLLED", &T::userControlled, false),
    };
    return keys;
}

bool CComponentSpawnerDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    DefBlocks::ReadDropGroup(params.GetChild("DROP_GROUP"), dropTypeMask, nullptr, "NULL");
    const DefinitionBlock::CDefNodeRef offsetList = params.GetChild("OFFSETS");
    for (std::uint32_t i = 0; i < offsetList.GetChildCount(); ++i) {
        const DefinitionBlock::CDefNodeRef node = offsetList.GetChildAt(i);
        offsets.emplace_back(node.GetFloat("OFFSET_X", 0.0f), node.GetFloat("OFFSET_Y", 0.0f),
                             node.GetFloat("OFFSET_Z", 0.0f));
    }
    const DefinitionBlock::CDefNodeRef sequenceList = params.GetChild("SEQUENCE");
    for (std::uint32_t i = 0; i < sequenceList.GetChildCount(); ++i) {
        const DefinitionBlock::CDefNodeRef node = sequenceList.GetChildAt(i);
        SSpawnerEntry entry;
        const char* arch = node.GetString("ARCH", "");
        entry.archetype = arch ? arch : "";
        // A missing DROP is read as VOID, and the shifted bit of a type below 32 is not 0, so a
        // loaded entry has a drop bit of its own. The value 0 is left to entries from
        // AddSpawnEntry.
        entry.dropBit = 1u << DropTypeFromName(node.GetString("DROP", "VOID"));
        entry.next = node.GetFloat("NEXT", 3.0f);
        entry.spawnIfAlive = node.GetBool("SPAWN_IF_ALIVE", false);
        dropTypeMask |= entry.dropBit;
        sequence.push_back(std::move(entry));
    }
    SetLoaded(ok);
    return ok;
}

void CComponentSpawnerDef::Clear()
{
    dropTypeMask = 0;
    // Load appends to both lists, so they are emptied here to keep a reload from doubling them.
    offsets.clear();
    sequence.clear();
    IComponentDef::Clear();
}

bool CComponentSpawnerDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    bool ok = true;
    if (dropTypeMask != 0) {
        if (CDropManagerDef* drops = manager ? manager->GetDropDefs() : nullptr) {
            dropsAcquired = true;
            ok = drops->AcquireDropTypes(dropTypeMask);
        } else {
            ok = manager != nullptr;
        }
    }
    // Every name is tried, so that the release stays balanced.
    ok = DefBlocks::AcquireArchetypes(manager, {archetype.c_str(), spawnFxArchetype.c_str()}) && ok;
    // The call stands left of &&, so an earlier failure does not skip it. With the operands
    // swapped, later names would go unacquired and still be released.
    for (const SSpawnerEntry& entry : sequence)
        ok = DefBlocks::AcquireArchetypes(manager, {entry.archetype.c_str()}) && ok;
    return ok;
}

void CComponentSpawnerDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    for (auto it = sequence.rbegin(); it != sequence.rend(); ++it)
        DefBlocks::ReleaseArchetypes(manager, {it->archetype.c_str()});
    DefBlocks::ReleaseArchetypes(manager, {archetype.c_str(), spawnFxArchetype.c_str()});
    if (dropsAcquired) {
        if (CDropManagerDef* drops = manager ? manager->GetDropDefs() : nullptr)
            drops->ReleaseDropTypes(dropTypeMask);
        dropsAcquired = false;
    }
}

namespace {

CWorld* WorldOf(const CEntity* entity)
{
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    return manager ? manager->GetWorld() : nullptr;
}

} // namespace

const CComponentSpawnerDef* CComponentSpawner::SpawnerDef() const
{
    return dynamic_cast<const CComponentSpawnerDef*>(GetDef());
}

std::int32_t CComponentSpawner::StartState() const
{
    const CComponentSpawnerDef* def = SpawnerDef();
    // USER_CONTROLLED wins over START_IDLE. An idle spawner begins in the state that normally
    // follows a spawn, so Update leaves it alone.
    if (def && def->IsUserControlled())
        return STATE_USER;
    return def && def->GetStartIdle() ? STATE_WAITING : STATE_START;
}

bool CComponentSpawner::Init()
{
    const bool ok = IComponent::Init();
    if (const CComponentSpawnerDef* def = SpawnerDef()) {
        // A copy per component: AddSpawnEntry extends this one spawner and leaves the shared
        // definition as it is. Another Init drops the additions.
        sequence = def->GetSequence();
        spawnFxArchetype = def->GetSpawnFxArchetype();
    }
    timer = 0.0f;
    sequenceIndex = 0;
    spawned.clear();
    state = StartState();
    if (CWorld* world = WorldOf(GetEntity()); world && listeningTo == nullptr) {
        world->AddWorldEventListener(this);
        listeningTo = world;
    }
    SetInitialised(ok);
    return ok;
}

void CComponentSpawner::Deinit()
{
    // The world was given a pointer to this component, which has to be withdrawn before the
    // component goes away.
    if (listeningTo) {
        listeningTo->RemoveWorldEventListener(this);
        listeningTo = nullptr;
    }
    spawned.clear();
    sequence.clear();
    spawnFxArchetype.clear();
    IComponent::Deinit();
}

std::int32_t CComponentSpawner::StateAfterSpawn() const
{
    // Asks about the entry about to be spawned. With SPAWN_IF_ALIVE the timer runs on while it
    // lives; otherwise, or without a sequence, the spawner waits for an event about it.
    const bool keepsTime = sequenceIndex < sequence.size() && sequence[sequenceIndex].spawnIfAlive;
    return keepsTime ? STATE_TIMED : STATE_WAITING;
}

void CComponentSpawner::Spawn()
{
    // Must come before SpawnNext, which moves the index on and may set STATE_FINISHED. Done
    // afterwards, it would read the wrong entry and overwrite the finished state.
    state = StateAfterSpawn();
    timer = 0.0f;
    SpawnNext();
}

void CComponentSpawner::Update(float dt)
{
    IComponent::Update(dt);
    const CComponentSpawnerDef* def = SpawnerDef();
    if (def == nullptr)
        return;
    if (state == STATE_START) {
        if (def->IsUserControlled()) {
            state = STATE_USER;
            return;
        }
        Spawn();
        return;
    }
    if (state != STATE_TIMED)
        return;
    const std::uint32_t limit = def->GetMaxSpawnedEntities();
    if (limit != 0 && spawned.size() >= limit)
        return;
    timer += dt;
    // The index already points at the entry to come, so that entry's own NEXT is the wait before
    // it: with NEXT 3 and 5, the first spawns at once and the second when the timer reaches 5.
    const float delay =
        sequence.empty() ? def->GetSpawnTime() : sequence[std::min(sequenceIndex, sequence.size() - 1)].next;
    if (CompareFloats(delay, timer, GetEpsilon()) <= 0)
        Spawn();
}

void CComponentSpawner::WriteSnapshot(SNetEntityState& snapshot)
{
    IComponent::WriteSnapshot(snapshot);
    const CComponentSpawnerDef* def = SpawnerDef();
    if (def && def->IsPickupSpawner() && state != STATE_WAITING)
        snapshot.flags |= kSnapshotRefilling;
}

void CComponentSpawner::OnWorldEvent(const SWorldEvent& event)
{
    const CEntity* self = GetEntity();
    if (!IsEnabled() || self == nullptr || !self->IsActive())
        return;
    if (event.type != WORLD_EVENT_ENTITY_DEAD && event.type != WORLD_EVENT_ENTITY_PICKED)
        return;
    const auto tracked = std::find(spawned.begin(), spawned.end(), event.param);
    if (tracked == spawned.end())
        return;
    const CComponentSpawnerDef* def = SpawnerDef();
    // With no sequence, or after its end, a death just takes the id off the list, and only a
    // pickup spawner whose item was taken starts timing again. While a sequence is under way it is
    // the other way round: a death restarts the timer and a pickup does not.
    if (sequence.empty() || state == STATE_FINISHED) {
        if (def && def->IsPickupSpawner() && event.type == WORLD_EVENT_ENTITY_PICKED) {
            state = STATE_TIMED;
            timer = 0.0f;
        }
    } else if (event.type == WORLD_EVENT_ENTITY_DEAD) {
        state = STATE_TIMED;
        timer = 0.0f;
    }
    spawned.erase(tracked);
}

// Forgets the spawned entities but leaves them in the world. Entries added by AddSpawnEntry stay
// in the sequence.
void CComponentSpawner::Reset()
{
    sequenceIndex = 0;
    timer = 0.0f;
    spawned.clear();
    state = StartState();
}

void CComponentSpawner::DestroySpawnedAndReset()
{
    CEntityManager* entities = GetEntity() ? GetEntity()->GetEntityManager() : nullptr;
    if (entities) {
        for (const std::uint16_t id : spawned)
            entities->DestroyEntityByHandle(entities->GetEntityById(id), false, false);
    }
    spawned.clear();
    Reset();
}

void CComponentSpawner::AddSpawnEntry(const std::string& archetype, float next, bool spawnIfAlive)
{
    // The drop bit 0 makes SpawnNext fall back to the definition's mask, which matters when the
    // archetype is empty. Once the sequence has an entry, the definition's ARCH is no longer used.
    sequence.push_back({archetype, 0, next, spawnIfAlive});
}

bool CComponentSpawner::ChooseOffset(CVector3& offset)
{
    offset = CVector3(0.0f, 0.0f, 0.0f);
    const CComponentSpawnerDef* def = SpawnerDef();
    CEntity* self = GetEntity();
    CWorld* world = WorldOf(self);
    const std::vector<CVector3>& offsets = def->GetOffsets();
    // Without offsets the spawner's own position is used, with no RADIUS scatter and no test for a
    // blocked cell.
    if (offsets.empty() || world == nullptr)
        return true;
    const std::size_t count = offsets.size();
    const std::size_t start = world->GetRandom().RangeInt(0, static_cast<std::uint32_t>(count - 1));
    offset = offsets[start];
    if (def->GetRadius() > 0.0f) {
        offset.x += RandomRange(world->GetRandom(), -def->GetRadius(), def->GetRadius());
        offset.z += RandomRange(world->GetRandom(), -def->GetRadius(), def->GetRadius());
    }
    // The scattered pick first, then the others as they stand.
    for (std::size_t tried = 0; tried < count; ++tried) {
        // Wraps round the list: with three offsets and start 2 the order is 2, 0, 1.
        if (tried > 0)
            offset = offsets[(start + tried) % count];
        if (!world->IsCellBlocked(self->GetPosition() + offset))
            return true;
    }
    return false;
}

void CComponentSpawner::SpawnNext()
{
    const CComponentSpawnerDef* def = SpawnerDef();
    CEntity* self = GetEntity();
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    if (def == nullptr || entities == nullptr)
        return;
    const CVector3 still(0.0f, 0.0f, 0.0f);
    // Created before a place is chosen, so the effect appears even when every offset turns out to
    // be blocked.
    if (!spawnFxArchetype.empty())
        entities->SpawnEntity(0, spawnFxArchetype, self->GetPosition(), still, self->GetHandle(), -1,
                              CComponentParamsMap(), 0, false, 0, 0);
    std::string name;
    std::uint32_t drops = 0;
    if (sequence.empty()) {
        name = def->GetArchetype();
        drops = def->GetDropTypeMask();
    } else if (sequenceIndex < sequence.size()) {
        const SSpawnerEntry& entry = sequence[sequenceIndex];
        name = entry.archetype;
        drops = entry.dropBit != 0 ? entry.dropBit : def->GetDropTypeMask();
        // With two entries the index goes 0, 1 and back to 0; without LOOPSEQUENCE that wrap also
        // ends the sequence.
        if (++sequenceIndex >= sequence.size()) {
            sequenceIndex = 0;
            if (!def->GetLoopSequence())
                state = STATE_FINISHED;
        }
    }
    if (name.empty() && drops == 0)
        return;
    CVector3 offset;
    if (!ChooseOffset(offset))
        return;
    const CVector3 at = self->GetPosition() + offset;
    // An archetype name wins over drops: an entry with both spawns the archetype alone.
    if (!name.empty()) {
        const CHandle<CEntity> made = entities->SpawnEntityWithDefaultTeam(
            name, at, still, self->GetHandle(), self->GetZoneId(), CComponentParamsMap(), 0, false, 0, 0);
        if (CEntity* entity = made.Get()) {
            if (entity->IsEnemyTeam())
                entity->SetActive(true, kEnemyActivationDelay);
            spawned.push_back(entity->GetId());
        }
        return;
    }
    // The drop manager gets the same list to fill, so drops are tracked like spawned archetypes.
    if (CWorld* world = WorldOf(self); world && world->GetDropManager())
        world->GetDropManager()->SpawnDrops(drops, at, still, self->GetHandle(), &spawned, {});
}

CHandle<CEntity> CComponentSpawner::SpawnFromUser(const std::string& archetype)
{
    const CComponentSpawnerDef* def = SpawnerDef();
    CEntity* self = GetEntity();
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    // Works in STATE_USER alone. The new entity is not entered in the spawned list, so the limit
    // and the world events pass it by, and DestroySpawnedAndReset leaves it in place.
    if (state != STATE_USER || archetype.empty() || entities == nullptr)
        return {};
    const std::uint8_t team = def && def->IsPickupSpawner() ? kPickupTeam : kUserSpawnTeam;
    return entities->SpawnEntity(team, archetype, self->GetPosition(), CVector3(0.0f, 0.0f, 0.0f),
                                 self->GetHandle(), -1, CComponentParamsMap(), 0, false, 0, 0);
}
