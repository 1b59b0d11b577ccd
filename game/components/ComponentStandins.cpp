#include "game/components/ComponentStandins.h"

#include "game/world/Entity.h"

#include <sstream>
#include <utility>
#include <vector>

namespace {

IComponentCallWatcher* componentCallWatcher = nullptr;

template <typename... Args> void Tell(const IComponent& component, const char* operation, const Args&... args)
{
    if (!componentCallWatcher)
        return;
    std::ostringstream call;
    call << operation;
    ((call << ' ' << args), ...);
    componentCallWatcher->OnComponentCall(component, call.str());
}

} // namespace

void SetComponentCallWatcher(IComponentCallWatcher* watcher) { componentCallWatcher = watcher; }

namespace {

std::vector<std::pair<CHandle<CEntity>, bool>>& PhysicsFlags()
{
    static std::vector<std::pair<CHandle<CEntity>, bool>> flags;
    return flags;
}

} // namespace

void SetEntityPhysicsFlag(CEntity& entity, bool on)
{
    auto& flags = PhysicsFlags();
    std::erase_if(flags, [](const auto& entry) { return !entry.first.IsValid(); });
    for (auto& entry : flags) {
        if (entry.first.Get() == &entity) {
            entry.second = on;
            return;
        }
    }
    flags.emplace_back(entity.GetHandle(), on);
}

bool GetEntityPhysicsFlag(const CEntity& entity)
{
    for (const auto& entry : PhysicsFlags()) {
        if (entry.first.Get() == &entity)
            return entry.second;
    }
    return true;
}
