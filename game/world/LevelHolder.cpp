/*
 * Keeps one map per dungeon group and forwards updates and zone notices to the one in use, doing
 * nothing while there is none. A load finds or builds the group's map and makes it current; a
 * transition then moves within that map, or leaves it and deletes every map. The current level is
 * a plain pointer to a map the table owns, so it is cleared before the table is emptied. New maps
 * are given pointers to this object's own helpers by default, so they must not outlive it.
 */
#include "game/world/LevelHolder.h"

#include "game/components/ComponentUsableCompound.h"
#include "game/rules/QuestManagerServer.h"
#include "game/session/Server.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"

#include <new>

CLevelHolder::CLevelHolder(CWorld* world) : world(world) {}

CLevelHolder::~CLevelHolder() { Clear(); }

bool CLevelHolder::Init(const std::string& act, std::int32_t start)
{
    // Clear sets the start parameter to -1 and loaded to false, so both are assigned after it.
    Clear();
    actName = act;
    startParameter = start;
    loaded = true;
    return true;
}

void CLevelHolder::DeleteMaps()
{
    for (auto& [group, map] : maps)
        map->ResetAll();
    maps.clear();
}

void CLevelHolder::Clear()
{
    current = nullptr;
    levelLeft = false;
    leaveValues = {};
    DeleteMaps();
    if (world && world->GetEntityManager())
        world->GetEntityManager()->DiscardAllStages();
    startParameter = -1;
    loaded = false;
}

namespace {

// The const_cast lets the const query and the lock share one lookup; IsLockable takes the result
// back as const.
CComponentUsableCompound* CompoundOf(const CEntity& entity)
{
    // The compound files under USABLE, its base type.
    return dynamic_cast<CComponentUsableCompound*>(
        const_cast<CEntity&>(entity).FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND));
}

} // namespace

bool CUsableCompoundLocks::IsLockable(const CEntity& usable) const
{
    const CComponentUsableCompound* compound = CompoundOf(usable);
    return compound && compound->IsLockable();
}

void CUsableCompoundLocks::LockUsable(CEntity& usable)
{
    if (CComponentUsableCompound* compound = CompoundOf(usable))
        compound->Lock();
}

// LoadLevel makes a context just for a new map, so maps built earlier are not given the new
// services.
void CLevelHolder::SetDungeonServices(const SDungeonServices& given, ILevelTemplatePicker* picker)
{
    services = given;
    templates = picker;
}

SDungeonInstanceContext CLevelHolder::MakeContext()
{
    SDungeonInstanceContext context;
    if (world) {
        context.physics = world->GetPhysicWorld();
        context.entities = world->GetEntityManager();
        context.archetypes = world->GetArchetypeManager();
    }
    if (services) {
        context.services = *services;
        context.templates = templates;
    } else {
        // Built once and kept, since the context is given its address; without an entity manager
        // the stages pointer is null.
        if (!entityStages && context.entities)
            entityStages.emplace(*context.entities);
        IDungeonWorld* dungeonWorld = world ? static_cast<IDungeonWorld*>(world) : &standins;
        context.services = {dungeonWorld, entityStages ? &*entityStages : nullptr, &locks};
        if (world && !levelInfoPicker)
            levelInfoPicker.emplace(world->GetRandom());
        context.templates = levelInfoPicker ? static_cast<ILevelTemplatePicker*>(&*levelInfoPicker) : &standins;
    }
    context.act = actName;
    context.levelType = LEVEL_TYPE_DUNGEON;
    context.request.levelType = LEVEL_TYPE_DUNGEON;
    return context;
}

bool CLevelHolder::LoadLevel(const SLevelLoadRequest& request)
{
    const auto found = maps.find(request.group);
    if (found != maps.end()) {
        current = found->second.get();
    } else {
        std::unique_ptr<CDungeonInstanceMap> map(new (std::nothrow)
                                                     CDungeonInstanceMap(MakeContext(), request.levelIndex));
        if (!map)
            return false;
        map->Select(request.group);
        // Taken before the move empties map; the object it points to stays where it is.
        current = map.get();
        maps.emplace(request.group, std::move(map));
    }
    stageParameter = request.stageParameter;
    levelLeft = false;
    // On false the map still stays current and in the table.
    return current->Create(request.templateName);
}

bool CLevelHolder::HandleTransition(const SLevelTransition& request)
{
    // Stays within the group: enter wins over goBack, and with neither set the next stage is
    // taken.
    if (current && !request.leave && current->GetId() == static_cast<std::uint32_t>(request.group)) {
        bool changed;
        if (request.enter) {
            // The roll is drawn for enter requests alone; without a world it is 0.
            const std::uint32_t r =
                world ? world->GetRandom().RangeInt(0, kMaxEnterRoll) : 0;
            changed = current->Enter(request.firstValue, request.stage, request.templateName, r);
        } else if (request.goBack) {
            changed = current->ReturnToPrevious();
        } else {
            changed = current->NextStage();
        }
        // A refused change keeps the level that was left until it is asked again.
        if (changed)
            levelLeft = false;
        return changed;
    }
    // Reached for leave, for another group or with no current level. The requested group is not
    // loaded here: every map goes, and a later LoadLevel has to build its map anew.
    if (current)
        current->Leave();
    current = nullptr;
    levelLeft = false;
    DeleteMaps();
    if (world) {
        if (CQuestManagerServer* quests = world->GetQuestManager())
            quests->ClearQuests();
        if (IServer* server = world->GetServer())
            server->SendRunMapToClients(request.advanceRunMap != 0);
    }
    return true;
}

void CLevelHolder::OnLevelLeft(const std::int32_t (&values)[2])
{
    if (!current)
        return;
    levelLeft = true;
    leaveValues = {values[0], values[1]};
}

void CLevelHolder::OnZoneCompleted(std::int32_t zone)
{
    if (current)
        current->OnZoneCompleted(zone);
}

bool CLevelHolder::HasZoneLogic() const { return current && current->HasZoneLogic(); }

void CLevelHolder::Update(float dt)
{
    if (current)
        current->Update(dt);
}

void CLevelHolder::UpdateLate(float dt)
{
    if (current)
        current->UpdateLate(dt);
}

CServerRandomDungeon* CLevelHolder::GetRandomDungeon() const
{
    CDungeonInstance* instance = current ? current->GetCurrent() : nullptr;
    return instance ? instance->GetDungeon() : nullptr;
}
