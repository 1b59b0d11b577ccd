#pragma once
// Stand-ins for what the component definitions ask of subsystems not built
// yet. Each goes when its subsystem lands.

// The oriented box of a BOX trigger is the math library's.
#include "core/math/OrientedBox.h"

#include <cstdint>
#include <string>
#include <vector>

class CArchetypeManager;
class IComponent;

// The operations of other components that picking up, using and dropping an
// item call, and whose own work has not landed (the god's AddCharge, the
// physics component's DelayActivation, the frenzy's Activate that a buff
// calls, and the cast's SetSkillFromGod that the level calls): each body
// here tells the watcher,
// when there is one (the tests), which component was asked what
// ("AddCharge 12"), and changes nothing else.
class IComponentCallWatcher {
public:
    virtual void OnComponentCall(const IComponent& component, const std::string& call) = 0;

protected:
    ~IComponentCallWatcher() = default;
};
void SetComponentCallWatcher(IComponentCallWatcher* watcher);

// Stand-ins: the usable compound's SetUserInRange and ReleaseUser, and the
// inventory's EquipWeapon (which only stores the weapon) and
// DropCurrentWeapon. Each body tells the watcher what was asked
// ("SetUserInRange 1") and changes nothing else, until the usables and the
// weapon slot land.
