/*
 * Shows a beam and its hit particles in two parallel sets of wrappers, a normal and a rogue-like
 * one, which are moved together while Render submits just one. Snapshots bring the on state and
 * the aiming entity; Update turns the aim into endPoint and moves both sets there, and
 * UpdateVisuals then interpolates them. Render draws nothing unless the beam is on and the latest
 * Update attached it to the owner's parent entity, so an Update has to come before the first
 * visible frame.
 */
#include "client/components/ComponentRayClient.h"

#include "client/components/ClientEffects.h"
#include "client/components/ComponentVisualization.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentRay.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "game/world/GameDefs.h"
#include "game/world/physics/PhysicWorld.h"

namespace {

const CVector3 kUp{0.0f, 1.0f, 0.0f};

// The ray wrapper goes through the node layer only.
void SubmitBeam(Engine::CEngineRayWrapper* beam)
{
    if (Engine::CRayInstance* node = beam ? beam->GetNode() : nullptr)
        node->Submit();
}

} // namespace

// Gives null if the definition is absent or of another type, so callers check the result before
// using it.
const CComponentRayDef* CComponentRayClient::Def() const
{
    return dynamic_cast<const CComponentRayDef*>(GetDef());
}

Engine::CEngineRayWrapper* CComponentRayClient::CreateRayWrapper(std::int32_t handle)
{
    return ClientEffects::CreateRay(handle);
}

Engine::CEngineParticleWrapper* CComponentRayClient::CreateParticleWrapper(std::int32_t handle)
{
    return ClientEffects::CreateParticles(handle);
}

// When the aiming entity is the local player, its smoothed yaw is used in place of the owner's.
// Any other aimer, or a local entity that can't be found, falls back to the owner's yaw, and no
// owner gives 0.
float CComponentRayClient::AimYaw() const
{
    const CClientEntity* owner = GetOwner();
    CClientWorld* world = ClientEffects::WorldOf(owner);
    // The local player's beam follows its predicted aim.
    if (world && aimingId != CClientEntity::kNoEntity && aimingId == world->GetLocalEntityId())
        if (const CClientEntity* aiming = world->GetEntityManager().GetEntityAnyState(aimingId).Get())
            return aiming->GetSmoothedYaw();
    return owner ? owner->GetSmoothedYaw() : 0.0f;
}

CVector3 CComponentRayClient::ComputeEndPoint() const
{
    const CComponentRayDef* def = Def();
    const CClientEntity* owner = GetOwner();
    if (!owner)
        return CVector3();
    const CVector3 d = RotatedAroundY(CVector3::UNIT_Z, AimYaw());
    // The ray starts half a unit behind the owner, so a wall right in front of it is still ahead
    // of the starting point.
    const CVector3 from = owner->GetSmoothedPosition() - d * 0.5f + kUp;
    const CVector3 to = from + d * (def ? def->GetRange() : 0.0f) + kUp;
    CClientWorld* world = ClientEffects::WorldOf(owner);
    CVector3 hit;
    // Both ends are checked before they reach the physics query and the hit is checked after it,
    // so a NaN or infinite position can't become the end point. If any check fails or nothing is
    // hit, the full-range point is used.
    if (world && ClientEffects::IsFinite(from) && ClientEffects::IsFinite(to) &&
        world->GetPhysicWorld().RayCastFiltered(kRayMask, 0, 0, true, from, to, &hit) &&
        ClientEffects::IsFinite(hit))
        return hit;
    return to;
}

// Places new particles without interpolation, so they don't glide in from their default position.
// This uses the owner's direction index; MoveParticles later follows the smoothed yaw.
void CComponentRayClient::SetUpParticles(Engine::CEngineParticleWrapper* wrapper)
{
    if (!wrapper || !GetOwner())
        return;
    wrapper->SetPositionImmediate(endPoint);
    wrapper->SetRotationImmediate(GetDirectionRotation(GetOwner()->GetDirectionIndex()));
    wrapper->RefreshNode();
}

// The wrapper's position is the hit point and its end is at the owner, so the beam is laid from
// the far side back. MoveBeam keeps the same orientation.
void CComponentRayClient::SetUpBeam(Engine::CEngineRayWrapper* wrapper)
{
    if (!wrapper || !GetOwner())
        return;
    wrapper->SetPositionImmediate(endPoint);
    wrapper->SetEndPoint(GetOwner()->GetSmoothedPosition());
    if (Engine::CRayInstance* node = wrapper->GetNode())
        node->AddToQuadTree();
}

bool CComponentRayClient::Init(std::uint32_t initValue)
{
    if (!IClientComponent::Init(initValue))
        return false;
    const CComponentRayDef* def = Def();
    // Without a ray definition the component still initializes, with all four wrappers null; the
    // other methods check for that.
    if (!def)
        return true;
    // Must come before the set-up calls below, which place every wrapper at endPoint.
    endPoint = ComputeEndPoint();
    particles = CreateParticleWrapper(def->GetParticleSystemHandle());
    beam = CreateRayWrapper(def->GetRayEffectHandle());
    rogueLikeParticles = CreateParticleWrapper(def->GetRogueLikeParticleSystemHandle());
    rogueLikeBeam = CreateRayWrapper(def->GetRogueLikeRayEffectHandle());
    SetUpParticles(particles);
    SetUpParticles(rogueLikeParticles);
    SetUpBeam(beam);
    SetUpBeam(rogueLikeBeam);
    return true;
}

// Deletes the wrappers in the reverse order of their creation, before the base class is shut down.
// The destructor calls this as well, so it can run a second time after an explicit Deinit.
void CComponentRayClient::Deinit()
{
    ClientEffects::Delete(rogueLikeBeam);
    ClientEffects::Delete(rogueLikeParticles);
    ClientEffects::Delete(beam);
    ClientEffects::Delete(particles);
    attached = false;
    IClientComponent::Deinit();
}

// Switches both sets together, so whichever one Render picks is in the right state. Turning on
// restarts the emitters; turning off only stops emission.
void CComponentRayClient::SetEmitting(bool value)
{
    emitting = value;
    for (Engine::CEngineParticleWrapper* wrapper : {particles, rogueLikeParticles}) {
        if (!wrapper)
            continue;
        if (value) {
            wrapper->Restart();
            wrapper->SetState(Engine::EMITTER_STATE_ACTIVE);
        } else {
            wrapper->StopEmitting();
        }
    }
}

void CComponentRayClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                        bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    // The flag is inverted: a set bit 0x20000 means off.
    const bool nowOn = (state.flags & kFlagOff) == 0;
    aimingId = state.*SnapshotLayout::kAuxiliaryId;
    // Acts only on a change, because restarting the emitters on every snapshot would keep cutting
    // the effect short. The beam begins as on, so a first snapshot that says on changes nothing.
    if (nowOn != on) {
        on = nowOn;
        SetEmitting(on);
    }
}

void CComponentRayClient::MoveParticles(Engine::CEngineParticleWrapper* wrapper)
{
    if (!wrapper || !GetOwner())
        return;
    wrapper->Flush();
    wrapper->SetPosition(endPoint);
    wrapper->SetRotation(ClientEffects::FacingRotation(GetOwner()->GetSmoothedYaw()));
}

// Puts the beam's position at endPoint and ties its other end to the owner's parent entity. The
// attached flag is set only if that parent is found; otherwise the beam has moved but Render won't
// show it.
void CComponentRayClient::MoveBeam(Engine::CEngineRayWrapper* wrapper, bool snap, bool namedBone)
{
    const CComponentRayDef* def = Def();
    CClientEntity* self = GetOwner();
    CClientWorld* world = ClientEffects::WorldOf(self);
    if (!wrapper || !self || !def)
        return;
    wrapper->Flush();
    // After a frame without attachment the old position is stale, and interpolating from it would
    // sweep the beam across the scene.
    if (snap)
        wrapper->SetPositionImmediate(endPoint);
    else
        wrapper->SetPosition(endPoint);
    const std::uint16_t ownerId = self->GetParentId();
    CClientEntity* owner = world && ownerId != CClientEntity::kNoEntity
                               ? world->GetEntityManager().GetEntityAnyState(ownerId).Get()
                               : nullptr;
    if (!owner)
        return;
    // The beam end follows a bone if the parent has a visualization: the definition's named bone
    // when asked for and not empty, otherwise the one AttachRayToBone picks. A parent without one
    // gets its smoothed position instead, after any earlier bone attachment is dropped.
    if (auto* visualization = dynamic_cast<CComponentVisualization*>(owner->GetComponent(COMPONENT_VISUALIZATION))) {
        if (namedBone && !def->GetRayBone().empty())
            visualization->AttachRayToNamedBone(wrapper, def->GetRayBone().c_str());
        else
            visualization->AttachRayToBone(wrapper);
    } else {
        wrapper->DetachEnd();
        wrapper->SetEndPosition(owner->GetSmoothedPosition());
    }
    attached = true;
}

void CComponentRayClient::Update(float dt)
{
    IClientComponent::Update(dt);
    endPoint = ComputeEndPoint();
    MoveParticles(particles);
    MoveParticles(rogueLikeParticles);
    // The previous frame's result must be read before the flag is cleared. Both beams get the same
    // value, so the first one setting attached again doesn't stop the second from snapping.
    const bool snap = !attached;
    attached = false;
    MoveBeam(beam, snap, true);
    MoveBeam(rogueLikeBeam, snap, false);
}

// Interpolates both sets, including the one not being drawn, so either can be shown without a
// jump.
void CComponentRayClient::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    for (Engine::CEngineParticleWrapper* wrapper : {particles, rogueLikeParticles})
        if (wrapper)
            wrapper->Interpolate(dt, alpha);
    for (Engine::CEngineRayWrapper* wrapper : {beam, rogueLikeBeam})
        if (wrapper)
            wrapper->Interpolate(dt, alpha);
}

void CComponentRayClient::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    // Reset first, so the early return below reports that nothing was drawn.
    lastRendered = 0;
    if (!on || !attached)
        return;
    Engine::CEngineParticleWrapper* shownParticles = rogueLike ? rogueLikeParticles : particles;
    Engine::CEngineRayWrapper* shownBeam = rogueLike ? rogueLikeBeam : beam;
    if (shownParticles)
        shownParticles->Submit();
    SubmitBeam(shownBeam);
    lastRendered = rogueLike ? 2 : 1;
}

// Hands the particles of the set in use over to finish and deletes the other set's at once.
// Without a world the normal set counts as the one in use. The beams are left for Deinit.
void CComponentRayClient::OnDestroyed(bool withEffects)
{
    IClientComponent::OnDestroyed(withEffects);
    CClientWorld* world = ClientEffects::WorldOf(GetOwner());
    const bool rogueLike = world && world->IsRogueLike();
    // These are references to the member pointers, not copies, so the helpers below work on the
    // members themselves.
    Engine::CEngineParticleWrapper*& shown = rogueLike ? rogueLikeParticles : particles;
    Engine::CEngineParticleWrapper*& hidden = rogueLike ? particles : rogueLikeParticles;
    ClientEffects::ReleaseParticles(shown);
    ClientEffects::Delete(hidden);
}
