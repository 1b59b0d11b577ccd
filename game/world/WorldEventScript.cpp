/*
 * Loads event scripts from definition files and runs their steps. Load builds the steps of a file,
 * links each to its predecessors and keeps them under a new id; StartEvent then puts the steps
 * that wait for nothing into the running list, which Update advances. The scripts own the steps
 * and the running list only points at them, so whatever deletes scripts stops the running list
 * first. Init has to come before StartEvent, which does nothing without a running list.
 */
#include "game/world/WorldEventScript.h"

#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/world/DoorStateAction.h"
#include "game/world/ExperienceAction.h"
#include "game/world/Process.h"
#include "game/world/ProcessList.h"
#include "game/world/SpawnAction.h"

#include <new>
#include <unordered_map>

CWorldEventScript::CWorldEventScript(CWorld* world) : world(world) {}

CWorldEventScript::~CWorldEventScript() { Shutdown(); }

bool CWorldEventScript::Init()
{
    // The nothrow form gives null when memory runs out, which Init reports as false instead of
    // throwing.
    running.reset(new (std::nothrow) CProcessList());
    return running != nullptr;
}

void CWorldEventScript::Shutdown()
{
    // The running steps are stopped while they still exist.
    if (running)
        running->StopAll();
    // The scripts go before the running list, so ClearScripts can still use it. A second Shutdown,
    // such as the destructor's after an explicit one, finds both empty.
    ClearScripts();
    running.reset();
}

void CWorldEventScript::Update(float dt)
{
    if (running)
        running->Update(dt);
}

bool CWorldEventScript::Load(const std::string& scriptName, std::uint32_t& id)
{
    // The whole name goes in: a cut one could name another script.
    const std::string path = "Events/" + scriptName + ".ev";
    if (path.size() > CFileSystem::kMaxPathLength)
        return false;
    DefinitionBlock::CDefNodeRef root;
    // The second try differs only in the last argument, and the load fails only if both do.
    if (!root.LoadDefFile(path.c_str(), -1, false) && !root.LoadDefFile(path.c_str(), -1, true))
        return false;

    const DefinitionBlock::CDefNodeRef event = root.GetChild("EVENT");
    const std::uint32_t count = event.GetChildCount();
    std::unordered_map<std::string, CProcess*> ids;
    ProcessList processes;
    bool ok = true;
    // The first failure ends the loop, but the steps built so far stay in the list until the
    // common clean-up below.
    for (std::uint32_t i = 0; i < count && ok; ++i) {
        const DefinitionBlock::CDefNodeRef step = event.GetChildAt(i);
        std::unique_ptr<CProcess> process(CreateProcess(step));
        if (!process) {
            ok = false;
        } else {
            const std::string stepId = step.GetString("ID", "");
            // A step without an ID is allowed, but no later step can name it. The ID is entered
            // before the PREV keys are read, which is why the step can find itself there.
            if (!stepId.empty() && !ids.try_emplace(stepId, process.get()).second)
                ok = false;
            // Each predecessor counts once: one named twice is listed once
            // among its successors and so finishes once.
            std::vector<CProcess*> predecessors;
            // The keys must be numbered from 1 without a gap: with PREV1 and PREV3 the search
            // stops at the missing PREV2, and PREV3 is not read.
            for (std::uint32_t k = 1; ok; ++k) {
                const std::string key = "PREV" + std::to_string(k);
                if (!step.HasParam(key))
                    break;
                const auto found = ids.find(step.GetString(key, ""));
                // Only earlier steps: the step itself is no predecessor.
                if (found == ids.end() || found->second == process.get()) {
                    ok = false;
                    break;
                }
                if (found->second->AddSuccessor(process.get()))
                    predecessors.push_back(found->second);
            }
            // This is the number of predecessors that have to finish first. PREV1 and PREV2 both
            // naming "a" give 1, and a step without a PREV gets 0 and is a root.
            if (ok)
                process->SetPending(static_cast<std::uint32_t>(predecessors.size()));
        }
        // A failed step is kept as well, since earlier steps may already hold it as a successor;
        // all of them are then deleted together.
        if (process)
            processes.push_back(std::move(process));
        // The test of ok comes first, because the list may be empty when the first step could not
        // be created.
        ok = ok && processes.back()->PostLoad();
    }
    if (!ok) {
        DeleteProcesses(processes);
        return false;
    }
    scripts[nextScriptId] = std::move(processes);
    id = nextScriptId;
    // The counter moves only on success, so a failed load uses up no id and leaves the caller's id
    // untouched.
    ++nextScriptId;
    return true;
}

bool CWorldEventScript::StartEvent(std::uint16_t sourceId, std::uint32_t scriptId)
{
    const auto found = scripts.find(scriptId);
    if (found == scripts.end() || !running)
        return true;
    for (const std::unique_ptr<CProcess>& process : found->second) {
        // A step with predecessors left is no root and is not started here.
        if (process->GetPending() != 0)
            continue;
        // The step joins the running list before it starts, so a failing start is covered by the
        // StopAll below, which also stops the steps of other scripts.
        running->Add(process.get(), sourceId);
        if (!process->Start()) {
            running->StopAll();
            return false;
        }
    }
    return true;
}

void CWorldEventScript::ClearScripts()
{
    // The running list points into the scripts.
    if (running)
        running->StopAll();
    for (auto& [id, processes] : scripts)
        DeleteProcesses(processes);
    scripts.clear();
}

CProcess* CWorldEventScript::CreateProcess(const DefinitionBlock::CDefNodeRef& node)
{
    std::unique_ptr<CProcess> process;
    switch (ProcessTypeFromName(node.GetString("TYPE", nullptr))) {
    case PROCESS_TYPE_SPAWN:
        process.reset(new (std::nothrow) CSpawnAction(this));
        break;
    case PROCESS_TYPE_EXPERIENCE:
        process.reset(new (std::nothrow) CExperienceAction(this));
        break;
    case PROCESS_TYPE_DOOR_STATE:
        process.reset(new (std::nothrow) CDoorStateAction(this));
        break;
    case PROCESS_TYPE_NONE:
        break;
    }
    // On a failed load the unique_ptr still owns the step and frees it; release hands it to the
    // caller only after success.
    if (!process || !process->Load(node))
        return nullptr;
    return process.release();
}

void CWorldEventScript::DeleteProcesses(ProcessList& processes)
{
    for (std::unique_ptr<CProcess>& process : processes) {
        if (!process->CanDelete())
            break;
        process.reset();
    }
    processes.clear();
}

const CWorldEventScript::ProcessList* CWorldEventScript::FindScript(std::uint32_t id) const
{
    const auto found = scripts.find(id);
    return found == scripts.end() ? nullptr : &found->second;
}
