#pragma once
// The per-entity calls an entity makes on its component set, which the set
// passes on to each component: a set and a single component answer the same
// calls, so a compound can hold a set where a component stands.

#include "game/components/ComponentType.h"

#include <cstdint>

class CVector3;
class IComponent;
class IDbgDraw;
struct SNetEntityState;
struct SNetOwnerEntry;
struct SNetPlayerBlock;
struct SPhysicContactEx;

class IComponentRunInterface {
public:
    virtual void Update(float dt) = 0;
    // Re-simulates a tick of the entity's history (at most 8 back).
    virtual void UpdateExtrapolate(std::int32_t ticksBack, float dt) = 0;
    virtual void DebugDraw(IDbgDraw& drawer) = 0;
    virtual void OnActiveChanged(bool active, float delay) = 0;
    virtual void OnPositionChanged(const CVector3& position) = 0;
    virtual void OnTeleported(const CVector3& position) = 0;
    virtual void OnYawChanged(float yaw) = 0;
    virtual void OnTeamChanged(std::uint8_t oldTeam, std::uint8_t newTeam) = 0;
    virtual void OnCollision(const SPhysicContactEx& contact) = 0;
    virtual void ClearFrameState() = 0;
    virtual void OnDestroyed(bool withEffects) = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual void WriteSnapshot(SNetEntityState& state) = 0;
    virtual void WriteSpawnData(SNetPlayerBlock& block) = 0;
    virtual void WriteOwnerData(SNetOwnerEntry& entry) = 0;
    // A component that may sit inside the container type's component.
    virtual const IComponent* FindComponent(EComponentType containerType, EComponentType wantedType) const = 0;
    virtual IComponent* FindComponent(EComponentType containerType, EComponentType wantedType) = 0;

protected:
    // Never destroyed through this interface.
    ~IComponentRunInterface() = default;
};
