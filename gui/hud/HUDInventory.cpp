/*
 * Lays out a bar of item slots and drives a gamepad cursor over it. CreateSlots numbers the slots,
 * equipment first and inventory after, and the other methods find them by that number, so it has
 * to run before they can have an effect. Two pairs of counts matter: the created ones bound ids
 * and lookups, the visible ones from SetMode bound the layout and the cursor. Update places the
 * slots, then corrects the selection and puts the markers on their targets. HandleInput moves the
 * cursor and turns buttons into GUI events with slot ids; it does not move items itself.
 */
#include "gui/hud/HUDInventory.h"

#include "core/defs/ParamMap.h"
#include "core/input/InputDevices.h"
#include "core/input/InputManager.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/TextureManager.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/ControlParts.h"
#include "gui/hud/HUDSlot.h"

#include <cstdio>

namespace GUI {

namespace {

constexpr std::uint32_t kTextureFlags = 2;
constexpr float kStep = 66.0f;
constexpr float kGap = 80.0f;

Engine::CTextureManager* Textures()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetTextureManager() : nullptr;
}

void PlaceAt(CControl* control, const CVector2& at)
{
    if (control)
        control->SetPositionImmediate(at);
}

// The type check guards the static_cast, so a "Back" of another kind is left alone.
void SetBack(CControl* slot, const char* texture)
{
    CControl* back = slot->FindChild("Back");
    if (back && back->GetControlType() == CONTROL_TYPE_BITMAP)
        static_cast<CBitmap*>(back)->SetTexture(texture);
}

} // namespace

CHUDInventoryDef::~CHUDInventoryDef() { ReleaseParts(); }

// Shared by Clear, the destructor and a repeated Read. Setting the handle to -1 keeps one load
// from being released twice.
void CHUDInventoryDef::ReleaseParts()
{
    if (defaultWeapon != -1) {
        if (Engine::CTextureManager* textures = Textures())
            textures->Release(defaultWeapon);
        defaultWeapon = -1;
    }
    ReleasePart(slot);
}

void CHUDInventoryDef::Clear()
{
    ReleaseParts();
    CControlDef::Clear();
}

void CHUDInventoryDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    // Has to come before the new template and texture are taken, which overwrite the pointer and
    // the handle.
    ReleaseParts();
    rogueLike = block.GetBool("ROGUE_LIKE", false);
    slot = ReadPartDef(GetManager(), block, "SLOT");
    // The default picture stays resident while an inventory layout is.
    if (Engine::CTextureManager* textures = Textures())
        defaultWeapon = textures->Load(kDefaultWeaponTexture, kTextureFlags);
}

std::string CHUDInventory::SlotName(std::int64_t k)
{
    char name[16];
    std::snprintf(name, sizeof(name), "Slot%lld", static_cast<long long>(k));
    return name;
}

// Also null when the name belongs to a control of another kind, so callers need just one check.
CHUDSlot* CHUDInventory::Slot(std::int64_t k) const
{
    CControl* child = FindChild(SlotName(k));
    return child && child->GetControlType() == CONTROL_TYPE_HUDSLOT ? static_cast<CHUDSlot*>(child) : nullptr;
}

void CHUDInventory::SetSlotCounts(std::uint32_t inventory, std::uint32_t equipment)
{
    inventoryCount = inventory;
    equipmentCount = equipment;
}

// Both loops share one counter. With 2 equipment and 3 inventory slots, equipment gets Slot0 and
// Slot1 and inventory gets Slot2 to Slot4; SelectionSlotId computes its ids from this order.
void CHUDInventory::CreateSlots(std::uint32_t inventory, std::uint32_t equipment, bool rogueLike)
{
    SetSlotCounts(inventory, equipment);
    const CVector2 origin(-510.0f, 0.0f);
    const auto* inventoryDef = dynamic_cast<const CHUDInventoryDef*>(GetDef());
    CControlDef* slotDef = inventoryDef ? inventoryDef->GetSlotDef() : nullptr;
    CGUIManager* manager = GetManager() ? GetManager() : GetGUIManagerInstance();
    // An instance of the template as a child, or null; the panel keeps the
    // creation reference as its own.
    auto instance = [&](const std::string& slotName) -> CHUDSlot* {
        CControl* control = slotDef && manager ? manager->CreateControlTree(slotDef) : nullptr;
        if (!control)
            return nullptr;
        control->SetName(slotName);
        // The type is tested before AddChild, so a control of another kind never becomes a child
        // of the panel.
        const bool added = control->GetControlType() == CONTROL_TYPE_HUDSLOT && AddChild(control);
        control->Release();
        return added ? static_cast<CHUDSlot*>(control) : nullptr;
    };

    if (CHUDSlot* weapon = instance("ActiveWeapon")) {
        weapon->SetSlotId(kActiveWeaponSlotId);
        weapon->SetUsable(false);
        weapon->SetPositionImmediate(origin);
        weapon->SetItem(nullptr, false);
        // Looks the box up by name, so it works only once the box has been added and named.
        SetDefaultActiveWeapon(rogueLike);
        SetBack(weapon, "Textures/GUI/HUD/StaffBox.tex");
        // The gauge parts are looked up in the panel, not in the box, so they are moved on their
        // own, to (-510, -48).
        for (const char* gauge : {"WeaponPowerBck", "WeaponPower"})
            if (CControl* part = FindChild(gauge))
                part->SetPosition(origin + CVector2(0.0f, -48.0f));
    }
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < equipment; ++i) {
        CHUDSlot* slot = instance(SlotName(count));
        if (!slot)
            continue;
        slot->SetSlotId(static_cast<std::int32_t>(count));
        ++count;
        slot->SetUsable(false);
        slot->SetItem(nullptr, false);
        slot->SetKeyText("");
        SetBack(slot, "Textures/GUI/HUD/BoxRelic.tex");
    }
    for (std::uint32_t i = 0; i < inventory; ++i) {
        CHUDSlot* slot = instance(SlotName(count));
        if (!slot)
            continue;
        slot->SetSlotId(static_cast<std::int32_t>(count));
        slot->SetItem(nullptr, false);
        ++count;
    }
}

// The old selection may lie beyond the new counts, so it is corrected before the event reports it.
// With inventory index 4 selected and only 3 inventory slots shown now, the selection goes to the
// active weapon.
void CHUDInventory::SetMode(std::uint32_t inventory, std::uint32_t equipment)
{
    visibleInventory = inventory;
    visibleEquipment = equipment;
    UpdateSelection();
    if (IsEnabled())
        SendSelectionEvent();
}

// Usability, key text and key binding are applied even when the slot has no item control; the
// picture, colour and cooldown need one.
void CHUDInventory::FillSlot(CHUDSlot* slot, const std::string& texture, const CColor& colour, bool usable,
                             float cooldown, bool locked, const std::string& keyText, bool isActiveWeapon,
                             bool noCooldown)
{
    slot->SetUsable(usable);
    slot->SetKeyText(keyText);
    slot->RefreshKeyBinding();
    CHUDSlotItem* item = slot->GetItem();
    if (!item)
        return;
    if (isActiveWeapon || noCooldown)
        if (CControl* overlay = item->FindChild("Cooldown"))
            overlay->SetVisible(false);
    SSlotItemData data;
    data.texture = texture;
    data.colour = colour;
    data.cooldown = cooldown;
    data.showCooldown = !isActiveWeapon && !noCooldown;
    slot->SetUsable(usable);
    slot->SetItem(&data, locked);
    item->SetPositionImmediate(CVector2(0.0f, 0.0f));
    item->SetLocked(locked);
}

void CHUDInventory::SetSlot(std::int32_t i, const std::string& texture, const CColor& colour, bool usable,
                            float cooldown, bool locked, const std::string& keyText, bool noCooldown)
{
    if (CHUDSlot* slot = Slot(i))
        FillSlot(slot, texture, colour, usable, cooldown, locked, keyText, false, noCooldown);
}

// The box is filled as not usable, without key text or cooldown, whatever the weapon.
void CHUDInventory::SetActiveWeapon(const std::string& texture, const CColor& colour, bool locked)
{
    CControl* weapon = FindChild("ActiveWeapon");
    if (weapon && weapon->GetControlType() == CONTROL_TYPE_HUDSLOT)
        FillSlot(static_cast<CHUDSlot*>(weapon), texture, colour, false, 0.0f, locked, "", true, false);
}

void CHUDInventory::SetDefaultActiveWeapon(bool rogueLike)
{
    ClearActiveWeapon();
    // The default picture is always locked: it is never dragged or selected.
    if (rogueLike)
        SetActiveWeapon("Textures/RogueLike/Exclamation.tex", CColor(0.0f, 1.0f, 0.0f, 1.0f), true);
    else
        SetActiveWeapon(CHUDInventoryDef::kDefaultWeaponTexture, CColor(1.0f, 1.0f, 1.0f, 1.0f), true);
}

void CHUDInventory::Empty(CHUDSlot* slot)
{
    slot->SetUsable(false);
    slot->RefreshKeyBinding();
    slot->SetItem(nullptr, false);
}

void CHUDInventory::RefreshSlot(std::int32_t i)
{
    if (CHUDSlot* slot = Slot(i))
        Empty(slot);
}

void CHUDInventory::ClearActiveWeapon()
{
    CControl* weapon = FindChild("ActiveWeapon");
    if (weapon && weapon->GetControlType() == CONTROL_TYPE_HUDSLOT)
        Empty(static_cast<CHUDSlot*>(weapon));
}

// Only the visibility changes, the item is not emptied. Layout then skips the slot and does not
// count it.
void CHUDInventory::HideSlot(std::int32_t i)
{
    if (CHUDSlot* slot = Slot(i))
        slot->SetVisible(false);
}

// Each call decides every text in the table: flags 5 shows "UseHelp" and "SelectHelp" and hides
// the others.
void CHUDInventory::ShowHelpText(std::uint32_t flags)
{
    const struct {
        const char* name;
        std::uint32_t bit;
    } texts[] = {{"UseHelp", 1}, {"DropHelp", 2}, {"SwapHelp", 8}, {"SelectHelp", 4}, {"MoveToInventoryHelp", 16}};
    for (const auto& text : texts)
        ShowPart(FindChild(text.name), (flags & text.bit) != 0);
}

// Walks the created slots and not just the shown ones, so a drag on a slot outside the visible
// counts ends too. The weapon box is not part of the walk.
void CHUDInventory::EndItemDrags()
{
    // Summed in 64 bits so that two large 32-bit counts cannot wrap.
    const std::uint64_t n = std::uint64_t{inventoryCount} + equipmentCount;
    for (std::uint64_t k = 0; k < n; ++k)
        if (CHUDSlot* slot = Slot(static_cast<std::int64_t>(k)))
            if (CHUDSlotItem* item = slot->GetItem(); item && item->IsDragging())
                item->EndDrag();
}

void CHUDInventory::ResetSelection()
{
    pickedSection = kNothingPicked;
    pickedIndex = 0;
}

// Stored unchecked; an index outside its section is moved on by UpdateSelection at the next
// Update.
void CHUDInventory::SetSelection(std::int32_t newSection, std::int32_t newIndex)
{
    section = newSection;
    index = newIndex;
}

void CHUDInventory::Update(float dt)
{
    CControl::Update(dt);
    // Layout comes first because the markers copy the position of their target slot.
    Layout();
    UpdateSelection();
}

// The row starts 72 further right for each skill, so 4 skills give x -62. With no skills, 2
// equipment and 3 inventory slots, equipment lands at -350 and -284 and inventory, after the gap,
// at -138, -72 and -6.
void CHUDInventory::Layout()
{
    const CVector2 q(-350.0f + 72.0f * static_cast<float>(skillCount), 0.0f);
    const std::uint64_t n = std::uint64_t{inventoryCount} + equipmentCount;
    std::uint64_t placed = 0;
    std::uint32_t equipmentPlaced = 0;
    std::uint32_t inventoryPlaced = 0;
    for (std::uint64_t k = 0; k < n; ++k) {
        CHUDSlot* slot = Slot(static_cast<std::int64_t>(k));
        if (!slot || !slot->IsVisible())
            continue;
        const bool equipment = k < equipmentCount;
        // k counts created slots, so the inventory part starts at equipmentCount, not at
        // visibleEquipment. With 4 equipment slots created and 2 shown, Slot2 and Slot3 are passed
        // over and Slot4 is the first inventory slot.
        if (equipment ? k >= visibleEquipment : k >= std::uint64_t{equipmentCount} + visibleInventory)
            continue;
        CVector2 at(0.0f, 0.0f);
        if (placed < visibleEquipment)
            at = q + CVector2(kStep * static_cast<float>(equipmentPlaced), 0.0f);
        else if (placed < std::uint64_t{visibleEquipment} + visibleInventory)
            at = q + CVector2(kStep * static_cast<float>(equipmentPlaced) + kGap +
                                  kStep * static_cast<float>(inventoryPlaced),
                              0.0f);
        slot->SetPositionImmediate(at);
        ++placed;
        ++(equipment ? equipmentPlaced : inventoryPlaced);
    }
    const auto E = static_cast<float>(equipmentPlaced);
    const auto I = static_cast<float>(inventoryPlaced);
    const CVector2 x0 = q + CVector2(kStep * E + kGap, 0.0f);
    // start is the place of the row's first slot. For 3 slots from x -138 the left part lands at
    // -178, the right one at 40, and the middle one at -138 with a width of 168.
    const auto frame = [this](const char* left, const char* mid, const char* right, const char* desc,
                              const CVector2& start, float count) {
        CControl* leftPart = FindChild(left);
        PlaceAt(leftPart, start + CVector2(-40.0f, 0.0f));
        PlaceAt(FindChild(right), start + CVector2(kStep * count - 20.0f, 0.0f));
        if (CControl* midPart = FindChild(mid)) {
            // Read after the left part was moved, so the middle follows it. Without a left part
            // the middle goes to (40, 0).
            const CVector2 leftAt = leftPart ? leftPart->GetPosition() : CVector2(0.0f, 0.0f);
            midPart->SetPositionImmediate(leftAt + CVector2(40.0f, 0.0f));
            midPart->SetSizeImmediate(CVector2(56.0f * count, midPart->GetSize().y));
        }
        PlaceAt(FindChild(desc), start + CVector2(33.0f * count - 30.0f, -40.0f));
    };
    frame("InvLeft", "InvMid", "InvRight", "InvDesc", x0, I);
    frame("EquipLeft", "EquipMid", "EquipRight", "EquipDesc", q, E);
    // The help texts hang on the right end of the inventory frame, so this has to follow the frame
    // call that moves it.
    CControl* invRight = FindChild("InvRight");
    const CVector2 l = invRight ? invRight->GetPosition() : CVector2(0.0f, 0.0f);
    PlaceAt(FindChild("UseHelp"), l + CVector2(50.0f, 15.0f));
    PlaceAt(FindChild("DropHelp"), l + CVector2(70.0f, -5.0f));
    PlaceAt(FindChild("SwapHelp"), l + CVector2(50.0f, -25.0f));
    PlaceAt(FindChild("SelectHelp"), l + CVector2(50.0f, -25.0f));
    PlaceAt(FindChild("MoveToInventoryHelp"), l + CVector2(50.0f, 15.0f));
}

// With 3 equipment slots, inventory position 2 becomes id 5 while equipment position 2 stays 2. id
// is written only when the result is true.
bool CHUDInventory::SelectionSlotId(std::int32_t inSection, std::int32_t at, std::uint32_t& id) const
{
    // Only positions of created slots have one: a selection left outside a
    // section never names a slot of the other row.
    if (inSection == SECTION_INVENTORY && at >= 0 && static_cast<std::uint32_t>(at) < inventoryCount) {
        id = static_cast<std::uint32_t>(at) + equipmentCount;
        return true;
    }
    if (inSection == SECTION_EQUIPMENT && at >= 0 && static_cast<std::uint32_t>(at) < equipmentCount) {
        id = static_cast<std::uint32_t>(at);
        return true;
    }
    if (inSection == SECTION_ACTIVE_WEAPON) {
        id = kActiveWeaponSlotId;
        return true;
    }
    return false;
}

CControl* CHUDInventory::SelectionControl(std::int32_t inSection, std::int32_t at) const
{
    std::uint32_t id = 0;
    if (!SelectionSlotId(inSection, at, id))
        return nullptr;
    // The section is compared as well, because with enough slots an inventory slot can carry
    // number 128 too.
    return id == static_cast<std::uint32_t>(kActiveWeaponSlotId) && inSection == SECTION_ACTIVE_WEAPON
               ? FindChild("ActiveWeapon")
               : FindChild(SlotName(id));
}

// Treats the sections as a ring that reads weapon, equipment, inventory from left to right. An
// index below 0 goes to the last position of the section on the left, one past the end to the
// first position of the section on the right. From inventory index 0, a step to -1 with 2
// equipment slots shown gives equipment index 1.
void CHUDInventory::UpdateSelection()
{
    // Signed bounds: an empty section has its last position at -1.
    const auto last = [this](std::int32_t s) -> std::int64_t {
        if (s == SECTION_INVENTORY)
            return std::int64_t{visibleInventory} - 1;
        if (s == SECTION_EQUIPMENT)
            return std::int64_t{visibleEquipment} - 1;
        return 0;
    };
    // One call crosses one border. Entering an empty section leaves the index at -1 or 0, both
    // outside it, so the next call moves on in the same direction.
    if (index < 0) {
        section += 1;
        if (section >= 4)
            section = SECTION_INVENTORY;
        // No section has number 2, so going left from equipment leads on to the weapon; the other
        // branch skips it the opposite way.
        if (section == 2)
            section = SECTION_ACTIVE_WEAPON;
        index = static_cast<std::int32_t>(last(section));
    } else if (index > last(section)) {
        section = section <= 0 ? SECTION_ACTIVE_WEAPON : section - 1;
        if (section == 2)
            section = SECTION_EQUIPMENT;
        index = 0;
    }
    PlaceMarker("Selected", section, index);
    PlaceMarker("Active", pickedSection, pickedIndex);
}

void CHUDInventory::PlaceMarker(const char* name, std::int32_t inSection, std::int32_t at)
{
    CControl* marker = FindChild(name);
    if (!marker)
        return;
    CControl* target = inSection == kNothingPicked ? nullptr : SelectionControl(inSection, at);
    if (!target) {
        marker->SetAlphaImmediate(0.0f);
        return;
    }
    const auto* inventoryDef = dynamic_cast<const CHUDInventoryDef*>(GetDef());
    const bool rogueLike = inventoryDef && inventoryDef->IsRogueLike();
    // The weapon box outside the rogue-like layout gets the marker exactly on it and slightly
    // enlarged; other targets get a smaller one, shifted by 4.
    const bool box = inSection == SECTION_ACTIVE_WEAPON && !rogueLike;
    const CVector2 offset = box ? CVector2(0.0f, 0.0f) : CVector2(0.0f, -4.0f);
    const float scale = box ? 1.025f : 0.9f;
    marker->SetPositionImmediate(target->GetPosition() + offset);
    marker->SetScaleImmediate(CVector2(scale, scale));
    const CInputManager* input = GetInputManager();
    // Decided anew on each call, so the markers vanish or return at the next update after the
    // player changes between gamepad and other input.
    marker->SetAlphaImmediate(input && input->IsUsingGamepad() ? 1.0f : 0.0f);
}

// A null key leaves its parameter out, so Send(20) carries none. The parameters are a local passed
// by address and are gone once this method returns.
void CHUDInventory::Send(std::int32_t type, const char* key, std::uint32_t value, const char* key2,
                         std::uint32_t value2)
{
    CGUIManager* manager = GetManager();
    if (!manager)
        return;
    CParamMap params;
    if (key)
        params.SetUInt(key, value);
    if (key2)
        params.SetUInt(key2, value2);
    manager->SendGUIEvent(SGUIEvent(this, type, 0, &params));
}

// Sends nothing when the selection names no slot, as with index -1.
void CHUDInventory::SendSelectionEvent()
{
    std::uint32_t id = 0;
    CGUIManager* manager = GetManager();
    if (!manager || !SelectionSlotId(section, index, id))
        return;
    CParamMap params;
    params.SetUInt("SLOTID", id);
    params.SetInt("SLOTTYPE", 0);
    params.SetInt("SKILL", 0);
    manager->SendGUIEvent(SGUIEvent(this, 18, 0, &params));
}

void CHUDInventory::Step(std::int32_t delta)
{
    const std::int32_t startSection = section;
    const std::int32_t startIndex = index;
    // Every position once at most: without a selectable slot the walk ends
    // where it began, even when the shown counts leave a section empty.
    const std::uint64_t positions = std::uint64_t{visibleInventory} + visibleEquipment + 1;
    for (std::uint64_t n = 0; n < positions; ++n) {
        index += delta;
        UpdateSelection();
        // While a move is pending any position will do as its destination, so the walk stops after
        // one step without asking whether the slot is selectable.
        if (pickedSection != kNothingPicked)
            return;
        const CControl* at = SelectionControl(section, index);
        if (at && at->GetControlType() == CONTROL_TYPE_HUDSLOT && static_cast<const CHUDSlot*>(at)->IsSelectable())
            return;
        if (section == startSection && index == startIndex)
            return;
    }
    // No position qualified. UpdateSelection has already moved the marker during the walk, so it
    // is placed again along with the restored selection.
    section = startSection;
    index = startIndex;
    PlaceMarker("Selected", section, index);
}

bool CHUDInventory::HandleInput(const SInputEvent& event, bool handled)
{
    const CInputManager* input = GetInputManager();
    // Input from a pad other than the active one ends here and does not reach the base class.
    if (!input || event.data1 != input->GetActivePad())
        return false;
    bool consumed = handled;
    std::uint32_t id = 0;
    // Describes the selection before the button acts. The shoulder buttons change it afterwards,
    // and SendSelectionEvent works the id out again for them.
    const bool hasSlot = SelectionSlotId(section, index, id);
    if (event.kind == EV_GAMEPAD_BUTTON_PRESSED) {
        switch (event.data0) {
        case BUTTON_LB:
        case BUTTON_RB:
            Step(event.data0 == BUTTON_LB ? -1 : 1);
            SendSelectionEvent();
            consumed = true;
            break;
        case BUTTON_B:
            if (hasSlot) {
                Send(11, "SLOT", id);
                consumed = true;
            }
            // Runs without a slot as well, so this button also cancels a pending move.
            ResetSelection();
            Send(20);
            break;
        case BUTTON_A:
            // On an equipment slot no request is sent and the press is not marked as consumed, yet
            // a pending move still ends below.
            if (section == SECTION_INVENTORY && hasSlot) {
                Send(12, "SLOT", id);
                consumed = true;
            } else if (section == SECTION_ACTIVE_WEAPON) {
                Send(13, "SLOT", static_cast<std::uint32_t>(kActiveWeaponSlotId));
                consumed = true;
            }
            ResetSelection();
            Send(20);
            break;
        case BUTTON_Y:
            if (!hasSlot)
                break;
            // The first press remembers the origin. The second asks for the move when it falls on
            // another position and merely cancels on the same one. With 3 equipment slots, picking
            // inventory 0 and then equipment 1 sends ORIGIN 3 and DEST 1.
            if (pickedSection == kNothingPicked) {
                pickedSection = section;
                pickedIndex = index;
                Send(19, "SLOTID", id);
                SendSelectionEvent();
            } else {
                std::uint32_t origin = 0;
                if ((pickedSection != section || pickedIndex != index) &&
                    SelectionSlotId(pickedSection, pickedIndex, origin))
                    Send(10, "ORIGIN", origin, "DEST", id);
                ResetSelection();
                Send(20);
            }
            consumed = true;
            break;
        default:
            break;
        }
    }
    // The base class gets only events that neither an earlier handler nor the switch above has
    // consumed.
    if (!consumed)
        return CControl::HandleInput(event, handled);
    return consumed;
}

} // namespace GUI
