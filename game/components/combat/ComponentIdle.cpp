#include "game/components/combat/ComponentIdle.h"
#include "core/math/Random.h"
#include "game/components/ComponentBody.h"
#include "game/world/Entity.h"

using namespace ComponentKeys;

namespace {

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
    CRandom& random = ComponentRandom(GetEntity());
    turnDirection = random.NextBool() ? 1.0f : -1.0f;
    angularSpeed = 1.5f + RandomBetween(random, -0.2f, 0.2f);
    radius = 2.0f + RandomBetween(random, -0.2f, 0.2f);
    if (const CEntity* entity = GetEntity())
        homePosition = entity->GetPosition();
    SetInitialised(ok);
    return ok;
}
