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

// Talks its dialogs to one player (or to every player) at a time: the
// pending dialogs in random order until each is confirmed, then the IDLE
// dialog. Clients are told which dialog and step to show; their answers come
// back as requests.
class CComponentDialog : public IComponent {
public:
    enum EState : std::int32_t { STATE_NONE = 0, STATE_TALKING = 1 };
    static constexpr std::uint16_t kCommandStart = 24;
    static constexpr std::int32_t kRequestDecline = 25;
    static constexpr std::int32_t kRequestConfirm = 26;
    static constexpr std::int32_t kRequestNextLine = 27;
    static constexpr std::uint16_t kCommandShakeCamera = 33;
    static constexpr std::uint16_t kCommandDisableMinimap = 34;
    static constexpr std::uint16_t kCommandSoundEffect = 35;
    static constexpr float kNextLineInterval = 0.5f;
    static constexpr const char* kNoGold = "No tienes dinero suficiente chavalote...";
    static constexpr const char* kFxArchetype = "PLAYER_DEAD_FX";

    CComponentDialog(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentDialog() override { CComponentDialog::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_DIALOG; }
    // Lowers the next-line cooldown.
    void Update(float dt) override;
    // Ends any conversation, forgetting its step.
    void OnActiveChanged(bool active, float delay) override;
    // The dialogs not tagged IDLE become pending, in definition order.
    bool Init() override;
    void Deinit() override;
    // Decline, confirm and next line, accepted only from the talking
    // player's client (any player in game with the all-players flag) and
    // for this entity's id; relayed to every client.
    void HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader) override;

    // Starts a conversation unless one runs.
    void StartSpeaking(const CHandle<CEntity>& user, bool allPlayers);
    // The player's answer to the step offered.
    void Answer(bool confirmed);
    // Stops talking; without keepStep the dialog is finished and forgotten.
    void EndConversation(bool keepStep);
    // The step to offer the user next (and the current dialog with it); null
    // when there is none.
    const SDialogStep* FindNextStep(const CHandle<CEntity>& user);
    // Every requirement in order; the first that fails decides.
    bool CheckRequirements(const std::vector<SDialogRequirement>& requirements) const;
    void ExecuteStepActions(const std::vector<SDialogAction>& actions);
    void ExecuteSpecialAction(const std::string& name, float value);

    EState GetState() const { return state; }
    bool IsTalking() const { return state == STATE_TALKING; }
    const SDialogStep* GetCurrentStep() const { return currentStep; }
    // Null while not talking.
    const std::vector<SDialogLine>* GetCurrentLines() const { return currentLines; }
    std::int32_t GetCurrentDialog() const { return currentDialog; }
    std::int32_t GetRememberedStep() const { return rememberedStep; }
    const CHandle<CEntity>& GetUser() const { return user; }
    bool IsForAllPlayers() const { return allPlayers; }
    float GetAnswerCooldown() const { return answerCooldown; }
    const std::vector<std::uint32_t>& GetPendingDialogs() const { return pending; }
    const std::vector<std::pair<std::int32_t, std::int32_t>>& GetDoneSteps() const { return done; }

private:
    const CComponentDialogDef* DialogDef() const;
    // The user, or every player in game with the all-players flag.
    std::vector<CEntity*> Listeners() const;
    void SendSpecialState(std::int32_t eventType) const;
    bool AcceptsAnswerFrom(std::uint8_t slot) const;
    bool IsDone(std::int32_t dialog, std::int32_t step) const;

    EState state = STATE_NONE;
    const SDialogStep* currentStep = nullptr;                // the definition's
    const std::vector<SDialogLine>* currentLines = nullptr; // the definition's
    CHandle<CEntity> user;
    bool allPlayers = false;
    float answerCooldown = 0.0f;
    std::int32_t currentDialog = -1;
    std::int32_t rememberedStep = -1;
    std::vector<std::pair<std::int32_t, std::int32_t>> done;
    std::vector<std::uint32_t> pending;
};
