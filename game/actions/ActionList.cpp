/*
 * Turns an ACTIONS block into definitions, and definitions into the runtime actions that owners
 * perform, stop and update. Both steps look up one table, indexed by kind number, whose entries
 * pair the maker of a definition with the maker of its action. A seed can thin the list once, when
 * the actions are created, while the RANDOM flag picks one action anew at each perform. That pick
 * is kept so that a later stop can find the same action. Definitions are passed on as bare
 * pointers, so they have to stay alive while the actions made from them are in use.
 */
#include "game/actions/ActionList.h"

#include "core/math/Random.h"
#include "game/actions/ActionBehaviour.h"
#include "game/actions/ActionRegister.h"
#include "game/actions/ActionsEntity.h"
#include "game/actions/ActionsWorld.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <numeric>
#include <utility>

namespace {

// The order here is free, since each name carries its kind. A new kind needs a name here, a maker
// entry below and a higher kActionTypeCount.
constexpr std::array<std::pair<const char*, EActionType>, 13> kActionNames = {{
    {"SPAWN", ACTION_SPAWN},
    {"BUFF", ACTION_BUFF},
    {"SHOOT", ACTION_SHOOT},
    {"STAT", ACTION_STAT},
    {"HURTSELF", ACTION_HURT_SELF},
    {"REGISTER", ACTION_REGISTER},
    {"BEHAVIOUR", ACTION_BEHAVIOUR},
    {"DRAIN_HEALTH", ACTION_DRAIN_HEALTH},
    {"TELEPORT", ACTION_TELEPORT},
    {"DAMAGE_HEAL_ENTITIES", ACTION_DAMAGE_HEAL_ENTITIES},
    {"IMPULSE_FORCE", ACTION_IMPULSE_FORCE},
    {"DECOY", ACTION_DECOY},
    {"SEND_EVENT", ACTION_SEND_EVENT},
}};

// A failed allocation gives null instead of throwing, and the callers skip that entry.
template <class Def> IActionDef* MakeDef(CArchetypeManager* manager)
{
    return new (std::nothrow) Def(manager);
}

template <class Action> IAction* MakeAction(const IActionDef* def, IActionHandler* handler)
{
    return new (std::nothrow) Action(def, handler);
}

// Pairing both classes in one entry is what lets an action cast its definition to its own kind's
// class without a check.
template <class Def, class Action> constexpr SActionKindMakers Kind()
{
    return {&MakeDef<Def>, &MakeAction<Action>};
}

// By kind number.
std::array<SActionKindMakers, kActionTypeCount> BuiltInKinds()
{
    std::array<SActionKindMakers, kActionTypeCount> makers{};
    makers[ACTION_SPAWN] = Kind<CActionDefSpawn, CActionSpawn>();
    makers[ACTION_SHOOT] = Kind<CActionDefShoot, CActionShoot>();
    makers[ACTION_BUFF] = Kind<CActionDefBuff, CActionBuff>();
    makers[ACTION_STAT] = Kind<CActionDefStat, CActionStat>();
    makers[ACTION_HURT_SELF] = Kind<CActionDefHurtSelf, CActionHurtSelf>();
    makers[ACTION_REGISTER] = Kind<CActionDefRegister, CActionRegister>();
    makers[ACTION_BEHAVIOUR] = Kind<CActionDefBehaviour, CActionBehaviour>();
    makers[ACTION_DRAIN_HEALTH] = Kind<CActionDefDrainHealth, CActionDrainHealth>();
    makers[ACTION_TELEPORT] = Kind<CActionDefTeleport, CActionTeleport>();
    makers[ACTION_DAMAGE_HEAL_ENTITIES] = Kind<CActionDefDamageHealEntities, CActionDamageHealEntities>();
    makers[ACTION_IMPULSE_FORCE] = Kind<CActionDefImpulseForce, CActionImpulseForce>();
    makers[ACTION_DECOY] = Kind<CActionDefDecoy, CActionDecoy>();
    makers[ACTION_SEND_EVENT] = Kind<CActionDefSendEvent, CActionSendEvent>();
    return makers;
}

// Built on first use, so it is ready even for a registration made during static initialisation.
std::array<SActionKindMakers, kActionTypeCount>& KindMakers()
{
    static std::array<SActionKindMakers, kActionTypeCount> makers = BuiltInKinds();
    return makers;
}

// Guards each index into the table: 0 and negative numbers are refused as well as those from
// kActionTypeCount up.
bool IsKnownKind(std::int32_t kind)
{
    return kind > ACTION_NONE && kind < kActionTypeCount;
}

} // namespace

EActionType ActionTypeFromName(const char* name)
{
    if (!name)
        return ACTION_NONE;
    for (const auto& [text, kind] : kActionNames) {
        if (std::strcmp(text, name) == 0)
            return kind;
    }
    return ACTION_NONE;
}

bool IActionDef::Load(const DefinitionBlock::CDefNodeRef& node)
{
    const char* text = node.GetString("TAG", "");
    tag = text ? text : "";
    return true;
}

// An entry with null makers switches a kind off, since creation then returns null.
SActionKindMakers RegisterActionKind(std::int32_t kind, SActionKindMakers makers)
{
    if (!IsKnownKind(kind))
        return {};
    return std::exchange(KindMakers()[static_cast<std::size_t>(kind)], makers);
}

IActionDef* CreateActionDef(std::int32_t kind, CArchetypeManager* manager)
{
    if (!IsKnownKind(kind))
        return nullptr;
    const ActionDefMaker maker = KindMakers()[static_cast<std::size_t>(kind)].def;
    return maker ? maker(manager) : nullptr;
}

std::uint32_t PickRandomActionCount(std::uint32_t n, CRandom& random)
{
    // An empty list gives 1 as well; the index picker cuts that down to nothing.
    if (n < 2)
        return 1;
    // The single-precision 0.9, as the item tooltips compare it.
    const double draw = RandomRange(random, 0.0f, 1.0f);
    // As a double, 0.9f lies slightly below 0.9, so a draw of 0.89999998 already counts as above.
    if (draw > static_cast<double>(0.9f))
        return random.RangeInt(2, std::min(n, 3u));
    return random.RangeInt(1, std::min(n, 2u));
}

// For n = 3, draws of 0 and then 1 turn 0 1 2 into 1 0 2 and then 1 2 0; a count of 2 appends 1
// and 2.
void PickRandomActionIndices(std::vector<std::uint32_t>& out, std::uint32_t n, std::uint32_t count, CRandom& random)
{
    std::vector<std::uint32_t> indices(n);
    std::iota(indices.begin(), indices.end(), 0u);
    for (std::uint32_t k = 1; k < n; ++k)
        std::swap(indices[k], indices[random.RangeInt(0, k) % (k + 1)]);
    out.insert(out.end(), indices.begin(), indices.begin() + std::min(n, count));
}

// The definition side.

IActionDefHandler::~IActionDefHandler()
{
    ReleaseResources();
}

bool IActionDefHandler::LoadActions(const DefinitionBlock::CDefNodeRef& block, CArchetypeManager* manager)
{
    random = block.GetBool("RANDOM", false);
    const std::uint32_t count = block.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef child = block.GetChildAt(i);
        // A child without TYPE is skipped like an unknown kind.
        const EActionType kind = ActionTypeFromName(child.GetString("TYPE", nullptr));
        if (kind == ACTION_NONE)
            continue;
        IActionDef* def = CreateActionDef(kind, manager);
        if (!def)
            continue;
        // A definition that fails to load is dropped before it has acquired anything, so plain
        // deletion is enough.
        if (def->Load(child))
            definitions.push_back(def);
        else
            delete def;
    }
    return true;
}

// Deleting does not release: ReleaseResources has to run first, because afterwards the list is
// empty and the release finds nothing to do.
void IActionDefHandler::ClearActions()
{
    for (IActionDef* def : definitions)
        delete def;
    definitions.clear();
}

bool IActionDefHandler::AcquireResources()
{
    // Every definition is asked, also after a refusal, because the release
    // asks every one: a definition released without having been acquired
    // would give back references other holders still count on.
    bool ok = true;
    // The call stands to the left of && so that an earlier refusal cannot short-circuit it away.
    for (IActionDef* def : definitions)
        ok = def->AcquireResources() && ok;
    return ok;
}

void IActionDefHandler::ReleaseResources()
{
    for (IActionDef* def : definitions)
        def->ReleaseResources();
}

void IActionDefHandler::CopyActionDefs(std::vector<IActionDef*>& out) const
{
    out.insert(out.end(), definitions.begin(), definitions.end());
}

// The runtime side.

void IActionHandler::SetDefHandler(const IActionDefHandler* handler)
{
    defHandler = handler;
}

IAction* IActionHandler::CreateAction(std::int32_t kind, const IActionDef* def)
{
    if (!IsKnownKind(kind))
        return nullptr;
    const ActionMaker maker = KindMakers()[static_cast<std::size_t>(kind)].action;
    return maker ? maker(def, this) : nullptr;
}

bool IActionHandler::CreateActions(const std::vector<IActionDef*>& defs, std::uint32_t seed)
{
    const auto n = static_cast<std::uint32_t>(defs.size());
    // Only the low half decides: a seed of 0x30000 has low bits 0 and makes the full list.
    const std::uint32_t low = seed & 0xFFFFu;
    std::vector<std::uint32_t> chosen;
    if (low != 0) {
        CRandom random;
        random.SetSeed(low);
        // The count is drawn before the shuffle from the same generator, so swapping the two would
        // change the subset a given seed yields.
        PickRandomActionIndices(chosen, n, PickRandomActionCount(n, random), random);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        // The chosen indices only serve as a membership test, so the actions keep the definitions'
        // order, not the shuffled one.
        if (low != 0 && std::find(chosen.begin(), chosen.end(), i) == chosen.end())
            continue;
        if (!defs[i])
            continue;
        IAction* action = CreateAction(defs[i]->GetType(), defs[i]);
        if (!action)
            continue;
        // Only actions whose Init succeeds enter the list, so it can end up shorter than the
        // chosen set.
        if (action->Init())
            actions.push_back(action);
        else
            delete action;
    }
    return true;
}

void IActionHandler::ClearActions()
{
    for (IAction* action : actions)
        delete action;
    actions.clear();
}

namespace {

// An empty tag matches every action, tagged or not.
bool HasTag(const IAction* action, const std::string& tag)
{
    return tag.empty() || action->GetDef()->GetTag() == tag;
}

} // namespace

void IActionHandler::SelectActionsByName(const std::string& tag, std::vector<IAction*>& out) const
{
    for (IAction* action : actions) {
        if (HasTag(action, tag))
            out.push_back(action);
    }
}

bool IActionHandler::HasActionsNamed(const std::string& tag) const
{
    return std::any_of(actions.begin(), actions.end(), [&](const IAction* action) { return HasTag(action, tag); });
}

IAction* IActionHandler::FindSelected(const std::string& tag, std::uint32_t index) const
{
    for (IAction* action : actions) {
        // The index counts down on matching actions only, because && skips the decrement for the
        // rest. With tags A, B, A, tag A and index 1 give the third action.
        if (HasTag(action, tag) && index-- == 0)
            return action;
    }
    return nullptr;
}

// The selection is walked in place rather than gathered: performing is done
// per event and per step by many owners.
void IActionHandler::PerformActions(const CHandle<CEntity>& performer, const CHandle<CEntity>& other,
                                    const float* angleOverride, const std::uint32_t* level, const std::string& tag)
{
    if (defHandler && defHandler->IsRandom()) {
        const auto count = static_cast<std::uint32_t>(
            std::count_if(actions.begin(), actions.end(), [&](const IAction* action) { return HasTag(action, tag); }));
        // Leaving here also keeps count - 1 from wrapping round to the largest unsigned value.
        if (count == 0)
            return;
        const std::uint32_t pick = GetGlobalRandom().RangeInt(0, count - 1);
        // The index lies below the count just taken with the same tag test, so the lookup cannot
        // return null.
        FindSelected(tag, pick)->Perform(performer, other, angleOverride, level);
        lastPick = pick;
        return;
    }
    for (IAction* action : actions) {
        if (HasTag(action, tag))
            action->Perform(performer, other, angleOverride, level);
    }
}

void IActionHandler::StopActions(const CHandle<CEntity>& performer, const CHandle<CEntity>& other,
                                 const std::string& tag)
{
    if (defHandler && defHandler->IsRandom()) {
        // The last pick is a position within a tag's selection, so it names the same action only
        // if the tag matches the one performed and the list is unchanged. A position past the end
        // stops nothing.
        if (IAction* picked = FindSelected(tag, lastPick))
            picked->Stop(performer, other);
        return;
    }
    for (IAction* action : actions) {
        if (HasTag(action, tag))
            action->Stop(performer, other);
    }
}

void IActionHandler::UpdateActions(const CHandle<CEntity>& performer, float dt)
{
    for (IAction* action : actions) {
        action->Update(dt);
        // IsFinished comes first so that it is still asked of each action after the flag is set.
        // An action is updated before it is asked, so an end reached in this step counts at once.
        finished = action->IsFinished(performer) || finished;
    }
}
