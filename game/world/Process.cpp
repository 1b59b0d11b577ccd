/*
 * Holds what a script step does by default and how it counts down to its start. Derived steps
 * override loading and updating; the successor links stay here.
 */
#include "game/world/Process.h"

#include <algorithm>
#include <cstring>

namespace {

// The position of a name is its EProcessType value, so the order must match the enum.
constexpr const char* kProcessTypeNames[] = {"NONE", "SPAWN", "EXPERIENCE", "DOOR_STATE"};

} // namespace

EProcessType ProcessTypeFromName(const char* name)
{
    if (name == nullptr)
        return PROCESS_TYPE_NONE;
    for (std::size_t i = 0; i < std::size(kProcessTypeNames); ++i)
        if (std::strcmp(name, kProcessTypeNames[i]) == 0)
            return static_cast<EProcessType>(i);
    return PROCESS_TYPE_NONE;
}

bool CProcess::Load(const DefinitionBlock::CDefNodeRef&) { return true; }

bool CProcess::Start()
{
    // Keeps the unsigned count from wrapping below zero. With pending 2, the first call returns
    // false and the second true.
    if (pending == 0)
        return true;
    --pending;
    return pending == 0;
}

void CProcess::Update(float) {}

bool CProcess::AddSuccessor(CProcess* process)
{
    if (std::find(successors.begin(), successors.end(), process) != successors.end())
        return false;
    successors.push_back(process);
    return true;
}
