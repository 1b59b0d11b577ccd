#include "game/components/combat/ComponentTavorak.h"

void CComponentTavorakDef::Clear()
{
    ReleaseStatModifiers();
    IComponentDef::Clear();
}
