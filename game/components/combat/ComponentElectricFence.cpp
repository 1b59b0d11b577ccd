/*
 * Runs a fence as a sensor body that damages players while it is connected to another entity. The
 * definition builds the shared box shape, and Init makes a body from it and registers for world
 * events. Connect arms the fence and disables the linked entity's physics; the off event undoes
 * both and deactivates the fence. Collisions count only between those two steps, while the body's
 * presence in the world follows the enabled and active states.
 */
#include "game/components/combat/ComponentElectricFence.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/world/ArchetypeManager.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicContact.h"
#include "game/world/physics/PhysicWorld.h"

namespace {

// Only the players' bodies touch the fence.
constexpr std::uint8_t kPlayersTeam = 1;
constexpr std::int32_t kSameTeamOnly = 1;

} // namespace

bool CComponentElectricFenceDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    if (ok) {
        // Read only after the base has loaded; otherwise the members keep their initial values.
        size = params.GetFloat("SIZE", 3.0f);
        // Without its effect the fence is bad data.
        ok = params.IsStringParam("RAY_EFFECT");
        const char* text = params.GetString("RAY_EFFECT", "");
        rayEffect = text ? text : "";
        offEvent = DefBlocks::WorldEventKey(params.GetString("OFF_EVENT", "SWITCH_OFF"));
    }
    if (ok) {
        // The shape is made last, so a definition without its effect creates none. No physics
        // world means no box, and the load fails. A SIZE of 3 gives 6 x 1 x 6.
        CPhysicWorld* world = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
        box = world ? world->CreateBoxShape(CVector3(2.0f * size, 1.0f, 2.0f * size)) : nullptr;
        ok = box != nullptr;
    }
    SetLoaded(ok);
    return ok;
}

void CComponentElectricFenceDef::Clear()
{
    DefBlocks::ReleaseShape(box);
    IComponentDef::Clear();
}

bool CComponentElectricFenceDef::AcquireResources()
{
    return DefBlocks::AcquireDefResource(GetArchetypeManager(), DefBlocks::EResource::RAY, rayEffect, rayEffectHandle);
}

void CComponentElectricFenceDef::ReleaseResources()
{
    DefBlocks::ReleaseDefResource(GetArchetypeManager(), DefBlocks::EResource::RAY, rayEffectHandle);
}

CWorld* CComponentElectricFence::World() const
{
    // Null without an entity or its manager, so callers have to test the result.
    const CEntityManager* manager = GetEntity() ? GetEntity()->GetEntityManager() : nullptr;
    return manager ? manager->GetWorld() : nullptr;
}

bool CComponentElectricFence::Init()
{
    if (!IComponent::Init())
        return false;
    const auto* def = dynamic_cast<const CComponentElectricFenceDef*>(GetDef());
    CEntity* entity = GetEntity();
    CWorld* world = World();
    CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
    // The body borrows the definition's shape; the cast is there because the getter hands it out
    // as const.
    if (def != nullptr && physics != nullptr && physics->IsReady() && def->GetBox() != nullptr)
        body = physics->CreateBodySimple(false, COLLISION_GROUP_TRIGGERS, kPlayersTeam, kSameTeamOnly,
                                         const_cast<CPhysicShape*>(def->GetBox()), entity->GetPosition(), 0.0f, 0.0f,
                                         0.0f, 0.0f, 0.0f, PHYSIC_BODY_SENSOR);
    // The base's Init has already succeeded by now, so the failure has to be recorded explicitly.
    if (body == nullptr) {
        SetInitialised(false);
        return false;
    }
    body->SetOwner(entity);
    body->SetInWorld(true);
    // The flag keeps a repeated Init from registering twice. The world needs no test here, since
    // the body could only come from its physics world.
    if (!listening) {
        world->AddWorldEventListener(this);
        listening = true;
    }
    SetInitialised(true);
    return true;
}

void CComponentElectricFence::Deinit()
{
    // The world was given a plain pointer to this component, so it has to be withdrawn before the
    // component goes away; the destructor comes through here too.
    if (listening) {
        if (CWorld* world = World())
            world->RemoveWorldEventListener(this);
        listening = false;
    }
    DestroyOwnedBody(body);
    IComponent::Deinit();
}

void CComponentElectricFence::Connect(const CHandle<CEntity>& handle)
{
    // The handle is stored even when its entity is gone, but such a link does not set connected.
    linked = handle;
    CEntity* other = linked.Get();
    if (other == nullptr)
        return;
    connected = true;
    if (IComponent* physic = other->GetComponent(COMPONENT_PHYSIC))
        physic->SetEnabled(false);
}

void CComponentElectricFence::OnWorldEvent(const SWorldEvent& event)
{
    const auto* def = dynamic_cast<const CComponentElectricFenceDef*>(GetDef());
    CEntity* entity = GetEntity();
    // The off event is ignored while the fence is disabled or inactive, and it then stays
    // connected.
    if (def == nullptr || entity == nullptr || !IsEnabled() || !entity->IsActive())
        return;
    if (event.type != def->GetOffEvent() || !connected)
        return;
    // Cleared first, so a repeated off event finds nothing to do. The linked entity may have died
    // in the meantime; the fence is switched off all the same.
    connected = false;
    if (CEntity* other = linked.Get()) {
        if (IComponent* physic = other->GetComponent(COMPONENT_PHYSIC))
            physic->SetEnabled(true);
    }
    entity->SetActive(false, 0.0f);
}

void CComponentElectricFence::OnCollision(const SPhysicContactEx& contact)
{
    IComponent::OnCollision(contact);
    CEntity* other = contact.otherEntity.Get();
    CEntity* self = GetEntity();
    // An unconnected fence may have its body in the world and still report contacts, so the
    // connection is tested here.
    if (!connected || other == nullptr || self == nullptr || !other->IsPlayer())
        return;
    auto* health = dynamic_cast<CComponentTakeDamage*>(other->GetComponent(COMPONENT_TAKE_DAMAGE));
    // No cooldown is kept here: each contact that gets this far applies kZapDamage again, pushing
    // from the fence's position.
    if (health != nullptr)
        health->ApplyDamage(self->GetHandle(), self->GetPosition(), kZapDamage, kZapForce, SDamageOptions(), 0);
}

void CComponentElectricFence::OnActiveChanged(bool on, float delay)
{
    IComponent::OnActiveChanged(on, delay);
    // Being switched on is not enough: a disabled fence stays out of the world until SetEnabled
    // brings it back. The body is null before a successful Init.
    if (body != nullptr)
        body->SetInWorld(on && IsEnabled());
}

void CComponentElectricFence::SetEnabled(bool on)
{
    IComponent::SetEnabled(on);
    const CEntity* entity = GetEntity();
    // The counterpart of OnActiveChanged: enabling an inactive fence leaves its body out. The base
    // call comes first because IsEnabled is read here.
    if (body != nullptr)
        body->SetInWorld(IsEnabled() && entity != nullptr && entity->IsActive());
}
