/*
 * Keeps the parked stages as a list of numbers without repeats: storing a stage twice counts once,
 * and a restore takes the number out, so a second restore without a new store returns false.
 */
#include "game/dungeon/DungeonStandins.h"

#include <algorithm>

void CDungeonStandins::BeginLevelLoad(const SLevelRecord&)
{
    ++levelLoads;
}

void CDungeonStandins::StoreLevelEntities(std::int32_t stage)
{
    if (std::find(parked.begin(), parked.end(), stage) == parked.end())
        parked.push_back(stage);
}

bool CDungeonStandins::RestoreLevelEntities(std::int32_t stage)
{
    const auto at = std::find(parked.begin(), parked.end(), stage);
    if (at == parked.end())
        return false;
    parked.erase(at);
    return true;
}

void CDungeonStandins::DiscardLevelEntities(std::int32_t stage)
{
    parked.erase(std::remove(parked.begin(), parked.end(), stage), parked.end());
}
