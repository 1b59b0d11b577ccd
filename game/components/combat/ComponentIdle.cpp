#include "game/components/combat/ComponentIdle.h"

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
