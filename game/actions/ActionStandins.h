#pragma once
// Stand-ins for the calls the actions make into subsystems not built yet;
// each goes when its subsystem lands.

#include "core/math/Vector3.h"

#include <cstdint>

class CComponentLoa;
class CWorld;

// The value of the god the LOA component holds. Stand-in: the gods hold no
// value yet, so 0.
float GetLoaValueOf(const CComponentLoa& loa);

// The world's cell test: the level's dungeon cell at the position is a wall
// or lies off its grid; false without a dungeon.
bool IsCellBlockedIn(const CWorld& world, const CVector3& position);
