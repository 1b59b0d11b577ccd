/*
 * World events set two flags, open and locked, and the rest of the code carries them to the physic
 * component and the snapshot. Init registers the door with its world and Deinit takes it off
 * again, with listeningTo remembering which world that was. An event changes only the flags;
 * UpdatePhysic, run from the next Update or from a change of enabled or active state, then makes
 * the body match.
 */
#include "game/components/interaction/ComponentAutomaticDoor.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/components/SnapshotLayout.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"

#include <cstdio>

// The && stops at the first failure, so when the model fails the layout is not tried.
bool CComponentAutomaticDoorDef::AcquireResources()
{
    const CArchetypeManager* manager = GetArchetypeManager();
    return DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::MODEL, kModel, modelHandle) &&
           DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::GUI, kLockedLayout, lockedLayoutHandle);
}

void CComponentAutomaticDoorDef::ReleaseResources()
{
    const CArchetypeManager* manager = GetArchetypeManager();
    DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::GUI, lockedLayoutHandle);
    DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::MODEL, modelHandle);
}

// Numbering has to run without a gap: given CORRIDOR_0_ID and CORRIDOR_2_ID, only the first is
// read. Ids add to those already held, duplicates merge in the set, and only Deinit empties it.
void CComponentAutomaticDoor::ApplyParams(const CComponentParams& params)
{
    IComponent::ApplyParams(params);
    for (std::int32_t index = 0;; ++index) {
        char name[32];
        std::snprintf(name, sizeof(name), "CORRIDOR_%d_ID", index);
        std::int32_t id = 0;
        if (!params.TryGetInt(name, id))
            break;
        corridorIds.insert(id);
    }
}

bool CComponentAutomaticDoor::Init()
{
    const bool ok = IComponent::Init();
    const CEntity* entity = GetEntity();
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    // The listeningTo check keeps a second Init from registering the door twice. A door without a
    // world still initialises but hears no events.
    if (CWorld* world = manager ? manager->GetWorld() : nullptr; world && listeningTo == nullptr) {
        world->AddWorldEventListener(this);
        listeningTo = world;
    }
    SetInitialised(ok);
    return ok;
}

bool CComponentAutomaticDoor::PostInit()
{
    const bool ok = IComponent::PostInit();
    UpdatePhysic(IsEnabled());
    return ok;
}

void CComponentAutomaticDoor::Deinit()
{
    if (listeningTo) {
        listeningTo->RemoveWorldEventListener(this);
        listeningTo = nullptr;
    }
    corridorIds.clear();
    IComponent::Deinit();
}

void CComponentAutomaticDoor::UpdatePhysic(bool active)
{
    IComponent* physic = GetEntity() ? GetEntity()->GetComponent(COMPONENT_PHYSIC) : nullptr;
    const bool solid = active && !open;
    // Only on a change: switching the body re-enters it into the simulation.
    if (physic && physic->IsEnabled() != solid)
        physic->SetEnabled(solid);
}

void CComponentAutomaticDoor::Update(float dt)
{
    IComponent::Update(dt);
    UpdatePhysic(IsEnabled());
}

void CComponentAutomaticDoor::SetEnabled(bool on)
{
    IComponent::SetEnabled(on);
    UpdatePhysic(IsEnabled());
}

void CComponentAutomaticDoor::OnActiveChanged(bool active, float delay)
{
    IComponent::OnActiveChanged(active, delay);
    UpdatePhysic(active && IsEnabled());
}

void CComponentAutomaticDoor::OnWorldEvent(const SWorldEvent& event)
{
    const CEntity* entity = GetEntity();
    if (!IsEnabled() || entity == nullptr || !entity->IsActive())
        return;
    if (event.type == WORLD_EVENT_ACTIVATE_ROOM && event.param == entity->GetZoneId()) {
        open = false;
        locked = true;
    } else if (event.type == WORLD_EVENT_ROOM_COMPLETE && event.param == entity->GetZoneId()) {
        open = true;
        locked = false;
    } else if (event.type == WORLD_EVENT_ACTIVATE_CORRIDOR && corridorIds.contains(event.param)) {
        // The flag is set before the broadcast because that may reach this door again: linking
        // corridors 3 and 7, event 3 opens it and sends 7, and on 7 wasOpen is true, so the chain
        // ends there.
        const bool wasOpen = open;
        open = true;
        locked = false;
        if (wasOpen || listeningTo == nullptr)
            return;
        // Copied: a listener reached by the broadcast may change what this door holds.
        const std::set<std::int32_t> others = corridorIds;
        for (const std::int32_t id : others) {
            if (id != event.param)
                listeningTo->BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ACTIVATE_CORRIDOR, id));
        }
    }
}

void CComponentAutomaticDoor::WriteSnapshot(SNetEntityState& state)
{
    IComponent::WriteSnapshot(state);
    // Both branches write the bit, so a value already in the state cannot outlive a change.
    if (open)
        state.*SnapshotLayout::kFlags |= kOpenBit;
    else
        state.*SnapshotLayout::kFlags &= ~kOpenBit;
    if (locked)
        state.*SnapshotLayout::kFlags2 |= kLockedBit;
    else
        state.*SnapshotLayout::kFlags2 &= ~kLockedBit;
}
