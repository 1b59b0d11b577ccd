/*
 * Checks the drop manager, which picks a type out of a bit mask, then one of its archetypes by
 * weight, and either reports the id or spawns an entity from it. Share tests repeat the pick 10000
 * times and compare the results with odds worked out by hand. The others cover where a drop
 * appears, masks that give nothing, whether types are loaded, and the debug crosses. The fixture
 * stacks an entity manager and a drop manager on the tables of DropWorld and takes them down in
 * reverse.
 */
#include "game/rules/DropManager.h"

#include "core/math/Random.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "tests/game/rules/DropTestUtil.h"
#include "tests/support/NullDbgDraw.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using DropTest::DropWorld;
using DropTest::TypeBlock;

// Bit n of a mask selects drop type n. MEDAL has no entries in the fixture's table, so it serves
// as the empty type.
constexpr std::uint32_t kGold = 1u << DROP_TYPE_GOLD;
constexpr std::uint32_t kWeapon = 1u << DROP_TYPE_WEAPON;
constexpr std::uint32_t kJuvo = 1u << DROP_TYPE_JUVO;
constexpr std::uint32_t kMedal = 1u << DROP_TYPE_MEDAL;

void ExpectVector(const CVector3& actual, const CVector3& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

class DropManagerTest : public DropWorld {
protected:
    void SetUp() override
    {
        DropWorld::SetUp();
        // GOLD 3:1, WEAPON 1:1; JUVO holds the archetype that never loads.
        LoadTable(TypeBlock("GOLD", {{"COIN", "3"}, {"GEM", "1"}}) +
                  TypeBlock("WEAPON", {{"SWORD", "1"}, {"AXE", "1"}}) + TypeBlock("JUVO", {{"BROKEN", "1"}}));
        entities = std::make_unique<CEntityManager>(&world, &manager);
        entities->Init();
        // The drop manager gets plain pointers to the entity manager, the tables and the
        // generator, so these must outlive it.
        drops = std::make_unique<CDropManager>(entities.get(), &defs, &random);
        ASSERT_TRUE(drops->Init());
    }
    void TearDown() override
    {
        // Users go before what they use: drops, then entities, and only then the tables and
        // archetypes that DropWorld::TearDown clears.
        drops.reset();
        entities.reset();
        DropWorld::TearDown();
    }

    // Share of each archetype name over n picks.
    std::map<std::string, double> RollShares(std::uint32_t mask, const std::vector<SProbDropType>& weights,
                                             int n = 10000)
    {
        std::map<std::string, double> shares;
        for (int i = 0; i < n; ++i) {
            // Set anew for each pick, so a roll that reports success without writing an id cannot
            // pass as a repeat of the last one.
            std::uint16_t id = 0xFFFF;
            EXPECT_TRUE(drops->RollDrops(mask, &id, weights));
            shares[manager.GetArchetype(id)->GetName()] += 1.0 / n;
        }
        return shares;
    }
    static void ExpectShares(const std::map<std::string, double>& shares, const std::map<std::string, double>& expected)
    {
        // Both directions are needed. A name that was not expected fails after a single pick, and
        // an expected one that never came up counts as 0.
        for (const auto& [name, share] : shares)
            EXPECT_TRUE(expected.contains(name)) << name << " was picked";
        for (const auto& [name, share] : expected) {
            const auto found = shares.find(name);
            // For a share of 0.375 over 10000 picks the standard deviation is about 0.005, so 0.02
            // allows roughly four of them.
            EXPECT_NEAR(found == shares.end() ? 0.0 : found->second, share, 0.02) << name;
        }
    }
    static SProbDropType Weighted(EDropType type, float current)
    {
        // The full weight is the same for each element and differs from the current one, so a pick
        // that used full weights would show up in the shares.
        SProbDropType element(type, 300.0f);
        element.SetCurrent(current);
        return element;
    }

    CWorld world;
    // The fixed seed keeps the picks the same from run to run, so a share test does not fail now
    // and then by chance.
    CRandom random{1234};
    std::unique_ptr<CEntityManager> entities;
    std::unique_ptr<CDropManager> drops;
};

TEST_F(DropManagerTest, SpawnedDropsFollowTheTypeAndArchetypeWeights)
{
    // Uniform between the two types, then 3:1 and 1:1 within them.
    std::map<std::string, double> shares;
    const int n = 10000;
    std::vector<std::uint16_t> ids;
    for (int i = 0; i < n; ++i) {
        ids.clear();
        // An empty weight list means a uniform pick of the type. COIN then gets 1/2 x 3/4 = 0.375,
        // GEM 1/2 x 1/4 = 0.125, and SWORD and AXE 1/2 x 1/2 = 0.25 each.
        drops->SpawnDrops(kGold | kWeapon, {}, {}, {}, &ids, {});
        ASSERT_EQ(ids.size(), 1u);
        CEntity* drop = entities->GetEntityById(ids[0]).Get();
        ASSERT_NE(drop, nullptr);
        shares[drop->GetArchetype()->GetName()] += 1.0 / n;
        // Each drop is removed at once, and the component log emptied, so 10000 rounds do not pile
        // up.
        entities->DestroyEntityNow(ids[0], false);
        ComponentTest::Log().clear();
    }
    ExpectShares(shares, {{"COIN", 0.375}, {"GEM", 0.125}, {"SWORD", 0.25}, {"AXE", 0.25}});
}

TEST_F(DropManagerTest, TheWeightedListChoosesTheTypeByCurrentWeights)
{
    // Full weights are 300 each: only the current ones may count. MEDAL is
    // not in the mask and JUVO_SPECIAL has no entries: both are passed over.
    const std::vector<SProbDropType> weights = {Weighted(DROP_TYPE_GOLD, 1.0f), Weighted(DROP_TYPE_MEDAL, 50.0f),
                                                Weighted(DROP_TYPE_WEAPON, 3.0f),
                                                Weighted(DROP_TYPE_JUVO_SPECIAL, 50.0f)};
    // GOLD at 1 and WEAPON at 3 make a total of 4. COIN gets 1/4 x 3/4 = 0.1875, GEM 1/4 x 1/4 =
    // 0.0625, and SWORD and AXE 3/4 x 1/2 = 0.375 each. With full weights the types would be even
    // and COIN would reach 0.375.
    ExpectShares(RollShares(kGold | kWeapon | (1u << DROP_TYPE_JUVO_SPECIAL), weights),
                 {{"COIN", 0.1875}, {"GEM", 0.0625}, {"SWORD", 0.375}, {"AXE", 0.375}});
}

TEST_F(DropManagerTest, AListThatGivesNoChanceFallsBackToTheUniformPick)
{
    struct SCase {
        const char* what;
        std::vector<SProbDropType> weights;
    };
    // JUVO has entries but is outside the mask used below, so its weight may not count. The NaN
    // needs care in the code under test: added to a total it makes the total NaN, and ordered
    // comparisons with that are false.
    const SCase cases[] = {
        {"empty", {}},
        {"only unset types", {Weighted(DROP_TYPE_MEDAL, 10.0f), Weighted(DROP_TYPE_JUVO, 10.0f)}},
        {"all zero", {Weighted(DROP_TYPE_GOLD, 0.0f), Weighted(DROP_TYPE_WEAPON, 0.0f)}},
        {"negative and not a number",
         {Weighted(DROP_TYPE_GOLD, -5.0f), Weighted(DROP_TYPE_WEAPON, std::numeric_limits<float>::quiet_NaN())}},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.what);
        ExpectShares(RollShares(kGold | kWeapon, test.weights),
                     {{"COIN", 0.375}, {"GEM", 0.125}, {"SWORD", 0.25}, {"AXE", 0.25}});
    }
}

TEST_F(DropManagerTest, TheDropIsMadeWhereAskedWithoutAParentAndTheIdIsAppended)
{
    const CHandle<CEntity> owner = entities->SpawnEntityWithDefaultTeam("RING", {}, {}, {}, -1, {}, 0, false, 0, 0);
    ASSERT_TRUE(owner.IsValid());
    // The list starts with the owner's id, which shows that spawning appends and does not clear or
    // overwrite.
    std::vector<std::uint16_t> ids = {owner.Get()->GetId()};
    const CVector3 at(1.0f, 2.0f, 3.0f);
    const CVector3 velocity(0.0f, 10.0f, -2.0f);
    drops->SpawnDrops(kWeapon, at, velocity, owner, &ids, {});

    ASSERT_EQ(ids.size(), 2u) << "appended after what the list held";
    EXPECT_EQ(ids[0], owner.Get()->GetId());
    CEntity* drop = entities->GetEntityById(ids[1]).Get();
    ASSERT_NE(drop, nullptr);
    ExpectVector(drop->GetPosition(), at);
    EXPECT_TRUE(drop->GetArchetype()->GetName() == "SWORD" || drop->GetArchetype()->GetName() == "AXE");
    EXPECT_FALSE(drop->GetParentHandle().IsValid()) << "the owner is not the drop's parent";

    // The owner, the weapon and this gold drop make the 3 entities expected next.
    drops->SpawnDrops(kGold, at, {}, {}, nullptr, {});
    EXPECT_EQ(entities->GetEntityCount(), 3u) << "without a list the drop is still made";
}

TEST_F(DropManagerTest, NothingIsPickedWithoutEntriesOrAnOutput)
{
    std::vector<std::uint16_t> ids;
    // No bit at all, a type without entries, and bits above the types. The weight of 5 for MEDAL
    // must not make it pickable.
    for (std::uint32_t mask : {0u, kMedal, 0xFFFFFF00u}) {
        SCOPED_TRACE(mask);
        drops->SpawnDrops(mask, {}, {}, {}, &ids, {Weighted(DROP_TYPE_MEDAL, 5.0f)});
        // A marker value: a failed roll must leave the output as it was.
        std::uint16_t id = 77;
        EXPECT_FALSE(drops->RollDrops(mask, &id));
        EXPECT_EQ(id, 77);
    }
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(entities->GetEntityCount(), 0u);
    // GOLD has entries, so the null output alone makes this fail.
    EXPECT_FALSE(drops->RollDrops(kGold, nullptr));

    // An archetype that cannot be made spawns nothing and appends nothing.
    drops->SpawnDrops(kJuvo, {}, {}, {}, &ids, {});
    EXPECT_TRUE(ids.empty());
    std::uint16_t id = 0;
    EXPECT_TRUE(drops->RollDrops(kJuvo, &id)) << "rolling does not need it loaded";
    EXPECT_EQ(id, Id("BROKEN"));
}

TEST_F(DropManagerTest, ReadyWhenEveryArchetypeOfTheSetTypesIsLoaded)
{
    EXPECT_TRUE(drops->AreDropTypesReady(0));
    EXPECT_TRUE(drops->AreDropTypesReady(kMedal)) << "a type without entries is ready";
    EXPECT_FALSE(drops->AreDropTypesReady(kGold)) << "not acquired yet";

    ASSERT_TRUE(manager.AcquireArchetypeByName("COIN"));
    EXPECT_FALSE(drops->AreDropTypesReady(kGold)) << "GEM is still not loaded";
    // COIN is now held twice, once by name and once through GOLD.
    ASSERT_TRUE(defs.AcquireDropTypes(kGold | kWeapon));
    EXPECT_TRUE(drops->AreDropTypesReady(kGold | kWeapon | kMedal));

    EXPECT_FALSE(defs.AcquireDropTypes(kJuvo));
    EXPECT_FALSE(drops->AreDropTypesReady(kJuvo)) << "a failed acquisition leaves it unloaded";
    EXPECT_FALSE(drops->AreDropTypesReady(kGold | kJuvo));

    // The release includes JUVO, whose acquisition failed but still counted. COIN needs the
    // release by name as well to get back to 0.
    defs.ReleaseDropTypes(kGold | kWeapon | kJuvo);
    manager.ReleaseArchetypeByName("COIN");
    EXPECT_FALSE(drops->AreDropTypesReady(kWeapon)) << "released to 0 unloads";
}

// Keeps the midpoint of each line. The lines of a cross are centred on its spawn point, so the
// midpoints give the position whatever the length or direction of the arms.
class CRecordingDrawer final : public TestSupport::CNullDbgDraw {
public:
    void DrawLine(const CVector3& start, const CVector3& end, const CColor&) override
    {
        centres.push_back((start + end) * 0.5f);
    }
    std::vector<CVector3> centres;
};

TEST_F(DropManagerTest, DebugDrawingCrossesTheLast16SpawnPoints)
{
    for (int i = 0; i < 20; ++i)
        drops->SpawnDrops(kGold, CVector3(static_cast<float>(i), 0.0f, 0.0f), {}, {}, nullptr, {});
    CRecordingDrawer drawer;
    drops->DrawDebug(drawer);
    EXPECT_TRUE(drawer.centres.empty()) << "only while switched on";

    // The 20 points were gathered while drawing was off, so switching it on later still shows
    // them.
    drops->SetDebugDraw(true);
    drops->DrawDebug(drawer);
    ASSERT_EQ(drawer.centres.size(), 3u * CDropManager::kDebugPointCount);
    for (std::size_t i = 0; i < CDropManager::kDebugPointCount; ++i) {
        SCOPED_TRACE(i);
        for (std::size_t line = 0; line < 3; ++line)
            ExpectVector(drawer.centres[3 * i + line], CVector3(static_cast<float>(i + 4), 0.0f, 0.0f));
    }

    ASSERT_TRUE(drops->Init());
    drawer.centres.clear();
    drops->DrawDebug(drawer);
    EXPECT_TRUE(drawer.centres.empty()) << "Init forgets them";
}

} // namespace
