/*
 * Holds level entries and template picks that are set by hand, and records what PickTemplate was
 * asked.
 */
#include "game/world/WorldStandins.h"

#include "game/rules/GameInfo.h"

#include <algorithm>

std::string PickActEventOf(CWorld&) { return std::string(); }

std::string CLevelInfoManager::PickTemplate(CWorld*, const std::string& act, std::uint8_t, std::int32_t a,
                                            std::int32_t b, std::int32_t c)
{
    // The record stops at 64 questions, so it cannot grow without end; later ones are still
    // answered.
    if (asked.size() < 64)
        asked.push_back({act, a, b, c});
    const auto it = picks.find(act);
    return it != picks.end() ? it->second : std::string();
}

const SLevelInfoEntry* CLevelInfoManager::FindLevel(const std::string& act, std::int32_t index) const
{
    const auto it = levels.find({act, index});
    // The pointer stays good while other levels are added, since a map does not move its entries;
    // Clear ends it.
    return it != levels.end() ? &it->second : nullptr;
}

void CLevelInfoManager::AddLevel(const std::string& act, std::int32_t index, SLevelInfoEntry entry)
{
    levels[{act, index}] = std::move(entry);
}

void CLevelInfoManager::SetPickedTemplate(const std::string& act, const std::string& templateName)
{
    picks[act] = templateName;
}

void CLevelInfoManager::Clear()
{
    levels.clear();
    picks.clear();
    asked.clear();
}
