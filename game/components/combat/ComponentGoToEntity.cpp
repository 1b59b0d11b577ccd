#include "game/components/combat/ComponentGoToEntity.h"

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
