// One hit taken: ApplyDamage and its steps, in the order a hit goes through
// them. Any step may destroy the attacker or what it came from (a kill, a
// reflected hit, an event), so every step reads them again through
// SHit::Refetch rather than holding a pointer across another step.

#include "game/components/combat/ComponentTakeDamage.h"

#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentDamage.h"
#include "game/components/combat/DamageRolls.h"
#include "game/components/combat/TakeDamageLookups.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "game/world/physics/CollisionGroup.h"

#include <algorithm>
#include <cmath>

using namespace TakeDamageLookups;

struct CComponentTakeDamage::SHit {
    SHit(const CHandle<CEntity>& attacker, const CVector3& source, std::uint32_t amount, float impulseForce,
         const SDamageOptions& options, std::uint32_t flags)
        : attacker(attacker), source(source), amount(amount), impulseForce(impulseForce), options(options),
          flags(flags)
    {
    }

    void Refetch()
    {
        hitter = attacker.Get();
        rootEntity = root.Get();
    }

    const CHandle<CEntity>& attacker;
    CHandle<CEntity> root;            // who really caused it
    const CVector3 source;
    const std::uint32_t amount;       // as dealt: thorns send this back
    std::uint32_t damage = 0;         // what is left of it after each step
    const float impulseForce;
    const SDamageOptions& options;
    std::uint32_t flags;              // the damage message's flags
    bool shielded = false;
    bool blocked = false;
    CEntity* hitter = nullptr;        // attacker and root as of the last Refetch
    CEntity* rootEntity = nullptr;
};

void CComponentTakeDamage::ApplyDamage(const CHandle<CEntity>& attacker, const CVector3& source, std::uint32_t amount,
                                       float impulseForce, const SDamageOptions& options, std::uint32_t damageFlags)
{
    CEntity* self = GetEntity();
    const CComponentTakeDamageDef* def = Def();
    if (self == nullptr || def == nullptr)
        return;
    // 1. Invulnerable after a resurrection, or dead already.
    if (invulnerableTimeLeft > kTolerance || IsDead())
        return;
    SHit hit(attacker, source, amount, impulseForce, options, damageFlags);
    // 2.
    if (!PassesContactCooldown(hit))
        return;
    // 3, 4. Who really caused it.
    hit.root = RootOf(attacker);
    hit.Refetch();
    if (def->IgnoresSelfDamage() && hit.rootEntity == self)
        return;
    // 5, 6.
    ScaleDamage(hit);
    // 7.
    ApplyCriticalAndModifier(hit);
    // 8.
    ReflectThorns(hit);
    // 9.
    if (godMode && !options.pierceGodMode)
        return;
    // 10.
    CheckShield(hit);
    // 11.
    if (!def->IgnoresDamage()) {
        if (def->DamagesParent()) {
            if (!hit.shielded)
                ForwardToParent(hit);
        } else if (!TakeHit(hit)) {
            return; // destroyed by the hit: nothing of it is left
        }
    }
    // 12.
    SpawnOnDamage(hit);
    // 13.
    lastAttacker = hit.root;
}

// The dealer's cooldown for contact hits: a dealer touching us again too soon
// deals nothing.
bool CComponentTakeDamage::PassesContactCooldown(SHit& hit)
{
    if (!hit.options.contactHit)
        return true;
    hit.Refetch();
    CComponentDamage* dealer = DamageOf(hit.hitter);
    if (dealer == nullptr)
        return true;
    if (dealer->IsInCooldownFor(GetEntity()->GetHandle()))
        return false;
    dealer->RegisterHit(GetEntity()->GetHandle());
    return true;
}

// Frenzy takes the hit whole (unless it goes to the parent); a percentage is
// of our own maximum.
void CComponentTakeDamage::ScaleDamage(SHit& hit)
{
    hit.damage = hit.amount;
    if (!Def()->DamagesParent() && IsFrenzyActive(*GetEntity()))
        hit.damage = 0;
    if (hit.options.percentDamage)
        hit.damage = static_cast<std::uint32_t>(std::uint64_t{hit.damage} * MaximumHealth() / 100u);
}

// The root's critical roll and our damage modifier; a hit for the parent is
// scaled by the parent.
void CComponentTakeDamage::ApplyCriticalAndModifier(SHit& hit)
{
    if (Def()->DamagesParent())
        return;
    hit.Refetch();
    CEntity* self = GetEntity();
    CWorld* world = WorldOf(self);
    CComponentStats* rootStats = CComponentStats::Of(hit.rootEntity);
    // A corpse's stats roll no critical hit.
    if (!hit.options.noCritical && rootStats != nullptr && IsLiving(hit.rootEntity) && world != nullptr &&
        DamageRolls::RollsCritical(world->GetRandom(), rootStats->GetStat(STAT_CRIT_CHANCE))) {
        hit.flags |= SDamageMessage::kFlagCritical;
        hit.damage = RoundHalfUp(rootStats->GetStat(STAT_CRIT_DAMAGE) * static_cast<float>(hit.damage) * 0.01f);
    }
    if (CComponentStats* stats = CComponentStats::Of(self))
        hit.damage = RoundHalfUp(stats->GetStat(STAT_DAMAGE_MODIFIER) * 0.01f * static_cast<float>(hit.damage));
}

// Thorns send the hit back as it came.
void CComponentTakeDamage::ReflectThorns(SHit& hit)
{
    if (!thorns || hit.options.noThorns)
        return;
    hit.Refetch();
    CComponentTakeDamage* back = TakeDamageOf(hit.rootEntity);
    if (back == nullptr)
        return;
    SDamageOptions reflected;
    reflected.noHitReaction = hit.options.noHitReaction;
    reflected.noThorns = true;
    reflected.ignoreShield = true;
    reflected.contactHit = true;
    CEntity* self = GetEntity();
    back->ApplyDamage(self->GetHandle(), self->GetPosition(), hit.amount, hit.impulseForce, reflected, 0);
}

// The frontal shield against a living hitter: a projectile is met along its
// flight, anything else from where it stands.
void CComponentTakeDamage::CheckShield(SHit& hit)
{
    hit.Refetch();
    if (hit.options.ignoreShield || !(shieldAngle > 0.0f) || hit.hitter == nullptr || !IsLiving(hit.hitter))
        return;
    CEntity* self = GetEntity();
    CVector3 toward;
    const CVector3 velocity = hit.hitter->GetVelocity();
    if (hit.hitter->GetCollisionGroup() == COLLISION_GROUP_PROJECTILES && velocity.Length() > 0.0f) {
        toward = velocity * -1.0f;
    } else {
        toward = hit.hitter->GetHomePosition() - self->GetPosition();
        toward.y = 0.0f;
    }
    if (DamageRolls::ShieldCovers(self->GetYaw(), shieldAngle, toward)) {
        hit.shielded = true;
        hit.flags |= SDamageMessage::kFlagBlocked;
    }
}

// Our own health takes the hit. False when the hit destroyed us.
bool CComponentTakeDamage::TakeHit(SHit& hit)
{
    CEntity* self = GetEntity();
    CWorld* world = WorldOf(self);
    CComponentStats* stats = CComponentStats::Of(self);
    if (!hit.options.noBlock && stats != nullptr && world != nullptr &&
        DamageRolls::RollsBlock(world->GetRandom(), stats->GetStat(STAT_BLOCK_CHANCE))) {
        hit.blocked = true;
        hit.flags |= SDamageMessage::kFlagBlocked;
    }
    bool inPercent = false;
    const std::uint16_t shown = DamageRolls::ShownDamage(hit.damage, healthLocked, MaximumHealth(), inPercent);
    if (inPercent)
        hit.flags |= SDamageMessage::kFlagPercent;
    hit.Refetch();
    if (self->IsPlayer() || (hit.rootEntity != nullptr && hit.rootEntity->IsPlayer()))
        SendDamageMessage(*self, hit.rootEntity, shown, hit.flags);
    if (hit.shielded || hit.damage == 0)
        return true;
    hit.damage = std::min(hit.damage, health);
    if (!hit.blocked) {
        if (!LoseHealth(hit))
            return false;
        HealOnDamage(hit);
    }
    TellAttacker(hit);
    return true;
}

// The health goes down; at 0 the entity is killed, else it reacts. False
// when the kill destroyed it at once (in the manager's flush).
bool CComponentTakeDamage::LoseHealth(SHit& hit)
{
    CEntity* self = GetEntity();
    SEntityEvent hurt(ENTITY_EVENT_BEING_DAMAGED, static_cast<std::int32_t>(hit.damage));
    hurt.source = hit.root;
    self->SendEntityEvent(hurt);
    if (!healthLocked)
        health -= hit.damage;
    if (health == 0) {
        const CHandle<CEntity> selfHandle = self->GetHandle();
        Kill(hit.attacker);
        return selfHandle.Get() != nullptr;
    }
    if (hit.options.applyImpulseAlways || (hit.damage > 0 && !hit.options.noHitReaction))
        HitReaction(hit.attacker, hit.root, hit.source, hit.impulseForce, false,
                    (hit.flags & SDamageMessage::kFlagNoInvulnerability) != 0);
    return true;
}

// A dealer that heals on damage heals every living player; heal-hitter heals
// whoever caused the hit.
void CComponentTakeDamage::HealOnDamage(SHit& hit)
{
    hit.Refetch();
    CWorld* world = WorldOf(GetEntity());
    const CComponentDamage* dealer = DamageOf(hit.hitter);
    const float factor = dealer ? dealer->GetHealFactorOnDamage() : 0.0f;
    CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    if (factor > kTolerance && players != nullptr) {
        const std::uint32_t heal = RoundHalfUp(std::ceil(factor * static_cast<float>(hit.damage)));
        for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot) {
            CPlayer* player = players->GetPlayerInSlot(slot);
            CComponentTakeDamage* healed = player ? TakeDamageOf(player->GetEntityHandle().Get()) : nullptr;
            if (healed != nullptr && !healed->IsDead())
                healed->Heal(heal);
        }
    }
    if (healHitter) {
        CComponentTakeDamage* hitterHealth = TakeDamageOf(hit.rootEntity);
        CComponentStats* hitterStats = CComponentStats::Of(hit.rootEntity);
        if (hitterHealth != nullptr && hitterStats != nullptr)
            hitterHealth->Heal(RoundHalfUp(std::ceil(hitterStats->GetStat(STAT_HEALTH) * 0.0025f)));
    }
}

// The one who caused the hit hears of it: a shot or blast that landed, damage
// dealt, a hit on a player in an arena, a critical hit.
void CComponentTakeDamage::TellAttacker(SHit& hit)
{
    CEntity* self = GetEntity();
    hit.Refetch();
    if (hit.rootEntity != nullptr && hit.hitter != nullptr) {
        const std::int32_t group = hit.hitter->GetCollisionGroup();
        SEntityEvent told(ENTITY_EVENT_PROJECTILE_HIT, static_cast<std::int32_t>(hit.damage));
        told.source = self->GetHandle();
        if (group == COLLISION_GROUP_PROJECTILES || group == COLLISION_GROUP_EXPLOSION)
            hit.rootEntity->SendEntityEvent(told);
        hit.Refetch();
        if (hit.rootEntity != nullptr && (group == COLLISION_GROUP_PROJECTILES || group == COLLISION_GROUP_EXPLOSION ||
                                          group == COLLISION_GROUP_ATTACKS)) {
            told.type = ENTITY_EVENT_DAMAGING;
            hit.rootEntity->SendEntityEvent(told);
        }
    }
    hit.Refetch();
    if (hit.rootEntity != nullptr && self->IsPlayer() && IsArenaMatch(WorldOf(self)))
        hit.rootEntity->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_PVP_HIT));
    if ((hit.flags & (SDamageMessage::kFlagCritical | SDamageMessage::kFlagBlocked)) == SDamageMessage::kFlagCritical) {
        hit.Refetch();
        if (hit.rootEntity != nullptr)
            hit.rootEntity->SendEntityEvent(SEntityEvent(ENTITY_EVENT_CRIT_DONE, static_cast<std::int32_t>(hit.damage)));
        self->SendEntityEvent(SEntityEvent(ENTITY_EVENT_CRIT_RECEIVED, static_cast<std::int32_t>(hit.damage)));
    }
}

// A part that damages its parent passes the hit on whole, as a contact that
// no shield stops.
void CComponentTakeDamage::ForwardToParent(SHit& hit)
{
    CEntity* parent = GetEntity()->GetParentHandle().Get();
    CComponentTakeDamage* parentHealth = TakeDamageOf(parent);
    if (parentHealth == nullptr)
        return;
    SDamageOptions forwarded = hit.options;
    forwarded.ignoreShield = true;
    forwarded.contactHit = true;
    forwarded.percentDamage = false;
    forwarded.noCritical = false;
    hit.Refetch();
    const CVector3 from = hit.hitter ? hit.hitter->GetPosition() : CVector3();
    parentHealth->ApplyDamage(hit.attacker, from, hit.damage, hit.impulseForce, forwarded, hit.flags);
}

// Something to show the hurt, at most once a second per attacker.
void CComponentTakeDamage::SpawnOnDamage(const SHit& hit)
{
    const CComponentTakeDamageDef* def = Def();
    if (health == 0 || !def->SpawnsOnDamage() || (hit.root == lastAttacker && spawnOnDamageCooldown > 0.0f))
        return;
    CEntity* self = GetEntity();
    if (CEntityManager* manager = self->GetEntityManager()) {
        manager->SpawnEntity(0, def->GetSpawnOnDamageArchetype(), self->GetPosition() + CVector3(0.0f, 0.5f, 0.0f),
                             CVector3(0.0f, 15.0f, 0.0f), CHandle<CEntity>(), -1, CComponentParamsMap(), 0, false, 0,
                             0);
    }
    spawnOnDamageCooldown = kSpawnOnDamageCooldown;
}
