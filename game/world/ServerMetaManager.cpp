/*
 * Makes both managers afresh on each Init; after a failure, whatever was made stays until the next
 * Clear.
 */
#include "game/world/ServerMetaManager.h"

#include <new>

bool CServerMetaManager::Init()
{
    Clear();
    null.reset(new (std::nothrow) CNullResourceManager());
    if (!null)
        return false;
    animGraphs.reset(new (std::nothrow) Anim::CAnimGraphManager());
    return animGraphs && animGraphs->Init();
}

void CServerMetaManager::Clear()
{
    animGraphs.reset();
    null.reset();
}
