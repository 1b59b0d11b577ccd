#pragma once
// The server's authoritative world: it owns everything that is simulated
// (physics, archetypes, entities, the quest, match and drop managers, the
// players, the world-event scripts, the run map and the level holder), steps
// them once per tick, broadcasts world events, tracks the zone the players are
// in, runs the 10-second countdown of a level change or a lost run and writes
// the world part of each client's snapshot.

#include "core/math/Random.h"
#include "core/math/Vector3.h"
#include "game/rules/DropDefsOwner.h"
#include "game/session/GameSettings.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/LevelHolder.h"
#include "game/world/WorldEventListeners.h"
#include "game/world/WorldRulesLinks.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBitReader;
class CDropManager;
class CDungeonMaster;
class CEntityManager;
class CGameRuleSet;
class CMatchManager;
class CQuestManagerServer;
class CSnapshot;
class CLevelInfo;
class CPhysicWorld;
class CPlayerList;
class CRandomDungeon;
class CServerMetaManager;
class CWorldEventScript;
class IDbgDraw;
class IServer;

// Persistent events that happened before the world exists (the main thread
// writes them, the next Init takes them over): at most kMaxPendingPersistentEvents;
// false when the list is full. Safe from any thread.
inline constexpr std::size_t kMaxPendingPersistentEvents = 16;
bool AddPendingPersistentEvent(std::int32_t id);
// A copy of the list, for whoever looks.
std::vector<std::int32_t> GetPendingPersistentEvents();

// The state of the rules of one game; made by each game start.
class CRuleState {
public:
    bool Init() { return true; }
};

class CWorld : public CDropDefsOwner, public IDungeonWorld {
public:
    static constexpr std::int32_t kNoZone = INT_MIN;

    CWorld();
    ~CWorld() override;
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    static constexpr float kCountdownSeconds = 10.0f;
    // Dungeon template names that a client may ask for are at most this long.
    static constexpr std::size_t kMaxTemplateName = 63;

    // Builds everything in order (physics, meta manager, archetypes, drop
    // definitions, entities, quests, the match of the settings' game mode,
    // drops, the preloaded archetypes, players, scripts, the game start, the
    // rule set, the pending persistent events), each step only after the
    // earlier ones succeeded. A half-built world waits for Clear.
    bool Init(std::uint32_t seed, FComponentDefFallback fallbackFactory,
              const SGameSettings& settings = SGameSettings());
    void Clear();
    // A new game on the built world: the level of the game mode (or the run
    // map), three lives, no game over.
    bool StartGame();
    bool IsInitialised() const { return initialised; }

    // One server tick: the listeners that joined, then unless paused the
    // players, the physics world, the entity passes, the world-event scripts
    // and the drops; always the level and the quest; the countdown, a pending
    // level change, the match, the current zone and the end of a run.
    // Nothing before a successful Init.
    void Update(float dt);
    // The current level's first per-step update, for the server states that
    // prepare a level (its late update runs in Update).
    void UpdateLevelHolder(float dt);
    // The run map's step, while the clients show it.
    void UpdateDungeonMaster(float dt);
    // Lag compensation: the entities back by ticks, then one replayed tick
    // (a single physics step without contacts).
    void RewindEntities(std::uint32_t ticks);
    void ReplayTick(std::uint32_t tick, float dt);
    // The physics world, the entities, the players, the dungeon and the drops.
    void DebugDraw(IDbgDraw& drawer);
    // After the tick, once per client: resets the snapshot with the tick and
    // the ids, writes what the slot's client sees into it (previous: the
    // snapshot built for the slot before, may be null) and the world header
    // with the quest and match parts. Nothing before a successful Init.
    void WriteClientState(std::uint16_t tick, std::uint16_t ackInput, std::uint16_t inputEpoch,
                          std::uint16_t worldInstance, std::uint8_t slot, CSnapshot& snapshot,
                          const CSnapshot* previous);

    // Events that have happened in this world (EPersistentEvent ids).
    void AddPersistentEvent(std::int32_t id) { persistentEvents.push_back(id); }
    const std::vector<std::int32_t>& GetPersistentEvents() const { return persistentEvents; }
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
    void BeginMapChange();

    // A door, a quest or a dialog ends the level: with countdown the world
    // pauses for 10 s first, without it the change runs in this tick's step.
    // Outside a main quest the clients hear END_OF_QUEST instead.
    void RequestLevelChange(const SLevelTransition& transition, bool withCountdown);
    // A client's requests: the named template's level (false for a name that
    // is too long or names no template), the level-info pick's level.
    bool ChangeLevel(const std::string& templateName, std::uint32_t levelIndex);
    bool LoadLevelFromInfo(std::int32_t a, std::int32_t b, std::int32_t c, std::uint32_t levelIndex);
    // The stored transition, by the level holder; false without one.
    bool ChangeLevelNow();
    void PlacePlayersAtStageEntry();

    // What the level holder's dungeons report: a built level goes to the
    // server, its players to the stage entry it chose, its opened ids to the
    // corridors; the run map's played node, null without one.
    const SRunMapNode* GetPlayedNodeInfo() override;
    void BeginLevelLoad(const SLevelRecord& record) override;
    void RaiseIdEvent(std::uint32_t id) override { RaiseIdEvent(static_cast<std::int32_t>(id)); }
    void PlacePlayersAtStageEntry(const CVector3& position) override;
    bool IsCountdownRunning() const { return countdownRunning; }
    float GetCountdownTime() const { return countdownTime; }
    bool IsLevelChangePending() const { return changePending; }
    bool IsRunLost() const { return runLost; }
    const SLevelTransition& GetTransition() const { return transition; }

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
    CRandom& GetRandom() override { return random; }
    // Null before a successful Init.
    CPlayerList* GetPlayerManager() const { return playerList.get(); }
    CLevelHolder* GetLevelHolder() const { return levelHolder.get(); }
    CGameRuleSet* GetRuleSet() const { return ruleSet.get(); }
    // The stand-in level-info table; tests add entries.
    const std::string& GetActName() const { return actName; }

    // The current level's dungeon: null without one (stage -1). Level 1,
    // nothing off the floor or outside its zone as a world without a level.
    // Virtual so that a test gives the world a dungeon.
    virtual CRandomDungeon* GetRandomDungeon() const;
    std::int32_t GetStageIndex() const;
    std::int32_t GetLevelNumber() const;
    // Whether the current level runs zone logic; virtual so that a test
    // stands in for a level.
    virtual bool HasZoneLogic() const;
    // All living players stand in the zone: ROOM_COMPLETE for a cleared one
    // (the level holder hears of it), else ACTIVATE_ROOM with its enemies
    // woken and the zone made current. Nothing for a negative or the current
    // zone or without zone logic.
    virtual void RaiseZoneEntered(std::int32_t zone);
    // Off the dungeon's grid or on a cell without floor.
    virtual bool IsOffFloor(const CVector3& position) const;
    // Nothing may be put there: the dungeon's cell at the position is a wall
    // or lies off its grid; false without a dungeon.
    bool IsCellBlocked(const CVector3& position) const;
    // On a cell of another room than the zone; a cell of no room (a
    // corridor, a doorway) is not outside, nor is anything for a negative zone.
    virtual bool IsOutsideZone(const CVector3& position, std::int32_t zone) const;
    // With a current zone: ROOM_COMPLETE, the level holder hears of it and
    // the zone is no longer current.
    void CheckZoneCleared();
    bool IsZoneCleared(std::int32_t zone) const;
    // ACTIVATE_CORRIDOR for an id that is not negative.
    void RaiseIdEvent(std::int32_t id);
    // The zone the players are in; kNoZone for none.
    std::int32_t GetCurrentZone() const { return currentZone; }
    std::int32_t GetLastZone() const { return lastZone; }

    std::uint8_t GetSelectedQuest() const { return selectedQuest; }
    void SetPaused(bool on) { pause = on; }
    bool IsPaused() const { return pause || hostPause; }
    void SetHostPause(bool on) { hostPause = on; }
    void SetGameOver(bool on) { gameOver = on; }
    // A client's request, for the match manager when there is one.
    void StartMatchEndCountdown(bool flag);
    bool IsGameOver() const { return gameOver; }
    std::int32_t GetLives() const { return lives; }
    // A cooperative player's corpse costs the group one of its lives; the
    // count never goes below 0.
    void DecrementTeamLives();
    // In percent; read by the special-enemy component when it initialises.
    float GetSpecialEnemyChance() const { return specialEnemyChance; }
    const SGameSettings& GetGameSettings() const { return settings; }
    // The skills usables have offered this level, each id at most once, so
    // that no two offer the same.
    void MarkSkillOffered(std::uint8_t id)
    {
        if (std::find(offeredSkills.begin(), offeredSkills.end(), id) == offeredSkills.end())
            offeredSkills.push_back(id);
    }
    bool IsSkillOffered(std::uint8_t id) const
    {
        return std::find(offeredSkills.begin(), offeredSkills.end(), id) != offeredSkills.end();
    }
    const std::vector<std::uint8_t>& GetOfferedSkills() const { return offeredSkills; }

    // For tests that run parts without Init.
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
    std::unique_ptr<CRuleState> ruleState;
    std::unique_ptr<CGameRuleSet> ruleSet;
    // What the match and the rules read of the players and the game info.
    CWorldRulesLinks rulesLinks{*this};
    std::uint8_t selectedQuest = 0;
    float countdownTime = 0.0f;
    bool countdownRunning = false;
    bool changePending = false;
    bool runLost = false;
    SLevelTransition transition;
    // Kept from construction; nothing reads them yet.
    std::string reservedTextA;
    std::string reservedTextB;
    std::int32_t reservedValueA = 0;
    std::int32_t reservedValueB = 0;
    std::string actName;
    bool hostPause = false;
    bool pause = false;
    bool slowMotion = false;
    bool gameOver = false;
    std::int32_t currentZone = kNoZone;
    std::int32_t lastZone = kNoZone;
    std::unique_ptr<CServerMetaManager> metaManager;
    std::vector<std::uint8_t> offeredSkills;
    std::int32_t lives = 3;
    float specialEnemyChance = 0.0f;
    std::vector<std::int32_t> persistentEvents;
    // The settings of the last Init, read by each game start.
    SGameSettings settings;
};
