/*
 * Walks after a leader taken from its own team, shoots a foe that comes near, and leaves the
 * leader to chase a foe only while that leader is close. The leader is kept by handle from one
 * update to the next and searched for again once the handle no longer resolves, while the foe is
 * searched for afresh in each update.
 */
#include "game/components/combat/ComponentFollower.h"

#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"

void CComponentFollower::Update(float dt)
{
    CComponentBrain::Update(dt);
    CEntity* self = GetEntity();
    const CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    if (entities == nullptr)
        return;
    const CComponentBrainDef* def = BrainDef();
    const bool mainTeamWise = def ? def->IsMainTeamWise() : true;
    const CVector3 here = self->GetPosition();
    if (leader.Get() == nullptr)
        leader = entities->FindNearestEntity(here, kCharacterGroupMask, GetTeamMask(self->GetTeam(), mainTeamWise),
                                             nullptr, CHandle<CEntity>(), 100.0f);
    float enemyDistance = 0.0f;
    const CHandle<CEntity> enemy =
        entities->FindNearestEntity(here, kCharacterGroupMask, GetOpposingTeamMask(self->GetTeam(), mainTeamWise),
                                    &enemyDistance, CHandle<CEntity>(), 100.0f);
    const CEntity* foe = enemy.Get();
    bool engaged = foe != nullptr;
    // Dividing by the distance gives a unit direction, so a foe at distance 0 is not shot at.
    if (foe != nullptr && enemyDistance < kEngageDistance && enemyDistance > 0.0f)
        ShootAt((foe->GetPosition() - here) / enemyDistance, false, false);
    const CEntity* followed = leader.Get();
    if (followed == nullptr) {
        StopMoving();
        return;
    }
    // The limit is on the leader, not the foe: a foe 20 away is chased with the leader 5 away, but
    // not with the leader 7 away.
    engaged = engaged && (followed->GetPosition() - here).Length() <= kEngageDistance;
    if (engaged)
        MoveTo(foe->GetPosition(), true, kFoeArrival, false);
    else
        MoveTo(followed->GetPosition(), true, kLeaderArrival, false);
}
