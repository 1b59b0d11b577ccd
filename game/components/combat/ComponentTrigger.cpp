/*
 * Turns physics contacts of a sensor body into enter and exit notices. The definition parses the
 * parameters and builds one shape, which the component's body uses. During a step OnCollision
 * collects the touched entities; Update then admits the new ones to the inside list, and drops
 * those whose position has left a wider exit volume. Entering thus depends on contact, leaving on
 * position alone. Position, team, activity and enabled changes are passed on to the body as they
 * happen.
 */
#include "game/components/combat/ComponentTrigger.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/MathUtils.h"
#include "core/math/OrientedBox.h"
#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/GameDefs.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>
#include <cmath>

using namespace ComponentKeys;

// RADIUS is missing from this table because Load reads it separately. The three SIZE keys fill
// axes 0, 1 and 2 of one vector.
std::span<const SKey<CComponentTriggerDef>> CComponentTriggerDef::Keys()
{
    using T = CComponentTriggerDef;
    static const SKey<T> keys[] = {
        Name("SHAPE", &T::shapeKind, "NULL", &DefBlocks::CollisionShapeKey),
        Name("TEAM_TEST", &T::teamTest, "ALL", &DefBlocks::TeamRelationKey),
        Axis("SIZE_X", &T::size, 0, 1.0f),
        Axis("SIZE_Y", &T::size, 1, 1.0f),
        Axis("SIZE_Z", &T::size, 2, 1.0f),
        Name("ENTITY_EVENT_ON_ENTER", &T::enterEvent, "", &DefBlocks::EntityEventKey),
        Name("ENTITY_EVENT_ON_EXIT", &T::exitEvent, "", &DefBlocks::EntityEventKey),
        Name("DISABLING_ENTITY_EVENT", &T::disablingEvent, "", &DefBlocks::EntityEventKey),
    };
    return keys;
}

bool CComponentTriggerDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    // Must follow ReadKeys, so that RADIUS wins over the SIZE keys: RADIUS 3 gives a size of 6 on
    // each axis, which Init halves again.
    if (params.HasParam("RADIUS")) {
        const float diameter = params.GetFloat("RADIUS", 0.0f) * 2.0f;
        size = CVector3(diameter, diameter, diameter);
    }
    // Needs the final size, so it comes after both ways of reading it. Other kinds leave the shape
    // null.
    if (shapeKind == COLLISION_SHAPE_SPHERE || shapeKind == COLLISION_SHAPE_BOX) {
        CPhysicWorld* world = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
        shape = DefBlocks::CreateShape(world, shapeKind, size);
    }
    SetLoaded(ok);
    return ok;
}

void CComponentTriggerDef::Clear()
{
    DefBlocks::ReleaseShape(shape);
    IComponentDef::Clear();
}

namespace {

// How far the exit volume reaches beyond the shape on each side.
constexpr float kExitMargin = 2.0f;
constexpr float kBoxMargin = 0.00001f;

bool Contains(const std::list<CHandle<CEntity>>& list, const CHandle<CEntity>& entity)
{
    return std::find(list.begin(), list.end(), entity) != list.end();
}

} // namespace

// The cast is unchecked: the component must have been created with a trigger definition.
const CComponentTriggerDef* CComponentTrigger::TriggerDef() const
{
    return static_cast<const CComponentTriggerDef*>(GetDef());
}

bool CComponentTrigger::Init()
{
    if (!IComponent::Init())
        return false;
    const CComponentTriggerDef* def = TriggerDef();
    CEntity* entity = GetEntity();
    CPhysicWorld* physics = ComponentPhysicWorld(entity);
    if (def == nullptr || entity == nullptr || physics == nullptr) {
        SetInitialised(false);
        return false;
    }
    const CVector3& size = def->GetSize();
    if (def->GetShapeKind() == COLLISION_SHAPE_SPHERE) {
        // Kept squared so that the exit test needs no root. A size of 6 gives (3 + 2) squared, or
        // 25.
        reachX = (size.x * 0.5f + kExitMargin) * (size.x * 0.5f + kExitMargin);
        reachZ = (size.z * 0.5f + kExitMargin) * (size.z * 0.5f + kExitMargin);
    } else if (def->GetShapeKind() == COLLISION_SHAPE_BOX) {
        // A box left by an earlier Init is freed before its pointer is overwritten.
        delete box;
        box = new COrientedBox();
        // The half sizes stored here already hold the margin; PlaceBody reuses them and changes
        // only centre and axes.
        box->Set(entity->GetPosition(), CVector3(1.0f, 0.0f, 0.0f), CVector3(0.0f, 1.0f, 0.0f),
                 CVector3(0.0f, 0.0f, 1.0f), size * 0.5f + CVector3(kExitMargin, kExitMargin, kExitMargin));
    }
    const std::int32_t group = entity->GetCollisionGroup();
    // A body in a static group keeps the place given below, since PlaceBody returns early for it.
    movable = !IsStaticCollisionGroup(group);
    // The world takes its own reference of the definition's shared shape.
    volume = physics->CreateBodySimple(movable, group, entity->GetTeam(), def->GetTeamTest(),
                                       const_cast<CPhysicShape*>(def->GetShape()), entity->GetPosition(),
                                       GetDirectionYaw(entity->GetDirectionIndex()), 1.0f, 1.0f, 1.0f, 0.0f,
                                       PHYSIC_BODY_SENSOR);
    if (volume == nullptr) {
        SetInitialised(false);
        return false;
    }
    volume->SetOwner(entity);
    SetInitialised(true);
    return true;
}

// Does nothing for the none event or when the receiver's handle no longer resolves, so callers
// need not check either. The receiver sees the trigger's own entity as the source.
void CComponentTrigger::SendEvent(std::int32_t type, const CHandle<CEntity>& to) const
{
    CEntity* receiver = to.Get();
    if (type == ENTITY_EVENT_NONE || receiver == nullptr)
        return;
    SEntityEvent event(type, 0);
    event.source = GetEntity()->GetHandle();
    receiver->SendEntityEvent(event);
}

void CComponentTrigger::PlaceBody()
{
    const CEntity* entity = GetEntity();
    if (!movable || entity == nullptr)
        return;
    const float yaw = entity->GetDisplayedYaw();
    if (volume != nullptr) {
        volume->SetPosition(entity->GetPosition());
        volume->SetYaw(yaw);
    }
    if (box != nullptr) {
        // At yaw 0 the axes are the world's. At a quarter turn z becomes (1, 0, 0) and x becomes
        // (0, 0, -1), so the two stay perpendicular.
        const float s = std::sin(yaw);
        const float c = std::cos(yaw);
        // The z axis faces the yaw; x turns with it.
        box->Set(entity->GetPosition(), CVector3(c, 0.0f, -s), CVector3(0.0f, 1.0f, 0.0f), CVector3(s, 0.0f, c),
                 box->halfSizes);
    }
}

bool CComponentTrigger::IsWithinExitVolume(const CVector3& point) const
{
    const CEntity* entity = GetEntity();
    if (box != nullptr)
        return box->ContainsPoint(point, kBoxMargin);
    if (entity == nullptr)
        return false;
    // Without a box, two limits apply: the ground distance against reachX and the full distance
    // against reachZ. SIZE_X 2 and SIZE_Z 6 give 9 and 25, so a point 4 units away on the ground
    // is out, but one 4 units straight up is in. A point on the limit still counts as inside.
    const CVector3 d = point - entity->GetPosition();
    const float horizontal = d.x * d.x + d.z * d.z;
    const float full = horizontal + d.y * d.y;
    return CompareFloats(horizontal, reachX, GetEpsilon()) != 1 && CompareFloats(full, reachZ, GetEpsilon()) != 1;
}

void CComponentTrigger::Update(float dt)
{
    IComponent::Update(dt);
    const CComponentTriggerDef* def = TriggerDef();
    CEntity* entity = GetEntity();
    if (def == nullptr || entity == nullptr)
        return;
    // The exit test below uses the box, so it has to be moved to the entity's current place first.
    PlaceBody();
    for (const CHandle<CEntity>& touched : touchedThisStep) {
        // The entity may have gone since the contact, and one resting in the volume is touched
        // again step after step; only a newcomer gets the enter event.
        if (touched.Get() == nullptr || Contains(inside, touched))
            continue;
        SendEvent(def->GetEnterEvent(), touched);
        entity->NotifyEntityEntered(touched);
        inside.push_back(touched);
    }
    // Entities admitted just above are tested here too. Erasing returns the next element, so the
    // iterator advances by hand only for those that stay.
    for (auto it = inside.begin(); it != inside.end();) {
        const CEntity* other = it->Get();
        if (other != nullptr && IsWithinExitVolume(other->GetPosition())) {
            ++it;
            continue;
        }
        // A destroyed entry goes without a word to anyone.
        if (other != nullptr) {
            const CHandle<CEntity> leaving = *it;
            SendEvent(def->GetExitEvent(), leaving);
            entity->NotifyEntityLeft(leaving);
        }
        it = inside.erase(it);
    }
    touchedThisStep.clear();
}

void CComponentTrigger::DebugDraw(IDbgDraw& drawer)
{
    IComponent::DebugDraw(drawer);
    const CColor blue(0.0f, 0.0f, 1.0f, 1.0f);
    if (box != nullptr) {
        drawer.DrawOrientedBox(*box, blue);
    } else if (GetEntity() != nullptr && (reachX > 0.0f || reachZ > 0.0f)) {
        // Undoes the squaring done in Init, showing both limits of the exit test.
        drawer.DrawWireSphere(GetEntity()->GetPosition(), std::sqrt(reachX), blue);
        drawer.DrawWireSphere(GetEntity()->GetPosition(), std::sqrt(reachZ), blue);
    }
}

void CComponentTrigger::UpdateBodyInWorld()
{
    if (volume != nullptr)
        volume->SetInWorld(IsEnabled() && GetEntity() != nullptr && GetEntity()->IsActive());
}

void CComponentTrigger::OnActiveChanged(bool active, float delay)
{
    IComponent::OnActiveChanged(active, delay);
    // Goes by the state passed in, where UpdateBodyInWorld asks the entity. A disabled trigger
    // stays out of the world even when its entity becomes active.
    if (volume != nullptr)
        volume->SetInWorld(active && IsEnabled());
}

void CComponentTrigger::OnPositionChanged(const CVector3& position)
{
    IComponent::OnPositionChanged(position);
    PlaceBody();
}

void CComponentTrigger::OnTeamChanged(std::uint8_t oldTeam, std::uint8_t newTeam)
{
    IComponent::OnTeamChanged(oldTeam, newTeam);
    // Init gave the body the team of that moment; a later change has to be handed on.
    if (volume != nullptr)
        volume->SetTeam(newTeam);
}

void CComponentTrigger::OnCollision(const SPhysicContactEx& contact)
{
    IComponent::OnCollision(contact);
    // The entity may own other bodies, whose contacts must not count as touching the trigger.
    if (volume == nullptr || contact.ownBody != volume)
        return;
    if (contact.otherEntity.Get() != nullptr && !Contains(touchedThisStep, contact.otherEntity))
        touchedThisStep.push_back(contact.otherEntity);
}

void CComponentTrigger::SetEnabled(bool on)
{
    // The base call goes first because UpdateBodyInWorld reads IsEnabled.
    IComponent::SetEnabled(on);
    UpdateBodyInWorld();
}

void CComponentTrigger::HandleEntityEvent(const SEntityEvent& event)
{
    IComponent::HandleEntityEvent(event);
    const CComponentTriggerDef* def = TriggerDef();
    // The none check keeps a trigger without a disabling event from matching an event of that same
    // type.
    if (def == nullptr || def->GetDisablingEvent() == ENTITY_EVENT_NONE || event.type != def->GetDisablingEvent())
        return;
    for (const CHandle<CEntity>& entry : inside)
        SendEvent(def->GetExitEvent(), entry);
    inside.clear();
    SetEnabled(false);
}

// Sends no exit events to those still inside. The destructor runs this again after an explicit
// call, hence the null written to the box pointer.
void CComponentTrigger::Deinit()
{
    DestroyOwnedBody(volume);
    delete box;
    box = nullptr;
    inside.clear();
    touchedThisStep.clear();
    IComponent::Deinit();
}
