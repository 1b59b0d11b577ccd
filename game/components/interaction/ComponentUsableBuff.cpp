/*
 * Grants a buff to whoever uses the entity. Load turns the buff's name into an index once, and
 * SetUser hands that index, the duration and the strength to the user's buff component.
 */
#include "game/components/interaction/ComponentUsableBuff.h"

#include "core/defs/ParamMap.h"
#include "game/rules/ComponentBuffs.h"
#include "game/rules/GameInfo.h"
#include "game/world/Entity.h"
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
    // Reset before the lookup, so a failed load or an unknown name cannot keep an index from an
    // earlier load.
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

void CComponentUsableBuff::SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers)
{
    CComponentUsable::SetUser(user, forAllPlayers);
    const auto* def = static_cast<const CComponentUsableBuffDef*>(GetDef());
    CEntity* target = user.Get();
    auto* buffs = target ? dynamic_cast<CComponentBuffs*>(target->GetComponent(COMPONENT_BUFFS)) : nullptr;
    // The negative test must precede the cast below, where -1 would turn into 65535 and pass for a
    // real index.
    if (buffs == nullptr || def->GetBuffId() < 0)
        return;
    CParamMap params;
    params.SetFloat("MODIFIER", def->GetValue());
    buffs->AddBuff(GetEntity()->GetId(), static_cast<std::uint16_t>(def->GetBuffId()), def->GetTime(), params);
}
