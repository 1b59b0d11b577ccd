/*
 * Ties an entity to a body in the client's physics world. Snapshots and steering calls write to
 * the body, and FollowBody copies its position back to the entity after each update. The
 * definition's offset lies between the two positions: it is added when the body is placed and
 * subtracted when the entity follows. Vectors with a component that is not finite are dropped
 * before they reach the body or the entity.
 */
#include "client/components/ComponentPhysicClient.h"

#include "core/math/MathUtils.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/session/VectorPacking.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "game/world/GameDefs.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>
#include <cmath>

namespace {

bool Finite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

const CComponentPhysicDef* CComponentPhysicClient::PhysicDef() const
{
    return dynamic_cast<const CComponentPhysicDef*>(GetDef());
}

CPhysicWorld* CComponentPhysicClient::World() const
{
    CClientWorld* world = GetOwner() ? GetOwner()->GetWorld() : nullptr;
    return world ? &world->GetPhysicWorld() : nullptr;
}

bool CComponentPhysicClient::HasFreeRotation() const
{
    const CComponentPhysicDef* def = PhysicDef();
    return def && def->HasFreeRotation();
}

CVector3 CComponentPhysicClient::OffsetFor(float yaw) const
{
    const CComponentPhysicDef* def = PhysicDef();
    if (!def)
        return CVector3();
    // A body without free rotation keeps its offset along the world axes, whatever the yaw.
    return def->HasFreeRotation() ? RotatedAroundY(def->GetOffset(), yaw) : def->GetOffset();
}

bool CComponentPhysicClient::Init(std::uint32_t initValue)
{
    bool ok = IClientComponent::Init(initValue);
    const CComponentPhysicDef* def = PhysicDef();
    CClientEntity* owner = GetOwner();
    CPhysicWorld* world = World();
    ignoresMagnets = def && def->IgnoresMagnets();
    if (ok && def && owner && world) {
        const float yaw = owner->GetRotation();
        // An entity at (10, 0, 0) with an offset of (0, 1, 0) gets its body at (10, 1, 0);
        // FollowBody subtracts the same offset and returns (10, 0, 0).
        body = def->CreateBody(world, owner->GetCollisionGroup(), owner->GetTeam(), owner->GetPosition() + OffsetFor(yaw),
                               yaw, owner->GetDirectionIndex(), false, false);
    }
    // A missing definition, owner or world also ends here, as the body is then still null.
    ok = ok && body != nullptr;
    if (body)
        body->SetOwner(owner);
    SetInitialised(ok);
    return ok;
}

void CComponentPhysicClient::Deinit()
{
    if (body) {
        // Only the physics world may destroy the body; without one the pointer is just dropped.
        if (CPhysicWorld* world = World())
            world->DestroyBody(body);
        body = nullptr;
    }
    IClientComponent::Deinit();
}

void CComponentPhysicClient::FollowBody()
{
    CClientEntity* owner = GetOwner();
    // A body out of the world does not move the entity, which keeps the position it was given
    // elsewhere.
    if (!body || !owner || !body->IsInWorld())
        return;
    // The offset must be turned by the same yaw that placed the body, or the entity would shift
    // sideways.
    const CVector3 at = body->GetPosition() - OffsetFor(owner->GetRotation());
    if (Finite(at))
        owner->SetPosition(at);
}

void CComponentPhysicClient::UpdateExtrapolate(float dt)
{
    IClientComponent::UpdateExtrapolate(dt);
    FollowBody();
}

void CComponentPhysicClient::Update(float dt)
{
    IClientComponent::Update(dt);
    FollowBody();
}

void CComponentPhysicClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                           bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    if (!body)
        return;
    const std::uint32_t inWorld = SnapshotLayout::kWord0Active | SnapshotLayout::kWord0PhysicEnabled;
    // Both bits are required, hence the comparison with the whole mask: a test for non-zero would
    // let either bit alone put the body in the world.
    body->SetInWorld((state.flags & inWorld) == inWorld);

    float yaw = HalfToFloat(state.yaw);
    // A half float can hold a NaN or an infinity. The entity's current rotation then stands in, so
    // the offset and the body's yaw stay usable.
    if (!std::isfinite(yaw))
        yaw = GetOwner() ? GetOwner()->GetRotation() : 0.0f;
    // Only a dynamic body takes position and velocity from the snapshot; another kind stays where
    // Init placed it. The two values are checked separately, so a bad one does not discard the
    // other.
    if (body->IsDynamic()) {
        const CVector3 at = UnpackVector3Short(state.position) + OffsetFor(yaw);
        if (Finite(at))
            body->SetPosition(at);
        const CVector3 velocity = UnpackVector3Packed32(state.*SnapshotLayout::kVelocity);
        if (Finite(velocity))
            body->SetLinearVelocity(velocity);
    }

    // The definition's own ghost stays one. The activation-delay bit leaves
    // the friction alone: the body keeps its definition's.
    const CComponentPhysicDef* def = PhysicDef();
    if ((state.flags & SnapshotLayout::kWord0Ghost) != 0 || (def && def->IsGhost()))
        body->MakeGhost();
    else
        body->ClearGhost();

    if (body->IsDynamic() && HasFreeRotation())
        body->SetYaw(yaw);
    body->SetTeam(state.team);
}

CVector3 CComponentPhysicClient::GetVelocity() const
{
    return body ? body->GetLinearVelocity() : CVector3();
}

void CComponentPhysicClient::SetVelocity(const CVector3& velocity)
{
    if (body && body->IsDynamic() && Finite(velocity))
        body->SetLinearVelocity(velocity);
}

void CComponentPhysicClient::MoveBodyTo(const CVector3& position)
{
    if (!body || !body->IsDynamic())
        return;
    const float yaw = GetOwner() ? GetOwner()->GetRotation() : 0.0f;
    // Uses the current rotation, as FollowBody does, so the next follow gives the entity the
    // requested position.
    const CVector3 at = position + OffsetFor(yaw);
    if (Finite(at))
        body->SetPosition(at);
}

void CComponentPhysicClient::SetVelocityLimited(const CVector3& desired, float limit)
{
    if (!body)
        return;
    // The server's steering, step for step, so that the replay matches it.
    const CVector3 current = body->GetLinearVelocity();
    // The desired vector is added to the current velocity and does not replace it.
    CVector3 next = current + desired;
    const float speed2 = current.LengthSquared();
    const float next2 = next.LengthSquared();
    // Only a gain in speed is capped; braking and turning pass unchanged. With a limit of 5, 4
    // plus 3 becomes 5, 8 plus 1 goes back to 8, and 8 minus 3 stays 5. A negative limit makes the
    // current speed the cap, so the direction can change but the speed cannot grow.
    if (next2 > speed2 && (limit < 0.0f || next2 > limit * limit)) {
        const float cap = std::max(std::sqrt(speed2), limit);
        // The divisor cannot be zero, because next2 is greater than speed2 here.
        next = next * (cap / std::sqrt(next2));
    }
    if (Finite(next))
        body->SetLinearVelocity(next);
}
