/*
 * Carries out world-changing actions for a performing entity, in two halves: definition classes
 * read their settings from a node, and action classes act on them in Perform. Perform resolves the
 * performer's handle, does nothing if it or another needed object is missing, and then works
 * through the entity, its manager or its world. Stats meant for a spawned entity travel in a
 * params map that is filled before the spawn call. Most actions finish inside Perform, but a SHOOT
 * burst keeps its state in the action and needs Update calls to fire and finish.
 */
#include "game/actions/ActionsWorld.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/actions/ActionKindUtil.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/rules/ComponentLoa.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "game/world/WorldEvent.h"
#include "game/world/physics/PhysicWorld.h"

#include <cmath>

using ActionKinds::WorldOf;
using ActionKinds::DefOf;
using ActionKinds::Text;

namespace {

// STATIC_WALL, STATIC_HOLE and STATIC.
constexpr std::uint16_t kMoveMask = 28;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// Unit vector in the horizontal plane for a yaw in radians: yaw 0 gives (0, 0, 1) and a quarter
// turn, about 1.571, gives (1, 0, 0).
CVector3 YawDirection(float yaw)
{
    return CVector3(std::sin(yaw), 0.0f, std::cos(yaw));
}

// The player of the entity's slot while that player is in the game.
const CPlayer* PlayerOf(const CEntity& entity)
{
    // Index 255 is turned away here, so the slot lookup below is not made with it.
    if (!entity.IsPlayer() || entity.GetOwnerPlayerIndex() == 255)
        return nullptr;
    const CWorld* world = WorldOf(&entity);
    const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    const CPlayer* player = players ? players->GetPlayerInSlot(entity.GetOwnerPlayerIndex()) : nullptr;
    return player && player->IsInGame() ? player : nullptr;
}

} // namespace

// The input's angle is in degrees and is scaled to radians, so 90 becomes about 1.571. The
// fallback comes back unscaled and must already be in radians.
float GetPlayerFacingYaw(const CEntity& entity, float fallback)
{
    const CPlayer* player = PlayerOf(entity);
    return player ? player->GetInput().GetFacingAngle() * kDegreesToRadians : fallback;
}

// Differs from the facing yaw just in reading the move stick. CActionDecoy uses it to blink where
// the player is steering, not where the player aims.
float GetPlayerMoveYaw(const CEntity& entity, float fallback)
{
    const CPlayer* player = PlayerOf(entity);
    return player ? player->GetInput().GetMoveStick().GetAngle() * kDegreesToRadians : fallback;
}

// Archetype resources

bool CActionDefArchetype::AcquireArchetype(const std::string& name)
{
    CArchetypeManager* manager = GetArchetypeManager();
    // Failing here leaves the stored name untouched, so a later release has nothing to give back
    // for this attempt.
    if (name.empty() || !manager)
        return false;
    // The manager counts a failed attempt too, so the release gives it back.
    acquired = name;
    return manager->AcquireArchetypeByName(name);
}

void CActionDefArchetype::ReleaseResources()
{
    if (!acquired.empty())
        GetArchetypeManager()->ReleaseArchetypeByName(acquired);
    // Forgetting the name makes a repeated release do nothing instead of giving the same archetype
    // back twice.
    acquired.clear();
}

void SInheritedStats::Load(const DefinitionBlock::CDefNodeRef& node)
{
    inheritDamage = node.GetBool("INHERIT_DAMAGE", false);
    inheritHp = node.GetBool("INHERIT_HP", false);
    damageFactor = node.GetFloat("DAMAGE_FACTOR", 1.0f);
    hpFactor = node.GetFloat("HP_FACTOR", 1.0f);
    useSkillFactor = node.GetBool("USE_SKILL_FACTOR", false);
}

void SInheritedStats::Fill(CEntity* from, CComponentParamsMap& params) const
{
    CComponentStats* stats = CComponentStats::Of(from);
    // An entity without stats leaves params as it came; the spawn still goes ahead.
    if (!stats)
        return;
    if (inheritDamage) {
        // With a damage stat of 20, a factor of 0.5 and a skill factor of 1.5, the spawn gets 20 *
        // 0.5 * 1.5 = 15.
        float damage = stats->GetStat(STAT_DAMAGE) * damageFactor;
        if (useSkillFactor)
            damage *= stats->GetStat(STAT_SKILL_FACTOR);
        params.AddParams(COMPONENT_STATS).SetFloat("DAMAGE", damage);
    }
    // Health is scaled by its own factor alone; the skill factor applies to damage.
    if (inheritHp)
        params.AddParams(COMPONENT_STATS).SetFloat("HEALTH", stats->GetStat(STAT_HEALTH) * hpFactor);
}

// SPAWN

bool CActionDefSpawn::Load(const DefinitionBlock::CDefNodeRef& node)
{
    // The remaining fields are read even if the base load fails, and the result reports the base
    // load alone. An empty SPAWN_ARCH is therefore not a load error; it fails later in
    // AcquireResources, and Perform checks for it as well.
    const bool ok = IActionDef::Load(node);
    spawnArchetype = Text(node.GetString("SPAWN_ARCH", ""));
    attach = node.GetBool("ATTACH", false);
    inherited.Load(node);
    return ok;
}

// The spawn appears at the performer's position with zero velocity, in the performer's team and
// zone.
void CActionSpawn::Perform(CHandle<CEntity> performer, CHandle<CEntity>, const float*, const std::uint32_t*)
{
    const auto& def = DefOf<CActionDefSpawn>(*this);
    CEntity* self = performer.Get();
    if (def.spawnArchetype.empty() || !self)
        return;
    CComponentParamsMap params;
    def.inherited.Fill(self, params);
    self->GetEntityManager()->SpawnEntity(self->GetTeam(), def.spawnArchetype, self->GetPosition(), CVector3(),
                                          performer, self->GetZoneId(), params, 0, def.attach, 0, 0);
}

// SHOOT

bool CActionDefShoot::Load(const DefinitionBlock::CDefNodeRef& node)
{
    const bool ok = IActionDef::Load(node);
    projectileArchetype = Text(node.GetString("PROJ_ARCH", ""));
    projectileSpeed = node.GetFloat("PROJ_SPEED", 10.0f);
    shootAngle = node.GetFloat("SHOOT_ANGLE", 0.0f);
    velocityY = node.GetFloat("VEL_Y", 0.0f);
    delay = node.GetFloat("DELAY", 0.0f);
    // Left at 0, this selects the single immediate shot whatever DELAY says.
    numShots = node.GetUInt("NUM_SHOTS", 0);
    randomAngle = node.GetFloat("RAND_ANGLE", 0.0f);
    randomVelocityY = node.GetFloat("RAND_VEL_Y", 0.0f);
    randomSpeed = node.GetFloat("RAND_SPEED", 0.0f);
    juvoRequired = node.GetUInt("JUVO_REQ", 0);
    inherited.Load(node);
    return ok;
}

// NaN fails whatever the requirement, even 0, while positive infinity passes. The first test is
// written as a negated "less than" so that NaN enters that branch too.
bool MeetsJuvoRequirement(float loaValue, std::uint32_t required)
{
    // Cut towards zero as a whole number; a value beyond any requirement passes.
    if (!(loaValue < 4294967296.0f))
        return !std::isnan(loaValue);
    // Handled before the cast, because converting -1 or lower to an unsigned type is undefined. A
    // negative value meets just a requirement of 0.
    if (loaValue < 0.0f)
        return required == 0;
    // The value is now from 0 up to below 2^32, so the cast is well defined. 99.9 becomes 99 and
    // misses a requirement of 100.
    return static_cast<std::uint32_t>(loaValue) >= required;
}

void CActionShoot::Perform(CHandle<CEntity> performer, CHandle<CEntity>, const float* angle, const std::uint32_t*)
{
    const auto& def = DefOf<CActionDefShoot>(*this);
    if (def.juvoRequired > 0) {
        CEntity* self = performer.Get();
        // An entity without this component is not held back: the shot is refused just when the
        // component exists and its value is too low.
        const auto* loa = self ? dynamic_cast<const CComponentLoa*>(self->GetComponent(COMPONENT_LOA)) : nullptr;
        if (loa && !MeetsJuvoRequirement(loa->GetLoaValue(), def.juvoRequired))
            return;
    }
    // Both settings are needed for a burst; a shot count without a delay, or a delay without a
    // count, gives one immediate shot. The first shot of a burst comes after one full delay, from
    // Update.
    if (def.numShots > 0 && def.delay > 0.0f) {
        shooter = performer;
        running = true;
        timer = 0.0f;
        shotsFired = 0;
        // The angle is copied because the burst goes on after this call, when the caller's pointer
        // may no longer be valid. The flag keeps a real override of 0 apart from no override.
        angleOverride = angle ? *angle : 0.0f;
        hasOverride = angle != nullptr;
        return;
    }
    // A single shot takes the whole SHOOT_ANGLE as its offset, unlike the first shot of a burst,
    // which has none.
    FireShots(performer, def.shootAngle, angle);
    running = false;
    angleOverride = 0.0f;
    hasOverride = false;
}

void CActionShoot::Update(float dt)
{
    if (!running)
        return;
    const auto& def = DefOf<CActionDefShoot>(*this);
    timer += dt;
    // At most one shot leaves per call, since the timer restarts from zero. With a delay of 0.5
    // and steps of 0.3, the shot goes on the second call, at 0.6, and the extra 0.1 is not carried
    // over.
    if (def.delay <= timer) {
        if (shooter.IsValid()) {
            // The offset grows with the shot index, so the burst sweeps to one side: a SHOOT_ANGLE
            // of 0.1 gives offsets of 0, 0.1 and 0.2 radians. The aim itself is looked up again
            // for each shot unless an override was stored.
            FireShots(shooter, def.shootAngle * static_cast<float>(shotsFired), hasOverride ? &angleOverride : nullptr);
            ++shotsFired;
        }
        timer = 0.0f;
    }
    // Checked after firing, so the call that fires the last shot also ends the burst and clears
    // its state.
    if (shotsFired >= def.numShots) {
        running = false;
        timer = 0.0f;
        shotsFired = 0;
        angleOverride = 0.0f;
        hasOverride = false;
    }
}

void CActionShoot::FireShots(const CHandle<CEntity>& from, float yawOffset, const float* angle)
{
    CEntity* self = from.Get();
    CWorld* world = WorldOf(self);
    if (!self || !world)
        return;
    const auto& def = DefOf<CActionDefShoot>(*this);
    CComponentParamsMap params;
    def.inherited.Fill(self, params);

    // The spreads draw from the world's own generator in the order angle, speed, height, and a
    // range of zero draws nothing. Reordering or adding draws changes the numbers that later users
    // of the generator get.
    CRandom& random = world->GetRandom();
    float offset = yawOffset;
    if (def.randomAngle > 0.0f)
        offset += RandomRange(random, -def.randomAngle, def.randomAngle);
    const float speedSpread = def.randomSpeed > 0.0f ? RandomRange(random, -def.randomSpeed, def.randomSpeed) : 0.0f;
    const float verticalSpread =
        def.randomVelocityY > 0.0f ? RandomRange(random, -def.randomVelocityY, def.randomVelocityY) : 0.0f;

    // The aim is chosen by priority: the override, then the facing of a player in the game, then
    // the yaw the entity displays.
    float yaw = self->GetDisplayedYaw();
    if (angle)
        yaw = *angle;
    else
        yaw = GetPlayerFacingYaw(*self, yaw);
    const CVector3 direction = YawDirection(offset != 0.0f ? yaw + offset : yaw);
    // The direction is level, so the speed is purely horizontal here. The vertical part is set
    // separately, and just for a positive VEL_Y; otherwise the shot flies level.
    CVector3 velocity = direction * (def.projectileSpeed + speedSpread);
    if (def.velocityY > 0.0f)
        velocity.y = def.velocityY + verticalSpread;

    // Stats, aim and velocity are settled before the event goes out, while team, position and zone
    // are read after it.
    self->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_SHOOT));
    // The event may have changed the shooter.
    self = from.Get();
    if (!self)
        return;
    // The projectile starts one unit ahead and one unit up: a shooter at the origin with yaw 0 and
    // no offset fires from (0, 1, 1).
    self->GetEntityManager()->SpawnEntity(self->GetTeam(), def.projectileArchetype,
                                          self->GetPosition() + direction + CVector3(0.0f, 1.0f, 0.0f), velocity,
                                          from, self->GetZoneId(), params, 0, false, 0, 0);
}

// DECOY

bool CActionDefDecoy::Load(const DefinitionBlock::CDefNodeRef& node)
{
    const bool ok = IActionDef::Load(node);
    distance = node.GetFloat("DIST", 1.0f);
    hpFactor = node.GetFloat("HP_FACTOR", 1.0f);
    damageFactor = node.GetFloat("DAMAGE_FACTOR", 1.0f);
    decoy = Text(node.GetString("DECOY", ""));
    return ok;
}

void CActionDecoy::Perform(CHandle<CEntity> performer, CHandle<CEntity>, const float*, const std::uint32_t*)
{
    CEntity* self = performer.Get();
    CWorld* world = WorldOf(self);
    if (!self || !world)
        return;
    const auto& def = DefOf<CActionDefDecoy>(*this);
    const float yaw = GetPlayerMoveYaw(*self, self->GetYaw());
    const CVector3 direction = YawDirection(yaw);
    // Kept from before the teleport: it anchors the room check and the ray, and it is where the
    // decoy is left behind.
    const CVector3 start = self->GetPosition();
    CVector3 target = start + direction * def.distance;

    bool acceptable = !world->IsCellBlocked(target);
    if (acceptable) {
        if (const CRandomDungeon* dungeon = world->GetRandomDungeon()) {
            // Just these two dungeon kinds also require the target to lie in the starting room;
            // elsewhere the cell test decides alone.
            const std::int32_t kind = dungeon->GetDungeonType();
            if (kind == DUNGEON_KIND_DUNGEON || kind == DUNGEON_KIND_BOSS)
                acceptable = dungeon->GetRoomIdAt(target) == dungeon->GetRoomIdAt(start);
        }
    }
    if (!acceptable) {
        // A refused target is replaced by a point one unit short of the first hit on the way: from
        // z = 0 along yaw 0, a hit at z = 5 gives z = 4.
        CPhysicWorld* physics = world->GetPhysicWorld();
        CVector3 hit;
        // Nothing hit (the cell or the room refused the target): no blink.
        if (physics && physics->RayCast(kMoveMask, start, target, &hit))
            target = hit - direction;
        else
            target = start;
    }
    self->Teleport(target);

    // Without a decoy name the action is just the blink.
    if (def.decoy.empty())
        return;
    CComponentParamsMap params;
    // Health and damage are both written whenever the entity has stats, with no switches as in
    // SInheritedStats. An HP_FACTOR of 0.5 turns 80 health into 40.
    if (CComponentStats* stats = CComponentStats::Of(self)) {
        CComponentParams& entry = params.AddParams(COMPONENT_STATS);
        entry.SetFloat("HEALTH", stats->GetStat(STAT_HEALTH) * def.hpFactor);
        entry.SetFloat("DAMAGE", stats->GetStat(STAT_DAMAGE) * def.damageFactor);
    }
    self->GetEntityManager()->SpawnEntity(self->GetTeam(), def.decoy, start, CVector3(), performer,
                                          self->GetZoneId(), params, 0, false, 0, 0);
}

// TELEPORT

bool CActionDefTeleport::Load(const DefinitionBlock::CDefNodeRef& node)
{
    const bool ok = IActionDef::Load(node);
    archetype = Text(node.GetString("ARCHETYPE", ""));
    return ok;
}

// Swaps the performer onto the first descendant whose name matches the definition and uses that
// descendant up. With no match, nothing moves.
void CActionTeleport::Perform(CHandle<CEntity> performer, CHandle<CEntity>, const float*, const std::uint32_t*)
{
    CEntity* self = performer.Get();
    if (!self)
        return;
    const auto& def = DefOf<CActionDefTeleport>(*this);
    // Copied: destroying the child may change the list.
    const std::vector<CHandle<CEntity>> children = self->GetDescendants();
    for (const CHandle<CEntity>& handle : children) {
        const CEntity* child = handle.Get();
        if (!child || child->GetName() != def.archetype)
            continue;
        // The child's position has to be read before the child is destroyed. Returning afterwards
        // limits the action to one match, even if several share the name.
        self->Teleport(child->GetPosition());
        self->GetEntityManager()->DestroyEntityByHandle(handle, true, false);
        return;
    }
}

// SEND_EVENT

bool CActionDefSendEvent::Load(const DefinitionBlock::CDefNodeRef& node)
{
    const bool ok = IActionDef::Load(node);
    worldEvent = WorldEventFromName(node.GetString("WORLD_EVENT", "NONE"));
    entityEvent = EntityEventFromName(node.GetString("ENTITY_EVENT", "UNKNOWN"));
    sendOnce = node.GetBool("SEND_ONCE", false);
    return ok;
}

void CActionSendEvent::Perform(CHandle<CEntity> performer, CHandle<CEntity>, const float*, const std::uint32_t*)
{
    CEntity* self = performer.Get();
    CWorld* world = WorldOf(self);
    const auto& def = DefOf<CActionDefSendEvent>(*this);
    // The sent flag lives in the action object, so SEND_ONCE counts per action and not per
    // definition.
    if (!self || !world || (def.sendOnce && sent))
        return;
    if (def.worldEvent != WORLD_EVENT_NONE)
        world->BroadcastWorldEvent(SWorldEvent(def.worldEvent, self->GetId()));
    if (def.entityEvent != ENTITY_EVENT_NONE) {
        // The handle is resolved again because the world broadcast may have led to the performer's
        // removal.
        if (CEntity* still = performer.Get())
            still->SendEntityEvent(SEntityEvent::FromType(def.entityEvent));
    }
    // Set just after the checks above pass, so a call without a performer or a world does not use
    // up the single send.
    sent = true;
}
