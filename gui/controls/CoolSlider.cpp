/*
 * Shows one item of a list in the middle, with its two neighbours at the sides if enough items are
 * to be visible. An activation of a child carrying the next or previous action reaches OnGUIEvent,
 * which works out a wrapped index and hands it to SelectItem; that method places and shows the
 * items and records the index. Reset empties the list and goes back to index 0.
 */
#include "gui/controls/CoolSlider.h"

#include "gui/controls/ButtonActions.h"
#include "gui/controls/ControlParts.h"

namespace GUI {

void CCoolSliderDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CSliderDef::Read(block);
    separationX = block.GetUInt("SEPARATION_X", 0);
    visibleItems = block.GetUInt("VISIBLE_ITEMS", 0);
}

void CCoolSlider::InitFromDef(CControlDef* definition)
{
    const auto* coolDef = dynamic_cast<CCoolSliderDef*>(definition);
    separationX = coolDef ? coolDef->GetSeparationX() : 0;
    visibleItems = coolDef ? coolDef->GetVisibleItems() : 0;
    CSliderBase::InitFromDef(definition);
}

void CCoolSlider::Reset()
{
    currentItem = 0;
    // The slider gives back its reference after detaching, so the item is still alive while it is
    // detached; releasing first could destroy it.
    for (CControl* item : items) {
        item->DetachFromParent();
        item->Release();
    }
    items.clear();
    ShowPart(arrowPrev, true);
    ShowPart(arrowNext, true);
}

void CCoolSlider::OnGUIEvent(const SGUIEvent& event)
{
    CControl* sender = event.GetSender();
    if (event.GetType() != GUI_EVENT_ACTIVATE || !sender || sender->GetParent() != this)
        return;
    const std::uint32_t count = GetItemCount();
    // Nothing to step through: the index stays where it is.
    if (count == 0)
        return;
    if (sender->GetLogicData() == BUTTON_ACTION_SLIDER_NEXT)
        SelectItem(currentItem + 1 >= count ? 0 : currentItem + 1);
    else if (sender->GetLogicData() == BUTTON_ACTION_SLIDER_PREV)
        SelectItem(currentItem == 0 ? count - 1 : currentItem - 1);
}

void CCoolSlider::SelectItem(std::uint32_t index)
{
    const std::uint32_t count = GetItemCount();
    const std::uint32_t next = index + 1 < count ? index + 1 : 0;
    const std::uint32_t prev = index > 0 ? index - 1 : count - 1;
    const bool neighbours = visibleItems > 2;
    const float offset = static_cast<float>(separationX);
    for (std::uint32_t i = 0; i < count; ++i) {
        CControl* item = items[i];
        const float y = item->GetPosition().y;
        float x = 0.0f;
        // The order of these tests matters in short lists: with two items and index 0, next and
        // prev are both 1, and that item goes to the right. A single item matches index first and
        // stays centred.
        if (i == index)
            x = 0.0f;
        else if (i == next && neighbours)
            x = offset;
        else if (i == prev && neighbours)
            x = -offset;
        else {
            item->SetVisible(false);
            continue;
        }
        item->SetVisible(true);
        item->SetPositionImmediate(CVector2(x, y));
        item->SetAlpha(1.0f);
    }
    currentItem = index;
}

} // namespace GUI
