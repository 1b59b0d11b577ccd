#pragma once
// Where the physics library's memory comes from: the global allocator under
// category 18 ("Physics"), through the library's aligned-allocation hooks.
// The hooks are process-wide, so they are installed once, before the first
// world, and both sides' worlds share them.

#include <cstddef>
#include <new>
#include <utility>

// The hooks; the alignment the library asks for is honoured. Null on failure.
void* PhysicsAlloc(std::size_t size, int alignment);
void PhysicsFree(void* block);

// Installs the two hooks on the first call only; every later call does
// nothing, from any thread. The physics world calls it when it is built;
// anything that makes library objects of its own calls it first.
void InstallPhysicsAllocHooks();

// Library objects made here go through the hooks whether or not their class
// declares the library's allocator, and a failed allocation gives null
// instead of a construction on null. Destroy them with DeletePhysicsObject.
void* PhysicsObjectAlloc(std::size_t size);
void PhysicsObjectFree(void* block);

template <class T, class... Args>
T* NewPhysicsObject(Args&&... args)
{
    void* block = PhysicsObjectAlloc(sizeof(T));
    return block ? ::new (block) T(std::forward<Args>(args)...) : nullptr;
}

// Null is ignored. The pointer must be of the object's first base or its own class.
template <class T>
void DeletePhysicsObject(T* object)
{
    if (object) {
        object->~T();
        PhysicsObjectFree(object);
    }
}
