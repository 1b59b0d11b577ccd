/*
 * Owns at most one quest and keeps the world informed about it. A placed level arrives as a world
 * event, which looks up the quest name, ends the old quest and builds the new one through the name
 * table. announcedRunning holds what the world was last told; it is compared with the quest after
 * a start and after each update, so an unchanged state sends nothing. Init registers the listener
 * that later levels depend on.
 */
#include "game/rules/QuestManagerServer.h"

#include "game/dungeon/LevelRecord.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/rules/Quest.h"
#include "game/rules/QuestSurvival.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"

#include <cstdio>
#include <map>

namespace {

// Built on the first call, so static initialisers elsewhere can add names whatever order they run
// in.
std::map<std::string, FQuestConstructor>& QuestConstructors()
{
    // The game's own kinds; tests and later kinds add theirs.
    static std::map<std::string, FQuestConstructor> table = {{CQuestSurvival::kQuestName, &MakeSurvivalQuest}};
    return table;
}

} // namespace

FQuestConstructor SetQuestConstructor(const std::string& name, FQuestConstructor constructor)
{
    auto& table = QuestConstructors();
    // Read before the table changes, so a caller can put the old constructor back later.
    const FQuestConstructor previous = GetQuestConstructor(name);
    if (constructor)
        table[name] = constructor;
    else
        table.erase(name);
    return previous;
}

FQuestConstructor GetQuestConstructor(const std::string& name)
{
    const auto& table = QuestConstructors();
    const auto found = table.find(name);
    return found == table.end() ? nullptr : found->second;
}

CQuestManagerServer::CQuestManagerServer(CArchetypeManager* archetypes, CWorld* world)
    : archetypes(archetypes), world(world)
{
}

CQuestManagerServer::~CQuestManagerServer()
{
    current.reset();
    if (listening && world)
        world->RemoveWorldEventListener(this);
}

bool CQuestManagerServer::Init(const std::string& levelQuest)
{
    // A repeated Init starts the named quest again but does not register twice.
    if (!listening && world) {
        world->AddWorldEventListener(this);
        listening = true;
    }
    return StartLevelQuest(levelQuest);
}

bool CQuestManagerServer::StartLevelQuest(const std::string& name)
{
    ClearQuests();
    if (name.empty())
        return true;
    const FQuestConstructor constructor = GetQuestConstructor(name);
    // An unknown name still counts as success: the level simply runs without a quest.
    if (!constructor) {
        std::fprintf(stderr, "quest manager: unknown QUEST \"%s\", the level has none\n", name.c_str());
        return true;
    }
    current.reset(constructor(*this));
    if (!current)
        return false;
    // A quest that runs from its constructor on is announced here, without waiting for the first
    // Update.
    Announce();
    return true;
}

void CQuestManagerServer::Update(float dt)
{
    if (!current)
        return;
    current->Update(dt);
    Announce();
}

void CQuestManagerServer::WriteState(SSnapshotHeader& header) const
{
    header.questKind = current ? current->GetKind() : 0;
    header.questState = current ? current->GetState() : 0;
}

void CQuestManagerServer::ClearQuests()
{
    // Taken out first: a listener of the finish may start the next quest.
    const std::unique_ptr<IQuest> ending = std::move(current);
    // The flag is also reset before the broadcast. A quest started by a listener sets it to true,
    // and a reset afterwards would lose that.
    const bool wasAnnounced = announcedRunning;
    announcedRunning = false;
    if (!ending)
        return;
    // The quest object lives until this function returns, but current no longer points to it while
    // the event goes out.
    ending->Stop();
    if (wasAnnounced && world)
        world->BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_QUEST_FINISHED));
}

std::uint8_t CQuestManagerServer::GetQuestKind() const { return current ? current->GetKind() : 0; }

std::string CQuestManagerServer::GetLevelQuestName() const
{
    const CRandomDungeon* dungeon = world ? world->GetRandomDungeon() : nullptr;
    if (dungeon == nullptr)
        return {};
    // The template's own quest name wins over the level type.
    const std::string& named = dungeon->GetTemplates().dungeon.GetQuest();
    if (!named.empty())
        return named;
    return dungeon->GetLevelRecord().levelType == LEVEL_TYPE_SURVIVAL ? CQuestSurvival::kQuestName : std::string();
}

void CQuestManagerServer::OnWorldEvent(const SWorldEvent& event)
{
    // A level (or a stage of it) has just been placed: its own quest begins.
    if (event.type == WORLD_EVENT_DUNGEON_CHANGED) {
        StartLevelQuest(GetLevelQuestName());
        return;
    }
    if (current)
        current->OnWorldEvent(event);
}

void CQuestManagerServer::Announce()
{
    const bool running = current && current->IsRunning();
    if (running == announcedRunning)
        return;
    // Set before the broadcast, so a listener that leads back here finds nothing new to announce.
    announcedRunning = running;
    if (world)
        world->BroadcastWorldEvent(SWorldEvent(running ? WORLD_EVENT_QUEST_STARTED : WORLD_EVENT_QUEST_FINISHED));
}
