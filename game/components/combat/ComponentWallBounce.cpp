/*
 * Captures the entity's starting velocity for a brain component and draws it for debugging.
 */
#include "game/components/combat/ComponentWallBounce.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "game/world/Entity.h"

bool CComponentWallBounce::PostInit()
{
    const bool ok = CComponentBrain::PostInit();
    if (const CEntity* entity = GetEntity())
        bounceVelocity = entity->GetVelocity();
    return ok;
}

void CComponentWallBounce::DebugDraw(IDbgDraw& drawer)
{
    CComponentBrain::DebugDraw(drawer);
    const CEntity* entity = GetEntity();
    if (entity == nullptr)
        return;
    const CVector3& from = entity->GetPosition();
    const CVector3 along(bounceVelocity.x, 0.0f, bounceVelocity.z);
    drawer.DrawLine(from, from + along, CColor(1.0f, 0.0f, 0.0f, 1.0f));
}
