/*
 * Builds a dungeon level stage by stage and moves the party between the stages. Create draws one
 * seed per level and builds stage 0; Enter, NextStage and ReturnToPrevious each choose a stage and
 * a template name, then hand over to SwitchTo, which generates first and swaps afterwards. The
 * record of built stages, the current index and the stack of stages come from change only once a
 * switch has succeeded. The map class owns the instances and forwards the level holder's calls to
 * the current one.
 */
#include "game/dungeon/DungeonInstance.h"

#include "game/dungeon/DungeonDebugDump.h"

#include <algorithm>

namespace {

// GetStageTemplate returns a reference, so its empty answer needs an object that outlives the
// call.
const std::string kNoTemplate;

} // namespace

// The draws land on bits 17-31, 2-16 and 0-14, so together they cover all 32 bits; b and c overlap
// on bits 2-14.
std::uint32_t DrawSeed(CRandom& random)
{
    // Three statements fix the order of the draws, which C++ leaves open for operands of a single
    // expression.
    const std::uint32_t a = random.Next();
    const std::uint32_t b = random.Next();
    const std::uint32_t c = random.Next();
    return (a << 17) ^ (b << 2) ^ c;
}

// The context is copied, so later changes to the caller's struct do not arrive here. The objects
// it points to are shared and must outlive the instance, whose destructor still clears the
// dungeon.
CDungeonInstance::CDungeonInstance(const SDungeonInstanceContext& instanceContext, std::uint32_t level)
    : context(instanceContext), levelIndex(level)
{
}

CDungeonInstance::~CDungeonInstance()
{
    // Path finder, entities, bodies, while the world they live in is still there.
    if (dungeon)
        dungeon->Clear();
}

// The reference points into the stage table, so its text changes when Create or Leave empties the
// table.
const std::string& CDungeonInstance::GetStageTemplate(std::int32_t stage) const
{
    if (stage < 0 || stage >= kStageCount || !stages[static_cast<std::size_t>(stage)].visited)
        return kNoTemplate;
    return stages[static_cast<std::size_t>(stage)].templateName;
}

// Builds the record and the layout without touching the current dungeon, so a caller can drop a
// null result and carry on as before. The result still has to be activated.
std::unique_ptr<CServerRandomDungeon> CDungeonInstance::Generate(const std::string& name, std::int32_t stage,
                                                                 SLevelRecord& record) const
{
    auto made = std::make_unique<CServerRandomDungeon>(context.physics, context.entities, context.archetypes,
                                                       context.services);
    if (!made->PrepareRecord(name, context.request.generation, seed, levelIndex, stage, context.levelType, record) ||
        !made->Generate(record, seed, levelIndex, stage, 0))
        return nullptr;
    return made;
}

// The result of the write is ignored: a failed dump does not stop the level.
void CDungeonInstance::DumpLayout() const
{
    if (context.levelDebug && dungeon)
        WriteDungeonLayoutDump(dungeon->GetLayout(), levelIndex, context.saveFolder);
}

bool CDungeonInstance::Create(const std::string& templateName)
{
    if (!IsDungeonTemplateName(templateName))
        return false;
    CRandom* random = context.services.world ? &context.services.world->GetRandom() : nullptr;
    // Kept because a failed Generate leaves the old level running, and its other stages are still
    // rebuilt from the old seed.
    const std::uint32_t oldSeed = seed;
    seed = random ? DrawSeed(*random) : 0;
    SLevelRecord record;
    std::unique_ptr<CServerRandomDungeon> made = Generate(templateName, 0, record);
    if (!made) {
        seed = oldSeed;
        return false;
    }
    // A new level: nothing of the old one stays.
    if (dungeon)
        dungeon->Clear();
    // From here the old level is gone, so a failed Activate below leaves the instance with no
    // dungeon and no current stage.
    dungeon.reset();
    if (context.services.stages)
        context.services.stages->DestroyAllEntities();
    stages = {};
    previous.clear();
    current = -1;
    if (!made->Activate())
        return false;
    dungeon = std::move(made);
    levelTemplate = templateName;
    dungeon->Place(context.request);
    stages[0] = {templateName, true};
    current = 0;
    DumpLayout();
    if (context.services.world) {
        context.services.world->BeginLevelLoad(dungeon->GetLevelRecord());
        // The party enters a new level at its first entry, not where the
        // avatars stood before (the origin after a start or the run map).
        CVector3 position;
        bool found = false;
        dungeon->GetStageDestination(position, context.services.world->GetRandom(), 0, found);
        if (found)
            context.services.world->PlacePlayersAtStageEntry(position);
    }
    return true;
}

std::string CDungeonInstance::PickByPerMille(std::uint32_t r) const
{
    SDungeonStageTemplates level(context.archetypes);
    if (!level.Load(levelTemplate))
        return {};
    // r becomes a threshold of 0-1000 against the running sum. With probabilities 300 and 700, r =
    // 29 gives 290 and the first stage, r = 30 gives 300 and the second.
    const std::uint32_t threshold = std::min(r, 100u) * 10u;
    std::uint32_t sum = 0;
    for (const CDungeonTemplate::SStage& stage : level.dungeon.GetStages()) {
        sum += stage.probability;
        // The second test serves r = 100: its threshold of 1000 is not below a sum of exactly
        // 1000, so without it the highest roll would pick nothing.
        if (threshold < sum || (threshold >= 1000u && sum >= 1000u && stage.probability > 0))
            return stage.templateName;
    }
    // A sum that stays at or below the threshold picks nothing, and Enter goes on to the level
    // table.
    return {};
}

bool CDungeonInstance::SwitchTo(std::int32_t stage, const std::string& name, std::int32_t entry)
{
    // Generated before anything is parked or released, so a bad template leaves the current stage
    // untouched.
    SLevelRecord record;
    std::unique_ptr<CServerRandomDungeon> next = Generate(name, stage, record);
    if (!next)
        return false;
    IDungeonEntityStages* entityStages = context.services.stages;
    if (entityStages)
        entityStages->StoreLevelEntities(current);
    dungeon->Release();
    if (!next->Activate()) {
        // The stage as it was: its geometry rebuilt from the same inputs, its entities back.
        dungeon->Activate();
        if (entityStages)
            entityStages->RestoreLevelEntities(current);
        return false;
    }
    dungeon = std::move(next);
    SStage& target = stages[static_cast<std::size_t>(stage)];
    // A stage seen before gets its parked entities back; a new one, or one with nothing parked, is
    // populated by Place.
    if (target.visited && entityStages && entityStages->RestoreLevelEntities(stage)) {
        // This branch skips Place, so the zone count is set here from the rebuilt layout: seven
        // rooms give 7, a single area gives 1.
        entityStages->SetZoneCount(dungeon->UsesRooms() ? static_cast<std::int32_t>(dungeon->GetLayout().rooms.size())
                                                        : 1);
    } else {
        dungeon->Place(context.request);
    }
    // ReturnToPrevious passes a name that refers to this very entry. The braces copy it into a
    // temporary before the entry is overwritten.
    target = {name, true};
    current = stage;
    DumpLayout();
    if (context.services.world) {
        context.services.world->BeginLevelLoad(dungeon->GetLevelRecord());
        CVector3 position;
        bool found = false;
        dungeon->GetStageDestination(position, context.services.world->GetRandom(), entry, found);
        if (found)
            context.services.world->PlacePlayersAtStageEntry(position);
    }
    return true;
}

bool CDungeonInstance::Enter(std::int32_t firstValue, std::int32_t stage, const std::string& templateName,
                             std::uint32_t r)
{
    if (!dungeon || stage < 0 || stage >= kStageCount)
        return false;
    // Entering the current stage moves the players and nothing else: no rebuild and no step added
    // to the way back.
    if (stage == current) {
        bool found = false;
        CVector3 position;
        if (context.services.world) {
            dungeon->GetStageDestination(position, context.services.world->GetRandom(), firstValue, found);
            if (found)
                context.services.world->PlacePlayersAtStageEntry(position);
        }
        return true;
    }
    std::string name;
    const SStage& target = stages[static_cast<std::size_t>(stage)];
    // A visited stage keeps its own template whatever the caller names, because its parked
    // entities belong to that layout.
    if (target.visited)
        name = target.templateName;
    else if (!templateName.empty())
        name = templateName;
    else
        name = PickByPerMille(r);
    if (name.empty() && context.templates)
        name = context.templates->PickTemplate(context.act, static_cast<std::int32_t>(levelIndex),
                                               static_cast<std::int32_t>(context.levelType),
                                               ILevelTemplatePicker::kThemeAny, 0);
    if (name.empty())
        return false;
    // SwitchTo overwrites current, so the stage left is saved first and pushed only after success.
    const std::int32_t from = current;
    if (!SwitchTo(stage, name, firstValue))
        return false;
    previous.push_back(from);
    return true;
}

bool CDungeonInstance::ReturnToPrevious()
{
    if (!dungeon || previous.empty())
        return false;
    const std::int32_t target = previous.back();
    if (!SwitchTo(target, stages[static_cast<std::size_t>(target)].templateName, 0))
        return false;
    // Popped after the switch, so a failed return can be tried again. The stage just left is not
    // pushed.
    previous.pop_back();
    return true;
}

bool CDungeonInstance::NextStage()
{
    if (!dungeon)
        return false;
    const std::int32_t target = current + 1;
    const std::int32_t stageCount = static_cast<std::int32_t>(dungeon->GetGenerationParams().stageCount);
    // Both limits apply: with a stage count of 3, stage 2 has no next stage.
    if (target >= kStageCount || target >= stageCount)
        return false;
    // A stage already built has its name in the table and keeps it; otherwise the choice is made
    // from the seed and the stage number.
    std::string name = stages[static_cast<std::size_t>(target)].templateName;
    if (name.empty()) {
        SDungeonStageTemplates level(context.archetypes);
        if (!level.Load(levelTemplate))
            return false;
        name = ChooseStageTemplate(level.dungeon, levelTemplate, nullptr, seed, static_cast<std::uint32_t>(target));
    }
    const std::int32_t from = current;
    if (!SwitchTo(target, name, 0))
        return false;
    previous.push_back(from);
    return true;
}

void CDungeonInstance::Leave()
{
    // Path finder, entities, bodies. The current stage is parked first so
    // that restored entities, which the dungeon holds no handles to, go too.
    if (dungeon)
        dungeon->StopPathFinding();
    if (context.services.stages && current >= 0) {
        context.services.stages->StoreLevelEntities(current);
        for (std::int32_t stage = 0; stage < kStageCount; ++stage) {
            if (stages[static_cast<std::size_t>(stage)].visited)
                context.services.stages->DiscardLevelEntities(stage);
        }
    }
    if (dungeon)
        dungeon->Clear();
    dungeon.reset();
    stages = {};
    previous.clear();
    // The instance stays usable: a second Leave finds nothing to do, and Create can build a new
    // level in it.
    current = -1;
}

CDungeonInstanceMap::CDungeonInstanceMap(const SDungeonInstanceContext& instanceContext, std::uint32_t level)
    : context(instanceContext), levelIndex(level)
{
}

CDungeonInstanceMap::~CDungeonInstanceMap() = default;

bool CDungeonInstanceMap::Select(std::uint32_t id)
{
    // The instances leave first, so their parked stages are discarded before the objects go; the
    // raw pointer is cleared before its target is destroyed.
    ResetAll();
    currentInstance = nullptr;
    instances.clear();
    group = id;
    return true;
}

void CDungeonInstanceMap::ResetAll()
{
    for (const std::unique_ptr<CDungeonInstance>& instance : instances)
        instance->Reset();
}

bool CDungeonInstanceMap::Create(const std::string& templateName)
{
    if (instances.empty())
        instances.push_back(std::make_unique<CDungeonInstance>(context, levelIndex));
    currentInstance = instances.front().get();
    // The instance stays current even when this fails, with or without a dungeon.
    return currentInstance->Create(templateName);
}

void CDungeonInstanceMap::OnRoomEntered(std::int32_t)
{
    // The world raises ACTIVATE_ROOM itself; the dungeon keeps no state of it.
}

bool CDungeonInstanceMap::MayActivateRoom(std::int32_t room) const
{
    // An instance can be current without a dungeon, after Leave or a failed Create, so both are
    // tested.
    return currentInstance && currentInstance->GetDungeon() && currentInstance->GetDungeon()->MayActivateRoom(room);
}

bool CDungeonInstanceMap::HasZoneLogic() const
{
    return currentInstance && currentInstance->GetDungeon() && currentInstance->GetDungeon()->HasZoneLogic();
}

void CDungeonInstanceMap::Update(float)
{
    // The step time is not passed on: the dungeon advances per call, not by seconds.
    if (currentInstance && currentInstance->GetDungeon())
        currentInstance->GetDungeon()->Update();
}

void CDungeonInstanceMap::UpdateLate(float) {}

void CDungeonInstanceMap::Leave()
{
    if (currentInstance)
        currentInstance->Leave();
}

bool CDungeonInstanceMap::ReturnToPrevious()
{
    // No dungeon test is needed here, since the instance makes its own.
    return currentInstance && currentInstance->ReturnToPrevious();
}

bool CDungeonInstanceMap::NextStage()
{
    return currentInstance && currentInstance->NextStage();
}

bool CDungeonInstanceMap::Enter(std::int32_t firstValue, std::int32_t stage, const std::string& templateName,
                                std::uint32_t r)
{
    return currentInstance && currentInstance->Enter(firstValue, stage, templateName, r);
}

void CDungeonInstanceMap::OnZoneCompleted(std::int32_t zone)
{
    if (currentInstance && currentInstance->GetDungeon())
        currentInstance->GetDungeon()->OnZoneCompleted(zone);
}
