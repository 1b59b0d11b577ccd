/*
 * Steers an entity along a circular path by turning its physic velocity a little on each update;
 * the position is not set here. Load fills the def from the keys, PostInit copies the period and
 * direction into the component and gives the launch velocity a quarter turn, and Update keeps
 * turning it from there. Update also counts half circles, at whose end the period is scaled and,
 * in a zigzag, the direction flips.
 */
#include "game/components/combat/ComponentBrainCircle.h"

#include "core/math/MathUtils.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/Entity.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainCircleDef>> CComponentBrainCircleDef::Keys()
{
    using T = CComponentBrainCircleDef;
    static const SKey<T> keys[] = {
        Bool("CLOCKWISE", &T::clockwise, false),
        Bool("ZIGZAG", &T::zigzag, false),
        Float("HALF_TIME_SCALE", &T::halfTimeScale, 1.0f),
        Float("TIME", &T::time, 1.0f),
    };
    return keys;
}

bool CComponentBrainCircleDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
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

} // namespace

bool CComponentBrainCircle::Init()
{
    const bool ok = CComponentBrain::Init();
    halfTimer = 0.0f;
    SetInitialised(ok);
    return ok;
}

bool CComponentBrainCircle::PostInit()
{
    const bool ok = CComponentBrain::PostInit();
    CEntity* self = GetEntity();
    const CComponentBrainCircleDef* def = Def();
    CComponentPhysic* physic = PhysicOf(self);
    if (physic != nullptr && def != nullptr) {
        clockwise = def->GetClockwise();
        circleTime = def->GetTime();
        // The quarter turn goes against the sense in which Update turns, so over the first half
        // circle the velocity swings from 90 degrees on one side of the launch direction to 90 on
        // the other. The net movement therefore follows the launch direction.
        physic->SetLinearVelocity(RotatedAroundY(physic->GetLinearVelocity(), clockwise ? -HALF_PI : HALF_PI));
        self->MarkAllHistoryDirty();
    }
    return ok;
}

void CComponentBrainCircle::Update(float dt)
{
    CComponentBrain::Update(dt);
    const CComponentBrainCircleDef* def = Def();
    if (def == nullptr)
        return;
    const float half = circleTime * 0.5f;
    if (CompareFloats(halfTimer, half, GetEpsilon()) >= 0) {
        // Subtracting keeps the overshoot: with TIME 2 a timer at 1.03 goes on from 0.03. The half
        // is taken before circleTime is scaled, so the finished half is measured by its own
        // period.
        halfTimer -= half;
        circleTime *= def->GetHalfTimeScale();
        if (def->GetZigzag())
            clockwise = !clockwise;
    }
    halfTimer += dt;
    CComponentPhysic* physic = PhysicOf(GetEntity());
    // A zero period would turn by an infinite angle.
    if (physic == nullptr || !(circleTime > 0.0f))
        return;
    // A period of 2 and a dt of 0.1 give 0.314 radians, or 18 degrees.
    const float turn = TWO_PI / circleTime * dt;
    physic->SetLinearVelocity(RotatedAroundY(physic->GetLinearVelocity(), clockwise ? turn : -turn));
}
