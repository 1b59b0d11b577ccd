/*
 * Puts the entity on the game camera's list of focus points in Init and takes it off in Deinit,
 * and answers with a position, a radius and an active flag in between. The camera is given a plain
 * pointer to this component, so the registration must be undone before the component goes.
 */
#include "client/components/ComponentFocusPoint.h"

#include "game/components/ClientComponentDefs.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "game/world/SnapshotRecords.h"

CGameCamera* CComponentFocusPoint::Camera() const
{
    CClientWorld* world = GetOwner() ? GetOwner()->GetWorld() : nullptr;
    return world ? world->GetGameCamera() : nullptr;
}

bool CComponentFocusPoint::Init(std::uint32_t initValue)
{
    const bool ok = IClientComponent::Init(initValue);
    // With no owner, world or camera nothing is registered, and Init still returns the base's
    // result.
    if (CGameCamera* camera = Camera()) {
        camera->AddFocusPoint(this);
        registered = true;
    }
    SetInitialised(ok);
    return ok;
}

void CComponentFocusPoint::Deinit()
{
    // The destructor calls Deinit too; the flag keeps a second run from removing the point twice.
    if (registered) {
        // The camera may have gone with its world before the entity.
        if (CGameCamera* camera = Camera())
            camera->RemoveFocusPoint(this);
        registered = false;
    }
    IClientComponent::Deinit();
}

void CComponentFocusPoint::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                         bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    // Both bits are needed; a visible but inactive entity does not count.
    active = (state.flags & SNetEntityState::kFlagVisible) != 0 && (state.flags & SNetEntityState::kFlagActive) != 0;
}

CVector3 CComponentFocusPoint::GetFocusPosition() const
{
    return GetOwner() ? GetOwner()->GetSmoothedPosition() : CVector3();
}

float CComponentFocusPoint::GetFocusRadius() const
{
    const auto* def = dynamic_cast<const CComponentFocusPointDef*>(GetDef());
    return def ? def->radius : 0.0f;
}
