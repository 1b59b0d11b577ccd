#pragma once
// Stand-ins until their own work lands: the start that a drop's physics
// component is given.
// WorldStandins.cpp also holds the stand-in bodies of the services that the
// world calls on the server component classes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CEntity;
template <typename T> class CHandle;
class CVector3;

// The physics component's hand-over of a drop's start: the velocity its body
// starts with and the entity it dropped from. Stand-in until the physics
// component lands: nothing moves; a watcher (the tests) hears each call.
class IDropStartWatcher {
public:
    virtual void OnDropStart(CEntity& drop, const CVector3& velocity, const CHandle<CEntity>& owner) = 0;

protected:
    ~IDropStartWatcher() = default;
};
void SetDropStartWatcher(IDropStartWatcher* watcher);
void StartDropBody(CEntity& drop, const CVector3& velocity, const CHandle<CEntity>& owner);

// The component operations that the entity and its manager call, until the
// server component classes are written: each class declares just those, with
// plain stand-in bodies (WorldStandins.cpp). Tests register subclasses under
// the types' ids.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"

#include <string>
#include <vector>

class CEntity;
class IComponentDef;
