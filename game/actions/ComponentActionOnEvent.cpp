/*
 * Performs tagged actions when an entity receives events, each tag with a chance that other
 * objects add to at run time. The definition loads the action list, and each component builds its
 * own actions from it in Init. AddEventValue fills a table keyed by event type, HandleEntityEvent
 * looks the type up and rolls for its entries, and Update advances the actions. The chances belong
 * to the component, so Deinit drops them with the actions.
 */
#include "game/actions/ComponentActionOnEvent.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"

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

bool CComponentActionOnEventDef::AcquireResources()
{
    if (!IComponentDef::AcquireResources())
        return false;
    return IActionDefHandler::AcquireResources();
}

void CComponentActionOnEventDef::ReleaseResources()
{
    // The reverse of the order in AcquireResources.
    IActionDefHandler::ReleaseResources();
    IComponentDef::ReleaseResources();
}

bool CComponentActionOnEvent::Init()
{
    const bool ok = IComponent::Init();
    if (ok) {
        // With a definition of another type the component still initialises, but has no actions.
        if (const auto* def = dynamic_cast<const CComponentActionOnEventDef*>(GetDef())) {
            std::vector<IActionDef*> defs;
            def->CopyActionDefs(defs);
            CreateActions(defs, 0);
            SetDefHandler(def);
        }
    }
    SetInitialised(ok);
    return ok;
}

void CComponentActionOnEvent::Deinit()
{
    ClearActions();
    eventTable.clear();
    IComponent::Deinit();
}

void CComponentActionOnEvent::Update(float dt)
{
    CEntity* self = GetEntity();
    UpdateActions(self ? self->GetHandle() : CHandle<CEntity>(), dt);
}

void CComponentActionOnEvent::HandleEntityEvent(const SEntityEvent& event)
{
    const auto found = eventTable.find(event.type);
    if (found == eventTable.end())
        return;
    CEntity* self = GetEntity();
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    CWorld* world = entities ? entities->GetWorld() : nullptr;
    if (!world)
        return;
    // Copied: a performed action may change the chances.
    const std::vector<SActionEventChance> entries = found->second;
    for (const SActionEventChance& entry : entries) {
        const float draw = RandomRange(world->GetRandom(), 1.0f, 100.0f);
        // A chance of 25 passes on a draw of 10 and fails on 60; sums of 100 or more pass on every
        // draw.
        if (CompareFloats(draw, entry.chance, GetEpsilon()) <= 0)
            PerformActions(self->GetHandle(), event.source, nullptr, nullptr, entry.tag);
    }
}

void CComponentActionOnEvent::AddEventValue(std::int32_t eventType, const std::string& tag, float value)
{
    std::vector<SActionEventChance>& entries = eventTable[eventType];
    bool matched = false;
    for (SActionEventChance& entry : entries) {
        if (entry.tag == tag) {
            // Adding 25 and later -25 leaves the entry in place with a chance of 0; it is still
            // drawn for, but a draw starts at 1.
            entry.chance += value;
            matched = true;
        }
    }
    if (!matched)
        entries.push_back({tag, value});
}

float CComponentActionOnEvent::GetEventValue(std::int32_t eventType, const std::string& tag) const
{
    const auto found = eventTable.find(eventType);
    if (found == eventTable.end())
        return 0.0f;
    for (const SActionEventChance& entry : found->second) {
        if (entry.tag == tag)
            return entry.chance;
    }
    return 0.0f;
}
