/*
 * Makes the instances and handles that play a graph, and owns the clip manager. Holds pass along a
 * chain: CreateGraphHandle acquires the graph by name, CreateInstance binds an instance to it, and
 * the handle takes the instance, after which the temporary holds are released.
 */
#include "anim/AnimGraphManager.h"

#include "anim/AnimGraphInstance.h"
#include "anim/AnimManager.h"

#include <new>

namespace Anim {

CAnimGraphManager::~CAnimGraphManager() { CAnimGraphManager::Unload(); }

bool CAnimGraphManager::Init()
{
    // A repeated Init would otherwise lose the clip manager made by the one before.
    Unload();
    if (!CResourceManager::Init())
        return false;
    clips = NewAnimManager();
    return clips && clips->Init();
}

void CAnimGraphManager::Unload()
{
    // The pointer is cleared after the delete, so the destructor's Unload after a Shutdown deletes
    // nothing twice.
    delete clips;
    clips = nullptr;
    CResourceManager::Shutdown();
}

CAnimManager* CAnimGraphManager::NewAnimManager() { return new (std::nothrow) CAnimManager(); }

CAnimGraph* CAnimGraphManager::CreateResource(int param) { return new (std::nothrow) CAnimGraph(param, this); }

CAnimGraphInstance* CAnimGraphManager::CreateInstance(std::int32_t graph, IAnimNodeInfoProvider* provider)
{
    if (graph == -1)
        return nullptr;
    auto* instance = new (std::nothrow) CAnimGraphInstance(this, provider);
    if (!instance)
        return nullptr;
    if (!instance->Bind(graph)) {
        instance->Release();
        return nullptr;
    }
    return instance;
}

CAnimGraphHandle* CAnimGraphManager::CreateGraphHandleById(std::int32_t graph, IAnimNodeInfoProvider* provider)
{
    CAnimGraphInstance* instance = CreateInstance(graph, provider);
    if (!instance)
        return nullptr;
    // If this allocation fails, the Release below gives up the last reference to the instance.
    auto* handle = new (std::nothrow) CAnimGraphHandle();
    if (handle && !handle->SetInstance(instance)) {
        handle->Destroy();
        handle = nullptr;
    }
    // The handle holds the only reference now.
    instance->Release();
    return handle;
}

CAnimGraphHandle* CAnimGraphManager::CreateGraphHandle(const char* name, IAnimNodeInfoProvider* provider)
{
    const std::int32_t graph = Acquire(name);
    if (graph == -1)
        return nullptr;
    CAnimGraphHandle* handle = CreateGraphHandleById(graph, provider);
    // The instance keeps its own reference.
    Release(graph);
    return handle;
}

} // namespace Anim
