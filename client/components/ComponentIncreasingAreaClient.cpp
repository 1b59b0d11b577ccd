/*
 * Shows a growing area as a decal on the ground. Snapshots bring the radius, Update turns it into
 * the decal's scale, colour and place, UpdateVisuals interpolates it, and Render submits it. The
 * fade comes from the entity's life time component, which is looked up anew in Update. Without a
 * definition there is no decal, and the component still tracks its radius and alpha.
 */
#include "client/components/ComponentIncreasingAreaClient.h"

#include "client/components/ClientEffects.h"
#include "client/components/ComponentLifeTimeClient.h"
#include "core/math/MathUtils.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentIncreasingArea.h"
#include "game/components/interaction/ComponentLifeTime.h"
#include "game/session/VectorPacking.h"
#include "game/world/ClientEntity.h"

#include <algorithm>
#include <cmath>

bool CComponentIncreasingAreaClient::Init(std::uint32_t initValue)
{
    if (!IClientComponent::Init(initValue))
        return false;
    const auto* def = dynamic_cast<const CComponentIncreasingAreaDef*>(GetDef());
    const CClientEntity* owner = GetOwner();
    decal = def ? ClientEffects::CreateDecal(def->GetDecalHandle(), 0, kStencilMask) : nullptr;
    if (decal && owner) {
        // No radius has arrived yet, so the decal starts at a token size of 0.02 and not at zero
        // or full width.
        decal->SetTransformImmediate(ClientEffects::GroundTransform(
            owner->GetSmoothedPosition(), owner->GetSmoothedYaw(), CVector3(kStartScale, kStartScale, 1.0f)));
        decal->Refresh();
    }
    return true;
}

void CComponentIncreasingAreaClient::Deinit()
{
    ClientEffects::Delete(decal);
    IClientComponent::Deinit();
}

void CComponentIncreasingAreaClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                                   bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    // A half float off the wire may be anything: a radius that is not a
    // finite size keeps the last one.
    const float value = HalfToFloat(state.*SnapshotLayout::kRadiusHalf);
    if (std::isfinite(value) && value >= 0.0f)
        radius = value;
    // Only a teleport moves the decal here, at once, so that it does not slide over from the old
    // place. Ordinary movement is left to Update. The radius was taken above, so the jump already
    // uses the new width.
    if (!teleported || !decal)
        return;
    const CVector3 at = UnpackVector3Short(state.position);
    const float yaw = HalfToFloat(state.yaw);
    // A position or yaw that is not finite leaves the decal where it was.
    if (ClientEffects::IsFinite(at) && std::isfinite(yaw))
        decal->SetTransformImmediate(
            ClientEffects::GroundTransform(at, yaw, CVector3(GetDiameter(), GetDiameter(), 1.0f)));
}

void CComponentIncreasingAreaClient::Update(float dt)
{
    IClientComponent::Update(dt);
    CClientEntity* owner = GetOwner();
    if (!owner)
        return;
    const auto* lifeTime = dynamic_cast<const CComponentLifeTimeClient*>(owner->GetComponent(COMPONENT_LIFE_TIME));
    const auto* lifeDef = lifeTime ? dynamic_cast<const CComponentLifeTimeDef*>(lifeTime->GetDef()) : nullptr;
    // No life time component, a life of 0 or a paused count means no fade: alpha then keeps its
    // last value.
    const bool limited = lifeDef && lifeDef->GetLifeTime() > 0.0f && !lifeTime->IsPaused();
    // With 0.25 s left alpha is 0.25 / 0.5 = 0.5. At exactly 0.5 s it is 1, so the fade starts
    // without a jump.
    if (limited && lifeTime->GetRemainingTime() <= kFadeTime)
        alpha = std::clamp(lifeTime->GetRemainingTime() / kFadeTime, 0.0f, 1.0f);
    // Alpha is worked out before this test, so GetAlpha is right even without a decal.
    if (!decal)
        return;
    decal->Flush();
    decal->SetColor(CColor(1.0f, 1.0f, 1.0f, alpha));
    // The scale is the full width, not the radius: a radius of 3 gives 6 by 6, with the third axis
    // kept at 1.
    const CTransform at = ClientEffects::GroundTransform(owner->GetSmoothedPosition(), owner->GetSmoothedYaw(),
                                                         CVector3(GetDiameter(), GetDiameter(), 1.0f));
    decal->SetPosition(at.position);
    decal->SetRotation(at.rotation);
    decal->SetScale(at.scale);
}

void CComponentIncreasingAreaClient::UpdateVisuals(float dt, float blend)
{
    IClientComponent::UpdateVisuals(dt, blend);
    if (decal)
        decal->Interpolate(dt, blend);
}

void CComponentIncreasingAreaClient::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    if (decal)
        decal->Submit();
}
