/*
 * Chooses an entity's targets, answers the named conditions asked about it and turns animation
 * events into attacks, shots, pushes, buffs and spawns. The definition holds the archetypes its
 * animations can create; the component listens to world and animation events from PostInit until
 * Deinit. Two handles share the choice of target: foe wins while it is valid, otherwise target is
 * used, and a change of team clears both. Movement, melee and shooting go through sibling
 * components looked up at each call, and an entity without one skips that action. The candidates
 * list is scratch space shared by the position searches.
 */
#include "game/components/ComponentBrain.h"

#include "anim/AnimGraph.h"
#include "anim/AnimGraphManager.h"
#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/MathUtils.h"
#include "game/actions/SpecialBrainState.h"
#include "game/components/ComponentAnimation.h"
#include "game/components/ComponentStats.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentAttack.h"
#include "game/components/combat/ComponentNavigation.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentShoot.h"
#include "game/dungeon/DungeonPathFinding.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/rules/ComponentBuffs.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeSet.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/rules/RuleNames.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"
#include "game/world/MetaManager.h"
#include "game/world/PersistentEvent.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicContact.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <cmath>
#include <iterator>
#include <new>
#include <unordered_map>

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainDef>> CComponentBrainDef::Keys()
{
    using T = CComponentBrainDef;
    // Static because the returned span points into it. The three Axis rows address elements 0, 1
    // and 2 of one vector, so their indexes must stay distinct.
    static const SKey<T> keys[] = {
        Axis("CREATE_ENTITY_OFFSET_X", &T::createEntityOffset, 0, 0.0f),
        Axis("CREATE_ENTITY_OFFSET_Y", &T::createEntityOffset, 1, 0.0f),
        Axis("CREATE_ENTITY_OFFSET_Z", &T::createEntityOffset, 2, 0.0f),
        Bool("MAIN_TEAM_WISE", &T::mainTeamWise, true),
        Bool("IGNORE_FEAR", &T::ignoreFear, false),
        Bool("STOP_CHARGE_ON_COLLISION", &T::stopChargeOnCollision, false),
    };
    return keys;
}

bool CComponentBrainDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    // The keys are read even when the base load failed. The result is the base's alone.
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

void CComponentBrainDef::Clear()
{
    // The count drops to 0 without a release, so archetypes still held must be given back through
    // ReleaseResources before this runs; afterwards it would find nothing to release.
    animationArchetypes.clear();
    acquiredArchetypes = 0;
    animationEventFlags = {};
    IComponentDef::Clear();
}

bool CComponentBrainDef::AcquireResources()
{
    // Starting from zero keeps one rule: the first acquiredArchetypes names of the list are held,
    // the rest are not. ReleaseResources depends on it.
    animationArchetypes.clear();
    acquiredArchetypes = 0;
    CArchetypeManager* manager = GetArchetypeManager();
    const CArchetype* archetype = manager ? manager->FindArchetype(GetArchetypeName()) : nullptr;
    const auto* animation = archetype ? dynamic_cast<const CComponentAnimationDef*>(
                                            archetype->GetComponentDef(COMPONENT_ANIMATION))
                                      : nullptr;
    // Without an animation definition there are no events that could create an entity, which
    // counts as success. Passing this test also proves manager non-null for the loop below.
    if (animation == nullptr)
        return true;
    animation->CollectAnimEventParams(Anim::ANIM_EVENT_CREATE_ENTITY, animationArchetypes);
    for (const std::string& name : animationArchetypes) {
        if (!manager->AcquireArchetypeByName(name))
            return false;
        // Raised only after a success. If the third of five names fails, the count stays at 2 and
        // ReleaseResources gives back the first two.
        ++acquiredArchetypes;
    }
    return true;
}

void CComponentBrainDef::ReleaseResources()
{
    // Only what was acquired: a failed acquire stopped part way.
    if (CArchetypeManager* manager = GetArchetypeManager()) {
        // Runs from the last acquired to the first. The index is unsigned, so it is tested against
        // 0 before 1 is taken from it.
        for (std::size_t index = acquiredArchetypes; index > 0; --index)
            manager->ReleaseArchetypeByName(animationArchetypes[index - 1]);
    }
    acquiredArchetypes = 0;
    IComponentDef::ReleaseResources();
}

bool CComponentBrainDef::AcquireArchetypes(std::initializer_list<const char*> names) const
{
    CArchetypeManager* manager = GetArchetypeManager();
    bool ok = true;
    for (const char* name : names) {
        // Null and empty names are skipped here and in ReleaseArchetypes alike, so a definition
        // can pass the same list to both, unset names included.
        if (!name || !*name)
            continue;
        // The acquire stands to the left of ok, so an earlier failure does not stop the remaining
        // names from being acquired.
        ok = (manager && manager->AcquireArchetypeByName(name)) && ok;
    }
    return ok;
}

void CComponentBrainDef::ReleaseArchetypes(std::initializer_list<const char*> names) const
{
    CArchetypeManager* manager = GetArchetypeManager();
    if (!manager)
        return;
    // Released in the reverse of the order in which AcquireArchetypes took them.
    for (auto it = std::rbegin(names); it != std::rend(names); ++it) {
        if (*it && **it)
            manager->ReleaseArchetypeByName(*it);
    }
}

namespace {

constexpr std::int32_t kUseMessage = 8;
constexpr std::int32_t kReleaseUseMessage = 9;
constexpr float kLargestFloat = FLT_MAX;
// One thirtieth. The ELAPSED condition answers with this constant, not with the dt given to
// Update.
constexpr float kWorldStep = 0.033333335f;

CComponentUsableCompound* UsableCompoundOf(CEntity* entity)
{
    // The compound files under USABLE, its base type.
    return entity ? dynamic_cast<CComponentUsableCompound*>(
                        entity->FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND))
                  : nullptr;
}

// Gives null for a null entity, a missing component or one of another class, so it can be called
// straight on the result of a handle's Get.
CComponentTakeDamage* TakeDamageOf(CEntity* entity)
{
    return entity ? dynamic_cast<CComponentTakeDamage*>(entity->GetComponent(COMPONENT_TAKE_DAMAGE)) : nullptr;
}

CComponentPhysic* PhysicOf(CEntity* entity)
{
    return entity ? dynamic_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC)) : nullptr;
}

float Distance(const CEntity& a, const CEntity& b) { return (a.GetPosition() - b.GetPosition()).Length(); }

// Health against HEALTH in percent; known only with both components. A HEALTH
// of 0 or below gives 0 rather than a division by it.
bool HealthPercent(CEntity* entity, float& percent)
{
    CComponentStats* stats = CComponentStats::Of(entity);
    CComponentTakeDamage* damage = TakeDamageOf(entity);
    if (stats == nullptr || damage == nullptr)
        return false;
    const float maximum = stats->GetStat(STAT_HEALTH);
    // A health of 30 against a HEALTH of 120 gives 25. The result is not clamped, so health above
    // the stat reads as more than 100.
    percent = maximum > 0.0f ? static_cast<float>(damage->GetHealth()) * 100.0f / maximum : 0.0f;
    return true;
}

} // namespace

// Null when the definition is of another class; callers test it and fall back to a default.
const CComponentBrainDef* CComponentBrain::BrainDef() const { return dynamic_cast<const CComponentBrainDef*>(GetDef()); }

CWorld* CComponentBrain::World() const
{
    CEntity* entity = GetEntity();
    CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
    return entities ? entities->GetWorld() : nullptr;
}

bool CComponentBrain::Init()
{
    bool ok = IComponent::Init();
    if (ok) {
        // The nothrow form turns a failed allocation into a null, so Init returns false instead of
        // throwing. A state whose Start fails stays allocated until Deinit deletes it.
        specialState = new (std::nothrow) CSpecialBrainState(this);
        ok = specialState != nullptr && specialState->Start();
    }
    SetInitialised(ok);
    return ok;
}

bool CComponentBrain::PostInit()
{
    const bool ok = IComponent::PostInit();
    // Done whatever the base returned. The flag keeps a second PostInit from registering twice and
    // tells Deinit whether there is anything to undo.
    if (CWorld* world = World(); world != nullptr && !worldListener) {
        world->AddWorldEventListener(this);
        worldListener = true;
    }
    if (ok && !animationListener) {
        CEntity* entity = GetEntity();
        auto* animation =
            entity ? dynamic_cast<CComponentAnimation*>(entity->GetComponent(COMPONENT_ANIMATION)) : nullptr;
        // The flag is set only when a component was there to listen to. Events of the logic
        // channel then arrive in OnAnimEvent.
        if (animation != nullptr) {
            animation->AddListener(this, Anim::ANIM_CHANNEL_LOGIC);
            animationListener = true;
        }
    }
    return ok;
}

void CComponentBrain::Deinit()
{
    // The sibling is looked up again instead of being remembered, so one that has already gone is
    // passed over and the flag is still cleared.
    if (animationListener) {
        CEntity* entity = GetEntity();
        auto* animation =
            entity ? dynamic_cast<CComponentAnimation*>(entity->GetComponent(COMPONENT_ANIMATION)) : nullptr;
        if (animation != nullptr)
            animation->RemoveListener(this);
        animationListener = false;
    }
    delete specialState;
    // Must become null at once: the brain is still a world listener here, and OnWorldEvent tests
    // this pointer before using it.
    specialState = nullptr;
    // Without this the usable would keep its user-in-range mark after the brain is gone.
    ReleaseUsableInRange();
    if (worldListener) {
        if (CWorld* world = World())
            world->RemoveWorldEventListener(this);
        worldListener = false;
    }
    candidates.clear();
    IComponent::Deinit();
}

void CComponentBrain::Update(float dt)
{
    IComponent::Update(dt);
    if (specialState)
        specialState->Update(dt);
    CEntity* usable = usableInRange.Get();
    CEntity* self = GetEntity();
    if (usable == nullptr || self == nullptr)
        return;
    CComponentUsableCompound* compound = UsableCompoundOf(usable);
    // The usable is kept only while it is near, still has its compound component and is ready.
    // Failing one of the three gives it up.
    if (Distance(*usable, *self) <= kUsableRange && compound != nullptr && compound->IsReady())
        return;
    // The order matters: StopUsing finds the usable through the handle that ReleaseUsableInRange
    // empties.
    StopUsing();
    ReleaseUsableInRange();
}

void CComponentBrain::DebugDraw(IDbgDraw& drawer)
{
    CEntity* self = GetEntity();
    // Reads target directly, so a foe set through SetFoe is not the one drawn.
    CEntity* other = target.Get();
    CWorld* world = World();
    CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
    if (self == nullptr || other == nullptr || physics == nullptr)
        return;
    CVector3 hit;
    // The ray uses the same mask as CAN_MOVE_STRAIGHT_TO_TARGET, so a sphere marks the spot where
    // static geometry blocks the straight way.
    if (physics->RayCastClosest(kStaticRayMask, 0, 0, true, self->GetPosition(), other->GetPosition(), nullptr, &hit))
        drawer.DrawWireSphere(hit, 3.0f * 0.5f, CColor(1.0f, 1.0f, 0.0f, 1.0f));
}

void CComponentBrain::OnTeamChanged(std::uint8_t oldTeam, std::uint8_t newTeam)
{
    IComponent::OnTeamChanged(oldTeam, newTeam);
    // Both were chosen against the old team and might now be team mates. The next GetTarget that
    // may acquire searches again with the new team.
    target = CHandle<CEntity>();
    foe = CHandle<CEntity>();
}

void CComponentBrain::OnCollision(const SPhysicContactEx& contact)
{
    IComponent::OnCollision(contact);
    CEntity* self = GetEntity();
    if (self == nullptr)
        return;
    CEntity* other = contact.otherEntity.Get();
    // A dodge goes through the charging state too, so the charge must also be one that deals
    // damage. Only a player's charge hurts characters, while the stop at static geometry below
    // applies to any entity.
    if (specialState && specialState->IsCharging() && specialState->GetChargeDamages()) {
        if (other != nullptr && IsCharacterCollisionGroup(contact.otherGroup) && self->IsPlayer()) {
            CComponentTakeDamage* damage = TakeDamageOf(other);
            CComponentStats* stats = CComponentStats::Of(self);
            if (damage != nullptr && stats != nullptr) {
                // Three times DAMAGE, rounded to the nearest whole number: a DAMAGE of 2.5 gives
                // 7.5, which becomes 8.
                const float amount = std::floor(3.0f * stats->GetStat(STAT_DAMAGE) + 0.5f);
                // Converting a float outside the range of the integer type is undefined, so both
                // ends are settled first. The negated test also sends NaN to 0.
                const std::uint32_t whole =
                    !(amount > 0.0f) ? 0u
                    : amount >= 4294967295.0f ? 0xFFFFFFFFu
                                              : static_cast<std::uint32_t>(amount);
                SDamageOptions options;
                options.applyImpulseAlways = true;
                damage->ApplyDamage(self->GetHandle(), self->GetPosition(), whole, 300.0f, options, 0);
            }
        }
        const CComponentBrainDef* def = BrainDef();
        const bool statics = contact.otherGroup == COLLISION_GROUP_STATIC_WALL ||
                             contact.otherGroup == COLLISION_GROUP_STATIC_HOLE ||
                             contact.otherGroup == COLLISION_GROUP_STATIC;
        if (def && def->StopsChargeOnCollision() && statics && specialState) {
            const CComponentPhysic* physic = PhysicOf(self);
            const CVector3 velocity = physic ? physic->GetLinearVelocity() : CVector3();
            // A positive product means the contact lies ahead. Moving at (0, 0, 10), a contact 1
            // in front gives 10 and ends the charge; one exactly at the side gives 0 and the
            // entity slides on.
            if ((contact.point - self->GetPosition()).Dot(velocity) > 0.0f)
                specialState->SetState(SPECIAL_STATE_IDLE, true);
        }
    }
    // Only a player's avatar uses what it touches.
    other = contact.otherEntity.Get();
    // The handle was resolved again just above, so a pointer taken before ApplyDamage is not
    // carried past it. A null is accepted here.
    CComponentUsableCompound* compound = UsableCompoundOf(other);
    if (compound == nullptr || !self->IsPlayer())
        return;
    if (!compound->IsReady() || compound->IsLocked() || compound->IsInUse(false))
        return;
    const auto* compoundDef = dynamic_cast<const CComponentUsableCompoundDef*>(compound->GetDef());
    const std::int32_t teamTest = compoundDef ? compoundDef->GetTeamTest() : 0;
    if (!TestTeamRelation(self->GetTeam(), other->GetTeam(), teamTest))
        return;
    // An automatic usable is triggered on touch and never stored in usableInRange, so one
    // remembered earlier stays as it was.
    if (compound->IsAutoUse()) {
        compound->Use(self->GetHandle());
        return;
    }
    // Clears the mark on the previous usable before the handle is overwritten. Touching the same
    // one again clears its mark and sets it anew.
    ReleaseUsableInRange();
    usableInRange = other->GetHandle();
    compound->SetUserInRange(true);
}

void CComponentBrain::WriteSnapshot(SNetEntityState& state)
{
    // Combined with OR so that flags already written by others survive.
    if (specialState)
        state.*SnapshotLayout::kFlags2 |= SpecialStateSyncFlags(specialState->GetState());
}

void CComponentBrain::HandleEntityEvent(const SEntityEvent& event)
{
    if (specialState == nullptr)
        return;
    // A change is applied at once, except that IGNORE_FEAR refuses FEARED. A revert works only
    // while the named state is still the current one: a late revert of USING leaves an entity that
    // has since become FEARED as it is.
    if (event.type == ENTITY_EVENT_CHANGE_SPECIAL_STATE) {
        const ESpecialBrainState state = SpecialBrainStateFromName(event.name.c_str());
        const CComponentBrainDef* def = BrainDef();
        if (state == SPECIAL_STATE_FEARED && def && def->IgnoresFear())
            return;
        specialState->SetState(state, false);
    } else if (event.type == ENTITY_EVENT_REVERT_SPECIAL_STATE) {
        // A name outside the table reads as IDLE, which reverts nothing new.
        if (SpecialBrainStateFromName(event.name.c_str()) == specialState->GetState())
            specialState->SetState(SPECIAL_STATE_IDLE, true);
    }
}

void CComponentBrain::HandleMessage(std::int32_t kind, std::uint8_t playerIndex, CBitReader&)
{
    CEntity* self = GetEntity();
    // Only the player who owns this avatar can make it use something; messages with another
    // player's index are dropped.
    if (self == nullptr || !self->IsPlayer() || playerIndex != self->GetOwnerPlayerIndex())
        return;
    if (kind != kUseMessage && kind != kReleaseUseMessage)
        return;
    CComponentUsableCompound* compound = UsableCompoundOf(usableInRange.Get());
    if (compound == nullptr)
        return;
    if (kind == kUseMessage) {
        if (compound->IsInUse(false))
            return;
        compound->Use(self->GetHandle());
        // StopUsing sends the matching revert event. The name must be the same in both places, or
        // HandleEntityEvent would not undo the state.
        self->SendEntityEvent(SEntityEvent::FromTypeAndName(ENTITY_EVENT_CHANGE_SPECIAL_STATE, "USING"));
    } else if (!compound->IsInUse(true)) {
        StopUsing();
    }
}

void CComponentBrain::OnAnimEvent(const Anim::SAnimEvent& event)
{
    // The parameter is a fixed-size buffer that may be filled to its last byte, so the length is
    // bounded by the buffer instead of relying on a terminator.
    const std::string name(event.params, strnlen(event.params, sizeof event.params));
    switch (event.type) {
    case Anim::ANIM_EVENT_ATTACK: {
        CHandle<CEntity> current;
        // With false no search is made: an attack frame that finds neither a foe nor a target
        // starts nothing.
        GetTarget(current, false);
        auto* attack = static_cast<CComponentAttack*>(GetEntity()->GetComponent(COMPONENT_ATTACK));
        if (current.IsValid() && attack != nullptr)
            attack->StartAttackFromAnimation(true);
        break;
    }
    // The test compares the first six letters, case included, so numbered attack states match as
    // well. The end of any other animation is ignored.
    case Anim::ANIM_EVENT_END_ANIM:
        // The states ATTACK_START, ATTACK_START2 and ATTACK_START3 play.
        if (std::strncmp(event.state, "Attack", 6) == 0)
            if (auto* attack = static_cast<CComponentAttack*>(GetEntity()->GetComponent(COMPONENT_ATTACK)))
                attack->OnAttackAnimationEnded();
        break;
    case Anim::ANIM_EVENT_SHOOT:
        ShootStraight();
        break;
    case Anim::ANIM_EVENT_PREDICTED_SHOOT:
        ShootPredicted();
        break;
    case Anim::ANIM_EVENT_SHOOT_CANNON:
        ShootForward();
        break;
    case Anim::ANIM_EVENT_PARABOLIC_SHOOT:
        ShootParabolic(false);
        break;
    case Anim::ANIM_EVENT_PARABOLIC_SHOOT_CANNON:
        ShootParabolic(true);
        break;
    case Anim::ANIM_EVENT_PUSH:
        PushTarget();
        break;
    case Anim::ANIM_EVENT_BUFF_DAMAGE:
        BuffTarget("DAMAGE_UP");
        break;
    case Anim::ANIM_EVENT_BUFF_SPEED:
        BuffTarget("SPEED_UP");
        break;
    case Anim::ANIM_EVENT_BUFF_THORNS:
        BuffTarget("THORNS");
        break;
    case Anim::ANIM_EVENT_SPECIAL_PROJ_RAIN:
        RainProjectileOnTarget();
        break;
    case Anim::ANIM_EVENT_SPECIAL_KAMIKAZE:
        Kamikaze();
        break;
    case Anim::ANIM_EVENT_SPECIAL_STATE:
        if (specialState)
            specialState->SetState(SpecialBrainStateFromName(name.c_str()), false);
        break;
    // The name is an archetype. AcquireResources collected the names from this same kind of event,
    // so they are held before the animation plays.
    case Anim::ANIM_EVENT_CREATE_ENTITY:
        CreateEntityFromEvent(name, false);
        break;
    // Here the name selects an archetype set of the current dungeon, and the archetype is drawn
    // from it at random.
    case Anim::ANIM_EVENT_CREATE_ENTITY_FROM_ARCHETYPE_SET:
        CreateEntityFromEvent(name, true);
        break;
    default:
        break;
    }
}

void CComponentBrain::OnWorldEvent(const SWorldEvent& event)
{
    // A charge, cast or use begun in the previous dungeon must not carry on into the next.
    if (event.type == WORLD_EVENT_DUNGEON_CHANGED && specialState)
        specialState->SetState(SPECIAL_STATE_IDLE, true);
}

// Returns a reference to a member, so it must not outlive the brain, and what it shows changes
// when that handle is assigned. No search is made.
const CHandle<CEntity>& CComponentBrain::GetTarget() const { return foe.IsValid() ? foe : target; }

void CComponentBrain::GetTarget(CHandle<CEntity>& out, bool acquire)
{
    if (foe.IsValid()) {
        out = foe;
        return;
    }
    // Searches only while target is empty, so a target already held is not exchanged for one that
    // has come nearer. A valid foe has returned before this.
    if (acquire && !target.GetData())
        FindNearestFoe();
    out = target;
}

void CComponentBrain::SetFoe(const CHandle<CEntity>& handle)
{
    // A valid foe cannot be replaced, only cleared. While one is set, a second handle is ignored;
    // after a call with an empty handle the next one is accepted.
    if (!foe.IsValid() || !handle.GetData())
        foe = handle;
}

CHandle<CEntity> CComponentBrain::FindNearest(bool foes, const CHandle<CEntity>& excluded, float healthCeiling,
                                              float* distance) const
{
    CEntity* self = GetEntity();
    const CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    if (entities == nullptr) {
        // The largest float makes a missing result read as very far away, so a test for being near
        // fails.
        if (distance)
            *distance = kLargestFloat;
        return {};
    }
    const CComponentBrainDef* def = BrainDef();
    const bool mainTeamWise = def ? def->IsMainTeamWise() : true;
    // The same search serves both sides; only the team mask differs. Without a definition the
    // main-team rule counts as on.
    const std::uint32_t mask =
        foes ? GetOpposingTeamMask(self->GetTeam(), mainTeamWise) : GetTeamMask(self->GetTeam(), mainTeamWise);
    return entities->FindNearestEntity(self->GetPosition(), kCharacterGroupMask, mask, distance, excluded,
                                       healthCeiling);
}

bool CComponentBrain::FindNearestFoe()
{
    CEntity* self = GetEntity();
    const CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    if (entities == nullptr) {
        target = CHandle<CEntity>();
        return false;
    }
    // Target is overwritten with whatever is found, an empty handle included, so a failed search
    // also forgets the old target. The mask is taken with false here, whatever MAIN_TEAM_WISE
    // says.
    target = entities->FindNearestEntity(self->GetPosition(), kCharacterGroupMask,
                                         GetOpposingTeamMask(self->GetTeam(), false), nullptr, CHandle<CEntity>(),
                                         100.0f);
    return target.GetData() != nullptr;
}

void CComponentBrain::ReleaseUsableInRange()
{
    if (CComponentUsableCompound* compound = UsableCompoundOf(usableInRange.Get()))
        compound->SetUserInRange(false);
    usableInRange = CHandle<CEntity>();
}

void CComponentBrain::StopUsing()
{
    CEntity* usable = usableInRange.Get();
    if (usable == nullptr)
        return;
    CEntity* self = GetEntity();
    if (CComponentUsableCompound* compound = UsableCompoundOf(usable); compound != nullptr && self != nullptr)
        compound->ReleaseUser(self->GetHandle());
    // Sent even when the usable has lost its compound component, so the brain does not stay in
    // USING. The handle is kept: a player still in range can use the same thing again.
    if (self != nullptr)
        self->SendEntityEvent(SEntityEvent::FromTypeAndName(ENTITY_EVENT_REVERT_SPECIAL_STATE, "USING"));
}

// Charging, dodging, casting, using and fear all count. Without a state object, before Init or
// after Deinit, the answer is false.
bool CComponentBrain::IsInSpecialState() const { return specialState != nullptr && !specialState->IsIdle(); }

bool CComponentBrain::IsAtSight(const CHandle<CEntity>& handle)
{
    CEntity* other = handle.Get();
    CEntity* self = GetEntity();
    CComponentStats* stats = CComponentStats::Of(self);
    if (other == nullptr || stats == nullptr)
        return false;
    const CVector3 offset = other->GetPosition() - self->GetPosition();
    if (stats->GetStat(STAT_SIGHT_RADIUS) < offset.Length())
        return false;
    const float fov = stats->GetStat(STAT_SIGHT_FOV);
    // A field of view of about zero or less means no cone at all: the entity sees all round,
    // limited only by the radius and the ray.
    if (fov > GetEpsilon()) {
        const float groundX = offset.x;
        const float groundZ = offset.z;
        const float ground = std::sqrt(groundX * groundX + groundZ * groundZ);
        // A target straight above or below has no direction on the ground, so the cone cannot
        // reject it and the division by ground is avoided.
        if (ground > GetEpsilon()) {
            const float yaw = self->GetYaw();
            // The cosine of the angle between the facing and the target on the ground. With a
            // field of view of 90 degrees the limit is cos 45, about 0.71: a target 30 degrees off
            // gives 0.87 and is seen, one 60 degrees off gives 0.5 and is not.
            const float dot = (groundX * std::sin(yaw) + groundZ * std::cos(yaw)) / ground;
            if (dot < std::cos(fov * 0.5f))
                return false;
        }
    }
    CWorld* world = World();
    CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
    // Without a physics world nothing can block the view, so radius and cone decide alone.
    if (physics == nullptr)
        return true;
    return !physics->RayCastClosest(kSightRayMask, 0, 0, true, self->GetPosition(), other->GetPosition(), nullptr,
                                    nullptr);
}

void CComponentBrain::FindTargetByName(CHandle<CEntity>& out, const std::string& keyword, float healthCeiling)
{
    CEntity* self = GetEntity();
    // Cleared first, so an unknown keyword or a missing entity leaves the caller with an empty
    // handle and not with its old one.
    out = CHandle<CEntity>();
    if (self == nullptr)
        return;
    // FOE and FRIEND start a fresh search and ignore the foe and target handles. FRIEND excludes
    // the entity itself, which would otherwise be its own nearest team mate at distance 0.
    if (keyword == "SELF")
        out = self->GetHandle();
    else if (keyword == "FOE")
        out = FindNearest(true, CHandle<CEntity>(), healthCeiling, nullptr);
    else if (keyword == "FRIEND")
        out = FindNearest(false, self->GetHandle(), healthCeiling, nullptr);
    else if (keyword == "HITTER")
        out = self->FindNearestHitter();
    else if (keyword == "OWNER")
        out = self->GetParentHandle();
}

namespace {

// The brain's own questions, in the order they are asked.
enum EBrainCondition : std::int32_t {
    CONDITION_HEALTH_PERCENT,
    CONDITION_TARGET_HEALTH_PERCENT,
    CONDITION_DIST_TO_FOE,
    CONDITION_DIST_TO_OWNER,
    CONDITION_DIST_TO_FRIEND,
    CONDITION_DIST_TO_TARGET,
    CONDITION_IN_SHOT_LINE,
    CONDITION_BEING_HIT,
    CONDITION_FOE_AT_SIGHT,
    CONDITION_TARGET_AT_SIGHT,
    CONDITION_HAS_TARGET,
    CONDITION_HAS_OWNER,
    CONDITION_SPAWNED_ENTITIES,
    CONDITION_SPAWNED_ENEMIES,
    CONDITION_ORBIT_ENTITIES,
    CONDITION_NON_ORBIT_ENTITIES,
    CONDITION_ELAPSED,
    CONDITION_GRAVITY_MOD,
    CONDITION_CAN_MOVE_STRAIGHT_TO_TARGET,
    CONDITION_COUNT,
};

// Entry i names question i, so both lists must change together. A question added without a name
// would leave a null here, and ResolveCondition builds a string from each entry.
const char* const kConditionNames[CONDITION_COUNT] = {
    "HEALTH_PERCENT",
    "TARGET_HEALTH_PERCENT",
    "DIST_TO_FOE",
    "DIST_TO_OWNER",
    "DIST_TO_FRIEND",
    "DIST_TO_TARGET",
    "IN_SHOT_LINE",
    "BEING_HIT",
    "FOE_AT_SIGHT",
    "TARGET_AT_SIGHT",
    "HAS_TARGET",
    "HAS_OWNER",
    "SPAWNED_ENTITIES",
    "SPAWNED_ENEMIES",
    "ORBIT_ENTITIES",
    "NON_ORBIT_ENTITIES",
    "ELAPSED",
    "GRAVITY_MOD",
    "CAN_MOVE_STRAIGHT_TO_TARGET",
};

} // namespace

CComponentBrain::SCondition CComponentBrain::ResolveCondition(const std::string& name)
{
    // Built once and never changed after: both sides' threads may read it.
    static const std::unordered_map<std::string, SCondition> names = [] {
        std::unordered_map<std::string, SCondition> table;
        for (std::int32_t i = 0; i < CONDITION_COUNT; ++i)
            table[kConditionNames[i]].question = i;
        for (std::int32_t i = 0; i < STAT_COUNT; ++i) {
            // A name may stand for a question and a stat at once; the entry then keeps both. When
            // two stats share a name, the first one stays.
            SCondition& entry = table[StatTypeName(i)];
            if (entry.stat < 0)
                entry.stat = i;
        }
        table.erase("");
        return table;
    }();
    const auto found = names.find(name);
    SCondition condition = found != names.end() ? found->second : SCondition();
    // Set on the local copy, so the shared table stays unchanged. An event is added beside a
    // question or stat of the same name and does not replace it.
    if (const EPersistentEvent event = PersistentEventFromName(name.c_str()); event != PERSISTENT_EVENT_NONE)
        condition.event = event;
    return condition;
}

float CComponentBrain::EvaluateCondition(const std::string& name, bool& known)
{
    // The name is looked up again at every call. A caller that asks repeatedly can keep the result
    // of ResolveCondition and use the other overload.
    return EvaluateCondition(ResolveCondition(name), known);
}

// Tries the question first, then the stat, then the persistent event. A question that cannot be
// answered, such as HEALTH_PERCENT without a stats component, falls through to the other two, and
// known turns false only when none of them answers.
float CComponentBrain::EvaluateCondition(const SCondition& condition, bool& known)
{
    const std::int32_t question = condition.question;
    known = true;
    CEntity* self = GetEntity();
    if (self == nullptr) {
        known = false;
        return 0.0f;
    }
    const CHandle<CEntity>& current = GetTarget();
    CEntity* targetEntity = current.Get();
    if (question == CONDITION_HEALTH_PERCENT) {
        float percent = 0.0f;
        if (HealthPercent(self, percent))
            return percent;
    } else if (question == CONDITION_TARGET_HEALTH_PERCENT) {
        float percent = 0.0f;
        if (targetEntity != nullptr && HealthPercent(targetEntity, percent))
            return percent;
    } else if (question == CONDITION_DIST_TO_FOE) {
        // A live foe set through SetFoe replaces the search, even when another enemy stands
        // closer.
        if (CEntity* taunter = foe.Get())
            return Distance(*self, *taunter);
        float distance = kLargestFloat;
        FindNearest(true, CHandle<CEntity>(), 100.0f, &distance);
        return distance;
    } else if (question == CONDITION_DIST_TO_OWNER) {
        const CEntity* owner = self->GetParentHandle().Get();
        // A missing owner counts as very far away. An answer of 0 would make every test for being
        // near succeed.
        return owner ? Distance(*self, *owner) : kLargestFloat;
    } else if (question == CONDITION_DIST_TO_FRIEND) {
        float distance = kLargestFloat;
        FindNearest(false, self->GetHandle(), 100.0f, &distance);
        return distance;
    } else if (question == CONDITION_DIST_TO_TARGET) {
        return targetEntity ? Distance(*self, *targetEntity) : kLargestFloat;
    } else if (question == CONDITION_IN_SHOT_LINE) {
        CWorld* world = World();
        const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
        // The call needs somewhere to put the lines; only their number matters here.
        std::vector<SPlayerShotLine> lines;
        return players && players->FindPlayersFiringAt(self->GetPosition(), 1.5f, lines) > 0 ? 1.0f : 0.0f;
    } else if (question == CONDITION_BEING_HIT) {
        return self->FindNearestHitter().GetData() ? 1.0f : 0.0f;
    } else if (question == CONDITION_FOE_AT_SIGHT) {
        if (foe.GetData())
            return IsAtSight(foe) ? 1.0f : 0.0f;
        return IsAtSight(FindNearest(true, CHandle<CEntity>(), 100.0f, nullptr)) ? 1.0f : 0.0f;
    } else if (question == CONDITION_TARGET_AT_SIGHT) {
        return IsAtSight(current) ? 1.0f : 0.0f;
    } else if (question == CONDITION_HAS_TARGET) {
        return current.GetData() ? 1.0f : 0.0f;
    } else if (question == CONDITION_HAS_OWNER) {
        return self->GetParentHandle().GetData() ? 1.0f : 0.0f;
    } else if (question == CONDITION_SPAWNED_ENTITIES) {
        return static_cast<float>(self->GetDescendants().size());
    } else if (question == CONDITION_SPAWNED_ENEMIES) {
        std::size_t count = 0;
        for (const CHandle<CEntity>& child : self->GetDescendants()) {
            const CComponentTakeDamage* damage = TakeDamageOf(child.Get());
            // Descendants that cannot take damage, such as plain effects, are left out, and so are
            // dead ones. SPAWNED_ENTITIES counts them all.
            if (damage != nullptr && !damage->IsDead())
                ++count;
        }
        return static_cast<float>(count);
    } else if (question == CONDITION_ORBIT_ENTITIES) {
        return static_cast<float>(self->GetOrbitingDescendants().size());
    } else if (question == CONDITION_NON_ORBIT_ENTITIES) {
        return static_cast<float>(self->GetOtherDescendants().size());
    } else if (question == CONDITION_ELAPSED) {
        return kWorldStep;
    } else if (question == CONDITION_GRAVITY_MOD) {
        const CComponentPhysic* physic = PhysicOf(self);
        // Without a physic component the answer is 1, the factor that leaves gravity as it is.
        return physic ? physic->GetGravityFactor() : 1.0f;
    } else if (question == CONDITION_CAN_MOVE_STRAIGHT_TO_TARGET) {
        CWorld* world = World();
        CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
        // With no target, or no physics to test against, the answer is 0, so the entity is not
        // sent straight ahead on a guess.
        if (targetEntity == nullptr || physics == nullptr)
            return 0.0f;
        return physics->RayCastClosest(kStaticRayMask, 0, 0, true, self->GetPosition(), targetEntity->GetPosition(),
                                       nullptr, nullptr)
                   ? 0.0f
                   : 1.0f;
    }
    if (condition.stat >= 0) {
        if (CComponentStats* stats = CComponentStats::Of(self))
            return stats->GetStat(static_cast<EStatType>(condition.stat));
    }
    if (condition.event >= 0) {
        const CWorld* world = World();
        return world && world->HasPersistentEvent(static_cast<EPersistentEvent>(condition.event)) ? 1.0f : 0.0f;
    }
    known = false;
    return 0.0f;
}

// Movement and combat operations.

namespace {

// The unit vector, or the fallback when the vector is too short to have a
// direction (a target standing on the entity).
CVector3 DirectionOr(const CVector3& v, const CVector3& fallback)
{
    const float length = v.Length();
    return CompareFloats(length, 0.0f, GetEpsilon()) > 0 ? v / length : fallback;
}

} // namespace

// Yaw 0 looks along +z, which agrees with the sine and cosine used in IsAtSight. The entity must
// exist, as it is not tested here.
CVector3 CComponentBrain::Forward() const
{
    return RotatedAroundY(CVector3(0.0f, 0.0f, 1.0f), GetEntity()->GetDisplayedYaw());
}

// Null when neither handle leads to a living entity. The pointer is meant for the current call;
// keep the handle to remember a target.
CEntity* CComponentBrain::LiveTarget() const { return GetTarget().Get(); }

const CVector2* CComponentBrain::FirstNearHome() const
{
    const float radius = CEntity::GetSenseDiameter() * 0.5f;
    const CVector3& home = GetEntity()->GetHomePosition();
    for (const CVector2& cell : candidates) {
        // Cells are placed at height 0, so the height of home uses up part of the radius. With a
        // radius of 10 and home at height 6, a cell may lie at most 8 away on the ground, since 36
        // + 64 = 100.
        if ((MakeVector3XZ(cell, 0.0f) - home).LengthSquared() <= radius * radius)
            return &cell;
    }
    // A result points into candidates and is good only until the next search clears the list, so
    // callers copy or use it at once.
    return nullptr;
}

bool CComponentBrain::MoveTo(const CVector3& goal, bool turn, float arrivalDistance, bool playerDriven)
{
    auto* navigation = static_cast<CComponentNavigation*>(GetEntity()->GetComponent(COMPONENT_NAVIGATION));
    return navigation != nullptr && navigation->MoveTo(goal, turn, arrivalDistance, playerDriven);
}

void CComponentBrain::StopMoving()
{
    if (auto* navigation = static_cast<CComponentNavigation*>(GetEntity()->GetComponent(COMPONENT_NAVIGATION)))
        navigation->Stop();
}

bool CComponentBrain::FindRandomNearbyPosition(CVector3& out)
{
    CDungeonPathFinding* finder = GetWorldPathFinding(World());
    if (finder == nullptr)
        return false;
    // The list is shared with the other searches; clearing it keeps cells of an earlier one from
    // being picked.
    candidates.clear();
    finder->FindCellsAround(ToVector2XZ(GetEntity()->GetPosition()), 2, 4, true, -1, candidates);
    const CVector2* found = FirstNearHome();
    if (found == nullptr)
        return false;
    out = MakeVector3XZ(*found, 0.0f);
    return true;
}

bool CComponentBrain::GoToRandomPosition(bool turn)
{
    CDungeonPathFinding* finder = GetWorldPathFinding(World());
    if (finder == nullptr)
        return false;
    candidates.clear();
    finder->FindCellsAround(ToVector2XZ(GetEntity()->GetPosition()), 3, 6, true, 1, candidates);
    const CVector2* found = FirstNearHome();
    if (found == nullptr)
        return false;
    // The result of MoveTo is not passed on: true means that a cell was found, not that the entity
    // has started walking.
    MoveTo(MakeVector3XZ(*found, 0.0f), turn, 0.0f, false);
    return true;
}

void CComponentBrain::JumpTo(const CVector3& p, bool turn, bool doubleReach, float* flightTime)
{
    // Set before the tests, so every early return below reports a flight of 0.
    if (flightTime)
        *flightTime = 0.0f;
    CEntity* self = GetEntity();
    CComponentStats* stats = CComponentStats::Of(self);
    if (stats == nullptr)
        return;
    const float apex = stats->GetStat(STAT_JUMP_HEIGHT);
    // The goal must lie below the height the jump can reach. Written as a negation, the test also
    // turns away a NaN.
    if (!(p.y < apex))
        return;
    CComponentPhysic* physic = PhysicOf(self);
    if (physic == nullptr)
        return;
    const float k = doubleReach ? 2.0f : 1.0f;
    const float g = 9.8f * physic->GetGravityFactor();
    // With no gravity or a negative one the entity would never come down, and the divisions below
    // need g above zero.
    if (CompareFloats(g, GetEpsilon(), GetEpsilon()) <= 0)
        return;
    const CVector3& at = self->GetPosition();
    // The take-off speed that just reaches the apex. From height 0 to an apex of 5 with g at 9.8
    // it is the square root of 98, about 9.9. The lower bound of 0.1 keeps the divisor above zero
    // when the entity already stands at or over the apex.
    const float vy = std::max(std::sqrt(2.0f * std::max(apex - at.y, 0.0f) * g), 0.1f);
    const float time = 2.0f * vy / g;
    // The flight time covers the rise and the fall back to the starting height, 2 * 9.9 / 9.8 or
    // about 2.02. The scale is k divided by that time, so a goal 10 away needs a ground speed of
    // about 4.95, and doubleReach doubles it.
    const float scale = k * g / (2.0f * vy);
    const CVector3 velocity((p.x - at.x) * scale, vy, (p.z - at.z) * scale);
    if (flightTime)
        *flightTime = time;
    self->SetVelocity(velocity);
    if (turn)
        self->SetYaw(velocity.GetYaw(), false);
}

bool CComponentBrain::JumpToRandomPosition(bool turn, bool doubleReach, float* flightTime)
{
    if (flightTime)
        *flightTime = 0.0f;
    CWorld* world = World();
    const CRandomDungeon* dungeon = world ? world->GetRandomDungeon() : nullptr;
    if (dungeon == nullptr)
        return false;
    candidates.clear();
    dungeon->FindSpawnPositionsInRing(ToVector2XZ(GetEntity()->GetPosition()), 1.0f, 8.0f, candidates);
    const CVector2* found = FirstNearHome();
    if (found == nullptr)
        return false;
    // JumpTo can still give up, for example when the goal is too high. This then returns true with
    // a flight time of 0.
    JumpTo(MakeVector3XZ(*found, 0.0f), turn, doubleReach, flightTime);
    return true;
}

void CComponentBrain::Evade()
{
    CEntity* self = GetEntity();
    CComponentPhysic* physic = PhysicOf(self);
    CComponentStats* stats = CComponentStats::Of(self);
    CWorld* world = World();
    const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    if (physic == nullptr || stats == nullptr || players == nullptr)
        return;
    std::vector<SPlayerShotLine> threats;
    const CVector3& at = self->GetPosition();
    if (players->FindPlayersFiringAt(at, kEvadeAimDistance, threats) == 0)
        return;
    // The count was tested above, so the list has a front. Only this first line is evaded when
    // several players are firing.
    const SPlayerShotLine& first = threats.front();
    // The direction is on the ground plane, its y holding the world's z. Turning it by 90 degrees
    // gives the way out: a shot along z, (0, 1), gives the side (1, 0, 0).
    CVector3 side(first.direction.y, 0.0f, -first.direction.x);
    const CVector3 away(at.x - first.origin.x, 0.0f, at.z - first.origin.y);
    // Flips the side to where the entity already stands, so that it leaves the line without
    // crossing it. For a shot along z from the origin, an entity at x = -1 gives -1 and moves
    // towards negative x.
    if (CompareFloats(side.Dot(away), 0.0f, GetEpsilon()) < 0)
        side = -side;
    physic->SetPhysicParam(PHYSIC_PARAM_ADD_VELOCITY, side * stats->GetStat(STAT_EVADE_SPEED), 0.0f, false);
}

bool CComponentBrain::Flee(const CHandle<CEntity>& from, bool turn, CVector3& position, bool& movingToRetreatPoint,
                           bool askForRetreatPoint)
{
    movingToRetreatPoint = false;
    CEntity* self = GetEntity();
    CEntityManager* entities = self->GetEntityManager();
    if (askForRetreatPoint && entities != nullptr) {
        CVector3 point;
        // A retreat point comes first and is the only case that writes position and sets the flag.
        // Otherwise the flight below steers by direction alone.
        if (entities->FindFleePosition(self->GetHandle(), kRetreatRadius, kRetreatDistance, point)) {
            position = point;
            movingToRetreatPoint = true;
            return MoveTo(point, turn, 0.0f, false);
        }
    }
    const CEntity* threat = from.Get();
    if (threat == nullptr)
        return false;
    // Straight away from the threat is tried first, then wider and wider turns to either side.
    // Running directly at the threat is not among them.
    static constexpr float kAngles[] = {0.0f, 45.0f, -45.0f, -90.0f, 90.0f, -135.0f, 135.0f};
    const CVector3& at = self->GetPosition();
    const CVector3 d = DirectionOr(at - threat->GetPosition(), Forward()) * kFleeRayLength;
    const CWorld* world = World();
    CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
    CVector3 way;
    bool found = false;
    for (const float angle : kAngles) {
        way = RotatedAroundY(d, DegToRad(angle));
        // The first direction free of static geometry wins. Without physics the first angle is
        // taken untested.
        if (physics == nullptr || !physics->RayCast(kStaticRayMask, at, at + way, nullptr)) {
            found = true;
            break;
        }
    }
    CComponentPhysic* physic = PhysicOf(self);
    CComponentStats* stats = CComponentStats::Of(self);
    // When every ray was blocked, way still holds the last angle tried, so found must be tested
    // before it is used.
    if (found && physic != nullptr && stats != nullptr) {
        physic->SetPhysicParam(PHYSIC_PARAM_ACCELERATE, way, stats->GetStat(STAT_MOVEMENT_SPEED), false);
        if (turn)
            self->SetYaw(way.GetYaw(), false);
    }
    // Tells whether a free direction exists, even if a missing physic or stats component kept the
    // entity from moving.
    return found;
}

void CComponentBrain::Dodge(float duration, float speed)
{
    // Shares StartCharging with Charge and differs only in the last two flags, both off here and
    // both on there.
    if (specialState)
        specialState->StartCharging(duration, speed, false, false);
}

void CComponentBrain::Charge(float duration, float speed)
{
    if (specialState)
        specialState->StartCharging(duration, speed, true, true);
}

void CComponentBrain::StartCasting()
{
    if (specialState)
        specialState->SetState(SPECIAL_STATE_CASTING, false);
}

void CComponentBrain::StopCasting()
{
    // Ends casting only. A state that has replaced it in the meantime, such as FEARED, is left
    // alone.
    if (specialState && specialState->GetState() == SPECIAL_STATE_CASTING)
        specialState->SetState(SPECIAL_STATE_IDLE, true);
}

bool CComponentBrain::ShootAt(const CVector3& direction, bool force, bool useMuzzleOffset)
{
    auto* shoot = static_cast<CComponentShoot*>(GetEntity()->GetComponent(COMPONENT_SHOOT));
    if (shoot == nullptr)
        return false;
    // The length of direction carries the speed, which is why callers scale it first. If this shot
    // is refused, no further ones follow.
    const bool shot = shoot->Shoot(direction, force, useMuzzleOffset, {}, nullptr, nullptr, 0.0f);
    if (shot && twoSidedShooting && !shoot->GetLastProjectile().IsValid() && !shoot->IsRayActive())
        shoot->Shoot(-direction, true, useMuzzleOffset, {}, nullptr, nullptr, 0.0f);
    // Extra shots alternate left and right of the aim, 15 degrees apart.
    for (std::int32_t i = 1; shot && i <= extraProjectiles && !shoot->IsRayActive(); ++i) {
        // The integer division pairs the shots: i = 1, 2, 3, 4 gives steps 1, 1, 2, 2 and angles
        // of 15, -15, 30 and -30 degrees. They are forced whatever the caller passed, and an
        // active ray ends the loop.
        const float angle = DegToRad(kExtraShotSpread * static_cast<float>((i + 1) / 2)) * (i % 2 != 0 ? 1.0f : -1.0f);
        shoot->Shoot(RotatedAroundY(direction, angle), true, useMuzzleOffset, {}, nullptr, nullptr, 0.0f);
    }
    return shot;
}

bool CComponentBrain::StartAttack(bool force)
{
    auto* attack = static_cast<CComponentAttack*>(GetEntity()->GetComponent(COMPONENT_ATTACK));
    return attack != nullptr && attack->StartAttack(force);
}

void CComponentBrain::ShootStraight()
{
    CEntity* self = GetEntity();
    const CEntity* aimed = LiveTarget();
    // With no target, or one standing on the entity, the shot goes where the entity faces.
    CVector3 d = aimed ? DirectionOr(aimed->GetPosition() - self->GetPosition(), Forward()) : Forward();
    if (CComponentStats* stats = CComponentStats::Of(self))
        d = d * stats->GetStat(STAT_PROJECTILE_SPEED);
    ShootAt(d, true, false);
}

void CComponentBrain::ShootPredicted()
{
    CEntity* self = GetEntity();
    CComponentStats* stats = CComponentStats::Of(self);
    const float speed = stats ? stats->GetStat(STAT_PROJECTILE_SPEED) : 1.0f;
    CEntity* aimed = LiveTarget();
    CVector3 d = Forward();
    if (aimed != nullptr) {
        d = aimed->GetPosition() - self->GetPosition();
        float dist = d.Length();
        // The lead divides by the speed, so it is skipped for a speed near zero or a target
        // without a physic component; the shot then goes at the present position.
        if (const CComponentPhysic* physic = PhysicOf(aimed); physic != nullptr && speed > GetEpsilon()) {
            // Leads the target by the time a projectile needs for the present distance. At
            // distance 20 and speed 10 that is 2 seconds, so a target moving at 3 is aimed at 6
            // ahead of itself. It is a single step and is not refined for the new distance.
            const CVector3 aimPoint = aimed->GetPosition() + physic->GetLinearVelocity() * (dist / speed);
            d = aimPoint - self->GetPosition();
            dist = d.Length();
        }
        if (dist > GetEpsilon())
            d = d / dist;
    }
    ShootAt(d * speed, true, false);
}

// Ignores the target altogether and fires along the facing.
void CComponentBrain::ShootForward()
{
    CVector3 d = Forward();
    if (CComponentStats* stats = CComponentStats::Of(GetEntity()))
        d = d * stats->GetStat(STAT_PROJECTILE_SPEED);
    ShootAt(d, true, false);
}

void CComponentBrain::ShootParabolic(bool forwardCannon)
{
    CEntity* self = GetEntity();
    auto* shoot = static_cast<CComponentShoot*>(self->GetComponent(COMPONENT_SHOOT));
    if (shoot == nullptr)
        return;
    // The cannon form drops the target, so d stays the unit facing and the speed below is worked
    // out for a distance of 1.
    const CEntity* aimed = forwardCannon ? nullptr : LiveTarget();
    CVector3 d = Forward();
    if (aimed != nullptr) {
        const CVector3 offset = aimed->GetPosition() - self->GetPosition();
        if (CompareFloats(offset.Length(), 0.0f, GetEpsilon()) > 0)
            d = offset;
    }
    const float angle = DegToRad(kParabolicAngleDegrees);
    const float dist = d.Length();
    // The range formula for level ground solved for the launch speed, with the projectile's mass
    // as a factor. For mass 1, distance 10 and an angle of 45 degrees it gives the square root of
    // 98, about 9.9.
    const float v = std::sqrt(shoot->GetProjectileMass() * 9.8f * dist / std::sin(2.0f * angle));
    // Replaces the height of the offset so that the shot rises at exactly the chosen angle. The
    // target's height therefore counts only through the distance above.
    d.y = std::tan(angle) * std::sqrt(d.x * d.x + d.z * d.z);
    d = d / d.Length();
    ShootAt(d * v, true, forwardCannon);
}

void CComponentBrain::PushTarget()
{
    CEntity* aimed = LiveTarget();
    CComponentPhysic* physic = PhysicOf(aimed);
    // A physic component was found through aimed, so passing this test also proves that there is a
    // target.
    if (physic == nullptr)
        return;
    const CVector3 offset = aimed->GetPosition() - GetEntity()->GetPosition();
    // No direction to push along when it stands on the entity.
    if (CompareFloats(offset.Length(), 0.0f, GetEpsilon()) <= 0)
        return;
    // Sets the velocity instead of adding to it: whatever motion the target had is replaced by the
    // push away from this entity.
    aimed->SetVelocity(offset / offset.Length() * kPushSpeed);
}

void CComponentBrain::BuffTarget(const char* buff)
{
    CEntity* aimed = LiveTarget();
    auto* buffs = aimed ? static_cast<CComponentBuffs*>(aimed->GetComponent(COMPONENT_BUFFS)) : nullptr;
    CWorld* world = World();
    const CArchetypeManager* archetypes = world ? world->GetArchetypeManager() : nullptr;
    const CGameInfo* info = archetypes ? archetypes->GetGameInfo() : nullptr;
    const SBuffInfo* def = info && buff ? info->FindBuffDef(buff) : nullptr;
    // The lookups above each tolerate a missing link, so this one test covers no target, no world
    // and an unknown buff name.
    if (buffs == nullptr || def == nullptr)
        return;
    float duration = 3.0f; // THORNS, which takes no parameter
    CParamMap params;
    // Compared by name. A buff not listed here keeps the duration of 3 and gets no MODIFIER.
    if (std::strcmp(buff, "DAMAGE_UP") == 0) {
        duration = 4.0f;
        params.SetFloat("MODIFIER", 1.0f);
    } else if (std::strcmp(buff, "SPEED_UP") == 0) {
        duration = -1.0f;
        params.SetFloat("MODIFIER", 0.75f);
    }
    buffs->AddBuff(def, duration, GetEntity()->GetId(), params);
}

void CComponentBrain::RainProjectileOnTarget()
{
    CEntity* self = GetEntity();
    const CEntity* aimed = LiveTarget();
    auto* shoot = static_cast<CComponentShoot*>(self->GetComponent(COMPONENT_SHOOT));
    CWorld* world = World();
    if (aimed == nullptr || shoot == nullptr || world == nullptr)
        return;
    const float r = RandomRange(world->GetRandom(), 0.0f, 5.0f);
    const CVector3 aimPoint = aimed->GetPosition();
    // The start lies between 20 and 25 above the target, so projectiles of one volley do not all
    // land together. The point is taken now and does not follow a target that walks on.
    const CVector3 origin = aimPoint + CVector3(0.0f, r + 20.0f, 0.0f);
    shoot->Shoot(CVector3(), true, false, self->GetHandle(), &origin, &aimPoint, 8.0f);
}

void CComponentBrain::Kamikaze()
{
    CEntity* self = GetEntity();
    const CHandle<CEntity> handle = self->GetHandle();
    // The destruction comes last: both announcements need the entity's handle and id, and nothing
    // here touches it afterwards.
    self->SendEntityEvent(SEntityEvent::FromTypeEntitiesAndName(ENTITY_EVENT_DEAD, handle, {}, ""));
    if (CWorld* world = World())
        world->BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ENTITY_DEAD, self->GetId()));
    if (CEntityManager* entities = self->GetEntityManager())
        entities->DestroyEntity(self, true, true);
}

void CComponentBrain::CreateEntityFromEvent(const std::string& name, bool fromArchetypeSet)
{
    CEntity* self = GetEntity();
    CEntityManager* entities = self->GetEntityManager();
    if (entities == nullptr)
        return;
    CVector3 point = self->GetPosition();
    if (const CComponentBrainDef* def = BrainDef()) {
        const CVector3& offset = def->GetCreateEntityOffset();
        // The offset turns with the displayed yaw, so (0, 0, 2) is always 2 in front of the
        // entity.
        if (offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f)
            point = point + RotatedAroundY(offset, self->GetDisplayedYaw());
    }
    if (!fromArchetypeSet) {
        // A named archetype joins this entity's team and is given its handle. One drawn from a
        // set, below, gets the default team, no such handle and this entity's zone.
        entities->SpawnEntity(self->GetTeam(), name, point, CVector3(), self->GetHandle(), -1, CComponentParamsMap(), 0,
                              false, 0, 0);
        return;
    }
    CWorld* world = World();
    const CRandomDungeon* dungeon = world ? world->GetRandomDungeon() : nullptr;
    const CArchetypeSet* set = dungeon ? dungeon->GetTemplates().dungeon.FindTileSet(name.c_str()) : nullptr;
    // A set can come only from a dungeon, and that only from a world, so past this test world may
    // be used unchecked.
    if (set == nullptr)
        return;
    // The draw may yield no archetype, in which case nothing is created.
    if (CArchetype* archetype = set->Pick(RandomRange(world->GetRandom(), 0.0f, 1.0f), 0))
        entities->CreateEntityWithDefaultTeam(archetype, point, CVector3(), {}, self->GetZoneId(),
                                              CComponentParamsMap(), 0, false, 0, 0);
}
