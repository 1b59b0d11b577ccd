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

void CComponentPhysic::SetLinearVelocity(const CVector3& value) { velocity = value; }
CVector3 CComponentPhysic::GetLinearVelocity() const { return velocity; }
void CComponentPhysic::RestoreCollisions() { collisions = true; }
void CComponentPhysic::DisableCollisions() { collisions = false; }

float CComponentTakeDamage::GetHealth() const { return health; }
void CComponentTakeDamage::SetHealth(float value) { health = value; }
bool CComponentTakeDamage::IsDead() const { return dead; }
void CComponentTakeDamage::ResetHealth()
{
    health = startHealth;
    dead = false;
}
bool CComponentTakeDamage::IgnoresDamage() const { return ignoresDamage; }
const std::vector<CHandle<CEntity>>& CComponentTakeDamage::GetHitters() const { return hitters; }

void CComponentNavigation::MoveTo(const CVector3& target, float, std::int32_t, std::int32_t)
{
    targets.push_back(target);
}
void CComponentNavigation::Reinit() { ++reinits; }

CHandle<CBuff> CComponentBuffs::AddBuff(const SBuffInfo* info, float duration, std::uint16_t owner)
{
    buffs.push_back(std::make_unique<CBuff>(info ? info->name : std::string(), duration, owner));
    return buffs.back()->GetHandle();
}
void CComponentBuffs::RemoveBuff(const CHandle<CBuff>& buff)
{
    std::erase_if(buffs, [&](const std::unique_ptr<CBuff>& kept) { return buff == kept.get(); });
}

bool CComponentInventory::TryPickUp(CEntity*) { return false; }
bool CComponentPickup::IsForSale() const { return false; }

#include "game/components/combat/ComponentTakeDamage.h"

// Stand-in until the take-damage component lands with its fixed resource
// names: nothing is resolved, the eight handles stay -1.
bool CComponentTakeDamageDef::AcquireResources() { return true; }
void CComponentTakeDamageDef::ReleaseResources() { resourceHandles.fill(-1); }

namespace {

CDungeonInstanceMap* currentLevelStandin = nullptr;

} // namespace

CDungeonInstanceMap* GetCurrentLevelOf(const CWorld&) { return currentLevelStandin; }
void SetCurrentLevelStandin(CDungeonInstanceMap* level) { currentLevelStandin = level; }
std::string PickActEventOf(CWorld&) { return std::string(); }
