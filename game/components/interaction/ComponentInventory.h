#pragma once
// INVENTORY: the items an entity carries.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/world/Handle.h"

#include <array>
#include <cstdint>
#include <list>
#include <string>

class CComponentInventoryDef : public IComponentDef {
public:
    explicit CComponentInventoryDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_INVENTORY; }
};

// One held item: the weapon or an inventory slot.
struct SInventoryItem {
    static constexpr std::uint16_t kNoArchetype = 0xFFFF;
    bool used = false;
    std::uint16_t archetype = kNoArchetype;
    std::string name;
    CHandle<CEntity> entity;
    std::int32_t value = 0;
};

class CComponentInventory : public IComponent {
public:
    static constexpr std::size_t kItemSlots = 11;
    static constexpr std::uint32_t kMaxGold = 999999;
    static constexpr std::uint32_t kMaxMedals = 999;

    CComponentInventory(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_INVENTORY; }

    // Stand-ins (WorldStandins.cpp) until the inventory's behaviour lands.
    // Nothing is taken.
    virtual bool TryPickUp(CEntity* pickup);
    // Clamped to kMaxGold and kMaxMedals.
    void SetGold(std::uint32_t value);
    std::uint32_t GetGold() const { return gold; }
    void SetMedals(std::uint32_t value);
    std::uint32_t GetMedals() const { return medals; }
    void AddResurrectSource(const CHandle<CEntity>& source);
    // Every entry of the source.
    void RemoveResurrectSource(const CHandle<CEntity>& source);
    const std::list<CHandle<CEntity>>& GetResurrectSources() const { return resurrectSources; }

    std::int32_t GetInventorySlotCount() const { return inventorySlots; }
    std::int32_t GetRelicSlotCount() const { return relicSlots; }
    const SInventoryItem& GetWeapon() const { return weapon; }
    // Stand-ins (ComponentStandins.cpp): the weapon put into its slot, and the
    // used-up weapon given away.
    void EquipWeapon(const CHandle<CEntity>& item);
    void DropCurrentWeapon();
    const std::array<SInventoryItem, kItemSlots>& GetItems() const { return items; }

private:
    // Recounted from the INVENTORY_SLOTS and RELIC_SLOTS stats.
    std::int32_t inventorySlots = 3;
    std::int32_t relicSlots = 1;
    SInventoryItem weapon;
    std::array<SInventoryItem, kItemSlots> items;
    std::list<CHandle<CEntity>> resurrectSources;
    std::uint32_t gold = 0;
    std::uint32_t medals = 0;
};
