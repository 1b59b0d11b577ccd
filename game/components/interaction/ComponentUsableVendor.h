#pragma once
// USABLE_VENDOR: a vendor a player can trade with. Its stock is fixed: three
// rows of three archetypes, acquired with its layout; each use opens the
// user's shop window with three offers drawn at Init, one of each row.

#include "core/math/Vector3.h"
#include "game/components/ComponentUsable.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CBitReader;

class CComponentUsableVendorDef : public CComponentUsableDef {
public:
    static constexpr const char* kLayout = "GUI/Vendor.gui";
    // Offer k draws from column k; listed in acquisition order.
    static constexpr std::array<const char*, 9> kStock = {
        "JUVO_ADD_PROJECTILE", "VARA_ARCANA",    "AB_FIRETORNADO", //
        "JUVO_STEADY_SHOT",    "VARA_RAY",       "AB_FRENZY",      //
        "HEALTHPOTION",        "VARA_ELEMENTAL", "AB_ARIETE",
    };
    static constexpr std::array<std::uint16_t, 3> kBasePrices = {5, 10, 15};

    explicit CComponentUsableVendorDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_VENDOR; }
    bool HasClientPart() const override { return true; }
    // The layout, then the stock.
    bool AcquireResources() override;
    void ReleaseResources() override;

    // -1 until AcquireResources and after ReleaseResources.
    std::int32_t GetLayoutHandle() const { return layoutHandle; }
    // The name of row `row` of offer `offer`'s column; null out of range.
    static const char* StockName(std::size_t offer, std::size_t row);

private:
    std::int32_t layoutHandle = -1;
};

struct SVendorOffer {
    std::uint16_t archetype = 0xFFFF; // none
    std::uint16_t value = 0;
};

// Busy while any player's shop window is open.
class CComponentUsableVendor : public CComponentUsable {
public:
    static constexpr std::size_t kPlayerSlots = 8;
    static constexpr std::uint16_t kCommandOffers = 10;
    static constexpr std::int32_t kRequestBuy = 11;
    static constexpr std::int32_t kRequestClose = 12;
    static constexpr CVector3 kSpawnOffset{4.0f, 0.0f, -2.2f};
    static constexpr const char16_t* kThanks = u"Me encanta hacer negocios contigo, vuelve cuando quieras";

    CComponentUsableVendor(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_USABLE_VENDOR; }
    // Every window closed and the offers drawn from the world's generator.
    bool Init() override;
    void OnActiveChanged(bool active, float delay) override;
    // A player's use opens that player's window and sends it the offers.
    void SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers) override;
    bool IsBusy() const override;
    // A purchase (an archetype id) or the sender's window closing. Every
    // vendor hears every request, so each reads the payload from its start.
    void HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader) override;

    // Only for a slot whose window is open here and an id among the offers;
    // the buyer is that slot's avatar and needs the price in gold.
    void Buy(std::uint8_t slot, std::uint16_t archetypeId);
    // Null when no offer has the id.
    const SVendorOffer* FindOffer(std::uint16_t archetypeId) const;

    const std::array<SVendorOffer, 3>& GetOffers() const { return offers; }
    bool IsWindowOpen(std::size_t slot) const { return slot < kPlayerSlots && windowOpen[slot]; }
    void SetWindowOpen(std::size_t slot, bool open)
    {
        if (slot < kPlayerSlots)
            windowOpen[slot] = open;
    }

private:
    void DrawOffers();

    std::array<SVendorOffer, 3> offers{};
    std::array<bool, kPlayerSlots> windowOpen{};
};
