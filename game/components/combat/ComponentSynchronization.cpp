#include "game/components/combat/ComponentSynchronization.h"

#include <algorithm>

bool CComponentSynchronizationDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    const DefinitionBlock::CDefNodeRef block = params.GetChild("GROUPS");
    const std::uint32_t count = block.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef child = block.GetChildAt(i);
        SSyncGroup group;
        group.inverse = child.GetBool("INV", false);
        group.reference = child.GetUInt("REF", 0);
        // Both divide the tick count.
        group.mod = std::max(child.GetUInt("MOD", 1), 1u);
        group.div = std::max(child.GetUInt("DIV", 1), 1u);
        group.delay = child.GetFloat("DELAY", 0.0f);
        groups.push_back(group);
    }
    if (groups.empty())
        groups.emplace_back();
    SetLoaded(ok);
    return ok;
}
