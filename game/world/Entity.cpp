#include "game/world/Entity.h"

#include "core/math/MathUtils.h"
#include "game/components/Component.h"
#include "game/components/ComponentDefSet.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentSet.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"

#include <cmath>

CEntity::CEntity() = default;

CEntity::CEntity(CEntityManager* manager, CArchetypeManager* archetypes, std::uint16_t id, std::uint16_t serial,
                 std::uint32_t linkValue, std::uint16_t spawnGroup, std::int32_t stageIndex, std::int32_t zone,
                 std::uint8_t team, std::int32_t directionIndex, const CVector3& position,
                 const CHandle<CEntity>& parent, std::uint8_t teleportCount, std::uint32_t physicsTag)
    : entityManager(manager), archetypeManager(archetypes), id(id), serial(serial), linkValue(linkValue),
      spawnGroup(spawnGroup), stageIndex(stageIndex), zone(zone), team(team), teamMask(::GetTeamMask(team, false)),
      position(position), previousPosition(position), positionTwoBack(position), homePosition(position),
      directionIndex(directionIndex), parent(parent), lastCorrectedPosition(position),
      teleportCount(teleportCount), physicsTag(physicsTag)
{
}

CEntity::~CEntity() { ReleaseAll(); }

void CEntity::ResetLagCorrection()
{
    lagCorrectionTime = 0;
    lagCorrectionSide = 0;
    lagCorrectionOffset[0] = lagCorrectionOffset[1] = lagCorrectionOffset[2] = 0.0f;
    shooterSpawnPosition = CVector3();
    lagCorrectionYawOffset = 0.0f;
    lastCorrectedPosition = position;
}

bool CEntity::Init(CArchetype* from, const CVector3& /*startVelocity*/, const CComponentParamsMap& params)
{
    ReleaseAll();
    ResetLagCorrection();

    initialised = from != nullptr && archetypeManager != nullptr;
    if (initialised) {
        archetypeTime = from->GetFileTime();
        archetype = from;
        // Held even when the acquisition fails: its count rose all the same,
        // and ReleaseAll gives it back.
        initialised = archetypeManager->AcquireArchetype(from->GetId());
    }
    if (initialised) {
        archetypeId = from->GetId();
        collisionGroup = from->GetEntityProfile();
        priority = from->GetPriority();
        onlineRefreshRate = from->GetOnlineRefreshRate();
        alwaysUpdate = from->IsAlwaysUpdate();
        alwaysPersist = from->IsAlwaysPersist();
        persistWithParent = from->IsPersistWithParent();
        lagCompensation = from->HasLagCompensation();
        networked = from->HasClientPart();
        name = from->GetName();
        onlineRadius = from->GetOnlineRadius();
        isPlayer = from->IsPlayer();
        appearingTime = from->GetAppearingTime();
        hasFocusPoint = from->GetComponentDef(COMPONENT_FOCUS_POINT) != nullptr;
        ignoreEvade = from->IgnoresEvade();
        components = std::make_unique<CComponentSet>(this, from->GetComponentDefSet());
        initialised = components->CreateComponents();
    }
    if (initialised) {
        components->ApplyParamsFromMap(params);
        yaw = previousYaw = displayedYaw = GetDirectionYaw(directionIndex);
        visible = from->IsInitiallyVisible();
        MarkAllHistoryDirty();
    }
    return initialised;
}

bool CEntity::PostInit() { return components ? components->PostInitComponents() : true; }

void CEntity::ReleaseAll()
{
    if (CEntity* followed = FollowedParent()) {
        followed->children.erase(id);
        followParent = false;
        rotateWithParent = false;
        attachOffset = CVector3();
    }
    // Detaching may delete a child at once, which then leaves this map.
    std::vector<CHandle<CEntity>> followers;
    for (const auto& [childId, child] : children)
        followers.push_back(child);
    for (const CHandle<CEntity>& child : followers) {
        if (CEntity* entity = child.Get())
            entity->Detach();
    }
    components.reset();
    if (archetype != nullptr) {
        if (archetypeManager != nullptr)
            archetypeManager->ReleaseArchetype(archetype->GetId());
        archetype = nullptr;
    }
    initialised = false;
}

IComponent* CEntity::GetComponent(EComponentType type) { return components ? components->GetComponent(type) : nullptr; }

const IComponent* CEntity::GetComponentConst(EComponentType type) const
{
    return components ? components->GetComponentConst(type) : nullptr;
}

IComponent* CEntity::FindComponent(EComponentType containerType, EComponentType wantedType)
{
    return components ? components->FindComponent(containerType, wantedType) : nullptr;
}

void CEntity::EnableAllComponents(bool honourInitialState)
{
    if (!components)
        return;
    if (honourInitialState)
        components->EnableAllHonouringInit(true);
    else
        components->SetEnabled(true);
}

void CEntity::DisableAllComponents()
{
    if (components)
        components->SetEnabled(false);
}

void CEntity::SetComponentEnabled(EComponentType type, bool on)
{
    if (components)
        components->SetComponentEnabled(type, on);
}

void CEntity::NotifyDestroyed(bool withEffects)
{
    if (active && components)
        components->OnDestroyed(withEffects);
}

void CEntity::NotifyEntityEntered(const CHandle<CEntity>& other)
{
    if (active && components)
        components->OnEntityEntered(other);
}

void CEntity::NotifyEntityLeft(const CHandle<CEntity>& other)
{
    if (active && components)
        components->OnEntityLeft(other);
}

CEntity* CEntity::FollowedParent() const { return followParent ? parent.Get() : nullptr; }

CVector3 CEntity::PlaceFor(const CVector3& target) const
{
    if (const CEntity* followed = FollowedParent())
        return followed->position + RotatedAroundY(attachOffset, followed->yaw);
    return target;
}

void CEntity::SetPosition(const CVector3& newPosition)
{
    position = newPosition;
    if (components)
        components->OnPositionChanged(position);
}

void CEntity::MoveTo(const CVector3& target)
{
    SetPosition(PlaceFor(target));
    movedThisTick = true;
}

void CEntity::Teleport(const CVector3& target)
{
    position = previousPosition = positionTwoBack = PlaceFor(target);
    // The components hear the caller's place, not the parent-relative one.
    if (components)
        components->OnTeleported(target);
    movedThisTick = true;
    ++teleportCount;
    MarkAllHistoryDirty();
}

void CEntity::SetYawImmediate(float angle)
{
    const CEntity* followed = rotateWithParent ? FollowedParent() : nullptr;
    yaw = followed ? WrapAngle(followed->yaw + yawOffset) : WrapAngle(angle);
    previousYaw = displayedYaw = yaw;
    yawLock = 0.0f;
    if (components)
        components->OnYawChanged(yaw);
    MarkAllHistoryDirty();
}

void CEntity::SetYaw(float angle, bool lock)
{
    if (!lock && yawLock > EPSILON)
        return;
    const CEntity* followed = rotateWithParent ? FollowedParent() : nullptr;
    yaw = followed ? WrapAngle(followed->yaw + yawOffset) : WrapAngle(angle);
    yawLock = lock ? GetYawBlendTime() : 0.0f;
    if (components)
        components->OnYawChanged(yaw);
}

void CEntity::SetDirectionIndex(std::int32_t index)
{
    directionIndex = index;
    SetYawImmediate(GetDirectionYaw(index));
}

void CEntity::SetDirectionDelayed(std::int32_t index)
{
    pendingDirection = index;
    directionDelay = kDirectionDelay;
}

void CEntity::UpdateDirectionDelay(float dt)
{
    directionDelay -= dt;
    if (directionDelay <= 0.0f) {
        if (pendingDirection != kNoPendingDirection) {
            directionIndex = pendingDirection;
            pendingDirection = kNoPendingDirection;
        }
        directionDelay = 0.0f;
    }
}

void CEntity::MarkAllHistoryDirty()
{
    for (bool& dirty : historyDirty)
        dirty = true;
}

void CEntity::SetAttachment(bool follow, bool rotate, const CVector3& offset, float offsetYaw)
{
    followParent = follow;
    rotateWithParent = rotate;
    attachOffset = offset;
    yawOffset = offsetYaw;
}

void CEntity::SetParentHandle(const CHandle<CEntity>& handle)
{
    parent = handle;
    parentPersistenceLink = true;
}

void CEntity::ClearParentHandle()
{
    parent.Reset();
    parentPersistenceLink = false;
}

std::uint16_t CEntity::GetRootId() const
{
    const CEntity* root = this;
    while (const CEntity* up = root->parent.Get())
        root = up;
    return root->id;
}

void CEntity::SetActive(bool on, float delay)
{
    if (archetype != nullptr && archetype->IgnoresDelay())
        delay = 0.0f;
    if (activationDelay > 0.0f) {
        activationDelay = 0.0f;
        SetDelayedComponentsEnabled(true);
    }
    if (components)
        components->OnActiveChanged(on, delay);
    active = on;
    activationDelay = delay;
    if (delay > 0.0f)
        SetDelayedComponentsEnabled(false);
}

void CEntity::SetDelayedComponentsEnabled(bool on)
{
    if (!components)
        return;
    for (IComponent* component : components->GetComponents()) {
        if (component->GetType() == COMPONENT_PHYSIC || component->GetBaseType() == COMPONENT_BRAIN)
            component->SetEnabled(on);
    }
}

void CEntity::UpdateActivationDelay(float dt)
{
    if (activationDelay <= 0.0f)
        return;
    activationDelay -= dt;
    if (activationDelay <= EPSILON) {
        activationDelay = 0.0f;
        SetDelayedComponentsEnabled(true);
    }
}

void CEntity::AddChild(const CHandle<CEntity>& child)
{
    if (const CEntity* entity = child.Get())
        children[entity->id] = child;
}

void CEntity::RemoveChild(const CHandle<CEntity>& child)
{
    if (const CEntity* entity = child.Get())
        children.erase(entity->id);
}

void CEntity::AddDescendant(const CHandle<CEntity>& descendant)
{
    CEntity* entity = descendant.Get();
    if (entity == nullptr)
        return;
    descendants.push_back(descendant);
    if (entity->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_ORBIT) != nullptr)
        orbitingDescendants.push_back(descendant);
    else
        otherDescendants.push_back(descendant);
}

bool CEntity::RegistersOnlyChildren() const { return archetype != nullptr && archetype->RegistersOnlyChildren(); }

void CEntity::Detach()
{
    if (!followParent)
        return;
    followParent = false;
    rotateWithParent = false;
    attachOffset = CVector3();
    if (entityManager != nullptr)
        entityManager->DestroyEntity(this, false, false);
}

bool CEntity::ShouldUpdate() const
{
    if (alwaysUpdate)
        return true;
    const CEntity* up = parent.Get();
    return up != nullptr && up->ShouldUpdate();
}
