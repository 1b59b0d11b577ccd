#include "game/world/WorldStandins.h"

#include <new>

bool CDropDefsOwner::Load(CArchetypeManager*)
{
    Unload();
    dropDefs = new (std::nothrow) CDropManagerDef();
    loaded = dropDefs != nullptr;
    return loaded;
}

void CDropDefsOwner::Unload()
{
    delete dropDefs;
    dropDefs = nullptr;
    loaded = false;
}
