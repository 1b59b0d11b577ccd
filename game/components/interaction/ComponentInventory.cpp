/*
 * Keeps what an entity carries on the server and turns contacts, events and client requests into
 * changes of it. TryPickUp decides whether a touched item can be taken; PickUpItem then places,
 * charges and claims it. Client requests enter through HandleMessage, which checks the owner
 * first. A slot holds a handle to a world entity plus cached archetype data, and storing an item
 * makes this entity its parent. The weapon and relic slots run their items' actions on the holder
 * while item slots keep them idle, so moves between them switch actions too. Update must run
 * before free slots can be found.
 */
#include "game/components/interaction/ComponentInventory.h"

#include "core/BitStream.h"
#include "core/math/MathUtils.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentShootInfo.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/rules/MatchManager.h"
#include "game/session/Server.h"
#include "game/session/VectorPacking.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"
#include "game/world/WorldEvent.h"
#include "game/world/physics/PhysicContact.h"

#include <algorithm>
#include <cmath>

namespace {

// Number of player slots GiveMedalToPlayers walks through.
constexpr std::uint32_t kPlayerSlotCount = 8;
// At or below this speed GetDropDirection uses the facing instead of the velocity, which also
// keeps it from dividing by a length near zero.
constexpr float kMovingSpeed = 0.1f;

// Accepts null, so callers can pass the result of a handle's Get() directly: a dead item and an
// entity without a pickup both come back as null.
CComponentPickup* PickupOf(CEntity* item)
{
    return item ? dynamic_cast<CComponentPickup*>(item->GetComponent(COMPONENT_PICKUP)) : nullptr;
}

const CComponentPickupDef* PickupDefOf(const CComponentPickup& pickup)
{
    return dynamic_cast<const CComponentPickupDef*>(pickup.GetDef());
}

// True for 0 to 10. The weapon's number, 128, fails here, so requests that may name the weapon
// test for it separately.
bool IsSlotNumber(std::int32_t slot)
{
    return slot >= 0 && slot < static_cast<std::int32_t>(CComponentInventory::kSlotCount);
}

// An empty slot, or one whose item has died, holds no type and gives false.
bool HoldsPickupOfType(const SInventorySlot& slot, EPickupType type)
{
    const CComponentPickup* pickup = PickupOf(slot.item.Get());
    return pickup && pickup->GetPickupType() == type;
}

} // namespace

// Forgets the item without touching the entity: stopping its actions, dropping it or destroying it
// is up to the caller, who must copy the handle first if it is still needed. The slot also stays
// closed to FindFreeItemSlot and FindFreeRelicSlot until the next Update sets available again.
void SInventorySlot::Clear()
{
    available = false;
    archetypeId = -1;
    archetypeName.clear();
    item.Reset();
}

CComponentInventory::CComponentInventory(CEntity* entity, const IComponentDef* def) : IComponent(entity, def)
{
    weapon.kind = INVENTORY_SLOT_WEAPON;
}

bool CComponentInventory::Init()
{
    const bool ok = IComponent::Init();
    if (!ok)
        return false;
    // The kind follows from the index and stays with it: 0 to 4 are relic slots, 5 to 10 item
    // slots. Clear and Store both leave it alone.
    for (std::size_t i = 0; i < kSlotCount; ++i)
        slots[i].kind = i < kRelicSlotEnd ? INVENTORY_SLOT_RELIC : INVENTORY_SLOT_ITEM;
    weapon.kind = INVENTORY_SLOT_WEAPON;
    // On a fresh component there is nothing to drop, so this just zeroes the purse. The slots stay
    // unavailable until the first Update.
    Reset();
    return true;
}

void CComponentInventory::Deinit() { IComponent::Deinit(); }

// Messages

void CComponentInventory::SendToOwner(std::uint16_t command) const
{
    // Each step of the lookup may be missing, for instance when the entity belongs to no world;
    // the command is then silently skipped.
    const CEntity* self = GetEntity();
    const CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    const CWorld* world = entities ? entities->GetWorld() : nullptr;
    IServer* server = world ? world->GetServer() : nullptr;
    // Only the owner: an ownerless entity's 255 must not reach every client.
    if (server)
        server->SendLogicCommandToOwner(self->GetOwnerPlayerIndex(), command, nullptr, 0);
}

void CComponentInventory::BroadcastWeaponChanged() const
{
    const CEntity* self = GetEntity();
    const CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    if (CWorld* world = entities ? entities->GetWorld() : nullptr)
        world->BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_WEAPON_CHANGED, self->GetId()));
}

// Update

void CComponentInventory::Update(float dt)
{
    IComponent::Update(dt);
    // The flags were raised by TryPickUp since the last Update. Contact with an item can repeat,
    // so each message has its own cooldown of one second. At most one message goes out per Update,
    // and the gold one wins if both are due.
    if (notEnoughGold && notEnoughGoldCooldown <= 0.0f) {
        SendToOwner(kCommandNotEnoughGold);
        notEnoughGoldCooldown = kMessageCooldown;
    } else if (inventoryFull && inventoryFullCooldown <= 0.0f) {
        SendToOwner(kCommandInventoryFull);
        inventoryFullCooldown = kMessageCooldown;
    }
    notEnoughGoldCooldown = std::max(0.0f, notEnoughGoldCooldown - dt);
    inventoryFullCooldown = std::max(0.0f, inventoryFullCooldown - dt);
    // Cleared even when the cooldown held the message back, so an old refusal is not reported
    // later, after the player has walked away.
    notEnoughGold = false;
    inventoryFull = false;

    // Slot counts come from the stats, with fractions cut off: 3.9 gives 3 slots. Without a stats
    // component the last counts stay in force, at first 3 item slots and 1 relic slot.
    if (CComponentStats* stats = CComponentStats::Of(GetEntity())) {
        itemSlotCount = static_cast<std::int32_t>(TruncateToInt(stats->GetStat(STAT_INVENTORY_SLOTS)));
        relicSlotCount = static_cast<std::int32_t>(TruncateToInt(stats->GetStat(STAT_RELIC_SLOTS)));
    }
    std::int32_t items = 0;
    std::int32_t relics = 0;
    // Opens the first slots of each kind up to its limit. With 3 item and 1 relic slots, indices 0
    // and 5 to 7 become available, while 1 to 4 and 8 to 10 do not. A shrinking limit leaves items
    // where they are; the slot just stops counting as free.
    for (SInventorySlot& slot : slots) {
        std::int32_t& seen = slot.kind == INVENTORY_SLOT_RELIC ? relics : items;
        const std::int32_t limit = slot.kind == INVENTORY_SLOT_RELIC ? relicSlotCount : itemSlotCount;
        slot.available = seen < limit;
        ++seen;
    }
}

// Picking up

bool CComponentInventory::TryPickUp(const CHandle<CEntity>& item, std::int32_t* kind, std::int32_t* value)
{
    // On success kind says what to do and value depends on it: the amount for gold, the slot index
    // for an item or relic, 0 for a weapon. For a medal value is left untouched. Both pointers may
    // be null when only the answer matters.
    CEntity* entity = item.Get();
    CComponentPickup* pickup = PickupOf(entity);
    if (!pickup || !pickup->IsUnclaimed() || !GetEntity())
        return false;
    // The price is tested before the flags and free slots, so an item that can't be afforded
    // reports the missing gold even if the inventory is full too.
    if (pickup->IsForSale() && !pickup->CanBeBoughtBy(GetEntity()->GetHandle())) {
        notEnoughGold = true;
        return false;
    }
    const CComponentPickupDef* def = PickupDefOf(*pickup);
    const std::uint32_t flags = def ? def->GetFlags() : 0;
    const EPickupType type = pickup->GetPickupType();
    if ((flags & (PICKUP_FLAG_EQUIPABLE | PICKUP_FLAG_PICK_ALWAYS)) == 0)
        return false;
    // These items need no slot, so the unique and free-slot tests are passed over. For a type
    // other than gold or medal kind stays as the caller set it; PickUpItem then places nothing but
    // still claims the pickup.
    if ((flags & PICKUP_FLAG_PICK_ALWAYS) != 0) {
        if (type == PICKUP_GOLD) {
            if (kind)
                *kind = PICKUP_KIND_GOLD;
            if (value)
                *value = static_cast<std::int32_t>(pickup->GetValue());
        } else if (type == PICKUP_MEDAL && kind) {
            *kind = PICKUP_KIND_MEDAL;
        }
        return true;
    }
    // A second copy of a unique item is refused without raising a message flag.
    if ((flags & PICKUP_FLAG_UNIQUE) != 0 && HasItemNamed(entity->GetName()))
        return false;
    std::int32_t foundKind = PICKUP_KIND_NONE;
    std::int32_t foundSlot = -1;
    // A weapon can be taken even with every slot full, because PickUpItem moves or drops the
    // carried one. A relic tries a relic slot first; if none is free, foundSlot becomes -1 and the
    // next branch looks for an item slot, where the relic is carried without its actions.
    if (type == PICKUP_WEAPON) {
        foundKind = PICKUP_KIND_WEAPON;
        foundSlot = 0;
    } else if (type == PICKUP_RELIC && (foundSlot = FindFreeRelicSlot()) >= 0) {
        foundKind = PICKUP_KIND_RELIC_SLOT;
    } else if ((type == PICKUP_RELIC || type == PICKUP_OBJECT || type == PICKUP_HEALTHPOTION) &&
               (foundSlot = FindFreeItemSlot()) >= 0) {
        foundKind = PICKUP_KIND_ITEM_SLOT;
    }
    if (foundKind == PICKUP_KIND_NONE) {
        inventoryFull = true;
        return false;
    }
    if (kind)
        *kind = foundKind;
    if (value)
        *value = foundSlot;
    return true;
}

// Works in a fixed order: decide, detach from the former parent, place by kind, then pay and
// claim. A refusal by TryPickUp leaves the item and the purse as they were.
bool CComponentInventory::PickUpItem(const CHandle<CEntity>& item)
{
    std::int32_t kind = PICKUP_KIND_NONE;
    std::int32_t value = -1;
    if (!TryPickUp(item, &kind, &value))
        return false;
    CEntity* self = GetEntity();
    CEntity* entity = item.Get();
    // Has to come before the item is stored: Store overwrites the parent handle, and the former
    // parent could then no longer be found to remove its child.
    if (entity->FollowsParent() || entity->GetParentHandle().IsValid()) {
        entity->SetAttachment(false, false, CVector3(), 0.0f);
        if (CEntity* parent = entity->GetParentHandle().Get())
            parent->RemoveChild(item);
    }
    switch (kind) {
    case PICKUP_KIND_GOLD:
        self->SendEntityEvent(SEntityEvent(ENTITY_EVENT_GOLD_PICKED, value));
        // A negative amount becomes 0. Cast directly, -1 would turn into 4294967295 and fill the
        // purse to its maximum.
        AddGold(static_cast<std::uint32_t>(std::max(value, 0)));
        break;
    case PICKUP_KIND_WEAPON:
        // Makes room before EquipWeapon overwrites the weapon record. With a free item slot the
        // old weapon is stopped and stowed there; otherwise it is dropped into the world.
        if (CEntity* carried = weapon.item.Get()) {
            const std::int32_t free = FindFreeItemSlot();
            if (free >= 0) {
                SetItemActive(carried->GetHandle(), false);
                PutIntoSlot(carried->GetHandle(), free);
            } else {
                DropWeapon(GetDropDirection(), false, false);
            }
        }
        EquipWeapon(item);
        BroadcastWeaponChanged();
        break;
    case PICKUP_KIND_ITEM_SLOT:
        if (value != -1)
            PutIntoSlot(item, value);
        break;
    case PICKUP_KIND_MEDAL:
        self->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_EVENT_MEDAL_PICKED));
        GiveMedalToPlayers();
        break;
    case PICKUP_KIND_RELIC_SLOT:
        PutIntoActiveSlot(item, value);
        break;
    default:
        break;
    }
    // Looked up again through the handle, so an item that was destroyed or claimed during the
    // steps above is neither paid for nor claimed here.
    CComponentPickup* pickup = PickupOf(item.Get());
    if (pickup && pickup->IsUnclaimed()) {
        if (pickup->IsForSale())
            SpendGold(pickup->GetLevelPrice());
        const EPickupType type = pickup->GetPickupType();
        // Gold and medals are left out, as they sent their own events above.
        if (type == PICKUP_WEAPON || type == PICKUP_OBJECT || type == PICKUP_HEALTHPOTION || type == PICKUP_ZUMBRA ||
            type == PICKUP_RELIC)
            self->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_ITEM_PICKED));
        pickup->PickUp(self->GetHandle());
    }
    return true;
}

// One medal picked up counts for every player in the game who has an avatar with an inventory, not
// just for the one who touched it. Each count stops at 999.
void CComponentInventory::GiveMedalToPlayers() const
{
    const CEntity* self = GetEntity();
    const CEntityManager* entities = self->GetEntityManager();
    const CWorld* world = entities ? entities->GetWorld() : nullptr;
    const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    if (!players)
        return;
    for (std::uint32_t i = 0; i < kPlayerSlotCount; ++i) {
        const CPlayer* player = players->GetPlayerInSlot(i);
        CEntity* avatar = player && player->IsInGame() ? player->GetEntityHandle().Get() : nullptr;
        auto* inventory =
            avatar ? dynamic_cast<CComponentInventory*>(avatar->GetComponent(COMPONENT_INVENTORY)) : nullptr;
        if (inventory)
            inventory->medals = std::min(inventory->medals + 1, kMaxMedals);
    }
}

// Placing and activating

void CComponentInventory::Store(SInventorySlot& slot, const CHandle<CEntity>& item)
{
    // Callers must have checked that the item and this entity exist. Whatever the slot held before
    // is overwritten without being dropped or stopped, so it has to be dealt with first. The kind
    // and available flag stay as they are.
    CEntity* entity = item.Get();
    entity->SetParentHandle(GetEntity()->GetHandle());
    slot.archetypeId = static_cast<std::int16_t>(entity->GetArchetypeId());
    slot.archetypeName = entity->GetName();
    slot.item = item;
}

bool CComponentInventory::PutIntoSlot(const CHandle<CEntity>& item, std::int32_t slot)
{
    if (!IsSlotNumber(slot))
        return false;
    // An item may sit in one slot at a time. Code that moves an item between slots therefore has
    // to clear the old slot before calling this. The weapon record is not compared, which lets
    // UnequipWeapon store the weapon first and clear it afterwards.
    for (const SInventorySlot& held : slots) {
        if (held.IsOccupied() && held.item == item)
            return false;
    }
    if (item.Get() && GetEntity())
        Store(slots[static_cast<std::size_t>(slot)], item);
    return true;
}

// For relic slots: the item's actions start on the holder as soon as it is stored. An item leaving
// such a slot for an item slot needs SetItemActive with false.
void CComponentInventory::PutIntoActiveSlot(const CHandle<CEntity>& item, std::int32_t slot)
{
    if (!IsSlotNumber(slot) || !item.Get() || !GetEntity())
        return;
    Store(slots[static_cast<std::size_t>(slot)], item);
    SetItemActive(item, true);
}

// Replaces the weapon record outright. Callers stow or drop a weapon already carried before they
// come here.
void CComponentInventory::EquipWeapon(const CHandle<CEntity>& item)
{
    if (!item.Get() || !GetEntity())
        return;
    Store(weapon, item);
    SetItemActive(item, true);
}

// Starts or stops the pickup's actions on this entity, at the level the item was created with. No
// record is kept of whether they are running, so callers must pair each start with one stop.
void CComponentInventory::SetItemActive(const CHandle<CEntity>& item, bool on)
{
    CEntity* entity = item.Get();
    CComponentPickup* pickup = PickupOf(entity);
    if (!pickup || !GetEntity())
        return;
    const CHandle<CEntity> holder = GetEntity()->GetHandle();
    if (on) {
        const std::uint32_t level = entity->GetCreationLevel();
        pickup->PerformActions(holder, item, nullptr, &level, std::string());
    } else {
        pickup->StopActions(holder, item, std::string());
    }
}

// Dropping

void CComponentInventory::Unparent(CEntity& item) const
{
    // Cuts the link only while this entity is still the parent, so a parent set in the meantime by
    // someone else survives.
    if (item.GetParentHandle().Get() == GetEntity())
        item.ClearParentHandle();
}

void CComponentInventory::DropSlotItem(std::int32_t slot, const CVector3& offset, bool lookForWell, bool aimAtWell)
{
    if (!IsSlotNumber(slot) || !GetEntity())
        return;
    SInventorySlot& held = slots[static_cast<std::size_t>(slot)];
    if (!held.IsOccupied())
        return;
    // A copy, because Clear resets the slot's own handle while the item is still being worked on.
    const CHandle<CEntity> item = held.item;
    if (CComponentPickup* pickup = PickupOf(item.Get())) {
        pickup->Drop(GetEntity()->GetHandle(), offset, lookForWell, aimAtWell);
        Unparent(*item.Get());
        // Only relic slots run their items' actions; an item slot has nothing to stop.
        if (held.kind == INVENTORY_SLOT_RELIC)
            SetItemActive(item, false);
    }
    held.Clear();
}

void CComponentInventory::DropWeapon(const CVector3& offset, bool lookForWell, bool aimAtWell)
{
    CEntity* carried = weapon.item.Get();
    if (!carried || !GetEntity())
        return;
    // Copied for the same reason as in DropSlotItem: stopping the actions needs the handle, and
    // clearing the slot resets it.
    const CHandle<CEntity> item = weapon.item;
    if (CComponentPickup* pickup = PickupOf(carried))
        pickup->Drop(GetEntity()->GetHandle(), offset, lookForWell, aimAtWell);
    Unparent(*carried);
    SetItemActive(item, false);
    weapon.Clear();
    BroadcastWeaponChanged();
}

// Drops every slot and then the weapon at one fixed offset, without looking for a well or a free
// cell. Empty places are skipped.
void CComponentInventory::DropAll()
{
    const CVector3 offset(0.0f, 0.0f, 1.0f);
    for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(kSlotCount); ++slot)
        DropSlotItem(slot, offset, false, false);
    DropWeapon(offset, false, false);
}

// Without a world to ask, no cell counts as blocked.
bool CComponentInventory::IsCellBlockedAt(const CVector3& position) const
{
    const CEntity* self = GetEntity();
    const CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    const CWorld* world = entities ? entities->GetWorld() : nullptr;
    return world && world->IsCellBlocked(position);
}

CVector3 CComponentInventory::GetDropDirection() const
{
    CEntity* self = GetEntity();
    if (!self)
        return CVector3(0.0f, 0.0f, 1.0f);
    if (const auto* physic = dynamic_cast<const CComponentPhysic*>(self->GetComponent(COMPONENT_PHYSIC))) {
        const CVector3 velocity = physic->GetLinearVelocity();
        const float speed = velocity.Length();
        // While moving, the item goes opposite to the movement at unit length: a velocity of (3,
        // 0, 4) has speed 5 and gives (-0.6, 0, -0.8).
        if (speed > kMovingSpeed)
            return velocity * (-1.0f / speed);
    }
    // Standing still, the item goes ahead, with yaw 0 pointing along +z. If the cell one unit
    // ahead is blocked, the direction is turned around. The cell behind is not tested here;
    // DropRequest tests the final direction itself.
    const float yaw = self->GetYaw();
    CVector3 direction(std::sin(yaw), 0.0f, std::cos(yaw));
    if (IsCellBlockedAt(self->GetPosition() + direction))
        direction = direction * -1.0f;
    return direction;
}

void CComponentInventory::DropCurrentWeapon()
{
    CEntity* self = GetEntity();
    // The handle is needed to destroy the entity, so the slot is cleared afterwards. The change is
    // broadcast even if no weapon was carried.
    if (CEntityManager* entities = self ? self->GetEntityManager() : nullptr)
        entities->DestroyEntityByHandle(weapon.item, true, false);
    weapon.Clear();
    BroadcastWeaponChanged();
}

// Slots and purse

std::int32_t CComponentInventory::FindFreeItemSlot() const
{
    // Takes the lowest free index, so item slots fill from 5 upwards. The available flag is as old
    // as the last Update.
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        if (slots[i].available && slots[i].kind == INVENTORY_SLOT_ITEM && !slots[i].IsOccupied())
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t CComponentInventory::FindFreeRelicSlot() const
{
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        if (slots[i].available && slots[i].kind == INVENTORY_SLOT_RELIC && !slots[i].IsOccupied())
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

bool CComponentInventory::HasItemNamed(const std::string& archetypeName) const
{
    // Compares the name cached by Store. A slot whose item has died keeps its name but no longer
    // counts. The carried weapon is not part of this search.
    return std::any_of(slots.begin(), slots.end(), [&](const SInventorySlot& slot) {
        return slot.IsOccupied() && slot.archetypeName == archetypeName;
    });
}

void CComponentInventory::AddGold(std::uint32_t amount)
{
    // Compares with the room left instead of adding first, so a huge amount can't wrap around:
    // with 999990 gold the room is 9, and adding 20 gives 999999. This relies on gold never
    // exceeding the maximum, which every setter here keeps.
    gold = amount >= kMaxGold - gold ? kMaxGold : gold + amount;
}

// Overspending empties the purse: taking 50 from 30 leaves 0, where a plain unsigned subtraction
// would wrap to a huge number.
void CComponentInventory::SpendGold(std::uint32_t amount) { gold = amount > gold ? 0 : gold - amount; }

void CComponentInventory::SetGold(std::uint32_t value) { gold = std::min(value, kMaxGold); }

void CComponentInventory::SetMedals(std::uint32_t value) { medals = std::min(value, kMaxMedals); }

// Each list entry stands for one extra life on the health component. Without that component
// nothing is recorded, which keeps the two in step. The same source added twice counts twice.
void CComponentInventory::AddResurrectSource(const CHandle<CEntity>& source)
{
    CEntity* self = GetEntity();
    auto* health = self ? dynamic_cast<CComponentTakeDamage*>(self->GetComponent(COMPONENT_TAKE_DAMAGE)) : nullptr;
    if (!health)
        return;
    health->AddExtraLife();
    resurrectSources.push_back(source);
}

void CComponentInventory::RemoveResurrectSource(const CHandle<CEntity>& source)
{
    CEntity* self = GetEntity();
    auto* health = self ? dynamic_cast<CComponentTakeDamage*>(self->GetComponent(COMPONENT_TAKE_DAMAGE)) : nullptr;
    // Only the first matching entry goes, together with one extra life. An unknown source changes
    // nothing, so a life can't be taken away for something that was never added.
    const auto found = std::find(resurrectSources.begin(), resurrectSources.end(), source);
    if (!health || found == resurrectSources.end())
        return;
    health->RemoveExtraLife();
    resurrectSources.erase(found);
}

void CComponentInventory::Reset()
{
    gold = 0;
    medals = 0;
    DropAll();
}

// Events and contacts

void CComponentInventory::HandleEntityEvent(const SEntityEvent& event)
{
    CEntity* self = GetEntity();
    if (!self)
        return;
    // In an arena match death scatters everything into the world. Otherwise, and also when there
    // is no match manager, the weapon is destroyed and the slots keep their items.
    if (event.type == ENTITY_EVENT_DEAD) {
        const CEntityManager* entities = self->GetEntityManager();
        const CWorld* world = entities ? entities->GetWorld() : nullptr;
        const CMatchManager* match = world ? world->GetMatchManager() : nullptr;
        if (match && match->IsArenaMatch())
            DropAll();
        else
            DropCurrentWeapon();
    } else if (event.type == ENTITY_EVENT_RESURRECT) {
        if (resurrectSources.empty()) {
            SendToOwner(kCommandResurrectedWithout);
            return;
        }
        // Sources are used up oldest first. The handle is copied because popping the entry would
        // end a reference to it.
        const CHandle<CEntity> source = resurrectSources.front();
        resurrectSources.pop_front();
        const CEntity* entity = source.Get();
        std::int32_t found = -1;
        // If the source entity is already gone the loop doesn't run: no slot is cleared and no
        // command is sent, yet the entry has been used up.
        for (std::size_t i = 0; entity && i < kSlotCount; ++i) {
            if (slots[i].IsOccupied() && slots[i].archetypeName == entity->GetName())
                found = static_cast<std::int32_t>(i);
        }
        if (found >= 0) {
            SendToOwner(kCommandResurrectedByItem);
            slots[static_cast<std::size_t>(found)].Clear();
        }
        // Comes last, since the search above reads the name from the source entity.
        if (CEntityManager* entities = self->GetEntityManager())
            entities->DestroyEntityByHandle(source, true, false);
    }
}

void CComponentInventory::OnCollision(const SPhysicContactEx& contact)
{
    IComponent::OnCollision(contact);
    // Every contact with a living entity is tried; TryPickUp turns away whatever is not an
    // unclaimed pickup.
    if (contact.otherEntity.Get())
        PickUpItem(contact.otherEntity);
}

void CComponentInventory::OnDestroyed(bool withEffects)
{
    IComponent::OnDestroyed(withEffects);
    // What the entity still carried is dropped into the world instead of vanishing with it.
    Reset();
}

// Requests

void CComponentInventory::HandleMessage(std::int32_t kind, std::uint8_t playerIndex, CBitReader& reader)
{
    // A request counts only for a player entity and only when it comes from the player who owns
    // it, so one client can't move another's items.
    const CEntity* self = GetEntity();
    if (!self || !self->IsPlayer() || playerIndex != self->GetOwnerPlayerIndex())
        return;
    switch (kind) {
    case kRequestUseSlot: {
        const auto slot = static_cast<std::int32_t>(reader.ReadBits(8));
        if (!reader.HasError())
            UseSlot(slot);
        break;
    }
    case kRequestUnequip:
        UnequipWeapon();
        break;
    case kRequestDrop: {
        // The fields must be read in the order they were sent: 32 bits of packed direction, 8 of
        // slot, 8 of the automatic flag. The error check follows the last read, so a message that
        // is too short drops nothing.
        const std::uint32_t packed = reader.ReadBits(32);
        const auto slot = static_cast<std::uint8_t>(reader.ReadBits(8));
        const bool automatic = reader.ReadBits(8) != 0;
        if (!reader.HasError())
            DropRequest(UnpackVector3Packed32(packed), slot, automatic);
        break;
    }
    case kRequestMove: {
        const auto from = static_cast<std::uint8_t>(reader.ReadBits(8));
        const auto to = static_cast<std::uint8_t>(reader.ReadBits(8));
        if (!reader.HasError())
            MoveRequest(from, to);
        break;
    }
    case kRequestHealthPotion:
        UseHealthPotion();
        break;
    default:
        break;
    }
}

void CComponentInventory::UseSlot(std::int32_t slot)
{
    if (!IsSlotNumber(slot) || !GetEntity())
        return;
    SInventorySlot& held = slots[static_cast<std::size_t>(slot)];
    CComponentPickup* pickup = PickupOf(held.item.Get());
    const CComponentPickupDef* def = pickup ? PickupDefOf(*pickup) : nullptr;
    // An empty slot has no definition and ends here as well, as does an item without the usable
    // flag.
    if (!def || !def->HasFlag(PICKUP_FLAG_USABLE))
        return;
    // The slot is cleared right after use, so the inventory lets go of the item whatever Use did
    // with it.
    pickup->Use(GetEntity()->GetHandle());
    held.Clear();
}

void CComponentInventory::UnequipWeapon()
{
    if (!weapon.IsOccupied())
        return;
    const std::int32_t free = FindFreeItemSlot();
    // Sent at once, without the cooldown Update applies, because this answers a single request.
    // The weapon stays equipped.
    if (free < 0) {
        SendToOwner(kCommandInventoryFull);
        return;
    }
    const CHandle<CEntity> item = weapon.item;
    SetItemActive(item, false);
    PutIntoSlot(item, free);
    weapon.Clear();
    BroadcastWeaponChanged();
}

// Exchanges the whole records, kind and available included. Both slots must be of the same kind,
// as MoveRequest ensures; otherwise the split between relic and item slots would no longer follow
// the index.
void CComponentInventory::SwapSlots(std::int32_t first, std::int32_t second)
{
    if (IsSlotNumber(first) && IsSlotNumber(second))
        std::swap(slots[static_cast<std::size_t>(first)], slots[static_cast<std::size_t>(second)]);
}

// MoveRequest asks this before an exchange puts an item into a relic slot, where nothing but a
// relic may run its actions.
bool CComponentInventory::CanItemGoInSlot(const CHandle<CEntity>& item, std::int32_t slot) const
{
    const CComponentPickup* pickup = PickupOf(item.Get());
    if (!pickup || !IsSlotNumber(slot))
        return false;
    const EPickupType wanted =
        slots[static_cast<std::size_t>(slot)].kind == INVENTORY_SLOT_RELIC ? PICKUP_RELIC : PICKUP_OBJECT;
    return pickup->GetPickupType() == wanted;
}

void CComponentInventory::UseHealthPotion()
{
    // Tries the potion with the lowest index and then stops, so one request uses at most one.
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        if (slots[i].IsOccupied() && HoldsPickupOfType(slots[i], PICKUP_HEALTHPOTION)) {
            UseSlot(static_cast<std::int32_t>(i));
            return;
        }
    }
}

void CComponentInventory::DropRequest(const CVector3& unpacked, std::uint8_t slot, bool automatic)
{
    const CEntity* self = GetEntity();
    if (slot != kWeaponSlot && !IsSlotNumber(slot))
        return;
    const CVector3 position = self->GetPosition();
    CVector3 direction(0.0f, 0.0f, 1.0f);
    if (automatic) {
        direction = GetDropDirection();
    } else {
        // A client's direction is only a direction: unit length, and none at
        // all means the facing one.
        const float length = unpacked.Length();
        // Also rejects infinite and NaN lengths, and the lower bound avoids dividing by nearly
        // zero. A vector of (0, 0, 2) becomes (0, 0, 1), so the client can't choose how far the
        // item goes.
        if (std::isfinite(length) && length > 1e-4f)
            direction = unpacked * (1.0f / length);
        else
            direction = CVector3(std::sin(self->GetYaw()), 0.0f, std::cos(self->GetYaw()));
        // Tries the opposite side if the wanted cell is blocked. The test below covers that
        // result, and the automatic direction too: with both sides blocked the request is ignored
        // and the item stays carried.
        if (IsCellBlockedAt(position + direction))
            direction = direction * -1.0f;
    }
    if (IsCellBlockedAt(position + direction))
        return;
    if (slot == kWeaponSlot)
        DropWeapon(direction, true, automatic);
    else
        DropSlotItem(slot, direction, true, automatic);
}

void CComponentInventory::MoveRequest(std::uint8_t from, std::uint8_t to)
{
    const bool fromWeapon = from == kWeaponSlot;
    const bool toWeapon = to == kWeaponSlot;
    // Refuses numbers that are neither a slot nor the weapon, and a move from the weapon to
    // itself. Past this point from and to can be used as indices unless they name the weapon.
    if ((!fromWeapon && !IsSlotNumber(from)) || (!toWeapon && !IsSlotNumber(to)) || (fromWeapon && toWeapon))
        return;
    if (toWeapon) {
        SInventorySlot& source = slots[from];
        // Anything but a weapon stays where it is.
        if (HoldsPickupOfType(source, PICKUP_WEAPON)) {
            const CHandle<CEntity> item = source.item;
            if (weapon.IsOccupied()) {
                const CHandle<CEntity> carried = weapon.item;
                // The carried weapon is stopped before the new one starts, and the source slot is
                // emptied before taking it in. The weapon record needs no clearing, because
                // EquipWeapon overwrites it.
                SetItemActive(carried, false);
                source.Clear();
                PutIntoSlot(carried, from);
            } else {
                source.Clear();
            }
            EquipWeapon(item);
        }
        BroadcastWeaponChanged();
        return;
    }
    if (fromWeapon) {
        SInventorySlot& target = slots[to];
        // A weapon may go only into an item slot. An empty one takes it and one holding another
        // weapon trades places with it; with any other content nothing moves.
        if (weapon.IsOccupied() && target.kind == INVENTORY_SLOT_ITEM) {
            const CHandle<CEntity> carried = weapon.item;
            if (!target.IsOccupied()) {
                SetItemActive(carried, false);
                weapon.Clear();
                PutIntoSlot(carried, to);
            } else if (HoldsPickupOfType(target, PICKUP_WEAPON)) {
                const CHandle<CEntity> item = target.item;
                SetItemActive(carried, false);
                // Both places are emptied before either is filled, so neither handle is found in
                // two places during the trade. The copies taken above keep the items reachable.
                target.Clear();
                weapon.Clear();
                PutIntoSlot(carried, to);
                EquipWeapon(item);
            }
        }
        BroadcastWeaponChanged();
        return;
    }
    SInventorySlot& d = slots[from];
    SInventorySlot& e = slots[to];
    // Between slots of one kind the actions stay as they are: relics keep running and stored items
    // stay idle, so swapping the records is enough.
    if (d.kind == e.kind) {
        SwapSlots(from, to);
        return;
    }
    // Empty slots and dead items both become an empty handle, which the checks below treat as
    // nothing to move.
    const CHandle<CEntity> dItem = d.IsOccupied() ? d.item : CHandle<CEntity>();
    const CHandle<CEntity> eItem = e.IsOccupied() ? e.item : CHandle<CEntity>();
    if (d.kind == INVENTORY_SLOT_RELIC) {
        // The target holds no pickup, so the relic simply moves out of its slot and stops acting
        // on the holder.
        if (!PickupOf(eItem.Get())) {
            if (!dItem.Get())
                return;
            SetItemActive(dItem, false);
            d.Clear();
            e.Clear();
            PutIntoSlot(dItem, to);
        } else if (CanItemGoInSlot(eItem, from)) {
            if (dItem.Get())
                SetItemActive(dItem, false);
            // PutIntoSlot refuses an item that is still found in a slot, so both are cleared
            // before either item is stored.
            d.Clear();
            e.Clear();
            PutIntoActiveSlot(eItem, from);
            if (dItem.Get())
                PutIntoSlot(dItem, to);
        }
        return;
    }
    // An item slot into a relic slot.
    if (dItem.Get() && !HoldsPickupOfType(d, PICKUP_RELIC))
        return;
    if (eItem.Get())
        SetItemActive(eItem, false);
    d.Clear();
    e.Clear();
    if (dItem.Get())
        PutIntoActiveSlot(dItem, to);
    if (eItem.Get())
        PutIntoSlot(eItem, from);
}

// Records for clients

void CComponentInventory::WriteSpawnData(SNetPlayerBlock& block)
{
    IComponent::WriteSpawnData(block);
    block.gold = gold;
    block.value78 = static_cast<std::uint16_t>(medals);
    // The counts come from stats and could be outside a byte, so they are clamped instead of being
    // cut to their low 8 bits. Medals need no such care, being at most 999.
    block.byte86 = static_cast<std::uint8_t>(std::clamp(itemSlotCount, 0, 255));
    block.byte87 = static_cast<std::uint8_t>(std::clamp(relicSlotCount, 0, 255));
    CEntity* carried = weapon.item.Get();
    const CComponentPickup* weaponPickup = PickupOf(carried);
    // An empty place is written as id 0xFFFF, level 1 and key 0, for the weapon as for the slots
    // below. The living entity decides, not the cached id, which can outlast its item.
    block.heldItemId = carried ? static_cast<std::uint16_t>(weapon.archetypeId) : 0xFFFF;
    block.heldItemLevel = carried ? carried->GetCreationLevel() : 1;
    block.heldItemKey = weaponPickup ? weaponPickup->GetKey() : 0;
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        CEntity* item = slots[i].item.Get();
        const CComponentPickup* pickup = PickupOf(item);
        block.itemIds[i] = item ? static_cast<std::uint16_t>(slots[i].archetypeId) : 0xFFFF;
        block.itemKeys[i] = pickup ? pickup->GetKey() : 0;
        block.itemLevels[i] = item ? item->GetCreationLevel() : 1;
    }
    // Stays 0 without a weapon or without its shoot info. Otherwise the power is held within 0 to
    // 100 and loses its fraction: 57.8 is sent as 57.
    float power = 0.0f;
    if (const auto* info =
            carried ? dynamic_cast<const CComponentShootInfo*>(carried->GetComponent(COMPONENT_SHOOTINFO)) : nullptr)
        power = std::clamp(info->GetPower(), 0.0f, 100.0f);
    block.value100 = static_cast<std::uint16_t>(power);
}

void CComponentInventory::WriteOwnerData(SNetOwnerEntry& entry)
{
    IComponent::WriteOwnerData(entry);
    entry.gold = gold;
}
