#include "game/components/ComponentStatsStandins.h"

std::uint32_t StatsWorldLevelNumber(const CWorld*) { return 1; }

bool StatsIsPlayerAvatarWithCamera(const CEntity&) { return false; }
