#include "game/world/World.h"

#include "game/session/Server.h"
#include "game/world/WorldStandins.h"
#include "game/world/physics/PhysicWorld.h"

CWorld::CWorld() = default;
CWorld::~CWorld() = default;

void CWorld::NotifyEntityDestroyed(std::uint16_t id, bool notify)
{
    if (server)
        server->NotifyEntityDestroyed(id, notify);
}

bool CWorld::IsIdReusable(std::uint16_t id) const
{
    return !server || server->IsIdReusable(id);
}

void CWorld::BeginLevelLoad(const CLevelInfo* level)
{
    BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_DUNGEON_CHANGED));
    if (server)
        server->SetLevelToLoad(level);
}

void CWorld::BroadcastMessage(std::int32_t, std::uint8_t, CBitReader&) {}

void CWorld::SetPhysicWorld(std::unique_ptr<CPhysicWorld> world) { physicWorld = std::move(world); }

void CWorld::SetDungeonMaster(std::unique_ptr<CDungeonMaster> runMap) { dungeonMaster = std::move(runMap); }
