/*
 * Keeps an entity's health from the first hit to its death or resurrection. OnCollision filters
 * contacts and passes the rest to ApplyDamage; Kill either spends an extra life through Resurrect
 * or goes on to Die, which announces the death and leaves a corpse or destroys the entity. Update
 * runs the timers, regeneration, corpse removal and the berserker modifier. The maximum is read
 * from the stats component whenever it is needed, and lastMaximum serves only to notice its
 * growth. Events sent on the way can destroy entities, so Die works from handles and values saved
 * beforehand.
 */
#include "game/components/combat/ComponentTakeDamage.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentDamage.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentTavorak.h"
#include "game/components/combat/TakeDamageLookups.h"
#include "game/rules/ComponentLoa.h"
#include "game/rules/MatchManager.h"
#include "game/rules/RuleNames.h"
#include "game/session/Server.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"
#include "game/world/WorldEvent.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicContact.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>
#include <cmath>

using namespace ComponentKeys;
using namespace TakeDamageLookups;

namespace {

// The place of a name in the table gives the value kept in deadBehaviour, so the order has to
// agree with the DEAD_BEHAVIOUR constants that Load and Die compare with.
std::int32_t DeadBehaviourKey(const char* name)
{
    static const char* const names[] = {"DESTROY", "LEAVE_CORPSE", "EXPLOSION"};
    return IndexOfName(name, names, 0);
}

constexpr const char* kHealthBarLayout = "GUI/HealthBarGUI.gui";
constexpr const char* kBossHealthBarLayout = "GUI/HealthBarBossGUI.gui";
constexpr const char* kBerserkerFx = "BERSERKER_FX";
constexpr const char* kPlayerDeadFx = "PLAYER_DEAD_FX";
constexpr const char* kStatusTextures[] = {
    "Textures/Status/Chatting.tex", "Textures/Status/Menu.tex", "Textures/Status/Death.tex",
    "Textures/Status/Using.tex",    "Textures/Status/LOL.tex",  "Textures/Status/OMG.tex",
    "Textures/Status/WTF.tex",
};
// Slot 0 holds the layout, slot 1 the death particles, and the seven status textures fill slots 2
// to 8. The assert below stops the build when a texture is added without raising kResourceCount.
constexpr std::size_t kLayoutSlot = 0;
constexpr std::size_t kParticlesSlot = 1;
constexpr std::size_t kFirstTextureSlot = 2;
static_assert(kFirstTextureSlot + std::size(kStatusTextures) == CComponentTakeDamageDef::kResourceCount);

// Bits of the held effect archetypes.
constexpr std::uint8_t kHeldBerserkerFx = 1;
constexpr std::uint8_t kHeldPlayerDeadFx = 2;

// Damage kinds that a collision group deals.
std::uint32_t DamageKindOf(std::int32_t group)
{
    switch (group) {
    case COLLISION_GROUP_PROJECTILES:
    case COLLISION_GROUP_ORBIT_PROJECTILE: return CComponentTakeDamageDef::kProjectileDamage;
    case COLLISION_GROUP_ATTACKS: return CComponentTakeDamageDef::kAttackDamage;
    case COLLISION_GROUP_EXPLOSION: return CComponentTakeDamageDef::kExplosionDamage;
    // No kind at all: the mask test in OnCollision rejects these groups even when every bit of
    // acceptedDamage is set.
    case COLLISION_GROUP_HIT_VOLUME:
    case COLLISION_GROUP_LOCK_USABLE: return 0;
    default: return CComponentTakeDamageDef::kContactDamage;
    }
}

} // namespace

std::span<const SKey<CComponentTakeDamageDef>> CComponentTakeDamageDef::Keys()
{
    using T = CComponentTakeDamageDef;
    // Built once, on the first call. The returned span views this static array, so it stays valid
    // after the function returns.
    static const SKey<T> keys[] = {
        Float("INVULNERABLE_TIME", &T::invulnerableTime, 0.0f),
        Float("RED_TIME", &T::redTime, 0.2f),
        Name("DEAD_EVENT", &T::deadEvent, "NONE", &DefBlocks::WorldEventKey),
        Name("PERSISTENT_EVENT", &T::persistentEvent, "NONE", &DefBlocks::PersistentEventKey),
        Name("DEAD_BEHAVIOUR", &T::deadBehaviour, "DESTROY", &DeadBehaviourKey),
        Float("CORPSE_TIME", &T::corpseTime, 3.0f),
        Float("GUIHEALTHOFFSET", &T::guiHealthOffset, 0.0f),
        Float("GUIHEALTHSCALE", &T::guiHealthScale, 1.0f),
        Bool("DRAWGUIHEALTH", &T::drawGuiHealth, false),
        Bool("GOD_MODE", &T::godMode, false),
        Bool("LIGHT_SENSITIVE", &T::lightSensitive, false),
        Bool("IGNORE_IMPULSE", &T::ignoreImpulse, false),
        Bool("IGNORE_DAMAGE", &T::ignoreDamage, false),
        Unsigned("DAMAGE_ON_CHILD_DEAD", &T::damageOnChildDead, 0),
        Float("SHIELD_FOV", &T::shieldFov, -1.0f),
        Bool("DAMAGE_TO_PARENT", &T::damageToParent, false),
        Bool("IGNORE_SELF_DAMAGE", &T::ignoreSelfDamage, false),
        Bool("BOSS_GUI", &T::bossGui, false),
        Bool("HEAL_ON_KILL", &T::healOnKill, true),
        String("NAME", &T::name, ""),
        Bool("SPAWN_ON_DAMAGE", &T::spawnOnDamage, false),
        String("SPAWN_ON_DAMAGE_ARCH", &T::spawnOnDamageArchetype, ""),
    };
    return keys;
}

bool CComponentTakeDamageDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    // Starts with every bit set, and each ignore key that is true clears its own. With
    // IGNORE_CONTACT_DAMAGE and IGNORE_ATTACK_DAMAGE set, projectiles and explosions still hurt.
    // Setting it anew here keeps a second Load from inheriting cleared bits.
    acceptedDamage = 0xFFFFFFFFu;
    const struct {
        const char* key;
        std::uint32_t bit;
    } ignored[] = {
        {"IGNORE_CONTACT_DAMAGE", kContactDamage},
        {"IGNORE_PROJECTILE_DAMAGE", kProjectileDamage},
        {"IGNORE_ATTACK_DAMAGE", kAttackDamage},
        {"IGNORE_EXPLOSION_DAMAGE", kExplosionDamage},
    };
    for (const auto& entry : ignored) {
        if (params.GetBool(entry.key, false))
            acceptedDamage &= ~entry.bit;
    }
    deadParticles.clear();
    // Needs deadBehaviour, so it has to come after ReadKeys. For the other behaviours the name
    // stays empty, and AcquireResources then leaves the particle slot alone.
    if (deadBehaviour == DEAD_BEHAVIOUR_EXPLOSION) {
        const char* text = params.GetString("DEAD_PARTICLES", "");
        // A std::string must not be assigned from a null pointer.
        deadParticles = text ? text : "";
    }
    SetLoaded(ok);
    return ok;
}

// Stops at the first failure and leaves what was acquired so far in place. A further call starts
// again at the top, where the bits in archetypesHeld keep it from taking the two effect archetypes
// twice.
bool CComponentTakeDamageDef::AcquireResources()
{
    CArchetypeManager* archetypes = GetArchetypeManager();
    if (!DefBlocks::AcquireDefResource(archetypes, DefBlocks::EResource::GUI,
                                       bossGui ? kBossHealthBarLayout : kHealthBarLayout, resourceHandles[kLayoutSlot]))
        return false;
    if (!deadParticles.empty() &&
        !DefBlocks::AcquireDefResource(archetypes, DefBlocks::EResource::PARTICLE_SYSTEM, deadParticles,
                                       resourceHandles[kParticlesSlot]))
        return false;
    if ((archetypesHeld & kHeldBerserkerFx) == 0) {
        if (!DefBlocks::AcquireArchetypes(archetypes, {kBerserkerFx}))
            return false;
        // Set only after success, so that ReleaseResources gives back exactly the archetypes that
        // were taken.
        archetypesHeld |= kHeldBerserkerFx;
    }
    if ((archetypesHeld & kHeldPlayerDeadFx) == 0) {
        if (!DefBlocks::AcquireArchetypes(archetypes, {kPlayerDeadFx}))
            return false;
        archetypesHeld |= kHeldPlayerDeadFx;
    }
    for (std::size_t i = 0; i < std::size(kStatusTextures); ++i) {
        if (!DefBlocks::AcquireDefResource(archetypes, DefBlocks::EResource::TEXTURE, kStatusTextures[i],
                                           resourceHandles[kFirstTextureSlot + i]))
            return false;
    }
    return true;
}

void CComponentTakeDamageDef::ReleaseResources()
{
    CArchetypeManager* archetypes = GetArchetypeManager();
    DefBlocks::ReleaseDefResource(archetypes, DefBlocks::EResource::GUI, resourceHandles[kLayoutSlot]);
    DefBlocks::ReleaseDefResource(archetypes, DefBlocks::EResource::PARTICLE_SYSTEM, resourceHandles[kParticlesSlot]);
    // Tested per archetype, because AcquireResources may have failed between the two. Clearing the
    // bits afterwards makes a second release skip both.
    if ((archetypesHeld & kHeldBerserkerFx) != 0)
        DefBlocks::ReleaseArchetypes(archetypes, {kBerserkerFx});
    if ((archetypesHeld & kHeldPlayerDeadFx) != 0)
        DefBlocks::ReleaseArchetypes(archetypes, {kPlayerDeadFx});
    archetypesHeld = 0;
    for (std::size_t i = 0; i < std::size(kStatusTextures); ++i)
        DefBlocks::ReleaseDefResource(archetypes, DefBlocks::EResource::TEXTURE, resourceHandles[kFirstTextureSlot + i]);
    // The handles are reset as well as the bits, so no slot keeps a handle that has been given
    // back.
    resourceHandles.fill(-1);
    IComponentDef::ReleaseResources();
}

// Writes the low byte first by shifting, so the layout depends neither on the host's byte order
// nor on struct padding. An entityId of 0x1234 goes out as 0x34, 0x12; shown follows in bytes 2
// and 3, flags in bytes 4 to 7.
void SDamageMessage::Write(std::uint8_t out[kSize]) const
{
    out[0] = static_cast<std::uint8_t>(entityId & 0xFF);
    out[1] = static_cast<std::uint8_t>(entityId >> 8);
    out[2] = static_cast<std::uint8_t>(shown & 0xFF);
    out[3] = static_cast<std::uint8_t>(shown >> 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<std::uint8_t>(flags >> (8 * i));
}

void SPlayerHUDInfo::Write(std::uint8_t out[kSize]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(kind >> (8 * i));
    out[4] = playerSlot;
    out[5] = other;
    // Written although they carry nothing: Resurrect passes an uninitialised array and sends all
    // of it.
    out[6] = 0;
    out[7] = 0;
}

// Null when there is no definition or it is of another type, so callers have to test the result.
const CComponentTakeDamageDef* CComponentTakeDamage::Def() const
{
    return dynamic_cast<const CComponentTakeDamageDef*>(GetDef());
}

// Asks the stats each time, so a modifier on STAT_HEALTH counts at once. Without stats the result
// is 0, which is why GetHealthPercent and UpdateBerserker test it before dividing.
std::uint32_t CComponentTakeDamage::MaximumHealth() const
{
    CComponentStats* stats = CComponentStats::Of(GetEntity());
    return stats ? Truncated(stats->GetStat(STAT_HEALTH)) : 0;
}

bool CComponentTakeDamage::Init()
{
    if (!IComponent::Init())
        return false;
    // Copied into the component, so that each entity has its own values. Without a definition the
    // members keep their initial ones.
    if (const CComponentTakeDamageDef* def = Def()) {
        godMode = def->IsGodMode();
        invulnerableTime = def->GetInvulnerableTime();
        deathBehaviour = def->GetDeadBehaviour();
        shieldAngle = def->GetShieldFov();
    }
    SetInitialised(true);
    return true;
}

bool CComponentTakeDamage::PostInit()
{
    if (!IComponent::PostInit())
        return false;
    // Starts at full health. lastMaximum gets the same value, so that Update reacts only to growth
    // from here on. Without stats, health keeps its initial value.
    if (CComponentStats::Of(GetEntity()) != nullptr)
        health = lastMaximum = MaximumHealth();
    return true;
}

void CComponentTakeDamage::Deinit()
{
    // The modifier sits in the stats component under this owner id and would stay there if it were
    // not taken out now.
    if (berserker && berserkerApplied)
        EndBerserker();
    DestroyOwnedEntity(GetEntity(), berserkerEffect);
    recentAttackers.clear();
    IComponent::Deinit();
}

// Removes the modifier by the same stat and owner id that UpdateBerserker added it with. berserker
// itself stays on, so the rage can start again when health drops once more.
void CComponentTakeDamage::EndBerserker()
{
    if (CComponentStats* stats = CComponentStats::Of(GetEntity()))
        stats->RemoveModifier(STAT_DAMAGE, GetOwnerId());
    DestroyOwnedEntity(GetEntity(), berserkerEffect);
    berserkerApplied = false;
}

// Does not look at deathState: zero health counts as dead at once, and an entity whose loa reports
// a dead god counts as dead with health left.
bool CComponentTakeDamage::IsDead() const
{
    if (health == 0)
        return true;
    const CEntity* entity = GetEntity();
    const auto* loa =
        entity ? dynamic_cast<const CComponentLoa*>(entity->GetComponentConst(COMPONENT_LOA)) : nullptr;
    return loa != nullptr && loa->HasGodDied();
}

void CComponentTakeDamage::ResetHealth()
{
    CComponentStats* stats = CComponentStats::Of(GetEntity());
    // Without stats deathState stays as it was too, so such an entity does not come back to life
    // here.
    if (stats == nullptr)
        return;
    health = MaximumHealth();
    deathState = DEATH_STATE_ALIVE;
}

// Only ever lowers health. Without stats there is no maximum to hold it to, and the value stays.
void CComponentTakeDamage::ClampHealth()
{
    if (CComponentStats::Of(GetEntity()) != nullptr)
        health = std::min(health, MaximumHealth());
}

float CComponentTakeDamage::GetHealthPercent() const
{
    const std::uint32_t maximum = MaximumHealth();
    if (maximum == 0)
        return 0.0f;
    // A health of 30 with a maximum of 120 gives 25.
    return static_cast<float>(health) * 100.0f / static_cast<float>(maximum);
}

// Neither clamps nor touches deathState: a value above the maximum lasts until the next
// ClampHealth, and zero does not by itself start Die.
void CComponentTakeDamage::SetHealth(float value) { health = Truncated(value); }

bool CComponentTakeDamage::IgnoresDamage() const
{
    const CComponentTakeDamageDef* def = Def();
    return def != nullptr && def->IgnoresDamage();
}

void CComponentTakeDamage::Heal(std::uint32_t amount)
{
    if (noHealing)
        return;
    CComponentStats* stats = CComponentStats::Of(GetEntity());
    // The heal modifier is a percentage: an amount of 40 at 150 gives 60. Without stats the amount
    // counts as it is.
    const std::uint32_t gained =
        stats ? RoundHalfUp(static_cast<float>(amount) * stats->GetStat(STAT_HEAL_MODIFIER) * 0.01f) : amount;
    // Comparing with the room left finds an overflow without causing one; a wrapped sum would turn
    // a large heal into almost no health. ClampHealth then brings the result down to the maximum.
    health = gained > 0xFFFFFFFFu - health ? 0xFFFFFFFFu : health + gained;
    ClampHealth();
}

void CComponentTakeDamage::SetBerserker(bool on, float value)
{
    // The modifier goes also when its effect entity is gone already: it
    // must not outlive the rage.
    if (berserker && !on && berserkerApplied)
        EndBerserker();
    // Only arms the rage. The modifier and the effect come from UpdateBerserker, once health is
    // low enough.
    berserker = on;
    berserkerValue = value;
    berserkerApplied = false;
}

void CComponentTakeDamage::RemoveExtraLife()
{
    if (extraLives > 0)
        --extraLives;
}

void CComponentTakeDamage::RememberAttacker(const CHandle<CEntity>& attacker)
{
    if (attacker.Get() == nullptr)
        return;
    // One entry per attacker: another hit restarts its time instead of adding a second entry.
    for (SRecentAttacker& recent : recentAttackers) {
        if (recent.attacker == attacker) {
            recent.timeLeft = kRecentAttackerTime;
            return;
        }
    }
    recentAttackers.push_back({attacker, kRecentAttackerTime});
}

void CComponentTakeDamage::SendDamageMessage(const CEntity& self, const CEntity* root, std::uint16_t shown,
                                             std::uint32_t flags)
{
    CWorld* world = WorldOf(&self);
    IServer* server = world ? world->GetServer() : nullptr;
    if (server == nullptr)
        return;
    SDamageMessage message;
    message.entityId = self.GetId();
    message.shown = shown;
    message.flags = flags;
    std::uint8_t bytes[SDamageMessage::kSize];
    message.Write(bytes);
    // 255 (and any slot with the all-clients bit) is no player: nobody gets it.
    const auto send = [&](std::uint8_t owner) {
        if ((owner & 0x80) == 0)
            server->SendLogicCommandChannel2(owner, SDamageMessage::kCommand, bytes, sizeof bytes);
    };
    // The victim's player is left out when the victim is its own root, because the next test
    // already sends to that player. Someone who hurts himself thus gets one message, not two.
    if (self.IsPlayer() && root != &self)
        send(self.GetOwnerPlayerIndex());
    if (root != nullptr && root->IsPlayer())
        send(root->GetOwnerPlayerIndex());
}

void CComponentTakeDamage::HitReaction(const CHandle<CEntity>& attacker, const CHandle<CEntity>& root,
                                       const CVector3& source, float force, bool shielded, bool noInvulnerability)
{
    CEntity* self = GetEntity();
    const CComponentTakeDamageDef* def = Def();
    CEntity* hitter = attacker.Get();
    if (hitter != nullptr && def != nullptr && !def->IgnoresImpulse()) {
        if (auto* physic = dynamic_cast<CComponentPhysic*>(self->GetComponent(COMPONENT_PHYSIC))) {
            CVector3 from = source;
            const CComponentDamage* dealer = DamageOf(hitter);
            // For such a dealer the push comes from its topmost owner's position instead of the
            // source passed in, as long as that owner still exists.
            if (dealer != nullptr && dealer->AppliesImpulseFromParent()) {
                if (const CEntity* owner = RootOf(attacker).Get())
                    from = owner->GetPosition();
            }
            CVector3 d = self->GetPosition() - from;
            // The push is horizontal and does not weaken with distance. From (0, 0, 0) to (3, 2,
            // 4) the difference becomes (3, 0, 4) with length 5, so a force of 10 pushes by (6, 0,
            // 8). When both stand on the same spot nothing is normalised, which avoids a division
            // by zero and leaves next to no push.
            d.y = 0.0f;
            const float length = d.Length();
            if (length > kTolerance)
                d = d * (1.0f / length);
            physic->ApplyImpulse(d * force);
        }
    }
    // A shielded hit still pushes and is still remembered, but brings neither the flash nor the
    // invulnerable time.
    if (!shielded) {
        // Despite its name this timer also blocks damage, since OnCollision returns while it runs.
        // In an arena match it is set to 0, so the next contact can hurt at once.
        if (!noInvulnerability)
            invulnerableDisplayTime = IsArenaMatch(WorldOf(self)) ? 0.0f : invulnerableTime;
        hurtFlashTime = def ? def->GetRedTime() : 0.2f;
    }
    RememberAttacker(root);
}

void CComponentTakeDamage::Update(float dt)
{
    CEntity* self = GetEntity();
    if (self == nullptr)
        return;
    CComponentStats* stats = CComponentStats::Of(self);
    // 1. A player at full health stays full while the maximum grows.
    if (self->IsPlayer() && stats != nullptr) {
        const std::uint32_t maximum = MaximumHealth();
        // Comparing with the old maximum shows whether the player was full before the growth. From
        // 100 to 120, a health of 100 becomes 120, while 80 stays 80. A shrinking maximum is left
        // to ClampHealth.
        if (lastMaximum < maximum && health == lastMaximum)
            health = maximum;
        lastMaximum = maximum;
    }
    // 2.
    for (SRecentAttacker& recent : recentAttackers)
        recent.timeLeft -= dt;
    // An attacker may vanish before its time is up, so dead handles are dropped as well.
    std::erase_if(recentAttackers, [](const SRecentAttacker& recent) {
        return recent.timeLeft <= kTolerance || recent.attacker.Get() == nullptr;
    });
    // 3, 4.
    timeSinceDeath += dt;
    if (deathState == DEATH_STATE_ALIVE) {
        regenerationClock += dt;
        // Heals in steps, not per frame. What exceeds the second is dropped by the reset below: at
        // 0.3 s a frame the clock reads 1.2 when it fires, so the steps are 1.2 s apart.
        if (regenerationClock > 1.0f) {
            if (stats != nullptr && stats->HasStat(STAT_HEALTH_REGEN)) {
                const float regeneration = stats->GetStat(STAT_HEALTH_REGEN);
                // Rounded up, so even a regeneration of 0.2 heals 1 before Heal applies its
                // modifier; 2.3 heals 3.
                if (regeneration > 0.0f)
                    Heal(Truncated(std::ceil(regeneration)));
            }
            regenerationClock = 0.0f;
        }
        ClampHealth();
    } else if (deathState == DEATH_STATE_CORPSE) {
        const CComponentTakeDamageDef* def = Def();
        // Die sets timeSinceDeath to zero when the corpse state begins, so this measures the age
        // of the corpse. A player's corpse is not removed here, however old it gets.
        if (def != nullptr && def->GetCorpseTime() <= timeSinceDeath && !self->IsPlayer()) {
            if (CEntityManager* manager = self->GetEntityManager())
                manager->DestroyEntity(self, true, true);
        }
    }
    // 5.
    invulnerableDisplayTime = std::max(0.0f, invulnerableDisplayTime - dt);
    invulnerableTimeLeft = std::max(0.0f, invulnerableTimeLeft - dt);
    hurtFlashTime = std::max(0.0f, hurtFlashTime - dt);
    // 6, 7.
    if (berserker && stats != nullptr)
        UpdateBerserker();
    if (spawnOnDamageCooldown > 0.0f)
        spawnOnDamageCooldown -= dt;
}

void CComponentTakeDamage::UpdateBerserker()
{
    CEntity* self = GetEntity();
    // Used below without a null test: Update calls this method only when the stats exist.
    CComponentStats* stats = CComponentStats::Of(self);
    const std::uint32_t maximum = MaximumHealth();
    // Without a positive HEALTH there is no ratio: the berserker never starts.
    if (maximum == 0)
        return;
    const float ratio = static_cast<float>(health) / static_cast<float>(maximum);
    if (ratio <= kBerserkerRatio + kTolerance) {
        // Already raging: without this return the modifier and the effect would be added again on
        // every update.
        if (berserkerApplied)
            return;
        stats->AddModifier(STAT_DAMAGE, STAT_MODIFIER_MULTIPLY, berserkerValue, GetOwnerId(), STAT_PRIORITY_MEDIUM);
        berserkerApplied = true;
        if (CEntityManager* manager = self->GetEntityManager())
            berserkerEffect = manager->SpawnEntity(self->GetTeam(), kBerserkerFx, self->GetPosition(), CVector3(),
                                                   self->GetHandle(), -1, CComponentParamsMap(),
                                                   self->GetDirectionIndex(), true, 0, 0);
    } else if (berserkerApplied) {
        // Health has risen above the limit again, by healing for instance, or the maximum has
        // shrunk.
        EndBerserker();
    }
}

void CComponentTakeDamage::OnCollision(const SPhysicContactEx& contact)
{
    IComponent::OnCollision(contact);
    CEntity* self = GetEntity();
    CEntity* other = contact.otherEntity.Get();
    const CComponentTakeDamageDef* def = Def();
    if (self == nullptr || other == nullptr || def == nullptr || deathState != DEATH_STATE_ALIVE ||
        contact.otherBody == nullptr || (contact.otherBody->GetFlags() & PHYSIC_BODY_NO_DAMAGE) != 0 ||
        invulnerableDisplayTime > kTolerance)
        return;
    // 1.
    CComponentDamage* dealer = DamageOf(other);
    // Both are needed: the damage component holds the rules of the hit, the stats hold its amount.
    CComponentStats* dealerStats = CComponentStats::Of(other);
    if (dealer == nullptr || dealerStats == nullptr)
        return;
    // Unless the dealer damages all, only the opposite team is hurt.
    if (!dealer->DamagesAll() && !TestTeamRelation(other->GetTeam(), self->GetTeam(), TEAM_RELATION_OPPOSITE))
        return;
    // 2.
    const std::uint32_t kind = DamageKindOf(contact.otherGroup);
    if ((kind & def->GetAcceptedDamage()) == 0)
        return;
    // 3.
    const CHandle<CEntity> root = RootOf(contact.otherEntity);
    // Compares the topmost owner, so it also covers an entity's own projectiles and not just
    // direct contact with itself.
    if (def->IgnoresSelfDamage() && root.Get() == self)
        return;
    // The cooldown is kept per victim, so a dealer touching several entities can still hurt the
    // others. RegisterHit at the end of this method records the victim.
    if (dealer->IsInCooldownFor(self->GetHandle()))
        return;
    // 4. Attacks and explosions do not reach through walls.
    if (kind == CComponentTakeDamageDef::kAttackDamage || kind == CComponentTakeDamageDef::kExplosionDamage) {
        CWorld* world = WorldOf(self);
        CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
        if (physics != nullptr) {
            // The mask has one bit per collision group, at the position of the group's number.
            constexpr std::uint16_t kWalls = (1u << COLLISION_GROUP_STATIC_WALL) | (1u << COLLISION_GROUP_STATIC);
            const CVector3 lift(0.0f, 0.1f, 0.0f);
            bool hit = physics->RayCast(kWalls, other->GetPosition() + lift, self->GetPosition() + lift, nullptr);
            const CEntity* rootEntity = root.Get();
            if (hit && rootEntity != nullptr && rootEntity != other) {
                // The dealer may stand in a wall while its owner is clear of it.
                CVector3 toRoot = rootEntity->GetPosition() - other->GetPosition();
                toRoot.y = 0.0f;
                const float length = toRoot.Length();
                if (length > kTolerance) {
                    // Tries again from one unit nearer to the owner. With the dealer at (4, 0, 0)
                    // and its owner at (0, 0, 0), the ray starts at (3, 0.1, 0). If the two share
                    // a horizontal position there is no direction to move in, and the first result
                    // stands.
                    const CVector3 start = other->GetPosition() + toRoot * (1.0f / length) + lift;
                    hit = physics->RayCast(kWalls, start, self->GetPosition() + lift, nullptr);
                }
            }
            if (hit)
                return;
        }
    }
    // 5.
    const std::uint32_t amount = Truncated(dealerStats->GetStat(STAT_DAMAGE));
    const CVector3 position = contact.point;
    SDamageOptions options;
    options.applyImpulseAlways = dealer->AppliesImpulseAlways();
    options.percentDamage = dealer->IsPercentDamage();
    const CHandle<CEntity> dealerHandle = contact.otherEntity;
    ApplyDamage(dealerHandle, position, amount, dealer->GetImpulseForce(), options, 0);
    // Looked up again through the handle, because ApplyDamage can set off events that destroy the
    // dealer and leave the earlier pointer dangling.
    if (CComponentDamage* still = DamageOf(dealerHandle.Get()))
        still->RegisterHit(self->GetHandle());
}

void CComponentTakeDamage::HandleEntityEvent(const SEntityEvent& event)
{
    const CComponentTakeDamageDef* def = Def();
    if (event.type == ENTITY_EVENT_CHILD_DEAD) {
        if (def != nullptr && def->GetDamageOnChildDead() > 0) {
            // The damage has no attacker and no position, so there is nobody to be pushed away
            // from and nobody to return thorns to.
            SDamageOptions options;
            options.noHitReaction = true;
            options.noThorns = true;
            ApplyDamage(CHandle<CEntity>(), CVector3(), def->GetDamageOnChildDead(), 0.0f, options, 0);
        }
    } else if (event.type == ENTITY_EVENT_CRIT_DONE) {
        if (CComponentStats* stats = CComponentStats::Of(GetEntity())) {
            // The stat is a percentage of the event's value: 10 with a value of 50 heals 5. Heal
            // then applies the heal modifier on top.
            const float heal = stats->GetStat(STAT_HEAL_ON_CRIT) * 0.01f * static_cast<float>(event.value);
            if (heal > kTolerance)
                Heal(RoundHalfUp(heal));
        }
    }
}

void CComponentTakeDamage::Kill(const CHandle<CEntity>& attacker)
{
    // A spent life replaces the whole death: Die does not run, so no killer is credited and no
    // death is announced.
    if (extraLives > 0) {
        Resurrect();
        return;
    }
    CEntity* self = GetEntity();
    if (self == nullptr)
        return;
    // Has to happen before Die, which may disable the component or destroy the entity.
    if (auto* frenzy = dynamic_cast<CComponentTavorak*>(self->GetComponent(COMPONENT_TAVORAK)); frenzy && frenzy->IsActive())
        frenzy->Deactivate();
    Die(attacker);
}

void CComponentTakeDamage::Die(const CHandle<CEntity>& killer)
{
    CEntity* self = GetEntity();
    const CComponentTakeDamageDef* def = Def();
    if (self == nullptr || def == nullptr)
        return;
    // What the later steps need, taken now: a destruction during the
    // manager's flush deletes the entity, and this component with it.
    CEntityManager* manager = self->GetEntityManager();
    CWorld* world = WorldOf(self);
    const CHandle<CEntity> selfHandle = self->GetHandle();
    const CHandle<CEntity> parent = self->GetParentHandle();
    const CVector3 position = self->GetPosition();
    const std::uint16_t id = self->GetId();
    const std::int32_t group = self->GetCollisionGroup();
    // Only the low four bits of the team decide, so 0x02 and 0x12 both count as enemy.
    const bool enemy = (self->GetTeam() & 0x0F) == 2;
    const bool player = self->IsPlayer();
    const std::uint8_t team = self->GetTeam();
    const std::int32_t deadEvent = def->GetDeadEvent();
    const std::int32_t persistentEvent = def->GetPersistentEvent();
    const bool healsOnKill = def->HealsOnKill();
    // 1, 2.
    const CHandle<CEntity> rootKiller = RootOf(killer);
    self->SendEntityEvent(SEntityEvent::FromTypeEntitiesAndName(ENTITY_EVENT_DEAD, selfHandle, killer, ""));
    // 3.
    if (selfHandle.Get() != nullptr) {
        if (deathBehaviour == CComponentTakeDamageDef::DEAD_BEHAVIOUR_LEAVE_CORPSE) {
            self->DisableAllComponents();
            // A corpse still needs a few components. This one must stay on so that Update can
            // count the corpse time and remove the body.
            for (const EComponentType type :
                 {COMPONENT_TAKE_DAMAGE, COMPONENT_ANIMATION, COMPONENT_SNAKE, COMPONENT_SPAWN_ON_DESTROY})
                self->SetComponentEnabled(type, true);
            const CMatchManager* match = world ? world->GetMatchManager() : nullptr;
            if (player && match != nullptr && match->KeepsPlayerCorpses()) {
                // world cannot be null here, since match was obtained through it.
                world->DecrementTeamLives();
                for (const EComponentType type : {COMPONENT_LOA, COMPONENT_USABLE, COMPONENT_PHYSIC})
                    self->SetComponentEnabled(type, true);
            }
            // From now on OnCollision ignores contacts and Update stops regenerating.
            deathState = DEATH_STATE_CORPSE;
            timeSinceDeath = 0.0f;
        } else if (manager != nullptr) {
            // The explosion differs only in what the client shows.
            manager->DestroyEntity(self, true, true);
        }
    }
    // 4.
    if (CComponentDamage* dealer = DamageOf(killer.Get()))
        dealer->OnVictimKilled(position);
    // 5 to 7.
    if (world != nullptr) {
        if (deadEvent != WORLD_EVENT_NONE) {
            const CEntity* credited = rootKiller.Get();
            // 0xFFFF stands for no killer, as when the damage came from a dead child.
            world->BroadcastWorldEvent(SWorldEvent(deadEvent, id, credited ? credited->GetId() : 0xFFFF));
        }
        if (persistentEvent != 0)
            world->AddPersistentEvent(persistentEvent);
        if (healsOnKill)
            world->BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ENTITY_DEAD, id));
    }
    // 8. The kill is credited to the topmost owner.
    if (CEntity* credited = rootKiller.Get()) {
        SEntityEvent killed(ENTITY_EVENT_KILLEDENTITY, 0);
        killed.source = selfHandle;
        credited->SendEntityEvent(killed);
        if ((group == COLLISION_GROUP_CHARACTERS || group == COLLISION_GROUP_SNAKE) && enemy) {
            // Each event can destroy the killer, so its handle is resolved again before every
            // further use.
            if ((credited = rootKiller.Get()) != nullptr) {
                killed.type = ENTITY_EVENT_KILLEDENEMY;
                credited->SendEntityEvent(killed);
            }
            if (world != nullptr)
                world->BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ENTITY_KILLED, id));
        }
        if ((credited = rootKiller.Get()) != nullptr) {
            if (CMatchManager* match = world ? world->GetMatchManager() : nullptr)
                match->OnKill(credited->GetId(), id);
        }
        credited = rootKiller.Get();
        CComponentStats* killerStats = CComponentStats::Of(credited);
        if (healsOnKill && killerStats != nullptr) {
            // Heals a percentage of the killer's own maximum: a STAT_HEALTH of 200 with 5 on kill
            // gives 10, before the heal modifier.
            if (CComponentTakeDamage* killerHealth = TakeDamageOf(credited))
                killerHealth->Heal(RoundHalfUp(killerStats->GetStat(STAT_HEALTH) *
                                               killerStats->GetStat(STAT_HEALTH_ON_KILL) * 0.01f));
            // Raised after the heal, which is therefore clamped to the old maximum. A player left
            // at full health is lifted to the new one by the next Update.
            killerStats->AddToStatBase(STAT_HEALTH, STAT_MODIFIER_ADD, killerStats->GetStat(STAT_MAXHEALTH_ON_KILL));
        }
    }
    // 9, 10.
    if (CEntity* up = parent.Get()) {
        SEntityEvent childDead(ENTITY_EVENT_CHILD_DEAD, 0);
        childDead.source = selfHandle;
        up->SendEntityEvent(childDead);
    }
    // Uses only saved values and no parent handle, because the player's entity may be gone by now.
    if (player && manager != nullptr)
        manager->SpawnEntity(team, kPlayerDeadFx, position, CVector3(), CHandle<CEntity>(), -1,
                             CComponentParamsMap(), 0, false, 0, 0);
}

void CComponentTakeDamage::Resurrect()
{
    CEntity* self = GetEntity();
    if (self == nullptr)
        return;
    // The event carries the count before the deduction: with 2 lives it reports 2, and 1 remains.
    const std::int32_t livesBefore = extraLives;
    ResetHealth();
    RemoveExtraLife();
    self->SendEntityEvent(SEntityEvent(ENTITY_EVENT_RESURRECT, livesBefore));
    self->MarkAllHistoryDirty();
    // Needed for a corpse, whose components Die disabled.
    self->EnableAllComponents(true);
    CWorld* world = WorldOf(self);
    if (world != nullptr) {
        if (self->IsPlayer())
            world->BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_PLAYER_RESURRECT, self->GetId()));
        // An entity without a player announces nothing.
        if (IServer* server = world->GetServer()) {
            SPlayerHUDInfo info;
            info.playerSlot = self->GetOwnerPlayerIndex();
            std::uint8_t bytes[SPlayerHUDInfo::kSize];
            info.Write(bytes);
            server->SendLogicCommandToOwner(self->GetOwnerPlayerIndex(), SPlayerHUDInfo::kCommand, bytes,
                                            sizeof bytes);
        }
    }
    // The first timer blocks damage in OnCollision. It gets the full time in an arena match too,
    // unlike after a hit.
    invulnerableDisplayTime = invulnerableTime;
    invulnerableTimeLeft = invulnerableTime;
}

void CComponentTakeDamage::WriteSnapshot(SNetEntityState& state)
{
    const bool dead = IsDead();
    // The bits are added to what the flags already hold. A dead entity is not shown as
    // invulnerable even while the timer runs, though it can still carry the hurt bit.
    if (invulnerableDisplayTime > kTolerance && !dead)
        state.flags |= kSnapshotInvulnerable;
    if (hurtFlashTime > kTolerance)
        state.flags |= kSnapshotHurt;
    if (dead)
        state.flags |= kSnapshotDead;
    state.*SnapshotLayout::kHealth = health;
    state.*SnapshotLayout::kHealthStat = MaximumHealth();
}

void CComponentTakeDamage::WriteSpawnData(SNetPlayerBlock& block)
{
    // The field is one byte: 300 lives go out as 255 and a negative count as 0. A bare cast would
    // turn 256 into 0.
    block.extraLives = static_cast<std::uint8_t>(std::clamp(extraLives, 0, 255));
}

void CComponentTakeDamage::WriteOwnerData(SNetOwnerEntry& entry)
{
    // The same pair as in WriteSnapshot, health and current maximum, but without the state flags.
    entry.health = health;
    entry.healthStat = MaximumHealth();
}
