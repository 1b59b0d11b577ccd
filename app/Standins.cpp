/*
 * Holds a single pointer to the client world, set and read back.
 */
#include "app/Standins.h"


namespace {
CClientWorld* clientWorld = nullptr;
} // namespace

void SetClientWorldStandin(CClientWorld* world)
{
    clientWorld = world;
}

CClientWorld* GetClientWorldStandin()
{
    return clientWorld;
}
