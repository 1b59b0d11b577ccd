#pragma once
// INVENTORY: what a player character carries on the server: gold, medals,
// one weapon, eleven item and relic slots and its resurrection sources.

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

enum EInventorySlotKind : std::uint8_t {
    INVENTORY_SLOT_ITEM = 0,
    INVENTORY_SLOT_RELIC = 1,
    INVENTORY_SLOT_WEAPON = 2,
};

// What a successful pick-up does.
enum EPickUpKind : std::int32_t {
    PICKUP_KIND_NONE = 0,
    PICKUP_KIND_GOLD = 1,
    PICKUP_KIND_WEAPON = 4,
    PICKUP_KIND_ITEM_SLOT = 5,
    PICKUP_KIND_MEDAL = 6,
    PICKUP_KIND_RELIC_SLOT = 7,
};

// One held item: the weapon or one of the eleven slots.
struct SInventorySlot {
    bool available = false;
    std::int16_t archetypeId = -1;
    std::string archetypeName;
    CHandle<CEntity> item;
    EInventorySlotKind kind = INVENTORY_SLOT_ITEM;

    // Occupied while the item is alive.
    bool IsOccupied() const { return item.Get() != nullptr; }
    // Keeps the kind.
    void Clear();
};

class CComponentInventory : public IComponent {
public:
    static constexpr std::size_t kSlotCount = 11;
    static constexpr std::size_t kRelicSlotEnd = 5; // slots 0-4 relics, 5-10 items
    static constexpr std::uint8_t kWeaponSlot = 128;
    static constexpr std::uint32_t kMaxGold = 999999;
    static constexpr std::uint32_t kMaxMedals = 999;
    static constexpr float kMessageCooldown = 1.0f;
    // Logic commands to the owning player's client.
    static constexpr std::uint16_t kCommandInventoryFull = 6;
    static constexpr std::uint16_t kCommandNotEnoughGold = 7;
    static constexpr std::uint16_t kCommandResurrectedByItem = 39;
    static constexpr std::uint16_t kCommandResurrectedWithout = 40;
    // Request kinds of HandleMessage.
    static constexpr std::int32_t kRequestUseSlot = 0;
    static constexpr std::int32_t kRequestUnequip = 1;
    static constexpr std::int32_t kRequestDrop = 2;
    static constexpr std::int32_t kRequestMove = 3;
    static constexpr std::int32_t kRequestHealthPotion = 5;

    CComponentInventory(CEntity* entity, const IComponentDef* def);
    EComponentType GetType() const override { return COMPONENT_INVENTORY; }

    bool Init() override;
    void Deinit() override;
    void Update(float dt) override;
    void OnCollision(const SPhysicContactEx& contact) override;
    void OnDestroyed(bool withEffects) override;
    void HandleEntityEvent(const SEntityEvent& event) override;
    void HandleMessage(std::int32_t kind, std::uint8_t playerIndex, CBitReader& reader) override;
    void WriteSpawnData(SNetPlayerBlock& block) override;
    void WriteOwnerData(SNetOwnerEntry& entry) override;

    // Whether and how the item can be taken; changes nothing but the two
    // message flags. Virtual so that tests can force the contact filter.
    virtual bool TryPickUp(const CHandle<CEntity>& item, std::int32_t* kind = nullptr, std::int32_t* value = nullptr);
    bool PickUpItem(const CHandle<CEntity>& item);

    bool PutIntoSlot(const CHandle<CEntity>& item, std::int32_t slot);
    void PutIntoActiveSlot(const CHandle<CEntity>& item, std::int32_t slot);
    void EquipWeapon(const CHandle<CEntity>& item);
    void SetItemActive(const CHandle<CEntity>& item, bool on);

    void DropSlotItem(std::int32_t slot, const CVector3& offset, bool lookForWell, bool aimAtWell);
    void DropWeapon(const CVector3& offset, bool lookForWell, bool aimAtWell);
    void DropAll();
    CVector3 GetDropDirection() const;
    // Destroys the carried weapon (used up or lost at death).
    void DropCurrentWeapon();

    // -1 when none.
    std::int32_t FindFreeItemSlot() const;
    std::int32_t FindFreeRelicSlot() const;
    bool HasItemNamed(const std::string& archetypeName) const;

    std::uint32_t GetGold() const { return gold; }
    std::uint32_t GetMedals() const { return medals; }
    CHandle<CEntity> GetWeapon() const { return weapon.item; }
    void AddGold(std::uint32_t amount);
    // Never below 0.
    void SpendGold(std::uint32_t amount);
    // The purse a player's profile carries over; clamped to the ranges.
    void SetGold(std::uint32_t value);
    void SetMedals(std::uint32_t value);

    void AddResurrectSource(const CHandle<CEntity>& source);
    void RemoveResurrectSource(const CHandle<CEntity>& source);
    const std::list<CHandle<CEntity>>& GetResurrectSources() const { return resurrectSources; }
    // Gold and medals to 0, everything dropped.
    void Reset();

    // The requests' slot operations.
    void UseSlot(std::int32_t slot);
    void UnequipWeapon();
    void SwapSlots(std::int32_t first, std::int32_t second);
    bool CanItemGoInSlot(const CHandle<CEntity>& item, std::int32_t slot) const;
    void UseHealthPotion();

    std::int32_t GetInventorySlotCount() const { return itemSlotCount; }
    std::int32_t GetRelicSlotCount() const { return relicSlotCount; }
    const SInventorySlot& GetWeaponSlot() const { return weapon; }
    const std::array<SInventorySlot, kSlotCount>& GetSlots() const { return slots; }

private:
    void Store(SInventorySlot& slot, const CHandle<CEntity>& item);
    void SendToOwner(std::uint16_t command) const;
    void BroadcastWeaponChanged() const;
    void GiveMedalToPlayers() const;
    bool IsCellBlockedAt(const CVector3& position) const;
    void DropRequest(const CVector3& direction, std::uint8_t slot, bool automatic);
    void MoveRequest(std::uint8_t from, std::uint8_t to);
    // The item's link to this entity cut.
    void Unparent(CEntity& item) const;

    std::int32_t itemSlotCount = 3;
    std::int32_t relicSlotCount = 1;
    SInventorySlot weapon;
    std::array<SInventorySlot, kSlotCount> slots;
    std::uint32_t gold = 0;
    std::uint32_t medals = 0;
    std::list<CHandle<CEntity>> resurrectSources;
    float inventoryFullCooldown = 0.0f;
    float notEnoughGoldCooldown = 0.0f;
    bool inventoryFull = false;
    bool notEnoughGold = false;
};
