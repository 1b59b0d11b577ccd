#include "game/components/combat/ComponentBrainRotativeTower.h"
#include "core/math/Random.h"
#include "game/components/ComponentBody.h"

#include <algorithm>

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainRotativeTowerDef>> CComponentBrainRotativeTowerDef::Keys()
{
    using T = CComponentBrainRotativeTowerDef;
    static const SKey<T> keys[] = {
        Angle("MIN_ROTATION_SPEED", &T::minRotationSpeed, 45.0f),
        Angle("MAX_ROTATION_SPEED", &T::maxRotationSpeed, 45.0f),
        Bool("ALLOW_INVERT_SPEED", &T::allowInvertSpeed, true),
        Bool("DUAL_SIDE_ARMS", &T::dualSideArms, true),
        String("ARM_ARQ", &T::armArchetype, "ENEMY_ROTATIVE_TOWER_ARM"),
        Unsigned("NUM_ARMS", &T::numArms, 1u),
        Axis("OFFSET_X", &T::offset, 0, 0.0f),
        Axis("OFFSET_Y", &T::offset, 1, 0.5f),
        Axis("OFFSET_Z", &T::offset, 2, 0.0f),
    };
    return keys;
}

bool CComponentBrainRotativeTowerDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    // The maximum never stays below the minimum.
    maxRotationSpeed = std::max(maxRotationSpeed, minRotationSpeed);
    SetLoaded(ok);
    return ok;
}

bool CComponentBrainRotativeTowerDef::AcquireResources()
{
    const bool base = CComponentBrainDef::AcquireResources();
    const bool own = AcquireArchetypes({armArchetype.c_str()});
    return base && own;
}

void CComponentBrainRotativeTowerDef::ReleaseResources()
{
    ReleaseArchetypes({armArchetype.c_str()});
    CComponentBrainDef::ReleaseResources();
}

bool CComponentBrainRotativeTower::Init()
{
    const bool ok = CComponentBrain::Init();
    if (const auto* def = dynamic_cast<const CComponentBrainRotativeTowerDef*>(GetDef())) {
        CRandom& random = ComponentRandom(GetEntity());
        rotationSpeed = RandomBetween(random, def->GetMinRotationSpeed(), def->GetMaxRotationSpeed());
        if (def->GetAllowInvertSpeed() && random.NextBool())
            rotationSpeed = -rotationSpeed;
    }
    SetInitialised(ok);
    return ok;
}

void CComponentBrainRotativeTower::Deinit()
{
    for (SRotativeTowerPart& part : parts)
        DestroyOwnedEntity(GetEntity(), part.entity);
    parts.clear();
    CComponentBrain::Deinit();
}
