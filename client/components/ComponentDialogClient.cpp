/*
 * Plays a server-driven conversation line by line in a speaker box and sends the player's answers
 * back. ProcessOnlineCommand picks a step from the definition, and ShowNextLine then puts one line
 * per call into the box with its portrait, sound, camera shake and buttons. An answer takes two
 * events: OnGUIEvent notes which button was pressed, and OnInputEvent sends the reply when the
 * matching logic event arrives. Sending a reply does not move the conversation, which waits for
 * the server's next command. Init loads the box and icons and registers both listeners; Deinit
 * undoes this.
 */
#include "client/components/ComponentDialogClient.h"

#include "client/components/ClientEffects.h"
#include "client/components/ComponentAudio.h"
#include "core/BitStream.h"
#include "core/TextTable.h"
#include "core/input/InputManager.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/TextureManager.h"
#include "game/components/interaction/ComponentDialog.h"
#include "game/presentation/GameCamera.h"
#include "game/presentation/LogicEvent.h"
#include "game/rules/GameInfo.h"
#include "game/session/PlayerProfile.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/TypedWrappers.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/Dialog.h"
#include "net/Client.h"

// The names are the keys under which Init stores the loaded handles, and a line's character is
// looked up by the same name. DEFAULT is the fallback for a name without a picture.
const std::pair<const char*, const char*> CComponentDialogClient::kSpeakerIcons[8] = {
    {"DEFAULT", "Textures/GUI/Dialogs/Warn_Icon.tex"},
    {"VENDOR", "Textures/GUI/Dialogs/Vendor_Icon.tex"},
    {"GHEDE", "Textures/GUI/Dialogs/Guede_Icon.tex"},
    {"SAMEDI", "Textures/GUI/Dialogs/Samedi_Icon.tex"},
    {"DAMBALLAH", "Textures/GUI/Dialogs/Dhamballa_Icon.tex"},
    {"BRIGITTE", "Textures/GUI/Dialogs/Bubbadi_Icon.tex"},
    {"ERZULIE", "Textures/GUI/Dialogs/Erzulie_Icon.tex"},
    {"WANDERER", "Textures/GUI/Dialogs/Wanderer_Icon.tex"},
};

namespace {

constexpr std::int32_t kTextureMemoryCategory = 2;

// The reply a DIALOG_* button action sends; 0 for any other action.
std::uint16_t ReplyFor(std::int32_t action)
{
    switch (action) {
    case GUI::BUTTON_ACTION_DIALOG_NEXT:
        return CComponentDialogClient::kCommandNextLine;
    case GUI::BUTTON_ACTION_DIALOG_OK:
        return CComponentDialogClient::kCommandConfirm;
    case GUI::BUTTON_ACTION_DIALOG_CANCEL:
        return CComponentDialogClient::kCommandCancel;
    default:
        return 0;
    }
}

} // namespace

const CComponentDialogDef* CComponentDialogClient::Def() const
{
    return dynamic_cast<const CComponentDialogDef*>(GetDef());
}

std::uint16_t CComponentDialogClient::OwnId() const
{
    return GetOwner() ? GetOwner()->GetId() : CClientEntity::kNoEntity;
}

// What it reaches

GUI::CGUIControlWrapper* CComponentDialogClient::LoadSpeakerBox(bool& failed)
{
    failed = false;
    GUI::CGUIManager* manager = GetGUIManager();
    const CComponentDialogDef* def = Def();
    if (!manager)
        return nullptr;
    // Two kinds of null leave this method. Without a GUI manager, failed stays false and the
    // component runs without a box; with one, a missing definition, a layout handle of -1 or a
    // failed load sets failed and makes Init fail.
    GUI::CGUIControlWrapper* box =
        def && def->GetLayoutHandle() != -1 ? manager->LoadGUIResource(def->GetLayoutHandle()) : nullptr;
    failed = box == nullptr;
    return box;
}

void CComponentDialogClient::ShowInBox(std::int32_t portrait, const std::u16string& text, std::int32_t buttons)
{
    if (!speakerBox)
        return;
    GUI::CDialogWrapper dialog(*speakerBox);
    dialog.Show(portrait, text, buttons);
}

void CComponentDialogClient::HideBox()
{
    if (speakerBox)
        speakerBox->SetVisible(false);
}

std::u16string CComponentDialogClient::Localise(const std::string& key) const
{
    const CTextTable* table = GetTextTable();
    // Without a table the key itself is shown, each char widened to one char16_t with no decoding.
    return table ? table->GetText(key.c_str()) : std::u16string(key.begin(), key.end());
}

std::int32_t CComponentDialogClient::LoadTexture(const std::string& path)
{
    Engine::CTextureManager* textures = Engine::GetTextureManager();
    return textures ? textures->Load(path.c_str(), kTextureMemoryCategory) : -1;
}

void CComponentDialogClient::ReleaseTexture(std::int32_t handle)
{
    if (Engine::CTextureManager* textures = Engine::GetTextureManager())
        textures->Release(handle);
}

std::string CComponentDialogClient::WornMaskTexture() const
{
    const CPlayerProfile* profile = GetPlayerProfile();
    CClientWorld* world = ClientEffects::WorldOf(GetOwner());
    const CGameInfo* info = world ? world->GetArchetypeManager().GetGameInfo() : nullptr;
    // The profile gives the number of the mask and the game info its definition; if either is
    // missing, the result is an empty string.
    const SMaskInfo* mask = profile && info ? info->GetMaskDef(profile->GetData().selectedMask) : nullptr;
    return mask ? mask->texture : std::string();
}

void CComponentDialogClient::ShakeCamera(float duration, float amplitude)
{
    CClientWorld* world = ClientEffects::WorldOf(GetOwner());
    if (CGameCamera* camera = world ? world->GetGameCamera() : nullptr)
        camera->StartShake(duration, amplitude);
}

void CComponentDialogClient::PlaySound(const char* name)
{
    if (auto* audio = GetOwner() ? dynamic_cast<CComponentAudio*>(GetOwner()->GetComponent(COMPONENT_AUDIO)) : nullptr)
        audio->PlaySound(name);
}

bool CComponentDialogClient::SendCommand(std::uint16_t commandId, const void* payload, std::uint32_t size)
{
    CClientWorld* world = ClientEffects::WorldOf(GetOwner());
    auto* client = world ? dynamic_cast<CClient*>(world->GetWorldClient()) : nullptr;
    // False when there is no world, when its client is not a CClient, or when the send itself
    // reports failure.
    return client && client->SendLogicCommand(commandId, payload, size);
}

bool CComponentDialogClient::OwnsControl(const GUI::CControl* control) const
{
    const GUI::CControl* root = speakerBox ? speakerBox->GetControl() : nullptr;
    // Climbs from the control through its parents until it meets the root of the box, so a button
    // nested at any depth counts, and so does the root itself. Without a box or a control the loop
    // does not run.
    for (; root && control; control = control->GetParent())
        if (control == root)
            return true;
    return false;
}

// Life

void CComponentDialogClient::Register(bool on)
{
    GUI::CGUIManager* gui = GetGUIManager();
    CInputManager* input = GetInputManager();
    if (on) {
        // The flag keeps a second Register(true) from adding the listener twice. The two
        // registrations are tracked apart, since either manager may be absent.
        if (gui && !listenerRegistered) {
            gui->AddEventListener(this);
            listenerRegistered = true;
        }
        if (input && !receiverRegistered) {
            input->AddReceiver(this);
            receiverRegistered = true;
        }
        return;
    }
    if (listenerRegistered && gui)
        gui->RemoveEventListener(this);
    if (receiverRegistered && input)
        input->RemoveReceiver(this);
    // Cleared even when a manager is already gone, so that a later Register(true) starts afresh.
    listenerRegistered = receiverRegistered = false;
}

bool CComponentDialogClient::Init(std::uint32_t initValue)
{
    if (!IClientComponent::Init(initValue))
        return false;
    bool failed = false;
    speakerBox = LoadSpeakerBox(failed);
    if (failed) {
        // The base Init has already succeeded at this point, so its initialised mark has to be
        // taken back. No icon is loaded and nothing is registered yet.
        SetInitialised(false);
        return false;
    }
    if (speakerBox) {
        // Scaled once, while the box is still hidden, against a reference height of 1080.
        speakerBox->GetControl()->ScaleToScreenHeight(kReferenceHeight, 0.0f);
        speakerBox->SetVisible(false);
    }
    for (const auto& [name, path] : kSpeakerIcons) {
        const std::int32_t handle = LoadTexture(path);
        // A failed load is not stored, so GetSpeakerIcon returns -1 for that name and the portrait
        // falls back to DEFAULT.
        if (handle != -1)
            speakerIcons[name] = handle;
    }
    Register(true);
    return true;
}

void CComponentDialogClient::Deinit()
{
    IClientComponent::Deinit();
    // The managers hold a pointer to this component, so it must leave their lists before it is
    // destroyed. The destructor runs Deinit too; after an earlier call the steps from here on find
    // cleared flags, an empty map and a null box.
    Register(false);
    // This also covers the mask picture that PortraitFor stores under PLAYER. Once the map is
    // cleared, the next conversation after a new Init takes the mask worn then.
    for (const auto& [name, handle] : speakerIcons)
        ReleaseTexture(handle);
    speakerIcons.clear();
    delete speakerBox;
    speakerBox = nullptr;
    state = STATE_IDLE;
    currentStep = nullptr;
    currentLines = nullptr;
    lineIndex = 0;
    pressedAction = 0;
}

std::int32_t CComponentDialogClient::GetSpeakerIcon(const std::string& name) const
{
    const auto found = speakerIcons.find(name);
    return found == speakerIcons.end() ? -1 : found->second;
}

// The conversation

void CComponentDialogClient::ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader)
{
    IClientComponent::ProcessOnlineCommand(commandId, reader);
    // Handled before the id check: this command plays its sound without reading the payload.
    if (commandId == kCommandPlayFx) {
        PlaySound(kFxSound);
        return;
    }
    if (commandId < kCommandStart || commandId > kCommandNextLine)
        return;
    // The four conversation commands begin with a 16-bit entity id. A short payload sets the
    // reader's error, which is why the error is tested along with the value.
    const auto id = static_cast<std::uint16_t>(reader.ReadBits(16));
    if (reader.HasError() || id != OwnId())
        return;
    if (commandId == kCommandStart) {
        const std::uint32_t dialog = reader.ReadBits(8);
        const std::uint32_t stepNumber = reader.ReadBits(8);
        const bool start = reader.ReadBits(8) != 0;
        // A start carries three more bytes: dialog, step, and a flag that picks the start lines
        // when it is not 0 and the idle lines otherwise. The error is tested once after the reads
        // and before the step is looked up.
        const CComponentDialogDef* def = Def();
        const SDialogStep* step = def && !reader.HasError() ? def->FindStep(dialog, stepNumber) : nullptr;
        if (step)
            StartStep(*step, start);
        return;
    }
    // A start is accepted in either state and replaces a running step. The other commands need a
    // running one, so a late or repeated close does nothing.
    if (state != STATE_SPEAKING)
        return;
    if (commandId == kCommandNextLine)
        ShowNextLine();
    else
        EndSpeech();
}

void CComponentDialogClient::StartStep(const SDialogStep& step, bool start)
{
    // Both pointers refer to the step inside the definition, with no copy made, so the definition
    // must outlive the speech.
    currentStep = &step;
    currentLines = start ? &step.startLines : &step.idleLines;
    state = STATE_SPEAKING;
    lineIndex = 0;
    ShowNextLine();
}

void CComponentDialogClient::EndSpeech()
{
    state = STATE_IDLE;
    currentStep = nullptr;
    currentLines = nullptr;
    lineIndex = 0;
    // A press not yet answered is dropped, so no reply goes out for a closed box.
    pressedAction = 0;
    HideBox();
}

std::int32_t CComponentDialogClient::PortraitFor(const SDialogLine& line)
{
    std::int32_t portrait = GetSpeakerIcon(kDefaultSpeaker);
    // The worn mask is taken once: a later change of mask keeps this picture.
    if (line.character == kPlayerSpeaker && !speakerIcons.contains(kPlayerSpeaker)) {
        const std::string texture = WornMaskTexture();
        const std::int32_t handle = texture.empty() ? -1 : LoadTexture(texture);
        if (handle != -1)
            speakerIcons[kPlayerSpeaker] = handle;
    }
    // The speaker's own picture wins. For a player without a usable mask nothing was stored, so
    // this lookup gives -1 and the default is shown.
    const std::int32_t own = GetSpeakerIcon(line.character);
    return own != -1 ? own : portrait;
}

void CComponentDialogClient::ShowNextLine()
{
    lineTimer = 0.0f;
    // A next-line command after the last line ends here: the box keeps that line until a confirm
    // or cancel closes it, and only the timer restarts.
    if (!currentLines || currentStep == nullptr || lineIndex < 0 ||
        static_cast<std::size_t>(lineIndex) >= currentLines->size())
        return;
    const SDialogLine& line = (*currentLines)[static_cast<std::size_t>(lineIndex)];
    if (HasSpeakerBox()) {
        // With three lines, indexes 0 and 1 get NEXT. At index 2, 2 + 1 equals the size, so the
        // box offers OK, and CANCEL too if the step requires confirmation.
        const bool last = static_cast<std::size_t>(lineIndex) + 1 == currentLines->size();
        std::int32_t buttons = GUI::DIALOG_BUTTON_NEXT;
        if (last)
            buttons = GUI::DIALOG_BUTTON_OK | (currentStep->requireConfirmation ? GUI::DIALOG_BUTTON_CANCEL : 0);
        const std::int32_t portrait = PortraitFor(line);
        if (line.cameraShake)
            ShakeCamera(kShakeDuration, kShakeAmplitude);
        if (!line.vox.empty())
            PlaySound(line.vox.c_str());
        ShowInBox(portrait, Localise(line.text), buttons);
    }
    // Moves on without a box as well, keeping in step with the server. From here the index names
    // the line to come: after the first line it is 1.
    ++lineIndex;
}

// Answers

void CComponentDialogClient::OnGUIEvent(const GUI::SGUIEvent& event)
{
    const GUI::CControl* sender = event.GetSender();
    // An activation from another box, from a button without a DIALOG_* action, or outside a
    // conversation is ignored, so it cannot replace a noted press.
    if (state != STATE_SPEAKING || event.GetType() != GUI::GUI_EVENT_ACTIVATE || !sender ||
        sender->GetLogicButton() != GUI::GUI_ACTION_MENU || ReplyFor(sender->GetLogicData()) == 0 ||
        !OwnsControl(sender))
        return;
    pressedAction = sender->GetLogicData();
}

bool CComponentDialogClient::OnInputEvent(const SInputEvent& event)
{
    // The logic event has to carry the very action noted by OnGUIEvent. One that arrives without a
    // press of this box finds pressedAction 0 and sends nothing.
    if (!IsMenuLogicEvent(event) || state != STATE_SPEAKING || pressedAction == 0 ||
        event.payload[0] != pressedAction)
        return false;
    const std::uint16_t reply = ReplyFor(pressedAction);
    // Cleared before the send, so a repeated event gives no second reply. The result of the send
    // is not looked at, and a failed one is not tried again.
    pressedAction = 0;
    const std::uint16_t id = OwnId();
    // The id travels with its low byte first, as 0x1234 becomes 0x34, 0x12, whatever the byte
    // order of the machine.
    const std::uint8_t payload[2] = {static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
    SendCommand(reply, payload, sizeof payload);
    return false;
}

// Per frame

void CComponentDialogClient::Update(float dt)
{
    IClientComponent::Update(dt);
    // Counts on when nobody speaks; ShowNextLine sets it back to 0.
    lineTimer += dt;
    if (speakerBox)
        speakerBox->Update(dt);
}

void CComponentDialogClient::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    if (speakerBox)
        speakerBox->Interpolate(dt, alpha);
}

void CComponentDialogClient::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    if (speakerBox)
        speakerBox->Render();
}
