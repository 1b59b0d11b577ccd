#pragma once
// The action-tree kinds that act once and finish in the same step (all but
// ACTION, which runs an action list for a while).

#include "game/actions/ActionHandler.h"
#include "game/actions/ActionTreeNode.h"

// The kinds that act when started and do nothing while running or on stop.
template <EActionTreeNodeType Kind> class CActionTreeNodeOnce final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    EActionTreeNodeType GetType() const override { return Kind; }

protected:
    bool OnStart() override;
    bool HasFinished() const override { return true; }
    // Destroying may always be cancelled.
    bool IsCancelable() const override
    {
        return Kind == ACTION_TREE_SELF_DESTROY || Kind == ACTION_TREE_DESTROY || GetDef()->IsCancelable();
    }
};
using CActionTreeNodeSetTarget = CActionTreeNodeOnce<ACTION_TREE_SET_TARGET>;
using CActionTreeNodeShoot = CActionTreeNodeOnce<ACTION_TREE_SHOOT>;
using CActionTreeNodeSelfDestroy = CActionTreeNodeOnce<ACTION_TREE_SELF_DESTROY>;
using CActionTreeNodeSelfEvent = CActionTreeNodeOnce<ACTION_TREE_SELF_EVENT>;
using CActionTreeNodeChildEvent = CActionTreeNodeOnce<ACTION_TREE_CHILD_EVENT>;
using CActionTreeNodeWorldEvent = CActionTreeNodeOnce<ACTION_TREE_WORLD_EVENT>;
using CActionTreeNodeEnableComponent = CActionTreeNodeOnce<ACTION_TREE_ENABLE_COMPONENT>;
using CActionTreeNodeSpawn = CActionTreeNodeOnce<ACTION_TREE_SPAWN>;
using CActionTreeNodeDestroy = CActionTreeNodeOnce<ACTION_TREE_DESTROY>;
using CActionTreeNodeSoftEnable = CActionTreeNodeOnce<ACTION_TREE_SOFT_ENABLE>;
using CActionTreeNodePhysicParam = CActionTreeNodeOnce<ACTION_TREE_PHYSIC_PARAM>;
using CActionTreeNodeEvade = CActionTreeNodeOnce<ACTION_TREE_EVADE>;
using CActionTreeNodeStop = CActionTreeNodeOnce<ACTION_TREE_STOP>;

// Performs its list at the start and updates it until TIME runs out (0: at
// once; negative: until an action reports finished). The handler's finished
// flag latches, so once an action has finished, later runs end at their
// first update.
class CActionTreeNodeAction final : public CActionTreeNode, public IActionHandler {
public:
    using CActionTreeNode::CActionTreeNode;
    ~CActionTreeNodeAction() override { CActionTreeNodeAction::Clear(); }
    bool Init() override;
    void Clear() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_ACTION; }
    // The actions stop with the entity.
    void OnDestroyed() override;

protected:
    bool OnStart() override;
    void OnUpdate(float dt) override;
    void OnStop() override;
    bool HasFinished() const override { return finished; }
    bool IsCancelable() const override { return GetDef()->IsCancelable(); }

private:
    void StopAll();

    bool finished = false;
    float duration = 0.0f;
};
