#pragma once
// The lookups from a component's entity to its world, its server and the
// players' avatars that the conversation usables share. A client's requests
// name only the sender's slot: the slot's avatar is the player list's.

#include <cstdint>
#include <vector>

class CEntity;
class CWorld;
class IServer;

CWorld* EntityWorld(const CEntity* entity);
// Null without a world or a server behind it.
IServer* EntityServer(const CEntity* entity);
// The avatar of the player in that slot; null for a slot of 8 or more, an
// empty slot or an avatar gone.
CEntity* AvatarOfSlot(const CEntity* entity, std::uint32_t slot);
// The avatars of the players in game, in slot order.
std::vector<CEntity*> AvatarsInGame(const CEntity* entity);
