#pragma once
// The resource manager of a world without graphics: keeps nothing, answers
// every request with a fixed handle so callers carry on as if it had loaded.

#include "engine/resources/ResourceManager.h"

class CNullResourceManager : public IResourceManager {
public:
    static constexpr int kHandle = 1;

    int Acquire(const char* name, int param) override;
    int Acquire(const char* name) override;
    int Find(const char* name, int param) override;
    int Find(const char* name) override;
    int AddRef(int handle) override;
    int Release(int handle) override;
    IManagedResource* Get(int handle) override;
};
