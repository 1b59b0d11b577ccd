/*
 * Turns an online command into one line of text on a GUI panel, then fades the panel out after a
 * set time. Init builds the panel, sets its portrait and hides it. ProcessOnlineCommand reads a
 * message index and passes it to ShowMessage, which shows the panel and starts the timer that
 * Update runs down. The component owns the panel and forwards updates, interpolation and rendering
 * to it. A null panel is a valid state in which messages are dropped and nothing is drawn.
 */
#include "client/components/ComponentLoaClient.h"

#include "core/BitStream.h"
#include "game/rules/ComponentLoa.h"
#include "game/rules/GameInfo.h"
#include "game/session/PlayerProfile.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/TypedWrappers.h"

namespace {

// At or below this the timer counts as run out, so float remainders cannot keep a message up or
// start a second fade.
constexpr float kTolerance = 1.0e-4f;

// The position in the table is the index the command carries, so reordering entries changes which
// text a given index shows.
constexpr const char* kGodMessages[CComponentLoaClient::kMessageCount] = {
    "TEXT_GOD_SAMEDI_PLEASED", "TEXT_GOD_SAMEDI_SUMMONED", "TEXT_GOD_SAMEDI_RESURRECT", "ELM_BRIGITTE_PLEASED_1",
    "ELM_BRIGITTE_PLEASED_2",  "ELM_BRIGITTE_PLEASED_3",   "ELM_ERZULIE_PLEASED_1",     "ELM_ERZULIE_PLEASED_2",
    "ELM_ERZULIE_PLEASED_3",   "TEXT_GOD_OGOUN_RANDOM_1",  "TEXT_GOD_OGOUN_RANDOM_2",   "TEXT_GOD_OGOUN_RANDOM_3",
    "TEXT_GOD_OGOUN_TAVORAK",  "TEXT_GOD_LOKO_DAMAGE_TAKEN", "TEXT_GOD_LOKO_TAVORAK",   "PROJ_DRAIN_HEALTH",
};

} // namespace

const char* GodMessageTextKey(std::uint32_t index)
{
    // The index is unsigned, so one comparison covers both ends: 15 gives the last key, 16 and
    // above give null.
    return index < CComponentLoaClient::kMessageCount ? kGodMessages[index] : nullptr;
}

CComponentLoaClient::~CComponentLoaClient()
{
    CComponentLoaClient::Deinit();
}

void CComponentLoaClient::SetPanel(GUI::CGUIControlWrapper* wrapper)
{
    delete panel;
    panel = wrapper;
}

GUI::CGUIControlWrapper* CComponentLoaClient::LoadPanel()
{
    const auto* def = dynamic_cast<const CComponentLoaDef*>(GetDef());
    GUI::CGUIManager* gui = GetGUIManager();
    // A negative layout handle means there is nothing to load; the null result makes Init fail.
    return def && gui && def->GetLayoutHandle() >= 0 ? gui->LoadGUIResource(def->GetLayoutHandle()) : nullptr;
}

bool CComponentLoaClient::HasGUI() const
{
    return GetGUIManager() != nullptr;
}

const SGodInfo* CComponentLoaClient::FindSelectedGod() const
{
    const CPlayerProfile* profile = GetPlayerProfile();
    CClientWorld* world = GetOwner() ? GetOwner()->GetWorld() : nullptr;
    const CGameInfo* info = world ? world->GetArchetypeManager().GetGameInfo() : nullptr;
    return profile && info ? info->GetGodDef(profile->GetData().selectedGod) : nullptr;
}

bool CComponentLoaClient::Init(std::uint32_t initValue)
{
    bool ok = IClientComponent::Init(initValue);
    // Without any GUI (a headless client) there is nothing to show.
    if (ok && HasGUI()) {
        panel = LoadPanel();
        ok = panel != nullptr;
    }
    if (ok && panel) {
        // The portrait of the god chosen for the run; another god's stays as the layout has it.
        const SGodInfo* god = FindSelectedGod();
        // The chat picture wins over the general one: handles -1 and 12 give 12. Without a god the
        // result is -1, which the test below refuses.
        const std::int32_t texture = god ? (god->textureChatHandle >= 0 ? god->textureChatHandle : god->textureHandle)
                                         : -1;
        GUI::CGUIControlWrapper* portrait = panel->FindChild("Loa");
        // The control's type is checked before the typed wrapper is put around it, since a layout
        // may use the name for another kind of control.
        if (texture >= 0 && portrait && portrait->GetControl()->GetControlType() == GUI::CONTROL_TYPE_BITMAP) {
            GUI::CGUIBitmapWrapper bitmap(*portrait);
            bitmap.SetTextureId(texture);
        }
        // A fade of zero length hides the panel until the first message.
        panel->FadeOut(0.0f);
    }
    timer = 0.0f;
    SetInitialised(ok);
    return ok;
}

void CComponentLoaClient::Deinit()
{
    delete panel;
    // Cleared so that the destructor's own Deinit call, after an explicit one, deletes nothing
    // twice.
    panel = nullptr;
    IClientComponent::Deinit();
}

void CComponentLoaClient::ShowMessage(std::uint32_t index)
{
    const char* key = GodMessageTextKey(index);
    if (!panel || !key)
        return;
    panel->FadeIn(0.0f);
    GUI::CGUIControlWrapper* found = panel->FindChild("Message");
    if (found && found->GetControl()->GetControlType() == GUI::CONTROL_TYPE_LABEL) {
        GUI::CGUILabelWrapper label(*found);
        label.SetText(key, true);
    }
    // Set, not added to: a second message one second after the first replaces its text and stays
    // the full three seconds.
    timer = kMessageTime;
}

void CComponentLoaClient::ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader)
{
    IClientComponent::ProcessOnlineCommand(commandId, reader);
    if (commandId != kGodMessageCommand)
        return;
    // An index past the table, or a short payload, shows nothing.
    const std::uint32_t index = reader.ReadBits(32);
    if (!reader.HasError())
        ShowMessage(index);
}

void CComponentLoaClient::Update(float dt)
{
    IClientComponent::Update(dt);
    if (!panel)
        return;
    // Runs even with the timer at zero, because the fade-out starts just as the timer ends and the
    // panel still needs updates after that.
    panel->Update(dt);
    if (timer > kTolerance) {
        timer -= dt;
        // True only on the update in which the timer runs out, so the fade starts once per
        // message.
        if (timer <= kTolerance) {
            panel->FadeOut(kFadeOutTime);
            timer = 0.0f;
        }
    }
}

void CComponentLoaClient::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    if (panel)
        panel->Interpolate(dt, alpha);
}

void CComponentLoaClient::RenderLocalPlayer(bool rogueLike)
{
    IClientComponent::RenderLocalPlayer(rogueLike);
    if (panel)
        panel->Render();
}
