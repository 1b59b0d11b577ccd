/*
 * Moves, turns and animates an entity over several world steps on behalf of action-tree nodes.
 * OnStart gives the performer its first order and records what later steps compare against,
 * OnUpdate watches progress and sets the finished or landed flag, and OnStop undoes what must not
 * outlast the run. Moving and fleeing share a speed modifier that is added at start and removed at
 * stop, so each start needs its matching stop. Targets are looked up as handles and may vanish
 * between steps, which is why they are resolved again before use.
 */
#include "game/actions/ActionTreeNodeMove.h"

#include "core/math/MathUtils.h"
#include "game/actions/ActionPerformer.h"
#include "game/components/ComponentStats.h"
#include "game/world/Entity.h"

#include <new>

namespace {

// Null both for a missing entity and for a component of another type, in which case the speed
// modifier is skipped.
CComponentStats* StatsOf(IActionPerformer& performer)
{
    CEntity* entity = performer.GetEntity();
    return entity ? dynamic_cast<CComponentStats*>(entity->GetComponent(COMPONENT_STATS)) : nullptr;
}

CEntity* LiveTargetOf(IActionPerformer& performer)
{
    CHandle<CEntity> target;
    performer.GetTarget(target);
    return target.Get();
}

// A limit of zero or less means no time-out. The limit is evaluated at each call, so an operand
// that changes during the run moves the deadline.
bool TimedOut(const SActionTreeOperand& timeOut, IActionPerformer& performer, float elapsed)
{
    const float limit = timeOut.Evaluate(performer);
    return CompareFloats(limit, 0.0f, GetEpsilon()) > 0 && elapsed >= limit;
}

// Compares squares to spare the root: at distance 0.4 with epsilon 0.5, 0.16 <= 0.25 holds. Height
// counts as well, so a point straight above is not reached.
bool Within(const CVector3& a, const CVector3& b, float epsilon)
{
    return (a - b).LengthSquared() <= epsilon * epsilon;
}

} // namespace

// JUMP.

bool CActionTreeNodeJump::OnStart()
{
    const auto& jump = DefAs<CActionTreeNodeJumpDef>();
    IActionPerformer& performer = Performer();
    // The modes exclude each other in this order: slamming down, a random spot, then the target.
    // With no live target the last one gives no order at all.
    if (jump.IsAttackLand()) {
        performer.SetVelocity(CVector3(0.0f, -jump.GetAttackLandVelocity().Evaluate(performer), 0.0f));
        performer.SetGravity(jump.GetAttackLandGravityMod().Evaluate(performer));
    } else if (jump.IsRandom()) {
        performer.JumpToRandomPosition(jump.GetFace(), jump.IsAttackJump());
    } else if (const CEntity* target = LiveTargetOf(performer)) {
        performer.SetGravity(jump.GetAttackJumpGravityMod().Evaluate(performer));
        performer.JumpTo(target->GetPosition(), jump.GetFace(), jump.IsAttackJump());
        // Read after the jump order, so that the first update compares against the launch
        // velocity.
        performer.GetVelocity(lastVelocity);
    }
    landed = false;
    return true;
}

void CActionTreeNodeJump::OnUpdate(float)
{
    const auto& jump = DefAs<CActionTreeNodeJumpDef>();
    if (jump.IsAttackLand())
        Performer().RestoreGravity();
    CVector3 velocity;
    Performer().GetVelocity(velocity);
    // An attack jump counts as landed once it no longer rises, at the top of its arc: 3 is still
    // rising, 0.05 is not.
    if (jump.IsAttackJump())
        landed = CompareFloats(velocity.y, 0.0f, 0.1f) < 1;
    else
        landed = lastVelocity.y <= 0.1f && CompareFloats(velocity.y, 0.0f, 0.1f) == 0;
    lastVelocity = velocity;
}

void CActionTreeNodeJump::OnStop()
{
    if (!DefAs<CActionTreeNodeJumpDef>().IsAttackJump())
        return;
    // Ends an attack jump hanging in the air, with neither speed nor gravity. A later attack-land
    // jump sets both again in its OnStart.
    Performer().SetVelocity(CVector3());
    Performer().SetGravity(0.0f);
}

// The speed modifier.

bool CActionTreeSpeedModifier::Init()
{
    // Loaded from an empty definition node, the register serves here for its owner id, by which
    // Add and Remove find the same modifier. Both dereference it, so a node whose Init failed must
    // not be started.
    owner.reset(new (std::nothrow) IStatModifierRegister());
    return owner && owner->LoadStatModifiers(DefinitionBlock::CDefNodeRef());
}

void CActionTreeSpeedModifier::Add(IActionPerformer& performer, float value)
{
    if (CComponentStats* stats = StatsOf(performer))
        stats->AddModifier(STAT_MOVEMENT_SPEED, STAT_MODIFIER_MULTIPLY, value, owner->GetOwnerId(),
                           STAT_PRIORITY_MEDIUM);
}

void CActionTreeSpeedModifier::Remove(IActionPerformer& performer)
{
    // Removal goes by owner id and not by value, so it does not matter if the operand has changed
    // since Add.
    if (CComponentStats* stats = StatsOf(performer))
        stats->RemoveModifier(STAT_MOVEMENT_SPEED, owner->GetOwnerId());
}

// MOVE.

bool CActionTreeNodeMove::Init()
{
    return CActionTreeNode::Init() && speedModifier.Init();
}

bool CActionTreeNodeMove::OnStart()
{
    const auto& move = DefAs<CActionTreeNodeMoveDef>();
    IActionPerformer& performer = Performer();
    finished = false;
    // Added before it is known whether there is anywhere to go; OnStop removes it in either case.
    speedModifier.Add(performer, move.GetSpeedModifier().Evaluate(performer));
    if (move.HasPosition()) {
        // The position is relative to the initial one: (3, 0, 0) from a start at (10, 0, 5) leads
        // to (13, 0, 5).
        destination = CVector3(move.GetPosX().Evaluate(performer), move.GetPosY().Evaluate(performer),
                               move.GetPosZ().Evaluate(performer)) +
                      performer.GetInitialPosition();
        performer.MoveTo(destination, move.GetFacePath());
    } else if (move.IsRandom()) {
        if (performer.FindRandomNearbyPosition(destination)) {
            performer.MoveTo(destination, move.GetFacePath());
        } else {
            performer.StopMoving();
            finished = true;
        }
    } else if (const CEntity* target = LiveTargetOf(performer)) {
        destination = target->GetPosition();
        performer.MoveTo(destination, move.GetFacePath());
    } else {
        performer.StopMoving();
        finished = true;
    }
    // Checking right away lets an entity that already stands at its destination finish without
    // waiting for an update.
    if (!finished)
        CheckProgress();
    return true;
}

void CActionTreeNodeMove::OnUpdate(float)
{
    if (!finished)
        CheckProgress();
}

void CActionTreeNodeMove::CheckProgress()
{
    const auto& move = DefAs<CActionTreeNodeMoveDef>();
    IActionPerformer& performer = Performer();
    // Only a target is followed: its position is fetched and the move ordered anew at each check.
    // Fixed and random destinations stay as chosen at the start.
    if (!move.HasPosition() && !move.IsRandom()) {
        const CEntity* target = LiveTargetOf(performer);
        if (!target) {
            performer.StopMoving();
            finished = true;
            return;
        }
        destination = target->GetPosition();
        performer.MoveTo(destination, move.GetFacePath());
    }
    // A time-out only marks the node finished; the halt comes from OnStop.
    if (TimedOut(move.GetTimeOut(), performer, GetElapsedTime())) {
        finished = true;
    } else if (Within(performer.GetPosition(), destination, move.GetDestinationEpsilon().Evaluate(performer))) {
        finished = true;
        performer.StopMoving();
    }
}

void CActionTreeNodeMove::OnStop()
{
    speedModifier.Remove(Performer());
    Performer().StopMoving();
}

// FLEE.

bool CActionTreeNodeFlee::Init()
{
    return CActionTreeNode::Init() && speedModifier.Init();
}

bool CActionTreeNodeFlee::OnStart()
{
    const auto& flee = DefAs<CActionTreeNodeFleeDef>();
    IActionPerformer& performer = Performer();
    // Cleared before Flee is called, since the flag decides in OnUpdate between waiting for
    // arrival and asking again.
    movingToFleePosition = false;
    finished = false;
    speedModifier.Add(performer, flee.GetSpeedModifier().Evaluate(performer));
    if (!performer.Flee(flee.GetFacePath(), fleePosition, movingToFleePosition, flee.GetTryRearguard())) {
        finished = true;
        performer.StopMoving();
    }
    return true;
}

void CActionTreeNodeFlee::OnUpdate(float)
{
    if (finished)
        return;
    const auto& flee = DefAs<CActionTreeNodeFleeDef>();
    IActionPerformer& performer = Performer();
    // Once a flee position is set, arrival or the time-out ends the run. Until then Flee is called
    // at each update, and its refusal ends the run.
    if (movingToFleePosition) {
        finished = Within(performer.GetPosition(), fleePosition, flee.GetDestinationEpsilon().Evaluate(performer)) ||
                   TimedOut(flee.GetTimeOut(), performer, GetElapsedTime());
    } else {
        finished = !performer.Flee(flee.GetFacePath(), fleePosition, movingToFleePosition, flee.GetTryRearguard());
    }
    if (finished)
        performer.StopMoving();
}

void CActionTreeNodeFlee::OnStop()
{
    speedModifier.Remove(Performer());
    Performer().StopMoving();
}

// FACE.

CEntity* CActionTreeNodeFace::LiveTarget() const
{
    return target.Get();
}

bool CActionTreeNodeFace::OnStart()
{
    startYaw = Performer().GetYaw();
    // The target is fixed here for the whole run; a later change of the performer's target does
    // not turn the entity elsewhere.
    Performer().GetTarget(target);
    duration = DefAs<CActionTreeNodeFaceDef>().GetTime().Evaluate(Performer());
    return true;
}

void CActionTreeNodeFace::OnUpdate(float)
{
    const auto& face = DefAs<CActionTreeNodeFaceDef>();
    IActionPerformer& performer = Performer();
    if (face.HasPosition()) {
        const CVector3 point = performer.GetInitialPosition() + CVector3(face.GetPosX().Evaluate(performer),
                                                                         face.GetPosY().Evaluate(performer),
                                                                         face.GetPosZ().Evaluate(performer));
        const CVector3 d = point - performer.GetPosition();
        // Closer than about 0.32 units (0.1 squared length) the yaw is kept, as the direction to
        // so near a point swings with the slightest move.
        if (d.LengthSquared() > 0.1f)
            performer.SetYaw(d.GetYaw());
    } else if (face.HasAngle()) {
        // With no duration the turn is complete at once, which also avoids dividing by zero. From
        // yaw 0 to 1 over 2 seconds, 0.5 seconds in gives t = 0.25 and yaw 0.25.
        float t = 1.0f;
        if (CompareFloats(duration, 0.0f, GetEpsilon()) > 0)
            t = Clamp(GetElapsedTime() / duration, 0.0f, 1.0f);
        performer.SetYaw(LerpAngle(startYaw, face.GetAngle().Evaluate(performer), t));
    } else if (const CEntity* entity = LiveTarget()) {
        const CVector3 d = entity->GetPosition() - performer.GetPosition();
        if (CompareFloats(d.LengthSquared(), 0.0f, GetEpsilon()) != 0)
            performer.SetYaw(d.GetYaw());
    }
}

bool CActionTreeNodeFace::HasFinished() const
{
    const auto& face = DefAs<CActionTreeNodeFaceDef>();
    // An angle or position holds the node for its full time. A target does so only while it lives;
    // once it is gone there is nothing left to face.
    if (face.HasAngle() || face.HasPosition() || LiveTarget())
        return GetElapsedTime() >= duration;
    return true;
}

// ANIM.

bool CActionTreeNodeAnim::OnStart()
{
    // Reset so that an earlier run's length cannot carry over when no animation is named.
    length = 0.0f;
    const std::string& anim = DefAs<CActionTreeNodeAnimDef>().GetAnim();
    finished = anim.empty() || Performer().PlayAnimation(anim, length);
    return true;
}

void CActionTreeNodeAnim::OnUpdate(float)
{
    // Replaces the result from the start, so from the first update on only the length counts; a
    // length of 0 finishes there.
    finished = GetElapsedTime() >= length;
}
