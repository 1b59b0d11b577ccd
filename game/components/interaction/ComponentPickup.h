#pragma once
// PICKUP: an item lying in the level or held in an inventory. The definition
// says what the item is (kind, flags, texts, price, the actions it applies to
// its holder) and answers the presentation questions by the item's key; the
// component draws that key, keeps the claim and the shop's mark, and carries
// out picking up, using and dropping for the inventory.

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "game/actions/ActionDefHandler.h"
#include "game/actions/ActionHandler.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/StatValue.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Looked up by exact name in this order; the index is the value.
enum EPickupType : std::int32_t {
    PICKUP_OBJECT = 0,
    PICKUP_WEAPON = 1,
    PICKUP_GOLD = 2,
    PICKUP_HEALTHPOTION = 3,
    PICKUP_EXPERIENCE = 4,
    PICKUP_HEALTHORB = 5,
    PICKUP_MEDAL = 6,
    PICKUP_ZUMBRA = 7,
    PICKUP_RELIC = 8,
    PICKUP_TYPE_COUNT = 9,
};

// The kind of a PICKUPTYPE name, compared case-sensitively; a name that is
// none of them (or null) gives OBJECT with found cleared.
std::int32_t PickupTypeFromName(const char* name, bool& found);

enum EPickupFlag : std::uint32_t {
    PICKUP_FLAG_EQUIPABLE = 0x1,
    // The actions run on the holder when picked up and stop when dropped.
    PICKUP_FLAG_USE_ON_EQUIP = 0x2,
    PICKUP_FLAG_USABLE = 0x4,
    PICKUP_FLAG_ACCUMULABLE = 0x8,
    PICKUP_FLAG_PICK_ALWAYS = 0x10,
    PICKUP_FLAG_DESTROY_AFTER_PICK = 0x20,
    PICKUP_FLAG_UNIQUE = 0x40,
    // Only a subset of the actions, chosen by the item's key.
    PICKUP_FLAG_RANDOM_ACTIONS = 0x80,
    // Name, description and inventory texture chosen by the key.
    PICKUP_FLAG_RANDOM_DESC = 0x100,
};

// The stat changes a tooltip lists, by ascending stat id.
using PickupStatMap = std::map<EStatType, float>;

class CComponentPickupDef : public IComponentDef, public IActionDefHandler {
public:
    static constexpr const char* kPickEffect = "JUVOPICKFX";
    static constexpr const char* kPricePanel = "GUI/ItemPrice.gui";
    static constexpr std::uint32_t kCoinVariantCount = 4;

    struct SCoinVariant {
        std::uint32_t weight;
        std::uint32_t goldValue;
        float scale;
        CColor colour;
        const char* model;
        const char* texture;
    };
    // The fixed table of a GOLD item's coins; the weights add up to 100.
    static const SCoinVariant kCoinVariants[kCoinVariantCount];

    struct SRandomName {
        std::string name;
        std::string desc;
    };
    struct SRandomTexture {
        std::string texture;
        std::int32_t handle = -1;
    };

    explicit CComponentPickupDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentPickupDef() override { CComponentPickupDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_PICKUP; }
    bool HasClientPart() const override { return true; }
    bool AcquireResources() override;
    void ReleaseResources() override;

    // The plain value without RANDOM_DESC, for key 0 or with an empty list;
    // else the record the key picks.
    const std::string& GetInventoryTexture(std::uint16_t key) const;
    std::int32_t GetInventoryTextureHandle(std::uint16_t key) const;
    const std::string& GetRandomName(std::uint16_t key) const;
    const std::string& GetRandomDesc(std::uint16_t key) const;
    // The tooltip's stats lines; value is passed on to the actions.
    void BuildStatsText(std::string& out, std::uint16_t key, std::int32_t value) const;
    // The lines of one stat map, as the tooltip writes them.
    static void AppendStatsLines(std::string& out, const PickupStatMap& stats);
    // The coin the key shows (GOLD only; other kinds leave the outputs as
    // they are). The handles only once acquired. Gives the variant, -1 when
    // the kind is not GOLD.
    std::int32_t GetCoinVariant(std::uint16_t key, std::uint32_t* goldValue = nullptr, CVector3* scale = nullptr,
                                CColor* colour = nullptr, std::int32_t* model = nullptr,
                                std::int32_t* texture = nullptr) const;

    EPickupType GetPickupType() const { return pickupType; }
    std::uint32_t GetFlags() const { return flags; }
    bool HasFlag(std::uint32_t flag) const { return (flags & flag) != 0; }
    std::uint32_t GetPrice() const { return price; }
    std::uint32_t GetValue() const { return value; }
    float GetDropForce() const { return dropForce; }
    const std::string& GetOnUseEffect() const { return onUseEffect; }
    const std::string& GetShowMessage() const { return showMessage; }
    const std::string& GetOnUseMessage() const { return onUseMessage; }
    const std::string& GetQuote() const { return quote; }
    bool HidesStats() const { return hideStats; }
    bool IsRayWeapon() const { return rayWeapon; }
    std::int32_t GetPricePanelHandle() const { return pricePanel; }
    const std::vector<SRandomName>& GetRandomNames() const { return randomNames; }
    const std::vector<SRandomTexture>& GetRandomTextures() const { return randomTextures; }
    const std::vector<std::int32_t>& GetCoinModels() const { return coinModels; }
    const std::vector<std::int32_t>& GetCoinTextures() const { return coinTextures; }

private:
    EPickupType pickupType = PICKUP_OBJECT;
    std::uint32_t flags = 0;
    std::string inventoryTexture;
    std::string desc;
    std::string quote;
    std::string itemName;
    std::string onUseEffect;
    std::int32_t inventoryTextureHandle = -1;
    std::int32_t pricePanel = -1;
    std::uint32_t price = 0;
    std::uint32_t value = 0;
    bool hideStats = false;
    float dropForce = 4.0f;
    std::vector<std::int32_t> coinModels;
    std::vector<std::int32_t> coinTextures;
    std::vector<SRandomName> randomNames;
    std::vector<SRandomTexture> randomTextures;
    std::string showMessage;
    std::string onUseMessage;
    bool rayWeapon = false;
    // The pick effect is given back only when it was asked for: a failure
    // earlier in the acquisition skips it.
    bool pickEffectAcquired = false;
};

class CComponentPickup : public IComponent, public IActionHandler {
public:
    static constexpr std::uint32_t kFlagPicked = SnapshotLayout::kWord0Picked;
    static constexpr std::uint32_t kFlagForSale = SnapshotLayout::kWord0ForSale;
    // Logic commands to the picking and using player's client.
    static constexpr std::uint16_t kCommandPicked = 28;
    static constexpr std::uint16_t kCommandUsed = 29;
    static constexpr float kWellRadius = 4.0f;
    static constexpr const char* kSellingWell = "WELL_SELL";

    CComponentPickup(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentPickup() override { CComponentPickup::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_PICKUP; }

    bool Init() override;
    void Deinit() override;
    void Update(float dt) override;
    void WriteSnapshot(SNetEntityState& state) override;

    void PickUp(const CHandle<CEntity>& picker);
    // OBJECT and HEALTHPOTION only: the item is consumed.
    void Use(const CHandle<CEntity>& user);
    // Back into the world from the dropper, thrown along the offset or put
    // on a selling well nearby.
    void Drop(const CHandle<CEntity>& dropper, const CVector3& offset, bool lookForWell, bool aimAtWell);

    // Refused only while for sale to a buyer whose inventory's gold is
    // below the level price.
    bool CanBeBoughtBy(const CHandle<CEntity>& buyer) const;
    std::uint32_t GetLevelPrice() const;
    void SetClaim(std::int32_t value) { claim = value; }
    bool IsUnclaimed() const { return claim == 0; }
    // Set by the shop that offers the item; picking it up clears it.
    void SetForSale(bool on = true) { forSale = on; }
    bool IsForSale() const { return forSale; }
    // OBJECT without a definition.
    EPickupType GetPickupType() const;

    std::uint16_t GetKey() const { return key; }
    std::uint32_t GetValue() const { return value; }
    // Set until the item is first picked up.
    bool IsFirstPickup() const { return firstPickup; }
    // The inventory's own mark on the item; Init clears it.
    bool GetInventoryMark() const { return inventoryMark; }
    void SetInventoryMark(bool on) { inventoryMark = on; }

private:
    const CComponentPickupDef* PickupDef() const;
    // Logic command id with the item's 16-bit entity id to a player's client.
    void SendToPlayer(std::uint8_t ownerIndex, std::uint16_t command) const;
    void SpawnAt(const std::string& archetype, const CVector3& position) const;

    std::int32_t claim = 0;
    bool pickedEvent = false;
    std::uint32_t value = 0;
    bool forSale = false;
    std::uint16_t key = 0;
    bool inventoryMark = false;
    bool firstPickup = true;
};
