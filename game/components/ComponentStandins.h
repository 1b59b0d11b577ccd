#pragma once
// The hook through which tests once heard the component stand-ins' calls.
// Every such call now reaches its real component, so nothing reports here;
// the hook goes with the tests that still install it.

// The oriented box of a BOX trigger is the math library's.
#include "core/math/OrientedBox.h"

#include <cstdint>
#include <string>
#include <vector>

class CArchetypeManager;
class IComponent;

// Which component was asked what ("AddCharge 12"), as a stand-in told it.
class IComponentCallWatcher {
public:
    virtual void OnComponentCall(const IComponent& component, const std::string& call) = 0;

protected:
    ~IComponentCallWatcher() = default;
};
void SetComponentCallWatcher(IComponentCallWatcher* watcher);
