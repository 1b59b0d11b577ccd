#include "game/world/ServerMetaManager.h"

#include <new>

bool CServerMetaManager::Init()
{
    Clear();
    null.reset(new (std::nothrow) CNullResourceManager());
    return null != nullptr;
}

void CServerMetaManager::Clear() { null.reset(); }
