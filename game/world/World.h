#pragma once
// Shell: the persistent events that the component bases ask for and the calls
// that the game server makes; the server world itself is completed in place.

#include "game/world/WorldEventListeners.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class CBitReader;
class CDungeonMaster;
class CLevelInfo;
class CPhysicWorld;
class IServer;

class CWorld {
public:
    CWorld();
    virtual ~CWorld();
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    // Events that have happened in this world (EPersistentEvent ids).
    void AddPersistentEvent(std::int32_t id) { persistentEvents.push_back(id); }
    bool HasPersistentEvent(std::int32_t id) const
    {
        return std::find(persistentEvents.begin(), persistentEvents.end(), id) != persistentEvents.end();
    }

    // Shell members from here on.

    // The server that owns the world; not owned.
    void SetServer(IServer* owner) { server = owner; }
    IServer* GetServer() const { return server; }
    // Forwarded to the server; without one nothing is queued and every id is
    // reusable, since no client can hold it.
    void NotifyEntityDestroyed(std::uint16_t id, bool notify);
    bool IsIdReusable(std::uint16_t id) const;
    // Broadcasts DUNGEON_CHANGED and hands the level to the server. Shell: no
    // zones to clear yet.
    void BeginLevelLoad(const CLevelInfo* level);

    void AddWorldEventListener(IWorldEventListener* listener) { listeners.Add(listener); }
    void RemoveWorldEventListener(IWorldEventListener* listener) { listeners.Remove(listener); }
    virtual void BroadcastWorldEvent(const SWorldEvent& event) { listeners.Broadcast(event); }
    // A client's request (kind, the sending client's slot, a reader over its
    // payload) for every entity's components and then the random dungeon.
    // Shell: neither exists yet, so nothing receives it.
    virtual void BroadcastMessage(std::int32_t kind, std::uint8_t senderSlot, CBitReader& reader);

    // Null until built. Shell: handed in until Init builds them.
    CPhysicWorld* GetPhysicWorld() const { return physicWorld.get(); }
    CDungeonMaster* GetDungeonMaster() const { return dungeonMaster.get(); }
    void SetPhysicWorld(std::unique_ptr<CPhysicWorld> world);
    void SetDungeonMaster(std::unique_ptr<CDungeonMaster> runMap);

private:
    std::vector<std::int32_t> persistentEvents;
    IServer* server = nullptr;
    CWorldEventListeners listeners;
    std::unique_ptr<CPhysicWorld> physicWorld;
    std::unique_ptr<CDungeonMaster> dungeonMaster;
};
