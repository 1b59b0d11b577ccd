#pragma once
// BRAIN_BEHAVIOUR_TREE: a brain run by a behaviour tree, built from the
// first block of the file that BEHAVIOUR_TREE names. The key is required;
// the other keys are read only once the tree is built.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"
#include "game/components/ComponentStandins.h"

#include <map>
#include <memory>
#include <string>

class IBehaviourTreeNode;

class CComponentBehaviourTreeDef : public CComponentBrainDef {
public:
    explicit CComponentBehaviourTreeDef(CArchetypeManager* manager);
    ~CComponentBehaviourTreeDef() override;

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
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
    float activateRadius = -1.0f;
    float defenseRadius = -1.0f;
    std::string defaultIdle;
    bool ignoreInactive = false;

    static std::span<const ComponentKeys::SKey<CComponentBehaviourTreeDef>> Keys();
};

class CComponentBehaviourTree : public CComponentBrain {
public:
    CComponentBehaviourTree(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentBehaviourTree() override { CComponentBehaviourTree::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_BEHAVIOUR_TREE; }
    // Deletes the patrol state.
    void Deinit() override;

private:
    std::map<std::string, float> variables;
    std::map<std::string, float> timers; // names beginning with TIMER
    CIdleStatePatrol* patrol = nullptr;  // owned
    CVector3 homePosition;
};
