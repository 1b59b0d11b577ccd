/*
 * Keeps the item bar's boxes in step with the game's data and turns mouse drags into GUI events.
 * The slot stores flags and key text and forwards item data to its "Item" child, which looks after
 * the picture, the cooldown overlay and the drag. A drag runs from BeginDrag, which dresses the
 * manager's drag icon as the item, through Update, which moves that icon with the cursor, to
 * EndDrag, which looks for a target and sends at most one event. No data moves between slots here:
 * that is left to whoever receives the event.
 */
#include "gui/hud/HUDSlot.h"

#include "core/defs/ParamMap.h"
#include "core/input/InputManager.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Label.h"
#include "gui/controls/ControlParts.h"

namespace GUI {

namespace {

CBitmap* FindBitmap(const CControl& owner, const char* childName)
{
    return dynamic_cast<CBitmap*>(owner.FindChild(childName));
}

void Send(CControl* sender, std::int32_t type, const CParamMap& params)
{
    // The event points at the caller's local map, so the map has to stay alive until SendGUIEvent
    // returns. Without a manager the event is dropped.
    if (CGUIManager* manager = sender->GetManager())
        manager->SendGUIEvent(SGUIEvent(sender, type, 0, &params));
}

} // namespace

void CHUDSlot::Update(float dt)
{
    CControl::Update(dt);
    // The pad cursor is the panel's own marker.
    ShowPart(FindChild("Selected"), false);
}

void CHUDSlot::RefreshKeyBinding()
{
    // The box itself is shown even when the slot is not usable; the flag only governs the key box
    // and the "Usable" mark.
    SetVisible(true);
    if (CControl* binded = FindChild("BindedKey")) {
        binded->SetVisible(usable);
        if (auto* text = dynamic_cast<CLabel*>(binded->FindChild("KeyText")))
            text->SetText(keyText, false);
    }
    ShowPart(FindChild("Usable"), usable);
}

CHUDSlotItem* CHUDSlot::GetItem()
{
    // Only a successful lookup is kept: without a matching child the search runs again on each
    // call.
    if (!item)
        item = dynamic_cast<CHUDSlotItem*>(FindChild("Item"));
    return item;
}

void CHUDSlot::SetItem(const SSlotItemData* data, bool locked)
{
    CHUDSlotItem* slotItem = GetItem();
    if (data) {
        // hasItem still holds the old state here, so it may change only after this test. Replacing
        // one item by another does not pulse.
        if (!hasItem)
            if (CBitmap* pickup = FindBitmap(*this, "PickupFX"))
                pickup->StartPulse();
        if (slotItem)
            slotItem->SetItemData(*data);
        // Follows the data, not the child: a slot without an "Item" child still counts as filled.
        // The lock given here affects selectable alone; the item's own lock, which CanDrag tests,
        // is set by SetLocked.
        hasItem = true;
        selectable = !locked;
    } else {
        if (slotItem)
            slotItem->ClearItemData();
        hasItem = false;
        selectable = false;
    }
}

void CHUDSlot::EndItemDrag()
{
    if (CHUDSlotItem* slotItem = GetItem())
        slotItem->EndDrag();
}

void CHUDSlotItem::InitFromDef(CControlDef* definition)
{
    CControl::InitFromDef(definition);
    timeSinceMove = 0.0f;
}

CHUDSlot* CHUDSlotItem::GetSlot() const { return dynamic_cast<CHUDSlot*>(GetParent()); }

std::uint32_t CHUDSlotItem::SlotId() const
{
    const CHUDSlot* slot = GetSlot();
    return slot ? static_cast<std::uint32_t>(slot->GetSlotId()) : 0u;
}

void CHUDSlotItem::SetItemData(const SSlotItemData& value)
{
    data = value;
    CBitmap* bitmap = FindBitmap(*this, "ItemBitmap");
    if (data.texture.empty()) {
        SetVisible(false);
        ShowPart(bitmap, false);
        return;
    }
    // During a drag and just after it the picture is not shown, but its texture, colour and
    // cooldown are still brought up to date below. A fill 0.05 seconds after a drop leaves it
    // hidden, one at 0.15 seconds shows it.
    if (!IsDragging() && timeSinceMove > kShowDelay) {
        SetVisible(true);
        ShowPart(bitmap, true);
    }
    if (bitmap) {
        bitmap->SetTexture(data.texture);
        bitmap->SetColorImmediate(data.colour);
    }
    SetCooldown(data.showCooldown, data.cooldown);
}

void CHUDSlotItem::ClearItemData()
{
    data = SSlotItemData{};
    SetVisible(false);
}

void CHUDSlotItem::SetCooldown(bool show, float value)
{
    data.cooldown = value;
    CControl* overlay = FindChild("Cooldown");
    if (!overlay)
        return;
    // Written so that a NaN value hides it too.
    if (!show || !(value < 1.0f)) {
        overlay->SetVisible(false);
        return;
    }
    overlay->SetVisible(true);
    // At value 0 the overlay covers the full 70 by 70; at 0.25 it is 70 wide and 52.5 high.
    overlay->SetSizeImmediate(CVector2(kCooldownSize, (1.0f - value) * kCooldownSize));
}

void CHUDSlotItem::Update(float dt)
{
    CControl::Update(dt);
    CControl* icon = GetManager() ? GetManager()->GetDragIcon() : nullptr;
    CBitmap* bitmap = FindBitmap(*this, "ItemBitmap");
    if (IsDragging() && icon && bitmap) {
        CVector2 cursor;
        if (const CInputManager* input = GetInputManager())
            cursor = input->GetCursorPosition();
        icon->SetPositionImmediate(cursor - bitmap->GetAbsoluteSize() * 0.5f);
        bitmap->SetVisible(false);
        timeSinceMove = 0.0f;
    } else if (IsUnderCursor()) {
        const CHUDSlot* slot = GetSlot();
        if (slot && !slot->IsEmpty()) {
            CParamMap params;
            params.SetUInt("SLOTID", SlotId());
            params.SetInt("SLOTTYPE", 0);
            Send(this, GUI_EVENT_SHOW_TOOLTIP, params);
        }
    }
    // Also runs after the reset above, so while a drag lasts the time never exceeds one update's
    // dt.
    timeSinceMove += dt;
}

void CHUDSlotItem::BeginDrag()
{
    CControl::BeginDrag();
    auto* icon = GetManager() ? dynamic_cast<CBitmap*>(GetManager()->GetDragIcon()) : nullptr;
    CBitmap* bitmap = FindBitmap(*this, "ItemBitmap");
    // The base class has begun the drag by now; without an icon or a picture only the visible part
    // of it is skipped.
    if (!icon || !bitmap)
        return;
    bitmap->SetVisible(false);
    icon->SetVisible(true);
    icon->SetTexture(bitmap->GetTextureName());
    // A picture 50 units wide gives an icon of 65. EndDrag starts its target search with this
    // width as the distance.
    icon->SetSizeImmediate(bitmap->GetAbsoluteSize() * 1.3f);
    icon->SetColorImmediate(bitmap->GetColor());
}

void CHUDSlotItem::EndDrag()
{
    CControl::EndDrag();
    CGUIManager* manager = GetManager();
    CControl* icon = manager ? manager->GetDragIcon() : nullptr;
    if (manager && icon) {
        CControl* best = nullptr;
        float bestDistance = icon->GetAbsoluteSize().x;
        const CHUDSlot* slot = GetSlot();
        CControl* root = slot ? slot->GetParent() : nullptr;
        // A slot without a panel above it searches every wrapped tree.
        manager->FindDropTarget(icon, root, 0.0f, &best, &bestDistance);
        CParamMap params;
        // There are three outcomes: no target reports a drop off the panel, a slot reports a move,
        // and a target of another kind sends nothing.
        if (!best) {
            params.SetUInt("SLOT", SlotId());
            Send(this, GUI_EVENT_SLOT_DROP, params);
        } else if (auto* target = dynamic_cast<CHUDSlot*>(best);
                   target && best->GetControlType() == CONTROL_TYPE_HUDSLOT) {
            params.SetUInt("ORIGIN", SlotId());
            params.SetUInt("DEST", static_cast<std::uint32_t>(target->GetSlotId()));
            Send(this, GUI_EVENT_SLOT_MOVE, params);
        }
    }
    // Whatever the outcome, the item goes back to its own slot, and the restarted timer keeps the
    // old picture from reappearing before the delay has passed.
    SetPositionImmediate(CVector2(0.0f, 0.0f));
    timeSinceMove = 0.0f;
    if (icon)
        icon->SetVisible(false);
}

bool CHUDSlotItem::CanDrag() { return CControl::CanDrag() && !locked; }

} // namespace GUI
