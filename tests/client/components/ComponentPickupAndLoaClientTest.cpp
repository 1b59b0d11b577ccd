// The pickup's client (a coin's tier look, the price tag over goods) and the
// god's message panel, with real layouts on the recording device and the
// camera, the level and the model calls recorded.

#include "client/components/ComponentLoaClient.h"
#include "client/components/ComponentPickupClient.h"

#include "core/BitStream.h"
#include "engine/device/TextureFormat.h"
#include "engine/resources/TextureManager.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/rules/GameInfo.h"
#include "game/world/SnapshotRecords.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/TypedWrappers.h"
#include "gui/controls/Bitmap.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The components look these controls up by name, so the names of the children must match what the
// code asks for.
const char* const kPriceLayout = R"(*NAME "ItemPrice" *CHILDREN { { *TYPE "LABEL" *NAME "Price" *TRANSLATE 0 } })";
const char* const kChatLayout = R"(*NAME "LoaChat" *CHILDREN {
    { *TYPE "BITMAP" *NAME "Loa" } { *TYPE "LABEL" *NAME "Message" } })";

// A missing parent or child gives a text of its own, so a test can tell a label that was not found
// from one that is there but empty.
std::u16string LabelOf(GUI::CGUIControlWrapper* parent, const char* name)
{
    GUI::CGUIControlWrapper* found = parent ? parent->FindChild(name) : nullptr;
    if (!found)
        return u"<none>";
    GUI::CGUILabelWrapper label(*found);
    return label.GetText();
}

// Replaces the pickup's calls to the camera, the level and the model with plain fields. A test
// sets the inputs before an update and reads the recorded calls after it.
class CTestPickup : public CComponentPickupClient {
public:
    using CComponentPickupClient::CComponentPickupClient;

    // Writes the point even when it reports false, so the tag has to go by the return value and
    // not by the coordinates.
    bool ProjectToScreen(const CVector3&, CVector2& out) const override
    {
        out = point;
        return inFront;
    }
    std::int32_t GetLevelNumber() const override { return level; }
    // Keeps the x scale alone, which is enough to recognise a tier and to count how often a look
    // was applied.
    void ApplyLook(const CVector3& scale, const CColor&, std::int32_t, std::int32_t) override
    {
        looks.push_back(scale.x);
    }
    void ApplyVariantTexture(std::int32_t texture) override { variantTextures.push_back(texture); }
    void OfferAsNearest() override {}

    CVector2 point{400.0f, 300.0f};
    bool inFront = true;
    std::int32_t level = 1;
    std::vector<float> looks;
    std::vector<std::int32_t> variantTextures;
};

// Supplies the panel and the chosen god from the test, so the component's own start and message
// handling run without a world.
class CTestLoa : public CComponentLoaClient {
public:
    CTestLoa(GUI::CGUIControlWrapper* layout, const SGodInfo* god)
        : CComponentLoaClient(nullptr, nullptr), layout(layout), god(god)
    {
    }
    // Hands the panel over once and forgets it, so that this object does not keep a second pointer
    // to what the component now has. A further call gives null.
    GUI::CGUIControlWrapper* LoadPanel() override
    {
        GUI::CGUIControlWrapper* given = layout;
        layout = nullptr;
        return given;
    }
    const SGodInfo* FindSelectedGod() const override { return god; }
    // Says that there is a GUI, which turns a missing panel into a failed Init.
    bool HasGUI() const override { return true; }

    GUI::CGUIControlWrapper* layout;
    const SGodInfo* god;
};

void ExpectAt(const CVector2& actual, float x, float y)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
}

// The active bit is set in either case, so the two kinds of state differ in the sale bit and the
// key alone.
SNetEntityState PickupState(bool forSale, std::uint16_t key)
{
    SNetEntityState state{};
    state.flags = SnapshotLayout::kWord0Active | (forSale ? SnapshotLayout::kWord0ForSale : 0u);
    state.*SnapshotLayout::kPickupKey = key;
    return state;
}

// Packs the two layouts, starts a real GUI manager on them and builds the components on request.
// The pickup is driven by Apply and then Update, the message panel by Command and then Update;
// results are read from the real controls or from the recorded calls.
class PickupAndLoaClientTest : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        WritePack({{"GUI/TestPrice.gui", kPriceLayout}, {"GUI/TestChat.gui", kChatLayout}});
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        // Both components go before the base class takes down the GUI, since they hold wrappers
        // that were loaded from its manager.
        pickup.reset();
        loa.reset();
        ManagerFixture::TearDown();
    }
    CTestPickup& MakePickup(const std::string& params)
    {
        // The result is stored because this function returns a reference and cannot stop the test
        // itself. The pickup keeps a pointer to `def`, which is declared before it and so outlives
        // it.
        ok = def.Load(ComponentTest::ParseBlock(params), "ITEM");
        pickup = std::make_unique<CTestPickup>(nullptr, &def);
        pickup->Init(0);
        pickup->SetPriceTag(manager.LoadGUI("GUI/TestPrice.gui"));
        return *pickup;
    }
    void Apply(bool forSale, std::uint16_t key = 0, bool reset = false)
    {
        const SNetEntityState state = PickupState(forSale, key);
        // Passes one state as both new and previous. What the pickup does about a sale or a key
        // must therefore come from the state and from what it remembers itself.
        pickup->ApplySnapshot(state, state, reset);
    }
    GUI::CControl* Tag() const { return pickup->GetPriceTag()->GetControl(); }
    bool TagShown() const { return pickup->GetPriceTag()->IsVisible(); }
    CTestLoa& MakeLoa(const SGodInfo* god)
    {
        loa = std::make_unique<CTestLoa>(manager.LoadGUI("GUI/TestChat.gui"), god);
        EXPECT_TRUE(loa->Init(0));
        return *loa;
    }
    void Command(CComponentLoaClient& target, std::int32_t id, const std::vector<std::uint8_t>& payload)
    {
        CBitReader reader(payload.data(), payload.size());
        target.ProcessOnlineCommand(id, reader);
    }
    static std::vector<std::uint8_t> Index(std::uint32_t value)
    {
        // Lowest byte first, four bytes in all: 15 becomes 15, 0, 0, 0.
        return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    }
    float Fader() const { return loa->GetPanel()->GetControl()->GetFader(); }

    bool ok = false;
    CComponentPickupDef def{nullptr};
    std::unique_ptr<CTestPickup> pickup;
    std::unique_ptr<CTestLoa> loa;
};

// Pickups

TEST_F(PickupAndLoaClientTest, ThePriceGrowsAFifthOfItselfEachLevel)
{
    // The rise is a fifth of the base price and does not compound: level 6 gives 100 + 5 * 20 =
    // 200, where compounding would give about 249.
    const std::pair<std::int32_t, const char*> cases[] = {{1, "Gold: 100"}, {2, "Gold: 120"}, {6, "Gold: 200"}};
    CTestPickup& item = MakePickup("*PICKUPTYPE \"OBJECT\" *PRICE 100");
    ASSERT_TRUE(ok);
    Apply(true);
    for (const auto& [level, text] : cases) {
        item.level = level;
        item.Update(0.1f);
        // Widens the plain text character by character, which is correct for ASCII.
        EXPECT_EQ(LabelOf(item.GetPriceTag(), "Price"), std::u16string(text, text + std::char_traits<char>::length(text)))
            << level;
    }
}

TEST_F(PickupAndLoaClientTest, TheTagHidesWhenNotForSaleOrBehindTheCameraAndReappearsInPlace)
{
    CTestPickup& item = MakePickup("*PICKUPTYPE \"OBJECT\" *PRICE 10");
    item.Update(0.1f);
    EXPECT_FALSE(TagShown()); // not for sale

    Apply(true);
    item.Update(0.1f);
    EXPECT_TRUE(TagShown());
    ExpectAt(Tag()->GetPosition(), 400.0f, 220.0f); // 80 above, at once

    item.point = CVector2(500.0f, 300.0f);
    item.Update(0.1f);
    // A tag that is already showing keeps its place and gets a new target. The points above and
    // below are 80 apart from the projected one: 300 - 80 = 220.
    ExpectAt(Tag()->GetPosition(), 400.0f, 220.0f); // blended from there
    ExpectAt(Tag()->GetTargetState().position, 500.0f, 220.0f);

    Apply(false);
    item.Update(0.1f);
    EXPECT_FALSE(TagShown());
    // The point moves while the tag is hidden, so a tag that blended on its return would still
    // read 400, 220 here.
    item.point = CVector2(100.0f, 600.0f);
    Apply(true);
    item.Update(0.1f);
    EXPECT_TRUE(TagShown());
    ExpectAt(Tag()->GetPosition(), 100.0f, 520.0f); // no slide from the old place

    // Hidden this time by the camera and not by the sale, and the return must again be immediate.
    item.inFront = false;
    item.Update(0.1f);
    EXPECT_FALSE(TagShown());
    item.inFront = true;
    item.point = CVector2(700.0f, 400.0f);
    item.Update(0.1f);
    EXPECT_TRUE(TagShown());
    ExpectAt(Tag()->GetPosition(), 700.0f, 320.0f);
}

TEST_F(PickupAndLoaClientTest, GoldTakesItsTiersLookOnceItsKeyArrives)
{
    CTestPickup& coin = MakePickup("*PICKUPTYPE \"GOLD\" *PICK_ALWAYS 1");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(coin.IsLookPending());
    // A key of 0 counts as no key yet, so the look stays pending.
    Apply(false, 0);
    coin.Update(0.1f);
    EXPECT_TRUE(coin.looks.empty()); // the default look until a key comes

    Apply(false, 1234);
    coin.Update(0.1f);
    CVector3 scale;
    const std::int32_t tier = def.GetCoinVariant(1234, nullptr, &scale);
    ASSERT_GE(tier, 0);
    ASSERT_EQ(coin.looks.size(), 1u);
    // The tier is worked out from the same key through the definition, and the applied scale must
    // be that tier's entry in the table.
    EXPECT_FLOAT_EQ(coin.looks[0], CComponentPickupDef::kCoinVariants[tier].scale);
    EXPECT_FALSE(coin.IsLookPending());

    Apply(false, 999);
    coin.Update(0.1f);
    // A second key changes the texture again but not the look: one look against two textures.
    EXPECT_EQ(coin.looks.size(), 1u); // applied once
    EXPECT_EQ(coin.variantTextures.size(), 2u); // each new key repaints the variant
}

// The god's messages

TEST_F(PickupAndLoaClientTest, TheMessageTableHasSixteenKeys)
{
    EXPECT_STREQ(GodMessageTextKey(0), "TEXT_GOD_SAMEDI_PLEASED");
    EXPECT_STREQ(GodMessageTextKey(12), "TEXT_GOD_OGOUN_TAVORAK");
    EXPECT_STREQ(GodMessageTextKey(15), "PROJ_DRAIN_HEALTH");
    EXPECT_EQ(GodMessageTextKey(16), nullptr);
    // The largest unsigned value must be rejected like 16; read as a signed number it would be -1
    // and pass a check against the upper end alone.
    EXPECT_EQ(GodMessageTextKey(0xFFFFFFFFu), nullptr);
}

TEST_F(PickupAndLoaClientTest, ThePanelIsHiddenAfterInitAndShowsAMessageThreeSeconds)
{
    MakeLoa(nullptr);
    EXPECT_FLOAT_EQ(Fader(), 0.0f);
    Command(*loa, CComponentLoaClient::kGodMessageCommand, Index(15));
    EXPECT_FLOAT_EQ(Fader(), 1.0f);
    EXPECT_EQ(LabelOf(loa->GetPanel(), "Message"), u"PROJ_DRAIN_HEALTH");

    // Eight quarter seconds make 2 s, so the first message still has one left when the second
    // arrives.
    for (int i = 0; i < 8; ++i)
        loa->Update(0.25f);
    // A second message within the three seconds replaces the text and starts them again.
    Command(*loa, CComponentLoaClient::kGodMessageCommand, Index(9));
    EXPECT_EQ(LabelOf(loa->GetPanel(), "Message"), u"TEXT_GOD_OGOUN_RANDOM_1");
    for (int i = 0; i < 11; ++i)
        loa->Update(0.25f);
    // 2.75 s after the second message and 4.75 s after the first, so the panel could not still be
    // showing if the time had not started anew.
    EXPECT_FLOAT_EQ(Fader(), 1.0f);
    loa->Update(0.25f);
    // The twelfth step completes the 3 s. Quarters are exact in binary, so the timer can be
    // compared with zero; the panel is checked after one more update.
    EXPECT_FLOAT_EQ(loa->GetMessageTimer(), 0.0f);
    loa->Update(0.25f);
    EXPECT_FLOAT_EQ(Fader(), 0.0f);
}

TEST_F(PickupAndLoaClientTest, IndexesPastTheTableAndShortPayloadsShowNothing)
{
    MakeLoa(nullptr);
    Command(*loa, CComponentLoaClient::kGodMessageCommand, Index(16));
    // Two bytes of the four an index needs. The message must be dropped, not shown as index 3.
    Command(*loa, CComponentLoaClient::kGodMessageCommand, {3, 0});
    Command(*loa, 42, Index(3)); // another command
    EXPECT_FLOAT_EQ(Fader(), 0.0f);
    EXPECT_FLOAT_EQ(loa->GetMessageTimer(), 0.0f);
    EXPECT_EQ(LabelOf(loa->GetPanel(), "Message"), u"");
}

TEST_F(PickupAndLoaClientTest, ThePortraitIsTheChosenGodsWhenThereIsOne)
{
    // Looks at `loa` when it is called, so it serves each panel made below. The -2 for a control
    // that is not a bitmap differs from the -1 of a bitmap without a texture.
    auto texture = [this] {
        const auto* bitmap = dynamic_cast<const GUI::CBitmap*>(loa->GetPanel()->FindChild("Loa")->GetControl());
        return bitmap ? bitmap->GetTexture() : -2;
    };
    MakeLoa(nullptr);
    EXPECT_EQ(texture(), -1); // as the layout has it

    SGodInfo god;
    god.textureChatHandle = textures->CreateTextureFromData("Test/God", std::vector<std::uint32_t>(4, ~0u).data(), 2,
                                                            2, Engine::TEXFMT_A8R8G8B8);
    ASSERT_NE(god.textureChatHandle, -1);
    MakeLoa(&god);
    EXPECT_EQ(texture(), god.textureChatHandle);
    // The panel goes before the texture it shows is released.
    loa.reset();
    textures->Release(god.textureChatHandle);

    // Without its layout the component cannot start (there is a GUI).
    CTestLoa bare(nullptr, nullptr);
    EXPECT_FALSE(bare.Init(0));
}

} // namespace
