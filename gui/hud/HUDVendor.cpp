/*
 * Builds the shop's row of goods from a template and shows the player's gold. The definition holds
 * the template, and AddItem makes a control tree from it, fills in id, cost and picture and hangs
 * it under the window. The column comes from a count that only grows, so entries stand in the
 * order of the calls.
 */
#include "gui/hud/HUDVendor.h"

#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Button.h"
#include "gui/controls/ControlParts.h"
#include "gui/controls/Label.h"

#include <cstdio>

namespace GUI {

CHUDVendorDef::~CHUDVendorDef() { ReleasePart(item); }

void CHUDVendorDef::Clear()
{
    ReleasePart(item);
    CControlDef::Clear();
}

void CHUDVendorDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    // Drops the template of an earlier Read before the pointer is overwritten.
    ReleasePart(item);
    item = ReadPartDef(GetManager(), block, "VENDOR_ITEM");
}

bool CHUDVendor::HandleInput(const SInputEvent& event, bool handled)
{
    return AcceptsPad(event) && CControl::HandleInput(event, handled);
}

void CHUDVendor::SetGold(std::int32_t gold)
{
    auto* label = dynamic_cast<CLabel*>(FindChild("CurrentGold"));
    if (!label)
        return;
    char text[128];
    std::snprintf(text, sizeof(text), "Gold: %d", gold);
    label->SetText(text, false);
}

bool CHUDVendor::AddItem(std::uint32_t itemId, const std::string& texture, std::uint32_t cost)
{
    const auto* vendorDef = dynamic_cast<const CHUDVendorDef*>(GetDef());
    CControlDef* itemDef = vendorDef ? vendorDef->GetItemDef() : nullptr;
    CControl* entry = itemDef && GetManager() ? GetManager()->CreateControlTree(itemDef) : nullptr;
    if (!entry)
        return false;
    if (CControl* button = entry->FindChild("ItemButton")) {
        button->SetLogicParam1(itemId);
        button->SetLogicParam2(cost);
        if (auto* states = dynamic_cast<CButton*>(button))
            for (CControl* image : {states->GetDefaultImage(), states->GetSelectedImage(), states->GetPressedImage()})
                if (auto* bitmap = dynamic_cast<CBitmap*>(image))
                    bitmap->SetTexture(texture);
    }
    if (auto* label = dynamic_cast<CLabel*>(entry->FindChild("ItemCost"))) {
        char text[128];
        std::snprintf(text, sizeof(text), "%u", cost);
        label->SetText(text, false);
    }
    entry->SetPriority(2);
    entry->SetPivot(TOP_LEFT);
    // Columns are 90 units apart, starting at x = -150: the third entry, with count still 2, goes
    // to x = 30.
    entry->SetPosition(CVector2(static_cast<float>(count) * 90.0f - 150.0f, 100.0f));
    const bool added = AddChild(entry);
    ++count;
    // Gives up this method's own reference, whether or not AddChild accepted the entry.
    entry->Release();
    return added;
}

} // namespace GUI
