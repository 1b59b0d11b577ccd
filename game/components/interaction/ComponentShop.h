#pragma once
// SHOP: stocks the level's shop once, on the first update: every item stand
// ("VENDOR_ITEMBASE" with a user-controlled SPAWNER) gets one item for sale,
// all of one kind or a mix, drawn with the world's generator.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

#include <cstdint>
#include <string>

class CComponentShopDef : public IComponentDef {
public:
    explicit CComponentShopDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_SHOP; }
};

class CComponentShop : public IComponent {
public:
    static constexpr const char* kStandName = "VENDOR_ITEMBASE";
    static constexpr float kStandRadius = 1000.0f;
    // The draw's stock modes: 0 and 1 mixed, then one kind for every stand.
    enum EStockMode : std::uint32_t {
        STOCK_MIXED = 0,
        STOCK_MIXED_TOO = 1,
        STOCK_ZUMBRA = 2,
        STOCK_RELIC = 3,
        STOCK_WEAPON = 4,
    };

    CComponentShop(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_SHOP; }
    void Update(float dt) override;

    // Every stand within reach of the origin gets its item; a stand whose
    // draw gives nothing stays empty.
    void StockItems();
    bool IsStocked() const { return stocked; }

private:
    // The archetype name for one stand in the mode; empty for none.
    std::string ChooseItem(std::uint32_t mode) const;
    std::string RollDropType(std::uint32_t dropType) const;

    bool stocked = false;
};
