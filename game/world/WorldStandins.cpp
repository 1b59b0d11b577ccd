#include "game/world/WorldStandins.h"

namespace {

IDropStartWatcher* dropStartWatcher = nullptr;

} // namespace

void SetDropStartWatcher(IDropStartWatcher* watcher) { dropStartWatcher = watcher; }

void StartDropBody(CEntity& drop, const CVector3& velocity, const CHandle<CEntity>& owner)
{
    if (dropStartWatcher)
        dropStartWatcher->OnDropStart(drop, velocity, owner);
}

#include "game/rules/GameInfo.h"

#include <algorithm>

std::string PickActEventOf(CWorld&) { return std::string(); }

std::string CLevelInfoManager::PickTemplate(CWorld*, const std::string& act, std::uint8_t, std::int32_t,
                                            std::int32_t, std::int32_t)
{
    const auto it = picks.find(act);
    return it != picks.end() ? it->second : std::string();
}

const SLevelInfoEntry* CLevelInfoManager::FindLevel(const std::string& act, std::int32_t index) const
{
    const auto it = levels.find({act, index});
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
}

// The services of the written component classes that the world calls, until
// their behaviour lands.

#include "game/components/interaction/ComponentInventory.h"
#include "game/components/ComponentStats.h"

bool CComponentInventory::TryPickUp(CEntity*) { return false; }
void CComponentInventory::SetGold(std::uint32_t value) { gold = std::min(value, kMaxGold); }
void CComponentInventory::SetMedals(std::uint32_t value) { medals = std::min(value, kMaxMedals); }
void CComponentInventory::AddResurrectSource(const CHandle<CEntity>& source) { resurrectSources.push_back(source); }
void CComponentInventory::RemoveResurrectSource(const CHandle<CEntity>& source) { resurrectSources.remove(source); }
