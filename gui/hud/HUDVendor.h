#pragma once
// Two small HUD kinds: the shop window, which shows the player's gold in
// "CurrentGold" and lays out a row of entries built from its VENDOR_ITEM
// template (an "ItemButton" carrying the item id and cost in its logic
// parameters, and an "ItemCost" label); and the dungeon statistics screen, a
// plain container that game code fills.

#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <cstdint>
#include <string>

namespace GUI {

class CHUDVendorDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CHUDVendorDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_VENDOR; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    CControlDef* GetItemDef() const { return item; }

private:
    CControlDef* item = nullptr;
};

class CHUDVendor : public CControl {
public:
    using CControl::CControl;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_VENDOR; }
    // Only the active pad's events reach the panel.
    bool HandleInput(const SInputEvent& event, bool handled) override;

    void SetGold(std::int32_t gold);
    // False without a template or when the entry's name is taken (a named
    // template keeps only its first entry); the count grows in that case too.
    bool AddItem(std::uint32_t itemId, const std::string& texture, std::uint32_t cost);
    std::uint32_t GetCount() const { return count; }

private:
    std::uint32_t count = 0;
};

class CHUDDungeonStatsDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    EGUIControlType GetType() const override { return CONTROL_TYPE_DUNGEON_STATS; }
};

class CHUDDungeonStats : public CControl {
public:
    using CControl::CControl;
    EGUIControlType GetControlType() const override { return CONTROL_TYPE_DUNGEON_STATS; }
};

} // namespace GUI
