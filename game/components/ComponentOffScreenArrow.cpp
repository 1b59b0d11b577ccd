/*
 * Decides on the server side whether an entity's off-screen arrow is shown and sends that as one
 * snapshot flag. The definition reads the textures, colours and the quest condition, and holds the
 * texture handles between AcquireResources and ReleaseResources. Update works out the shown state
 * again on each call, and WriteSnapshot sends the latest result, so a quest change reaches the
 * flag only after the next Update.
 */
#include "game/components/ComponentOffScreenArrow.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/components/SnapshotLayout.h"
#include "game/rules/Quest.h"
#include "game/rules/QuestManagerServer.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/MetaManager.h"
#include "game/world/World.h"

namespace {

// Reads four keys made from the prefix, such as ARROW_COLOR_R; each absent one gives 1, so a
// colour with no keys is opaque white.
CColor ReadColor(const DefinitionBlock::CDefNodeRef& params, const std::string& prefix)
{
    return CColor(params.GetFloat(prefix + "_R", 1.0f), params.GetFloat(prefix + "_G", 1.0f),
                  params.GetFloat(prefix + "_B", 1.0f), params.GetFloat(prefix + "_A", 1.0f));
}

} // namespace

bool CComponentOffScreenArrowDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    const char* arrow = params.GetString("ARROW_TEXTURE", "Textures/GUI/OffScreenArrow.tex");
    const char* icon = params.GetString("ICON_TEXTURE", "");
    // A std::string must not be built from a null pointer, so null becomes an empty name.
    arrowTexture = arrow ? arrow : "";
    iconTexture = icon ? icon : "";
    arrowColor = ReadColor(params, "ARROW_COLOR");
    iconColor = ReadColor(params, "ICON_COLOR");
    onlyIfQuestComplete = params.GetBool("ONLY_IF_QUEST_COMPLETE", false);
    useTeamColor = params.GetBool("USE_TEAM_COLOR", false);
    SetLoaded(ok);
    return ok;
}
bool CComponentOffScreenArrowDef::AcquireResources()
{
    const CArchetypeManager* manager = GetArchetypeManager();
    // A side that draws nothing (a server, a client without a renderer)
    // holds no picture and shows no arrow; a picture that a texture manager
    // cannot give still fails.
    IMetaManager* meta = manager ? manager->GetMetaManager() : nullptr;
    // Only a meta manager that lacks a texture manager takes this way out; with no meta manager at
    // all the requests below are still made.
    if (meta && !meta->GetTextureManager())
        return true;
    // The icon is requested only once the arrow texture has been acquired, and either failure
    // makes the result false.
    return DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::TEXTURE, arrowTexture, arrowTextureHandle) &&
           DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::TEXTURE, iconTexture, iconTextureHandle);
}

void CComponentOffScreenArrowDef::ReleaseResources()
{
    const CArchetypeManager* manager = GetArchetypeManager();
    DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::TEXTURE, iconTextureHandle);
    DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::TEXTURE, arrowTextureHandle);
}

bool CComponentOffScreenArrow::Init()
{
    const bool ok = IComponent::Init();
    // Sets the state used before the first Update: an arrow tied to a quest starts hidden, since
    // no quest has been looked at yet.
    if (const auto* def = dynamic_cast<const CComponentOffScreenArrowDef*>(GetDef()))
        shown = !def->GetOnlyIfQuestComplete();
    SetInitialised(ok);
    return ok;
}

void CComponentOffScreenArrow::Update(float dt)
{
    IComponent::Update(dt);
    // Shown is the default, so an arrow without the quest condition returns below with it set.
    shown = true;
    const auto* def = dynamic_cast<const CComponentOffScreenArrowDef*>(GetDef());
    if (def == nullptr || !def->GetOnlyIfQuestComplete())
        return;
    const CEntity* entity = GetEntity();
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    const CWorld* world = manager ? manager->GetWorld() : nullptr;
    const CQuestManagerServer* quests = world ? world->GetQuestManager() : nullptr;
    const IQuest* quest = quests ? quests->GetCurrentQuest() : nullptr;
    // A missing link anywhere in the chain leaves quest null, which shows the arrow just as a
    // quest that is not running does; only a running quest hides it.
    shown = quest == nullptr || !quest->IsRunning();
}

void CComponentOffScreenArrow::WriteSnapshot(SNetEntityState& state)
{
    IComponent::WriteSnapshot(state);
    // The bit is ORed in to keep the other flags in the word. Nothing here clears it, so a hidden
    // arrow relies on the word arriving without it.
    if (shown)
        state.*SnapshotLayout::kFlags |= SnapshotLayout::kWord0OffScreenArrow;
}
