#include "game/components/interaction/ComponentPickup.h"

void CComponentPickupDef::Clear()
{
    ClearActions();
    IComponentDef::Clear();
}
