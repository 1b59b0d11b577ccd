#include "game/actions/ComponentActionOnEvent.h"

void CComponentActionOnEventDef::Clear()
{
    ClearActions();
    IComponentDef::Clear();
}
