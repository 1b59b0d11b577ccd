/*
 * Forwards calls from game code to the concrete control behind a found wrapper. The constructor
 * compares the control's kind with the view's once and keeps the answer; each operation then asks
 * As for the typed pointer and passes its arguments on unchanged when there is one. The views add
 * no state beyond that answer, so texts, rows, slots and handles live in the control, and two
 * views of one control act on the same data.
 */
#include "gui/TypedWrappers.h"

#include "gui/Control.h"
#include "gui/controls/Announcer.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Console.h"
#include "gui/controls/Dialog.h"
#include "gui/controls/ExtendedTable.h"
#include "gui/controls/Label.h"
#include "gui/hud/HUDBuffs.h"
#include "gui/hud/HUDPlayerStats.h"
#include "gui/hud/HUDVendor.h"

#include <cassert>

namespace GUI {

// The found wrapper must hold a control, because its kind is read here without a null check. The
// kinds are compared for equality, so a control that reports a different kind does not match even
// if its class derives from the expected one. The result is what makes the static_cast in As
// valid.
CTypedControlWrapper::CTypedControlWrapper(CGUIControlWrapper& found, EGUIControlType kind)
    : CGUIControlWrapper(found.GetControl(), &found), ofKind(found.GetControl()->GetControlType() == kind)
{
    // Compiled out when NDEBUG is defined; from then on ofKind alone guards the operations.
    assert(ofKind && "typed wrapper over a control of another kind");
}

// False covers two cases, a view of the wrong kind and a label that refused the path; IsOfKind
// tells them apart.
bool CGUILabelWrapper::SetFont(const std::string& path)
{
    CLabel* label = As<CLabel>();
    return label && label->SetFont(path);
}

void CGUILabelWrapper::SetFontId(std::int32_t handle)
{
    if (CLabel* label = As<CLabel>())
        label->SetFontHandle(handle);
}

void CGUILabelWrapper::SetText(const std::string& text, bool localise)
{
    if (CLabel* label = As<CLabel>())
        label->SetText(text, localise);
}

void CGUILabelWrapper::SetTextW(const std::u16string& text)
{
    if (CLabel* label = As<CLabel>())
        label->SetTextW(text);
}

// The text is returned by value, so it stays usable after the label changes. An empty string can
// also mean the wrong kind.
std::u16string CGUILabelWrapper::GetText() const
{
    const CLabel* label = As<CLabel>();
    return label ? label->GetText() : std::u16string();
}

bool CGUIBitmapWrapper::SetTexture(const std::string& path)
{
    CBitmap* bitmap = As<CBitmap>();
    return bitmap && bitmap->SetTexture(path);
}

void CGUIBitmapWrapper::SetTextureId(std::int32_t handle)
{
    if (CBitmap* bitmap = As<CBitmap>())
        bitmap->SetTextureId(handle);
}

void CGUIVendorWrapper::SetGold(std::int32_t gold)
{
    if (CHUDVendor* vendor = As<CHUDVendor>())
        vendor->SetGold(gold);
}

// The vendor control decides whether the item is taken; a view of the wrong kind answers false
// without trying.
bool CGUIVendorWrapper::AddItem(std::uint32_t itemId, const std::string& texturePath, std::uint32_t cost)
{
    CHUDVendor* vendor = As<CHUDVendor>();
    return vendor && vendor->AddItem(itemId, texturePath, cost);
}

void CGUIExtendedTableWrapper::ClearRows()
{
    if (CExtendedTable* table = As<CExtendedTable>())
        table->ClearRows();
}

// The count and pointer go through unchecked, so the caller must supply an array that matches the
// count.
void CGUIExtendedTableWrapper::AddRow(std::uint32_t count, const std::u16string* texts)
{
    if (CExtendedTable* table = As<CExtendedTable>())
        table->AddRow(count, texts);
}

void CGUIExtendedTableWrapper::AddRow(const std::vector<std::u16string>& texts)
{
    if (CExtendedTable* table = As<CExtendedTable>())
        table->AddRow(texts);
}

void CGUIExtendedTableWrapper::SetTitleText(const std::u16string& text)
{
    if (CExtendedTable* table = As<CExtendedTable>())
        table->SetTitleText(text);
}

void CGUIExtendedTableWrapper::HideColumn(const std::u16string& headerText)
{
    if (CExtendedTable* table = As<CExtendedTable>())
        table->HideColumn(headerText);
}

void CGUIExtendedTableWrapper::HideTitle()
{
    if (CExtendedTable* table = As<CExtendedTable>())
        table->HideTitle();
}

void CGUIAnnouncerWrapper::Announce(const std::u16string& text, const CColor& colour)
{
    if (CAnnouncer* announcer = As<CAnnouncer>())
        announcer->Announce(text, colour);
}

void CGUIAnnouncerWrapper::Clear()
{
    if (CAnnouncer* announcer = As<CAnnouncer>())
        announcer->Clear();
}

// As with the other bool operations, the control's own result comes back, or false for the wrong
// kind.
bool CGUIBuffsWrapper::CreateSlots(std::uint32_t count)
{
    CHUDBuffs* buffs = As<CHUDBuffs>();
    return buffs && buffs->CreateSlots(count);
}

void CGUIBuffsWrapper::SetLoaPassive(std::int32_t textureHandle)
{
    if (CHUDBuffs* buffs = As<CHUDBuffs>())
        buffs->SetLoaPassive(textureHandle);
}

// Index, current and maximum are not range-checked or scaled here; the control receives them as
// given.
void CGUIBuffsWrapper::SetBuff(std::int32_t index, std::uint16_t buffId, std::int32_t textureHandle, float current,
                               float maximum)
{
    if (CHUDBuffs* buffs = As<CHUDBuffs>())
        buffs->SetBuff(index, buffId, textureHandle, current, maximum);
}

void CGUIBuffsWrapper::HideBuffsFrom(std::int32_t first)
{
    if (CHUDBuffs* buffs = As<CHUDBuffs>())
        buffs->HideBuffsFrom(first);
}

// Health and maxHealth, like gold and medals, are neighbours of one type, so swapped arguments
// still compile; keep this order the same as the control's.
void CHUDPlayerStatsWrapper::SetPlayerStats(const std::u16string& playerName, std::uint32_t health,
                                            std::uint32_t maxHealth, float juvo, std::uint32_t gold,
                                            std::uint32_t medals, std::int16_t lives, std::uint32_t extraLives)
{
    if (CHUDPlayerStats* stats = As<CHUDPlayerStats>())
        stats->SetPlayerStats(playerName, health, maxHealth, juvo, gold, medals, lives, extraLives);
}

void CConsoleWrapper::AddLine(std::int32_t colourIndex, const std::u16string& text)
{
    if (CConsole* console = As<CConsole>())
        console->AddLine(colourIndex, text);
}

// Takes two colours: an index, as AddLine does, and a full colour value that goes with the prefix.
void CConsoleWrapper::AddColoredLine(std::int32_t colourIndex, const std::u16string& prefix,
                                     const CColor& prefixColour, const std::u16string& text)
{
    if (CConsole* console = As<CConsole>())
        console->AddColoredLine(colourIndex, prefix, prefixColour, text);
}

void CConsoleWrapper::Clear()
{
    if (CConsole* console = As<CConsole>())
        console->Clear();
}

void CDialogWrapper::Show(std::int32_t speakerTextureHandle, const std::u16string& text, std::int32_t buttonFlags)
{
    if (CDialog* dialog = As<CDialog>())
        dialog->Show(speakerTextureHandle, text, buttonFlags);
}

} // namespace GUI
