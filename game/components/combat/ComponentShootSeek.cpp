/*
 * Steers a projectile toward the nearest foe and can send it on to further foes after each
 * arrival. Init copies the tunable values into the component, PostInit takes the launch direction
 * from the physics velocity, and Update does the rest: wait, find a target, wobble, steer, test
 * for arrival. Until a target is found the projectile keeps to its launch direction.
 * PickBounceTarget supplies the next target, and when bounces or targets run out the entity is
 * destroyed.
 */
#include "game/components/combat/ComponentShootSeek.h"

#include "core/math/Random.h"
#include "game/components/ComponentBody.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"

#include <cmath>
#include <vector>

using namespace ComponentKeys;

std::span<const SKey<CComponentShootSeekDef>> CComponentShootSeekDef::Keys()
{
    using T = CComponentShootSeekDef;
    static const SKey<T> keys[] = {
        Unsigned("BOUNCES", &T::bounces, 0u),
        Float("SPEED", &T::speed, 1.0f),
        Bool("STRAIGHT_VELOCITY", &T::straightVelocity, false),
        Bool("FORCEY_ZERO", &T::forceYZero, true),
        Bool("RANDOM_START", &T::randomStart, false),
        Float("SEEK_SCALE", &T::seekScale, 1.0f),
        Float("SEEK_DIST", &T::seekDist, 5.0f),
        Bool("OSC_MOV", &T::oscMov, false),
        Float("OSC_FREQ", &T::oscFreq, 1.0f),
        Float("OSC_AMP", &T::oscAmp, 1.0f),
        Float("SEEK_TIMER", &T::seekTimer, 0.15f),
    };
    return keys;
}

bool CComponentShootSeekDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

namespace {

CComponentPhysic* PhysicOf(CEntity* entity)
{
    return entity ? dynamic_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC)) : nullptr;
}

// Without a brain definition the mask is built as if it were main-team-wise.
std::uint32_t FoeMask(const CEntity& self, const CComponentBrainDef* def)
{
    return GetOpposingTeamMask(self.GetTeam(), def ? def->IsMainTeamWise() : true);
}

} // namespace

bool CComponentShootSeek::Init()
{
    bool ok = CComponentBrain::Init();
    const CComponentShootSeekDef* def = Def();
    seekTarget = CHandle<CEntity>();
    bouncesDone = 0;
    // Copied so that the countdown and steering work on the component's own values, leaving the
    // shared definition untouched.
    if (def) {
        seekTimer = def->GetSeekTimer();
        bouncesAllowed = def->GetBounces();
        straightVelocity = def->GetStraightVelocity();
        speed = def->GetSpeed();
        seekScale = def->GetSeekScale();
    }
    SetInitialised(ok);
    return ok;
}

bool CComponentShootSeek::PostInit()
{
    if (CComponentPhysic* physic = PhysicOf(GetEntity())) {
        // The launch velocity must be set before this runs. A projectile at rest has no direction
        // to normalize, so it gets the Z axis.
        const CVector3 velocity = physic->GetLinearVelocity();
        baseDirection = velocity.LengthSquared() == 0.0f ? CVector3::UNIT_Z : velocity.GetNormalized();
    }
    return CComponentBrain::PostInit();
}

void CComponentShootSeek::Update(float dt)
{
    CComponentBrain::Update(dt);
    CEntity* self = GetEntity();
    const CComponentShootSeekDef* def = Def();
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    if (entities == nullptr || def == nullptr)
        return;
    // Taken before the countdown, so the update that uses up the timer does not seek yet. With
    // SEEK_TIMER 0.15 and dt 0.1 the timer goes to 0.05, then -0.05, and the third update is the
    // first to search.
    const bool ready = !(seekTimer > 0.0f);
    if (!ready)
        seekTimer -= dt;
    CVector3 direction = baseDirection;
    // A target is kept while its handle resolves, even if another foe comes nearer.
    if (ready && seekTarget.Get() == nullptr)
        seekTarget = entities->FindNearestEntity(self->GetPosition(), kCharacterGroupMask, FoeMask(*self, BrainDef()), nullptr,
                                                 CHandle<CEntity>(), 100.0f);
    if (const CEntity* target = seekTarget.Get()) {
        direction = target->GetPosition() - self->GetPosition();
        if (def->GetForceYZero())
            direction.y = 0.0f;
    }
    if (def->GetOscMov()) {
        wobbleTime += dt;
        // OSC_AMP bounds the angle and a full swing takes 2 pi / OSC_FREQ, about 6.28 at 1. The
        // turn applies to this update's local direction, so it does not add up.
        wobbleAngle = def->GetOscAmp() * std::sin(def->GetOscFreq() * wobbleTime);
        RotateAroundY(direction, wobbleAngle);
    }
    // Measured after the height was dropped, so with FORCEY_ZERO arrival depends on horizontal
    // distance alone.
    const float lengthSquared = direction.LengthSquared();
    // On the target itself there is no way to head: the velocity stays.
    CComponentPhysic* physic = PhysicOf(self);
    if (physic != nullptr && lengthSquared > 0.0f) {
        // SEEK_SCALE multiplies the speed too: with scale 0.5 and speed 10 a straight velocity has
        // length 5.
        const CVector3 heading = direction.GetNormalized() * seekScale;
        if (straightVelocity)
            physic->SetLinearVelocity(heading * speed);
        else
            physic->SetPhysicParam(PHYSIC_PARAM_ACCELERATE, heading, speed, false);
    }
    // With no bounces allowed, arrival has no effect here.
    if (bouncesAllowed == 0 || lengthSquared > kArrivalSquared)
        return;
    // With BOUNCES 2, the first and second arrivals pick a new target and the third destroys the
    // projectile.
    if (bouncesDone < bouncesAllowed) {
        // The search is handed the old seekTarget, so the member is overwritten only once the pick
        // returns.
        seekTarget = PickBounceTarget();
        ++bouncesDone;
        if (seekTarget.Get() == nullptr)
            entities->DestroyEntity(self, true, false);
    } else {
        entities->DestroyEntity(self, true, false);
    }
}

CHandle<CEntity> CComponentShootSeek::PickBounceTarget() const
{
    CEntity* self = GetEntity();
    const CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    if (entities == nullptr)
        return {};
    std::vector<CHandle<CEntity>> found;
    entities->FindEntitiesInRadius(self->GetPosition(), kCharacterGroupMask, FoeMask(*self, BrainDef()), kBounceRadius, found,
                                   seekTarget, 0.0f, 100.0f);
    // An empty list would make count - 1 wrap around and the modulo below divide by zero.
    if (found.empty())
        return {};
    const auto count = static_cast<std::uint32_t>(found.size());
    // The modulo keeps the index inside the list whatever the random call returns.
    return found[ComponentRandom(self).RangeInt(0, count - 1) % count];
}
