/*
 * Runs actions at start-up depending on which persistent events the world already holds. The
 * definition loads an action list and a list of conditions, each pairing an event with a tag and
 * the wanted presence. The component creates its own actions from that definition in Init, tests
 * each condition there once, and afterwards only advances the actions in Update.
 */
#include "game/actions/ComponentActionIfPersistentEvent.h"

#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/PersistentEvent.h"
#include "game/world/World.h"

bool CComponentActionIfPersistentEventDef::Load(const DefinitionBlock::CDefNodeRef& params,
                                                const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    // The order matters: a failed base load skips the actions, and a failed action list skips the
    // events, leaving them empty.
    if (ok)
        ok = LoadActions(params.GetChild("ACTIONS"), GetArchetypeManager());
    if (ok) {
        const DefinitionBlock::CDefNodeRef list = params.GetChild("EVENTS");
        for (std::uint32_t i = 0; i < list.GetChildCount(); ++i) {
            const DefinitionBlock::CDefNodeRef node = list.GetChildAt(i);
            SPersistentEventCondition condition;
            // A missing EVENT key is looked up as NONE; the entry is still added.
            condition.event = static_cast<std::int32_t>(PersistentEventFromName(node.GetString("EVENT", "NONE")));
            // A std::string must not be built from a null pointer, hence the test below.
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

bool CComponentActionIfPersistentEventDef::AcquireResources()
{
    // When the base fails, the action list's resources are not requested.
    if (!IComponentDef::AcquireResources())
        return false;
    return IActionDefHandler::AcquireResources();
}

void CComponentActionIfPersistentEventDef::ReleaseResources()
{
    // Released in the reverse order of acquiring.
    IActionDefHandler::ReleaseResources();
    IComponentDef::ReleaseResources();
}

bool CComponentActionIfPersistentEvent::Init()
{
    const bool ok = IComponent::Init();
    // A definition of another type gives null: no actions are created, yet the result is still
    // that of the base.
    const auto* def = dynamic_cast<const CComponentActionIfPersistentEventDef*>(GetDef());
    if (ok && def) {
        std::vector<IActionDef*> defs;
        def->CopyActionDefs(defs);
        // The actions have to exist before the conditions below can perform them.
        CreateActions(defs, 0);
        SetDefHandler(def);
        CEntity* self = GetEntity();
        CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
        // A world is found only through the entity, so self is not null inside this branch.
        if (const CWorld* world = entities ? entities->GetWorld() : nullptr) {
            for (const SPersistentEventCondition& condition : def->GetEvents()) {
                // With ifPresent false and an event that has not happened, false equals false and
                // the tag is performed. An event that arrives after Init is not looked at again.
                if (world->HasPersistentEvent(condition.event) == condition.ifPresent)
                    PerformActions(self->GetHandle(), CHandle<CEntity>(), nullptr, nullptr, condition.tag);
            }
        }
    }
    SetInitialised(ok);
    return ok;
}

void CComponentActionIfPersistentEvent::Update(float dt)
{
    CEntity* self = GetEntity();
    // Without an entity, the actions still advance, with an empty handle.
    UpdateActions(self ? self->GetHandle() : CHandle<CEntity>(), dt);
}

void CComponentActionIfPersistentEvent::Deinit()
{
    // The actions go first, while the base part of the component is still initialised.
    ClearActions();
    IComponent::Deinit();
}
