#pragma once
// Stand-ins for the calls the actions make into subsystems not built yet;
// each goes when its subsystem lands.

#include "core/math/Vector3.h"

#include <cstdint>

class CWorld;

// The world's cell test: the level's dungeon cell at the position is a wall
// or lies off its grid; false without a dungeon.
bool IsCellBlockedIn(const CWorld& world, const CVector3& position);
