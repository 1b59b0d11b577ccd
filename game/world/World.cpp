/*
 * Builds, steps and tears down a server-side game world. Init creates the subsystems in dependency
 * order, carrying one ok flag from step to step, and begins with Clear, which the destructor also
 * calls. StartGame, run from Init, settles whether play begins on a side quest's template, a run
 * map or an arena. Level changes and lost runs are deferred: other methods set flags such as
 * changePending and countdownRunning, and Update acts on them at fixed points of the tick.
 * WriteClientState reads those flags into the snapshot header. A mutex-guarded list outside the
 * class holds event ids until an Init succeeds.
 */
#include "game/world/World.h"

#include "core/BitStream.h"
#include "game/dungeon/DungeonInstance.h"
#include "game/dungeon/DungeonStage.h"
#include "game/dungeon/DungeonTemplate.h"
#include "game/dungeon/ServerRandomDungeon.h"
#include "game/rules/DropManager.h"
#include "game/rules/GameInfo.h"
#include "game/rules/GameRuleSet.h"
#include "game/rules/LevelInfo.h"
#include "game/rules/MatchManager.h"
#include "game/rules/QuestManagerServer.h"
#include "game/runmap/DungeonMaster.h"
#include "game/session/Server.h"
#include "game/session/NetMessage.h"
#include "game/session/Snapshot.h"
#include "game/world/EntityManager.h"
#include "game/world/LevelHolder.h"
#include "game/world/PlayerList.h"
#include "game/world/ServerMetaManager.h"
#include "game/world/WorldEventScript.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"
#include "game/world/physics/PhysicWorld.h"

#include <mutex>
#include <new>

namespace {

// Guards the list below; every function that touches the list holds it for its whole body.
std::mutex pendingPersistentLock;
std::vector<std::int32_t> pendingPersistentEvents;

// Takes the process-wide list over, emptying it.
std::vector<std::int32_t> TakePendingPersistentEvents()
{
    std::lock_guard<std::mutex> lock(pendingPersistentLock);
    // Swapping with an empty vector leaves the shared list empty in the same locked step, so an id
    // added by another thread lands either in this batch or in the next one, never in both or
    // neither.
    std::vector<std::int32_t> taken;
    taken.swap(pendingPersistentEvents);
    return taken;
}

} // namespace

// With 15 ids waiting the next one is stored; with 16 it is refused and the list stays as it was.
// Duplicates are accepted here and dropped later, when Init merges the list.
bool AddPendingPersistentEvent(std::int32_t id)
{
    std::lock_guard<std::mutex> lock(pendingPersistentLock);
    if (pendingPersistentEvents.size() >= kMaxPendingPersistentEvents)
        return false;
    pendingPersistentEvents.push_back(id);
    return true;
}

// The copy is made under the lock, so the caller can walk it while other threads go on adding.
std::vector<std::int32_t> GetPendingPersistentEvents()
{
    std::lock_guard<std::mutex> lock(pendingPersistentLock);
    return pendingPersistentEvents;
}

CWorld::CWorld() = default;

// Going through Clear fixes the teardown order by hand. Plain member destruction would follow the
// reverse of the declaration order, in which metaManager goes before the archetype manager that
// was given a pointer to it.
CWorld::~CWorld() { Clear(); }

// Once a step fails, ok stays false and the later blocks are skipped. What was already built
// remains in place with initialised false, so Update and WriteClientState do nothing until another
// Init succeeds.
bool CWorld::Init(std::uint32_t seed, FComponentDefFallback fallbackFactory, const SGameSettings& gameSettings)
{
    // 1. Nothing of an earlier world stays; the generator starts from the seed.
    Clear();
    // Stored before any later step, because the choice of match, the selected quest and StartGame
    // all read this copy.
    settings = gameSettings;
    random.SetSeed(seed);
    // 2. Physics.
    physicWorld.reset(new (std::nothrow) CPhysicWorld(true));
    // The nothrow allocation yields null instead of an exception, so the pointer is tested before
    // the call; the steps below follow the same pattern.
    bool ok = physicWorld && physicWorld->CreateWorld();
    // 3. The resource managers that definitions ask for.
    if (ok) {
        metaManager.reset(new (std::nothrow) CServerMetaManager());
        ok = metaManager && metaManager->Init();
    }
    // 4. The archetypes.
    if (ok) {
        // Takes raw pointers to the meta manager and the physics world, which is why both are
        // created first and released after it in Clear.
        archetypeManager.reset(new (std::nothrow)
                                   CArchetypeManager(metaManager.get(), physicWorld.get(), this, fallbackFactory));
        ok = archetypeManager && archetypeManager->LoadArchetypes();
    }
    // 5. The drop definitions.
    if (ok)
        ok = Load(archetypeManager.get());
    // 6. The entities.
    if (ok) {
        entityManager.reset(new (std::nothrow) CEntityManager(this, archetypeManager.get()));
        ok = entityManager != nullptr;
        if (ok)
            entityManager->Init();
    }
    // 7. The quests.
    if (ok) {
        questManager.reset(new (std::nothrow) CQuestManagerServer(archetypeManager.get(), this));
        ok = questManager && questManager->Init();
    }
    // 8. The match of the game mode; a mode without rules is no game.
    if (ok) {
        matchManager = CreateMatchManager(this, settings);
        // Must be set before StartGame, which looks up the quest definition by this id.
        selectedQuest = settings.mainQuest;
        ok = matchManager != nullptr;
        if (ok)
            matchManager->SetWorldLinks(&rulesLinks);
    }
    // 9. The drops.
    if (ok) {
        // Shares the world's own generator, so drop rolls and level draws advance one common
        // sequence that follows from the seed.
        dropManager.reset(new (std::nothrow) CDropManager(entityManager.get(), GetDropDefs(), &random));
        ok = dropManager && dropManager->Init();
    }
    // 10. What stays acquired for the whole game.
    if (ok)
        ok = archetypeManager->PreloadArchetypes();
    // 11. The players.
    if (ok) {
        playerList.reset(new (std::nothrow) CPlayerList(this));
        ok = playerList && playerList->Init(0);
    }
    // 12. The world-event scripts.
    if (ok) {
        eventScript.reset(new (std::nothrow) CWorldEventScript(this));
        ok = eventScript && eventScript->Init();
    }
    // 13. The first game.
    if (ok)
        ok = StartGame();
    // 14. The rules.
    if (ok) {
        ruleSet.reset(new (std::nothrow) CGameRuleSet(this));
        if (ruleSet)
            ruleSet->SetWorldLinks(&rulesLinks);
        ok = ruleSet && ruleSet->Init();
    }
    // 15. What happened before this world existed.
    if (ok) {
        // Runs after StartGame because that call empties persistentEvents; merged earlier, these
        // ids would be lost. Pending ids 4, 4, 7 end up as 4, 7. When an earlier step failed the
        // list is not taken, so the ids wait for the next Init.
        for (const std::int32_t id : TakePendingPersistentEvents())
            if (!HasPersistentEvent(id))
                persistentEvents.push_back(id);
    }
    initialised = ok;
    return initialised;
}

// Also runs on an empty or half-built world, hence the null checks before the calls into managers;
// resetting an empty unique_ptr does nothing. The server pointer, the settings and the listeners
// are left alone.
void CWorld::Clear()
{
    offeredSkills.clear();
    levelHolder.reset();
    dungeonMaster.reset();
    ruleState.reset();
    ruleSet.reset();
    eventScript.reset();
    // The avatars go and the players stop listening.
    playerList.reset();
    if (archetypeManager)
        archetypeManager->ReleasePreloadedArchetypes();
    // The components' Deinit may still reach the drop, match and quest
    // managers: every entity goes before them.
    if (entityManager)
        entityManager->DestroyEverything();
    dropManager.reset();
    matchManager.reset();
    questManager.reset();
    entityManager.reset();
    // The drop definitions were handed to the drop manager and loaded through the archetype
    // manager, so they go after the first and before the second.
    Unload();
    archetypeManager.reset();
    metaManager.reset();
    physicWorld.reset();
    persistentEvents.clear();
    specialEnemyChance = 0.0f;
    currentZone = lastZone = kNoZone;
    countdownRunning = changePending = runLost = false;
    countdownTime = 0.0f;
    initialised = false;
}

// Needs the settings and selectedQuest already stored. Null managers are tolerated and lead to
// fallbacks, such as no quest or GAME_MODE_NONE, which loads no level.
bool CWorld::StartGame()
{
    // 1.
    persistentEvents.clear();
    // In percent: 50 in hardcore, otherwise 0. Set before any level is loaded, since components
    // read it while they initialise.
    specialEnemyChance = settings.hardcore ? 50.0f : 0.0f;
    // 2.
    levelHolder.reset();
    dungeonMaster.reset();
    ruleState.reset(new (std::nothrow) CRuleState());
    const bool ruleStateStarted = ruleState && ruleState->Init();
    // 3.
    actName = matchManager ? matchManager->GetActName() : "SINGLEPLAYER";
    const CGameInfo* gameInfo = archetypeManager ? archetypeManager->GetGameInfo() : nullptr;
    const std::int32_t gameMode = matchManager ? matchManager->GetGameMode() : GAME_MODE_NONE;
    // 4. A side quest plays its own template instead of the run map.
    std::string levelName;
    // Stays null without game info, and then the game is treated as one without a side quest.
    const SMainQuestInfo* quest = gameInfo ? gameInfo->GetQuestDef(selectedQuest) : nullptr;
    if (gameMode == GAME_MODE_COOP && quest && !quest->mainQuest) {
        // A name that is still empty after this block means no side-quest template was chosen;
        // steps 5 and 7 both branch on that.
        levelName = quest->dungeonTemplate;
        if (settings.hardcore && !quest->dungeonTemplateHardcore.empty())
            levelName = quest->dungeonTemplateHardcore;
    }
    bool ok = ruleStateStarted;
    // 5.
    if (ok && levelName.empty() && matchManager && matchManager->UsesRunMap()) {
        dungeonMaster.reset(new (std::nothrow) CDungeonMaster());
        ok = dungeonMaster != nullptr;
        if (ok) {
            SRunMapParams params;
            params.Init(selectedQuest);
            // From the world's generator, as its levels are: one seed, one
            // map. Drawn from a copy, so that every later draw (levels,
            // drops, brains) stays what it was without a map.
            CRandom mapRandom(random.GetState());
            // The copied generator supplies the map's seed while the world's own generator does
            // not advance.
            params.seed = DrawSeed(mapRandom);
            dungeonMaster->SetWorld(this);
            // The start level is the settings' (sent to the clients in the
            // run record), never a profile read on this thread.
            dungeonMaster->SetPlayerLevel(settings.level);
            // A failed build leaves ok false, so no node is entered and no level holder is made.
            ok = dungeonMaster->Build(params, gameInfo);
        }
        // Opens the nodes next to the start.
        if (ok)
            dungeonMaster->MoveToNode(dungeonMaster->GetCurrentNode());
    }
    // 6.
    if (ok) {
        levelHolder.reset(new (std::nothrow) CLevelHolder(this));
        ok = levelHolder && levelHolder->Init(actName, 0);
    }
    // 7.
    if (ok) {
        SLevelLoadRequest request;
        // Row of the MULTIPLAYER table to look up; -1 marks a mode that takes no arena.
        std::int32_t entry = -1;
        switch (gameMode) {
        case GAME_MODE_COOP:
            if (!levelName.empty()) {
                // Hardcore raises the index by 2: a settings level of 5 asks for level 7.
                request.levelIndex = settings.level + (settings.hardcore ? 2u : 0u);
                request.templateName = levelName;
                ok = levelHolder->LoadLevel(request);
            } else if (server) {
                // With no side-quest template a cooperative game loads no level here; the run map
                // is sent to the clients instead.
                server->SendRunMapToClients(false);
            }
            break;
        case GAME_MODE_DEATHMATCH:
        case GAME_MODE_TEAM_DEATHMATCH:
            entry = 9;
            break;
        case GAME_MODE_KING_OF_JUVO:
            entry = 10;
            break;
        case GAME_MODE_CTF:
            entry = 11;
            break;
        default:
            break;
        }
        // An arena whose table names no template starts without a level; a
        // template that fails fails the game.
        const CLevelInfoManager* levelInfo = GetLevelInfoManager();
        if (entry >= 0 && levelInfo) {
            const SStageInfo* stage = levelInfo->FindLevel("MULTIPLAYER", 0, entry);
            if (stage && !stage->templates.empty()) {
                // Arenas load at level 1 whatever the settings' level is, using the first template
                // of the row.
                request.levelIndex = 1;
                request.templateName = stage->templates.front().name;
                ok = levelHolder->LoadLevel(request);
            }
        }
    }
    // 8.
    gameOver = false;
    runLost = false;
    lives = 3;
    return ok;
}

void CWorld::Update(float dt)
{
    if (!initialised)
        return;
    // 1.
    listeners.MergePending();
    // 2.
    if (!IsPaused()) {
        // Destructions are flushed only after the update, post-update and record passes, so an
        // entity marked during one of them stays in place until the tick is recorded.
        playerList->Update(dt);
        physicWorld->Step(dt, false, true, CPhysicWorld::kEveryEntity);
        entityManager->Update(dt);
        entityManager->PostUpdate();
        entityManager->RecordTick();
        entityManager->FlushPendingDestructions();
        eventScript->Update(dt);
        dropManager->Update(dt);
    }
    // 3.
    levelHolder->UpdateLate(dt);
    questManager->Update(dt);
    // 4.
    if (countdownRunning) {
        // Kept outside the pause check on purpose: a countdown is started together with pause, so
        // inside that check it would never advance. With dt 0.05 it ends after about 200 ticks.
        countdownTime += dt;
        if (countdownTime >= kCountdownSeconds) {
            countdownRunning = false;
            // One timer serves two outcomes, and runLost tells them apart: a lost run ends the
            // game, anything else becomes a level change, handled in step 5 of this same tick.
            if (runLost)
                gameOver = true;
            else
                changePending = true;
        }
    }
    // 5. A refused change is asked again next tick.
    if (changePending) {
        // Lifts the pause that came with the countdown. A host pause is a separate flag and stays
        // in force.
        pause = false;
        if (ChangeLevelNow())
            changePending = false;
    }
    // 6.
    matchManager->Update(dt);
    // 7.
    if (currentZone != kNoZone && IsZoneCleared(currentZone))
        CheckZoneCleared();
    // 8.
    if (gameOver)
        return;
    // With nobody connected, or nobody dead, no run is lost. The !runLost test makes this fire
    // once; without it countdownTime would return to 0 on each tick and never reach 10 seconds.
    if (playerList->GetPlayerCount(true) >= 1 && playerList->AnyPlayerDead() &&
        (lives < 0 || !playerList->AnyPlayerActive()) && !matchManager->RespawnsPlayers() && !runLost) {
        runLost = true;
        countdownRunning = true;
        countdownTime = 0.0f;
        pause = true;
    }
}

void CWorld::UpdateLevelHolder(float dt)
{
    if (levelHolder)
        levelHolder->Update(dt);
}

void CWorld::UpdateDungeonMaster(float dt)
{
    if (dungeonMaster)
        dungeonMaster->Update(dt);
}

void CWorld::RewindEntities(std::uint32_t ticks)
{
    if (entityManager)
        entityManager->RewindEntities(ticks);
}

void CWorld::ReplayTick(std::uint32_t tick, float dt)
{
    // The two flags are the reverse of those in Update. Physics still steps before the entities,
    // as in a normal tick.
    if (physicWorld)
        physicWorld->Step(dt, true, false, CPhysicWorld::kEveryEntity);
    if (entityManager)
        entityManager->ReplayTick(tick, dt);
}

void CWorld::DebugDraw(IDbgDraw& drawer)
{
    if (physicWorld)
        physicWorld->DebugDraw(&drawer);
    if (entityManager)
        entityManager->DebugDraw(drawer);
    if (playerList)
        playerList->DebugDraw(drawer);
    // The random dungeon has no drawing of its own yet.
    if (dropManager)
        dropManager->DrawDebug(drawer);
}

void CWorld::WriteClientState(std::uint16_t tick, std::uint16_t ackInput, std::uint16_t inputEpoch,
                              std::uint16_t worldInstance, std::uint8_t slot, CSnapshot& snapshot,
                              const CSnapshot* previous)
{
    if (!initialised)
        return;
    CPlayer* player = playerList->GetPlayerInSlot(slot);
    // Comes before the entity pass, which reads the sequence back from the snapshot.
    snapshot.Reset(tick, ackInput, inputEpoch, worldInstance);
    // A slot past the eight has no views: it sees no entity.
    if (player)
        entityManager->WriteSnapshot(tick, snapshot.GetSequence(), *player, snapshot, previous);
    // Written even when the slot has no player, so such a client still receives the player entries
    // and the header.
    playerList->WritePlayerEntries(snapshot);
    SSnapshotHeader header;
    if (hostPause)
        header.flags |= SSnapshotHeader::kFlagHostPause;
    if (pause)
        header.flags |= SSnapshotHeader::kFlagPause;
    if (slowMotion)
        header.flags |= SSnapshotHeader::kFlagSlowMotion;
    if (gameOver)
        header.flags |= SSnapshotHeader::kFlagGameOver;
    if (countdownRunning) {
        header.flags |= SSnapshotHeader::kFlagCountdown;
        // At 7.5 elapsed seconds 2.5 remain and 2500 is sent. The clamp matters because converting
        // a negative float to an unsigned integer is undefined.
        const float remaining = std::max(0.0f, kCountdownSeconds - countdownTime);
        header.countdownMs = static_cast<std::uint32_t>(remaining * 1000.0f);
    }
    // Lives are shown only to a cooperative group of players while one plays.
    header.lives = -1;
    // In the other cases -1 stays in the header, which keeps "not shown" distinct from a real
    // count of 0.
    if (!matchManager->HasPlayerTeams() && playerList->GetPlayerCount(false) > 1 && playerList->AnyPlayerActive())
        header.lives = static_cast<std::int16_t>(lives);
    header.level = static_cast<std::int16_t>(GetLevelNumber());
    if (const CRandomDungeon* dungeon = GetRandomDungeon())
        header.stage = static_cast<std::int16_t>(dungeon->GetStageIndex());
    questManager->WriteState(header);
    matchManager->WriteState(header);
    // Comes last, since the quest and match managers fill in their parts of the local header
    // first.
    snapshot.SetHeader(header);
}

void CWorld::DecrementTeamLives()
{
    if (lives > 0)
        --lives;
}

// Looked up through the level holder on each call rather than cached, so a changed level shows at
// once; the position and stage queries below all go through it.
CRandomDungeon* CWorld::GetRandomDungeon() const
{
    return levelHolder ? levelHolder->GetRandomDungeon() : nullptr;
}

std::int32_t CWorld::GetStageIndex() const
{
    const CRandomDungeon* dungeon = GetRandomDungeon();
    return dungeon ? dungeon->GetStageIndex() : -1;
}

std::int32_t CWorld::GetLevelNumber() const
{
    const CRandomDungeon* dungeon = GetRandomDungeon();
    return dungeon ? static_cast<std::int32_t>(dungeon->GetLevelNumber()) : 1;
}

bool CWorld::IsOffFloor(const CVector3& position) const
{
    const CRandomDungeon* dungeon = GetRandomDungeon();
    return dungeon && dungeon->IsOffGrid(position);
}

bool CWorld::IsCellBlocked(const CVector3& position) const
{
    const CRandomDungeon* dungeon = GetRandomDungeon();
    if (!dungeon)
        return false;
    // A position off the grid gives a null cell, which counts as blocked.
    const SDungeonCell* cell = dungeon->GetLayout().GetView().GetCell(WorldToCell(position));
    return !cell || (cell->flags & SDungeonCell::kWall) != 0;
}

bool CWorld::IsOutsideZone(const CVector3& position, std::int32_t zone) const
{
    const CRandomDungeon* dungeon = GetRandomDungeon();
    if (!dungeon || zone < 0)
        return false;
    const std::int32_t room = dungeon->GetRoomIdAt(position);
    // For zone 3, room 5 is outside, while room 3 and a negative room id are not.
    return room >= 0 && room != zone;
}

bool CWorld::HasZoneLogic() const { return levelHolder && levelHolder->HasZoneLogic(); }

void CWorld::RaiseZoneEntered(std::int32_t zone)
{
    if (zone < 0 || zone == currentZone || !HasZoneLogic() || !entityManager)
        return;
    // A zone without enemies is reported complete at once and never becomes current, so Update
    // does not report it a second time.
    if (IsZoneCleared(zone)) {
        BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ROOM_COMPLETE, zone));
        if (levelHolder)
            levelHolder->OnZoneCompleted(zone);
        return;
    }
    BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ACTIVATE_ROOM, zone));
    entityManager->ActivateZone(zone);
    // From here Update checks the zone each tick and completes it when its enemy count reaches 0.
    // lastZone keeps the id after currentZone is reset.
    currentZone = lastZone = zone;
}

void CWorld::CheckZoneCleared()
{
    if (currentZone == kNoZone)
        return;
    const std::int32_t zone = currentZone;
    BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ROOM_COMPLETE, zone));
    if (levelHolder)
        levelHolder->OnZoneCompleted(zone);
    // Reset after the reports, so listeners still see the zone as current during the broadcast;
    // the reset also keeps Update from completing it again.
    currentZone = kNoZone;
}

bool CWorld::IsZoneCleared(std::int32_t zone) const
{
    // Without an entity manager nothing can be alive, so the zone counts as cleared.
    return !entityManager || entityManager->CountZoneEnemies(zone) == 0;
}

void CWorld::RaiseIdEvent(std::int32_t id)
{
    // The unsigned overload casts to this one, so an id too large for a signed 32-bit value
    // arrives negative and is dropped.
    if (id >= 0)
        BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ACTIVATE_CORRIDOR, id));
}

void CWorld::RequestLevelChange(const SLevelTransition& request, bool withCountdown)
{
    // Kept as a member because the change happens later, in Update, and a refused one is retried
    // with the same values.
    transition = request;
    const CGameInfo* gameInfo = archetypeManager ? archetypeManager->GetGameInfo() : nullptr;
    const SMainQuestInfo* quest = gameInfo ? gameInfo->GetQuestDef(selectedQuest) : nullptr;
    if (quest && !quest->mainQuest) {
        // A side quest ends where it is; the level is not left.
        if (server)
            server->SendMessageToClients(kAllClients, GetWireId(ENetMessage::END_OF_QUEST), &selectedQuest, 1);
        return;
    }
    if (withCountdown) {
        // Update sets changePending when the time is up; the pause holds the simulation still
        // until then.
        pause = true;
        countdownRunning = true;
        countdownTime = 0.0f;
    } else {
        changePending = true;
    }
    if (levelHolder)
        levelHolder->OnLevelLeft(transition.leaveValues);
}

bool CWorld::ChangeLevel(const std::string& templateName, std::uint32_t levelIndex)
{
    // The length and name checks come first because the name is about to become part of a file
    // path.
    if (!levelHolder || templateName.size() > kMaxTemplateName || !IsDungeonTemplateName(templateName))
        return false;
    // A client names the template: one that is not there loads nothing.
    {
        // The probe lives in its own block, so the parsed template is released before the real
        // load begins. A failure here leaves the offered skills and the current level untouched.
        CDungeonTemplate probe;
        const std::string path = "DungeonTemplates/" + templateName + ".def";
        if (!probe.LoadFromFile(path.c_str()))
            return false;
    }
    SLevelLoadRequest request;
    request.levelIndex = levelIndex;
    request.templateName = templateName;
    offeredSkills.clear();
    return levelHolder->LoadLevel(request);
}

bool CWorld::LoadLevelFromInfo(std::int32_t a, std::int32_t b, std::int32_t c, std::uint32_t levelIndex)
{
    const CLevelInfoManager* levelInfo = GetLevelInfoManager();
    if (!levelInfo)
        return false;
    const std::string name =
        levelInfo->PickTemplate(this, "SINGLEPLAYER", selectedQuest, a, b, static_cast<std::uint32_t>(c));
    // Goes through ChangeLevel, so a picked name passes the same checks as one sent by a client.
    return !name.empty() && ChangeLevel(name, levelIndex);
}

bool CWorld::ChangeLevelNow()
{
    if (!levelHolder)
        return false;
    offeredSkills.clear();
    return levelHolder->HandleTransition(transition);
}

void CWorld::BeginMapChange()
{
    if (server)
        server->BeginMapChange();
}

void CWorld::PlacePlayersAtStageEntry()
{
    const CRandomDungeon* dungeon = GetRandomDungeon();
    if (!dungeon || !playerList)
        return;
    CVector3 destination;
    bool found = false;
    // Passes the world's generator, so any draw made here moves the sequence that levels and drops
    // share. When no destination is found the players stay where they are.
    dungeon->GetStageDestination(destination, random, -1, found);
    if (found)
        PlacePlayersAtStageEntry(destination);
}

void CWorld::PlacePlayersAtStageEntry(const CVector3& position)
{
    if (playerList)
        playerList->PlacePlayersAt(position);
}

void CWorld::BeginLevelLoad(const SLevelRecord&)
{
    // The server reads the record back from the current dungeon.
    BeginLevelLoad(nullptr);
}

void CWorld::StartMatchEndCountdown(bool flag)
{
    if (matchManager)
        matchManager->StartEndCountdown(flag);
}

void CWorld::NotifyEntityDestroyed(std::uint16_t id, bool notify)
{
    if (server)
        server->NotifyEntityDestroyed(id, notify);
}

bool CWorld::IsIdReusable(std::uint16_t id) const { return !server || server->IsIdReusable(id); }

void CWorld::BeginLevelLoad(const CLevelInfo* level)
{
    // Zones and offered skills belong to the old level and are cleared before the broadcast, so
    // listeners already see the new state.
    currentZone = lastZone = kNoZone;
    offeredSkills.clear();
    BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_DUNGEON_CHANGED));
    if (server)
        server->SetLevelToLoad(level);
}

void CWorld::BroadcastMessage(std::int32_t kind, std::uint8_t senderSlot, CBitReader& reader)
{
    if (entityManager)
        entityManager->BroadcastMessage(kind, senderSlot, reader);
    if (CRandomDungeon* dungeon = GetRandomDungeon()) {
        // The dungeon reads from its own copy, so its reads do not move the caller's reader.
        CBitReader payload = reader;
        dungeon->HandleMessage(kind, senderSlot, payload);
    }
}

// The order matters: archetypes are marked, then released by the entities, then reloaded, then
// acquired again. Reloading before the release would change definitions that entities still hold.
bool CWorld::ReloadChangedArchetypes()
{
    if (!archetypeManager || !entityManager)
        return false;
    archetypeManager->MarkChangedArchetypes();
    entityManager->ReleaseChangedArchetypes();
    const bool reloaded = archetypeManager->ReloadChangedArchetypes();
    // Reacquiring is the left operand so that it runs even after a failed reload; the other way
    // round, short-circuiting would leave entities without their archetypes.
    return entityManager->ReacquireArchetypes() && reloaded;
}

// Takes ownership; a physics world already held is destroyed by the assignment.
void CWorld::SetPhysicWorld(std::unique_ptr<CPhysicWorld> world) { physicWorld = std::move(world); }

void CWorld::SetDungeonMaster(std::unique_ptr<CDungeonMaster> runMap) { dungeonMaster = std::move(runMap); }

const SRunMapNode* CWorld::GetPlayedNodeInfo() { return dungeonMaster ? dungeonMaster->GetPlayedNodeInfo() : nullptr; }
