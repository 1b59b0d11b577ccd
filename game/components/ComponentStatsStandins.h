#pragma once
// Stand-ins for what the stats component asks of the world that the world
// does not hold yet: the current level and the player slots with the camera.
// Each goes when the world's level holder and player list land.

#include <cstdint>

class CEntity;
class CWorld;

// The current level's number. Stand-in: the world has no level yet, so 1.
std::uint32_t StatsWorldLevelNumber(const CWorld* world);
// True for the avatar of one of the world's eight player slots while a
// camera is active. Stand-in for the camera: the server has none to ask, so
// every avatar counts.
bool StatsIsPlayerAvatarWithCamera(const CEntity& entity);
