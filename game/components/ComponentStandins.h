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
// item call, and whose own work has not landed: each body here tells the
// watcher,
// when there is one (the tests), which component was asked what
// ("AddCharge 12"), and changes nothing else.
class IComponentCallWatcher {
public:
    virtual void OnComponentCall(const IComponent& component, const std::string& call) = 0;

protected:
    ~IComponentCallWatcher() = default;
};
void SetComponentCallWatcher(IComponentCallWatcher* watcher);
