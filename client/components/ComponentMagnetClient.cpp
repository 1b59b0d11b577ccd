/*
 * Steers the physics bodies of entities that touch a sensor sphere, and fades a particle effect
 * with the on state. ApplySnapshot decides whether the magnet is active and whether its body is in
 * the world. OnEntityContact then gathers handles of touching entities, and UpdateExtrapolate
 * pulls them and empties the list, so contacts must arrive before the step that uses them. Update,
 * UpdateVisuals and Render deal only with the particles.
 */
#include "client/components/ComponentMagnetClient.h"

#include "client/components/ClientEffects.h"
#include "client/components/ComponentPhysicClient.h"
#include "core/math/MathUtils.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentMagnet.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "game/world/GameDefs.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kSensorBody = PHYSIC_BODY_SENSOR;

} // namespace

const CComponentMagnetDef* CComponentMagnetClient::Def() const
{
    return dynamic_cast<const CComponentMagnetDef*>(GetDef());
}

bool CComponentMagnetClient::Init(std::uint32_t initValue)
{
    if (!IClientComponent::Init(initValue))
        return false;
    const CComponentMagnetDef* def = Def();
    CClientEntity* owner = GetOwner();
    CClientWorld* world = ClientEffects::WorldOf(owner);
    if (def && owner && world && def->GetSphere())
        body = world->GetPhysicWorld().CreateBodySimple(def->HasDynamicBody(), COLLISION_GROUP_DYNAMIC_SMALL,
                                                        owner->GetTeam(), def->GetTeamTest(),
                                                        const_cast<CPhysicShape*>(def->GetSphere()),
                                                        owner->GetPosition(), 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                                        kSensorBody);
    // Also reached when the definition, owner, world or sphere is missing, since the body is then
    // never created. The component is marked uninitialised although the base Init succeeded.
    if (!body) {
        SetInitialised(false);
        return false;
    }
    body->SetOwner(owner);
    // The definition needs no null test here, because a body exists only if it passed the test
    // above. Particles are optional: without them the magnet still pulls.
    particles = ClientEffects::CreateParticles(def->GetParticleSystemHandle());
    if (particles) {
        const float r = def->GetRadius();
        // The first placement uses the immediate setters, so the effect starts at the entity. The
        // zero alpha set next matches the starting value of particleAlpha, and Update fades it in
        // from there.
        PlaceParticles(true);
        particles->SetColorImmediate(CColor(1.0f, 1.0f, 1.0f, 0.0f));
        particles->SetScaleImmediate(CVector3(r, r, r));
        particles->RefreshNode();
    }
    return true;
}

void CComponentMagnetClient::Deinit()
{
    ClientEffects::Delete(particles);
    if (body) {
        // The physics world destroys the body, so without a world only the pointer is dropped.
        if (CClientWorld* world = ClientEffects::WorldOf(GetOwner()))
            world->GetPhysicWorld().DestroyBody(body);
        body = nullptr;
    }
    contacts.clear();
    IClientComponent::Deinit();
}

void CComponentMagnetClient::PlaceParticles(bool immediate)
{
    const CComponentMagnetDef* def = Def();
    const CClientEntity* owner = GetOwner();
    if (!particles || !def || !owner)
        return;
    const CQuaternion rotation = ClientEffects::FacingRotation(owner->GetSmoothedYaw());
    // The offset is turned with the facing, which keeps the effect at the same side of the entity.
    // Smoothed yaw and position are used because this is only for display.
    const CVector3 at = owner->GetSmoothedPosition() + rotation.Rotate(def->GetParticlesOffset());
    if (immediate) {
        particles->SetRotationImmediate(rotation);
        particles->SetPositionImmediate(at);
    } else {
        particles->SetRotation(rotation);
        particles->SetPosition(at);
    }
}

void CComponentMagnetClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                           bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    const bool inWorld = (state.flags & SnapshotLayout::kWord0Active) != 0;
    // The on bit counts only together with the in-world bit. The body follows the in-world bit
    // alone, so a magnet that is switched off keeps its sensor in the world and OnEntityContact
    // drops the contacts.
    active = inWorld && (state.flags & kFlagOn) != 0;
    if (body)
        body->SetInWorld(inWorld);
}

bool CComponentMagnetClient::TouchesOwnBody(const CClientEntity& other) const
{
    const CClientEntity* owner = GetOwner();
    if (!owner)
        return false;
    // An entity contact does not say which of the owner's bodies was touched. Only a contact whose
    // own body is the sensor counts; touching another body of the owner must not start a pull.
    for (const SPhysicContact& contact : owner->GetContacts())
        if (contact.ownBody == body && contact.otherEntity.Get() == &other)
            return true;
    return false;
}

void CComponentMagnetClient::OnEntityContact(const CHandle<CClientEntity>& other)
{
    IClientComponent::OnEntityContact(other);
    const CClientEntity* entity = other.Get();
    if (!active || !body || !entity || entity == GetOwner() || !IsMovableCollisionGroup(entity->GetCollisionGroup()))
        return;
    if (TouchesOwnBody(*entity))
        contacts.push_back(other);
}

void CComponentMagnetClient::UpdateExtrapolate(float dt)
{
    IClientComponent::UpdateExtrapolate(dt);
    const CComponentMagnetDef* def = Def();
    const CClientEntity* self = GetOwner();
    if (active && def && self) {
        // The list holds handles, not pointers, so an entity that has gone since the contact
        // resolves to null and is skipped.
        for (const CHandle<CClientEntity>& handle : contacts) {
            CClientEntity* other = handle.Get();
            auto* physic =
                other ? dynamic_cast<CComponentPhysicClient*>(other->GetComponent(COMPONENT_PHYSIC)) : nullptr;
            if (!physic || physic->IgnoresMagnets())
                continue;
            CVector3 pull;
            // The attraction is both the strength of the pull and the speed limit. With an
            // attraction of 6, a body moving at 5 and pulled by 3 in the same direction would
            // reach 8 and is held to 6. The finite test comes second because the first call fills
            // the vector.
            if (ComputeConePush(other->GetPosition(), self->GetPosition(), self->GetRotation(), def->GetAttraction(),
                                def->GetFov(), other->GetCollisionGroup(), pull) &&
                ClientEffects::IsFinite(pull))
                physic->SetVelocityLimited(pull, def->GetAttraction());
        }
    }
    // Emptied even when inactive, so that old contacts cannot cause a pull in a later step.
    contacts.clear();
}

void CComponentMagnetClient::Update(float dt)
{
    IClientComponent::Update(dt);
    // Computed before the particle test, so the alpha follows the state even without an effect. A
    // step of 0.02 s changes it by 0.1, and a switch in mid-fade turns back from the current
    // value.
    particleAlpha = std::clamp(particleAlpha + (active ? dt : -dt) * kFadeRate, 0.0f, 1.0f);
    if (!particles)
        return;
    particles->Flush();
    PlaceParticles(false);
    particles->SetInstanceColor(CColor(1.0f, 1.0f, 1.0f, particleAlpha));
}

void CComponentMagnetClient::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    if (particles)
        particles->Interpolate(dt, alpha);
}

void CComponentMagnetClient::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    // A fully faded effect is not submitted at all.
    if (particles && particleAlpha > GetEpsilon())
        particles->Submit();
}
