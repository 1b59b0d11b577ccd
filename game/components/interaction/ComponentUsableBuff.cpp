#include "game/components/interaction/ComponentUsableBuff.h"

#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"

#include <string>

namespace {

std::string NameOf(const char* text)
{
    return text ? text : "";
}

} // namespace

bool CComponentUsableBuffDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = CComponentUsableDef::Load(params, archetypeName);
    buffId = -1;
    if (ok) {
        const CGameInfo* gameInfo = GetArchetypeManager() ? GetArchetypeManager()->GetGameInfo() : nullptr;
        const SBuffInfo* buff = gameInfo ? gameInfo->FindBuffDef(NameOf(params.GetString("NAME", "NONE"))) : nullptr;
        if (buff)
            buffId = buff->index;
        value = params.GetFloat("VALUE", 0.0f);
        time = params.GetFloat("TIME", 10.0f);
    }
    SetLoaded(ok);
    return ok;
}
