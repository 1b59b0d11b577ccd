#pragma once
// The boxes of the HUD item bar: a slot carries the game's slot id, the key
// bound to it and a usable mark, and holds one item child "Item" with the
// item's picture and cooldown overlay. Items are dragged with the mouse onto
// another slot (event 10) or off the panel (event 11); a resting cursor asks
// for the item's tooltip (event 15) on every update.

#include "core/math/Color.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <cstdint>
#include <string>

namespace GUI {

struct SSlotItemData {
    // Empty: no item picture.
    std::string texture;
    float cooldown = 0.0f;
    bool showCooldown = false;
    CColor colour = CColor::WHITE;
};

class CHUDSlotDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    EGUIControlType GetType() const override { return CONTROL_TYPE_HUDSLOT; }
};

class CHUDSlotItemDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    EGUIControlType GetType() const override { return CONTROL_TYPE_HUDSLOTITEM; }
};

class CHUDSlotItem;

class CHUDSlot : public CControl {
public:
    using CControl::CControl;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_HUDSLOT; }
    void Update(float dt) override;

    void SetSlotId(std::int32_t id) { slotId = id; }
    std::int32_t GetSlotId() const { return slotId; }
    // Stored only; RefreshKeyBinding shows them.
    void SetUsable(bool value) { usable = value; }
    void SetKeyText(const std::string& text) { keyText = text; }
    bool IsUsable() const { return usable; }
    const std::string& GetKeyText() const { return keyText; }
    void RefreshKeyBinding();
    // Null data empties the slot. The first item into an empty slot pulses "PickupFX".
    void SetItem(const SSlotItemData* data, bool locked);
    // The "Item" child, looked up once (null without one).
    CHUDSlotItem* GetItem();
    bool IsEmpty() const { return !hasItem; }
    bool IsSelectable() const { return selectable; }
    void EndItemDrag();

private:
    std::int32_t slotId = 0;
    CHUDSlotItem* item = nullptr;
    bool hasItem = false;
    bool selectable = false;
    bool usable = false;
    std::string keyText;
};

class CHUDSlotItem : public CControl {
public:
    static constexpr float kCooldownSize = 70.0f;
    // A dropped picture stays hidden this long, until a later fill.
    static constexpr float kShowDelay = 0.1f;

    using CControl::CControl;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_HUDSLOTITEM; }
    void InitFromDef(CControlDef* definition) override;
    void Update(float dt) override;
    void BeginDrag() override;
    void EndDrag() override;
    bool CanDrag() override;

    void SetItemData(const SSlotItemData& value);
    void ClearItemData();
    // Hidden when not shown or at 1 and above; shrinks as value grows.
    void SetCooldown(bool show, float value);
    void SetLocked(bool value) { locked = value; }
    bool IsLocked() const { return locked; }
    const SSlotItemData& GetData() const { return data; }
    float GetTimeSinceMove() const { return timeSinceMove; }
    // The parent, when it is a slot.
    CHUDSlot* GetSlot() const;

private:
    // The slot's id as the events carry it (0 without a slot).
    std::uint32_t SlotId() const;

    SSlotItemData data;
    float timeSinceMove = 0.0f;
    bool locked = false;
};

} // namespace GUI
