/*
 * Loads action trees from data files and runs one as the brain of an entity. The definition owns
 * the node definitions of a main tree and an optional alternative; the component builds live nodes
 * from them, starts the root whenever it is not running and updates it each step. The nodes call
 * back through the performer methods, which read conditions and variables and pass orders on to
 * the brain base, the physics, stats, animation and shoot components, or the world. Init must
 * succeed before Update has a tree to run, and Deinit stops the tree before freeing it.
 */
#include "game/actions/ComponentActionTree.h"

#include "core/math/MathUtils.h"
#include "game/actions/ActionTreeDef.h"
#include "game/actions/ActionTreeNode.h"
#include "game/actions/ActionTreeOperand.h"
#include "game/actions/SpecialBrainState.h"
#include "game/components/ComponentAnimation.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentShoot.h"
#include "game/world/EntityEvent.h"
#include "game/world/WorldEvent.h"
#include "game/world/Archetype.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"

#include <algorithm>

using namespace ComponentKeys;

namespace {

// An empty path names no file (on disk it would be the data folder itself).
std::uint64_t TimeOf(const std::string& file)
{
    return file.empty() ? 0 : GetFileModificationTime(file.c_str());
}

} // namespace

// The keys read with the alternative tree.
std::span<const SKey<CComponentActionTreeDef>> CComponentActionTreeDef::Keys()
{
    using T = CComponentActionTreeDef;
    static const SKey<T> keys[] = {
        Name("CHANGE_EVENT", &T::changeEvent, "NONE", &WorldEventIndex),
        Float("CHANGE_RADIUS", &T::changeRadius, -1.0f),
        String("ALT_ACTION_TREE", &T::altPath, ""),
    };
    return keys;
}

CComponentActionTreeDef::CComponentActionTreeDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

CComponentActionTreeDef::~CComponentActionTreeDef()
{
    // Qualified because virtual calls made in a destructor do not reach overrides of a derived
    // class.
    CComponentActionTreeDef::Clear();
}

bool CComponentActionTreeDef::LoadTree(const std::string& file, std::unique_ptr<CActionTreeNodeDef>& slot)
{
    DefinitionBlock::CDefNodeRef tree;
    // The slot is replaced only once the file has been read; a failed read leaves it as it was.
    if (!LoadDataDefFile(tree, file.c_str()))
        return false;
    slot.reset(CreateRootActionTreeNodeDef(tree, GetArchetypeManager()));
    return slot != nullptr;
}

bool CComponentActionTreeDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    // A definition without ACTION_TREE fails here even when the brain base loaded.
    bool ok = CComponentBrainDef::Load(params, archetypeName) && params.HasParam("ACTION_TREE");
    if (ok) {
        const char* file = params.GetString("ACTION_TREE", "");
        path = file ? file : "";
        // Taken before the file is read, so a write that lands between the two shows up later as a
        // change in HasChangedOnDisk.
        fileTime = TimeOf(path);
        ok = LoadTree(path, root);
    }
    // Only a text names the alternative tree.
    if (params.IsStringParam("ALT_ACTION_TREE") && ok) {
        // The path, event and radius are filled through the key table; the archetype names are a
        // child list and are read by hand below.
        ReadKeys(*this, params, Keys());
        altFileTime = TimeOf(altPath);
        const DefinitionBlock::CDefNodeRef names = params.GetChild("CHANGE_ARCHETYPES");
        for (std::uint32_t i = 0; i < names.GetChildCount(); ++i) {
            const char* name = names.GetChildAt(i).GetString("NAME", "");
            changeArchetypes.emplace_back(name ? name : "");
        }
        // An alternative tree that is named but cannot be built fails the whole definition, even
        // though the main tree loaded.
        ok = LoadTree(altPath, altRoot);
    }
    SetLoaded(ok);
    return ok;
}

void CComponentActionTreeDef::Clear()
{
    root.reset();
    altRoot.reset();
    path.clear();
    altPath.clear();
    fileTime = 0;
    altFileTime = 0;
    // The same values as the member initialisers, so a cleared definition starts its next load
    // from the state of a new one.
    changeEvent = 1;
    changeArchetypes.clear();
    changeRadius = -1.0f;
    CComponentBrainDef::Clear();
}

bool CComponentActionTreeDef::HasChangedOnDisk() const
{
    // A definition without an alternative tree compares 0 with 0 here, so the missing file does
    // not count as a change.
    return TimeOf(path) != fileTime || TimeOf(altPath) != altFileTime;
}

bool CComponentActionTreeDef::AcquireResources()
{
    bool ok = CComponentBrainDef::AcquireResources();
    for (CActionTreeNodeDef* tree : {root.get(), altRoot.get()}) {
        // The call stands before the && so that the second tree is still acquired after an earlier
        // failure; ReleaseResources likewise goes through both trees, whatever the result was.
        if (tree)
            ok = tree->AcquireResources() && ok;
    }
    return ok;
}

bool CComponentActionTreeDef::IsChangeArchetype(const std::string& name) const
{
    return changeArchetypes.empty() ||
           std::find(changeArchetypes.begin(), changeArchetypes.end(), name) != changeArchetypes.end();
}

void CComponentActionTreeDef::ReleaseResources()
{
    if (altRoot)
        altRoot->ReleaseResources();
    if (root)
        root->ReleaseResources();
    CComponentBrainDef::ReleaseResources();
}

// The context.

float CActionTreeContext::GetVariable(const std::string& operand, bool& found) const
{
    SOperandModifiers modifiers;
    // The map compares with std::less<>, so it can be searched with this view without building a
    // string.
    const std::string_view name = ParseOperandName(operand, modifiers);
    const auto at = floats.find(name);
    found = at != floats.end();
    return found ? ApplyOperandModifiers(modifiers, at->second) : 0.0f;
}

void CActionTreeContext::GetEntityVariable(CHandle<CEntity>& out, const std::string& name, bool& found) const
{
    const auto at = entities.find(name);
    found = at != entities.end();
    out = found ? at->second : CHandle<CEntity>();
}

void CActionTreeContext::Clear()
{
    floats.clear();
    entities.clear();
}

// The component.

CComponentActionTree::~CComponentActionTree()
{
    CComponentActionTree::Deinit();
}

const CComponentActionTreeDef* CComponentActionTree::TreeDef() const
{
    // Null when the definition is of another type, which the callers check.
    return dynamic_cast<const CComponentActionTreeDef*>(GetDef());
}

CComponentPhysic* CComponentActionTree::Physic() const
{
    CEntity* entity = IComponent::GetEntity();
    return entity ? dynamic_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC)) : nullptr;
}

bool CComponentActionTree::Init()
{
    if (!CComponentBrain::Init())
        return false;
    const CComponentActionTreeDef* def = TreeDef();
    // Only the main tree is required; a missing alternative is noticed when the switch is tried.
    if (!def || !def->GetRoot())
        return false;
    // A context that already exists is kept, so variables survive a repeated Init.
    if (!context)
        context = std::make_unique<CActionTreeContext>();
    // The component passes itself as the performer, so the nodes hold on to it and must not
    // outlive it.
    root.reset(CreateActionTreeNode(this, def->GetRoot(), nullptr));
    return root != nullptr;
}

void CComponentActionTree::StopRoot()
{
    if (root && root->IsRunning())
        root->Stop();
}

void CComponentActionTree::Deinit()
{
    // The order matters: the tree stops while the context and the brain base are still there,
    // because its nodes reach both through this component.
    StopRoot();
    root.reset();
    context.reset();
    // Lets the component switch again after a new Init, which builds the main tree.
    switched = false;
    CComponentBrain::Deinit();
}

void CComponentActionTree::Update(float dt)
{
    CEntity* entity = IComponent::GetEntity();
    // Outside the active zone the brain, the timers and the tree all stand still; a running tree
    // is not stopped and continues where it was.
    if (!entity || !entity->IsInActiveZone())
        return;
    CComponentBrain::Update(dt);
    if (!root)
        return;
    // Before the special state check, so the timers keep running while the tree is held.
    root->UpdateTimers(dt);
    const CSpecialBrainState* state = GetSpecialState();
    if (state && !state->IsIdle() && !state->IsCharging() && !state->IsCasting()) {
        // True only on the first held step. Gravity is put back then because an action may have
        // changed it through SetGravity; later held steps leave it alone.
        if (root->IsRunning()) {
            root->Stop();
            RestoreGravity();
        }
        return;
    }
    // The single place where the tree starts: after Init, after it has finished, after a hold, an
    // evade or a switch. The first update follows in the same step.
    if (!root->IsRunning())
        root->Start();
    root->Update(dt);
}

void CComponentActionTree::OnDestroyed(bool flag)
{
    CComponentBrain::OnDestroyed(flag);
    if (root)
        root->OnDestroyed();
}

void CComponentActionTree::OnEvadeChanged(bool evading)
{
    CComponentBrain::OnEvadeChanged(evading);
    // The end of an evade needs no handling, as Update starts a stopped root again.
    if (evading)
        StopRoot();
}

void CComponentActionTree::OnWorldEvent(const SWorldEvent& event)
{
    CComponentBrain::OnWorldEvent(event);
    const CComponentActionTreeDef* def = TreeDef();
    CEntity* self = IComponent::GetEntity();
    // The cheap checks come first, as world events of other types arrive here too. The switched
    // flag makes the change happen once until Deinit.
    if (!def || !self || !IsEnabled() || !self->IsActive() || switched || event.type != def->GetChangeEvent() ||
        !def->GetAltRoot())
        return;
    CEntityManager* manager = self->GetEntityManager();
    // The parameter is taken as a 16-bit entity id. Without the range check the cast below would
    // cut it to some other entity's id, for example 65537 to 1.
    if (!manager || event.param < 0 || event.param > 0xFFFF)
        return;
    const CEntity* other = manager->GetEntityById(static_cast<std::uint16_t>(event.param)).Get();
    if (!other || !def->IsChangeArchetype(other->GetName()))
        return;
    const float radius = def->GetChangeRadius();
    // A radius of -1 or less means no limit. Otherwise squares are compared to spare the root:
    // with radius 5, a distance of 4 passes (16 against 25) and 6 does not (36 against 25).
    if (CompareFloats(radius, -1.0f, GetEpsilon()) > 0 &&
        (other->GetPosition() - self->GetPosition()).LengthSquared() > radius * radius)
        return;
    // Built before the old tree is touched, so a failure leaves the current tree running and a
    // later event can try again.
    std::unique_ptr<CActionTreeNode> alternative(CreateActionTreeNode(this, def->GetAltRoot(), nullptr));
    if (!alternative)
        return;
    StopRoot();
    // The new root is not started here; the next Update does that. The variables stay, since the
    // context is not touched.
    root = std::move(alternative);
    switched = true;
}

// The performer.

CRandom& CComponentActionTree::GetRandom()
{
    CEntity* entity = IComponent::GetEntity();
    CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    CWorld* world = manager ? manager->GetWorld() : nullptr;
    // The component's own generator stands in without a world, so there is something to return a
    // reference to.
    return world ? world->GetRandom() : random;
}

float CComponentActionTree::GetOperandValue(const std::string& operand, bool& found)
{
    SOperandModifiers modifiers;
    const std::string name(ParseOperandName(operand, modifiers));
    found = false;
    // Conditions first: a variable cannot hide one.
    float value = EvaluateCondition(name, found);
    if (!found && context)
        value = context->GetVariable(name, found);
    return found ? ApplyOperandModifiers(modifiers, value) : 0.0f;
}

float CComponentActionTree::GetResolvedOperandValue(const SResolvedOperand& operand, bool& found)
{
    found = false;
    // The same precedence as in GetOperandValue, but the condition and the modifiers were worked
    // out beforehand and the text is not parsed for them again.
    float value = EvaluateCondition(operand.condition, found);
    if (!found && context)
        value = context->GetVariable(operand.name, found);
    return found ? ApplyOperandModifiers(operand.modifiers, value) : 0.0f;
}

void CComponentActionTree::GetEntityVariable(CHandle<CEntity>& out, const std::string& name, bool& found)
{
    found = false;
    // Reset first, so the caller gets an empty handle even when there is no context.
    out = CHandle<CEntity>();
    if (context)
        context->GetEntityVariable(out, name, found);
}

void CComponentActionTree::GetVelocity(CVector3& out)
{
    const CComponentPhysic* physic = Physic();
    out = physic ? physic->GetLinearVelocity() : CVector3();
}

CVector3 CComponentActionTree::GetPosition()
{
    const CEntity* entity = IComponent::GetEntity();
    return entity ? entity->GetPosition() : CVector3();
}

CVector3 CComponentActionTree::GetInitialPosition()
{
    const CEntity* entity = IComponent::GetEntity();
    return entity ? entity->GetHomePosition() : CVector3();
}

float CComponentActionTree::GetYaw()
{
    const CEntity* entity = IComponent::GetEntity();
    return entity ? entity->GetYaw() : 0.0f;
}

void CComponentActionTree::SetVariable(const std::string& name, float value)
{
    // A name that is a stat writes the stat's base value instead of a variable. Without a stats
    // component it falls through and is treated like any other name.
    const EStatType stat = StatTypeFromName(name.c_str());
    if (stat >= 0 && stat < STAT_COUNT) {
        if (CComponentStats* stats = CComponentStats::Of(IComponent::GetEntity())) {
            stats->SetStatBase(stat, value);
            return;
        }
    }
    bool known = false;
    // Evaluated only to learn whether the name is a condition; the value is dropped. Such a name
    // is not stored, because GetOperandValue asks the conditions first and would not reach the
    // variable.
    EvaluateCondition(name, known);
    if (known || !context)
        return;
    context->SetVariable(name, value);
}

void CComponentActionTree::SetEntityVariable(const std::string& name, const CHandle<CEntity>& handle)
{
    if (context)
        context->SetEntityVariable(name, handle);
}

void CComponentActionTree::SetPhysicParam(std::int32_t kind, float value)
{
    // The tree's kinds 1 to 4 are the physics component's changes 9 to 12.
    constexpr std::int32_t kFirst = PHYSIC_PARAM_RESTITUTION - 1;
    if (kind < 1 || kind > 4)
        return;
    // Kind 1 becomes PHYSIC_PARAM_RESTITUTION itself and kind 4 the value three above it.
    if (CComponentPhysic* physic = Physic())
        physic->SetPhysicParam(kFirst + kind, CVector3(), value, false);
}

bool CComponentActionTree::JumpToRandomPosition(bool turn, bool doubleReach)
{
    return CComponentBrain::JumpToRandomPosition(turn, doubleReach, nullptr);
}

void CComponentActionTree::JumpTo(const CVector3& position, bool turn, bool doubleReach)
{
    CComponentBrain::JumpTo(position, turn, doubleReach, nullptr);
}

bool CComponentActionTree::FindRandomNearbyPosition(CVector3& out)
{
    return CComponentBrain::FindRandomNearbyPosition(out);
}

bool CComponentActionTree::MoveTo(const CVector3& position, bool turn)
{
    return CComponentBrain::MoveTo(position, turn, 0.0f, false);
}

void CComponentActionTree::StopMoving()
{
    // The qualifier is needed: without it this override would call itself without end. The same
    // holds for Evade below.
    CComponentBrain::StopMoving();
}

void CComponentActionTree::Evade()
{
    CComponentBrain::Evade();
}

void CComponentActionTree::SetYaw(float yaw)
{
    if (CEntity* entity = IComponent::GetEntity())
        entity->SetYaw(yaw, false);
}

bool CComponentActionTree::PlayAnimation(const std::string& name, float& length)
{
    CEntity* entity = IComponent::GetEntity();
    auto* animation = entity ? dynamic_cast<CComponentAnimation*>(entity->GetComponent(COMPONENT_ANIMATION)) : nullptr;
    if (!animation || !animation->PlayAnimation(name))
        return false;
    // Written only when the animation was started; on failure the caller's length is left alone.
    length = animation->GetAnimationLength(name);
    return true;
}

bool CComponentActionTree::Flee(bool turn, CVector3& position, bool& movingToRetreatPoint, bool askForRetreatPoint)
{
    const CHandle<CEntity> target = CComponentBrain::GetTarget();
    // Without a target that still resolves there is nothing to flee from, and the output arguments
    // stay untouched.
    if (!target.Get())
        return false;
    return CComponentBrain::Flee(target, turn, position, movingToRetreatPoint, askForRetreatPoint);
}

bool CComponentActionTree::SetTargetByName(const std::string& keyword, float healthCeiling)
{
    CHandle<CEntity> found;
    FindTargetByName(found, keyword, healthCeiling);
    SetTarget(found);
    // Read back from the brain, so the result tells whether it holds a target now, not merely
    // whether the search found one.
    return CComponentBrain::GetTarget().Get() != nullptr;
}

bool CComponentActionTree::Spawn(const std::string& archetype, const CVector3& offset, const CVector3& direction,
                                 bool addDamage, float damageFactor, bool onlyInsideLevel)
{
    CEntity* self = IComponent::GetEntity();
    CEntityManager* manager = self ? self->GetEntityManager() : nullptr;
    if (!manager)
        return false;
    // The offset is added in world axes; the entity's yaw does not turn it.
    const CVector3 point = self->GetPosition() + offset;
    const CWorld* world = manager->GetWorld();
    // Checked at the spawn point, not at the spawner's position. Without a world the check is
    // skipped and the spawn goes ahead.
    if (onlyInsideLevel && world && world->IsCellBlocked(point))
        return false;
    CComponentParamsMap params;
    if (addDamage) {
        // The spawned entity's damage comes from the spawner's stat: 40 with a factor of 0.5
        // passes 20. Without a stats component no DAMAGE is passed.
        if (CComponentStats* stats = CComponentStats::Of(self))
            params.AddParams(COMPONENT_STATS).SetFloat("DAMAGE", stats->GetStat(STAT_DAMAGE) * damageFactor);
    }
    const CHandle<CEntity> spawned = manager->SpawnEntity(self->GetTeam(), archetype, point, direction,
                                                          self->GetHandle(), self->GetZoneId(), params, 0, false, 0, 0);
    return spawned.Get() != nullptr;
}

void CComponentActionTree::SetGravity(float factor)
{
    if (CComponentPhysic* physic = Physic())
        physic->SetPhysicParam(PHYSIC_PARAM_GRAVITY, CVector3(), factor, false);
}

void CComponentActionTree::RestoreGravity()
{
    CComponentPhysic* physic = Physic();
    const auto* def = physic ? dynamic_cast<const CComponentPhysicDef*>(physic->GetDef()) : nullptr;
    // The value comes from the physics definition, not from a saved one, so it undoes any number
    // of SetGravity calls.
    if (def)
        physic->SetPhysicParam(PHYSIC_PARAM_GRAVITY, CVector3(), def->GetGravityMod(), false);
}

void CComponentActionTree::SetVelocity(const CVector3& velocity)
{
    if (CEntity* entity = IComponent::GetEntity())
        entity->SetVelocity(velocity);
}

void CComponentActionTree::ShootAtTarget()
{
    CEntity* self = IComponent::GetEntity();
    if (!self)
        return;
    CVector3 d;
    const CEntity* target = CComponentBrain::GetTarget().Get();
    const CVector3 toTarget = target ? target->GetPosition() - self->GetPosition() : CVector3();
    // A target on the very same spot has no direction and would divide by zero, so it is treated
    // like no target: the shot goes along the entity's yaw.
    if (target && toTarget.LengthSquared() > 0.0f)
        d = toTarget * (1.0f / toTarget.Length());
    else
        d = RotatedAroundY(CVector3(0.0f, 0.0f, 1.0f), self->GetYaw());
    // The direction has length 1 here, so the product is a velocity. An offset of (3, 0, 4) gives
    // (0.6, 0, 0.8), and with speed 10 (6, 0, 8).
    if (CComponentStats* stats = CComponentStats::Of(self))
        d = d * stats->GetStat(STAT_PROJECTILE_SPEED);
    ShootAt(d, true, false);
}

void CComponentActionTree::ShootFromAbove(const CVector3& offset)
{
    CEntity* self = IComponent::GetEntity();
    auto* shoot = self ? dynamic_cast<CComponentShoot*>(self->GetComponent(COMPONENT_SHOOT)) : nullptr;
    if (!shoot)
        return;
    const CEntity* target = CComponentBrain::GetTarget().Get();
    // Without a target the shot comes down around the shooter itself. A target at (5, 0, 5) with
    // offset (1, 0, 0) gives the point (6, 0, 5) and the origin (6, 20, 5).
    const CVector3 point = (target ? target->GetPosition() : self->GetPosition()) + offset;
    const CVector3 origin = point + CVector3(0.0f, 20.0f, 0.0f);
    shoot->Shoot(CVector3(), true, false, self->GetHandle(), &origin, &point, 0.0f);
}

void CComponentActionTree::SendSelfEvent(const std::string& name, float value)
{
    if (CEntity* self = IComponent::GetEntity())
        self->SendEntityEvent(SEntityEvent(EntityEventFromName(name.c_str()), RoundToInt(value)));
}

void CComponentActionTree::SendChildEvent(const std::string& name, float value)
{
    CEntity* self = IComponent::GetEntity();
    if (!self)
        return;
    const SEntityEvent event(EntityEventFromName(name.c_str()), RoundToInt(value));
    // Copied: a child's reaction may change the list.
    const std::vector<CHandle<CEntity>> spawned = self->GetDescendants();
    for (const CHandle<CEntity>& handle : spawned) {
        CEntity* child = handle.Get();
        // The list holds descendants of every depth, so the parent is compared to reach direct
        // children only. A handle may also have gone empty through an earlier child's reaction.
        if (child && child->GetParentHandle().Get() == self)
            child->SendEntityEvent(event);
    }
}

void CComponentActionTree::SendWorldEvent(const std::string& name, float value)
{
    CEntity* self = IComponent::GetEntity();
    CEntityManager* manager = self ? self->GetEntityManager() : nullptr;
    // OnWorldEvent above reads such a parameter as an entity id, so an event meant to switch trees
    // has to carry one as its value.
    if (CWorld* world = manager ? manager->GetWorld() : nullptr)
        world->BroadcastWorldEvent(
            SWorldEvent(WorldEventFromName(name.c_str()), static_cast<std::int32_t>(RoundToUnsigned(value))));
}

void CComponentActionTree::EnableComponent(EComponentType type, bool enable)
{
    CEntity* self = IComponent::GetEntity();
    // An entity without a component of this type is left as it is.
    if (IComponent* component = self ? self->GetComponent(type) : nullptr)
        component->SetEnabled(enable);
}

void CComponentActionTree::SoftEnable(bool enable)
{
    if (CEntity* self = IComponent::GetEntity())
        self->SetPhysicsDisabled(!enable);
}
