#include "game/components/interaction/ComponentUsableAnim.h"

bool CComponentUsableAnimDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = CComponentUsableDef::Load(params, archetypeName);
    if (ok) {
        useAnim = params.GetString("USE_ANIM", "");
        readyAnim = params.GetString("READY_ANIM", "");
    }
    SetLoaded(ok);
    return ok;
}
