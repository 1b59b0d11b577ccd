#pragma once
// PHYSIC: the client body that prediction moves.

#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentInterfaces.h"

#include <cstdint>

class CPhysicBody;

class CComponentPhysicClient : public IClientComponent, public IPhysicClientAccess {
public:
    CComponentPhysicClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_PHYSIC; }

    void UpdateExtrapolate(float dt) override { IClientComponent::UpdateExtrapolate(dt); }
    void Update(float dt) override { IClientComponent::Update(dt); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }

    CVector3 GetVelocity() const override { return velocity; }
    void SetVelocity(const CVector3& newVelocity) override { velocity = newVelocity; }
    void MoveBodyTo(const CVector3&) override {}

protected:
    CPhysicBody* body = nullptr; // not owned until the behaviour lands
    CVector3 velocity;
    bool bodyActive = false;
    bool predicted = false;
};
