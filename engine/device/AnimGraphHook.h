#pragma once
// The rasterizer makes the animation graph manager with the other resource
// managers, but the manager belongs to the animation library, which sits above
// this one: that library registers how to make and delete it at start-up.
// Without a registration the rasterizer makes none.

namespace Anim {
class CAnimGraphManager;
}

namespace Engine {

struct SAnimGraphManagerFactory {
    // An initialised manager, or null when its initialisation fails.
    Anim::CAnimGraphManager* (*create)() = nullptr;
    void (*destroy)(Anim::CAnimGraphManager* manager) = nullptr;
};

void SetAnimGraphManagerFactory(const SAnimGraphManagerFactory& factory);
bool HasAnimGraphManagerFactory();
// Null without a registered factory or when the manager fails to start.
Anim::CAnimGraphManager* CreateAnimGraphManager();
// Deletes the manager through the factory and clears the pointer.
void DestroyAnimGraphManager(Anim::CAnimGraphManager*& manager);

} // namespace Engine
