/*
 * Turns the owning player's input into movement, facing, shots or melee strokes. Update runs the
 * base brain and then, outside a special state, MoveFromInput and ProcessInput; the latter tracks
 * press and release of the trigger in firing and hands over to the routine of the current shoot
 * mode. The two aiming modes build up charge and aimAngle while the trigger is held and shoot on
 * release. UpdateExtrapolate makes the same two calls with replay set, which still turns the
 * avatar but leaves charge and shots alone. Idle time, emote and hit count are kept alongside and
 * packed into network records by the Write methods.
 */
#include "game/components/combat/ComponentBrainPlayer.h"

#include "core/BitStream.h"
#include "core/input/InputManager.h"
#include "core/math/MathUtils.h"
#include "game/actions/SpecialBrainState.h"
#include "game/components/ComponentBody.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentShoot.h"
#include "game/components/combat/ComponentShootInfo.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/rules/GameInfo.h"
#include "game/session/PlayerInput.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicContact.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainPlayerDef>> CComponentBrainPlayerDef::Keys()
{
    using T = CComponentBrainPlayerDef;
    static const SKey<T> keys[] = {
        String("TARGET_MARK", &T::targetMark, ""),
        Bool("SLOW_ON_SHOOT", &T::slowOnShoot, false),
        Float("HIDE_TIME", &T::hideTime, 4.0f),
    };
    return keys;
}

bool CComponentBrainPlayerDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    // The keys are read even when the base load fails, but only the base's result decides whether
    // the definition counts as loaded.
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentBrainPlayerDef::AcquireResources()
{
    // Both acquisitions run before their results are combined, so a failed base does not skip the
    // marker. ReleaseResources gives both back in the opposite order.
    const bool base = CComponentBrainDef::AcquireResources();
    const bool own = AcquireArchetypes({targetMark.c_str()});
    return base && own;
}

void CComponentBrainPlayerDef::ReleaseResources()
{
    ReleaseArchetypes({targetMark.c_str()});
    CComponentBrainDef::ReleaseResources();
}

namespace {

constexpr float kGravity = 9.8f;

// The dead zone of the sticks and the fire trigger.
bool Beyond(float amount) { return amount > GetStickDeadZone(); }

// (0, 0, 1) turned by the angle in degrees.
CVector3 Heading(float degrees) { return RotatedAroundY(CVector3(0.0f, 0.0f, 1.0f), DegToRad(degrees)); }

// Accepts a null entity and an entity without a manager, so callers can pass GetEntity() straight
// in.
CWorld* WorldOf(const CEntity* entity)
{
    CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
    return entities ? entities->GetWorld() : nullptr;
}

} // namespace

const CComponentBrainPlayerDef* CComponentBrainPlayer::PlayerDef() const
{
    return dynamic_cast<const CComponentBrainPlayerDef*>(GetDef());
}

float CComponentBrainPlayer::HideTime() const
{
    // Without a definition of this type the fallback equals the HIDE_TIME default, so the idle
    // logic still has a limit to count to.
    const CComponentBrainPlayerDef* def = PlayerDef();
    return def ? def->GetHideTime() : 4.0f;
}

const SPlayerInput* CComponentBrainPlayer::Input() const
{
    const CEntity* self = GetEntity();
    const CWorld* world = WorldOf(self);
    const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    // Dereferencing self is fine here: players is non-null only if WorldOf found a world, which
    // needs a non-null entity.
    const CPlayer* player = players ? players->GetPlayerInSlot(self->GetOwnerPlayerIndex()) : nullptr;
    if (player == nullptr || !player->IsInGame())
        return nullptr;
    return &player->GetInput();
}

bool CComponentBrainPlayer::Init()
{
    bool ok = CComponentBrain::Init();
    const CComponentBrainPlayerDef* def = PlayerDef();
    slowOnShoot = def && def->GetSlowOnShoot();
    CEntity* self = GetEntity();
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    // The marker is optional: with an empty TARGET_MARK none is spawned, and the aiming code
    // checks the handle before each use. The GetData test keeps a repeated Init from spawning
    // another marker over one the handle still refers to.
    if (ok && def && !def->GetTargetMark().empty() && entities && !targetMark.GetData()) {
        targetMark = entities->SpawnEntity(self->GetTeam(), def->GetTargetMark(), CVector3(), CVector3(),
                                           self->GetHandle(), -1, CComponentParamsMap(), 0, false, 0, 0);
        if (CEntity* mark = targetMark.Get())
            mark->SetActive(false, 0.0f);
    }
    SetInitialised(ok);
    return ok;
}

void CComponentBrainPlayer::Deinit()
{
    // The destructor calls Deinit too, so this can run again after an explicit Deinit.
    DestroyOwnedEntity(GetEntity(), targetMark);
    CComponentBrain::Deinit();
}

void CComponentBrainPlayer::Update(float dt)
{
    CComponentBrain::Update(dt);
    // A special state suspends steering and the trigger, while the emote and idle timers below
    // keep running.
    if (!IsInSpecialState()) {
        MoveFromInput(dt);
        ProcessInput(dt, false);
    }
    if (CompareFloats(emoteTime, 0.0f, GetEpsilon()) > 0) {
        emoteTime -= dt;
    } else {
        emote = 0;
        emoteTime = 0.0f;
    }
    const SPlayerInput* input = Input();
    if (input && (Beyond(input->GetFireAmount()) || Beyond(input->GetMoveAmount())))
        idleTime = 0.0f;
    else
        idleTime = std::min(idleTime + dt, HideTime());
}

void CComponentBrainPlayer::OnNetworkTick()
{
    CComponentBrain::OnNetworkTick();
    // Written after the base tick, at the slot historyCount points to. The count itself is not
    // wrapped, so WasInSpecialState can tell a slot already written from one still at its initial
    // value.
    specialHistory[historyCount % kHistorySize] = IsInSpecialState();
    ++historyCount;
}

bool CComponentBrainPlayer::WasInSpecialState(std::int32_t ticksBack) const
{
    // The count points one past the newest entry, hence the added 1. With historyCount 12,
    // ticksBack 0 reads slot 11 % 10 = 1 and ticksBack 8 reads slot 3. A rewind needs at most 9
    // entries, so kHistorySize must stay above kMaxRewindTicks.
    const std::uint32_t back = static_cast<std::uint32_t>(std::clamp(ticksBack, 0, kMaxRewindTicks)) + 1;
    // Also keeps the unsigned subtraction below from wrapping round.
    if (back > historyCount)
        return false;
    return specialHistory[(historyCount - back) % kHistorySize];
}

void CComponentBrainPlayer::UpdateExtrapolate(std::int32_t ticks, float dt)
{
    CComponentBrain::UpdateExtrapolate(ticks, dt);
    // Input had no effect on a tick spent in a special state, so replaying that tick must not move
    // the avatar either.
    if (WasInSpecialState(ticks))
        return;
    MoveFromInput(dt);
    ProcessInput(dt, true);
}

void CComponentBrainPlayer::MoveFromInput(float)
{
    // While a frenzy stroke plays, no new goal is given; the end of the animation clears the flag.
    if (comboPending)
        return;
    CEntity* self = GetEntity();
    const SPlayerInput* input = Input();
    // MoveTo is called even without input or stick direction, so the goal starts as the avatar's
    // own position, which means staying put.
    CVector3 goal = self->GetPosition();
    if (input != nullptr) {
        float yaw = self->GetYaw();
        if (StickToWorldDirection(*input, self->GetPosition(), yaw, yaw, goal))
            self->SetYaw(yaw, false);
    }
    MoveTo(goal, true, 0.0f, true);
}

void CComponentBrainPlayer::ProcessInput(float dt, bool replay)
{
    CEntity* self = GetEntity();
    const SPlayerInput* input = Input();
    if (input == nullptr)
        return;
    CComponentStats* stats = CComponentStats::Of(self);
    if (Beyond(input->GetFireAmount())) {
        if (frenzy) {
            // One stroke at a time: holding the trigger starts the next one only after OnAnimEvent
            // has cleared comboPending. The steps run 0, 1, 2 and back to 0, matching the three
            // events in the table.
            if (!comboPending) {
                comboPending = true;
                self->SetYaw(Heading(input->GetFacingAngle()).GetYaw(), false);
                static constexpr std::int32_t kStrokes[] = {ENTITY_EVENT_ATTACK_START, ENTITY_EVENT_ATTACK_START2,
                                                            ENTITY_EVENT_ATTACK_START3};
                self->SendEntityEvent(SEntityEvent::FromType(kStrokes[comboStep]));
                comboStep = (comboStep + 1) % 3;
            }
        } else if (!firing) {
            // The flag makes the start event, the slowdown and the marker happen once per press
            // instead of on each step the trigger is held.
            firing = true;
            self->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_ATTACK_START));
            if (slowOnShoot && stats)
                stats->AddModifier(STAT_MOVEMENT_SPEED, STAT_MODIFIER_ADD, -1.0f, GetOwnerId(), STAT_PRIORITY_MEDIUM);
            if (shootMode == SHOOT_MODE_PARABOLIC_CHARGING)
                SetTargetMarkActive(true);
        }
    } else if (!frenzy && firing) {
        firing = false;
        self->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_ATTACK_END));
        // Removed under the same owner id the press added it with; the two calls must keep
        // matching stat and id.
        if (slowOnShoot && stats)
            stats->RemoveModifier(STAT_MOVEMENT_SPEED, GetOwnerId());
        SetTargetMarkActive(false);
    }
    if (frenzy)
        return;
    // Runs after the trigger handling, so on the step of a release the aiming modes already see
    // firing as false and shoot at once.
    switch (shootMode) {
    case SHOOT_MODE_NORMAL:
        ShootNormal(dt, replay);
        break;
    case SHOOT_MODE_PARABOLIC_CHARGING:
        UpdateTargetMark(dt, replay);
        break;
    case SHOOT_MODE_CHARGING:
        UpdateChargeShot(dt, replay);
        break;
    default:
        break;
    }
}

void CComponentBrainPlayer::ShootNormal(float, bool replay)
{
    const SPlayerInput* input = Input();
    if (!firing || input == nullptr)
        return;
    CEntity* self = GetEntity();
    const float a = DegToRad(input->GetFacingAngle());
    // Angle 0 points along +Z and 90 degrees along +X, the same convention as Heading.
    CVector3 direction(std::sin(a), 0.0f, std::cos(a));
    self->SetYaw(direction.GetYaw(), true);
    if (replay)
        return;
    // The length of the direction carries the projectile speed; without stats it stays a unit
    // vector.
    if (CComponentStats* stats = CComponentStats::Of(self))
        direction = direction * stats->GetStat(STAT_PROJECTILE_SPEED);
    ShootAt(direction, false, false);
}

void CComponentBrainPlayer::UpdateTargetMark(float dt, bool replay)
{
    CEntity* self = GetEntity();
    // Uses the angle stored on an earlier step, since aimAngle is refreshed further down. On
    // release this is therefore the last angle held, not whatever the stick shows after letting
    // go.
    const CVector3 direction = Heading(aimAngle);
    if (firing) {
        self->SetYaw(direction.GetYaw(), true);
        if (replay)
            return;
        // Here charge is a distance from the avatar. The first step lifts it from 0 straight to 3,
        // and at 6 units per second it reaches the limit of 10 about 1.17 seconds later.
        charge = std::clamp(charge + kMarkSpeed * dt, kMarkStart, kMarkRange);
        if (const SPlayerInput* input = Input())
            aimAngle = input->GetFacingAngle();
        if (CEntity* mark = targetMark.Get())
            mark->MoveTo(self->GetPosition() + direction * charge);
        return;
    }
    // Zero charge means nothing was aimed, or the lob has already gone, so idle steps end here.
    if (CompareFloats(charge, 0.0f, GetEpsilon()) <= 0)
        return;
    self->SetYaw(direction.GetYaw(), true);
    if (replay)
        return;
    auto* shoot = static_cast<CComponentShoot*>(self->GetComponent(COMPONENT_SHOOT));
    const float mass = shoot ? shoot->GetProjectileMass() : 1.0f;
    const float angle = DegToRad(kLobAngleDegrees);
    // The range formula of a throw on level ground, solved for speed and scaled by mass. At 75
    // degrees the sine of the doubled angle is 0.5, so mass 1 and charge 10 give sqrt(9.8 * 10 /
    // 0.5) = 14.
    const float speed = std::sqrt(mass * kGravity * charge / std::sin(2.0f * angle));
    CVector3 lob = direction;
    // The heading has horizontal length 1, so a height of tan(angle) tilts it to exactly the lob
    // angle; normalising then leaves the speed as the only scale.
    lob.y = std::tan(angle);
    lob = lob / lob.Length();
    ShootAt(lob * speed, true, false);
    charge = 0.0f;
    aimAngle = 0.0f;
}

void CComponentBrainPlayer::UpdateChargeShot(float dt, bool replay)
{
    CEntity* self = GetEntity();
    CVector3 direction = Heading(aimAngle);
    if (firing) {
        self->SetYaw(direction.GetYaw(), true);
        if (replay)
            return;
        // Here charge is a fraction from 0 to 1, full after 0.8 seconds of holding.
        charge = std::clamp(charge + kChargeRate * dt, 0.0f, 1.0f);
        if (const SPlayerInput* input = Input())
            aimAngle = input->GetFacingAngle();
        return;
    }
    if (replay || CompareFloats(charge, 0.0f, GetEpsilon()) <= 0)
        return;
    // Even a brief tap fires at a quarter charge, 0.25 * 45 = 11.25 in speed; holding for 0.4
    // seconds gives 0.5 and 22.5.
    charge = std::clamp(charge, kMinCharge, 1.0f);
    const float length = direction.Length();
    if (length > 0.0f)
        direction = direction / length * (charge * kChargedShotSpeed);
    ShootAt(direction, true, false);
    charge = 0.0f;
    aimAngle = 0.0f;
}

void CComponentBrainPlayer::SetShootMode(EShootMode mode)
{
    shootMode = mode;
    // The modes measure charge differently, a distance in one and a fraction in the other, so it
    // must not carry over. Clearing it also drops a shot being aimed when the weapon changes.
    charge = 0.0f;
    aimAngle = 0.0f;
}

void CComponentBrainPlayer::SetTavorakMode(bool on)
{
    frenzy = on;
    // OnAnimEvent clears this flag only during frenzy, so leaving frenzy in mid-stroke would
    // otherwise keep MoveFromInput blocked. The combo step is kept and the next frenzy goes on
    // from it.
    comboPending = false;
}

void CComponentBrainPlayer::SetTargetMarkActive(bool on)
{
    if (CEntity* mark = targetMark.Get())
        mark->SetActive(on, 0.0f);
}

void CComponentBrainPlayer::OnWorldEvent(const SWorldEvent& event)
{
    CComponentBrain::OnWorldEvent(event);
    CEntity* self = GetEntity();
    if (self == nullptr || event.param != self->GetId() || !IsEnabled() || !self->IsActive())
        return;
    if (event.type == WORLD_EVENT_DUNGEON_CHANGED) {
        emote = 0;
        emoteTime = 0.0f;
        return;
    }
    if (event.type != WORLD_EVENT_WEAPON_CHANGED)
        return;
    const auto* inventory = dynamic_cast<const CComponentInventory*>(self->GetComponent(COMPONENT_INVENTORY));
    if (inventory == nullptr)
        return;
    CEntity* weapon = inventory->GetWeapon().Get();
    if (weapon == nullptr) {
        SetShootMode(SHOOT_MODE_NORMAL);
        weaponByte = 0;
        return;
    }
    // A weapon without shoot info leaves the previous mode and any charge in place.
    if (const auto* info = dynamic_cast<const CComponentShootInfo*>(weapon->GetComponent(COMPONENT_SHOOTINFO)))
        SetShootMode(static_cast<EShootMode>(info->GetShootMode()));
    const CWorld* world = WorldOf(self);
    const CArchetypeManager* archetypes = world ? world->GetArchetypeManager() : nullptr;
    const CGameInfo* gameInfo = archetypes ? archetypes->GetGameInfo() : nullptr;
    const SWeaponInfo* def = gameInfo ? gameInfo->GetWeaponDef(gameInfo->FindWeaponId(weapon->GetName())) : nullptr;
    weaponByte = def ? def->index : 0;
}

void CComponentBrainPlayer::HandleEntityEvent(const SEntityEvent& event)
{
    CComponentBrain::HandleEntityEvent(event);
    switch (event.type) {
    case ENTITY_EVENT_DRAGGING_OBJECT:
        if (event.source.Get() != nullptr)
            draggedObject = event.source;
        break;
    case ENTITY_EVENT_STOP_DRAGGING_OBJECT:
        draggedObject = CHandle<CEntity>();
        break;
    case ENTITY_EVENT_BEING_DAMAGED:
        idleTime = 0.0f;
        break;
    case ENTITY_EVENT_PVP_HIT:
        ++pvpHits;
        break;
    default:
        break;
    }
}

void CComponentBrainPlayer::OnCollision(const SPhysicContactEx& contact)
{
    CComponentBrain::OnCollision(contact);
    CEntity* dragged = draggedObject.Get();
    // The dragged object gets contacts with third parties only, not the avatar's contact with the
    // object itself.
    if (dragged != nullptr && contact.otherEntity.Get() != dragged)
        dragged->NotifyCollision(contact);
}

void CComponentBrainPlayer::HandleMessage(std::int32_t kind, std::uint8_t playerIndex, CBitReader& reader)
{
    CComponentBrain::HandleMessage(kind, playerIndex, reader);
    const CEntity* self = GetEntity();
    if (kind != kEmoteMessage || self == nullptr || playerIndex != self->GetOwnerPlayerIndex())
        return;
    // A request too short for its byte is ignored.
    const std::uint32_t value = reader.ReadBits(8);
    // Zero is accepted and clears the current emote. The upper limit also keeps the index into the
    // snapshot's emote table in range.
    if (reader.HasError() || value > static_cast<std::uint32_t>(kMaxEmote))
        return;
    emote = static_cast<std::int32_t>(value);
    emoteTime = kEmoteTime;
}

void CComponentBrainPlayer::OnAnimEvent(const Anim::SAnimEvent& event)
{
    CComponentBrain::OnAnimEvent(event);
    if (event.type == Anim::ANIM_EVENT_END_ANIM) {
        if (frenzy && comboPending)
            comboPending = false;
        return;
    }
    if (event.type != Anim::ANIM_EVENT_SPAWN_ENTITY)
        return;
    CEntity* self = GetEntity();
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    if (entities == nullptr)
        return;
    CComponentParamsMap params;
    // The stroke takes the damage stat as it is at this animation event, not at the trigger press;
    // without stats no DAMAGE parameter is passed.
    if (CComponentStats* stats = CComponentStats::Of(self))
        params.AddParams(COMPONENT_STATS).SetFloat("DAMAGE", stats->GetStat(STAT_DAMAGE));
    const CVector3 at =
        self->GetPosition() + RotatedAroundY(CVector3(0.0f, 0.0f, 1.0f), self->GetYaw()) * kStrokeDistance;
    entities->SpawnEntity(self->GetTeam(), "ATTACK", at, CVector3(), self->GetHandle(), self->GetZoneId(), params, 0,
                          false, 0, 0);
}

void CComponentBrainPlayer::WriteSnapshot(SNetEntityState& state)
{
    using namespace SnapshotLayout;
    CComponentBrain::WriteSnapshot(state);
    state.*kWeaponByte = weaponByte;
    std::uint32_t bits = 0;
    // Only the low two bits of the count are sent, so it cycles through 0 to 3: a fifth hit sends
    // 1 again.
    if (pvpHits & 1)
        bits |= kWord1PvpHit0;
    if (pvpHits & 2)
        bits |= kWord1PvpHit1;
    if (CompareFloats(idleTime, HideTime(), GetEpsilon()) >= 0)
        bits |= kWord1PlayerHidden;
    const CSpecialBrainState* special = GetSpecialState();
    if (special && special->IsSpeaking())
        bits |= kWord1Chatting;
    const CEntity* self = GetEntity();
    const CWorld* world = WorldOf(self);
    const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    if (players && players->GetPlayerState(self->GetOwnerPlayerIndex()) == PLAYER_STATE_DEAD)
        bits |= kWord1WaitingDead;
    if (special && special->IsUsing())
        bits |= kWord1Using;
    static constexpr std::uint32_t kEmoteBits[] = {0, kWord1EmoteLol, kWord1EmoteOmg, kWord1EmoteWtf};
    if (emote >= 1 && emote <= kMaxEmote)
        bits |= kEmoteBits[emote];
    // Merged with OR so that bits already set in this word survive.
    state.*kFlags2 |= bits;
}

void CComponentBrainPlayer::WriteOwnerData(SNetOwnerEntry& record)
{
    CComponentBrain::WriteOwnerData(record);
    // Same test as the snapshot's hidden bit, so both records agree; change them together.
    if (CompareFloats(idleTime, HideTime(), GetEpsilon()) >= 0)
        record.flags |= SNetOwnerEntry::kFlagHidden;
}
