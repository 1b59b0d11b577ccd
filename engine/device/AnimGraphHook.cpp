/*
 * Keeps one process-wide pair of create and destroy callbacks through which managers are made and
 * deleted. Creation needs both callbacks set, and registering again replaces the pair for managers
 * already alive.
 */
#include "engine/device/AnimGraphHook.h"

namespace Engine {

namespace {

SAnimGraphManagerFactory& Factory()
{
    // Built on first use, so registering during another file's static initialisation works.
    static SAnimGraphManagerFactory factory;
    return factory;
}

} // namespace

void SetAnimGraphManagerFactory(const SAnimGraphManagerFactory& factory) { Factory() = factory; }

bool HasAnimGraphManagerFactory() { return Factory().create != nullptr && Factory().destroy != nullptr; }

Anim::CAnimGraphManager* CreateAnimGraphManager()
{
    return HasAnimGraphManagerFactory() ? Factory().create() : nullptr;
}

void DestroyAnimGraphManager(Anim::CAnimGraphManager*& manager)
{
    // A manager was only ever made through a complete factory.
    if (manager && Factory().destroy)
        Factory().destroy(manager);
    manager = nullptr;
}

} // namespace Engine
