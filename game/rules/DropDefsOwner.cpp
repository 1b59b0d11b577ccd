/*
 * Keeps at most one set of drop tables: each Load frees the old set before it makes the next, and
 * the destructor frees the last.
 */
#include "game/rules/DropDefsOwner.h"

#include "game/rules/DropManagerDef.h"

#include <new>

CDropDefsOwner::~CDropDefsOwner() { Unload(); }

bool CDropDefsOwner::Load(CArchetypeManager* manager)
{
    Unload();
    dropDefs = new (std::nothrow) CDropManagerDef();
    if (dropDefs)
        dropDefs->Load(manager);
    loaded = dropDefs != nullptr;
    return loaded;
}

void CDropDefsOwner::Unload()
{
    delete dropDefs;
    dropDefs = nullptr;
    loaded = false;
}
