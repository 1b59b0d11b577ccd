/*
 * Grows a sensor sphere around an entity by rescaling one shared shape in each update instead of
 * building new ones. Init makes the shape and then the body that uses it, and Deinit undoes this
 * in reverse. The radius sent in snapshots and the scale of the body are separate values, the body
 * being slightly smaller. Growth does not wait for the activation delay, which holds back
 * collision alone, and the body is in the world only while the entity is active and the component
 * enabled.
 */
#include "game/components/combat/ComponentIncreasingArea.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "core/math/MathUtils.h"
#include "game/components/SnapshotLayout.h"
#include "game/world/Entity.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>

using namespace ComponentKeys;

namespace {

// Lower bound for the scale, so that the sphere never shrinks to nothing; it also bounds the
// maximum radius from below.
constexpr float kSmallestScale = 0.01f;
// The body is kept this much inside the radius the clients draw.
constexpr float kBodyInset = 0.5f;

} // namespace

std::span<const SKey<CComponentIncreasingAreaDef>> CComponentIncreasingAreaDef::Keys()
{
    using T = CComponentIncreasingAreaDef;
    static const SKey<T> keys[] = {
        Float("MAX_RADIUS", &T::maxRadius, 5.0f),
        Float("INCREASE_VEL", &T::increaseVel, 1.0f),
        String("DECAL", &T::decal, ""),
        Name("TEAM_TEST", &T::teamTest, "ALL", &DefBlocks::TeamRelationKey),
        Float("ACTIVATION_DELAY", &T::activationDelay, 0.0f),
    };
    return keys;
}

bool CComponentIncreasingAreaDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    // The keys are read only after the base has loaded; otherwise the members keep the values they
    // had.
    if (ok)
        ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentIncreasingAreaDef::AcquireResources()
{
    return DefBlocks::AcquireDefResource(GetArchetypeManager(), DefBlocks::EResource::DECAL, decal, decalHandle);
}

void CComponentIncreasingAreaDef::ReleaseResources()
{
    DefBlocks::ReleaseDefResource(GetArchetypeManager(), DefBlocks::EResource::DECAL, decalHandle);
}

// Serves the destructor and the failed Init as well, so it has to cope with a missing shape;
// clearing the pointer stops a second release.
void CComponentIncreasingArea::Deinit()
{
    DestroyOwnedBody(body);
    if (shape) {
        shape->Release();
        shape = nullptr;
    }
    IComponent::Deinit();
}

bool CComponentIncreasingArea::Init()
{
    if (!IComponent::Init())
        return false;
    const auto* def = static_cast<const CComponentIncreasingAreaDef*>(GetDef());
    CEntity* entity = GetEntity();
    CPhysicWorld* physics = ComponentPhysicWorld(entity);
    if (def == nullptr || physics == nullptr) {
        SetInitialised(false);
        return false;
    }
    // With a unit sphere the uniform scale is the radius itself.
    shape = physics->CreateSphereShape(1.0f);
    if (shape == nullptr) {
        SetInitialised(false);
        return false;
    }
    shape->SetUniformScale(kSmallestScale);
    radius = 0.0f;
    activationDelay = def->GetActivationDelay();
    // A delay within epsilon of zero counts as none, and the body then collides from the start.
    activationPending = activationDelay > GetEpsilon() ? 1 : 0;
    body = physics->CreateBodySimple(true, COLLISION_GROUP_TRIGGERS, entity->GetTeam(), def->GetTeamTest(), shape,
                                     entity->GetPosition(), 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, PHYSIC_BODY_SENSOR);
    // The shape exists by now, so a plain return would keep its reference; Deinit gives it back.
    if (body == nullptr) {
        Deinit();
        return false;
    }
    body->SetOwner(entity);
    if (activationPending != 0)
        body->DisableCollision();
    SetInitialised(true);
    return true;
}

void CComponentIncreasingArea::Update(float dt)
{
    IComponent::Update(dt);
    const auto* def = static_cast<const CComponentIncreasingAreaDef*>(GetDef());
    if (def == nullptr)
        return;
    // std::clamp needs its lower bound to be no greater than its upper one, so a MAX_RADIUS below
    // the smallest scale is raised to it.
    const float maxRadius = std::max(def->GetMaxRadius(), kSmallestScale);
    radius = std::clamp(radius + dt * def->GetIncreaseVel(), kSmallestScale, maxRadius);
    // A radius of 3 gives a body of 2.5, and a maximum of 5 ends at 4.5. Up to a radius of 0.51
    // the body stays at the smallest scale.
    if (shape != nullptr)
        shape->SetUniformScale(std::clamp(radius - kBodyInset, kSmallestScale, maxRadius));
    // The sphere has been growing meanwhile: at INCREASE_VEL 1 and a delay of 2 it starts to
    // collide with a radius of about 2 and a body of about 1.5.
    if (activationPending != 0) {
        activationDelay -= dt;
        if (activationDelay <= 0.0f) {
            activationPending = 0;
            if (body != nullptr)
                body->EnableCollision();
        }
    }
}

void CComponentIncreasingArea::OnActiveChanged(bool active, float delay)
{
    IComponent::OnActiveChanged(active, delay);
    // Makes the same test as SetEnabled from the other side, so the order in which the two
    // conditions change does not matter.
    if (body != nullptr)
        body->SetInWorld(active && IsEnabled());
}

void CComponentIncreasingArea::OnPositionChanged(const CVector3& position)
{
    IComponent::OnPositionChanged(position);
    const CEntity* entity = GetEntity();
    // A body whose entity is in a static collision group stays where Init placed it.
    if (body != nullptr && entity != nullptr && !IsStaticCollisionGroup(entity->GetCollisionGroup()))
        body->SetPosition(position);
}

void CComponentIncreasingArea::SetEnabled(bool on)
{
    IComponent::SetEnabled(on);
    if (body != nullptr)
        body->SetInWorld(IsEnabled() && GetEntity() != nullptr && GetEntity()->IsActive());
}

void CComponentIncreasingArea::WriteSnapshot(SNetEntityState& state)
{
    IComponent::WriteSnapshot(state);
    state.*SnapshotLayout::kRadiusHalf = FloatToHalf(radius);
}
