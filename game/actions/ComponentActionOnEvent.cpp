#include "game/actions/ComponentActionOnEvent.h"

bool CComponentActionOnEventDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    if (ok)
        ok = LoadActions(params.GetChild("ACTIONS"), GetArchetypeManager());
    SetLoaded(ok);
    return ok;
}

void CComponentActionOnEventDef::Clear()
{
    ClearActions();
    IComponentDef::Clear();
}

void CComponentActionOnEvent::Deinit()
{
    ClearActions();
    eventValues.clear();
    IComponent::Deinit();
}

void CComponentActionOnEvent::AddEventValue(std::int32_t eventType, const std::string& name, float value)
{
    auto& values = eventValues[eventType];
    for (auto& [key, sum] : values) {
        if (key == name) {
            sum += value;
            return;
        }
    }
    values.emplace_back(name, value);
}

float CComponentActionOnEvent::GetEventValue(std::int32_t eventType, const std::string& name) const
{
    const auto found = eventValues.find(eventType);
    if (found == eventValues.end())
        return 0.0f;
    for (const auto& [key, sum] : found->second) {
        if (key == name)
            return sum;
    }
    return 0.0f;
}
