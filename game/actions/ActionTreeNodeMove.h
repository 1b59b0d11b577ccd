#pragma once
// The action-tree kinds that move, turn and animate the entity: JUMP, MOVE,
// FLEE, FACE and ANIM. They act only through the performer.

#include "core/math/Vector3.h"
#include "game/actions/ActionTreeNode.h"
#include "game/components/StatModifierRegister.h"
#include "game/world/Handle.h"

#include <memory>

class CEntity;

// Three modes: ATTACK_LAND throws the entity down, RANDOM jumps somewhere
// near, else a jump at the target. Finished once landed (an attack jump at
// the top of its arc).
class CActionTreeNodeJump final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_JUMP; }

protected:
    bool OnStart() override;
    void OnUpdate(float dt) override;
    // An attack jump is left hanging at gravity 0: the landing jump that
    // follows restores it.
    void OnStop() override;
    bool HasFinished() const override { return landed; }
    bool IsCancelable() const override { return GetDef()->IsCancelable(); }

private:
    // Kept across runs in the landing and random modes.
    CVector3 lastVelocity;
    bool landed = false;
};

// The MOVEMENT_SPEED modifier that MOVE and FLEE hold exactly while they run.
class CActionTreeSpeedModifier {
public:
    bool Init();
    void Add(IActionPerformer& performer, float value);
    void Remove(IActionPerformer& performer);

private:
    std::unique_ptr<IStatModifierRegister> owner;
};

// To a point relative to where the entity was created, to a random point
// near, or after the target.
class CActionTreeNodeMove final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    bool Init() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_MOVE; }
    const CVector3& GetDestination() const { return destination; }

protected:
    bool OnStart() override;
    void OnUpdate(float dt) override;
    void OnStop() override;
    bool HasFinished() const override { return finished; }
    bool IsCancelable() const override { return GetDef()->IsCancelable(); }

private:
    void CheckProgress();

    bool finished = false;
    CVector3 destination;
    CActionTreeSpeedModifier speedModifier;
};

class CActionTreeNodeFlee final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    bool Init() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_FLEE; }

protected:
    bool OnStart() override;
    void OnUpdate(float dt) override;
    void OnStop() override;
    bool HasFinished() const override { return finished; }
    bool IsCancelable() const override { return GetDef()->IsCancelable(); }

private:
    bool finished = false;
    CVector3 fleePosition;
    bool movingToFleePosition = false;
    CActionTreeSpeedModifier speedModifier;
};

// Faces a point relative to the creation point, turns to an absolute yaw
// over TIME, or faces the target; with nothing to face it ends at once.
class CActionTreeNodeFace final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_FACE; }

protected:
    bool OnStart() override;
    void OnUpdate(float dt) override;
    bool HasFinished() const override;
    bool IsCancelable() const override { return GetDef()->IsCancelable(); }

private:
    CEntity* LiveTarget() const;

    CHandle<CEntity> target;
    float duration = 0.0f;
    float startYaw = 0.0f;
};

// Plays the animation and lasts its length; one that does not play ends at
// the first update.
class CActionTreeNodeAnim final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_ANIM; }
    float GetLength() const { return length; }

protected:
    bool OnStart() override;
    void OnUpdate(float dt) override;
    bool HasFinished() const override { return finished; }
    bool IsCancelable() const override { return GetDef()->IsCancelable(); }

private:
    bool finished = false;
    float length = 0.0f;
};
