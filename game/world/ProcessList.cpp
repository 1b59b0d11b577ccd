#include "game/world/ProcessList.h"

#include "game/world/Process.h"

#include <algorithm>

bool CProcessList::Contains(const CProcess* process) const
{
    return std::find(running.begin(), running.end(), process) != running.end();
}

void CProcessList::Add(CProcess* process, std::uint16_t sourceId)
{
    if (process == nullptr || Contains(process))
        return;
    running.push_back(process);
    process->SetSourceId(sourceId);
}

void CProcessList::Update(float dt)
{
    // By index: starting successors appends to the list during the walk.
    std::size_t i = 0;
    while (i < running.size()) {
        CProcess* process = running[i];
        process->Update(dt);
        // A step may have stopped everything while it ran.
        if (i >= running.size() || running[i] != process)
            continue;
        if (!process->IsFinished()) {
            ++i;
            continue;
        }
        // A copy: a successor's start must not change the list being fired.
        const std::vector<CProcess*> successors = process->GetSuccessors();
        for (CProcess* successor : successors)
            if (successor->Start())
                Add(successor, process->GetSourceId());
        process->Clear();
        if (i < running.size() && running[i] == process)
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void CProcessList::StopAll()
{
    for (CProcess* process : running)
        process->Clear();
    running.clear();
}
