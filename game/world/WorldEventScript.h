#pragma once
// The server world's world-event scripts: each script file ("Events/<name>.ev")
// is a graph of steps whose EVENT block lists them in file order, each naming
// earlier steps as predecessors (PREV1, PREV2 ...). A script is loaded once per
// usable that asks for it, under an id of its own; starting it puts its roots
// in the running list, and the others follow as their predecessors finish.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DefinitionBlock {
class CDefNodeRef;
}

class CProcess;
class CProcessList;
class CWorld;

class CWorldEventScript {
public:
    // A script's steps, owned, in file order.
    using ProcessList = std::vector<std::unique_ptr<CProcess>>;

    explicit CWorldEventScript(CWorld* world);
    ~CWorldEventScript();
    CWorldEventScript(const CWorldEventScript&) = delete;
    CWorldEventScript& operator=(const CWorldEventScript&) = delete;

    // Creates the empty running list.
    bool Init();
    // Stops what runs, deletes every script, then the running list.
    void Shutdown();
    void Update(float dt);

    // On success the new script's id is written out. A missing file or EVENT
    // step of no known TYPE, a repeated ID or a PREV that names no earlier step
    // fails and keeps nothing; so does a name too long for a file path.
    bool Load(const std::string& name, std::uint32_t& id);
    // Adds the script's roots with the source's id and starts them; an unknown
    // id starts nothing and succeeds. A failing start stops everything.
    bool StartEvent(std::uint16_t sourceId, std::uint32_t scriptId);
    // Stops what runs and deletes every script's steps; the ids keep counting.
    void ClearScripts();

    // The step of the node's TYPE, loaded; null for no known TYPE or a failed load.
    CProcess* CreateProcess(const DefinitionBlock::CDefNodeRef& node);
    // Deletes the steps in order and empties the list.
    void DeleteProcesses(ProcessList& processes);

    CWorld* GetWorld() const { return world; }
    // Null before Init and after Shutdown.
    CProcessList* GetRunningList() const { return running.get(); }
    // Null for an id no load gave (or one cleared since).
    const ProcessList* FindScript(std::uint32_t id) const;
    std::size_t GetScriptCount() const { return scripts.size(); }
    std::uint32_t GetNextScriptId() const { return nextScriptId; }
    const std::string& GetName() const { return name; }
    void SetName(const std::string& value) { name = value; }

private:
    CWorld* world;
    std::unique_ptr<CProcessList> running;
    std::map<std::uint32_t, ProcessList> scripts;
    std::uint32_t nextScriptId = 0;
    std::string name;
};
