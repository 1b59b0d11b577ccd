/*
 * Makes an entity fire a volley when it is ready and has a target in range, then wait out a pause.
 * Update switches between ready and cooling down; Fire collects the targets, aims at each and
 * starts the pause. A volley that shoots at nobody leaves the state ready, so the next update
 * tries again.
 */
#include "game/components/combat/ComponentShootEnemy.h"

#include "game/components/combat/ComponentChaseEnemy.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentShootEnemyDef>> CComponentShootEnemyDef::Keys()
{
    using T = CComponentShootEnemyDef;
    static const SKey<T> keys[] = {
        Float("MIN_DISTANCE", &T::minDistance, 10.0f),
        Unsigned("NUM_TARGETS", &T::numTargets, 1u),
    };
    return keys;
}

bool CComponentShootEnemyDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

const CComponentShootEnemyDef* CComponentShootEnemy::Def() const
{
    return dynamic_cast<const CComponentShootEnemyDef*>(GetDef());
}

bool CComponentShootEnemy::Init()
{
    state = kReady;
    timer = 0.0f;
    return CComponentBrain::Init();
}

void CComponentShootEnemy::Update(float dt)
{
    CComponentBrain::Update(dt);
    if (GetEntity() == nullptr)
        return;
    if (state == kReady) {
        Fire();
        return;
    }
    timer += dt;
    // The limit itself still waits: with dt 0.25 the timer reads 1.0 after four updates and passes
    // it on the fifth, and the sixth fires.
    if (timer > kCoolDown) {
        state = kReady;
        timer = 0.0f;
    }
}

void CComponentShootEnemy::Fire()
{
    const CComponentShootEnemyDef* def = Def();
    CEntity* self = GetEntity();
    // The brain's own live target is required even when the radius search below supplies the list.
    CEntity* target = LiveTargetOf(*this);
    if (def == nullptr || target == nullptr)
        return;
    const std::uint32_t wanted = def->GetNumTargets();
    // Despite its name this is an upper bound: a target at this distance or beyond is not shot at.
    const float range = def->GetMinDistance();
    targets.clear();
    if (wanted > 1) {
        const CEntityManager* entities = self->GetEntityManager();
        const bool mainTeamWise = def->IsMainTeamWise();
        if (entities != nullptr)
            entities->FindEntitiesInRadius(self->GetPosition(), kCharacterGroupMask,
                                           GetOpposingTeamMask(self->GetTeam(), mainTeamWise), range, targets, {},
                                           0.0f, 100.0f);
        // Cut before the checks in the loop, so a skipped entry is not replaced by a later one.
        if (targets.size() > wanted)
            targets.resize(wanted);
    } else {
        targets.push_back(target->GetHandle());
    }
    for (const CHandle<CEntity>& handle : targets) {
        CEntity* aimed = handle.Get();
        if (aimed == nullptr || !IsAliveEntity(*aimed))
            continue;
        const CVector3 offset = aimed->GetPosition() - self->GetPosition();
        const float dist = offset.Length();
        // Zero distance gives no direction and would divide by zero below.
        if (dist >= range || dist <= 0.0f)
            continue;
        ShootAt(offset / dist, wanted > 1, false);
        state = kCoolingDown;
        timer = 0.0f;
    }
    targets.clear();
}
