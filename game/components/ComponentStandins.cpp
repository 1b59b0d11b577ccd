#include "game/components/ComponentStandins.h"

#include "game/components/ComponentUsableCompound.h"
#include "game/components/interaction/ComponentInventory.h"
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


// Stand-ins for the usable compound's range and user calls and the
// inventory's weapon slot (the weapon is only stored, and dropping it is only
// told; see the header).
void CComponentInventory::EquipWeapon(const CHandle<CEntity>& item) { weapon.entity = item; }
void CComponentInventory::DropCurrentWeapon() { Tell(*this, "DropCurrentWeapon"); }
void CComponentUsableCompound::SetUserInRange(bool inRange) { Tell(*this, "SetUserInRange", inRange); }
void CComponentUsableCompound::ReleaseUser(const CHandle<CEntity>& user)
{
    const CEntity* entity = user.Get();
    Tell(*this, "ReleaseUser", entity ? entity->GetId() : 0xFFFF);
}
