#pragma once
// The physics-aware layers of client-side resources: every object here keeps
// the physics world it was made for (not owned). A physics resource manager
// hands that world to each resource it creates.

#include "core/files/Resource.h"
#include "engine/resources/ResourceManager.h"

#include <new>

class CPhysicWorld;

class IPhysicManaged {
public:
    explicit IPhysicManaged(CPhysicWorld* world) : physicWorld(world) {}
    virtual ~IPhysicManaged() = default;

    CPhysicWorld* GetPhysicWorld() const { return physicWorld; }

private:
    CPhysicWorld* physicWorld;
};

// T is made from (physics world, this manager, param).
template <typename T, int N>
class CPhysicResourceManager : public CResourceManager<T, N>, public IPhysicManaged {
public:
    explicit CPhysicResourceManager(CPhysicWorld* world) : IPhysicManaged(world) {}

    T* CreateResource(int param) override { return new (std::nothrow) T(GetPhysicWorld(), this, param); }
};

class IManagedPhysicResource : public IManagedResource, public IPhysicManaged {
public:
    IManagedPhysicResource(CPhysicWorld* world, IResourceManager* manager, std::int32_t param)
        : IManagedResource(param, manager), IPhysicManaged(world)
    {
    }
};

class IPhysicInstance : public IPhysicManaged, public IResourceInstance {
public:
    IPhysicInstance(CPhysicWorld* world, IResourceManager* manager) : IPhysicManaged(world), IResourceInstance(manager)
    {
    }
};
