/*
 * Counts an entity's remaining life down in seconds. Init sets the start from the definition and
 * the entity's age, snapshots only hold or release the count, and Update lowers it and removes a
 * client-only entity once it has run out.
 */
#include "client/components/ComponentLifeTimeClient.h"

#include "game/components/interaction/ComponentLifeTime.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/SnapshotRecords.h"

#include <algorithm>

bool CComponentLifeTimeClient::Init(std::uint32_t initValue)
{
    const bool ok = IClientComponent::Init(initValue);
    const auto* def = dynamic_cast<const CComponentLifeTimeDef*>(GetDef());
    const float lifeTime = def ? def->GetLifeTime() : 1.0f;
    // A life of 5 s and an age of 1200 ms leave 3.8 s; an age of 6000 ms leaves 0. Without a
    // definition the life is 1 s.
    remaining = std::max(lifeTime - static_cast<float>(initValue) * 0.001f, 0.0f);
    predictsDeath = def && def->GetPredictDeathOnClient();
    SetInitialised(ok);
    return ok;
}

void CComponentLifeTimeClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                             bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    paused = (state.flags2 & kPausedFlag) != 0;
}

void CComponentLifeTimeClient::Update(float dt)
{
    IClientComponent::Update(dt);
    if (paused)
        return;
    remaining -= dt;
    if (remaining >= 0.0f)
        return;
    remaining = 0.0f;
    CClientEntity* entity = GetOwner();
    // Removal comes last, so no member is touched after it.
    if (entity && entity->IsClientOnly()) {
        if (CClientEntityManager* manager = entity->GetManager())
            manager->RemoveLocalEntity(entity, false);
    }
}
