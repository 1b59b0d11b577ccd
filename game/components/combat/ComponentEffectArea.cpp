#include "game/components/combat/ComponentEffectArea.h"

void CComponentEffectAreaDef::Clear()
{
    ReleaseStatModifiers();
    IComponentDef::Clear();
}
