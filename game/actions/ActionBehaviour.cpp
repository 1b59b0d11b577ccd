/*
 * Loads a behaviour definition and carries it out on a performer. Loading turns the type name into
 * a number and keeps a text, a time and a speed; the two explosion archetypes are acquired and
 * released as a pair under one flag. Perform then hands a dodge or charge to the performer's
 * brain, or searches nearby for its children and either sets them going or replaces them with
 * explosions. The end is not recorded in the action but read from the brain's special state at
 * each query.
 */
#include "game/actions/ActionBehaviour.h"

#include "game/actions/ActionKindUtil.h"
#include "game/actions/SpecialBrainState.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentGoToEntity.h"
#include "game/world/ArchetypeManager.h"

#include <cstring>
#include <vector>

EBehaviourType BehaviourTypeFromName(const char* name)
{
    static constexpr const char* kNames[] = {"DODGE", "CHARGE", "ATTRACT", "EXPLODE"};
    if (name == nullptr)
        return BEHAVIOUR_NONE;
    // The position in the table plus one is the enum value, so both must keep the same order:
    // "CHARGE" at index 1 gives 2, BEHAVIOUR_CHARGE.
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (std::strcmp(kNames[i], name) == 0)
            return static_cast<EBehaviourType>(i + 1);
    }
    return BEHAVIOUR_NONE;
}

bool CActionDefBehaviour::Load(const DefinitionBlock::CDefNodeRef& node)
{
    // The base reads TAG first. Its result is returned at the end, and the keys below are read
    // whatever it was.
    const bool ok = IActionDef::Load(node);
    behaviour = BehaviourTypeFromName(node.GetString("BEHAVIOUR_TYPE", ""));
    param = ActionKinds::Text(node.GetString("PARAM", ""));
    time = node.GetFloat("TIME", 0.0f);
    speed = node.GetFloat("SPEED", 0.0f);
    return ok;
}

bool CActionDefBehaviour::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    // The flag makes repeated calls take one pair of references, which the release gives back
    // once.
    if (manager != nullptr && !acquired) {
        // The manager counts an attempt that fails too, so both are given back.
        manager->AcquireArchetypeByName(kTearArchetype);
        manager->AcquireArchetypeByName(kSelfTearArchetype);
        acquired = true;
    }
    return true;
}

void CActionDefBehaviour::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    if (manager != nullptr && acquired) {
        manager->ReleaseArchetypeByName(kSelfTearArchetype);
        manager->ReleaseArchetypeByName(kTearArchetype);
    }
    acquired = false;
}

namespace {

CComponentBrain* BrainOf(CEntity* entity)
{
    // The cast gives null for a missing component as well as for one of another class, so callers
    // need a single check.
    return entity ? dynamic_cast<CComponentBrain*>(entity->GetComponent(COMPONENT_BRAIN)) : nullptr;
}

CHandle<CEntity> SpawnTear(CEntity& performer, const char* archetype, const CVector3& at)
{
    return performer.GetEntityManager()->SpawnEntity(performer.GetTeam(), archetype, at, CVector3::ZERO,
                                                     performer.GetHandle(), -1, CComponentParamsMap(), 0, false, 0,
                                                     0);
}

} // namespace

void CActionBehaviour::Perform(CHandle<CEntity> performer, CHandle<CEntity>, const float*, const std::uint32_t*)
{
    const auto& def = ActionKinds::DefOf<CActionDefBehaviour>(*this);
    CEntity* self = performer.Get();
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    // A dead or empty performer handle ends up here too, because self is then null.
    if (entities == nullptr)
        return;
    switch (def.behaviour) {
    case BEHAVIOUR_DODGE:
        if (CComponentBrain* brain = BrainOf(self))
            brain->Dodge(def.time, def.speed);
        break;
    case BEHAVIOUR_CHARGE:
        if (CComponentBrain* brain = BrainOf(self))
            brain->Charge(def.time, def.speed);
        break;
    case BEHAVIOUR_ATTRACT:
    case BEHAVIOUR_EXPLODE: {
        std::vector<CHandle<CEntity>> found;
        entities->FindEntitiesByName(self->GetPosition(), def.param, CActionDefBehaviour::kFollowerRadius, found,
                                     false);
        for (const CHandle<CEntity>& handle : found) {
            CEntity* follower = handle.Get();
            // The search goes by name and distance, so it can return followers of someone else;
            // only direct children of the performer pass.
            if (follower == nullptr || follower->GetParentHandle().Get() != self)
                continue;
            if (def.behaviour == BEHAVIOUR_ATTRACT) {
                if (auto* brain = dynamic_cast<CComponentGoToEntity*>(
                        follower->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_GOTOENTITY)))
                    brain->SetEnabledToGo(true);
                continue;
            }
            // The follower's position is read before it is destroyed, so the tear appears where it
            // stood.
            SpawnTear(*self, CActionDefBehaviour::kTearArchetype, follower->GetPosition());
            entities->DestroyEntityByHandle(handle, true, false);
        }
        if (def.behaviour == BEHAVIOUR_EXPLODE && found.empty())
            SpawnTear(*self, CActionDefBehaviour::kSelfTearArchetype, self->GetPosition());
        break;
    }
    default:
        break;
    }
}

bool CActionBehaviour::IsFinished(CHandle<CEntity> performer)
{
    const auto& def = ActionKinds::DefOf<CActionDefBehaviour>(*this);
    if (def.behaviour != BEHAVIOUR_DODGE && def.behaviour != BEHAVIOUR_CHARGE)
        return false;
    const CComponentBrain* brain = BrainOf(performer.Get());
    const CSpecialBrainState* state = brain ? brain->GetSpecialState() : nullptr;
    // Without a special state the answer is no, so a dodge or charge counts as ended only when a
    // state exists and has stopped charging.
    return state != nullptr && !state->IsCharging();
}
