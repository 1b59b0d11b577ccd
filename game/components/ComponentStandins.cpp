#include "game/components/ComponentStandins.h"

#include "game/components/combat/ComponentGoToEntity.h"
#include "game/components/combat/ComponentTavorak.h"
#include "game/rules/ComponentLoa.h"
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

bool AcquireAnimationEventResources(CArchetypeManager*, std::int32_t, std::vector<std::int32_t>&)
{
    return true;
}

void ReleaseAnimationEventResources(CArchetypeManager*, std::vector<std::int32_t>& handles)
{
    handles.clear();
}

void SetComponentCallWatcher(IComponentCallWatcher* watcher) { componentCallWatcher = watcher; }

// No aiming timer runs until the component that keeps it lands.
bool CEntity::IsAiming() const { return false; }

void CComponentLoa::AddCharge(float amount) { Tell(*this, "AddCharge", amount); }
void CComponentGoToEntity::Restart() { Tell(*this, "Restart"); }

bool CComponentTavorak::IsActive() const { return false; }
void CComponentTavorak::Deactivate() {}
bool CComponentLoa::HasGodDied() const { return false; }
