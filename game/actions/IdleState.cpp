/*
 * Makes idle states by kind and runs the patrol, a cycle of waiting, choosing a point and walking
 * to it. Load puts a speed modifier on the owner and Clear takes it back, with a flag pairing the
 * two. Update moves through at most one phase change a frame, and the walking itself is left to
 * the owner's brain.
 */
#include "game/actions/IdleState.h"

#include "game/actions/ComponentBehaviourTree.h"
#include "game/components/ComponentKeys.h"
#include "game/components/ComponentStats.h"
#include "game/world/Entity.h"

#include <memory>
#include <new>

namespace {

// The index is the enum value; IDLE_STATE_NONE lies outside the table.
constexpr const char* kIdleStateTypes[] = {"EXAMPLE", "PATROL"};

} // namespace

EIdleStateType IdleStateTypeFromName(const char* name)
{
    return static_cast<EIdleStateType>(ComponentKeys::IndexOfName(name, kIdleStateTypes, IDLE_STATE_NONE));
}

IIdleState::~IIdleState()
{
    // A derived part is already gone here, so the patrol clears itself in its own destructor,
    // while the owner handle is still set.
    IIdleState::Clear();
    owner.Reset();
}

bool IIdleState::Load(const DefinitionBlock::CDefNodeRef&)
{
    // Virtual: loading a patrol again first removes its old modifier, so two never stack up.
    Clear();
    loaded = true;
    return true;
}

bool CIdleStatePatrol::Load(const DefinitionBlock::CDefNodeRef& params)
{
    const bool ok = IIdleState::Load(params);
    waitTime = params.GetFloat("WAIT_TIME", 0.0f);
    // An owner without stats still patrols, only without the speed change.
    if (CComponentStats* stats = CComponentStats::Of(GetOwner().Get())) {
        stats->AddModifier(STAT_MOVEMENT_SPEED, STAT_MODIFIER_MULTIPLY, kSpeedFactor, GetOwnerId(),
                           STAT_PRIORITY_MEDIUM);
        modifierRegistered = true;
    }
    return ok;
}

void CIdleStatePatrol::Clear()
{
    IIdleState::Clear();
    if (!modifierRegistered)
        return;
    if (CComponentStats* stats = CComponentStats::Of(GetOwner().Get()))
        stats->RemoveModifier(STAT_MOVEMENT_SPEED, GetOwnerId());
    modifierRegistered = false;
}

void CIdleStatePatrol::SetPhase(int next)
{
    phase = next;
    phaseTime = 0.0f;
}

void CIdleStatePatrol::Update(float dt)
{
    IIdleState::Update(dt);
    phaseTime += dt;
    CEntity* entity = GetOwner().Get();
    switch (phase) {
    case kWaiting:
        // With a wait of 0 the first update leaves this phase, the second chooses and the third
        // starts walking.
        if (waitTime <= phaseTime)
            SetPhase(kChoosing);
        break;
    case kChoosing: {
        auto* brain = entity ? dynamic_cast<CComponentBrain*>(entity->GetComponent(COMPONENT_BRAIN)) : nullptr;
        CVector3 point;
        // Without a point the phase stays, and the next frame tries again.
        if (brain != nullptr && brain->FindRandomNearbyPosition(point)) {
            patrolPoint = point;
            SetPhase(kWalking);
        }
        break;
    }
    case kWalking: {
        const bool arrived = entity != nullptr && (entity->GetPosition() - patrolPoint).LengthSquared() <= 1.0f;
        // The time limit frees a patrol that cannot reach its point.
        if (arrived || phaseTime >= kWalkTimeLimit) {
            SetPhase(kWaiting);
            break;
        }
        auto* tree = entity ? dynamic_cast<CComponentBehaviourTree*>(
                                  entity->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_BEHAVIOUR_TREE))
                            : nullptr;
        if (tree != nullptr)
            tree->MoveTo(patrolPoint, true, 0.0f, false);
        break;
    }
    default:
        break;
    }
}

IIdleState* CreateIdleState(EIdleStateType type, const CHandle<CEntity>& owner,
                            const DefinitionBlock::CDefNodeRef& params)
{
    std::unique_ptr<IIdleState> state;
    if (type == IDLE_STATE_EXAMPLE)
        state.reset(new (std::nothrow) CIdleStateExample(owner));
    else if (type == IDLE_STATE_PATROL)
        state.reset(new (std::nothrow) CIdleStatePatrol(owner));
    // On a failed load the unique_ptr deletes the state; on success the caller owns it.
    if (!state || !state->Load(params))
        return nullptr;
    return state.release();
}
