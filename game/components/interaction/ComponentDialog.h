#pragma once
// DIALOG: the conversations an entity holds. Each dialog is a list of steps;
// a step has the lines said when it starts and while it idles, the
// requirements to run and to end it, and the actions it runs. Dialogs and
// steps are numbered in file order. The altar's dialog layout is loaded with
// the definition through the side's GUI manager (a null one on the server).

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SDialogLine {
    std::string text; // text key
    std::string character;
    bool cameraShake = false;
    std::string vox;
};

struct SDialogAction {
    std::int32_t type = 0; // EDialogActionType
    std::string param;
    float nparam = 0.0f;
    float time = 0.0f;
    bool percent = false;
    CVector3 offset;
    std::uint32_t reqNumPlayers = 0;
    bool spawnFx = false;
    bool setPlayerOwner = false;
};

struct SDialogRequirement {
    std::int32_t type = 0; // EDialogRequirementType
    std::string param;
    std::uint32_t nparam = 0;
};

struct SDialogStep {
    std::uint32_t number = 0;
    bool requireConfirmation = false;
    std::vector<SDialogLine> startLines;
    std::vector<SDialogLine> idleLines;
    std::vector<SDialogRequirement> executeRequirements;
    std::vector<SDialogRequirement> endRequirements;
    std::vector<SDialogAction> actions;
};

struct SDialog {
    std::uint32_t number = 0;
    std::string tag;
    std::uint32_t level = 0;
    std::vector<SDialogStep> steps;
    bool idleAfterDialog = false;
};

class CComponentDialogDef : public IComponentDef {
public:
    static constexpr const char* kLayout = "GUI/AltarDialog.gui";

    explicit CComponentDialogDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentDialogDef() override { CComponentDialogDef::Clear(); }

    // The dialogs, then the layout: without its handle the load fails.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    // Gives the layout back as well.
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_DIALOG; }
    bool HasClientPart() const override { return true; }
    // The archetype of every OBJECT action, dialog by dialog and step by
    // step; the first that fails ends it.
    bool AcquireResources() override;
    void ReleaseResources() override;

    const std::vector<SDialog>& GetDialogs() const { return dialogs; }
    // The step of that number in the dialog of that number, or null.
    const SDialogStep* FindStep(std::uint32_t dialog, std::uint32_t step) const;
    std::int32_t GetLayoutHandle() const { return layoutHandle; }

private:
    std::vector<SDialog> dialogs;
    std::int32_t layoutHandle = -1;
    // The names AcquireResources asked for, the failing one included (its
    // count rose all the same), for the release.
    std::vector<std::string> acquired;
};

// Talks its dialogs to one speaker at a time; between dialogs it may say
// one of its idle ones.
class CComponentDialog : public IComponent {
public:
    CComponentDialog(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentDialog() override { CComponentDialog::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_DIALOG; }
    // Gathers the definition's dialogs tagged IDLE.
    bool Init() override;
    void Deinit() override;

    // While a dialog runs.
    bool IsBusy() const { return currentDialog != -1; }
    std::int32_t GetCurrentDialog() const { return currentDialog; }
    std::int32_t GetCurrentStep() const { return currentStep; }
    const std::vector<const SDialog*>& GetIdleDialogs() const { return idleDialogs; }

private:
    std::int32_t currentDialog = -1;
    std::int32_t currentStep = -1;
    CHandle<CEntity> speaker;
    // (dialog, step) pairs already given.
    std::vector<std::pair<std::int32_t, std::int32_t>> givenSteps;
    std::vector<const SDialog*> idleDialogs; // the definition's
};
