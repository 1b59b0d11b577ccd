/*
 * Turns a skill's definition block into a loaded record and runs that skill step by step for a
 * performer. Load must come before AcquireResources, which works from the texture names and
 * actions that Load read. CSkill owns the handler of its live actions but only points at the
 * definition, which must outlive it. PerformStep rebuilds the actions, runs those of the current
 * step and sets the cooldown after the last one; Update counts that down and keeps the actions
 * running.
 */
#include "game/rules/Skill.h"

#include "game/actions/ActionHandler.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/world/Handle.h"

#include <algorithm>
#include <cstdio>
#include <new>

CSkillDef::~CSkillDef()
{
    ReleaseResources();
    ClearActions();
}

bool CSkillDef::Load(const DefinitionBlock::CDefNodeRef& block, std::uint8_t skillId)
{
    cooldown = block.GetFloat("COOLDOWN", 0.0f);
    timeOut = block.GetFloat("TIME_OUT", -1.0f);
    id = skillId;
    idString = block.GetString("ID", "");
    name = block.GetString("NAME", "");
    anim = block.GetString("ANIM", "");
    desc = block.GetString("DESC", "");
    texture = block.GetString("TEXTURE", "");
    price = block.GetUInt("PRICE", kDefaultPrice);
    juvo = block.GetFloat("JUVO", 0.0f);
    // Steps cycle modulo their count: none would divide by zero.
    steps = std::max<std::uint32_t>(block.GetUInt("STEPS", 1), 1);
    const DefinitionBlock::CDefNodeRef textures = block.GetChild("STEPS_TEXTURES");
    for (std::uint32_t i = 0; i < textures.GetChildCount(); ++i)
        stepTextures.emplace_back(textures.GetChildAt(i).GetString("TEXTURE", ""));
    const DefinitionBlock::CDefNodeRef actions = block.GetChild("ACTIONS");
    hasActions = !actions.IsEmpty();
    if (hasActions)
        LoadActions(actions, archetypeManager);
    return true;
}

bool CSkillDef::AcquireResources()
{
    // Releasing first lets a repeated call start from nothing instead of piling up handles.
    ReleaseResources();
    // Set before the attempt, so that an action list that fails half way is still released.
    actionsAcquired = true;
    if (!IActionDefHandler::AcquireResources())
        return false;
    if (!DefBlocks::AcquireDefResource(archetypeManager, DefBlocks::EResource::TEXTURE, texture, textureHandle))
        return false;
    for (const std::string& stepTexture : stepTextures) {
        std::int32_t handle = -1;
        const bool ok = DefBlocks::AcquireDefResource(archetypeManager, DefBlocks::EResource::TEXTURE, stepTexture, handle);
        if (!ok)
            return false;
        stepTextureHandles.push_back(handle);
    }
    return true;
}

void CSkillDef::ReleaseResources()
{
    for (std::int32_t& handle : stepTextureHandles)
        DefBlocks::ReleaseDefResource(archetypeManager, DefBlocks::EResource::TEXTURE, handle);
    stepTextureHandles.clear();
    DefBlocks::ReleaseDefResource(archetypeManager, DefBlocks::EResource::TEXTURE, textureHandle);
    if (actionsAcquired)
        IActionDefHandler::ReleaseResources();
    actionsAcquired = false;
}

std::int32_t CSkillDef::GetStepTexture(std::uint32_t step) const
{
    return step < stepTextureHandles.size() ? stepTextureHandles[step] : textureHandle;
}

CSkill::CSkill() = default;

CSkill::~CSkill()
{
    if (handler)
        handler->ClearActions();
}

bool CSkill::Init(const CSkillDef* definition)
{
    // A refused definition changes nothing; a skill never set up has no handler, and PerformStep
    // then does nothing.
    if (definition == nullptr || !definition->HasActions())
        return false;
    handler.reset(new (std::nothrow) IActionHandler());
    if (!handler)
        return false;
    def = definition;
    handler->SetDefHandler(def);
    cooldown = 0.0f;
    step = 0;
    return true;
}

void CSkill::Update(const CHandle<CEntity>& entity, float dt)
{
    cooldown = std::max(cooldown - dt, 0.0f);
    if (handler)
        handler->UpdateActions(entity, dt);
}

void CSkill::PerformStep(const CHandle<CEntity>& performer, float cooldownReduction)
{
    // The cooldown is not tested here; a caller that must respect it asks IsCoolingDown first.
    if (def == nullptr || !handler)
        return;
    // Fresh actions for every cast, so that a step starts from its definition.
    handler->ClearActions();
    std::vector<IActionDef*> defs;
    def->CopyActionDefs(defs);
    handler->CreateActions(defs, 0);
    char tag[24];
    std::snprintf(tag, sizeof(tag), "STEP%u", static_cast<unsigned>(step));
    handler->PerformActions(performer, performer, nullptr, nullptr, tag);
    // With 3 steps the count runs 0, 1, 2, 0; with one step every cast wraps and starts the
    // cooldown.
    step = (step + 1) % def->GetSteps();
    // A cooldown of 10 with a reduction of 0.25 gives 7.5; a reduction above 1 gives 0, not a
    // negative time.
    if (step == 0)
        cooldown = std::max(def->GetCooldown() * (1.0f - cooldownReduction), 0.0f);
}
