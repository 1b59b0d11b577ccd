#include "game/components/interaction/ComponentUsableEvent.h"

bool CComponentUsableEventDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = CComponentUsableDef::Load(params, archetypeName);
    if (ok)
        event = params.GetString("EVENT", "");
    SetLoaded(ok);
    return ok;
}
