#include "game/components/interaction/ComponentDialog.h"

#include "core/files/Resource.h"
#include "game/rules/RuleNames.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/MetaManager.h"

namespace {

using DefinitionBlock::CDefNodeRef;

std::string Text(const char* text)
{
    return text ? text : "";
}

std::vector<SDialogLine> LoadLines(const CDefNodeRef& block)
{
    std::vector<SDialogLine> lines;
    for (std::uint32_t i = 0; i < block.GetChildCount(); ++i) {
        const CDefNodeRef node = block.GetChildAt(i);
        SDialogLine line;
        line.character = Text(node.GetString("CHARACTER", ""));
        line.text = Text(node.GetString("TEXT", ""));
        line.cameraShake = node.GetBool("CAMERA_SHAKE", false);
        line.vox = Text(node.GetString("VOX", ""));
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<SDialogAction> LoadActions(const CDefNodeRef& block)
{
    std::vector<SDialogAction> actions;
    for (std::uint32_t i = 0; i < block.GetChildCount(); ++i) {
        const CDefNodeRef node = block.GetChildAt(i);
        SDialogAction action;
        action.type = DialogActionTypeFromName(node.GetString("TYPE", "NONE"));
        action.param = Text(node.GetString("PARAM", ""));
        action.time = node.GetFloat("TIME", 0.0f);
        action.nparam = node.GetFloat("NPARAM", 0.0f);
        action.percent = node.GetBool("PERCENT", false);
        action.reqNumPlayers = node.GetUInt("REQ_NUM_PLAYERS", 0);
        action.setPlayerOwner = node.GetBool("SET_PLAYER_OWNER", false);
        action.offset.x = node.GetFloat("OFFSET_X", 0.0f);
        action.offset.y = node.GetFloat("OFFSET_Y", 0.0f);
        action.offset.z = node.GetFloat("OFFSET_Z", 0.0f);
        action.spawnFx = node.GetBool("SPAWNFX", false);
        actions.push_back(std::move(action));
    }
    return actions;
}

std::vector<SDialogRequirement> LoadRequirements(const CDefNodeRef& block)
{
    std::vector<SDialogRequirement> requirements;
    for (std::uint32_t i = 0; i < block.GetChildCount(); ++i) {
        const CDefNodeRef node = block.GetChildAt(i);
        SDialogRequirement requirement;
        requirement.type = DialogRequirementTypeFromName(node.GetString("TYPE", "NONE"));
        requirement.param = Text(node.GetString("PARAM", ""));
        requirement.nparam = node.GetUInt("NPARAM", 0);
        requirements.push_back(std::move(requirement));
    }
    return requirements;
}

SDialogStep LoadStep(const CDefNodeRef& node, std::uint32_t number)
{
    SDialogStep step;
    step.number = number;
    step.requireConfirmation = node.GetBool("REQUIRE_CONFIRMATION", false);
    step.startLines = LoadLines(node.GetChild("START_CONVERSATION"));
    step.idleLines = LoadLines(node.GetChild("IDLE_CONVERSATION"));
    step.actions = LoadActions(node.GetChild("ACTIONS"));
    step.endRequirements = LoadRequirements(node.GetChild("END_REQUIREMENT"));
    step.executeRequirements = LoadRequirements(node.GetChild("EXECUTE_REQUIREMENT"));
    return step;
}

IResourceManager* GuiManager(const CArchetypeManager* manager)
{
    IMetaManager* meta = manager ? manager->GetMetaManager() : nullptr;
    return meta ? meta->GetGUIManager() : nullptr;
}

} // namespace

bool CComponentDialogDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    const CDefNodeRef block = params.GetChild("DIALOG");
    for (std::uint32_t i = 0; i < block.GetChildCount(); ++i) {
        const CDefNodeRef node = block.GetChildAt(i);
        SDialog dialog;
        dialog.number = i;
        dialog.tag = Text(node.GetString("TAG", ""));
        dialog.level = node.GetUInt("LEVEL", 0);
        dialog.idleAfterDialog = node.GetBool("IDLE_AFTER_DIALOG", false);
        const CDefNodeRef steps = node.GetChild("STEP");
        for (std::uint32_t s = 0; s < steps.GetChildCount(); ++s)
            dialog.steps.push_back(LoadStep(steps.GetChildAt(s), s));
        dialogs.push_back(std::move(dialog));
    }
    if (ok) {
        // Through the side's own manager: on the server this runs on the
        // server thread, where the GUI belongs to another thread.
        IResourceManager* gui = GuiManager(GetArchetypeManager());
        layoutHandle = gui ? gui->Acquire(kLayout) : -1;
        ok = layoutHandle != -1;
    }
    SetLoaded(ok);
    return ok;
}

void CComponentDialogDef::Clear()
{
    if (layoutHandle != -1) {
        if (IResourceManager* gui = GuiManager(GetArchetypeManager()))
            gui->Release(layoutHandle);
        layoutHandle = -1;
    }
    dialogs.clear();
    IComponentDef::Clear();
}

const SDialogStep* CComponentDialogDef::FindStep(std::uint32_t dialog, std::uint32_t step) const
{
    for (const SDialog& entry : dialogs) {
        if (entry.number != dialog)
            continue;
        for (const SDialogStep& candidate : entry.steps) {
            if (candidate.number == step)
                return &candidate;
        }
        return nullptr;
    }
    return nullptr;
}

bool CComponentDialogDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    acquired.clear();
    for (const SDialog& dialog : dialogs) {
        for (const SDialogStep& step : dialog.steps) {
            for (const SDialogAction& action : step.actions) {
                if (action.type != DIALOG_ACTION_OBJECT)
                    continue;
                if (!manager)
                    return false;
                acquired.push_back(action.param);
                if (!manager->AcquireArchetypeByName(action.param))
                    return false;
            }
        }
    }
    return true;
}

void CComponentDialogDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    for (auto it = acquired.rbegin(); manager && it != acquired.rend(); ++it)
        manager->ReleaseArchetypeByName(*it);
    acquired.clear();
}

bool CComponentDialog::Init()
{
    const bool ok = IComponent::Init();
    if (const auto* def = dynamic_cast<const CComponentDialogDef*>(GetDef())) {
        for (const SDialog& dialog : def->GetDialogs()) {
            if (dialog.tag == "IDLE")
                idleDialogs.push_back(&dialog);
        }
    }
    SetInitialised(ok);
    return ok;
}

void CComponentDialog::Deinit()
{
    givenSteps.clear();
    idleDialogs.clear();
    IComponent::Deinit();
}
