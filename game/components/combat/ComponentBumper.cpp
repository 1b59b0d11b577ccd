#include "game/components/combat/ComponentBumper.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentBumperDef>> CComponentBumperDef::Keys()
{
    using T = CComponentBumperDef;
    static const SKey<T> keys[] = {
        Float("IMPULSE", &T::impulse, 50.0f),
        String("ANIM", &T::anim, "Bumping"),
        Axis("LIGHT_COLOR_R", &T::lightColor, 0, 1.0f),
        Axis("LIGHT_COLOR_G", &T::lightColor, 1, 1.0f),
        Axis("LIGHT_COLOR_B", &T::lightColor, 2, 0.0f),
        Float("LIGHT_COLOR_A", &T::lightAlpha, 1.0f),
        Float("LIGHT_RADIUS", &T::lightRadius, 5.0f),
        Float("LIGHT_MULT", &T::lightMult, 1.0f),
        Float("LIGHT_TIME", &T::lightTime, 0.2f),
        Axis("LIGHT_OFFSET_X", &T::lightOffset, 0, 0.0f),
        Axis("LIGHT_OFFSET_Y", &T::lightOffset, 1, 0.0f),
        Axis("LIGHT_OFFSET_Z", &T::lightOffset, 2, 0.0f),
    };
    return keys;
}

bool CComponentBumperDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}
