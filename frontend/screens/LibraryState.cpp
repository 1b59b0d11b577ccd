/*
 * Shows the item library as a list of cards and a tooltip for the card under the cursor.
 * FillCards, run on each Enter, builds one card per table entry and tints it by the state stored
 * in the profile; ActiveUpdate walks the same table again to find the hovered card by its number.
 * Both walks must use the same table in the same order, or a tooltip would describe another card's
 * item. Leave turns new cards into seen ones and requests a save, so the marks last for one whole
 * visit.
 */
#include "frontend/screens/LibraryState.h"

#include "core/TextTable.h"
#include "frontend/screens/FrontEndLinks.h"
#include "game/components/interaction/ComponentPickup.h"
#include "gui/Control.h"
#include "gui/ControlTypes.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/Label.h"
#include "gui/hud/CardList.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kUnlockedText = "TEXT_UNLOCKED";
// The count line as the screen has always cut it.
constexpr std::size_t kCountTextLimit = 63;

GUI::CCardList* CardList(GUI::CGUIControlWrapper* panel)
{
    // The control type is checked before the cast, so a missing panel, a missing child or a child
    // of another type gives null, which both callers treat as no list.
    GUI::CGUIControlWrapper* found = panel ? panel->FindChild("JuvosList") : nullptr;
    GUI::CControl* control = found ? found->GetControl() : nullptr;
    return control && control->GetControlType() == GUI::CONTROL_TYPE_CARDLIST ? static_cast<GUI::CCardList*>(control)
                                                                              : nullptr;
}

std::uint8_t CardState(const SProfileData& profile, const SLibraryEntry& entry)
{
    // An index outside the profile's array, such as -1, reads as locked instead of reaching past
    // the array.
    if (entry.index < 0 || entry.index >= SProfileData::kLibraryCardCount)
        return CLibraryState::kCardLocked;
    return profile.libraryCards[entry.index];
}

} // namespace

const CGameInfo::LibraryTable* CLibraryState::Library() const
{
    // A table set by SetLibraryTable wins over the client's, so the screen can list items without
    // a client world.
    if (libraryOverride)
        return libraryOverride;
    const CGameInfo* info = ScreenGameInfo(GetGameMode());
    return info ? &info->GetLibraryTable() : nullptr;
}

bool CLibraryState::Load()
{
    IGameModeState::Load();
    GUI::CGUIManager* gui = GetGUIManager();
    if (gui)
        root.reset(gui->LoadGUI(kLayout));
    if (root)
        root->FadeOut(0.0f);
    panel = root ? root->FindChild("JUVOS") : nullptr;
    tooltipLayout = gui ? gui->Acquire(kTooltipLayout) : -1;
    tooltips = std::make_unique<CTooltipManager>();
    // The result depends on the tooltips alone. A layout that did not load leaves root and panel
    // null, and the methods that use them check for that.
    const bool made = tooltips->Create(tooltipLayout, -1, -1);
    SetLoaded(made);
    return made;
}

void CLibraryState::Unload()
{
    IGameModeState::Unload();
    root.reset();
    // -1 means no layout is held. Resetting it after the release keeps a second Unload, such as
    // the destructor's, from releasing the layout twice.
    if (tooltipLayout != -1) {
        if (GUI::CGUIManager* gui = GetGUIManager())
            gui->Release(tooltipLayout);
        tooltipLayout = -1;
    }
    tooltips.reset();
    panel = nullptr;
}

void CLibraryState::FillCards()
{
    const CGameInfo::LibraryTable* library = Library();
    const SProfileData& profile = ScreenProfile(GetGameMode());
    std::uint32_t total = 0;
    std::uint32_t unlocked = 0;
    if (GUI::CCardList* list = CardList(panel)) {
        list->ClearCards();
        if (library) {
            for (const auto& [name, entry] : *library) {
                const std::uint8_t state = CardState(profile, entry);
                // Counted before the card is added, so an entry whose card could not be made still
                // belongs to the totals.
                ++total;
                if (state != kCardLocked)
                    ++unlocked;
                GUI::CControl* card = list->AddCard(entry.inventoryTexture, kCardSize);
                if (!card)
                    continue;
                // A locked card keeps its item texture but is coloured black; new and seen cards
                // get full white.
                card->SetColorImmediate(state != kCardLocked ? CColor(1.0f, 1.0f, 1.0f, 1.0f)
                                                             : CColor(0.0f, 0.0f, 0.0f, 1.0f));
                // The list shows a page's cards with all their children: the
                // mark's alpha keeps it off the cards that are not new.
                if (GUI::CControl* mark = card->FindChild("NewJuvo")) {
                    mark->SetVisible(state == kCardNew);
                    mark->SetAlphaImmediate(state == kCardNew ? 1.0f : 0.0f);
                }
            }
        }
        list->SetPage(0);
    }
    GUI::CGUIControlWrapper* count = panel ? panel->FindChild("JuvoCount") : nullptr;
    GUI::CControl* label = count ? count->GetControl() : nullptr;
    if (label && label->GetControlType() == GUI::CONTROL_TYPE_LABEL) {
        const CTextTable* table = GetTextTable();
        std::u16string text = table ? table->GetText(kUnlockedText) : std::u16string(u"TEXT_UNLOCKED");
        char counts[32];
        // With 3 of 10 items found this gives ": 3 / 10". Two ten-digit numbers need 25 characters
        // and the terminator, which fits the 32 bytes.
        std::snprintf(counts, sizeof(counts), ": %u / %u", unlocked, total);
        // Widening char by char works because the counts hold only ASCII characters.
        text.append(counts, counts + std::strlen(counts));
        // Only a longer text is resized; a shorter one would be padded with null characters.
        if (text.size() > kCountTextLimit)
            text.resize(kCountTextLimit);
        static_cast<GUI::CLabel*>(label)->SetTextW(text);
    }
}

void CLibraryState::Enter()
{
    IGameModeState::Enter();
    // The cards are rebuilt on each visit, so items found since the last one show up lit and
    // marked.
    FillCards();
    if (root) {
        root->FadeIn(kFadeSeconds);
        root->SetVisible(true);
    }
}

void CLibraryState::Leave()
{
    SProfileData& profile = ScreenProfile(GetGameMode());
    // The profile is changed in place, ahead of the save request below. Locked and already seen
    // cards keep their state.
    for (std::uint8_t& card : profile.libraryCards)
        if (card == kCardNew)
            card = kCardSeen;
    RequestScreenProfileSave(GetGameMode());
    IGameModeState::Leave();
    if (tooltips)
        tooltips->Hide();
    if (root) {
        root->FadeOut(0.0f);
        root->SetVisible(false);
    }
}

void CLibraryState::ActiveUpdate(float dt)
{
    IGameModeState::ActiveUpdate(dt);
    if (root)
        root->Update(dt);
    if (tooltips)
        tooltips->Update(dt);
    GUI::CCardList* list = CardList(panel);
    const CGameInfo::LibraryTable* library = Library();
    if (!list || !library || !tooltips)
        return;
    const SProfileData& profile = ScreenProfile(GetGameMode());
    std::uint32_t i = 0;
    for (const auto& [name, entry] : *library) {
        char cardName[32];
        // The number advances for every entry, including those skipped below, so it stays in step
        // with the entry's place in the table.
        std::snprintf(cardName, sizeof(cardName), "Card%u", i++);
        GUI::CControl* card = list->FindChild(cardName);
        if (!card || CardState(profile, entry) == kCardLocked || !card->IsUnderCursor())
            continue;
        SItemTooltipInfo info;
        info.name = entry.itemName;
        info.bitmap = entry.inventoryTexture;
        info.desc1 = entry.desc;
        info.desc3 = entry.quote;
        bool known = false;
        info.kindText = CTooltipManager::GetItemKindText(PickupTypeFromName(entry.pickupType.c_str(), known), false,
                                                         info.kindColour, nullptr);
        tooltips->ShowInfo(info);
        // Returning at the first hovered card skips the Hide below, which is reached only when no
        // unlocked card is under the cursor.
        return;
    }
    tooltips->Hide();
}

void CLibraryState::Interpolate(float dt, float alpha)
{
    IGameModeState::Interpolate(dt, alpha);
    if (root)
        root->Interpolate(dt, alpha);
    if (tooltips)
        tooltips->Interpolate(dt, alpha);
}

void CLibraryState::Render()
{
    if (root)
        root->Render();
    if (tooltips)
        tooltips->Render(false);
}

void CLibraryState::OnGUIEvent(const GUI::SGUIEvent& event)
{
    if (event.GetType() != GUI::GUI_EVENT_ACTIVATE || !event.GetSender())
        return;
    if (event.GetSender()->GetLogicData() == GUI::BUTTON_ACTION_BACK && GetGameMode())
        GetGameMode()->GoBack();
}
