#pragma once
// What the nodes of an action tree act on: the entity that runs the tree,
// its brain, physics, animation, shooting and the tree's own variables. The
// action-tree component is its only implementer.

#include "game/actions/ActionTreeOperand.h"
#include "game/components/ComponentType.h"
#include "game/world/Handle.h"

#include <string>

class CEntity;
class CRandom;
class CVector3;

class IActionPerformer {
public:
    // The world's generator.
    virtual CRandom& GetRandom() = 0;
    // An operand's value: a brain condition of that name, else the tree's
    // variable, with the operand's modifiers; 0 and found false when neither.
    virtual float GetOperandValue(const std::string& operand, bool& found) = 0;
    // The same for a text parsed when its definition loaded.
    virtual float GetResolvedOperandValue(const SResolvedOperand& operand, bool& found)
    {
        return GetOperandValue(operand.text, found);
    }
    virtual void GetEntityVariable(CHandle<CEntity>& out, const std::string& name, bool& found) = 0;
    // Zero without a PHYSIC component.
    virtual void GetVelocity(CVector3& out) = 0;
    virtual CVector3 GetPosition() = 0;
    virtual CVector3 GetInitialPosition() = 0;
    // The brain's target, a dead one included.
    virtual void GetTarget(CHandle<CEntity>& out) = 0;
    virtual const CEntity* GetEntity() const = 0;
    virtual CEntity* GetEntity() = 0;
    virtual float GetYaw() = 0;
    // A stat's base value, nothing for a brain condition, else the variable.
    virtual void SetVariable(const std::string& name, float value) = 0;
    virtual void SetEntityVariable(const std::string& name, const CHandle<CEntity>& handle) = 0;
    // 1 set restitution, 2 restore it, 3 set linear damping, 4 restore it.
    virtual void SetPhysicParam(std::int32_t kind, float value) = 0;
    virtual bool JumpToRandomPosition(bool turn, bool doubleReach) = 0;
    virtual void JumpTo(const CVector3& position, bool turn, bool doubleReach) = 0;
    virtual bool FindRandomNearbyPosition(CVector3& out) = 0;
    virtual bool MoveTo(const CVector3& position, bool turn) = 0;
    virtual void StopMoving() = 0;
    virtual void Evade() = 0;
    virtual void SetYaw(float yaw) = 0;
    // Gives the animation's length when it plays.
    virtual bool PlayAnimation(const std::string& name, float& length) = 0;
    // From the live target; false without one.
    virtual bool Flee(bool turn, CVector3& position, bool& movingToRetreatPoint, bool askForRetreatPoint) = 0;
    // Makes the keyword's entity the target; true when there is a target then.
    virtual bool SetTargetByName(const std::string& keyword, float healthCeiling) = 0;
    // At the entity's position plus the offset; true when the spawned entity lives.
    virtual bool Spawn(const std::string& archetype, const CVector3& offset, const CVector3& direction, bool addDamage,
                       float damageFactor, bool onlyInsideLevel) = 0;
    // The factor times the world's gravity, and back to the definition's.
    virtual void SetGravity(float factor) = 0;
    virtual void RestoreGravity() = 0;
    virtual void SetVelocity(const CVector3& velocity) = 0;
    virtual void ShootAtTarget() = 0;
    virtual void ShootFromAbove(const CVector3& offset) = 0;
    // Entity events by name to the entity itself and to its live children; a
    // world event by name to the world's listeners.
    virtual void SendSelfEvent(const std::string& name, float value) = 0;
    virtual void SendChildEvent(const std::string& name, float value) = 0;
    virtual void SendWorldEvent(const std::string& name, float value) = 0;
    // SetEnabled on the entity's component of that type, when it has one.
    virtual void EnableComponent(EComponentType type, bool enable) = 0;
    // Physics off when false, on when true.
    virtual void SoftEnable(bool enable) = 0;

protected:
    // Never destroyed through this interface.
    ~IActionPerformer() = default;
};
