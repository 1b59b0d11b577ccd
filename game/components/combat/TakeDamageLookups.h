#pragma once
// Lookups the take-damage component makes of the entities around a hit: the
// world, the components it talks to, who really caused a hit. Shared by the
// component and the steps of a hit, which live in their own file.

#include "game/world/Handle.h"

#include <cstdint>

class CEntity;
class CWorld;
class CComponentDamage;
class CComponentTakeDamage;

namespace TakeDamageLookups {

// x + 0.5 truncated; 0 for negative x.
std::uint32_t RoundHalfUp(float x);
std::uint32_t Truncated(float x);
CWorld* WorldOf(const CEntity* entity);
CComponentTakeDamage* TakeDamageOf(CEntity* entity);
// There and not a corpse: what has no health counts as alive.
bool IsLiving(CEntity* entity);
CComponentDamage* DamageOf(CEntity* entity);
// Up the parent chain while the parent is alive.
CHandle<CEntity> RootOf(const CHandle<CEntity>& start);
bool IsFrenzyActive(CEntity& entity);
bool IsArenaMatch(const CWorld* world);

} // namespace TakeDamageLookups
