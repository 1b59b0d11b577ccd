/*
 * Reacts to physics contacts of an entity: it can spawn something, perform one configured action,
 * unlock a god, and finally let the entity die at the impact point. OnCollision drives all of this
 * from the settings the definition loaded, and the action picks the helper for buffs, selling
 * pickups or the coin well. One flag limits how many contacts are treated in a step and is reset
 * by ClearFrameState, while another keeps the entity from dying twice. Update runs the coin
 * cooldown and the age that landing is measured against. Random rewards draw from the world's
 * shared generator, so the order of draws matters.
 */
#include "game/actions/ComponentActionOnCollision.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/actions/ActionKindUtil.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentKeys.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/rules/DropManager.h"
#include "game/rules/GameInfo.h"
#include "game/session/Server.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/WorldEvent.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicContact.h"

using ActionKinds::WorldOf;
using ActionKinds::Text;

namespace {

std::int32_t ActionFromName(const char* name)
{
    // The position in this list is the EAction value, so both must be changed together:
    // SELL_PICKUP stands at index 3, which is ACTION_SELL_PICKUP.
    static const char* const names[] = {"", "BUFF", "WORLD_EVENT", "SELL_PICKUP", "DROP_COIN"};
    return ComponentKeys::IndexOfName(name, names, 0);
}

} // namespace

bool CComponentActionOnCollisionDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    entitiesOnly = params.GetBool("ENTITIES_ONLY", false);
    destroy = params.GetBool("DESTROY", false);
    destroyOnLanding = params.GetBool("DESTROY_ON_LANDING", false);
    destroyOnOwner = params.GetBool("DESTROY_ON_OWNER", false);
    spawnOnlyIfEntity = params.GetBool("SPAWN_ONLY_IF_ENTITY", false);
    useOwnerAsSource = params.GetBool("USE_OWNER_AS_SOURCE", false);
    destroyOnLandingDelay = params.GetFloat("DESTROY_ON_LANDING_DELAY", 0.0f);
    action = ActionFromName(params.GetString("ACTION", ""));
    // The buff block may write ok, so it is read before the world-event check, whose failure then
    // stands.
    DefBlocks::ReadBuffBlock(params, *this, GetArchetypeManager(), ok, archetypeName);
    worldEvent = 0;
    if (action == ACTION_WORLD_EVENT) {
        // The event has no default: without it the action means nothing.
        if (params.HasParam("WORLD_EVENT"))
            worldEvent = DefBlocks::WorldEventKey(params.GetString("WORLD_EVENT", ""));
        else
            ok = false;
    }
    spawnArchetype = Text(params.GetString("SPAWN_ARCH", ""));
    spawnOnDestroySpecificArchetype = Text(params.GetString("SPAWN_ONDESTROY_SPECIFIC_ARCH", ""));
    enableGod = Text(params.GetString("ENABLE_GOD", ""));
    inheritDamage = params.GetBool("INHERIT_DAMAGE", false);
    damageFactor = params.GetFloat("DAMAGE_FACTOR", 1.0f);
    SetLoaded(ok);
    return ok;
}

void CComponentActionOnCollisionDef::Clear()
{
    ReleaseBuffs();
    IComponentDef::Clear();
}

bool CComponentActionOnCollisionDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    // Only these two archetypes decide the result.
    const bool ok =
        DefBlocks::AcquireArchetypes(manager, {spawnArchetype.c_str(), spawnOnDestroySpecificArchetype.c_str()});
    // Wanted when present; the collision works without them.
    if (action == ACTION_DROP_COIN)
        DefBlocks::AcquireArchetypes(manager, {"GOLD_DUMMY"});
    DefBlocks::AcquireArchetypes(manager, {"GOLD_WELL"});
    return ok;
}

void CComponentActionOnCollisionDef::ReleaseResources()
{
    // Mirrors AcquireResources in reverse, with the same test on the action, so that each acquired
    // name is released once.
    CArchetypeManager* manager = GetArchetypeManager();
    DefBlocks::ReleaseArchetypes(manager, {"GOLD_WELL"});
    if (action == ACTION_DROP_COIN)
        DefBlocks::ReleaseArchetypes(manager, {"GOLD_DUMMY"});
    DefBlocks::ReleaseArchetypes(manager, {spawnArchetype.c_str(), spawnOnDestroySpecificArchetype.c_str()});
}

namespace {

bool IsCharacter(const CEntity* entity)
{
    return entity && IsCharacterCollisionGroup(entity->GetCollisionGroup());
}

// What a landing projectile dies on: the floor, characters and things, never
// walls or other projectiles.
bool IsLandingGroup(std::int32_t group)
{
    switch (group) {
    case COLLISION_GROUP_CHARACTERS:
    case COLLISION_GROUP_STATIC_GROUND:
    case COLLISION_GROUP_STATIC:
    case COLLISION_GROUP_DYNAMIC_SMALL:
    case COLLISION_GROUP_DYNAMIC_BIG:
    case COLLISION_GROUP_SNAKE:
    case COLLISION_GROUP_HIT_VOLUME: return true;
    default: return false;
    }
}

// An impact this close to where the entity was made is placed there.
constexpr float kCreationRadius = 1.0666667f;
constexpr std::uint32_t kRewardDropMask = 0x70; // WEAPON, JUVO, JUVO_SPECIAL

} // namespace

const CComponentActionOnCollisionDef* CComponentActionOnCollision::Def() const
{
    return static_cast<const CComponentActionOnCollisionDef*>(GetDef());
}

bool CComponentActionOnCollision::Init()
{
    const bool ok = IComponent::Init();
    // The component gets its own copy of the grants, so the record of applied buffs belongs to
    // this entity and not to the shared definition.
    if (const CComponentActionOnCollisionDef* def = Def())
        def->CopyBuffsTo(*this);
    destroyed = false;
    SetInitialised(ok);
    return ok;
}

void CComponentActionOnCollision::Deinit()
{
    // Takes back buffs marked CLEAN_ON_DESTROY while the component still has its base state.
    ReleaseBuffs();
    IComponent::Deinit();
}

void CComponentActionOnCollision::Update(float dt)
{
    IComponent::Update(dt);
    if (Def()->GetAction() == CComponentActionOnCollisionDef::ACTION_DROP_COIN) {
        // The tenth coin still pays its reward in DropCoin; the well switches off in the next
        // Update after it.
        if (coinsReceived >= kWellCoins)
            GetEntity()->SetActive(false, 0.0f);
        if (cooldown > 0.0f)
            cooldown = std::max(0.0f, cooldown - dt);
    }
    age += dt;
}

void CComponentActionOnCollision::ClearFrameState()
{
    IComponent::ClearFrameState();
    // Opens the component for contacts again; until then a handled contact makes OnCollision
    // ignore the rest.
    handledThisStep = false;
}

void CComponentActionOnCollision::OnCollision(const SPhysicContactEx& contact)
{
    IComponent::OnCollision(contact);
    CEntity* self = GetEntity();
    const CComponentActionOnCollisionDef* def = Def();
    if (handledThisStep || !IsEnabled() || !self || !def)
        return;
    // An entity may have other bodies; only contacts of the physic component's own body count.
    const auto* physic = dynamic_cast<const CComponentPhysic*>(self->GetComponent(COMPONENT_PHYSIC));
    if (!physic || contact.ownBody != physic->GetBody())
        return;

    // Estimates where the hit took place. Close to home the home position is used. Otherwise the
    // point moves back by half of the last movement: going from x = 10 to x = 12, a hit at 12 is
    // placed at 11. A lag-compensated contact brings its own starting position.
    CVector3 impact = contact.lagCompensated ? contact.position : self->GetPosition();
    if ((self->GetPosition() - self->GetHomePosition()).LengthSquared() <= kCreationRadius * kCreationRadius)
        impact = self->GetHomePosition();
    else
        impact -= (self->GetPosition() - self->GetPreviousPosition()) * 0.5f;

    // Stays true unless a case below clears it, so by default one contact uses up the step, even
    // when the action is NONE.
    bool handled = true;
    CEntity* other = contact.otherEntity.Get();
    const CHandle<CEntity> selfHandle = self->GetHandle();
    const CHandle<CEntity>& parent = self->GetParentHandle();

    if (!contact.otherNonSolid && !def->GetSpawnArchetype().empty() &&
        (!def->GetSpawnOnlyIfEntity() || IsCharacter(other))) {
        // The spawned entity belongs to the parent, and to its team, when there is one; a
        // projectile's effect thus counts for whoever fired it.
        CEntity* owner = parent.IsValid() ? parent.Get() : self;
        self->GetEntityManager()->SpawnEntity(owner->GetTeam(), def->GetSpawnArchetype(), impact, CVector3(),
                                              owner->GetHandle(), -1, CComponentParamsMap(), 0, false, 0, 0);
    }

    switch (def->GetAction()) {
    case CComponentActionOnCollisionDef::ACTION_BUFF:
        // Left open so that several targets touched in the same step can each get the buffs. If
        // the entity dies further down, that result replaces this one.
        handled = false;
        if (!contact.otherNonSolid && !destroyed && other && other->GetTeam() != self->GetTeam()) {
            // The source decides who is credited with the buffs; without a living parent it is
            // this entity, whatever the setting says.
            const CHandle<CEntity> source = def->GetUseOwnerAsSource() && parent.IsValid() ? parent : selfHandle;
            ApplyBuffs(source, contact.otherEntity);
        }
        break;
    case CComponentActionOnCollisionDef::ACTION_WORLD_EVENT:
        if (CWorld* world = WorldOf(self))
            world->BroadcastWorldEvent(SWorldEvent(def->GetWorldEvent(), self->GetId()));
        break;
    case CComponentActionOnCollisionDef::ACTION_SELL_PICKUP:
        // Several items can be sold in one step.
        handled = false;
        SellPickup(contact, impact);
        break;
    case CComponentActionOnCollisionDef::ACTION_DROP_COIN:
        if (other) {
            if (other->GetName() == CComponentActionOnCollisionDef::kGoldDummy)
                DropCoin(contact.otherEntity, impact);
            else if (other->IsPlayer())
                TakeCoin(contact.otherEntity, impact);
        }
        break;
    default: break;
    }

    if (!def->GetEnableGod().empty() && contact.otherEntity.IsValid())
        EnableGod(contact);

    // What ran above may have taken this entity's state away.
    if (!selfHandle.IsValid())
        return;
    // The first rule that applies decides. DESTROY hides the other two, and once the landing delay
    // has passed, a contact with a group that is not for landing does not go on to the owner test.
    // Before the delay has passed, the owner test is still reached.
    if (def->GetDestroy()) {
        handled = HandleCollision(contact, impact);
    } else if (def->GetDestroyOnLanding() && age >= def->GetDestroyOnLandingDelay()) {
        if (IsLandingGroup(contact.otherGroup))
            handled = HandleCollision(contact, impact);
    } else if (def->GetDestroyOnOwner() && contact.otherEntity.IsValid() && parent.IsValid() &&
               contact.otherEntity == parent) {
        handled = HandleCollision(contact, impact);
    }
    handledThisStep = handled;
}

bool CComponentActionOnCollision::HandleCollision(const SPhysicContactEx& contact, const CVector3& impact)
{
    CEntity* self = GetEntity();
    const CComponentActionOnCollisionDef* def = Def();
    // A refused death returns false, which leaves the step open for a later contact that may
    // qualify.
    if (contact.otherNonSolid || destroyed || !self)
        return false;
    if (def->GetEntitiesOnly() && !IsCharacter(contact.otherEntity.Get()))
        return false;
    const CHandle<CEntity> selfHandle = self->GetHandle();
    // Moved before anyone is told, so receivers of the events find the entity at the impact point.
    self->Teleport(impact);
    if (CWorld* world = WorldOf(self))
        world->BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ENTITY_DEAD, self->GetId()));
    self->SendEntityEvent(
        SEntityEvent::FromTypeEntitiesAndName(ENTITY_EVENT_DEAD, selfHandle, contact.otherEntity, "COLLISION"));
    // Receivers of the two events may have removed the entity, so the pointer is fetched again. If
    // it is gone, the death still counts as handled, but nothing is left behind.
    self = selfHandle.Get();
    if (!self)
        return true;
    CEntityManager* entities = self->GetEntityManager();
    entities->DestroyEntity(self, true, false);
    // From here on, further contacts neither grant buffs nor kill again.
    destroyed = true;

    const std::string& leftBehind = def->GetSpawnOnDestroySpecificArchetype();
    if (!leftBehind.empty()) {
        CComponentParamsMap params;
        if (def->GetInheritDamage()) {
            // The stat is read now and passed as a fixed number: a damage of 40 with a factor of
            // 0.5 gives the new entity 20. Without stats, no damage is passed.
            if (CComponentStats* stats = CComponentStats::Of(self))
                params.AddParams(COMPONENT_STATS).SetFloat("DAMAGE", stats->GetStat(STAT_DAMAGE) * def->GetDamageFactor());
        }
        const CHandle<CEntity>& parent = self->GetParentHandle();
        const CHandle<CEntity> owner = parent.IsValid() ? parent : selfHandle;
        // Unlike the SPAWN_ARCH entity, this one takes over the zone of the dying entity.
        entities->SpawnEntity(self->GetTeam(), leftBehind, impact, CVector3(), owner, self->GetZoneId(), params, 0,
                              false, 0, 0);
    }
    return true;
}

CVector3 CComponentActionOnCollision::DrawRewardVelocity()
{
    // Without a world, the result is a zero vector and nothing is drawn.
    CWorld* world = WorldOf(GetEntity());
    if (!world)
        return CVector3();
    CRandom& random = world->GetRandom();
    // Drawn into locals because C++ leaves the order of evaluating function arguments open;
    // drawing inside the constructor call could swap the components.
    const float x = RandomRange(random, -7.0f, 7.0f);
    const float y = RandomRange(random, 12.0f, 14.0f);
    const float z = RandomRange(random, -7.0f, 7.0f);
    return CVector3(x, y, z);
}

void CComponentActionOnCollision::SpawnReward(const char* archetype, const CVector3& impact,
                                              const CVector3& velocity)
{
    CEntity* self = GetEntity();
    self->GetEntityManager()->SpawnEntity(self->GetTeam(), archetype, impact + CVector3(0.0f, 1.5f, 0.0f), velocity,
                                          CHandle<CEntity>(), -1, CComponentParamsMap(), 0, false, 0, 0);
}

void CComponentActionOnCollision::SellPickup(const SPhysicContactEx& contact, const CVector3& impact)
{
    CEntity* item = contact.otherEntity.Get();
    if (contact.otherNonSolid || !item)
        return;
    auto* pickup = dynamic_cast<CComponentPickup*>(item->GetComponent(COMPONENT_PICKUP));
    // A claimed pickup is already spoken for, so it is not sold.
    if (!pickup || !pickup->IsUnclaimed())
        return;
    const EPickupType type = pickup->GetPickupType();
    if (type == PICKUP_GOLD || type == PICKUP_EXPERIENCE)
        return;
    // Half the price in whole numbers, held between 1 and 20: a price of 1 gives 0 and is raised
    // to 1, 7 gives 3, and 100 gives 50 and is cut to 20.
    const std::uint32_t coins = std::min(20u, std::max(1u, pickup->GetLevelPrice() / 2));
    for (std::uint32_t i = 0; i < coins; ++i)
        SpawnReward(CComponentActionOnCollisionDef::kGoldWell, impact, DrawRewardVelocity());
    // Claimed before it is destroyed, so another contact with the same item is turned away by the
    // test above.
    pickup->SetClaim(2);
    GetEntity()->GetEntityManager()->DestroyEntityByHandle(contact.otherEntity, true, false);
}

void CComponentActionOnCollision::TakeCoin(const CHandle<CEntity>& player, const CVector3& impact)
{
    CEntity* giver = player.Get();
    // Nothing happens while the cooldown runs, so a player who keeps touching the well throws one
    // coin per two seconds at most.
    if (!giver || CompareFloats(cooldown, 0.0f, GetEpsilon()) != 0)
        return;
    auto* inventory = dynamic_cast<CComponentInventory*>(giver->GetComponent(COMPONENT_INVENTORY));
    // Only an inventory without gold stops the throw; a player with no inventory component throws
    // without paying.
    if (inventory && inventory->GetGold() == 0)
        return;
    SpawnReward(CComponentActionOnCollisionDef::kGoldDummy, impact, CVector3(0.0f, 18.0f, 0.0f));
    if (inventory)
        inventory->SpendGold(1);
    cooldown = kCoinCooldown;
}

void CComponentActionOnCollision::DropCoin(const CHandle<CEntity>& coin, const CVector3& impact)
{
    CEntity* self = GetEntity();
    CWorld* world = WorldOf(self);
    if (!world)
        return;
    // Counted before the roll, so a coin that yields nothing also brings the well closer to its
    // limit.
    ++coinsReceived;
    CRandom& random = world->GetRandom();
    // One roll picks the outcome: 12 and up gives gold or a potion, 0 to 5 goes to the drop
    // manager, and 6 to 11 gives nothing. A roll of 8, for example, only uses up the coin.
    const std::uint32_t roll = random.RangeInt(0, 20);
    if (roll >= 12) {
        const double draw = RandomRange(random, 0.0f, 1.0f);
        // Up to 0.4 the well pays several coins, above it a single health potion. This second draw
        // is made only on the high branch, so the number of draws depends on the roll.
        if (draw <= static_cast<double>(0.4f)) {
            const std::uint32_t count = random.RangeInt(3, 8);
            for (std::uint32_t i = 0; i < count; ++i)
                SpawnReward(CComponentActionOnCollisionDef::kGoldWell, impact, DrawRewardVelocity());
        } else {
            SpawnReward(CComponentActionOnCollisionDef::kHealthPotion, impact, DrawRewardVelocity());
        }
    } else if (roll <= 5) {
        if (CDropManager* drops = world->GetDropManager()) {
            // Drawn only when a drop manager exists; without one, the generator does not advance
            // here.
            const CVector3 velocity = DrawRewardVelocity();
            drops->SpawnDrops(kRewardDropMask, impact + CVector3(0.0f, 1.5f, 0.0f), velocity, CHandle<CEntity>(),
                              nullptr, {});
        }
    }
    // The landed coin is removed whatever the roll gave.
    self->GetEntityManager()->DestroyEntityByHandle(coin, true, false);
}

void CComponentActionOnCollision::EnableGod(const SPhysicContactEx& contact)
{
    CEntity* other = contact.otherEntity.Get();
    CEntity* self = GetEntity();
    if (!other || other->IsPlayer())
        return;
    CWorld* world = WorldOf(self);
    IServer* server = world ? world->GetServer() : nullptr;
    const CArchetypeManager* manager = world ? world->GetArchetypeManager() : nullptr;
    const CGameInfo* info = manager ? manager->GetGameInfo() : nullptr;
    if (!info)
        return;
    const CHandle<CEntity> otherHandle = contact.otherEntity;
    for (const SGodInfo& god : info->GetGods()) {
        if (god.name != Def()->GetEnableGod())
            continue;
        // The profile is the main thread's: the server thread only hands
        // the unlock over, once per god, and the profile's owner applies it.
        const std::uint32_t bit = 1u << god.index;
        // The bit is set only after the server accepted the unlock, so a refused one is tried
        // again at the next contact.
        if ((godsPosted & bit) != 0 || !server || !server->PostGodUnlock(god.index, true, true))
            continue;
        godsPosted |= bit;
        // The handle is resolved again for each event, since the receiver may be gone after an
        // earlier one.
        if (CEntity* receiver = otherHandle.Get())
            receiver->SendEntityEvent(
                SEntityEvent::FromTypeEntitiesAndName(ENTITY_EVENT_GOD_UNLOCKED, otherHandle, {}, "ENABLE_GOD"));
    }
}
