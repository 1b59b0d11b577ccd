#pragma once
// The server's authoritative world. Shell: it holds the physics world, the
// archetype and entity managers, the quest, match and drop managers, its
// random generator, the listener registry and the persistent events, and
// answers the queries of the entities as a world without a level, and runs
// the world-event scripts; the levels and players come with the server
// world's own work.

#include "core/math/Random.h"
#include "core/math/Vector3.h"
#include "game/rules/DropDefsOwner.h"
#include "game/session/GameSettings.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/WorldEventListeners.h"
#include "game/world/WorldStandins.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

class CBitReader;
class CDropManager;
class CDungeonMaster;
class CEntityManager;
class CGameRuleSet;
class CLevelHolder;
class CMatchManager;
class CQuestManagerServer;
class CSnapshot;
class CLevelInfo;
class CPhysicWorld;
class CPlayerList;
class CRandomDungeon;
class CServerMetaManager;
class CWorldEventScript;
class IServer;

class CWorld : public CDropDefsOwner {
public:
    static constexpr std::int32_t kNoZone = INT_MIN;

    CWorld();
    ~CWorld() override;
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    // Interim: only the steps whose objects exist run, in their order: the
    // seed, the physics world, the meta manager, the archetype manager and
    // its archetypes, the drop definitions, the entity manager, the quest
    // manager, the match manager of the settings' game mode (none for the
    // mode fails), the drop manager, the preloaded archetypes, the
    // world-event scripts, the player list (eight inactive players) and the
    // level holder of the game start (no level loaded). Each runs only when
    // the earlier ones succeeded.
    bool Init(std::uint32_t seed, FComponentDefFallback fallbackFactory,
              const SGameSettings& settings = SGameSettings());
    void Clear();
    bool IsInitialised() const { return initialised; }

    // One server tick: the listeners that joined, then unless paused the
    // physics world, the entity passes, the world-event scripts and the
    // drops; always the quest and the match. Nothing before a successful Init.
    void Update(float dt);
    // After the tick, once per client: resets the snapshot with the tick and
    // the ids, writes what the slot's client sees into it (previous: the
    // snapshot built for the slot before, may be null) and the world header
    // with the quest and match parts. Nothing before a successful Init.
    void WriteClientState(std::uint16_t tick, std::uint16_t ackInput, std::uint16_t inputEpoch,
                          std::uint16_t worldInstance, std::uint8_t slot, CSnapshot& snapshot,
                          const CSnapshot* previous);

    // Events that have happened in this world (EPersistentEvent ids).
    void AddPersistentEvent(std::int32_t id) { persistentEvents.push_back(id); }
    bool HasPersistentEvent(std::int32_t id) const
    {
        return std::find(persistentEvents.begin(), persistentEvents.end(), id) != persistentEvents.end();
    }

    // The server that owns the world; not owned.
    void SetServer(IServer* owner) { server = owner; }
    IServer* GetServer() const { return server; }
    // Forwarded to the server; without one nothing is queued and every id is
    // reusable, since no client can hold it.
    void NotifyEntityDestroyed(std::uint16_t id, bool notify);
    bool IsIdReusable(std::uint16_t id) const;
    // Broadcasts DUNGEON_CHANGED and hands the level to the server.
    void BeginLevelLoad(const CLevelInfo* level);

    void AddWorldEventListener(IWorldEventListener* listener) { listeners.Add(listener); }
    void RemoveWorldEventListener(IWorldEventListener* listener) { listeners.Remove(listener); }
    virtual void BroadcastWorldEvent(const SWorldEvent& event) { listeners.Broadcast(event); }
    // A client's request (kind, the sending client's slot, a reader over its
    // payload) for every entity's components and then the random dungeon
    // (none yet).
    virtual void BroadcastMessage(std::int32_t kind, std::uint8_t senderSlot, CBitReader& reader);
    // Marks the changed archetypes, lets the entities give them up, reloads
    // them and builds the entities again; those that fail are deleted.
    bool ReloadChangedArchetypes();

    CArchetypeManager* GetArchetypeManager() const { return archetypeManager.get(); }
    CEntityManager* GetEntityManager() const { return entityManager.get(); }
    CPhysicWorld* GetPhysicWorld() const { return physicWorld.get(); }
    CDungeonMaster* GetDungeonMaster() const { return dungeonMaster.get(); }
    // Null before a successful Init (the match manager also for a game mode without one).
    CMatchManager* GetMatchManager() const { return matchManager.get(); }
    CDropManager* GetDropManager() const { return dropManager.get(); }
    CQuestManagerServer* GetQuestManager() const { return questManager.get(); }
    // Null until Init makes it, and after Clear.
    CWorldEventScript* GetEventScript() const { return eventScript.get(); }
    CRandom& GetRandom() { return random; }
    // Null before a successful Init.
    CPlayerList* GetPlayerManager() const { return playerList.get(); }
    CLevelHolder* GetLevelHolder() const { return levelHolder.get(); }
    // Shell: no rule set yet.
    CGameRuleSet* GetRuleSet() const { return nullptr; }

    // The current level's dungeon: null without one (stage -1). Level 1,
    // nothing off the floor or outside its zone as a world without a level.
    // Virtual so that a test gives the world a dungeon.
    virtual CRandomDungeon* GetRandomDungeon() const;
    std::int32_t GetStageIndex() const;
    std::int32_t GetLevelNumber() const { return 1; }
    // Whether the current level runs zone logic; virtual so that a test
    // stands in for a level.
    virtual bool HasZoneLogic() const;
    // All living players stand in the zone: ROOM_COMPLETE for a cleared one
    // (the level holder hears of it), else ACTIVATE_ROOM with its enemies
    // woken and the zone made current. Nothing for a negative or the current
    // zone or without zone logic.
    virtual void RaiseZoneEntered(std::int32_t zone);
    virtual bool IsOffFloor(const CVector3&) const { return false; }
    virtual bool IsOutsideZone(const CVector3&, std::int32_t) const { return false; }
    // The zone the players are in; kNoZone for none.
    std::int32_t GetCurrentZone() const { return currentZone; }

    std::uint8_t GetSelectedQuest() const { return selectedQuest; }
    void SetPaused(bool on) { pause = on; }
    bool IsPaused() const { return pause || hostPause; }
    void SetGameOver(bool on) { gameOver = on; }
    bool IsGameOver() const { return gameOver; }
    std::int32_t GetLives() const { return lives; }
    // In percent; read by the special-enemy component when it initialises.
    float GetSpecialEnemyChance() const { return specialEnemyChance; }
    // Each id at most once.
    void AddUsableSkillId(std::int32_t id)
    {
        if (std::find(usableSkillIds.begin(), usableSkillIds.end(), id) == usableSkillIds.end())
            usableSkillIds.push_back(id);
    }
    const std::vector<std::int32_t>& GetUsableSkillIds() const { return usableSkillIds; }

    // Shell: handed in by tests and the server until Init builds them.
    void SetPhysicWorld(std::unique_ptr<CPhysicWorld> world);
    void SetDungeonMaster(std::unique_ptr<CDungeonMaster> runMap);

private:
    IServer* server = nullptr;
    bool initialised = false;
    std::unique_ptr<CArchetypeManager> archetypeManager;
    std::unique_ptr<CEntityManager> entityManager;
    std::unique_ptr<CQuestManagerServer> questManager;
    std::unique_ptr<CMatchManager> matchManager;
    std::unique_ptr<CDropManager> dropManager;
    std::unique_ptr<CWorldEventScript> eventScript;
    std::unique_ptr<CPlayerList> playerList;
    std::unique_ptr<CPhysicWorld> physicWorld;
    std::unique_ptr<CLevelHolder> levelHolder;
    CRandom random;
    CWorldEventListeners listeners;
    std::unique_ptr<CDungeonMaster> dungeonMaster;
    std::uint8_t selectedQuest = 0;
    bool hostPause = false;
    bool pause = false;
    bool gameOver = false;
    std::int32_t currentZone = kNoZone;
    std::int32_t lastZone = kNoZone;
    std::unique_ptr<CServerMetaManager> metaManager;
    std::vector<std::int32_t> usableSkillIds;
    std::int32_t lives = 3;
    float specialEnemyChance = 0.0f;
    std::vector<std::int32_t> persistentEvents;
};
