#include "game/actions/ComponentActionIfPersistentEvent.h"

void CComponentActionIfPersistentEventDef::Clear()
{
    ClearActions();
    IComponentDef::Clear();
}
