#pragma once
// The HUD item bar: the active-weapon box, a row of equipment slots and a
// row of inventory slots with their frames, captions and help texts, and the
// "Selected" and "Active" markers of the pad's cursor and of the slot picked
// for a move. The pad walks the sections with the shoulder buttons and asks
// for uses, drops and moves through GUI events (10 to 13, 18 to 20).

#include "core/math/Color.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <climits>
#include <cstdint>
#include <string>

namespace GUI {

class CHUDSlot;

class CHUDInventoryDef : public CControlDef {
public:
    static constexpr const char* kDefaultWeaponTexture = "Textures/GUI/Icons/DefaultWeapon.tex";

    using CControlDef::CControlDef;
    ~CHUDInventoryDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_HUDINVENTORY; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    bool IsRogueLike() const { return rogueLike; }
    CControlDef* GetSlotDef() const { return slot; }
    std::int32_t GetDefaultWeaponTexture() const { return defaultWeapon; }

private:
    void ReleaseParts();

    bool rogueLike = false;
    CControlDef* slot = nullptr;
    std::int32_t defaultWeapon = -1;
};

class CHUDInventory : public CControl {
public:
    static constexpr std::int32_t kActiveWeaponSlotId = 128;
    static constexpr std::int32_t kNothingPicked = INT_MAX;
    enum ESection : std::int32_t { SECTION_INVENTORY = 0, SECTION_EQUIPMENT = 1, SECTION_ACTIVE_WEAPON = 3 };

    using CControl::CControl;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_HUDINVENTORY; }
    void Update(float dt) override;
    bool HandleInput(const SInputEvent& event, bool handled) override;

    virtual void CreateSlots(std::uint32_t inventory, std::uint32_t equipment, bool rogueLike);
    void SetSkillCount(std::uint32_t n) { skillCount = n; }
    void SetMode(std::uint32_t inventory, std::uint32_t equipment);
    void SetSlot(std::int32_t i, const std::string& texture, const CColor& colour, bool usable, float cooldown,
                 bool locked, const std::string& keyText, bool noCooldown);
    void SetActiveWeapon(const std::string& texture, const CColor& colour, bool locked);
    void SetDefaultActiveWeapon(bool rogueLike);
    void RefreshSlot(std::int32_t i);
    void ClearActiveWeapon();
    void HideSlot(std::int32_t i);
    void ShowHelpText(std::uint32_t flags);
    void EndItemDrags();
    void ResetSelection();
    std::uint32_t GetInventorySlotCount() const { return inventoryCount; }

    std::int32_t GetSection() const { return section; }
    std::int32_t GetIndex() const { return index; }
    void SetSelection(std::int32_t newSection, std::int32_t newIndex);
    std::int32_t GetPickedSection() const { return pickedSection; }
    static std::string SlotName(std::int64_t k);

private:
    void SetSlotCounts(std::uint32_t inventory, std::uint32_t equipment);
    void Layout();
    void UpdateSelection();
    void SendSelectionEvent();
    void Step(std::int32_t delta);
    // The slot id and control of a selection; false / null when it has none.
    bool SelectionSlotId(std::int32_t inSection, std::int32_t at, std::uint32_t& id) const;
    CControl* SelectionControl(std::int32_t inSection, std::int32_t at) const;
    void PlaceMarker(const char* marker, std::int32_t inSection, std::int32_t at);
    void FillSlot(CHUDSlot* slot, const std::string& texture, const CColor& colour, bool usable, float cooldown,
                  bool locked, const std::string& keyText, bool isActiveWeapon, bool noCooldown);
    void Empty(CHUDSlot* slot);
    CHUDSlot* Slot(std::int64_t k) const;
    void Send(std::int32_t type, const char* key = nullptr, std::uint32_t value = 0, const char* key2 = nullptr,
              std::uint32_t value2 = 0);

    std::uint32_t inventoryCount = 0;
    std::uint32_t equipmentCount = 0;
    std::uint32_t visibleInventory = 0;
    std::uint32_t visibleEquipment = 0;
    std::uint32_t skillCount = 0;
    std::int32_t section = SECTION_INVENTORY;
    std::int32_t index = 0;
    std::int32_t pickedSection = kNothingPicked;
    std::int32_t pickedIndex = 0;
};

} // namespace GUI
