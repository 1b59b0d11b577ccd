#include "game/components/combat/ComponentBrainCannon.h"

using namespace ComponentKeys;

namespace {

constexpr const char* kCannonTypes[] = {"ALIGNED", "SYNC", "SYNC_AIM", "SYNC_BOMB"};

std::int32_t CannonTypeFromName(const char* name)
{
    return IndexOfName(name, kCannonTypes, 0);
}

} // namespace

std::span<const SKey<CComponentBrainCannonDef>> CComponentBrainCannonDef::Keys()
{
    using T = CComponentBrainCannonDef;
    static const SKey<T> keys[] = {
        Float("RELOAD_TIME", &T::reloadTime, 2.0f),
        Float("AIM_ANGULAR_SPEED", &T::aimAngularSpeed, 1.0f),
        Float("AIM_DISTANCE", &T::aimDistance, -1.0f),
        String("ANIM", &T::anim, "Shoot"),
        Name("TYPE", &T::cannonType, "ALIGNED", &CannonTypeFromName),
        Bool("CHECK_ROOM", &T::checkRoom, false),
    };
    return keys;
}

bool CComponentBrainCannonDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}
