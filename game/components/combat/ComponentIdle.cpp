/*
 * Walks an entity in a circle by turning a heading a little in each update and asking for a short
 * step along it. Init draws the turn direction, turn rate and speed once, and the size of the
 * circle follows from them: speed 2.0 at 1.5 radians per second gives a radius of about 1.33.
 */
#include "game/components/combat/ComponentIdle.h"
#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/components/ComponentBody.h"
#include "game/world/Entity.h"

using namespace ComponentKeys;

namespace {

// The position in this table is the stored value, so the order must match kIdleNone and
// kIdleCircle.
constexpr const char* kIdleTypes[] = {"NONE", "CIRCLE"};

std::int32_t IdleTypeFromName(const char* name)
{
    return IndexOfName(name, kIdleTypes, 0);
}

} // namespace

std::span<const SKey<CComponentIdleDef>> CComponentIdleDef::Keys()
{
    using T = CComponentIdleDef;
    static const SKey<T> keys[] = {
        Name("IDLE_TYPE", &T::idleType, "NONE", &IdleTypeFromName),
    };
    return keys;
}

bool CComponentIdleDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentIdle::Init()
{
    const bool ok = CComponentBrain::Init();
    const auto* def = dynamic_cast<const CComponentIdleDef*>(GetDef());
    idleType = def ? def->GetIdleType() : kIdleNone;
    if (CEntity* entity = GetEntity()) {
        centre = entity->GetPosition();
        entity->MoveTo(centre);
        angle = entity->GetYaw();
        CRandom& random = ComponentRandom(entity);
        // Reordering these draws would give different values from the same generator state.
        turnDirection = random.NextBool() ? 1.0f : -1.0f;
        turnRate = 1.5f + RandomRange(random, -0.2f, 0.2f);
        speed = 2.0f + RandomRange(random, -0.2f, 0.2f);
    }
    SetInitialised(ok);
    return ok;
}

void CComponentIdle::Update(float dt)
{
    CComponentBrain::Update(dt);
    CEntity* entity = GetEntity();
    if (idleType != kIdleCircle || entity == nullptr)
        return;
    const CVector3& at = entity->GetPosition();
    // Only the height comes from the start position, so steps do not build up a vertical drift.
    const CVector3 base(at.x, centre.y, at.z);
    const CVector3 direction = RotatedAroundY(CVector3(1.0f, 0.0f, 1.0f), angle).GetNormalized();
    angle += dt * turnRate * turnDirection;
    // One subtraction is enough while a step is less than a full turn: 6.27 plus 0.05 is 6.32,
    // which becomes about 0.04.
    if (CompareFloats(angle, TWO_PI, GetEpsilon()) >= 0)
        angle -= TWO_PI;
    entity->SetYaw(angle, true);
    entity->MoveTo(base + direction * speed * dt);
}
