/*
 * Checks how a player's profile and pins change the stats of the avatar, and that the changes can
 * be taken back completely. The avatars are real entities with the game's stats component in a
 * headless world, while a fake of the world links supplies the avatar for each slot and the pin
 * table. A test fills the links, calls AddPlayerRules for a slot and reads the totals back from
 * the avatar. An avatar has to be in the links before rules are added for its slot, and the rules
 * have to be cleared while the world still exists.
 */
#include "game/rules/GameRuleSet.h"

#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/ComponentStatsDef.h"
#include "game/components/StatModifierRegister.h"
#include "game/rules/RulesWorldLinks.h"
#include "game/session/ProfileData.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

// Both tables are plain maps that a test fills directly. A slot or pin that is not in them is
// answered as absent, which is how the tests make a player without an avatar or a pin index with
// no definition.
class CFakeLinks : public IRulesWorldLinks {
public:
    // No level stats are offered, and the counters passed in are left as they are.
    bool GetLevelStats(std::uint8_t, SScoreCounters&) const override { return false; }
    CHandle<CEntity> GetAvatar(std::uint8_t slot) const override
    {
        const auto found = avatars.find(slot);
        return found == avatars.end() ? CHandle<CEntity>() : found->second;
    }
    const SPinInfo* GetPinDef(std::uint32_t index) const override
    {
        const auto found = pins.find(index);
        // The pointer leads into the map. Adding other pins does not move it, but assigning the
        // same index again changes the record behind it.
        return found == pins.end() ? nullptr : &found->second;
    }

    std::map<std::uint8_t, CHandle<CEntity>> avatars;
    std::map<std::uint32_t, SPinInfo> pins;
};

// These two match the function types that the scoped registrations in SetUp take. Each returns a
// new object and keeps no pointer to it, so the caller takes it over.
IComponentDef* MakeStatsDef(CArchetypeManager* archetypes) { return new CComponentStatsDef(archetypes); }
IComponent* MakeStats(CEntity* entity, const IComponentDef* def) { return new CComponentStats(entity, def); }

// The last four arguments are the numbers of level-ups bought for each stat. The pins stay as
// SProfileData sets them up, and a test that wants some has to fill in pinLevel and equippedPins
// itself.
SProfileData Profile(std::uint8_t level, std::uint8_t health, std::uint8_t damage, std::uint8_t rate,
                     std::uint8_t speed)
{
    SProfileData profile;
    profile.level = level;
    profile.healthLevel = health;
    profile.damageLevel = damage;
    profile.rateLevel = rate;
    profile.speedLevel = speed;
    return profile;
}

// Every pin gets 5 levels, above the highest pin level used in these tests, so the pin's own
// maximum does not come into play.
SPinInfo Pin(std::int32_t index, float levelValue, std::vector<SBonusInfo> bonuses)
{
    SPinInfo pin;
    pin.index = index;
    pin.levels = 5;
    pin.levelValue = levelValue;
    pin.bonuses = std::move(bonuses);
    return pin;
}

// Avatars with the game's stats classes and the new-game screen's base
// values, in a headless server world.
class GameRuleSetTest : public TestSupport::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // The stats classes are in place before world.Init, since the avatar's archetype has a
        // STATS component that has to be built with them.
        statsDef = std::make_unique<ComponentTest::CScopedDefClass>(COMPONENT_STATS, &MakeStatsDef);
        statsComponent = std::make_unique<ComponentTest::CScopedComponentClass>(COMPONENT_STATS, &MakeStats);
        // Health 200, damage 15, rate 4 and speed 7 are the base from which every expected total
        // below is worked out.
        Rewrite("Archetypes/Test/RulesAvatar.def",
                "*NAME \"RULES_AVATAR\"\n*ENTITY_PROFILE \"CHARACTERS\"\n*DEFAULT_ENTITY_TEAM \"PLAYERS\"\n"
                "*IS_PLAYER 1\n*COMPONENTS\n{\n    { *COMPONENT \"STATS\" *PARAMS { *HEALTH 200 *DAMAGE 15 "
                "*ATTACK_RATE 4 *MOVEMENT_SPEED 7 } }\n}\n");
        // The world makes its players' avatars of PLAYER.
        Rewrite("Archetypes/Index.def", "{ *FILE \"Archetypes/Test/RulesAvatar.def\" }\n"
                                        "{ *FILE \"Archetypes/Test/BaseActor.def\" }\n"
                                        "{ *FILE \"Archetypes/Test/Player.def\" }\n");
        ASSERT_TRUE(world.Init(1234, nullptr));
        rules.SetWorldLinks(&links);
    }
    void TearDown() override
    {
        // Taking the rules back touches the avatars' stats, so it comes before the handles are
        // dropped and the world is torn down. The destructor of rules would run too late for that.
        rules.Clear();
        links.avatars.clear();
        WorldFixture::TearDown();
    }

    // Spawns an avatar and makes it the one the links give for the slot. A second call for the
    // same slot replaces the handle only; the earlier entity lives on.
    CHandle<CEntity> Avatar(std::uint8_t slot)
    {
        const CHandle<CEntity> avatar =
            Entities().SpawnEntity(1, "RULES_AVATAR", {}, {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
        EXPECT_TRUE(avatar.IsValid());
        // The check above does not stop the function, so an invalid handle has to be kept from
        // being dereferenced.
        if (avatar.IsValid())
            avatar.Get()->SetOwnerPlayerIndex(slot);
        links.avatars[slot] = avatar;
        return avatar;
    }
    static float Stat(const CHandle<CEntity>& avatar, EStatType stat)
    {
        CComponentStats* stats = CComponentStats::Of(avatar.Get());
        // -1 is no total that a test here expects, so an avatar without stats fails the comparison
        // instead of crashing.
        return stats ? stats->GetStat(stat) : -1.0f;
    }
    static void ExpectBase(const CHandle<CEntity>& avatar)
    {
        EXPECT_FLOAT_EQ(Stat(avatar, STAT_HEALTH), 200.0f);
        EXPECT_FLOAT_EQ(Stat(avatar, STAT_DAMAGE), 15.0f);
        EXPECT_FLOAT_EQ(Stat(avatar, STAT_ATTACK_RATE), 4.0f);
        EXPECT_FLOAT_EQ(Stat(avatar, STAT_MOVEMENT_SPEED), 7.0f);
        CComponentStats* stats = CComponentStats::Of(avatar.Get());
        ASSERT_NE(stats, nullptr);
        // Equal totals are not enough: a modifier of zero, or two that cancel out, would leave the
        // four values right. So no stat the avatar has may still carry a modifier.
        for (int stat = 0; stat < STAT_COUNT; ++stat) {
            if (const CStatValue* value = stats->FindStat(static_cast<EStatType>(stat))) {
                EXPECT_TRUE(value->GetModifiers().empty()) << stat;
            }
        }
    }

    CFakeLinks links;
    std::unique_ptr<ComponentTest::CScopedDefClass> statsDef;
    std::unique_ptr<ComponentTest::CScopedComponentClass> statsComponent;
    // Declared after links, so it is destroyed first and its pointer to them does not dangle.
    CGameRuleSet rules{&world};
};

// A level-5 profile with two pins, against the new-game screen's formulas:
// health 200 + 40 × 4 + 20 × 2, damage 15 + 3 × 4 + 2 × 1, rate 4 + 0.5 × 3,
// speed 7 + 0.5 × 2, then the pins.
TEST_F(GameRuleSetTest, TheAvatarShowsTheLevelUpsAndPinsAsTheScreenDoes)
{
    // Level 2, per level 1.5: health and damage cut VALUE and LEVEL_VALUE
    // first (10 + 1), speed runs into its limit, crit chance twice.
    links.pins[3] = Pin(3, 1.5f,
                        {{"EXTRAHEALTH", "", 10.7f},
                         {"MOVESPEED", "", 2.5f},
                         {"CRITCHANCE", "", 5.0f},
                         {"NOT_A_STAT", "", 50.0f}});
    // Level 3, per level 0.5.
    links.pins[40] = Pin(40, 0.5f,
                         {{"EXTRADAMAGE", "", 4.9f},
                          {"EXTRARATE", "", 1.0f},
                          {"EXTRA_XP", "", 10.0f},
                          {"CRITCHANCE", "", 1.0f},
                          {"EXTRA_LIFE", "", 1.0f},
                          {"GOLDFIND", "", 20.0f}});
    SProfileData profile = Profile(5, 2, 1, 3, 2);
    // pinLevel is indexed by the pin, equippedPins by the place it is worn in. Pins 3 and 40 are
    // therefore at levels 2 and 3 wherever they are worn.
    profile.pinLevel[3] = 2;
    profile.pinLevel[40] = 3;
    profile.pinLevel[7] = 1;
    // Pin 7 is not in the table; 200 is no pin index.
    const std::uint8_t equipped[SProfileData::kPinSlotCount] = {3, 255, 7, 40, 200, 255, 255, 255};
    std::copy(std::begin(equipped), std::end(equipped), profile.equippedPins);

    const CHandle<CEntity> avatar = Avatar(2);
    // These three stats are not set in the archetype, so their starting values are read before the
    // rules go on.
    const float critBase = Stat(avatar, STAT_CRIT_CHANCE);
    const float xpBase = Stat(avatar, STAT_XP_MODIFIER);
    const float goldBase = Stat(avatar, STAT_GOLDFIND);
    rules.AddPlayerRules(2, profile);

    // The level-ups give 200 + 160 + 40 = 400. The pin's 10.7 is cut to 10 and its 1.5 per level
    // to 1, and level 2 counts one step above the first: 10 + 1 × 1 = 11.
    EXPECT_FLOAT_EQ(Stat(avatar, STAT_HEALTH), 400.0f + 11.0f);
    // Here 4.9 is cut to 4 and 0.5 per level to 0, so the two steps up to level 3 add nothing.
    // Cutting only after multiplying would give 5.
    EXPECT_FLOAT_EQ(Stat(avatar, STAT_DAMAGE), 29.0f + 4.0f);
    // Rate is not cut to whole numbers: 1 + 0.5 × 2 = 2.
    EXPECT_FLOAT_EQ(Stat(avatar, STAT_ATTACK_RATE), 5.5f + 2.0f);
    // The pin adds 2.5 + 1.5 = 4 to a speed of 8, and the total of 12 is held at 11.
    EXPECT_FLOAT_EQ(Stat(avatar, STAT_MOVEMENT_SPEED), 11.0f);
    EXPECT_FLOAT_EQ(Stat(avatar, STAT_CRIT_CHANCE), critBase + 6.5f + 2.0f);
    EXPECT_FLOAT_EQ(Stat(avatar, STAT_XP_MODIFIER), xpBase + 11.0f);
    EXPECT_FLOAT_EQ(Stat(avatar, STAT_GOLDFIND), goldBase + 21.0f);

    // One modifier per stat, all of the slot's owner.
    CComponentStats* stats = CComponentStats::Of(avatar.Get());
    ASSERT_NE(stats, nullptr);
    // Crit chance comes from two pins and still has a single modifier, so the bonuses are summed
    // before they reach the avatar.
    for (const EStatType stat : {STAT_HEALTH, STAT_CRIT_CHANCE}) {
        const auto& modifiers = stats->FindStat(stat)->GetModifiers();
        ASSERT_EQ(modifiers.size(), 1u) << stat;
        EXPECT_EQ(modifiers[0].owner, rules.GetOwnerId(2));
    }
    // The rules list keeps every named bonus, the unknown name left out.
    EXPECT_EQ(rules.GetPlayerRules(2).size(), 4u + 3u + 6u);
}

TEST_F(GameRuleSetTest, RateAndSpeedStopAtTheirLimits)
{
    struct SRow {
        std::uint8_t rateLevel;
        std::uint8_t speedLevel;
        float pinRate;
        float pinSpeed;
        float rate;
        float speed;
    };
    // The limits are 10 for rate and 11 for speed, just what the highest levels reach: 4 + 0.5 ×
    // 12 = 10 and 7 + 0.5 × 8 = 11. In the row with pins of 2.5 the totals stay below them: 4 + 3
    // + 2.5 = 9.5 and 7 + 1 + 2.5 = 10.5.
    const SRow rows[] = {
        {0, 0, 0.0f, 0.0f, 4.0f, 7.0f},
        {12, 8, 0.0f, 0.0f, 10.0f, 11.0f},
        {12, 8, 2.0f, 2.0f, 10.0f, 11.0f},
        // Levels beyond the screen's are taken as its highest.
        {40, 30, 0.0f, 0.0f, 10.0f, 11.0f},
        {6, 2, 5.0f, 5.0f, 10.0f, 11.0f},
        {6, 2, 2.5f, 2.5f, 9.5f, 10.5f},
        // A negative bonus lowers the total.
        {12, 8, -1.0f, -2.0f, 9.0f, 9.0f},
    };
    const CHandle<CEntity> avatar = Avatar(0);
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << int{row.rateLevel} << " " << int{row.speedLevel} << " " << row.pinRate
                                        << " " << row.pinSpeed);
        // With nothing per level and the pin at level 1, the bonus counts exactly as written in
        // the row. Every row uses the same slot, so each also relies on the previous row's rules
        // being replaced.
        links.pins[0] = Pin(0, 0.0f, {{"EXTRARATE", "", row.pinRate}, {"MOVESPEED", "", row.pinSpeed}});
        SProfileData profile = Profile(1, 0, 0, row.rateLevel, row.speedLevel);
        profile.pinLevel[0] = 1;
        profile.equippedPins[0] = 0;
        rules.AddPlayerRules(0, profile);
        EXPECT_FLOAT_EQ(Stat(avatar, STAT_ATTACK_RATE), row.rate);
        EXPECT_FLOAT_EQ(Stat(avatar, STAT_MOVEMENT_SPEED), row.speed);
    }
}

TEST_F(GameRuleSetTest, AddingAgainReplacesTheRulesAndRemovingLeavesTheBase)
{
    links.pins[1] = Pin(1, 0.0f, {{"EXTRAHEALTH", "", 50.0f}});
    SProfileData strong = Profile(3, 1, 1, 1, 1);
    strong.pinLevel[1] = 1;
    strong.equippedPins[0] = 1;
    const CHandle<CEntity> avatar = Avatar(4);

    rules.AddPlayerRules(4, strong);
    // The second call must not add up with the first. Level 3 gives 40 × 2 = 80 health, one health
    // level 20 and the pin 50.
    rules.AddPlayerRules(4, strong);
    EXPECT_FLOAT_EQ(Stat(avatar, STAT_HEALTH), 200.0f + 80.0f + 20.0f + 50.0f);
    EXPECT_FLOAT_EQ(Stat(avatar, STAT_DAMAGE), 15.0f + 6.0f + 2.0f);

    // A weaker profile is not capped by the stronger one's modifiers.
    rules.AddPlayerRules(4, Profile(2, 0, 0, 0, 0));
    // One level above the first gives 200 + 40 = 240 health and 15 + 3 = 18 damage; nothing of the
    // stronger profile or its pin is left.
    EXPECT_FLOAT_EQ(Stat(avatar, STAT_HEALTH), 240.0f);
    EXPECT_FLOAT_EQ(Stat(avatar, STAT_DAMAGE), 18.0f);

    rules.RemovePlayerRules(4);
    ExpectBase(avatar);
    EXPECT_TRUE(rules.GetPlayerRules(4).empty());
    rules.RemovePlayerRules(4); // nothing left to remove
    ExpectBase(avatar);
}

TEST_F(GameRuleSetTest, SlotsAreSeparateAndOutsideTheTableNothingHappens)
{
    const CHandle<CEntity> first = Avatar(0);
    const CHandle<CEntity> last = Avatar(7);
    rules.AddPlayerRules(0, Profile(2, 0, 0, 0, 0));
    rules.AddPlayerRules(7, Profile(3, 0, 0, 0, 0));
    // The slots run from 0 to 7, so 8 is the first past the end and -1 lies before the start. The
    // profile is a strong one, so rules that landed on a real slot would show in the totals below.
    for (const int slot : {8, -1, 255}) {
        rules.AddPlayerRules(slot, Profile(15, 9, 9, 9, 9));
        rules.RemovePlayerRules(slot);
        EXPECT_TRUE(rules.GetPlayerRules(slot).empty());
        // 0 stands for no owner, which is why no real slot may have it.
        EXPECT_EQ(rules.GetOwnerId(slot), 0u);
    }
    EXPECT_FLOAT_EQ(Stat(first, STAT_HEALTH), 240.0f);
    EXPECT_FLOAT_EQ(Stat(last, STAT_HEALTH), 280.0f);
    rules.RemovePlayerRules(0);
    ExpectBase(first);
    EXPECT_FLOAT_EQ(Stat(last, STAT_HEALTH), 280.0f);

    // Clear, as the destructor runs it, takes every slot's rules back.
    rules.Clear();
    ExpectBase(last);
}

// The rule set has to remember which avatar it changed. Asking the links again on removal would
// give the new avatar and leave the old one with its modifiers.
TEST_F(GameRuleSetTest, RulesComeOffTheAvatarTheyWentOnto)
{
    const CHandle<CEntity> old = Avatar(3);
    rules.AddPlayerRules(3, Profile(4, 0, 0, 0, 0));
    // Both avatars are alive now, but the links know only the new one.
    const CHandle<CEntity> rebuilt = Avatar(3);
    rules.RemovePlayerRules(3);
    ExpectBase(old);
    // The new avatar did not take over the rules by itself; they reach an avatar through
    // AddPlayerRules.
    ExpectBase(rebuilt);

    // Without an avatar the rules are kept but go nowhere; a gone avatar is
    // no harm either.
    rules.AddPlayerRules(3, Profile(4, 0, 0, 0, 0));
    // The avatar goes while it still carries the rules, so the removal that follows meets a handle
    // whose entity is gone.
    Entities().DestroyEntityNow(rebuilt.Get()->GetId(), false);
    rules.RemovePlayerRules(3);
    links.avatars.erase(3);
    rules.AddPlayerRules(5, Profile(4, 0, 0, 0, 0));
    // One rule each for health, damage, rate and speed, present even when the level-ups for a stat
    // are zero.
    EXPECT_EQ(rules.GetPlayerRules(5).size(), 4u);
}

// Modifiers are removed by their owner's id. If two owners shared one, taking back the rules of
// one would also strip the other's modifiers.
TEST_F(GameRuleSetTest, OwnerIdsAreNeverZeroAndNeverShared)
{
    std::set<std::uint32_t> ids;
    for (int slot = 0; slot < CGameRuleSet::kSlots; ++slot)
        ids.insert(rules.GetOwnerId(slot));
    const IStatModifierRegister buff;
    ids.insert(buff.GetOwnerId());
    const CGameRuleSet other(&world);
    for (int slot = 0; slot < CGameRuleSet::kSlots; ++slot)
        ids.insert(other.GetOwnerId(slot));
    // The set drops repeated ids, so the full count is reached only if the slots of both rule sets
    // and the buff all differ.
    EXPECT_EQ(ids.size(), 2u * CGameRuleSet::kSlots + 1u);
    EXPECT_FALSE(ids.contains(0u));

    // So a buff's modifier on the same stat stands beside the rules'.
    const CHandle<CEntity> avatar = Avatar(1);
    CComponentStats* stats = CComponentStats::Of(avatar.Get());
    ASSERT_NE(stats, nullptr);
    // Added before the rules, under the buff's own id. The total is 200 + 5 + 40 = 245, and
    // removing the rules takes back only the 40.
    stats->AddModifier(STAT_HEALTH, STAT_MODIFIER_ADD, 5.0f, buff.GetOwnerId(), STAT_PRIORITY_MEDIUM);
    rules.AddPlayerRules(1, Profile(2, 0, 0, 0, 0));
    EXPECT_FLOAT_EQ(Stat(avatar, STAT_HEALTH), 245.0f);
    rules.RemovePlayerRules(1);
    EXPECT_FLOAT_EQ(Stat(avatar, STAT_HEALTH), 205.0f);
}

} // namespace
