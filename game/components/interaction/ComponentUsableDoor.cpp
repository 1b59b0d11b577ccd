/*
 * Tracks, per player slot, whether this door's prompt is open on that player's client. A use by a
 * player sets the slot's flag and sends the open command; each update measures the distance of the
 * players whose flag is set and, past the limit, sends the close command and clears the flag. Both
 * commands go through one helper that attaches the door's entity id.
 */
#include "game/components/interaction/ComponentUsableDoor.h"

#include "game/session/Server.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

namespace {

CWorld* WorldOf(const CEntity* entity)
{
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    return manager ? manager->GetWorld() : nullptr;
}

} // namespace

bool CComponentUsableDoor::Init()
{
    const bool ok = CComponentUsable::Init();
    // Cleared even when the base Init fails, so no slot starts with a prompt left open.
    promptOpen.fill(false);
    SetInitialised(ok);
    return ok;
}

void CComponentUsableDoor::SendToSlot(std::uint8_t slot, std::uint16_t command) const
{
    const CEntity* entity = GetEntity();
    const CWorld* world = WorldOf(entity);
    IServer* server = world ? world->GetServer() : nullptr;
    if (!server || !entity)
        return;
    const std::uint16_t id = entity->GetId();
    // Low byte first: id 0x1234 travels as 34 12.
    const std::uint8_t payload[2] = {static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
    server->SendLogicCommandToOwner(slot, command, payload, sizeof payload);
}

void CComponentUsableDoor::SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers)
{
    CComponentUsable::SetUser(user, forAllPlayers);
    const CEntity* player = user.Get();
    if (!player || !player->IsPlayer())
        return;
    const std::uint8_t slot = player->GetOwnerPlayerIndex();
    // The index is a full byte while the array has eight entries, so larger values must stop here.
    if (slot >= kPlayerSlots)
        return;
    promptOpen[slot] = true;
    SendToSlot(slot, kOpenCommand);
}

void CComponentUsableDoor::Update(float dt)
{
    CComponentUsable::Update(dt);
    const CEntity* door = GetEntity();
    const CWorld* world = WorldOf(door);
    const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    if (!door || !players)
        return;
    for (std::uint8_t slot = 0; slot < kPlayerSlots; ++slot) {
        if (!promptOpen[slot])
            continue;
        const CPlayer* player = players->GetPlayerInSlot(slot);
        const CEntity* avatar = player ? player->GetEntityHandle().Get() : nullptr;
        // A slot without an avatar keeps its flag; the distance test resumes once an avatar is
        // there again.
        if (!avatar)
            continue;
        const CVector3 offset = avatar->GetPosition() - door->GetPosition();
        // Strictly greater: at exactly 2.0 units the prompt stays open.
        if (offset.Length() > kCloseDistance) {
            SendToSlot(slot, kCloseCommand);
            // Clearing the flag limits the close command to one per opening.
            promptOpen[slot] = false;
        }
    }
}
