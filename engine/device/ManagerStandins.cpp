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

void ReportStandinCall(const char* className, const char* operation)
{
    if (IStandinWatcher* watcher = currentWatcher.load())
        watcher->OnStandinCall(className, operation);
}

} // namespace Engine
