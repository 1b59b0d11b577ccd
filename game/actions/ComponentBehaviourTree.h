#pragma once
// BRAIN_BEHAVIOUR_TREE: a brain run by a behaviour tree, built from the
// first block of the file that BEHAVIOUR_TREE names. The key is required;
// the other keys are read only once the tree is built.
//
// Every frame the brain is asleep (no foe within 15 units), idle (not yet
// engaged and the foe at or beyond the activate radius), walking home (the
// foe at or beyond the defense radius), waiting for its last action, or
// evaluating its tree.

#include "game/actions/IdleState.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

#include <map>
#include <memory>
#include <string>

class IBehaviourTreeNode;
struct SResolvedOperand;

// The actions an ACTION node runs, by their "ACTION" names.
enum EBrainAction {
    BRAIN_ACTION_ANIM = 0,
    BRAIN_ACTION_FLEE,
    BRAIN_ACTION_CHASE,
    BRAIN_ACTION_CAST,
    BRAIN_ACTION_ANIM_CAST,
    BRAIN_ACTION_GOD_MODE,
    BRAIN_ACTION_STOP_MOVEMENT,
    BRAIN_ACTION_FACE,
    BRAIN_ACTION_SOFT_DISABLE,
    BRAIN_ACTION_IDLE,
    BRAIN_ACTION_GO_TO_RANDOM,
    BRAIN_ACTION_EVADE,
    BRAIN_ACTION_JUMP_TO_RANDOM,
    BRAIN_ACTION_CHASE_JUMP,
    BRAIN_ACTION_WAIT,
    BRAIN_ACTION_NONE, // no action of that name
};

EBrainAction BrainActionFromName(const std::string& name);
// Every action but IDLE ends a running idle state.
bool BrainActionEndsIdle(EBrainAction action);

class CComponentBehaviourTreeDef : public CComponentBrainDef {
public:
    explicit CComponentBehaviourTreeDef(CArchetypeManager* manager);
    ~CComponentBehaviourTreeDef() override;

    // A file that does not load, has no first block or holds a malformed
    // node fails the definition with one line on stderr.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    // Deletes the tree.
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_BEHAVIOUR_TREE; }

    const IBehaviourTreeNode* GetRoot() const { return root.get(); }
    float GetInitialDelay() const { return initialDelay; }
    float GetActivateRadius() const { return activateRadius; }
    float GetDefenseRadius() const { return defenseRadius; }
    const std::string& GetDefaultIdle() const { return defaultIdle; }
    bool GetIgnoreInactive() const { return ignoreInactive; }

private:
    std::unique_ptr<IBehaviourTreeNode> root;
    float initialDelay = 0.0f;
    std::string defaultIdle;
    float activateRadius = -1.0f;
    float defenseRadius = -1.0f;
    bool ignoreInactive = false;

    static std::span<const ComponentKeys::SKey<CComponentBehaviourTreeDef>> Keys();
};

class CComponentBehaviourTree : public CComponentBrain {
public:
    // Beyond it the brain sleeps.
    static constexpr float kSleepDistance = 15.0f;
    // Squared distance from home that counts as back.
    static constexpr float kHomeReachedSquared = 1.0f;
    // The height of CHASE_JUMP's ray above the ground.
    static constexpr float kChaseJumpRayHeight = 1.0f;

    CComponentBehaviourTree(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentBehaviourTree() override { CComponentBehaviourTree::Deinit(); }

    void Update(float dt) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_BEHAVIOUR_TREE; }
    // The brain's Init, then the tree's INIT lists once; the wait starts at
    // the initial delay and home is where the entity stands.
    bool Init() override;
    // Deletes the idle state.
    void Deinit() override;

    // [-][INV_][n/d_]NAME: a brain condition, else a timer (TIMER...), else
    // a variable; one not seen before is made at 0.
    float GetOperandValue(const std::string& text);
    float GetOperandValue(const SResolvedOperand& operand);
    void SetVariable(const std::string& name, float value);
    // Resolves and stores the target, ends the idle state (unless IDLE) and
    // runs the action; its duration becomes the wait, and a zero duration
    // clears the target at once.
    float RunBrainAction(const std::string& action, const std::string& targetKeyword, const std::string& param,
                         const DefinitionBlock::CDefNodeRef& additionalParams);

    const std::map<std::string, float>& GetTimers() const { return timers; }
    const std::map<std::string, float>& GetVariables() const { return variables; }
    float GetWaitTime() const { return waitTime; }
    const IIdleState* GetIdleState() const { return idleState; }
    bool IsEngaged() const { return engaged; }
    const CVector3& GetHome() const { return home; }

private:
    const CComponentBehaviourTreeDef* TreeDef() const;
    float PerformBrainAction(EBrainAction action, const std::string& param,
                             const DefinitionBlock::CDefNodeRef& additionalParams);
    // IDLE: a running state of the kind stays as it is.
    void EnterIdle(const std::string& kindName, const DefinitionBlock::CDefNodeRef& params);
    void DeleteIdleState();
    // Turns the entity to face the point, without locking.
    void FacePoint(const CVector3& point);

    std::map<std::string, float> timers; // names beginning with TIMER
    std::map<std::string, float> variables;
    float waitTime = 0.0f;
    IIdleState* idleState = nullptr; // owned
    bool engaged = false;
    CVector3 home;
};
