/*
 * Flies a projectile outward for a set time, then steers it back to its parent entity and destroys
 * it once it is near. Update counts the outward time and later does the steering, while
 * OnCollision can cut the outward leg short. Both turn the flight through StartReturn, so it turns
 * back at most once after each Init.
 */
#include "game/components/combat/ComponentShootBoomerang.h"

#include "game/components/combat/ComponentDamage.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/physics/PhysicContact.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentShootBoomerangDef>> CComponentShootBoomerangDef::Keys()
{
    using T = CComponentShootBoomerangDef;
    // Static, so the span returned below still points at live storage after the call.
    static const SKey<T> keys[] = {
        Float("FLYTIME", &T::flyTime, 1.0f),
        Float("RETURNSPEED", &T::returnSpeed, 1.0f),
        Bool("RETURN_ON_COLLISION", &T::returnOnCollision, false),
    };
    return keys;
}

bool CComponentShootBoomerangDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentShootBoomerang::Init()
{
    const bool ok = CComponentBrain::Init();
    flightTime = 0.0f;
    state = STATE_OUTWARD;
    SetInitialised(ok);
    return ok;
}

void CComponentShootBoomerang::Update(float dt)
{
    CComponentBrain::Update(dt);
    CEntity* self = GetEntity();
    const CComponentShootBoomerangDef* def = Def();
    if (self == nullptr || def == nullptr)
        return;
    if (state == STATE_OUTWARD) {
        flightTime += dt;
        // The turn only changes the state; steering waits for the next update. With FLYTIME 1.0
        // and dt 0.25, the fourth update turns and the fifth sets the first return velocity.
        if (flightTime >= def->GetFlyTime())
            StartReturn();
        return;
    }
    const CEntity* owner = self->GetParentHandle().Get();
    if (owner == nullptr)
        return;
    // Taken anew on each update, so the way back follows an owner that moves.
    const CVector3 toOwner = owner->GetPosition() - self->GetPosition();
    auto* physic = dynamic_cast<CComponentPhysic*>(self->GetComponent(COMPONENT_PHYSIC));
    // Right on its owner there is no way to head: the velocity stays.
    if (physic != nullptr && toOwner.LengthSquared() > 0.0f)
        physic->SetLinearVelocity(toOwner.GetNormalized() * def->GetReturnSpeed());
    if (toOwner.Length() < kCatchDistance) {
        if (CEntityManager* entities = self->GetEntityManager())
            entities->DestroyEntity(self, true, false);
    }
}

void CComponentShootBoomerang::OnCollision(const SPhysicContactEx& contact)
{
    CComponentBrain::OnCollision(contact);
    const CComponentShootBoomerangDef* def = Def();
    // An other entity that does not resolve is what marks level geometry here.
    if (def && def->GetReturnOnCollision() && contact.otherEntity.Get() == nullptr && state == STATE_OUTWARD)
        StartReturn();
}

void CComponentShootBoomerang::StartReturn()
{
    // A repeated call must not clear the damage cooldowns a second time.
    if (state != STATE_OUTWARD)
        return;
    CEntity* self = GetEntity();
    if (auto* damage = self ? dynamic_cast<CComponentDamage*>(self->GetComponent(COMPONENT_DAMAGE)) : nullptr)
        damage->ClearCooldowns();
    state = STATE_RETURNING;
}
