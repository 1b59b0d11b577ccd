/*
 * Loads a behaviour tree into a definition and drives one entity with it. The definition owns the
 * node tree and hands it out as const, so what differs per entity (timers, variables, wait,
 * engagement, idle state) lives in the component that is passed to the nodes. Update picks between
 * sleeping, idling, walking home and evaluating the root; RunBrainAction sets the target, performs
 * the action and stores its duration as the wait. That wait keeps Update from evaluating again
 * until it has run down, and its end clears the target.
 */
#include "game/actions/ComponentBehaviourTree.h"

#include "core/math/MathUtils.h"
#include "game/actions/ActionTreeOperand.h"
#include "game/actions/BehaviourTree.h"
#include "game/components/ComponentAnimation.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/Archetype.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicWorld.h"

#include <cstdio>
#include <string_view>

using namespace ComponentKeys;

namespace {

// The position of a name is its EBrainAction value ("CHASE" at index 2 is BRAIN_ACTION_CHASE), so
// the order must follow the enum.
constexpr const char* kBrainActions[] = {
    "ANIM", "FLEE",         "CHASE",        "CAST",           "ANIM_CAST",  "GOD_MODE", "STOP_MOVEMENT", "FACE",
    "SOFT_DISABLE", "IDLE", "GO_TO_RANDOM", "EVADE", "JUMP_TO_RANDOM", "CHASE_JUMP", "WAIT",
};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(std::size(kBrainActions) == BRAIN_ACTION_NONE);

constexpr std::string_view kTimerPrefix = "TIMER";
constexpr std::string_view kNonStopPrefix = "NON_STOP_";

bool IsTimerName(std::string_view name)
{
    // substr clamps to the length of the name, so a shorter one such as "TIM" compares unequal
    // instead of throwing.
    return name.substr(0, kTimerPrefix.size()) == kTimerPrefix;
}

} // namespace

EBrainAction BrainActionFromName(const std::string& name)
{
    return static_cast<EBrainAction>(IndexOfName(name.c_str(), kBrainActions, BRAIN_ACTION_NONE));
}

bool BrainActionEndsIdle(EBrainAction action)
{
    return action != BRAIN_ACTION_IDLE;
}

std::span<const SKey<CComponentBehaviourTreeDef>> CComponentBehaviourTreeDef::Keys()
{
    using T = CComponentBehaviourTreeDef;
    static const SKey<T> keys[] = {
        Float("INITIAL_DELAY", &T::initialDelay, 0.0f),
        Float("ACTIVATE_RADIUS", &T::activateRadius, -1.0f),
        Float("DEFENSE_RADIUS", &T::defenseRadius, -1.0f),
        String("DEFAULT_IDLE", &T::defaultIdle, ""),
        Bool("IGNORE_INACTIVE", &T::ignoreInactive, false),
    };
    return keys;
}

// Defined here, where IBehaviourTreeNode is complete, as the unique_ptr to the root needs the
// node's destructor.
CComponentBehaviourTreeDef::CComponentBehaviourTreeDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

CComponentBehaviourTreeDef::~CComponentBehaviourTreeDef()
{
    CComponentBehaviourTreeDef::Clear();
}

bool CComponentBehaviourTreeDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    // Dropped first, so that a failed reload leaves no tree of the previous load behind.
    root.reset();
    bool ok = CComponentBrainDef::Load(params, archetypeName) && params.HasParam("BEHAVIOUR_TREE");
    if (ok) {
        const char* path = params.GetString("BEHAVIOUR_TREE", "");
        DefinitionBlock::CDefNodeRef file;
        if (!LoadDataDefFile(file, path)) {
            std::fprintf(stderr, "BRAIN_BEHAVIOUR_TREE of \"%s\": cannot read \"%s\"\n", archetypeName.c_str(), path);
            ok = false;
        } else {
            // Discards a fault left by an earlier build, so that the one printed below belongs to
            // this file.
            TakeBehaviourTreeFault();
            root.reset(CreateBehaviourTreeNode(file.GetChildAt(0)));
            ok = root != nullptr;
            if (!ok) {
                std::string fault = TakeBehaviourTreeFault();
                std::fprintf(stderr, "BRAIN_BEHAVIOUR_TREE of \"%s\": \"%s\": %s\n", archetypeName.c_str(), path,
                             fault.empty() ? "no tree block" : fault.c_str());
            }
        }
    }
    if (ok)
        ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

void CComponentBehaviourTreeDef::Clear()
{
    root.reset();
    CComponentBrainDef::Clear();
}

// Null without a definition or with one of another type; Init and Update both test for it.
const CComponentBehaviourTreeDef* CComponentBehaviourTree::TreeDef() const
{
    return dynamic_cast<const CComponentBehaviourTreeDef*>(GetDef());
}

bool CComponentBehaviourTree::Init()
{
    const bool ok = CComponentBrain::Init();
    const CComponentBehaviourTreeDef* def = TreeDef();
    if (def != nullptr && def->GetRoot() != nullptr)
        def->GetRoot()->Init(*this);
    // Set after the INIT lists, so the initial delay replaces any wait they left.
    waitTime = def ? def->GetInitialDelay() : 0.0f;
    if (CEntity* entity = GetEntity())
        home = entity->GetPosition();
    SetInitialised(ok);
    return ok;
}

void CComponentBehaviourTree::Deinit()
{
    DeleteIdleState();
    CComponentBrain::Deinit();
}

// The virtual destructor lets a patrol take its speed modifier back. Clearing the pointer makes a
// second call do nothing, which Deinit relies on because the destructor runs it again.
void CComponentBehaviourTree::DeleteIdleState()
{
    delete idleState;
    idleState = nullptr;
}

void CComponentBehaviourTree::Update(float dt)
{
    const CComponentBehaviourTreeDef* def = TreeDef();
    CEntity* entity = GetEntity();
    if (def == nullptr || entity == nullptr)
        return;
    // Resolved once and shared by all brains, which saves parsing the name every frame.
    static const SResolvedOperand kFoeDistance = [] {
        SResolvedOperand operand;
        operand.Resolve("DIST_TO_FOE");
        return operand;
    }();
    const float foeDistance = GetOperandValue(kFoeDistance);
    // The early return also skips the timers at the end, so they stand still during sleep, as does
    // the wait. A foe at exactly 15 units keeps the brain awake.
    if (foeDistance > kSleepDistance && !def->GetIgnoreInactive()) {
        StopMoving();
        return;
    }
    CComponentBrain::Update(dt);
    // A special state suspends the tree, the wait and the idle state, while the timers go on.
    if (!IsInSpecialState()) {
        const float activate = def->GetActivateRadius();
        const float defense = def->GetDefenseRadius();
        // Engagement is sticky: with an activate radius of 8 and a defense radius of 12, a foe at
        // 10 leaves a fresh brain idle, but once it has come to 7 the brain goes on fighting it at
        // 10. A radius of zero or less turns idling off, so such a brain engages at once.
        const bool idle = !engaged && activate > 0.0f && activate <= foeDistance;
        if (!idle)
            engaged = true;
        if (idle) {
            // Neither the wait nor the target change.
            EnterIdle(def->GetDefaultIdle(), DefinitionBlock::CDefNodeRef());
        } else if (defense > 0.0f && defense <= foeDistance) {
            // Only arriving home ends the engagement, after which the activate radius counts again
            // from the next frame.
            if ((home - entity->GetPosition()).LengthSquared() <= kHomeReachedSquared)
                engaged = false;
            else
                MoveTo(home, true, 0.0f, false);
        } else {
            if (CompareFloats(waitTime, 0.0f, GetEpsilon()) <= 0 && def->GetRoot() != nullptr)
                def->GetRoot()->Evaluate(*this);
            // Never evaluated in the frame the wait runs out: in the next.
            if (CompareFloats(waitTime, 0.0f, GetEpsilon()) > 0) {
                // The frame that starts an action already counts. At 0.2 s a frame, a wait of 0.5
                // goes to 0.3, then 0.1, then runs out in the third frame, and the fourth
                // evaluates the tree.
                waitTime -= dt;
                // Within the tolerance counts as run out: a remainder left by
                // the frame steps would hold the target for good.
                if (CompareFloats(waitTime, 0.0f, GetEpsilon()) <= 0) {
                    waitTime = 0.0f;
                    SetTarget(CHandle<CEntity>());
                }
            }
        }
        // Runs in the fighting branch too: an idle state lives on until an action other than IDLE
        // deletes it.
        if (idleState != nullptr)
            idleState->Update(dt);
    }
    for (auto& [name, value] : timers)
        value += dt;
}

// Parses the text on every call. The store is keyed by the name without its modifiers, so texts
// that differ only in these share one raw value, and the modifiers act on the result alone. A
// brain condition wins over a stored value of the same name.
float CComponentBehaviourTree::GetOperandValue(const std::string& text)
{
    SOperandModifiers modifiers;
    const std::string name(ParseOperandName(text, modifiers));
    bool known = false;
    float value = EvaluateCondition(name, known);
    if (!known) {
        std::map<std::string, float>& store = IsTimerName(name) ? timers : variables;
        value = store.try_emplace(name, 0.0f).first->second;
    }
    return ApplyOperandModifiers(modifiers, value);
}

// Same lookup for an operand parsed beforehand, for callers that read it often.
float CComponentBehaviourTree::GetOperandValue(const SResolvedOperand& operand)
{
    bool known = false;
    float value = EvaluateCondition(operand.condition, known);
    if (!known) {
        std::map<std::string, float>& store = IsTimerName(operand.name) ? timers : variables;
        value = store.try_emplace(operand.name, 0.0f).first->second;
    }
    return ApplyOperandModifiers(operand.modifiers, value);
}

// The name is taken as it stands, without parsing modifiers. A timer counts on from the value set:
// 2 reads as 2.5 after half a second.
void CComponentBehaviourTree::SetVariable(const std::string& name, float value)
{
    (IsTimerName(name) ? timers : variables)[name] = value;
}

float CComponentBehaviourTree::RunBrainAction(const std::string& action, const std::string& targetKeyword,
                                              const std::string& param,
                                              const DefinitionBlock::CDefNodeRef& additionalParams)
{
    const EBrainAction kind = BrainActionFromName(action);
    // An unknown action leaves the target, the idle state and the wait untouched.
    if (kind == BRAIN_ACTION_NONE)
        return 0.0f;
    CHandle<CEntity> found;
    FindTargetByName(found, targetKeyword, 100.0f);
    // Stored before the action runs, because PerformBrainAction reads the target back from the
    // brain.
    SetTarget(found);
    if (BrainActionEndsIdle(kind))
        DeleteIdleState();
    const float duration = PerformBrainAction(kind, param, additionalParams);
    // Overwrites the wait, so when one evaluation runs several actions the last one decides it. A
    // positive wait keeps the target until Update has counted it down.
    waitTime = duration;
    if (CompareFloats(duration, 0.0f, GetEpsilon()) == 0)
        SetTarget(CHandle<CEntity>());
    return duration;
}

// Needs an entity; the callers have already used it.
void CComponentBehaviourTree::FacePoint(const CVector3& point)
{
    CEntity* entity = GetEntity();
    entity->SetYaw((point - entity->GetPosition()).GetYaw(), false);
}

void CComponentBehaviourTree::EnterIdle(const std::string& kindName, const DefinitionBlock::CDefNodeRef& params)
{
    const EIdleStateType kind = IdleStateTypeFromName(kindName.c_str());
    if (idleState != nullptr) {
        // Update calls this every idle frame, so keeping a state of the same kind lets a patrol go
        // on instead of starting over. New params are then ignored.
        if (idleState->GetType() == kind)
            return;
        DeleteIdleState();
    }
    // Stays null for a name outside the table or a failed load, and Update then has no idle state
    // to run.
    idleState = CreateIdleState(kind, GetEntity()->GetHandle(), params);
}

// Returns the seconds the brain has to wait; 0 lets the tree be evaluated again in the next frame.
// The entity must exist, but the target may be null or the entity itself.
float CComponentBehaviourTree::PerformBrainAction(EBrainAction action, const std::string& param,
                                                  const DefinitionBlock::CDefNodeRef& additionalParams)
{
    CEntity* self = GetEntity();
    CEntity* target = GetTarget().Get();
    switch (action) {
    case BRAIN_ACTION_ANIM: {
        if (target == nullptr)
            return 0.0f;
        // "NON_STOP_ROAR" plays "ROAR" and leaves the movement alone, while plain "ROAR" stops the
        // entity first.
        std::string name = param;
        if (param.find(kNonStopPrefix) != std::string::npos)
            name = param.substr(kNonStopPrefix.size());
        else
            StopMoving();
        // A direction to itself would have no length and so no yaw.
        if (target != self)
            FacePoint(target->GetPosition());
        auto* animation = dynamic_cast<CComponentAnimation*>(self->GetComponent(COMPONENT_ANIMATION));
        // The length becomes the wait, which holds the tree back while the animation plays.
        if (animation != nullptr && animation->PlayAnimation(name))
            return animation->GetAnimationLength(name);
        return 0.0f;
    }
    case BRAIN_ACTION_FLEE: {
        if (target == nullptr)
            return 0.0f;
        CVector3 point;
        bool toRetreatPoint = false;
        Flee(GetTarget(), true, point, toRetreatPoint, true);
        return 0.0f;
    }
    // Orders a move to where the target stands now. The zero duration brings the tree back next
    // frame, so a repeated CHASE follows a moving target.
    case BRAIN_ACTION_CHASE:
        if (target != nullptr)
            MoveTo(target->GetPosition(), true, 0.0f, false);
        return 0.0f;
    case BRAIN_ACTION_CAST:
    case BRAIN_ACTION_ANIM_CAST:
        return 0.0f;
    case BRAIN_ACTION_GOD_MODE:
        if (auto* health = dynamic_cast<CComponentTakeDamage*>(self->GetComponent(COMPONENT_TAKE_DAMAGE)))
            health->SetGodMode(true);
        return 0.0f;
    case BRAIN_ACTION_STOP_MOVEMENT:
        StopMoving();
        return 0.0f;
    case BRAIN_ACTION_FACE:
        // The distance test also rules out the entity itself as target.
        if (target != nullptr && (target->GetPosition() - self->GetPosition()).LengthSquared() > GetEpsilon())
            FacePoint(target->GetPosition());
        return 0.0f;
    case BRAIN_ACTION_SOFT_DISABLE:
        // Any param other than "ENABLE", an empty one included, disables the physics.
        self->SetPhysicsDisabled(param != "ENABLE");
        return 0.0f;
    case BRAIN_ACTION_IDLE:
        // RunBrainAction has kept the running idle state for this case, so that EnterIdle can
        // compare the kinds.
        EnterIdle(param, additionalParams);
        return 0.0f;
    case BRAIN_ACTION_GO_TO_RANDOM:
        GoToRandomPosition(true);
        return 0.0f;
    case BRAIN_ACTION_EVADE:
        Evade();
        return 0.0f;
    case BRAIN_ACTION_JUMP_TO_RANDOM: {
        float flightTime = 0.0f;
        // The flight time as wait keeps the tree from acting in mid-air; a refused jump costs no
        // time.
        return JumpToRandomPosition(true, false, &flightTime) ? flightTime : 0.0f;
    }
    case BRAIN_ACTION_CHASE_JUMP: {
        CEntityManager* entities = self->GetEntityManager();
        CWorld* world = entities ? entities->GetWorld() : nullptr;
        CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
        if (target == nullptr || physics == nullptr)
            return 0.0f;
        const CVector3& from = self->GetPosition();
        const CVector3& to = target->GetPosition();
        // Both ends lie at one height, so the ray is level whatever the height of the two
        // entities. A hit on static geometry cancels the jump.
        if (physics->RayCast(kStaticRayMask, CVector3(from.x, kChaseJumpRayHeight, from.z),
                             CVector3(to.x, kChaseJumpRayHeight, to.z), nullptr))
            return 0.0f;
        // Starts at 0, so a jump that reports no flight time causes no wait.
        float flightTime = 0.0f;
        JumpTo(to, true, false, &flightTime);
        return flightTime;
    }
    case BRAIN_ACTION_WAIT:
        // The returned time is the whole effect: the tree pauses and the target is held for that
        // long.
        return additionalParams.GetFloat("TIME", 1.0f);
    case BRAIN_ACTION_NONE:
        break;
    }
    return 0.0f;
}
