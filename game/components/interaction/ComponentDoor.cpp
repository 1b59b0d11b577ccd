/*
 * Reads a door's settings into shapes and resource handles, then runs the door on them: sensor
 * contacts and world events change its state, the state decides whether it is open, and an open
 * door asks the world for a level change. Contacts are counted as they arrive and turned over in
 * Update, so the open test, the bodies and the snapshot use the finished count of the last step
 * instead of a partial one. The definition has to be loaded before Init, which builds the three
 * sensor bodies from its shapes; Deinit gives back the bodies and the listener registration.
 */
#include "game/components/interaction/ComponentDoor.h"

#include "core/BitStream.h"
#include "core/math/MathUtils.h"
#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/StageEvent.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentUsableDoor.h"
#include "game/dungeon/DungeonCell.h"
#include "game/dungeon/DungeonInstance.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/session/Server.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"
#include "game/world/LevelHolder.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicContact.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>

using namespace ComponentKeys;

namespace {

// Gives the key table a plain function returning std::int32_t, so DOOR_TYPE is stored as the
// STAGE_EVENT value that Travel switches on.
std::int32_t StageEventIndex(const char* name) { return StageEventFromName(name); }

// Builds four keys from the prefix, such as OPEN_PARTICLES_COLOR_R, and passes each channel its
// own fallback, so a definition may give just some of them.
CColor ReadColor(const DefinitionBlock::CDefNodeRef& params, const std::string& prefix, const CColor& fallback)
{
    return CColor(params.GetFloat(prefix + "_R", fallback.r), params.GetFloat(prefix + "_G", fallback.g),
                  params.GetFloat(prefix + "_B", fallback.b), params.GetFloat(prefix + "_A", fallback.a));
}

} // namespace

std::span<const SKey<CComponentDoorDef>> CComponentDoorDef::Keys()
{
    using T = CComponentDoorDef;
    // Static because the returned span points into it and has to stay valid after the call. Each
    // row ties a key to its field and to the default for a definition without that key.
    static const SKey<T> keys[] = {
        Name("DOOR_TYPE", &T::doorType, "NEW_DUNGEON", &StageEventIndex),
        String("DUNGEON_TEMPLATE", &T::dungeonTemplate, ""),
        String("GUI_MESSAGE", &T::guiMessage, ""),
        String("OPEN_PARTICLES", &T::openParticles, "ParticleSystems/Door.ps"),
        String("CLOSED_PARTICLES", &T::closedParticles, "ParticleSystems/DoorClosed.ps"),
        String("RADIUS_PARTICLES", &T::radiusParticles, "ParticleSystems/DoorRadius.ps"),
        String("ROGUE_LIKE_OPEN_PARTICLES", &T::rogueLikeOpenParticles, "ParticleSystems/RogueLike/Door.ps"),
        String("ROGUE_LIKE_CLOSED_PARTICLES", &T::rogueLikeClosedParticles, "ParticleSystems/RogueLike/DoorClosed.ps"),
        String("ROGUE_LIKE_RADIUS_PARTICLES", &T::rogueLikeRadiusParticles, "ParticleSystems/RogueLike/DoorRadius.ps"),
        Bool("AUTO_EXIT_DOOR", &T::autoExitDoor, false),
        Float("ENEMY_FREE_RADIUS", &T::enemyFreeRadius, 15.0f),
        Float("PLAYER_RADIUS", &T::playerRadius, 5.0f),
        Bool("CLOSED_BY_QUEST", &T::closedByQuest, false),
        Bool("SHOW_LEVEL_STATS", &T::showLevelStats, false),
        Name("WORLD_EVENT", &T::worldEvent, "NONE", &DefBlocks::WorldEventKey),
    };
    return keys;
}

bool CComponentDoorDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    // Has to come before the shapes: the sphere radii are among these keys.
    ReadKeys(*this, params, Keys());
    openParticlesColor = ReadColor(params, "OPEN_PARTICLES_COLOR", CColor(0.0f, 1.0f, 0.0f, 1.0f));
    closedParticlesColor = ReadColor(params, "CLOSED_PARTICLES_COLOR", CColor(1.0f, 0.0f, 0.0f, 1.0f));
    CPhysicWorld* physics = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
    box = physics ? physics->CreateBoxShape(CVector3(2.0f, 1.0f, 2.0f)) : nullptr;
    // Without a physics world the box is null, so ok turns false here and the sphere calls below
    // never reach the null pointer.
    ok = ok && box;
    if (ok) {
        enemyFreeSphere = physics->CreateSphereShape(enemyFreeRadius);
        ok = enemyFreeSphere != nullptr;
    }
    if (ok) {
        playerSphere = physics->CreateSphereShape(playerRadius);
        ok = playerSphere != nullptr;
    }
    SetLoaded(ok);
    return ok;
}

void CComponentDoorDef::Clear()
{
    DefBlocks::ReleaseShape(box);
    DefBlocks::ReleaseShape(enemyFreeSphere);
    DefBlocks::ReleaseShape(playerSphere);
    IComponentDef::Clear();
}

namespace {

// Runs parallel to EHandle and to the names in AcquireResources: entry i of all three describes
// the same resource. A change to the enum's order has to be made in all of them, or a name is
// loaded as the wrong kind.
constexpr DefBlocks::EResource kHandleKinds[CComponentDoorDef::HANDLE_COUNT] = {
    DefBlocks::EResource::MODEL,           DefBlocks::EResource::PARTICLE_SYSTEM, DefBlocks::EResource::PARTICLE_SYSTEM,
    DefBlocks::EResource::PARTICLE_SYSTEM, DefBlocks::EResource::PARTICLE_SYSTEM, DefBlocks::EResource::PARTICLE_SYSTEM,
    DefBlocks::EResource::PARTICLE_SYSTEM, DefBlocks::EResource::GUI,
};

} // namespace

bool CComponentDoorDef::AcquireResources()
{
    const std::string names[HANDLE_COUNT] = {kModel,
                                             openParticles,
                                             closedParticles,
                                             radiusParticles,
                                             rogueLikeOpenParticles,
                                             rogueLikeClosedParticles,
                                             rogueLikeRadiusParticles,
                                             kNoEnemyFreeLayout};
    // Stops at the first failure and leaves the handles before it filled; ReleaseResources is what
    // gives them back.
    for (std::uint32_t i = 0; i < HANDLE_COUNT; ++i) {
        if (!DefBlocks::AcquireDefResource(GetArchetypeManager(), kHandleKinds[i], names[i], handles[i]))
            return false;
    }
    return true;
}

void CComponentDoorDef::ReleaseResources()
{
    // Goes backwards through all the handles, even those a failed acquire never reached. The index
    // is unsigned, so the loop counts from HANDLE_COUNT down to 1 and uses i - 1; a test for i >=
    // 0 would never end.
    for (std::uint32_t i = HANDLE_COUNT; i > 0; --i)
        DefBlocks::ReleaseDefResource(GetArchetypeManager(), kHandleKinds[i - 1], handles[i - 1]);
}

const CComponentDoorDef* CComponentDoor::DoorDef() const { return static_cast<const CComponentDoorDef*>(GetDef()); }

// Null when the entity, its manager or the world is absent, so callers test the result before use.
CWorld* CComponentDoor::World() const
{
    const CEntityManager* manager = GetEntity() ? GetEntity()->GetEntityManager() : nullptr;
    return manager ? manager->GetWorld() : nullptr;
}

namespace {

constexpr std::uint8_t kPlayersTeam = 1;
constexpr std::uint8_t kEnemiesTeam = 2;
constexpr std::int32_t kSameTeamOnly = 1;
// Characters only.
constexpr std::uint16_t kSphereMask = 1;

// Makes one sensor owned by the door's entity, or null without a physics world or shape. The
// const_cast is needed because the definition hands out its shapes as const; the shape stays the
// definition's, while the body is the component's to destroy.
CPhysicBody* MakeSensor(CPhysicWorld* physics, CEntity* entity, const CPhysicShape* shape, std::uint8_t team,
                        const CVector3& at)
{
    if (!physics || !shape)
        return nullptr;
    CPhysicBody* body = physics->CreateBodySimple(false, COLLISION_GROUP_TRIGGERS, team, kSameTeamOnly,
                                                  const_cast<CPhysicShape*>(shape), at, 0.0f, 0.0f, 0.0f, 0.0f,
                                                  1.0f, PHYSIC_BODY_SENSOR);
    if (body)
        body->SetOwner(entity);
    return body;
}

// A living entity whose health says it counts. A corpse keeps the health it
// died with, so its death state decides as well.
const CComponentTakeDamage* LivingHealth(CEntity* other)
{
    const auto* health =
        other ? dynamic_cast<const CComponentTakeDamage*>(other->GetComponent(COMPONENT_TAKE_DAMAGE)) : nullptr;
    const bool living = health && !health->IsDead() &&
                        health->GetDeathState() == CComponentTakeDamage::DEATH_STATE_ALIVE;
    return living ? health : nullptr;
}

} // namespace

bool CComponentDoor::Init()
{
    bool ok = IComponent::Init();
    CEntity* entity = GetEntity();
    const CComponentDoorDef* def = DoorDef();
    if (!entity || !def) {
        SetInitialised(false);
        return false;
    }
    // The trigger sits half a unit against the facing vector and half a unit up. A door at (10, 0,
    // 4) with the vector (0, 0, 1) gets it at (10, 0.5, 3.5); an auto exit door skips the shift
    // and gets (10, 0.5, 4).
    CVector3 triggerAt = entity->GetPosition();
    if (!def->IsAutoExitDoor()) {
        CVector3 back = GetDirectionVector(entity->GetDirectionIndex());
        triggerAt = triggerAt - back * 0.5f;
    }
    triggerAt = triggerAt + CVector3(0.0f, 0.5f, 0.0f);
    CPhysicWorld* physics = ComponentPhysicWorld(entity);
    if (ok) {
        triggerBody = MakeSensor(physics, entity, def->GetBox(), kPlayersTeam, triggerAt);
        enemyBody = MakeSensor(physics, entity, def->GetEnemyFreeSphere(), kEnemiesTeam, entity->GetPosition());
        playerBody = MakeSensor(physics, entity, def->GetPlayerSphere(), kPlayersTeam, entity->GetPosition());
        // All three are required. If one is missing Init fails, but the others stay in their
        // fields for Deinit to destroy.
        ok = triggerBody && enemyBody && playerBody;
    }
    if (enemyBody)
        enemyBody->SetCollisionMask(kSphereMask);
    if (playerBody)
        playerBody->SetCollisionMask(kSphereMask);
    CWorld* world = World();
    if (def->IsAutoExitDoor() && world) {
        if (const CRandomDungeon* dungeon = world->GetRandomDungeon()) {
            const SDungeonGenParams& params = dungeon->GetGenerationParams();
            // The generated dungeon may name the stage its exit leads to; without the flag
            // stageDestId keeps its value.
            if ((params.flags & SDungeonGenParams::kFlagDestinationStage) != 0)
                stageDestId = static_cast<std::int32_t>(params.destinationStage);
        }
    }
    dungeonTemplate = def->GetDungeonTemplate();
    // The null test keeps a repeated Init from registering the door twice.
    if (world && listeningTo == nullptr) {
        world->AddWorldEventListener(this);
        listeningTo = world;
    }
    SetInitialised(ok);
    return ok;
}

bool CComponentDoor::PostInit()
{
    const bool ok = IComponent::PostInit();
    // allPlayersInside starts false and is first worked out in Update, so the door begins closed:
    // solid, its trigger out of the world and both spheres in it.
    UpdateBodies(true);
    return ok;
}

// Changes just the values whose keys are present. Init sets dungeonTemplate from the definition
// unconditionally, so a template applied before Init would be lost.
void CComponentDoor::ApplyParams(const CComponentParams& params)
{
    IComponent::ApplyParams(params);
    if (std::uint32_t value = 0; params.TryGetUInt("STAGE_DEST_ID", value))
        stageDestId = static_cast<std::int32_t>(value);
    if (std::uint32_t value = 0; params.TryGetUInt("LEVEL_TYPE", value))
        levelType = static_cast<std::int32_t>(value);
    if (const char* name = params.GetStringOr("DUNGEON_TEMPLATE", nullptr))
        dungeonTemplate = name;
}

void CComponentDoor::Deinit()
{
    // The world holds a pointer to this door, so it must be removed before the door goes. Clearing
    // listeningTo lets the destructor's own Deinit skip the removal.
    if (listeningTo) {
        listeningTo->RemoveWorldEventListener(this);
        listeningTo = nullptr;
    }
    DestroyOwnedBody(triggerBody);
    DestroyOwnedBody(enemyBody);
    DestroyOwnedBody(playerBody);
    IComponent::Deinit();
}

void CComponentDoor::SetEnabled(bool on)
{
    IComponent::SetEnabled(on);
    UpdateBodies(IsEnabled());
}

void CComponentDoor::OnActiveChanged(bool active, float delay)
{
    IComponent::OnActiveChanged(active, delay);
    UpdateBodies(active && IsEnabled());
}

// Brings the bodies in line with IsOpen. A closed door is solid and has no trigger; an open one is
// the reverse. The two spheres stay in while active whether or not it is open, because their
// contacts supply the counts that open it. With active false everything is taken out.
void CComponentDoor::UpdateBodies(bool active)
{
    const bool open = IsOpen();
    if (IComponent* physic = GetEntity() ? GetEntity()->GetComponent(COMPONENT_PHYSIC) : nullptr) {
        const bool solid = active && !open;
        // Only on a change: switching the body re-enters it into the simulation.
        if (physic->IsEnabled() != solid)
            physic->SetEnabled(solid);
    }
    if (triggerBody)
        triggerBody->SetInWorld(active && open);
    if (enemyBody)
        enemyBody->SetInWorld(active);
    if (playerBody)
        playerBody->SetInWorld(active);
}

bool CComponentDoor::BlockedByQuest() const
{
    const CComponentDoorDef* def = DoorDef();
    return questRunning && def && def->IsClosedByQuest();
}

// Worked out afresh on each call from the current state, so a change such as a room event counts
// at once, while the bodies follow at the next UpdateBodies.
bool CComponentDoor::IsOpen() const
{
    return doorEnabled && closedTimer <= EPSILON && enemiesNearLastStep == 0 && !roomActive && allPlayersInside &&
           !BlockedByQuest();
}

void CComponentDoor::Update(float dt)
{
    IComponent::Update(dt);
    const CWorld* world = World();
    const IServer* server = world ? world->GetServer() : nullptr;
    const int clients = server ? server->GetClientCount() : 1;
    // Turns the counts over: contacts since the previous Update become the finished step and
    // counting restarts at zero. Without the reset, enemies who left would hold the door shut.
    enemiesNearLastStep = enemiesNearThisStep;
    playersInsideLastStep = playersInsideThisStep;
    enemiesNearThisStep = 0;
    playersInsideThisStep = 0;
    // With three clients, two players inside give 2 >= 3, so the door waits. With one client, or
    // no server, nobody has to stand in the sphere.
    allPlayersInside = static_cast<int>(playersInsideLastStep) >= clients || clients == 1;
    UpdateBodies(true);
    // Lowered after UpdateBodies, so the bodies open one Update after the timer runs out. The min
    // stops it at zero: 0.05 left with a dt of 0.1 takes off just 0.05.
    closedTimer -= std::min(closedTimer, dt);
    if (closedTimer < 0.0f)
        closedTimer = 0.0f;
}

void CComponentDoor::OnCollision(const SPhysicContactEx& contact)
{
    IComponent::OnCollision(contact);
    CEntity* other = contact.otherEntity.Get();
    if (other == nullptr || contact.ownBody == nullptr)
        return;
    // The body that was touched decides what the contact means. Travel tests IsOpen itself, so a
    // touch on a closed door does nothing.
    if (contact.ownBody == triggerBody) {
        if (other->IsPlayer())
            Travel();
    } else if (contact.ownBody == enemyBody) {
        // Enemies that are dead or ignore damage don't count, so they can't keep the door shut.
        const CComponentTakeDamage* health = LivingHealth(other);
        if (other->GetTeam() == kEnemiesTeam && health && !health->IgnoresDamage())
            ++enemiesNearThisStep;
    } else if (contact.ownBody == playerBody) {
        if (!other->IsPlayer() || LivingHealth(other) == nullptr)
            return;
        const CWorld* world = World();
        CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
        const std::uint8_t slot = other->GetOwnerPlayerIndex();
        // Uses last step's enemy count because this step's is still growing. The player's timer
        // starts without waiting for the others to arrive, and the slot test keeps an index
        // outside the player list from reaching it. The player is counted below even when no timer
        // starts.
        if (enemiesNearLastStep == 0 && !BlockedByQuest() && !roomActive && players &&
            slot < CPlayerList::kSlotCount)
            players->StartDoorTimer(slot);
        ++playersInsideThisStep;
    }
}

void CComponentDoor::OnWorldEvent(const SWorldEvent& event)
{
    const CEntity* entity = GetEntity();
    // A disabled or inactive door ignores events, so its flags keep the values they had.
    if (!IsEnabled() || entity == nullptr || !entity->IsActive())
        return;
    switch (event.type) {
    case WORLD_EVENT_QUEST_STARTED:
        // Noted for any quest; BlockedByQuest lets it close just those doors whose definition has
        // CLOSED_BY_QUEST.
        questRunning = true;
        break;
    case WORLD_EVENT_QUEST_FINISHED:
        questRunning = false;
        break;
    case WORLD_EVENT_RETURNED_TO_DUNGEON:
        closedTimer = kReturnClosedTime;
        break;
    case WORLD_EVENT_ACTIVATE_ROOM:
        // The event's param is a zone id; rooms other than the door's own leave it alone.
        if (event.param == entity->GetZoneId())
            roomActive = true;
        break;
    case WORLD_EVENT_ROOM_COMPLETE:
        if (event.param == entity->GetZoneId())
            roomActive = false;
        break;
    default:
        break;
    }
}

// The prompt belongs to the usable component on the same entity; without one the answer is false
// and confirmations are refused.
bool CComponentDoor::IsPromptOpenFor(std::uint8_t playerIndex) const
{
    CEntity* entity = GetEntity();
    const auto* prompt = entity ? dynamic_cast<const CComponentUsableDoor*>(
                                      entity->FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_DOOR))
                                : nullptr;
    return prompt && prompt->IsPromptOpen(playerIndex);
}

void CComponentDoor::HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader)
{
    IComponent::HandleMessage(command, playerIndex, reader);
    const CEntity* entity = GetEntity();
    if (command != kConfirmCommand || entity == nullptr)
        return;
    // The 16-bit entity id has to be there in full before it is read.
    if (reader.GetBitsLeft() < 16)
        return;
    const std::uint32_t id = reader.ReadBits(16);
    if (reader.HasError() || id != entity->GetId() || !IsPromptOpenFor(playerIndex))
        return;
    // Enabling comes first because IsOpen requires it; enemies, room, quest, timer and missing
    // players can still stop Travel.
    Enable();
    Travel();
}

void CComponentDoor::Travel()
{
    if (!IsOpen())
        return;
    const CComponentDoorDef* def = DoorDef();
    const CEntity* entity = GetEntity();
    CWorld* world = World();
    if (!def || !entity || !world)
        return;
    if (def->GetWorldEvent() != WORLD_EVENT_NONE)
        world->BroadcastWorldEvent(SWorldEvent(def->GetWorldEvent(), 0));

    SLevelTransition request(levelType, stageDestId, 0);
    request.templateName = dungeonTemplate;
    // Moves to the neighbouring cell on the side given by the direction index: a door in cell (4,
    // 7) with direction 2 sends (3, 7).
    CIntVector2 cell = WorldToCell(entity->GetPosition());
    switch (entity->GetDirectionIndex()) {
    case 0:
        --cell.y;
        break;
    case 1:
        ++cell.y;
        break;
    case 2:
        --cell.x;
        break;
    case 3:
        ++cell.x;
        break;
    default:
        break;
    }
    request.leaveValues[0] = cell.x;
    request.leaveValues[1] = cell.y;

    const CLevelHolder* holder = world->GetLevelHolder();
    const CDungeonInstanceMap* level = holder ? holder->GetCurrentLevel() : nullptr;
    switch (def->GetDoorType()) {
    case STAGE_EVENT_NEW_DUNGEON:
        request.enter = 1;
        // Zero means not yet known: the number is taken from the current level once and kept for
        // later trips. With no current level the request carries stage 0.
        if (levelNumber == 0 && level)
            levelNumber = static_cast<std::int32_t>(level->GetLevelNumber());
        request.stage = levelNumber;
        break;
    case STAGE_EVENT_EXIT_DUNGEON:
        request.goBack = 1;
        // Leaving the level with id 0 also sets leave and advanceRunMap; from other levels the
        // request just goes back.
        if (level && level->GetId() == 0) {
            request.leave = 1;
            request.advanceRunMap = 1;
        }
        break;
    default:
        break;
    }
    world->RequestLevelChange(request, def->GetShowLevelStats());
}

void CComponentDoor::WriteSnapshot(SNetEntityState& state)
{
    IComponent::WriteSnapshot(state);
    if (IsOpen())
        state.*SnapshotLayout::kFlags |= kOpenBit;
    else
        state.*SnapshotLayout::kFlags &= ~kOpenBit;
    const bool enemies = enemiesNearLastStep != 0;
    const bool quest = BlockedByQuest();
    // Sets or clears a single bit, so a stale one doesn't linger and the rest of the field is
    // untouched. With just a player missing the result is 0x100 and 0x800, 0x900 together; with an
    // enemy near as well it is 0x20 and 0x100, 0x120. A door held shut by its timer alone shows
    // none of these bits.
    const auto set = [&state](std::uint32_t bit, bool on) {
        if (on)
            state.*SnapshotLayout::kFlags2 |= bit;
        else
            state.*SnapshotLayout::kFlags2 &= ~bit;
    };
    set(kEnemiesNearBit, enemies);
    set(kRoomActiveBit, roomActive);
    set(kQuestBit, quest);
    set(kPlayersMissingBit, !allPlayersInside);
    set(kClearBit, !enemies && !roomActive && !quest && !allPlayersInside);
}
