#include "game/components/interaction/ComponentUsableWorldEvent.h"

#include "game/world/WorldEvent.h"

bool CComponentUsableWorldEventDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentUsableDef::Load(params, archetypeName);
    event = 0;
    if (ok) {
        ok = params.HasParam("EVENT");
        if (ok)
            event = static_cast<std::int32_t>(WorldEventFromName(params.GetString("EVENT", "")));
    }
    SetLoaded(ok);
    return ok;
}
