#pragma once
// The resource manager of a world without graphics: keeps nothing, answers
// every request with a fixed handle so callers carry on as if it had loaded.

#include "core/files/Resource.h"

class CNullResourceManager final : public IResourceManager {
public:
    static constexpr int kHandle = 1;

    std::int32_t Acquire(const char* name, std::int32_t param) override;
    std::int32_t Acquire(const char* name) override;
    std::int32_t Find(const char* name, std::int32_t param) override;
    std::int32_t Find(const char* name) override;
    std::int32_t AddRef(std::int32_t handle) override;
    std::int32_t Release(std::int32_t handle) override;
    IManagedResource* Get(std::int32_t handle) override;
};
