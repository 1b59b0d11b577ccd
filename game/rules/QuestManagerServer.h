#pragma once
// The server's quest manager: holds the current level's quest, steps it,
// tells the world when it starts and ends (QUEST_STARTED, QUEST_FINISHED)
// and writes its kind and state into the snapshot header. Quests are made
// by name, from the QUEST that a level's dungeon template gives (a SURVIVAL
// level without one gets "SURVIVAL"), whenever a level is placed.

#include "game/world/WorldEvent.h"

#include <cstdint>
#include <memory>
#include <string>

class CArchetypeManager;
class CQuestManagerServer;
class CWorld;
class IQuest;
struct SSnapshotHeader;

// Makes a quest for the manager; null when it cannot be made.
using FQuestConstructor = IQuest* (*)(CQuestManagerServer& manager);

// The table of quest kinds by name, filled at start-up before any level
// starts. Gives the constructor it replaces (null when there was none); a
// null constructor removes the name.
FQuestConstructor SetQuestConstructor(const std::string& name, FQuestConstructor constructor);
FQuestConstructor GetQuestConstructor(const std::string& name);

class CQuestManagerServer final : public IWorldEventListener {
public:
    // Neither is owned.
    CQuestManagerServer(CArchetypeManager* archetypes, CWorld* world);
    CQuestManagerServer(const CQuestManagerServer&) = delete;
    CQuestManagerServer& operator=(const CQuestManagerServer&) = delete;
    // Deletes the quest without telling the world, which is going too.
    ~CQuestManagerServer();

    // Listens to the world and starts the level's quest when one is named.
    // False only when that quest cannot be made.
    bool Init(const std::string& levelQuest = {});
    // At a level's start: the quests so far end, and the named one begins.
    // An empty name means none; an unknown one is reported on stderr and
    // gives none. False only when a known quest cannot be made.
    bool StartLevelQuest(const std::string& name);
    void Update(float dt);
    // Bytes 12 and 13: the current quest's kind and state, 0 and 0 without.
    void WriteState(SSnapshotHeader& header) const;
    // Stops and deletes every quest; a running one is announced finished.
    void ClearQuests();

    // The current level's quest: its dungeon template's QUEST, else
    // "SURVIVAL" on a SURVIVAL level; empty without a level.
    std::string GetLevelQuestName() const;

    IQuest* GetCurrentQuest() const { return current.get(); }
    std::uint8_t GetQuestKind() const;
    CArchetypeManager* GetArchetypeManager() const { return archetypes; }
    CWorld* GetWorld() const { return world; }

    void OnWorldEvent(const SWorldEvent& event) override;

private:
    // Tells the world when the quest's running state changed since it last
    // heard of it.
    void Announce();

    CArchetypeManager* archetypes; // not owned
    CWorld* world;                 // not owned
    std::unique_ptr<IQuest> current;
    bool announcedRunning = false;
    bool listening = false;
};
