/*
 * Checks what a pickup definition reads from its parameter text, what its getters then answer, and
 * which resources it asks for and gives back. Each test parses a PICKUP block with Make, or calls
 * a static helper, and compares the result with literal tables. The resource tests share Log(),
 * which is cleared just before each call whose entries are compared, and meta.log.failing, which
 * names a request that must fail. There the order is fixed: make the definition, acquire, then
 * release.
 */
#include "game/components/interaction/ComponentPickup.h"
#include "tests/game/components/DefKeyTable.h"
#include "tests/game/components/InteractionDefsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace DefsTest;

namespace {

using Pickup = CComponentPickupDef;
using Names = std::vector<std::string>;

// The flag is a template argument so that each instance is a plain function whose address fits the
// table. A set flag becomes 1.0, which lets flags and real numbers share the same default and
// value columns.
template <std::uint32_t Flag> double FlagOf(const IComponentDef& def)
{
    return static_cast<const Pickup&>(def).HasFlag(Flag) ? 1.0 : 0.0;
}
// The getter takes a key, so it needs this wrapper to fit the reader column. Key 0 always selects
// the plain text.
std::string PlainName(const IComponentDef& def) { return static_cast<const Pickup&>(def).GetRandomName(0); }
std::string PlainDesc(const IComponentDef& def) { return static_cast<const Pickup&>(def).GetRandomDesc(0); }
std::string PlainTexture(const IComponentDef& def) { return static_cast<const Pickup&>(def).GetInventoryTexture(0); }

// A row holds component, key, reader, default, text to write and number expected back. DROP_FORCE,
// for instance, must read 4.0 when it is absent and 7.5 after "7.5" is written.
const SNumberKey kNumberKeys[] = {
    {"PICKUP", "EQUIPABLE", &FlagOf<PICKUP_FLAG_EQUIPABLE>, 0, "1", 1},
    {"PICKUP", "USE_ON_EQUIP", &FlagOf<PICKUP_FLAG_USE_ON_EQUIP>, 0, "1", 1},
    {"PICKUP", "USABLE", &FlagOf<PICKUP_FLAG_USABLE>, 0, "1", 1},
    {"PICKUP", "ACCUMULABLE", &FlagOf<PICKUP_FLAG_ACCUMULABLE>, 0, "1", 1},
    {"PICKUP", "PICK_ALWAYS", &FlagOf<PICKUP_FLAG_PICK_ALWAYS>, 0, "1", 1},
    {"PICKUP", "DESTROY_AFTER_PICK", &FlagOf<PICKUP_FLAG_DESTROY_AFTER_PICK>, 0, "1", 1},
    {"PICKUP", "UNIQUE", &FlagOf<PICKUP_FLAG_UNIQUE>, 0, "1", 1},
    {"PICKUP", "RANDOM_ACTIONS", &FlagOf<PICKUP_FLAG_RANDOM_ACTIONS>, 0, "1", 1},
    {"PICKUP", "RANDOM_DESC", &FlagOf<PICKUP_FLAG_RANDOM_DESC>, 0, "1", 1},
    {"PICKUP", "DROP_FORCE", &Number<Pickup, &Pickup::GetDropForce>, 4.0, "7.5", 7.5},
    {"PICKUP", "PRICE", &Number<Pickup, &Pickup::GetPrice>, 20, "150", 150},
    {"PICKUP", "VALUE", &Number<Pickup, &Pickup::GetValue>, 10, "3", 3},
    {"PICKUP", "HIDESTATS", &Number<Pickup, &Pickup::HidesStats>, 0, "1", 1},
};

// These rows carry only a default, the empty string. PICKUPTYPE has no row because only exact kind
// names parse; it has a test of its own.
const STextKey kTextKeys[] = {
    {"PICKUP", "ONUSEFX", &Text<Pickup, &Pickup::GetOnUseEffect>, ""},
    {"PICKUP", "SHOWGUIMSG", &Text<Pickup, &Pickup::GetShowMessage>, ""},
    {"PICKUP", "ONUSEGUIMSG", &Text<Pickup, &Pickup::GetOnUseMessage>, ""},
    {"PICKUP", "QUOTE", &Text<Pickup, &Pickup::GetQuote>, ""},
    {"PICKUP", "ITEMNAME", &PlainName, ""},
    {"PICKUP", "DESC", &PlainDesc, ""},
    {"PICKUP", "INVENTORY_TEXTURE", &PlainTexture, ""},
};

// Neither null nor the type is checked here, so assert that the pointer is not null first and pass
// only definitions made as "PICKUP".
const Pickup& As(const DefPtr& def)
{
    return static_cast<const Pickup&>(*def);
}

// The gaps are intended: the second name has no description and the third entry is an empty block,
// so their defaults show. Both lists hold three entries, so one draw modulo 3 lands on the same
// index in each.
const char* const kRelic = "*PICKUPTYPE \"RELIC\" *RANDOM_DESC 1 *ITEMNAME \"Relic\" *DESC \"Old.\" "
                           "*INVENTORY_TEXTURE \"Textures/Relic.tex\" "
                           "*NAMES { { *NAME \"Ash\" *DESC \"Grey.\" } { *NAME \"Bone\" } { } } "
                           "*TEXTURES { { *TEXTURE \"Textures/A.tex\" } { *TEXTURE \"Textures/B.tex\" } "
                           "{ *TEXTURE \"Textures/C.tex\" } }";

} // namespace

TEST_F(InteractionDefs, PickupKeysReadTheirDefaultsAndTheirValues)
{
    ExpectKeyTable(kNumberKeys, kTextKeys,
                   [this](const char* component, const char* params) { return Make(component, params); });
}

TEST_F(InteractionDefs, PickupKindsAreExactNamesInTheirOrder)
{
    // The index of a name is the enum value expected for it. A kind added before PICKUP_TYPE_COUNT
    // needs its name here at the same place, or the loop reads past the array.
    const char* const kinds[] = {"OBJECT", "WEAPON", "GOLD", "HEALTHPOTION", "EXPERIENCE",
                                 "HEALTHORB", "MEDAL", "ZUMBRA", "RELIC"};
    for (std::int32_t i = 0; i < PICKUP_TYPE_COUNT; ++i) {
        SCOPED_TRACE(kinds[i]);
        DefPtr def = Make("PICKUP", (std::string("*PICKUPTYPE \"") + kinds[i] + "\"").c_str());
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(As(def).GetPickupType(), i);
    }
    // Leaving the key out gives OBJECT, whereas writing it with an empty name fails the
    // definition.
    DefPtr plain = Make("PICKUP", "");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(As(plain).GetPickupType(), PICKUP_OBJECT);
    // Any other spelling fails the definition, and so the archetype.
    for (const char* name : {"relic", "Relic", "RELIC ", "", "NONE"}) {
        SCOPED_TRACE(name);
        // The case with a trailing space shows that the value is compared without trimming, and
        // the lower-case ones that letter case counts.
        EXPECT_EQ(Make("PICKUP", (std::string("*PICKUPTYPE \"") + name + "\"").c_str()), nullptr);
    }
}

TEST_F(InteractionDefs, PickupRandomListsAreReadOnlyWithRandomDesc)
{
    // Both lists are well formed, so only the absent RANDOM_DESC can explain why they stay empty.
    const std::string lists = "*NAMES { { *NAME \"Ash\" } } *TEXTURES { { *TEXTURE \"Textures/A.tex\" } }";
    DefPtr without = Make("PICKUP", lists.c_str());
    ASSERT_NE(without, nullptr);
    EXPECT_TRUE(As(without).GetRandomNames().empty());
    EXPECT_TRUE(As(without).GetRandomTextures().empty());

    DefPtr relic = Make("PICKUP", kRelic);
    ASSERT_NE(relic, nullptr);
    const auto& names = As(relic).GetRandomNames();
    // The empty block counts as an entry. It has to, because the size of the list is the modulus
    // of the draw.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].name, "Ash");
    EXPECT_EQ(names[0].desc, "Grey.");
    EXPECT_EQ(names[1].name, "Bone");
    EXPECT_EQ(names[1].desc, "Just a random guy.");
    EXPECT_EQ(names[2].name, "Unknown");
    ASSERT_EQ(As(relic).GetRandomTextures().size(), 3u);
    EXPECT_EQ(As(relic).GetRandomTextures()[2].texture, "Textures/C.tex");
    // Parsing stores only the path; the handle stays -1 until the definition acquires its
    // resources.
    EXPECT_EQ(As(relic).GetRandomTextures()[2].handle, -1);
}

TEST_F(InteractionDefs, PickupLooksUpByKeyTheSameOnEveryMachine)
{
    DefPtr relic = Make("PICKUP", kRelic);
    ASSERT_NE(relic, nullptr);
    // Key 0 is no key: the plain texts.
    EXPECT_EQ(As(relic).GetRandomName(0), "Relic");
    EXPECT_EQ(As(relic).GetRandomDesc(0), "Old.");
    EXPECT_EQ(As(relic).GetInventoryTexture(0), "Textures/Relic.tex");
    // The first draw of the generator seeded with the key, modulo 3.
    struct SCase {
        std::uint16_t key;
        const char* name;
        const char* desc;
        const char* texture;
    };
    // One index serves name, description and texture together: key 7 lands on entry 1 and so gives
    // Bone, the default description and B.tex. Changing the generator, or drawing once more before
    // the lookup, would break these rows. 65535 is the largest key that fits.
    const SCase cases[] = {
        {1, "Unknown", "Just a random guy.", "Textures/C.tex"},
        {2, "Ash", "Grey.", "Textures/A.tex"},
        {7, "Bone", "Just a random guy.", "Textures/B.tex"},
        {100, "Unknown", "Just a random guy.", "Textures/C.tex"},
        {65535, "Bone", "Just a random guy.", "Textures/B.tex"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(As(relic).GetRandomName(c.key), c.name);
        EXPECT_EQ(As(relic).GetRandomDesc(c.key), c.desc);
        EXPECT_EQ(As(relic).GetInventoryTexture(c.key), c.texture);
    }

    // Without RANDOM_DESC, or with empty lists, every key shows the plain texts.
    DefPtr plain = Make("PICKUP", "*PICKUPTYPE \"RELIC\" *ITEMNAME \"Relic\" *NAMES { { *NAME \"Ash\" } }");
    // Here the flag is set but the lists are empty, so the getters must fall back before taking a
    // draw modulo a size of zero.
    DefPtr empty = Make("PICKUP", "*RANDOM_DESC 1 *ITEMNAME \"Relic\" *INVENTORY_TEXTURE \"Textures/Relic.tex\"");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(As(plain).GetRandomName(2), "Relic");
    EXPECT_EQ(As(empty).GetRandomName(2), "Relic");
    EXPECT_EQ(As(empty).GetInventoryTexture(2), "Textures/Relic.tex");
}

TEST_F(InteractionDefs, PickupCoinVariantFollowsTheKeysDraw)
{
    DefPtr gold = Make("PICKUP", "*PICKUPTYPE \"GOLD\"");
    ASSERT_NE(gold, nullptr);
    // Keys whose draw (100 x n / 32767) lies on either side of the weight
    // sums 80, 94 and 99.
    struct SCase {
        std::uint16_t key;
        std::int32_t variant;
        std::uint32_t goldValue;
        float scale;
    };
    // The draws are about 0.003 apart, so the rows sit as close to a limit as they can: n = 26213
    // gives 79.998 and variant 0, n = 26214 gives 80.001 and variant 1. A weight or a rounding
    // that shifts slightly shows up here.
    const SCase cases[] = {
        {1, 0, 1, 1.0f},        // draw 0.13
        {8015, 0, 1, 1.0f},     // 79.995
        {28084, 0, 1, 1.0f},    // 79.998
        {18050, 1, 2, 1.2f},    // 80.001
        {9420, 1, 2, 1.2f},     // 93.997
        {29489, 2, 5, 1.7f},    // 94.00006
        {9923, 3, 10, 2.0f},    // 99.008
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.key);
        std::uint32_t goldValue = 0;
        CVector3 scale;
        CColor colour;
        EXPECT_EQ(As(gold).GetCoinVariant(c.key, &goldValue, &scale, &colour), c.variant);
        EXPECT_EQ(goldValue, c.goldValue);
        EXPECT_FLOAT_EQ(scale.x, c.scale);
        EXPECT_FLOAT_EQ(scale.z, c.scale);
        EXPECT_FLOAT_EQ(colour.a, 1.0f);
    }
    // Not GOLD: the outputs stay as they were.
    DefPtr object = Make("PICKUP", "");
    ASSERT_NE(object, nullptr);
    // 77 is no coin's worth, so it shows that nothing was written. The same key 18050 would give
    // variant 1 on a GOLD pickup.
    std::uint32_t goldValue = 77;
    EXPECT_EQ(As(object).GetCoinVariant(18050, &goldValue), -1);
    EXPECT_EQ(goldValue, 77u);
}

TEST_F(InteractionDefs, PickupStatsLinesFollowEachStatsDisplayKind)
{
    struct SCase {
        PickupStatMap stats;
        const char* text;
    };
    // A line is label, sign, number and line break, except where the label stands alone. In the
    // last row the plus sign counts towards the 15 characters, which leaves 14 digits of
    // 100000002004087734272.
    const SCase cases[] = {
        {{{STAT_HEALTH, 20.0f}}, "Health +20\n"},
        // Integer stats are rounded; a negative number brings its own sign.
        {{{STAT_DAMAGE, 2.6f}}, "Damage +3\n"},
        {{{STAT_HEALTH, -5.0f}}, "Health -5\n"},
        {{{STAT_CRIT_CHANCE, 12.5f}}, "Critical Chance +12.5%\n"},
        {{{STAT_BLOCK_CHANCE, -3.0f}}, "Block Chance -3.0%\n"},
        // Plain stats: whole, tenths, else hundredths.
        {{{STAT_MOVEMENT_SPEED, 2.0f}}, "Speed +2\n"},
        {{{STAT_MOVEMENT_SPEED, 0.5f}}, "Speed +0.5\n"},
        {{{STAT_ATTACK_RATE, 0.25f}}, "Attack Rate +0.25\n"},
        {{{STAT_ATTACK_RATE, -0.25f}}, "Attack Rate -0.25\n"},
        {{{STAT_WEAPON_POWER, 3.0f}}, "Weapons Last Longer\n"},
        // A stat without a label leaves only its line break.
        {{{STAT_RANGE, 5.0f}}, "\n"},
        // Ascending stat order, whatever the insertion.
        {{{STAT_HOMING_MISSILE_PROB, 10.0f}, {STAT_HEALTH, 1.0f}, {STAT_RANGE, 1.0f}},
         "Health +1\n\nHoming Missile Chance +10.0%\n"},
        // The number is cut at 15 characters.
        {{{STAT_GOLDFIND, 1.0e20f}}, "Goldfind +10000000200408\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text;
        // The lines are appended to the string, so each case starts with a new empty one and the
        // comparison covers the whole output.
        CComponentPickupDef::AppendStatsLines(text, c.stats);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(InteractionDefs, PickupResourcesAreAskedInTheirOrderAndGivenBack)
{
    struct SCase {
        const char* params;
        Names acquired;
    };
    // A request is logged as kind and name. The four coin textures share one path and are still
    // asked for one by one, so each needs its own release. Neither the relic nor the gold asks for
    // JUVOPICKFX.
    const SCase cases[] = {
        {"*INVENTORY_TEXTURE \"Textures/Box.tex\" *ONUSEFX \"POOF\"",
         {"tex:Textures/Box.tex", "arch:JUVOPICKFX", "arch:POOF", "gui:GUI/ItemPrice.gui"}},
        {kRelic,
         {"tex:Textures/Relic.tex", "tex:Textures/A.tex", "tex:Textures/B.tex", "tex:Textures/C.tex",
          "gui:GUI/ItemPrice.gui"}},
        {"*PICKUPTYPE \"GOLD\"",
         {"gui:GUI/ItemPrice.gui", "model:Models/Coin.mdl", "model:Models/Coin2.mdl", "model:Models/Coin3.mdl",
          "model:Models/Coin4.mdl", "tex:Textures/coin_D.tex", "tex:Textures/coin_D.tex", "tex:Textures/coin_D.tex",
          "tex:Textures/coin_D.tex"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.params);
        DefPtr def = Make("PICKUP", c.params);
        ASSERT_NE(def, nullptr);
        Log().clear();
        EXPECT_TRUE(def->AcquireCounted());
        EXPECT_EQ(Log(), c.acquired);
        Log().clear();
        def->ReleaseCounted();
        // One release for every acquisition.
        ASSERT_EQ(Log().size(), c.acquired.size());
        // Textures, models and panels are released by handle, not by name, so the two logs can
        // only be matched by counting per kind. For GOLD that is one gui, four model and four tex
        // on both sides.
        for (const std::string& asked : c.acquired) {
            const std::string kind = asked.substr(0, asked.find(':'));
            EXPECT_EQ(std::count_if(Log().begin(), Log().end(),
                                    [&](const std::string& given) { return given.rfind("-" + kind + ":", 0) == 0; }),
                      std::count_if(c.acquired.begin(), c.acquired.end(),
                                    [&](const std::string& a) { return a.rfind(kind + ":", 0) == 0; }))
                << kind;
        }
        // Release must also forget the handles, or a later lookup would hand out one that was
        // given back.
        EXPECT_EQ(As(def).GetPricePanelHandle(), -1);
        EXPECT_TRUE(As(def).GetCoinModels().empty());
    }
}

TEST_F(InteractionDefs, GoldCoinsReleaseLastVariantFirstAndShowTheirHandles)
{
    DefPtr gold = Make("PICKUP", "*PICKUPTYPE \"GOLD\"");
    ASSERT_NE(gold, nullptr);
    ASSERT_TRUE(gold->AcquireCounted());
    // Handles rise from 10 in asking order: the panel, four models, four textures.
    EXPECT_EQ(As(gold).GetCoinModels(), (std::vector<std::int32_t>{11, 12, 13, 14}));
    EXPECT_EQ(As(gold).GetCoinTextures(), (std::vector<std::int32_t>{15, 16, 17, 18}));
    // -7 is neither a real handle nor the -1 of an unloaded one, so it tells an untouched output
    // from a reset one.
    std::int32_t model = -7;
    std::int32_t texture = -7;
    // Null outputs are skipped. Key 18050 gives variant 1, which indexes both lists: model 12 and
    // texture 16.
    EXPECT_EQ(As(gold).GetCoinVariant(18050, nullptr, nullptr, nullptr, &model, &texture), 1);
    EXPECT_EQ(model, 12);
    EXPECT_EQ(texture, 16);
    Log().clear();
    gold->ReleaseCounted();
    // This is the exact reverse of the asking order, down to the panel that was asked for first.
    EXPECT_EQ(Log(), (Names{"-tex:18", "-tex:17", "-tex:16", "-tex:15", "-model:14", "-model:13", "-model:12",
                            "-model:11", "-gui:10"}));
    // Without acquired coins the handles are left as they were.
    model = -7;
    As(gold).GetCoinVariant(18050, nullptr, nullptr, nullptr, &model);
    EXPECT_EQ(model, -7);
}

TEST_F(InteractionDefs, PickupReleaseEmptiesTheRandomTexturesUntilTheNextLoad)
{
    DefPtr relic = Make("PICKUP", kRelic);
    ASSERT_NE(relic, nullptr);
    ASSERT_TRUE(relic->AcquireCounted());
    // Key 2 draws entry 0, so the handle must be that of Textures/A.tex.
    EXPECT_EQ(As(relic).GetInventoryTextureHandle(2), As(relic).GetRandomTextures()[0].handle);
    EXPECT_NE(As(relic).GetInventoryTextureHandle(2), -1);
    relic->ReleaseCounted();
    // The entries themselves go, not just their handles, so key 2 falls back to the plain texture
    // afterwards.
    EXPECT_TRUE(As(relic).GetRandomTextures().empty());
    EXPECT_EQ(As(relic).GetInventoryTexture(2), "Textures/Relic.tex");
    EXPECT_EQ(As(relic).GetInventoryTextureHandle(2), -1);
    // A second acquisition has no list to load.
    Log().clear();
    ASSERT_TRUE(relic->AcquireCounted());
    EXPECT_EQ(Log(), (Names{"tex:Textures/Relic.tex", "gui:GUI/ItemPrice.gui"}));
    relic->ReleaseCounted();
}

TEST_F(InteractionDefs, PickupAcquisitionStopsAtTheFirstFailure)
{
    struct SCase {
        const char* params;
        const char* failing;
        Names acquired;
    };
    // The last column includes the failing request itself. When Textures/A.tex fails, B, C and the
    // price panel are never asked for.
    const SCase cases[] = {
        {"*INVENTORY_TEXTURE \"Textures/Box.tex\"", "Textures/Box.tex", {"tex:Textures/Box.tex"}},
        {kRelic, "Textures/A.tex", {"tex:Textures/Relic.tex", "tex:Textures/A.tex"}},
        {"", "JUVOPICKFX", {"arch:JUVOPICKFX"}},
        {"", "GUI/ItemPrice.gui", {"arch:JUVOPICKFX", "gui:GUI/ItemPrice.gui"}},
        {"*PICKUPTYPE \"GOLD\"", "Models/Coin3.mdl",
         {"gui:GUI/ItemPrice.gui", "model:Models/Coin.mdl", "model:Models/Coin2.mdl", "model:Models/Coin3.mdl"}},
        // The on-use effect is asked for whatever failed before it, and its
        // success does not hide that failure.
        {"*INVENTORY_TEXTURE \"Textures/Box.tex\" *ONUSEFX \"POOF\"", "Textures/Box.tex",
         {"tex:Textures/Box.tex", "arch:POOF"}},
        {"*ONUSEFX \"POOF\"", "POOF", {"arch:JUVOPICKFX", "arch:POOF"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.params) + " failing " + c.failing);
        DefPtr def = Make("PICKUP", c.params);
        ASSERT_NE(def, nullptr);
        // The failure is set after Make, so that it concerns acquisition only, and cleared at the
        // end of the round because all cases share the fixture.
        meta.log.failing = {c.failing};
        Log().clear();
        EXPECT_FALSE(def->AcquireCounted());
        EXPECT_EQ(Log(), c.acquired);
        Log().clear();
        // A failed acquisition still has to be released: even the POOF request that failed is
        // given back.
        def->ReleaseCounted();
        // Every archetype asked for is given back once, and no other.
        Names archetypesGiven;
        for (const std::string& entry : Log()) {
            // Archetypes are released by name, so dropping the leading minus turns "-arch:POOF"
            // into the form of the request.
            if (entry.rfind("-arch:", 0) == 0)
                archetypesGiven.push_back(entry.substr(1));
        }
        Names archetypesAsked;
        for (const std::string& entry : c.acquired) {
            if (entry.rfind("arch:", 0) == 0)
                archetypesAsked.push_back(entry);
        }
        // Sorting leaves the order of release open; only the names and how often they occur must
        // agree.
        std::sort(archetypesGiven.begin(), archetypesGiven.end());
        std::sort(archetypesAsked.begin(), archetypesAsked.end());
        EXPECT_EQ(archetypesGiven, archetypesAsked);
        meta.log.failing.clear();
    }
}
