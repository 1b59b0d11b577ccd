#include "engine/device/ManagerStandins.h"


#include <atomic>

namespace Engine {

namespace {
std::atomic<IStandinWatcher*> currentWatcher{nullptr};
} // namespace

void SetStandinWatcher(IStandinWatcher* watcher)
{
    currentWatcher.store(watcher);
}

CManagerStandin::CManagerStandin(CRasterizer* rasterizer, const char* name) : IEngineManaged(rasterizer), name(name)
{
}

CManagerStandin::~CManagerStandin()
{
    Log("Delete");
}

bool CManagerStandin::InitStandin()
{
    Log("Init");
    IStandinWatcher* watcher = currentWatcher.load();
    return !watcher || !watcher->RefusesInit(name);
}

void CManagerStandin::Log(const char* operation) const
{
    if (IStandinWatcher* watcher = currentWatcher.load())
        watcher->OnStandinCall(name, operation);
}

} // namespace Engine
