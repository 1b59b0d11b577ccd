#include "game/components/combat/ComponentBrainPlayer.h"
#include "game/components/ComponentBody.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainPlayerDef>> CComponentBrainPlayerDef::Keys()
{
    using T = CComponentBrainPlayerDef;
    static const SKey<T> keys[] = {
        String("TARGET_MARK", &T::targetMark, ""),
        Bool("SLOW_ON_SHOOT", &T::slowOnShoot, false),
        Float("HIDE_TIME", &T::hideTime, 4.0f),
    };
    return keys;
}

bool CComponentBrainPlayerDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentBrainPlayerDef::AcquireResources()
{
    const bool base = CComponentBrainDef::AcquireResources();
    const bool own = AcquireArchetypes({targetMark.c_str()});
    return base && own;
}

void CComponentBrainPlayerDef::ReleaseResources()
{
    ReleaseArchetypes({targetMark.c_str()});
    CComponentBrainDef::ReleaseResources();
}

void CComponentBrainPlayer::Deinit()
{
    DestroyOwnedEntity(GetEntity(), targetMark);
    CComponentBrain::Deinit();
}
