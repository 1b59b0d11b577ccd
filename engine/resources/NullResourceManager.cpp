#include "engine/resources/NullResourceManager.h"

int CNullResourceManager::Acquire(const char*, int) { return kHandle; }
int CNullResourceManager::Acquire(const char*) { return kHandle; }
int CNullResourceManager::Find(const char*, int) { return kHandle; }
int CNullResourceManager::Find(const char*) { return kHandle; }
int CNullResourceManager::AddRef(int) { return 2; }
int CNullResourceManager::Release(int) { return 0; }
IManagedResource* CNullResourceManager::Get(int) { return nullptr; }
