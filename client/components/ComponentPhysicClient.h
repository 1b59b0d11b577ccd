#pragma once
// PHYSIC: the entity's body in the client's physics world, which the
// prediction replay steps like the server's and the entity's position
// follows between snapshots.

#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentInterfaces.h"

#include <cstdint>

class CComponentPhysicDef;
class CPhysicBody;
class CPhysicWorld;

class CComponentPhysicClient : public IClientComponent, public IPhysicClientAccess {
public:
    CComponentPhysicClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentPhysicClient() override { CComponentPhysicClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_PHYSIC; }

    // Fails when the definition's factory gives no body.
    bool Init(std::uint32_t initValue) override;
    void Deinit() override;

    // The logic position follows the body while it is in the world.
    void UpdateExtrapolate(float dt) override;
    void Update(float dt) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    CVector3 GetVelocity() const override;
    // Ignored for a body that is not dynamic, and for a value that is not finite.
    void SetVelocity(const CVector3& velocity) override;
    void MoveBodyTo(const CVector3& position) override;
    // Input never speeds the body past limit; a body already faster (a
    // bumper's throw) keeps its speed.
    void SetVelocityLimited(const CVector3& desired, float limit);
    bool IgnoresMagnets() const { return ignoresMagnets; }

    CPhysicBody* GetBody() const { return body; }

private:
    const CComponentPhysicDef* PhysicDef() const;
    CPhysicWorld* World() const;
    bool HasFreeRotation() const;
    // The definition's offset, turned by the yaw when the body turns freely.
    CVector3 OffsetFor(float yaw) const;
    void FollowBody();

    CPhysicBody* body = nullptr; // the physics world's
    bool ignoresMagnets = false;
};
