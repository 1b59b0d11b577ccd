#include "game/components/ComponentLevel.h"

void CComponentLevelDef::Clear()
{
    ReleaseStatModifiers();
    IComponentDef::Clear();
}
