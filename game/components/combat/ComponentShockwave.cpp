#include "game/components/combat/ComponentShockwave.h"

void CComponentShockwaveDef::Clear()
{
    ClearActions();
    IComponentDef::Clear();
}
