// The shop stocking its stands once, on a headless server world with the
// game's shop, spawner and pickup classes; the stock mode is steered by
// stepping the world's generator to the draw the test wants.

#include "core/math/Random.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/components/interaction/ComponentShop.h"
#include "game/components/interaction/ComponentSpawner.h"
#include "game/rules/DropManagerDef.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "tests/game/components/SpawnerTestUtil.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DamageTest;

namespace {

// A level of a given number.
class CNumberedLevel : public CRandomDungeon {
public:
    explicit CNumberedLevel(std::uint32_t number) { levelNumber = number; }
};

class ShopTest : public DamageWorld {
protected:
    ShopTest()
    {
        for (EComponentType type : {COMPONENT_SPAWNER, COMPONENT_SHOP, COMPONENT_PICKUP})
            UseGameClasses(type);
    }
    void SetUp() override
    {
        DamageWorld::SetUp();
        // No weapons in the tables: a weapon roll yields nothing.
        Rewrite(CDropManagerDef::kFile, "{ *TYPE \"GOLD\" *ENTRIES { } }\n");
        ASSERT_TRUE(world.GetDropDefs()->Load(world.GetArchetypeManager()));
        CArchetypeManager* archetypes = world.GetArchetypeManager();
        SpawnerTestUtil::LoadFiles(*archetypes, {"ShopGoods", "ShopStand", "Shop"});
        for (const char* name : {"JUVO_RELIC", "VENDOR_ITEMBASE", "SPN_SHOP"}) {
            ASSERT_TRUE(archetypes->AcquireArchetypeByName(name));
            held.push_back(name);
        }
    }
    void TearDown() override
    {
        world.dungeon = nullptr;
        for (const std::string& name : held)
            world.GetArchetypeManager()->ReleaseArchetypeByName(name);
        DamageWorld::TearDown();
    }
    // The world's generator moved on until the shop's next draw is the mode.
    void SteerModeTo(std::uint32_t mode)
    {
        for (int i = 0; i < 1000; ++i) {
            CRandom probe = world.GetRandom();
            if (probe.RangeInt(0, 4) == mode)
                return;
            world.GetRandom().Next();
        }
        FAIL() << "no draw gives mode " << mode;
    }
    std::vector<CEntity*> Live(const std::string& name) { return SpawnerTestUtil::Live(Entities(), name); }
    static CComponentShop* ShopOf(const CHandle<CEntity>& entity)
    {
        return dynamic_cast<CComponentShop*>(entity.Get()->GetComponent(COMPONENT_SHOP));
    }

    // The shop's first stock, whatever mode it drew, taken away again.
    void ClearFirstStock(const CHandle<CEntity>& shop)
    {
        Tick();
        ASSERT_TRUE(ShopOf(shop)->IsStocked());
        for (const CEntity* item : Live("JUVO_RELIC"))
            Entities().DestroyEntity(const_cast<CEntity*>(item), false, true);
        Tick();
    }

    std::vector<std::string> held;
};

TEST_F(ShopTest, ALevelWithoutStandsStocksNothingAndNeverTriesAgain)
{
    const CHandle<CEntity> shop = Spawn("SPN_SHOP");
    ASSERT_NE(ShopOf(shop), nullptr);
    Tick();
    EXPECT_TRUE(ShopOf(shop)->IsStocked());
    Spawn("VENDOR_ITEMBASE", CVector3(2, 0, 2));
    SteerModeTo(CComponentShop::STOCK_RELIC);
    Tick();
    Tick();
    EXPECT_TRUE(Live("JUVO_RELIC").empty());
}

TEST_F(ShopTest, InRelicModeEveryStandOffersARelicForSale)
{
    std::vector<CHandle<CEntity>> stands;
    for (int i = 0; i < 3; ++i)
        stands.push_back(Spawn("VENDOR_ITEMBASE", CVector3(3.0f * static_cast<float>(i), 0, 4)));
    const CHandle<CEntity> shop = Spawn("SPN_SHOP");
    // The stands join the queries' list at the next pass.
    ClearFirstStock(shop);

    SteerModeTo(CComponentShop::STOCK_RELIC);
    ShopOf(shop)->StockItems();
    const std::vector<CEntity*> relics = Live("JUVO_RELIC");
    ASSERT_EQ(relics.size(), 3u);
    for (CEntity* relic : relics) {
        auto* pickup = dynamic_cast<CComponentPickup*>(relic->GetComponent(COMPONENT_PICKUP));
        ASSERT_NE(pickup, nullptr);
        EXPECT_TRUE(pickup->IsForSale());
        EXPECT_EQ(relic->GetTeam(), CComponentSpawner::kPickupTeam);
        const CEntity* stand = relic->GetParentHandle().Get();
        ASSERT_NE(stand, nullptr);
        EXPECT_EQ(stand->GetName(), CComponentShop::kStandName);
        EXPECT_FLOAT_EQ(relic->GetPosition().x, stand->GetPosition().x);
    }
}

TEST_F(ShopTest, AWeaponRollThatYieldsNothingLeavesTheStandsEmpty)
{
    Spawn("VENDOR_ITEMBASE", CVector3(2, 0, 2));
    const CHandle<CEntity> shop = Spawn("SPN_SHOP");
    ClearFirstStock(shop);
    const std::size_t before = Entities().GetEntityCount();
    SteerModeTo(CComponentShop::STOCK_WEAPON);
    ShopOf(shop)->StockItems();
    EXPECT_EQ(Entities().GetEntityCount(), before);
    // The zumbra mode names an archetype this world lacks: nothing either.
    SteerModeTo(CComponentShop::STOCK_ZUMBRA);
    ShopOf(shop)->StockItems();
    EXPECT_EQ(Entities().GetEntityCount(), before);
}

TEST_F(ShopTest, ItemsForSaleCostTheirPriceAtTheLevelTheyAreOfferedOn)
{
    Spawn("VENDOR_ITEMBASE", CVector3(2, 0, 2));
    const CHandle<CEntity> shop = Spawn("SPN_SHOP");
    ClearFirstStock(shop);

    // The relic's PRICE is 50: round(50 + 50 x (L - 1) x 0.2); no level is level 1.
    const struct {
        std::uint32_t level; // 0: no level loaded
        std::uint32_t price;
    } cases[] = {{0, 50}, {1, 50}, {2, 60}, {5, 90}, {8, 120}};
    for (const auto& c : cases) {
        CNumberedLevel level(c.level);
        world.dungeon = c.level == 0 ? nullptr : &level;
        SteerModeTo(CComponentShop::STOCK_RELIC);
        ShopOf(shop)->StockItems();
        const std::vector<CEntity*> relics = Live("JUVO_RELIC");
        ASSERT_EQ(relics.size(), 1u) << c.level;
        const auto* pickup = dynamic_cast<const CComponentPickup*>(relics[0]->GetComponent(COMPONENT_PICKUP));
        ASSERT_NE(pickup, nullptr);
        EXPECT_TRUE(pickup->IsForSale());
        EXPECT_EQ(pickup->GetLevelPrice(), c.price) << "level " << c.level;
        world.dungeon = nullptr;
        Entities().DestroyEntity(relics[0], false, true);
        Tick();
    }
}

} // namespace
