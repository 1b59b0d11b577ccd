/*
 * Carries out the effects of action-tree nodes such as shooting, spawning, destroying, sending
 * events and running an action list. Starting a node leads to its OnStart, which reads the shared
 * definition through DefAs, evaluates its operands against the performer and passes the result to
 * the performer or the entity manager. OnStart returns true here even when an entity, manager or
 * target is missing, so a lost effect does not count as a failed start. The action-list node alone
 * keeps state between steps: its actions are created in Init, performed at start, updated while
 * running and stopped with the node or the entity.
 */
#include "game/actions/ActionTreeNodeEffect.h"

#include "core/math/MathUtils.h"
#include "game/actions/ActionPerformer.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"

#include <cmath>

namespace {

// Turns a target handle whose entity is gone into an empty one, so callers pass on either a live
// target or none.
CHandle<CEntity> TargetOf(IActionPerformer& performer)
{
    CHandle<CEntity> target;
    performer.GetTarget(target);
    return target.Get() ? target : CHandle<CEntity>();
}

// Accepts null, which lets callers test the manager alone: a manager found here also proves that
// the entity exists.
CEntityManager* ManagerOf(const CEntity* entity)
{
    return entity ? entity->GetEntityManager() : nullptr;
}

} // namespace

template <> bool CActionTreeNodeSetTarget::OnStart()
{
    const auto& set = DefAs<CActionTreeNodeSetTargetDef>();
    Performer().SetTargetByName(set.GetTarget(), set.GetMaxHealthPercent());
    return true;
}

template <> bool CActionTreeNodeShoot::OnStart()
{
    const auto& shoot = DefAs<CActionTreeNodeShootDef>();
    IActionPerformer& performer = Performer();
    // Tilted up by ANGLE_X, then turned about y.
    const float pitch = shoot.GetAngleX().Evaluate(performer);
    // A unit vector in the y-z plane: pitch 0 gives (0, 0, 1), straight ahead along z, and a
    // quarter turn gives (0, 1, 0), straight up. The pitch has to be applied before the turn about
    // y, which leaves the height untouched.
    CVector3 direction(0.0f, std::sin(pitch), std::cos(pitch));
    float yaw = shoot.GetAngleY().Evaluate(performer);
    // A relative angle counts from the way the entity is displayed as facing; otherwise the angle
    // is a world yaw.
    if (shoot.IsRelativeAngleY()) {
        const CEntity* entity = performer.GetEntity();
        yaw += entity ? entity->GetDisplayedYaw() : 0.0f;
    }
    RotateAroundY(direction, yaw);
    const CVector3 velocity = direction * shoot.GetSpeed().Evaluate(performer);
    // The muzzle lies along the firing direction, then is raised by the origin height. With
    // direction (0, 0, 1), distance 2 and height 1 the offset is (0, 1, 2).
    const CVector3 offset = direction * shoot.GetOffsetDist().Evaluate(performer) +
                            CVector3(0.0f, shoot.GetOffsetOriginY().Evaluate(performer), 0.0f);
    // Without a projectile archetype the performer's own shot is used. The computed velocity is
    // then dropped, and the offset matters only to the shot from above.
    if (shoot.GetProjArch().empty()) {
        if (shoot.IsShootRain())
            performer.ShootFromAbove(offset);
        else
            performer.ShootAtTarget();
        return true;
    }
    performer.Spawn(shoot.GetProjArch(), offset, velocity, shoot.IsInheritDamage(), shoot.GetDamageFactor(),
                    shoot.IsValidatePos());
    return true;
}

template <> bool CActionTreeNodeSelfDestroy::OnStart()
{
    CEntity* entity = Performer().GetEntity();
    if (CEntityManager* manager = ManagerOf(entity))
        manager->DestroyEntity(entity, false, false);
    return true;
}

template <> bool CActionTreeNodeSelfEvent::OnStart()
{
    const auto& event = DefAs<CActionTreeNodeSelfEventDef>();
    Performer().SendSelfEvent(event.GetEvent(), event.GetParam().Evaluate(Performer()));
    return true;
}

template <> bool CActionTreeNodeChildEvent::OnStart()
{
    const auto& event = DefAs<CActionTreeNodeChildEventDef>();
    Performer().SendChildEvent(event.GetEvent(), event.GetParam().Evaluate(Performer()));
    return true;
}

template <> bool CActionTreeNodeWorldEvent::OnStart()
{
    const auto& event = DefAs<CActionTreeNodeWorldEventDef>();
    Performer().SendWorldEvent(event.GetEvent(), event.GetParam().Evaluate(Performer()));
    return true;
}

template <> bool CActionTreeNodeEnableComponent::OnStart()
{
    const auto& enable = DefAs<CActionTreeNodeEnableComponentDef>();
    Performer().EnableComponent(enable.GetComponent(), enable.GetEnable());
    return true;
}

template <> bool CActionTreeNodeEvade::OnStart()
{
    Performer().Evade();
    return true;
}

template <> bool CActionTreeNodeStop::OnStart()
{
    Performer().StopMoving();
    return true;
}

template <> bool CActionTreeNodeSoftEnable::OnStart()
{
    Performer().SoftEnable(DefAs<CActionTreeNodeSoftEnableDef>().GetEnable());
    return true;
}

template <> bool CActionTreeNodePhysicParam::OnStart()
{
    const auto& param = DefAs<CActionTreeNodePhysicParamDef>();
    Performer().SetPhysicParam(param.GetPhysicParam(), param.GetValue().Evaluate(Performer()));
    return true;
}

template <> bool CActionTreeNodeSpawn::OnStart()
{
    const auto& spawn = DefAs<CActionTreeNodeSpawnDef>();
    IActionPerformer& performer = Performer();
    CEntity* entity = performer.GetEntity();
    CEntityManager* manager = ManagerOf(entity);
    // Past this test the entity is known to exist, so the code below uses it without asking again.
    if (!manager)
        return true;
    CComponentParamsMap params;
    // The spawned entity gets the spawner's current damage times the factor, for example 40 * 0.5
    // = 20. A spawner without stats leaves the parameters empty.
    if (spawn.IsInheritDamage()) {
        if (CComponentStats* stats = CComponentStats::Of(entity))
            params.AddParams(COMPONENT_STATS)
                .SetFloat("DAMAGE", stats->GetStat(STAT_DAMAGE) * spawn.GetDamageFactor().Evaluate(performer));
    }
    const CVector3 offset(spawn.GetOffsetX().Evaluate(performer), spawn.GetOffsetY().Evaluate(performer),
                          spawn.GetOffsetZ().Evaluate(performer));
    CHandle<CEntity> spawned;
    if (spawn.IsAttach()) {
        spawned = manager->SpawnEntityAt(spawn.GetSpawnArch(), entity->GetHandle(), spawn.IsAttachRot(), offset,
                                         spawn.GetAttachOffsetRot().Evaluate(performer), params, false);
    } else {
        // The later choices override the earlier ones: own position, then the target's, then the
        // initial position. The offset is added along world axes, not turned with the entity.
        CVector3 at = entity->GetPosition();
        const CHandle<CEntity> target = TargetOf(performer);
        // Asking for the target's position makes a live target a condition of the spawn, even if
        // the initial position replaces it below.
        if (spawn.IsUseTargetPos()) {
            if (!target.Get())
                return true;
            at = target.Get()->GetPosition();
        }
        if (spawn.IsUseInitialPos())
            at = performer.GetInitialPosition();
        spawned = manager->SpawnEntity(entity->GetTeam(), spawn.GetSpawnArch(), at + offset, CVector3(),
                                       entity->GetHandle(), entity->GetZoneId(), params, 0, false, 0, 0);
    }
    // Stores the handle under a name that a destroy node can look up later. A failed spawn leaves
    // the variable as it was.
    if (spawned.Get() && !spawn.GetEntityIdVar().empty())
        performer.SetEntityVariable(spawn.GetEntityIdVar(), spawned);
    return true;
}

template <> bool CActionTreeNodeDestroy::OnStart()
{
    const std::string& var = DefAs<CActionTreeNodeDestroyDef>().GetEntityIdVar();
    if (var.empty())
        return true;
    CHandle<CEntity> handle;
    bool found = false;
    Performer().GetEntityVariable(handle, var, found);
    // Null for an entity that has already gone, so destroying the same variable twice does nothing
    // the second time.
    CEntityManager* manager = ManagerOf(handle.Get());
    if (found && manager)
        manager->DestroyEntityByHandle(handle, false, false);
    return true;
}

// ACTION.

bool CActionTreeNodeAction::Init()
{
    // The base must succeed first, as it checks the definition's kind before DefAs casts to it.
    if (!CActionTreeNode::Init())
        return false;
    const auto& action = DefAs<CActionTreeNodeActionDef>();
    std::vector<IActionDef*> defs;
    action.CopyActionDefs(defs);
    const bool ok = CreateActions(defs, 0);
    SetDefHandler(&action);
    return ok;
}

void CActionTreeNodeAction::Clear()
{
    ClearActions();
    CActionTreeNode::Clear();
}

// Shared by OnStop and OnDestroyed, so the actions are ended the same way whether the node stops
// or the entity goes.
void CActionTreeNodeAction::StopAll()
{
    CEntity* entity = Performer().GetEntity();
    StopActions(entity ? entity->GetHandle() : CHandle<CEntity>(), TargetOf(Performer()), std::string());
}

void CActionTreeNodeAction::OnDestroyed()
{
    StopAll();
}

bool CActionTreeNodeAction::OnStart()
{
    duration = DefAs<CActionTreeNodeActionDef>().GetTime().Evaluate(Performer());
    // A zero duration marks the node finished before the list is performed, yet the actions below
    // still run once and are ended by OnStop.
    finished = CompareFloats(duration, 0.0f, GetEpsilon()) == 0;
    CEntity* entity = Performer().GetEntity();
    PerformActions(entity ? entity->GetHandle() : CHandle<CEntity>(), TargetOf(Performer()), nullptr, nullptr,
                   std::string());
    return true;
}

void CActionTreeNodeAction::OnUpdate(float dt)
{
    if (finished)
        return;
    CEntity* entity = Performer().GetEntity();
    UpdateActions(entity ? entity->GetHandle() : CHandle<CEntity>(), dt);
    // Both base classes have an IsFinished; the qualifier picks the action list's answer and not
    // the node's own.
    finished = IActionHandler::IsFinished();
    // A negative duration fails the first comparison, so time never ends it. The clock advances
    // after this call, so with a duration of 1 and steps of 0.5 from 0 the updates see 0, 0.5 and
    // 1, and the third one finishes.
    if (!finished)
        finished = CompareFloats(duration, 0.0f, GetEpsilon()) >= 0 && GetElapsedTime() >= duration;
}

void CActionTreeNodeAction::OnStop()
{
    StopAll();
}
