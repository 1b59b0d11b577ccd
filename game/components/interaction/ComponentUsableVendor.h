#pragma once
// USABLE_VENDOR: a vendor a player can trade with. Its stock is fixed: three
// rows of three archetypes, acquired with its layout.

#include "game/components/ComponentUsable.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CComponentUsableVendorDef : public CComponentUsableDef {
public:
    static constexpr const char* kLayout = "GUI/Vendor.gui";
    static constexpr std::array<const char*, 9> kStock = {
        "JUVO_ADD_PROJECTILE", "VARA_ARCANA",    "AB_FIRETORNADO", //
        "JUVO_STEADY_SHOT",    "VARA_RAY",       "AB_FRENZY",      //
        "HEALTHPOTION",        "VARA_ELEMENTAL", "AB_ARIETE",
    };

    explicit CComponentUsableVendorDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_VENDOR; }
    bool HasClientPart() const override { return true; }
    // The layout, then the stock.
    bool AcquireResources() override;
    void ReleaseResources() override;

    // -1 until AcquireResources and after ReleaseResources.
    std::int32_t GetLayoutHandle() const { return layoutHandle; }

private:
    std::int32_t layoutHandle = -1;
};

struct SVendorOffer {
    std::uint16_t archetype = 0xFFFF; // none
    std::uint16_t value = 0;
};

// Busy while any player's shop window is open (vendor state 1).
class CComponentUsableVendor : public CComponentUsable {
public:
    static constexpr std::size_t kPlayerSlots = 8;

    CComponentUsableVendor(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_USABLE_VENDOR; }
    // Every player's vendor state back to 0.
    bool Init() override;
    bool IsBusy() const override;

    const std::array<SVendorOffer, 3>& GetOffers() const { return offers; }
    std::uint8_t GetVendorState(std::size_t slot) const { return slot < kPlayerSlots ? states[slot] : 0; }
    void SetVendorState(std::size_t slot, std::uint8_t state)
    {
        if (slot < kPlayerSlots)
            states[slot] = state;
    }

private:
    std::array<SVendorOffer, 3> offers{};
    std::array<std::uint8_t, kPlayerSlots> states; // set by Init
};
