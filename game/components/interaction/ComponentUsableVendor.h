#pragma once
// USABLE_VENDOR: a vendor a player can trade with. Its stock is fixed: three
// rows of three archetypes, acquired with its layout.

#include "game/components/ComponentUsable.h"

#include <array>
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
