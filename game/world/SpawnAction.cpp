/*
 * Spawns a step's entities over successive updates, then holds the step open until none of them
 * has health left. Update calls SpawnOne until spawnedCount reaches num and from then on polls the
 * handles in spawned. Finishing is what lets the process list start the successors.
 */
#include "game/world/SpawnAction.h"

#include "core/defs/DefNode.h"
#include "core/math/MathUtils.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"
#include "game/world/World.h"
#include "game/world/WorldEventScript.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"

namespace {

// Still counted while it exists with health left; destroyed ones and those
// without health are not.
bool IsAliveWithHealth(const CHandle<CEntity>& handle)
{
    CEntity* entity = handle.Get();
    if (entity == nullptr)
        return false;
    const auto* health = static_cast<const CComponentTakeDamage*>(entity->GetComponentConst(COMPONENT_TAKE_DAMAGE));
    // Health below 0 after an overshooting hit is dead as well.
    return health != nullptr && CompareFloats(health->GetHealth(), 0.0f, GetEpsilon()) > 0;
}

} // namespace

bool CSpawnAction::Load(const DefinitionBlock::CDefNodeRef& node)
{
    const bool ok = CProcess::Load(node);
    bool found = false;
    team = FactionFromName(node.GetString("TEAM", "ENEMIES"), found);
    num = node.GetUInt("NUM", 0);
    interval = node.GetFloat("INTERVAL", 0.0f);
    archetype = node.GetString("ARCHETYPE", "");
    waitForKill = node.GetBool("WAIT_FOR_KILL", false);
    placeRandom = node.GetBool("PLACE_RANDOM", true);
    offsetX = node.GetFloat("OFFSET_X", 0.0f);
    offsetZ = node.GetFloat("OFFSET_Z", 0.0f);
    return ok;
}

void CSpawnAction::Update(float dt)
{
    if (!IsReady() || IsFinished())
        return;
    // With num 0 this is skipped and nothing is waited for, so the step finishes on its first
    // update once ready.
    if (spawnedCount < num) {
        // The timer starts at 0, so the first entity comes at once. With interval 2 and dt 0.5 the
        // next follows four updates later. One update spawns at most one entity, however large dt
        // is.
        spawnTimer -= dt;
        if (spawnTimer <= 0.0f)
            SpawnOne();
        // Returns after the last spawn too; the wait for kills begins with the next update.
        return;
    }
    for (const CHandle<CEntity>& handle : spawned)
        if (IsAliveWithHealth(handle))
            return;
    spawned.clear();
    SetFinished();
}

void CSpawnAction::SpawnOne()
{
    CWorld* world = manager ? manager->GetWorld() : nullptr;
    CEntityManager* entities = world ? world->GetEntityManager() : nullptr;
    if (entities == nullptr)
        return;
    if (!sourceTaken) {
        source = entities->GetEntityById(GetSourceId());
        sourceTaken = true;
    }
    if (world->GetRandomDungeon() == nullptr || !source.IsValid())
        return;
    CVector3 position = source.Get()->GetPosition();
    position.x += offsetX;
    position.z += offsetZ;
    const CHandle<CEntity> entity =
        entities->SpawnEntity(static_cast<std::uint8_t>(team), archetype, position, CVector3(0.0f, 0.0f, 0.0f),
                              CHandle<CEntity>(), -1, CComponentParamsMap(), 0, false, 0, 0);
    // Leaves timer and count untouched, so the timer is still at or below zero and the next update
    // tries again. Only a real spawn counts towards num.
    if (!entity.IsValid())
        return;
    spawned.push_back(entity);
    spawnTimer = interval;
    ++spawnedCount;
}
