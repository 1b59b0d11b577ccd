#include "game/components/combat/ComponentVampirism.h"

void CComponentVampirismDef::Clear()
{
    ReleaseStatModifiers();
    IComponentDef::Clear();
}
