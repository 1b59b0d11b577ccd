/*
 * Makes a brain walk to its target's current position, read again on each update, while
 * LiveTargetOf picks the target and filters out dead ones.
 */
#include "game/components/combat/ComponentChaseEnemy.h"

#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/Entity.h"

bool IsAliveEntity(const CEntity& entity)
{
    const auto* health = dynamic_cast<const CComponentTakeDamage*>(entity.GetComponentConst(COMPONENT_TAKE_DAMAGE));
    return health == nullptr || !health->IsDead();
}

CEntity* LiveTargetOf(CComponentBrain& brain)
{
    CHandle<CEntity> handle;
    brain.GetTarget(handle, true);
    CEntity* target = handle.Get();
    if (target == nullptr || IsAliveEntity(*target))
        return target;
    // A dead target is dropped, so that the next look finds a live foe.
    if (brain.GetFoe().Get() != target)
        brain.SetTarget({});
    // A dead target that is also the brain's foe stays set, but the caller still gets null.
    return nullptr;
}

void CComponentChaseEnemy::Update(float dt)
{
    CComponentBrain::Update(dt);
    if (GetEntity() == nullptr)
        return;
    // The target is looked up before hold is tested, so a held brain goes on finding and dropping
    // targets.
    if (const CEntity* target = LiveTargetOf(*this); target != nullptr && !hold)
        MoveTo(target->GetPosition(), true, 0.0f, false);
    else
        StopMoving();
}
