#include "game/components/ComponentStandins.h"

#include "game/components/ComponentUsableCompound.h"
#include "game/world/Entity.h"

#include <sstream>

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

// Stand-ins for the usable compound's range and user calls (see the header).
void CComponentUsableCompound::SetUserInRange(bool inRange) { Tell(*this, "SetUserInRange", inRange); }
void CComponentUsableCompound::ReleaseUser(const CHandle<CEntity>& user)
{
    const CEntity* entity = user.Get();
    Tell(*this, "ReleaseUser", entity ? entity->GetId() : 0xFFFF);
}
