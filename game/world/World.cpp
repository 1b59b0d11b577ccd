#include "game/world/World.h"

#include "game/rules/DropManager.h"
#include "game/rules/MatchManager.h"
#include "game/rules/QuestManagerServer.h"
#include "game/session/Server.h"
#include "game/session/Snapshot.h"
#include "game/world/ClientStateStandins.h"
#include "game/world/EntityManager.h"
#include "game/world/LevelHolder.h"
#include "game/world/PlayerList.h"
#include "game/world/ServerMetaManager.h"
#include "game/world/WorldEventScript.h"
#include "game/world/WorldStandins.h"
#include "game/world/physics/PhysicWorld.h"

#include <new>

CWorld::CWorld() = default;

CWorld::~CWorld() { Clear(); }

bool CWorld::Init(std::uint32_t seed, FComponentDefFallback fallbackFactory, const SGameSettings& settings)
{
    // Interim: the players and rules join this chain as they are written.
    Clear();
    random.SetSeed(seed);
    physicWorld.reset(new (std::nothrow) CPhysicWorld(true));
    bool ok = physicWorld && physicWorld->CreateWorld();
    if (ok) {
        metaManager.reset(new (std::nothrow) CServerMetaManager());
        ok = metaManager && metaManager->Init();
    }
    if (ok) {
        archetypeManager.reset(new (std::nothrow)
                                   CArchetypeManager(metaManager.get(), physicWorld.get(), this, fallbackFactory));
        ok = archetypeManager && archetypeManager->LoadArchetypes();
    }
    if (ok)
        ok = Load(archetypeManager.get());
    if (ok) {
        entityManager.reset(new (std::nothrow) CEntityManager(this, archetypeManager.get()));
        ok = entityManager != nullptr;
        if (ok)
            entityManager->Init();
    }
    if (ok) {
        questManager.reset(new (std::nothrow) CQuestManagerServer(archetypeManager.get(), this));
        ok = questManager && questManager->Init();
    }
    if (ok) {
        // A game mode without rules is no game.
        matchManager = CreateMatchManager(this, settings);
        selectedQuest = settings.mainQuest;
        ok = matchManager != nullptr;
    }
    if (ok) {
        dropManager.reset(new (std::nothrow) CDropManager(entityManager.get(), GetDropDefs(), &random));
        ok = dropManager && dropManager->Init();
    }
    if (ok)
        ok = archetypeManager->PreloadArchetypes();
    if (ok) {
        eventScript.reset(new (std::nothrow) CWorldEventScript(this));
        ok = eventScript && eventScript->Init();
    }
    if (ok) {
        playerList.reset(new (std::nothrow) CPlayerList(this));
        ok = playerList && playerList->Init(0);
    }
    if (ok) {
        // Interim: the game start's level holder, before its first level.
        levelHolder.reset(new (std::nothrow) CLevelHolder(this));
        ok = levelHolder && levelHolder->Init(matchManager->GetActName(), 0);
    }
    initialised = ok;
    return initialised;
}

void CWorld::Clear()
{
    levelHolder.reset();
    dungeonMaster.reset();
    eventScript.reset();
    // The avatars go and the players stop listening.
    playerList.reset();
    if (archetypeManager)
        archetypeManager->ReleasePreloadedArchetypes();
    dropManager.reset();
    matchManager.reset();
    questManager.reset();
    // The entities give their archetypes back before those go.
    entityManager.reset();
    Unload();
    archetypeManager.reset();
    metaManager.reset();
    physicWorld.reset();
    persistentEvents.clear();
    specialEnemyChance = 0.0f;
    currentZone = lastZone = kNoZone;
    initialised = false;
}

void CWorld::Update(float dt)
{
    if (!initialised)
        return;
    listeners.MergePending();
    if (!IsPaused()) {
        playerList->Update(dt);
        physicWorld->Step(dt, false, true, CPhysicWorld::kEveryEntity);
        entityManager->Update(dt);
        entityManager->PostUpdate();
        entityManager->RecordTick();
        entityManager->FlushPendingDestructions();
        eventScript->Update(dt);
        dropManager->Update(dt);
    }
    levelHolder->Update(dt);
    questManager->Update(dt);
    matchManager->Update(dt);
}

void CWorld::WriteClientState(std::uint16_t tick, std::uint16_t ackInput, std::uint16_t inputEpoch,
                              std::uint16_t worldInstance, std::uint8_t, CSnapshot& snapshot,
                              const CSnapshot* previous)
{
    if (!initialised)
        return;
    snapshot.Reset(tick, ackInput, inputEpoch, worldInstance);
    // No relevance selection yet: no local block, and every entity is seen.
    WriteEntityStatesStandin(*entityManager, snapshot, previous);
    playerList->WritePlayerEntries(snapshot);
    SSnapshotHeader header;
    if (hostPause)
        header.flags |= SSnapshotHeader::kFlagHostPause;
    if (pause)
        header.flags |= SSnapshotHeader::kFlagPause;
    if (gameOver)
        header.flags |= SSnapshotHeader::kFlagGameOver;
    // Lives are shown only to a cooperative group of players while one plays.
    header.lives = -1;
    if (!matchManager->HasPlayerTeams() && playerList->GetPlayerCount(false) > 1 && playerList->AnyPlayerActive())
        header.lives = static_cast<std::int16_t>(lives);
    header.level = static_cast<std::int16_t>(GetLevelNumber());
    questManager->WriteState(header);
    matchManager->WriteState(header);
    snapshot.SetHeader(header);
}

CRandomDungeon* CWorld::GetRandomDungeon() const
{
    return levelHolder ? levelHolder->GetRandomDungeon() : nullptr;
}

std::int32_t CWorld::GetStageIndex() const
{
    const CRandomDungeon* dungeon = GetRandomDungeon();
    return dungeon ? dungeon->GetStageIndex() : -1;
}

bool CWorld::HasZoneLogic() const { return levelHolder && levelHolder->HasZoneLogic(); }

void CWorld::RaiseZoneEntered(std::int32_t zone)
{
    if (zone < 0 || zone == currentZone || !HasZoneLogic() || !entityManager)
        return;
    if (entityManager->CountZoneEnemies(zone) == 0) {
        BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ROOM_COMPLETE, zone));
        if (levelHolder)
            levelHolder->OnZoneCompleted(zone);
        return;
    }
    BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ACTIVATE_ROOM, zone));
    entityManager->ActivateZone(zone);
    currentZone = lastZone = zone;
}

void CWorld::NotifyEntityDestroyed(std::uint16_t id, bool notify)
{
    if (server)
        server->NotifyEntityDestroyed(id, notify);
}

bool CWorld::IsIdReusable(std::uint16_t id) const { return !server || server->IsIdReusable(id); }

void CWorld::BeginLevelLoad(const CLevelInfo* level)
{
    currentZone = lastZone = kNoZone;
    BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_DUNGEON_CHANGED));
    if (server)
        server->SetLevelToLoad(level);
}

void CWorld::BroadcastMessage(std::int32_t kind, std::uint8_t senderSlot, CBitReader& reader)
{
    if (entityManager)
        entityManager->BroadcastMessage(kind, senderSlot, reader);
}

bool CWorld::ReloadChangedArchetypes()
{
    if (!archetypeManager || !entityManager)
        return false;
    archetypeManager->MarkChangedArchetypes();
    entityManager->ReleaseChangedArchetypes();
    const bool reloaded = archetypeManager->ReloadChangedArchetypes();
    return entityManager->ReacquireArchetypes() && reloaded;
}

void CWorld::SetPhysicWorld(std::unique_ptr<CPhysicWorld> world) { physicWorld = std::move(world); }

void CWorld::SetDungeonMaster(std::unique_ptr<CDungeonMaster> runMap) { dungeonMaster = std::move(runMap); }
