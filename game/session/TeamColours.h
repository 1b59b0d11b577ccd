#pragma once
// The HUD colours of allies and enemies, shared by the client and the client
// world: a green and a red, or a blue and an orange for colour-blind players.

#include "core/math/Color.h"

CColor GetAllyColour(bool colourBlind);
CColor GetEnemyColour(bool colourBlind);
