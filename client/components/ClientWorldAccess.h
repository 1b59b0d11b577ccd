#pragma once
// What the world-placed client components (usables, doors) ask of the world
// around their entity, in one place: each component reaches these through
// virtual hooks of its own, so tests replace the world without building one.

#include "core/math/Vector3.h"

#include <cstdint>

class CClientEntity;

namespace ClientWorldAccess {

// The local player's entity while it is alive and set up, else null.
CClientEntity* LocalPlayer(const CClientEntity* owner);
// The active camera's pixel for the point; false off screen or without one.
bool ProjectToScreen(const CVector3& point, std::int32_t out[2]);
// The entity's AUDIO component plays the named sound once.
void PlaySound(const CClientEntity* owner, const char* name);
// To the server through the client; false without a client.
bool SendCommand(const CClientEntity* owner, std::uint16_t commandId, const void* payload, std::uint32_t size);
// A line in the client's console in the given style.
void ConsoleLine(const CClientEntity* owner, std::int32_t style, const char* line);
bool IsRogueLike(const CClientEntity* owner);
// The players of the match, 1 without a match manager.
int PlayerCount(const CClientEntity* owner);
// The client's last round trip in milliseconds, 0 without a link.
std::uint32_t RoundTripTime(const CClientEntity* owner);
// The distance between the two logic positions is below the limit.
bool IsWithin(const CClientEntity* a, const CClientEntity* b, float limit);

} // namespace ClientWorldAccess
