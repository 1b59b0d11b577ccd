/*
 * Runs a usable object on an entity: it decides whether a use may happen, tells its usable parts,
 * and then handles charges, cooldown, events and the message to the user. The definition reads the
 * settings and holds the resources and the shared sphere shape; the component keeps the state of
 * one object. Use either acts at once or starts a timed use that Update completes by calling Use
 * again. OnCollision counts the players inside for the next Update, and WriteSnapshot turns the
 * resulting state into flag bits.
 */
#include "game/components/ComponentUsableCompound.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentSet.h"
#include "core/BitStream.h"
#include "game/components/ComponentParams.h"
#include "core/math/MathUtils.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/session/Server.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicContact.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>

using namespace ComponentKeys;

// Ties each data key to a member and its default. The table is static, so the returned span stays
// valid after the call. CHARGES is not in it; Load reads that key itself.
std::span<const SKey<CComponentUsableCompoundDef>> CComponentUsableCompoundDef::Keys()
{
    using T = CComponentUsableCompoundDef;
    static const SKey<T> keys[] = {
        Float("COOLDOWN", &T::cooldown, 120.0f),
        Bool("UPDATE_FX_STATE", &T::updateFxState, false),
        Bool("AUTO_USE", &T::autoUse, true),
        Float("VISIBILITY_DISTANCE", &T::visibilityDistance, -1.0f),
        Float("USE_TIME", &T::useTime, 0.0f),
        String("SHOWGUIMSG", &T::showGuiMessage, ""),
        Bool("DISABLE_MINIMAP", &T::disableMinimap, false),
        Bool("SHOW_USABLE_GUI", &T::showUsableGui, true),
        Float("USABLE_GUI_OFFSET", &T::usableGuiOffset, 0.0f),
        String("SPECIAL_TEXTURE", &T::specialTexture, ""),
        String("LOCK_PARTICLES", &T::lockParticles, "ParticleSystems/UsableLock.ps"),
        String("LOCK_ARCHETYPE", &T::lockArchetype, ""),
        Bool("LOCKABLE", &T::lockable, false),
        Bool("DISSOLVE_AFTER_USE", &T::dissolveAfterUse, false),
        Bool("DISABE_PHYSIC_WHEN_NO_CHARGES", &T::disablePhysicWhenNoCharges, false),
        String("PLAY_SOUND_ON_USE", &T::playSoundOnUse, ""),
        String("PLAY_SOUND_ON_START_USE", &T::playSoundOnStartUse, ""),
        Axis("LOCK_PARTICLES_SCALE_X", &T::lockParticlesScale, 0, 1.0f),
        Axis("LOCK_PARTICLES_SCALE_Y", &T::lockParticlesScale, 1, 1.0f),
        Axis("LOCK_PARTICLES_SCALE_Z", &T::lockParticlesScale, 2, 1.0f),
        Float("PLAYER_RADIUS", &T::playerRadius, 5.0f),
        Bool("REQUIRE_ALL_PLAYERS", &T::requireAllPlayers, false),
        String("RADIUS_PARTICLES", &T::radiusParticles, "ParticleSystems/DoorRadius.ps"),
        Name("EVENT", &T::event, "", &DefBlocks::EntityEventKey),
        Name("WORLD_EVENT", &T::worldEvent, "NONE", &DefBlocks::WorldEventKey),
        Name("TEAM_TEST", &T::teamTest, "SAME", &DefBlocks::TeamRelationKey),
    };
    return keys;
}

bool CComponentUsableCompoundDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentCompoundDef::Load(params, archetypeName);
    charges = params.GetInt("CHARGES", 1);
    ReadKeys(*this, params, Keys());
    // The keys must have been read by now, because both the test and the radius come from them. A
    // definition that needs all players fails to load without a physics world to make the sphere.
    if (ok && requireAllPlayers) {
        CPhysicWorld* physics = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
        playerSphere = physics ? physics->CreateSphereShape(playerRadius) : nullptr;
        ok = playerSphere != nullptr;
    }
    SetLoaded(ok);
    return ok;
}

void CComponentUsableCompoundDef::Clear()
{
    DefBlocks::ReleaseShape(playerSphere);
    CComponentCompoundDef::Clear();
}

// Everything is tried, so that the release gives back exactly what was taken.
bool CComponentUsableCompoundDef::AcquireResources()
{
    using DefBlocks::EResource;
    bool ok = CComponentCompoundDef::AcquireResources();
    CArchetypeManager* manager = GetArchetypeManager();
    const auto acquire = [&](EResource kind, const std::string& name, EHandle which) {
        // The acquire call stands left of the &&, so it runs even after an earlier failure; with
        // the operands swapped, the first failure would skip every later resource.
        ok = DefBlocks::AcquireDefResource(manager, kind, name, handles[which]) && ok;
    };
    acquire(EResource::GUI, "GUI/Usable.gui", HANDLE_USABLE_GUI);
    acquire(EResource::GUI, "GUI/Using.gui", HANDLE_USING_GUI);
    acquire(EResource::TEXTURE, specialTexture, HANDLE_SPECIAL_TEXTURE);
    acquire(EResource::PARTICLE_SYSTEM, lockParticles, HANDLE_LOCK_PARTICLES);
    // Archetypes are taken by name and not through a handle, so lockArchetype must still hold the
    // same name when ReleaseResources gives them back.
    ok = DefBlocks::AcquireArchetypes(manager, {lockArchetype.c_str()}) && ok;
    acquire(EResource::GUI, "GUI/UsableLocked.gui", HANDLE_LOCKED_GUI);
    // The sphere's particles and hint belong to usables that need every player.
    if (requireAllPlayers) {
        acquire(EResource::PARTICLE_SYSTEM, radiusParticles, HANDLE_RADIUS_PARTICLES);
        acquire(EResource::GUI, "GUI/NoEnemyFree.gui", HANDLE_NO_ENEMY_FREE_GUI);
    }
    return ok;
}

// Gives back in the reverse order of AcquireResources, the base's resources last. The two handles
// of the player sphere are passed without asking requireAllPlayers, although nothing was acquired
// into them when it is off.
void CComponentUsableCompoundDef::ReleaseResources()
{
    using DefBlocks::EResource;
    CArchetypeManager* manager = GetArchetypeManager();
    DefBlocks::ReleaseDefResource(manager, EResource::GUI, handles[HANDLE_NO_ENEMY_FREE_GUI]);
    DefBlocks::ReleaseDefResource(manager, EResource::PARTICLE_SYSTEM, handles[HANDLE_RADIUS_PARTICLES]);
    DefBlocks::ReleaseDefResource(manager, EResource::GUI, handles[HANDLE_LOCKED_GUI]);
    DefBlocks::ReleaseArchetypes(manager, {lockArchetype.c_str()});
    DefBlocks::ReleaseDefResource(manager, EResource::PARTICLE_SYSTEM, handles[HANDLE_LOCK_PARTICLES]);
    DefBlocks::ReleaseDefResource(manager, EResource::TEXTURE, handles[HANDLE_SPECIAL_TEXTURE]);
    DefBlocks::ReleaseDefResource(manager, EResource::GUI, handles[HANDLE_USING_GUI]);
    DefBlocks::ReleaseDefResource(manager, EResource::GUI, handles[HANDLE_USABLE_GUI]);
    CComponentCompoundDef::ReleaseResources();
}

const CComponentUsableCompoundDef* CComponentUsableCompound::CompoundDef() const
{
    return dynamic_cast<const CComponentUsableCompoundDef*>(GetDef());
}

CWorld* CComponentUsableCompound::World() const
{
    const CEntity* entity = GetEntity();
    const CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
    return entities ? entities->GetWorld() : nullptr;
}

// Visits the usable parts in the set's order and skips components of other classes. The callback
// returns true to go on and false to stop, so a visitor that must reach every part has to return
// true each time.
template <typename F> void CComponentUsableCompound::ForEachPart(F&& f) const
{
    const CComponentSet* parts = GetSubComponents();
    if (!parts)
        return;
    for (IComponent* part : parts->GetComponents()) {
        if (auto* usable = dynamic_cast<CComponentUsable*>(part); usable && !f(*usable))
            return;
    }
}

namespace {

constexpr float kRecentUseTime = 0.5f;
constexpr std::uint32_t kPromptBit = 0x80;
constexpr std::uint32_t kReadyVisibleBit = 0x100;
constexpr std::uint32_t kRecentlyUsedBit = 0x200;
constexpr std::uint32_t kInUseBit = 0x400;
constexpr std::uint32_t kTimedUseBit = 0x800;
constexpr std::uint32_t kSpentBit = 0x20000;
constexpr std::uint32_t kNotReadyBit = 0x80000;
constexpr std::uint32_t kLockedBit = 0x800000;
constexpr std::uint32_t kNotReadyHighBit = 0x80000000u;
// Has the same value as kReadyVisibleBit but goes into the second flag word, so the two do not
// collide.
constexpr std::uint32_t kPlayersMissingBit = 0x100;
constexpr std::uint8_t kSphereTeam = 1;
constexpr std::int32_t kSphereTeamTest = 1;
constexpr std::uint16_t kSphereMeetsCharacters = 1;

bool IsPositive(float value) { return value > EPSILON; }

void DisablePhysic(CEntity* entity)
{
    if (IComponent* physic = entity ? entity->GetComponent(COMPONENT_PHYSIC) : nullptr)
        physic->SetEnabled(false);
}

} // namespace

bool CComponentUsableCompound::Init()
{
    bool ok = Compound::Init();
    const CComponentUsableCompoundDef* def = CompoundDef();
    CEntity* entity = GetEntity();
    if (def) {
        // A charge count of -1 means unlimited: Use then takes nothing off, and chargesLeft stays
        // at -1, which IsReady accepts as not 0. A count of 0 is never ready.
        charges = chargesLeft = def->GetCharges();
        cooldown = def->GetCooldown();
        autoUse = def->GetAutoUse();
        visibilityDistance = def->GetVisibilityDistance();
        cooldownTimer = 0.0f;
        // A timer that is not 0 tells Use that a timed use has to run first, so it starts full.
        // With USE_TIME 0 each use acts at once.
        useTime = useTimer = def->GetUseTime();
    }
    CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
    // The lock's entity is spawned up front and kept inactive until the usable is locked. If a
    // lock archetype is named but cannot be spawned, Init fails.
    if (ok && def && !def->GetLockArchetype().empty()) {
        if (entities)
            lockEntity = entities->SpawnEntityWithDefaultTeam(def->GetLockArchetype(), entity->GetPosition(), {},
                                                              entity->GetHandle(), entity->GetZoneId(),
                                                              CComponentParamsMap(), 0, false, 0, 0);
        ok = lockEntity.IsValid();
        if (CEntity* lock = lockEntity.Get())
            lock->SetActive(false, 0.0f);
    }
    if (ok && def && def->GetRequireAllPlayers()) {
        CPhysicWorld* physics = ComponentPhysicWorld(entity);
        // The body uses the definition's one sphere shape, shared by all entities of that
        // definition, hence the const_cast. It is a sensor that only reports who stands inside,
        // and OnCollision recognises its contacts by this pointer.
        if (physics && def->GetPlayerSphere())
            allPlayersBody = physics->CreateBodySimple(false, COLLISION_GROUP_TRIGGERS, kSphereTeam, kSphereTeamTest,
                                                       const_cast<CPhysicShape*>(def->GetPlayerSphere()),
                                                       entity->GetPosition(), 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                                       PHYSIC_BODY_SENSOR);
        ok = allPlayersBody != nullptr;
        if (allPlayersBody) {
            // Only characters count as standing inside.
            allPlayersBody->SetCollisionGroup(kSphereMeetsCharacters);
            allPlayersBody->SetOwner(entity);
            allPlayersBody->SetInWorld(true);
        }
    }
    // The stored world shows that the listener is registered, which prevents a second registration
    // and lets Deinit remove it from the same world.
    if (CWorld* world = World(); world && listeningTo == nullptr) {
        world->AddWorldEventListener(this);
        listeningTo = world;
    }
    SetInitialised(ok);
    return ok;
}

// Has to follow Init, which writes the same fields from the definition. Both charge fields are
// set, since charges decides whether the number is limited and chargesLeft is what gets used up.
void CComponentUsableCompound::ApplyParams(const CComponentParams& params)
{
    Compound::ApplyParams(params);
    if (std::int32_t value = 0; params.TryGetInt("CHARGES", value))
        charges = chargesLeft = value;
    if (float value = 0.0f; params.GetFloat("COOLDOWN", value))
        cooldown = value;
}

void CComponentUsableCompound::Deinit()
{
    // Must happen before the component goes away, or the world would keep calling a listener that
    // no longer exists.
    if (listeningTo) {
        listeningTo->RemoveWorldEventListener(this);
        listeningTo = nullptr;
    }
    DestroyOwnedEntity(GetEntity(), lockEntity);
    DestroyOwnedBody(allPlayersBody);
    timedUseRunning = false;
    Compound::Deinit();
}

void CComponentUsableCompound::Update(float dt)
{
    // Contacts are counted between two updates, so the finished count moves over and a new one
    // starts from 0. Without the reset, players would add up from step to step.
    playersInsideLastStep = playersInsideThisStep;
    playersInsideThisStep = 0;
    const CWorld* world = World();
    const IServer* server = world ? world->GetServer() : nullptr;
    const int clients = server ? server->GetClientCount() : 1;
    // With 3 clients, 2 players inside give false and 3 give true. A single client always passes,
    // even from outside the sphere, and so does a world without a server, where the count is taken
    // as 1.
    allPlayersInside = !(playersInsideLastStep < clients && clients != 1);

    Compound::Update(dt);

    // After a use the cooldown either counts down or, while waitingForRelease is set, has not
    // started yet. With a cooldown of 2 and steps of 0.5 the timer reaches 0 in the fourth step;
    // from then on the parts hear OnReady in every step until the next use. Without a cooldown
    // they do not hear it at all.
    if (IsPositive(cooldown)) {
        if (!waitingForRelease) {
            cooldownTimer -= dt;
            if (cooldownTimer <= EPSILON) {
                cooldownTimer = 0.0f;
                ForEachPart([](CComponentUsable& part) {
                    part.OnReady();
                    return true;
                });
            }
        } else if (!IsInUse(false)) {
            // The full cooldown starts only here, once no part is busy, so the time a part holds
            // the usable does not count towards it.
            cooldownTimer = cooldown;
            waitingForRelease = false;
        }
    }

    const CEntity* entity = GetEntity();
    // The exact comparison works because -1 is a set value that turns the distance test off, not a
    // computed one.
    if (visibilityDistance == -1.0f) {
        visible = true;
    } else {
        const CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
        CHandle<CEntity> found;
        visible = entities && entities->FindNearestByName(entity->GetPosition(), "PLAYER", visibilityDistance, found);
    }

    if (recentlyUsed) {
        recentUseTimer += dt;
        if (recentUseTimer >= kRecentUseTime)
            recentlyUsed = false;
    }

    if (timedUseRunning) {
        // Clamped at 0, because Use compares the timer with exactly 0 to choose between waiting
        // and acting.
        useTimer = std::clamp(useTimer - dt, 0.0f, useTime);
        CEntity* user = GetUser().Get();
        if (useTimer <= EPSILON && user != nullptr) {
            useTimer = 0.0f;
            user->SendEntityEvent(SEntityEvent::FromTypeAndName(ENTITY_EVENT_REVERT_SPECIAL_STATE, "USING"));
            // GetUser returns a reference to the stored handle. The copy keeps the user Use works
            // with unchanged even if something it triggers clears that handle.
            const CHandle<CEntity> stored = GetUser();
            // The timer is 0 now, so this call skips the timed branch and performs the use. All
            // conditions are checked again, so a usable locked in the meantime refuses, and the
            // timed use ends all the same.
            Use(stored);
            timedUseRunning = false;
        }
    }
}

void CComponentUsableCompound::OnCollision(const SPhysicContactEx& contact)
{
    Compound::OnCollision(contact);
    // The entity's other bodies report here too; only contacts of the player sphere count.
    if (allPlayersBody == nullptr || contact.ownBody != allPlayersBody)
        return;
    CEntity* other = contact.otherEntity.Get();
    if (other == nullptr || !other->IsPlayer())
        return;
    const auto* health = dynamic_cast<const CComponentTakeDamage*>(other->GetComponent(COMPONENT_TAKE_DAMAGE));
    // A dead player does not count, nor does one without a TAKE_DAMAGE component. The count takes
    // effect in the next Update.
    if (health != nullptr && !health->IsDead())
        ++playersInsideThisStep;
}

void CComponentUsableCompound::UpdateLockEntity(bool on)
{
    if (CEntity* lock = lockEntity.Get())
        lock->SetActive(on, 0.0f);
}

void CComponentUsableCompound::OnActiveChanged(bool active, float delay)
{
    Compound::OnActiveChanged(active, delay);
    // The lock is visible only while the entity is active, the component enabled and the usable
    // locked, so it returns by itself when an inactive entity is activated again.
    UpdateLockEntity(active && IsEnabled() && locked);
}

void CComponentUsableCompound::SetEnabled(bool on)
{
    Compound::SetEnabled(on);
    UpdateLockEntity(on && locked);
}

void CComponentUsableCompound::WriteSnapshot(SNetEntityState& state)
{
    Compound::WriteSnapshot(state);
    const CComponentUsableCompoundDef* def = CompoundDef();
    // Asked once, so that all bits of one snapshot agree with each other.
    const bool ready = IsReady();
    std::uint32_t bits = 0;
    if (promptShown && ready)
        bits |= kPromptBit;
    if (ready && visible)
        bits |= kReadyVisibleBit;
    if (recentlyUsed)
        bits |= kRecentlyUsedBit;
    if (IsInUse(false))
        bits |= kInUseBit;
    if (timedUseRunning)
        bits |= kTimedUseBit;
    const bool exhausted = charges != -1 && chargesLeft <= 0;
    // While a busy part delays the cooldown the timer still reads 0, so this is false and only the
    // not-ready bits show that the usable is unavailable.
    const bool cooling = IsPositive(cooldown) && cooldownTimer > 0.0f;
    if (def && def->GetUpdateFxState() && (exhausted || cooling))
        bits |= kSpentBit;
    if (!ready)
        bits |= kNotReadyBit | kNotReadyHighBit;
    if (locked)
        bits |= kLockedBit;
    // Added to the word rather than assigned, since other components of the entity write their
    // bits into the same state.
    state.*SnapshotLayout::kFlags |= bits;
    // The bit is the usable's only while it waits for every player: an exit
    // door on the same entity tells its own missing players through it.
    if (def && def->GetRequireAllPlayers()) {
        if (!allPlayersInside)
            state.*SnapshotLayout::kFlags2 |= kPlayersMissingBit;
        else
            state.*SnapshotLayout::kFlags2 &= ~kPlayersMissingBit;
    }
}

void CComponentUsableCompound::HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader)
{
    Compound::HandleMessage(command, playerIndex, reader);
    ForEachPart([&](CComponentUsable& part) {
        // Each part reads from its own copy, starting where the base left the reader; with a
        // shared one, the first part would use up the data meant for the next.
        CBitReader payload = reader;
        part.HandleMessage(command, playerIndex, payload);
        return true;
    });
}

void CComponentUsableCompound::OnWorldEvent(const SWorldEvent& event)
{
    const CEntity* entity = GetEntity();
    if (!IsEnabled() || entity == nullptr || !entity->IsActive())
        return;
    // A room event unlocks only usables of the zone it names. One that arrives while the component
    // is disabled or the entity inactive is dropped and not made up for later.
    if ((event.type == WORLD_EVENT_ACTIVATE_ROOM || event.type == WORLD_EVENT_ROOM_COMPLETE) &&
        event.param == entity->GetZoneId())
        Unlock();
}

bool CComponentUsableCompound::CanBeUsedBy(const CHandle<CEntity>& user) const
{
    bool allowed = Compound::CanBeUsedBy(user);
    if (allowed) {
        // Every part has a veto, and the first refusal ends the walk. Without usable parts the
        // base's answer stands.
        ForEachPart([&](CComponentUsable& part) {
            allowed = part.CanBeUsedBy(user);
            return allowed;
        });
    }
    return allowed;
}

// Being locked is not part of this: Use and SetUserInRange test it separately, and the snapshot
// reports it in a bit of its own.
bool CComponentUsableCompound::IsReady() const
{
    const CComponentUsableCompoundDef* def = CompoundDef();
    const bool requireAll = def && def->GetRequireAllPlayers();
    return IsEnabled() && chargesLeft != 0 && cooldownTimer <= EPSILON && !waitingForRelease &&
           (allPlayersInside || !requireAll);
}

bool CComponentUsableCompound::Use(const CHandle<CEntity>& user)
{
    if (!IsReady() || !CanBeUsedBy(user) || locked)
        return false;
    // With USE_TIME 3 the first call stores the user, starts the timer and returns true without
    // touching charges or parts. Further calls return false while it runs, and when it reaches 0
    // Update calls again and the code below performs the use.
    if (useTimer != 0.0f) {
        if (timedUseRunning)
            return false;
        CComponentUsable::SetUser(user, 0);
        useTimer = useTime;
        timedUseRunning = true;
        return true;
    }
    timedUseRunning = false;
    promptShown = false;
    recentlyUsed = true;
    recentUseTimer = 0.0f;

    const CComponentUsableCompoundDef* def = CompoundDef();
    const std::uint8_t forAllPlayers = def && def->GetRequireAllPlayers() ? 1 : 0;
    bool busy = false;
    ForEachPart([&](CComponentUsable& part) {
        part.SetUser(user, forAllPlayers);
        // Asked after SetUser, which is where a part performs its effect and may become busy. One
        // busy part is enough, yet every part is still told.
        busy = part.IsBusy() || busy;
        return true;
    });

    CEntity* entity = GetEntity();
    if (charges != -1) {
        --chargesLeft;
        // Tested right after the decrement, so the physics goes off with the use that takes the
        // last charge: with CHARGES 1, on the first.
        if (chargesLeft == 0 && def && def->GetDisablePhysicWhenNoCharges())
            DisablePhysic(entity);
    }
    if (IsPositive(cooldown)) {
        // A busy part puts the cooldown off; Update starts it once the part lets go.
        waitingForRelease = busy;
        if (!busy)
            cooldownTimer = cooldown;
    }
    CWorld* world = World();
    // Sent after charges and cooldown are settled, so a listener that asks this usable already
    // sees its state after the use.
    if (def && def->GetWorldEvent() != WORLD_EVENT_NONE && world && entity)
        world->BroadcastWorldEvent(SWorldEvent(def->GetWorldEvent(), entity->GetId()));
    CEntity* userEntity = user.Get();
    if (def && def->GetEvent() != ENTITY_EVENT_NONE && userEntity)
        userEntity->SendEntityEvent(SEntityEvent::FromType(def->GetEvent()));
    IServer* server = world ? world->GetServer() : nullptr;
    if (server && entity && userEntity) {
        const std::uint16_t id = entity->GetId();
        // The entity id goes out low byte first: 0x1234 becomes 0x34, 0x12. Only the player who
        // owns the user gets the message.
        const std::uint8_t payload[2] = {static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
        server->SendLogicCommandToOwner(userEntity->GetOwnerPlayerIndex(), kUsedCommand, payload, sizeof payload);
    }
    return true;
}

// True during a timed use, unless the caller leaves that out, or while some part is busy; the walk
// stops at the first busy part.
bool CComponentUsableCompound::IsInUse(bool ignoreTimedUse) const
{
    if (timedUseRunning && !ignoreTimedUse)
        return true;
    bool busy = false;
    ForEachPart([&](CComponentUsable& part) {
        busy = part.IsBusy();
        return !busy;
    });
    return busy;
}

void CComponentUsableCompound::SetUserInRange(bool entered)
{
    if (entered)
        ++usersInRange;
    else if (usersInRange > 0)
        --usersInRange;
    // Worked out only when someone enters or leaves, so a later unlock does not bring the prompt
    // up by itself. Use clears it, and the snapshot shows it only while the usable is ready.
    promptShown = IsReady() && !IsInUse(false) && usersInRange > 0 && !locked;
}

void CComponentUsableCompound::ReleaseUser(const CHandle<CEntity>&)
{
    ClearUser();
    // A completed timed use leaves the timer at 0, which would let the next use act at once.
    // Refilling it makes that use wait its full time again.
    useTimer = useTime;
    timedUseRunning = false;
}

void CComponentUsableCompound::Lock()
{
    locked = true;
    const CEntity* entity = GetEntity();
    // The flag is set in any case; for a disabled or inactive usable the lock appears later,
    // through SetEnabled or OnActiveChanged.
    if (IsEnabled() && entity && entity->IsActive())
        UpdateLockEntity(true);
}

void CComponentUsableCompound::Unlock()
{
    locked = false;
    UpdateLockEntity(false);
}

bool CComponentUsableCompound::IsLockable() const
{
    const CComponentUsableCompoundDef* def = CompoundDef();
    return def && def->IsLockable();
}

std::int32_t CComponentUsableCompound::GetTeamTest() const
{
    const CComponentUsableCompoundDef* def = CompoundDef();
    return def ? def->GetTeamTest() : 0;
}

const std::string& CComponentUsableCompound::GetShowGuiMessage() const
{
    // The function returns a reference, so the empty text for a missing definition has to outlive
    // the call.
    static const std::string none;
    const CComponentUsableCompoundDef* def = CompoundDef();
    return def ? def->GetShowGuiMessage() : none;
}
