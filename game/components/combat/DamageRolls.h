#pragma once
// The chance rolls and the shown number of one hit, apart from any entity so
// that each rule can be checked on its own.

#include "core/math/Vector3.h"

#include <cstdint>

class CRandom;

namespace DamageRolls {

// A roll of 1..100 against a chance in percent. A critical hit also counts
// within a hair's width over the chance.
bool RollsCritical(CRandom& random, float chance);
bool RollsBlock(CRandom& random, float chance);
// Whether a frontal shield of full angle shieldAngle (radians) on an entity
// facing yaw covers a hit arriving from `toward` (the way back to the
// attacker, any length on the ground; a zero one is never covered).
bool ShieldCovers(float yaw, float shieldAngle, CVector3 toward);
// The number a hit shows: the damage, or with health locked its share of the
// maximum in percent (inPercent tells which). Clamped to 16 bits.
std::uint16_t ShownDamage(std::uint32_t damage, bool healthLocked, std::uint32_t maximum, bool& inPercent);

} // namespace DamageRolls
