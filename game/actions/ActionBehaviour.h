#pragma once
// BEHAVIOUR: the performer dodges, charges, calls its followers back or blows
// them up. The one kind that reports when it is done.

#include "game/actions/ActionList.h"

#include <cstdint>
#include <string>

enum EBehaviourType : std::int32_t {
    BEHAVIOUR_NONE = 0,
    BEHAVIOUR_DODGE = 1,
    BEHAVIOUR_CHARGE = 2,
    BEHAVIOUR_ATTRACT = 3,
    BEHAVIOUR_EXPLODE = 4,
};

// Exact names; BEHAVIOUR_NONE for any other (or none).
EBehaviourType BehaviourTypeFromName(const char* name);

class CActionDefBehaviour : public IActionDef {
public:
    static constexpr const char* kTearArchetype = "EXPLOSION_TEAR";
    static constexpr const char* kSelfTearArchetype = "EXPLOSION_TEAR_SELF";
    // How far the performer's followers are looked for.
    static constexpr float kFollowerRadius = 30.0f;

    using IActionDef::IActionDef;
    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    EActionType GetType() const override { return ACTION_BEHAVIOUR; }
    // Both tears, whatever the behaviour; always true.
    bool AcquireResources() override;
    void ReleaseResources() override;

    EBehaviourType behaviour = BEHAVIOUR_NONE;
    std::string param; // the followers' archetype
    float time = 0.0f;
    float speed = 0.0f;

private:
    bool acquired = false;
};

class CActionBehaviour : public IAction {
public:
    using IAction::IAction;
    EActionType GetType() const override { return ACTION_BEHAVIOUR; }
    void Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float* angleOverride,
                 const std::uint32_t* level) override;
    // A dodge or charge has ended once its brain left CHARGING; never
    // without a brain nor for the other behaviours.
    bool IsFinished(CHandle<CEntity> performer) override;
};
