/*
 * Turns a definition's width, height and range into one shared box shape, and gives each component
 * a sensor body made from that shape. Position and yaw changes move the body at once. Update moves
 * it again, casts a ray against walls and hands the resulting length to the body's contact test.
 * The box itself keeps its full size; BeamTest narrows what counts as a contact. The callbacks do
 * nothing while there is no body, so Init has to succeed first.
 */
#include "game/components/combat/ComponentRay.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>
#include <cmath>

using namespace ComponentKeys;
using DefBlocks::EResource;

std::span<const SKey<CComponentRayDef>> CComponentRayDef::Keys()
{
    using T = CComponentRayDef;
    // The table is built on the first call and stays static, because the returned span points into
    // it. The three size defaults repeat the member initialisers in the header.
    static const SKey<T> keys[] = {
        String("PARTICLE_SYSTEM", &T::particleSystem, ""),
        String("RAY_EFFECT", &T::rayEffect, ""),
        String("ROGUE_LIKE_PARTICLE_SYSTEM", &T::rogueLikeParticleSystem, ""),
        String("ROGUE_LIKE_RAY_EFFECT", &T::rogueLikeRayEffect, ""),
        String("RAY_BONE", &T::rayBone, ""),
        Float("WIDTH", &T::width, 0.1f),
        Float("HEIGHT", &T::height, 1.0f),
        Float("RANGE", &T::range, 10.0f),
        Name("TEAM_TEST", &T::teamTest, "ALL", &DefBlocks::TeamRelationKey),
    };
    return keys;
}

bool CComponentRayDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    // The keys are read before this point even when the base load failed, and the box needs them:
    // it takes its size from width, height and range. A missing manager or physics world leaves
    // box null and fails the load.
    if (ok) {
        CPhysicWorld* world = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
        box = world ? world->CreateBoxShape(CVector3(width, height, range)) : nullptr;
        ok = box != nullptr;
    }
    SetLoaded(ok);
    return ok;
}

void CComponentRayDef::Clear()
{
    DefBlocks::ReleaseShape(box);
    IComponentDef::Clear();
}

bool CComponentRayDef::AcquireResources()
{
    const CArchetypeManager* manager = GetArchetypeManager();
    bool ok = DefBlocks::AcquireDefResource(manager, EResource::PARTICLE_SYSTEM, particleSystem, particleSystemHandle);
    // The call stands to the left of && so that it runs even after an earlier failure; with ok
    // first, the remaining resources would be skipped.
    ok = DefBlocks::AcquireDefResource(manager, EResource::RAY, rayEffect, rayEffectHandle) && ok;
    ok = DefBlocks::AcquireDefResource(manager, EResource::PARTICLE_SYSTEM, rogueLikeParticleSystem,
                                       rogueLikeParticleSystemHandle) &&
         ok;
    ok = DefBlocks::AcquireDefResource(manager, EResource::RAY, rogueLikeRayEffect, rogueLikeRayEffectHandle) && ok;
    return ok;
}

void CComponentRayDef::ReleaseResources()
{
    const CArchetypeManager* manager = GetArchetypeManager();
    // Releases in the reverse order of AcquireResources.
    DefBlocks::ReleaseDefResource(manager, EResource::RAY, rogueLikeRayEffectHandle);
    DefBlocks::ReleaseDefResource(manager, EResource::PARTICLE_SYSTEM, rogueLikeParticleSystemHandle);
    DefBlocks::ReleaseDefResource(manager, EResource::RAY, rayEffectHandle);
    DefBlocks::ReleaseDefResource(manager, EResource::PARTICLE_SYSTEM, particleSystemHandle);
}

namespace {

// Accepts what lies within the square root of the limit of the reference.
bool BeamTest(const CVector3& reference, const CVector3& otherPosition, float limit)
{
    // Both sides are squared, so no root is needed. With a limit of 16, a point 3 units away gives
    // 9 and passes, while one 5 units away gives 25 and fails.
    return (otherPosition - reference).LengthSquared() <= limit;
}

// Null when a link from the entity to the physics world is missing or the world is not ready, so
// callers need a single test.
CPhysicWorld* PhysicWorldOf(const CEntity* entity)
{
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    const CWorld* world = manager ? manager->GetWorld() : nullptr;
    CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
    return physics && physics->IsReady() ? physics : nullptr;
}

// A level unit vector: yaw 0 points along +Z and a quarter turn along +X. Multiplying it by a
// distance moves exactly that far.
CVector3 Forward(float yaw) { return CVector3(std::sin(yaw), 0.0f, std::cos(yaw)); }

} // namespace

const CComponentRayDef* CComponentRay::RayDef() const { return dynamic_cast<const CComponentRayDef*>(GetDef()); }

bool CComponentRay::Init()
{
    if (!IComponent::Init())
        return false;
    const CComponentRayDef* def = RayDef();
    CEntity* entity = GetEntity();
    CPhysicWorld* physics = PhysicWorldOf(entity);
    if (def == nullptr || physics == nullptr || def->GetBox() == nullptr) {
        SetInitialised(false);
        return false;
    }
    // The full range stands until the first Update measures the walls.
    length = def->GetRange();
    const float yaw = entity->GetYaw();
    CQuaternion rotation;
    rotation.FromEuler(yaw, 0.0f, 0.0f);
    const std::int32_t group = entity->GetCollisionGroup();
    // The world takes a reference of the definition's shared box.
    box = physics->CreateBody(!IsStaticCollisionGroup(group), group, entity->GetTeam(), def->GetTeamTest(),
                              const_cast<CPhysicShape*>(def->GetBox()),
                              entity->GetPosition() + Forward(yaw) * (def->GetRange() * 0.5f), rotation, 0.0f, 0.0f,
                              0.0f, 0.0f, 0.0f, 0.0f, PHYSIC_BODY_SENSOR);
    if (box == nullptr) {
        SetInitialised(false);
        return false;
    }
    box->SetOwner(entity);
    // A limit of 0 passes only a point exactly at the box centre, until Update sets the real start
    // and length.
    box->SetContactTest(&BeamTest, box->GetPosition(), 0.0f);
    SetInitialised(true);
    return true;
}

void CComponentRay::Deinit()
{
    DestroyOwnedBody(box);
    IComponent::Deinit();
}

void CComponentRay::Place()
{
    const CComponentRayDef* def = RayDef();
    if (box == nullptr || def == nullptr)
        return;
    const CEntity* entity = GetEntity();
    const float yaw = entity->GetYaw();
    // A body's position is its centre, hence the half range: with RANGE 10 the centre lies 5 units
    // ahead of the entity.
    box->SetPosition(entity->GetPosition() + Forward(yaw) * (def->GetRange() * 0.5f));
    box->SetYaw(yaw);
}

void CComponentRay::Update(float)
{
    const CComponentRayDef* def = RayDef();
    CPhysicWorld* physics = PhysicWorldOf(GetEntity());
    if (box == nullptr || def == nullptr || physics == nullptr)
        return;
    Place();
    const float range = def->GetRange();
    length = range;
    const CVector3 d = Forward(GetEntity()->GetYaw());
    const CVector3 up(0.0f, 1.0f, 0.0f);
    // The start lies half a unit behind the entity and one above it. For an entity at the origin
    // with yaw 0 and RANGE 10, the ray runs from (0, 1, -0.5) to (0, 2, 9.5).
    const CVector3 start = GetEntity()->GetPosition() - d * 0.5f + up;
    // The end lies one unit higher than the start.
    const CVector3 end = start + d * range + up;
    CVector3 hit;
    // Without a hit the length stays at the full range. A wall 4 units away gives 4.8; one at 9.5
    // would give 10.3 and is clamped to 10.
    if (physics->RayCast(kWallMask, start, end, &hit))
        length = std::clamp((hit - start).Length() + kWallReach, 0.0f, range);
    // BeamTest compares squared distances, so the length is squared here: 4.8 becomes 23.04.
    box->SetContactTest(&BeamTest, start, length * length);
}

void CComponentRay::OnActiveChanged(bool active, float)
{
    // Activating the entity does not bring the body back while the component is disabled.
    if (box != nullptr)
        box->SetInWorld(active && IsEnabled());
}

// Moves only the box; the start point and length of the contact test wait for the next Update.
void CComponentRay::OnPositionChanged(const CVector3&) { Place(); }
void CComponentRay::OnYawChanged(float) { Place(); }

void CComponentRay::OnTeamChanged(std::uint8_t, std::uint8_t newTeam)
{
    if (box != nullptr)
        box->SetTeam(newTeam);
}

void CComponentRay::SetEnabled(bool on)
{
    // The base call comes first because IsEnabled is read back below.
    IComponent::SetEnabled(on);
    if (box != nullptr)
        box->SetInWorld(IsEnabled());
}
