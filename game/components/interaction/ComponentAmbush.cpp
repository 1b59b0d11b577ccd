#include "game/components/interaction/ComponentAmbush.h"

#include "game/components/ComponentDefBlocks.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentAmbushDef>> CComponentAmbushDef::Keys()
{
    using T = CComponentAmbushDef;
    // The ranges' upper ends are read by Load: their defaults are values read before them.
    static const SKey<T> keys[] = {
        Unsigned("WAVES", &T::waves, 1),
        Float("WAVE_TIMER", &T::waveTimer, 5.0f),
        String("ADDITIONAL_SPAWN_ARCHETYPE", &T::additionalSpawnArchetype, ""),
        String("END_ARCHETYPE", &T::endArchetype, ""),
        String("ATTACH_TO_ENEMIES_ARCHETYPE", &T::attachToEnemiesArchetype, ""),
        Bool("ADDITIONAL_AS_ENEMY", &T::additionalAsEnemy, false),
        Bool("FORCE_SPECIAL_ENEMY", &T::forceSpecialEnemy, false),
        // "UNKNOWN" names no entity event, so the default is none.
        Name("ENTITY_ACTIVATION_EVENT", &T::entityActivationEvent, "UNKNOWN", &DefBlocks::EntityEventKey),
        String("ENEMY_GROUP", &T::enemyGroup, ""),
    };
    return keys;
}

bool CComponentAmbushDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    if (ok) {
        minMinSteps = params.GetUInt("MIN_MIN_STEPS", 2);
        maxMinSteps = params.GetUInt("MAX_MIN_STEPS", minMinSteps);
        minMaxSteps = params.GetUInt("MIN_MAX_STEPS", 3);
        // Follows MAX_MIN_STEPS, not MIN_MAX_STEPS.
        maxMaxSteps = params.GetUInt("MAX_MAX_STEPS", maxMinSteps);
        minEnemyCount = params.GetUInt("MIN_ENEMY_COUNT", 8);
        maxEnemyCount = params.GetUInt("MAX_ENEMY_COUNT", minEnemyCount);
        ReadKeys(*this, params, Keys());
        enemyGroupTable = std::make_unique<CEnemyGroupTable>();
        ok = enemyGroupTable->LoadFile(enemyGroup.c_str());
    }
    SetLoaded(ok);
    return ok;
}

void CComponentAmbushDef::Clear()
{
    enemyGroupTable.reset();
    IComponentDef::Clear();
}

bool CComponentAmbushDef::AcquireResources()
{
    const bool ok = DefBlocks::AcquireArchetypes(GetArchetypeManager(),
                                                 {additionalSpawnArchetype.c_str(), endArchetype.c_str(),
                                                  attachToEnemiesArchetype.c_str()});
    // Always tried, so that the release stays balanced.
    const bool groups = !enemyGroupTable || enemyGroupTable->AcquireResources();
    return ok && groups;
}

void CComponentAmbushDef::ReleaseResources()
{
    if (enemyGroupTable)
        enemyGroupTable->ReleaseResources();
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {additionalSpawnArchetype.c_str(), endArchetype.c_str(),
                                                         attachToEnemiesArchetype.c_str()});
}
