#pragma once
// DIALOG: the speaker box of an entity that talks. The server decides what
// is said: command 24 starts a step's lines, 27 shows the next one, 25 and 26
// close the box. The player's answers (the box's OK, CANCEL and NEXT) go back
// as the same commands, once per press, from the box that was pressed only.

#include "game/components/ClientComponent.h"
#include "core/input/InputEvent.h"
#include "gui/GUIEvent.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CComponentDialogDef;
struct SDialogLine;
struct SDialogStep;
namespace GUI {
class CControl;
class CGUIControlWrapper;
} // namespace GUI

class CComponentDialogClient : public IClientComponent, public IInputReceiver, public GUI::IGUIEventListener {
public:
    enum EState : std::int32_t { STATE_IDLE = 0, STATE_SPEAKING = 1 };
    static constexpr std::int32_t kCommandStart = 24;
    static constexpr std::int32_t kCommandCancel = 25;
    static constexpr std::int32_t kCommandConfirm = 26;
    static constexpr std::int32_t kCommandNextLine = 27;
    static constexpr std::int32_t kCommandPlayFx = 35;
    static constexpr float kShakeDuration = 0.6f;
    static constexpr float kShakeAmplitude = 1.0f;
    static constexpr float kReferenceHeight = 1080.0f;
    static constexpr const char* kDefaultSpeaker = "DEFAULT";
    static constexpr const char* kPlayerSpeaker = "PLAYER";
    static constexpr const char* kFxSound = "FX";
    // Speaker name and portrait.
    static const std::pair<const char*, const char*> kSpeakerIcons[8];

    CComponentDialogClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentDialogClient() override { CComponentDialogClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_DIALOG; }

    // Fails only when a GUI manager exists and the speaker box does not load.
    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    // 24 to 27 carry this entity's id; a payload for another entity, a step
    // the definition lacks or a short payload changes nothing.
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override;

    // The reply for a press of this box, when the game's logic event for it comes.
    bool OnInputEvent(const SInputEvent& event) override;
    // Notes a press of one of this box's buttons; it posts nothing itself.
    void OnGUIEvent(const GUI::SGUIEvent& event) override;

    bool IsSpeaking() const { return state == STATE_SPEAKING; }
    const SDialogStep* GetCurrentStep() const { return currentStep; }
    std::int32_t GetLineIndex() const { return lineIndex; }
    float GetLineTimer() const { return lineTimer; }
    // -1 when none is stored under the name.
    std::int32_t GetSpeakerIcon(const std::string& name) const;
    GUI::CGUIControlWrapper* GetSpeakerBox() const { return speakerBox; }

protected:
    // What the component reaches outside itself; a test gives its own.
    virtual GUI::CGUIControlWrapper* LoadSpeakerBox(bool& failed);
    virtual bool HasSpeakerBox() const { return speakerBox != nullptr; }
    virtual void ShowInBox(std::int32_t portrait, const std::u16string& text, std::int32_t buttons);
    virtual void HideBox();
    virtual std::u16string Localise(const std::string& key) const;
    virtual std::int32_t LoadTexture(const std::string& path);
    virtual void ReleaseTexture(std::int32_t handle);
    // The worn mask's picture; empty without a valid mask.
    virtual std::string WornMaskTexture() const;
    virtual void ShakeCamera(float duration, float amplitude);
    virtual void PlaySound(const char* name);
    virtual bool SendCommand(std::uint16_t commandId, const void* payload, std::uint32_t size);
    // The control is part of this component's own speaker box.
    virtual bool OwnsControl(const GUI::CControl* control) const;

private:
    const CComponentDialogDef* Def() const;
    std::uint16_t OwnId() const;
    void StartStep(const SDialogStep& step, bool start);
    void EndSpeech();
    void ShowNextLine();
    std::int32_t PortraitFor(const SDialogLine& line);
    void Register(bool on);

    EState state = STATE_IDLE;
    bool listenerRegistered = false;
    bool receiverRegistered = false;
    GUI::CGUIControlWrapper* speakerBox = nullptr; // owned
    float lineTimer = 0.0f;
    const SDialogStep* currentStep = nullptr;
    const std::vector<SDialogLine>* currentLines = nullptr;
    std::int32_t lineIndex = 0;
    std::map<std::string, std::int32_t> speakerIcons;
    // The DIALOG_* action of a press of this box not yet answered; 0 none.
    std::int32_t pressedAction = 0;
};
