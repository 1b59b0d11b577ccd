/*
 * Get gives null even for the handle that Acquire and Find hand out, so holding a handle proves no
 * resource, and Release reports 0 with no count behind it.
 */
#include "engine/resources/NullResourceManager.h"

std::int32_t CNullResourceManager::Acquire(const char*, std::int32_t) { return kHandle; }
std::int32_t CNullResourceManager::Acquire(const char*) { return kHandle; }
std::int32_t CNullResourceManager::Find(const char*, std::int32_t) { return kHandle; }
std::int32_t CNullResourceManager::Find(const char*) { return kHandle; }
std::int32_t CNullResourceManager::AddRef(std::int32_t) { return 2; }
std::int32_t CNullResourceManager::Release(std::int32_t) { return 0; }
IManagedResource* CNullResourceManager::Get(std::int32_t) { return nullptr; }
