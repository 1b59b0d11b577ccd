#pragma once
// Loads graph definitions by name, shares them by handle, owns the clip
// manager their nodes load through, and makes the instances and handles that
// play them.

#include "anim/AnimGraph.h"
#include "engine/resources/ResourceManager.h"

#include <cstdint>

namespace Anim {

class CAnimGraphHandle;
class CAnimGraphInstance;
class CAnimManager;
class IAnimNodeInfoProvider;

class CAnimGraphManager : public CResourceManager<CAnimGraph, kResourceAnimGraph> {
public:
    CAnimGraphManager() = default;
    ~CAnimGraphManager() override;

    // Starts again from nothing: the lock, then a new clip manager.
    bool Init() override;
    // Deletes the clip manager, then forgets every graph.
    void Unload();
    void Shutdown() override { Unload(); }
    CAnimGraph* CreateResource(int param) override;

    CAnimManager* GetAnimManager() const { return clips; }

    // A valid handle around a new instance of the named graph, loading it the
    // first time; null when the graph cannot load or the instance cannot bind.
    CAnimGraphHandle* CreateGraphHandle(const char* name, IAnimNodeInfoProvider* provider);
    // The same for a graph handle the caller already holds.
    CAnimGraphHandle* CreateGraphHandleById(std::int32_t graph, IAnimNodeInfoProvider* provider);
    // A bound instance with one reference, or null.
    CAnimGraphInstance* CreateInstance(std::int32_t graph, IAnimNodeInfoProvider* provider);

protected:
    // The clip manager Init makes; a test or fuzz build may give its own.
    virtual CAnimManager* NewAnimManager();

private:
    CAnimManager* clips = nullptr;
};

} // namespace Anim
