#include "anim/Animation.h"

#include "anim/AnimGraphManager.h"
#include "engine/device/AnimGraphHook.h"

#include <new>

namespace {

Anim::CAnimGraphManager* CreateGraphManager()
{
    auto* manager = new (std::nothrow) Anim::CAnimGraphManager();
    if (manager && !manager->Init()) {
        delete manager;
        manager = nullptr;
    }
    return manager;
}

void DestroyGraphManager(Anim::CAnimGraphManager* manager) { delete manager; }

} // namespace

// Clip and graph managers belong to their owners; nothing else is global.
// The rasterizer, below this library, makes the client's graph manager with
// its other managers through the factory registered here.
bool InitAnimation()
{
    Engine::SetAnimGraphManagerFactory({&CreateGraphManager, &DestroyGraphManager});
    return true;
}

// The factory stays: the rasterizer may delete its manager after this.
void ShutdownAnimation() {}
