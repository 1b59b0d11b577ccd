/*
 * Steers an entity straight at a goal by setting its physics velocity, after an optional delay and
 * once the goal is within the detection radius. Restart copies the tunable values out of the
 * definition, so the running copies can change without touching it. Update then passes through its
 * gates in order: enabled, delay, height, goal, distance. The goal handle is kept while it
 * resolves, and the homing flag remembers that the chase has begun, which lifts the distance gate.
 */
#include "game/components/combat/ComponentGoToEntity.h"

#include "core/math/MathUtils.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

#include <cfloat>

using namespace ComponentKeys;

std::span<const SKey<CComponentGoToEntityDef>> CComponentGoToEntityDef::Keys()
{
    using T = CComponentGoToEntityDef;
    static const SKey<T> keys[] = {
        Float("DETECTION_RADIUS", &T::detectionRadius, 1.0f),
        Float("SPEED", &T::speed, 40.0f),
        Bool("GOTO_NEAREST_PLAYER", &T::gotoNearestPlayer, false),
        Bool("GOTO_OWNER", &T::gotoOwner, false),
        Float("DELAY", &T::delay, 0.0f),
        Bool("HEIGHT_THRESHOLD", &T::heightThreshold, false),
        Bool("CONVERT_TO_SENSOR", &T::convertToSensor, false),
        Bool("START_DISABLED", &T::startDisabled, false),
        Float("RADIUS_BLINK", &T::radiusBlink, 0.0f),
        String("ENTITY_ARCH", &T::entityArch, ""),
        Bool("ATTACH_BEHAVIOUR", &T::attachBehaviour, false),
    };
    return keys;
}

bool CComponentGoToEntityDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentGoToEntity::Init()
{
    const bool ok = CComponentBrain::Init();
    // Runs after the base Init and whatever its result, so the search state is set even when ok is
    // false.
    Restart();
    SetInitialised(ok);
    return ok;
}

void CComponentGoToEntity::Restart()
{
    const CComponentGoToEntityDef* def = Def();
    if (def) {
        detectionRadius = def->GetDetectionRadius();
        delay = def->GetDelay();
        enabled = !def->GetStartDisabled();
    }
    homing = false;
    goal = CHandle<CEntity>();
}

CHandle<CEntity> CComponentGoToEntity::ChooseGoal()
{
    CEntity* self = GetEntity();
    const CComponentGoToEntityDef* def = Def();
    // The rules have a fixed priority: the nearest player wins over the owner, and the archetype
    // name is used when neither flag is set.
    if (def->GetGotoNearestPlayer()) {
        CEntityManager* entities = self->GetEntityManager();
        CWorld* world = entities ? entities->GetWorld() : nullptr;
        const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
        if (players == nullptr)
            return {};
        // Distances here are squared, so RADIUS_BLINK 3 is compared as 9. Starting from FLT_MAX
        // keeps blink off if the search leaves the value untouched, and a blink radius of 0 never
        // blinks.
        float smallest = FLT_MAX;
        const CPlayer* player =
            players->FindNearestPlayer(self->GetHandle(), detectionRadius * detectionRadius, &smallest);
        blink = smallest < def->GetRadiusBlink() * def->GetRadiusBlink();
        return player ? player->GetEntityHandle() : CHandle<CEntity>();
    }
    if (def->GetGotoOwner())
        return self->GetParentHandle();
    CHandle<CEntity> found;
    if (const CEntityManager* entities = self->GetEntityManager())
        entities->FindNearestByName(self->GetPosition(), def->GetEntityArch(), detectionRadius, found);
    return found;
}

void CComponentGoToEntity::Update(float dt)
{
    CComponentBrain::Update(dt);
    CEntity* self = GetEntity();
    const CComponentGoToEntityDef* def = Def();
    if (!enabled || self == nullptr || def == nullptr)
        return;
    // The update that uses up the delay still returns. With 0.05 left and a dt of 0.03 the delay
    // goes to 0.02, then to -0.01, and the third update is the first to go on.
    if (delay > 0.0f) {
        delay -= dt;
        return;
    }
    auto* physic = dynamic_cast<CComponentPhysic*>(self->GetComponent(COMPONENT_PHYSIC));
    // A homing entity that sinks below the threshold gives up its goal. One that is not homing
    // waits until it is high enough and, if it has physics, no longer moves vertically, so an
    // entity still being thrown up or falling does not start.
    if (def->GetHeightThreshold()) {
        const bool low = self->GetPosition().y < kHeightThreshold;
        if (homing && low) {
            homing = false;
            goal = CHandle<CEntity>();
            return;
        }
        if (!homing && (low || (physic && CompareFloats(physic->GetLinearVelocity().y, 0.0f, GetEpsilon()) != 0)))
            return;
    }
    if (goal.Get() == nullptr)
        goal = ChooseGoal();
    const CEntity* target = goal.Get();
    if (target == nullptr)
        return;
    // Attaching moves the entity onto the goal in each update that gets here. It skips the
    // detection radius and never sets homing.
    if (def->GetAttachBehaviour()) {
        self->Teleport(target->GetPosition());
        return;
    }
    CVector3 d = target->GetPosition() - self->GetPosition();
    // The radius matters only for the start: once homing, the entity follows its goal at whatever
    // distance.
    if (!homing && d.LengthSquared() > detectionRadius * detectionRadius)
        return;
    if (physic != nullptr) {
        // A zero vector has no direction, so it stays zero and the entity gets zero velocity when
        // it stands exactly on the goal.
        if (d.LengthSquared() > 0.0f)
            d.Normalize();
        // Asked before each velocity change, so ghost mode is entered once and not again while it
        // lasts.
        if (def->GetConvertToSensor() && !physic->IsInGhostMode())
            physic->EnterSensorGhostMode();
        physic->SetLinearVelocity(d * def->GetSpeed());
    }
    homing = true;
}

void CComponentGoToEntity::WriteSnapshot(SNetEntityState& state)
{
    CComponentBrain::WriteSnapshot(state);
    // The clients flash a blinking entity as they flash an invulnerable one.
    if (blink)
        state.flags |= SnapshotLayout::kWord0Invulnerable;
}
