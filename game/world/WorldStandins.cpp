#include "game/world/WorldStandins.h"

namespace {

IDropStartWatcher* dropStartWatcher = nullptr;

} // namespace

void SetDropStartWatcher(IDropStartWatcher* watcher) { dropStartWatcher = watcher; }

void StartDropBody(CEntity& drop, const CVector3& velocity, const CHandle<CEntity>& owner)
{
    if (dropStartWatcher)
        dropStartWatcher->OnDropStart(drop, velocity, owner);
}
