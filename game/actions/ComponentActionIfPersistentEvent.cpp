#include "game/actions/ComponentActionIfPersistentEvent.h"

#include "game/world/PersistentEvent.h"

bool CComponentActionIfPersistentEventDef::Load(const DefinitionBlock::CDefNodeRef& params,
                                                const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    if (ok)
        ok = LoadActions(params.GetChild("ACTIONS"), GetArchetypeManager());
    if (ok) {
        const DefinitionBlock::CDefNodeRef list = params.GetChild("EVENTS");
        for (std::uint32_t i = 0; i < list.GetChildCount(); ++i) {
            const DefinitionBlock::CDefNodeRef node = list.GetChildAt(i);
            SPersistentEventCondition condition;
            condition.event = static_cast<std::int32_t>(PersistentEventFromName(node.GetString("EVENT", "NONE")));
            const char* tag = node.GetString("TAG", "");
            condition.tag = tag ? tag : "";
            condition.ifPresent = node.GetBool("IF_PRESENT", true);
            events.push_back(std::move(condition));
        }
    }
    SetLoaded(ok);
    return ok;
}

void CComponentActionIfPersistentEventDef::Clear()
{
    events.clear();
    ClearActions();
    IComponentDef::Clear();
}

void CComponentActionIfPersistentEvent::Deinit()
{
    ClearActions();
    IComponent::Deinit();
}
