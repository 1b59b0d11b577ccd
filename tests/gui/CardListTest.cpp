// The card list: cards built from the card layout with their names, values
// and pictures, the pages of the grid, the sliding of a new page, and the
// page buttons as a listener of their activations.

#include "engine/device/TextureFormat.h"
#include "engine/resources/TextureManager.h"
#include "gui/GUIEvent.h"
#include "gui/controls/Bitmap.h"
#include "gui/hud/CardList.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GUI::CCardList;

namespace {

// The layout each card is built from. A card of 60 by 90 in a grid step of 70 by 100 leaves a gap
// of 10 both ways. AddCard puts its texture on the three bitmaps, which it finds as children of
// the card.
const char* const kCard = R"(*CARDGUIFILE { *NAME "Card" *SIZE_X 60 *SIZE_Y 90 *CHILDREN {
    { *TYPE "BITMAP" *NAME "BackDef" } { *TYPE "BITMAP" *NAME "BackSel" } { *TYPE "BITMAP" *NAME "BackPress" } } })";

// The names let the tests find the buttons, while the *LOGIC_DATA words say which way an
// activation turns the page.
const char* const kButtons = R"(*CHILDREN {
    { *TYPE "BUTTON" *NAME "ButtonLeft" *LOGIC_DATA "SLIDER_PREV" *SOUND_BANK "NONE" }
    { *TYPE "BUTTON" *NAME "ButtonRight" *LOGIC_DATA "SLIDER_NEXT" *SOUND_BANK "NONE" } })";

// Holds the list under test and the handles of two pictures made in memory, so no image files are
// needed. Both the list and the handles are references the fixture must give back.
class CardListTest : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager.Init());
        const std::vector<std::uint32_t> pixels(8 * 8, 0xffffffffu);
        for (const char* name : {"Test/Fire", "Test/Ice"}) {
            // The names registered here are the ones AddCard and SetCardBackground are later
            // given. A handle of -1 means the texture was not made.
            pictures.push_back(textures->CreateTextureFromData(name, pixels.data(), 8, 8, Engine::TEXFMT_A8R8G8B8));
            ASSERT_NE(pictures.back(), -1);
        }
    }
    void TearDown() override
    {
        // The list goes before the pictures its cards show, and both go before the base fixture
        // takes down the managers they belong to.
        if (list)
            list->Release();
        for (std::int32_t picture : pictures)
            textures->Release(picture);
        ManagerFixture::TearDown();
    }
    // Replaces the list of an earlier call and returns null if the text gives no card list. Card i
    // gets the value 100 + i, so its value cannot be confused with its index. A card that fails is
    // reported, but the list is still returned.
    CCardList* Build(const std::string& keys, std::uint32_t cards)
    {
        if (list)
            list->Release();
        GUI::CControl* control = GUITest::BuildTree(manager, "*TYPE \"CARDLIST\" *NAME \"Cards\" *SEPX 70 *SEPY 100 " +
                                                                 std::string(kCard) + " " + keys + "\n");
        list = dynamic_cast<CCardList*>(control);
        if (!list) {
            if (control)
                control->Release();
            return nullptr;
        }
        for (std::uint32_t i = 0; i < cards; ++i)
            EXPECT_NE(list->AddCard("Test/Fire", 100 + i), nullptr);
        return list;
    }
    // Looks the card up by its generated name rather than its index in GetCards, so a wrong name
    // shows up as null.
    GUI::CControl* Card(std::uint32_t i) const { return list->FindChild("Card" + std::to_string(i)); }
    static bool Shown(const GUI::CControl* control) { return control && (control->GetFlags() & GUI::CONTROL_VISIBLE); }
    // The cards shown, by index.
    std::vector<std::uint32_t> ShownCards() const
    {
        std::vector<std::uint32_t> shown;
        for (std::uint32_t i = 0; i < list->GetCards().size(); ++i)
            if (Shown(list->GetCards()[i]))
                shown.push_back(i);
        return shown;
    }
    // Sends the activation straight to the listeners, without mouse or button state. The sender
    // has to be the list's own button, because the list ignores activations from elsewhere.
    void Press(const char* button)
    {
        manager.SendGUIEvent(GUI::SGUIEvent(list->FindChild(button), GUI::GUI_EVENT_ACTIVATE, 0));
    }

    std::vector<std::int32_t> pictures;
    CCardList* list = nullptr;
};

using Indices = std::vector<std::uint32_t>;

} // namespace

TEST_F(CardListTest, CardsAreNamedNumberedAndPicturedAndNumberingRestartsAfterAClear)
{
    ASSERT_NE(Build("", 3), nullptr);
    for (std::uint32_t i = 0; i < 3; ++i) {
        GUI::CControl* card = Card(i);
        ASSERT_NE(card, nullptr) << i;
        EXPECT_EQ(card, list->GetCards()[i]);
        // The three parameters are a constant 1, the card's index and the value given to AddCard:
        // the second card has 1, 1 and 101.
        EXPECT_EQ(card->GetLogicParam1(), 1u);
        EXPECT_EQ(card->GetLogicParam2(), i);
        EXPECT_EQ(card->GetLogicParam3(), 100 + i);
        for (const char* part : {"BackDef", "BackSel", "BackPress"})
            EXPECT_EQ(dynamic_cast<GUI::CBitmap*>(card->FindChild(part))->GetTextureName(), "Test/Fire") << part;
    }
    list->SetCardBackground(1, "Test/Ice");
    EXPECT_EQ(dynamic_cast<GUI::CBitmap*>(Card(1)->FindChild("BackSel"))->GetTextureName(), "Test/Ice");
    // There are three cards, so index 7 names none and the call must pass without effect.
    list->SetCardBackground(7, "Test/Ice");

    // A texture that does not load still adds the card.
    GUI::CControl* plain = list->AddCard("Test/Missing", 9);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetName(), "Card3");

    list->ClearCards();
    EXPECT_TRUE(list->GetCards().empty());
    EXPECT_EQ(Card(0), nullptr);
    // Clearing removes the cards but leaves the page count at its last value. A list that never
    // had a card reports 0.
    EXPECT_EQ(list->GetPageCount(), 1u) << "kept";
    GUI::CControl* again = list->AddCard("Test/Fire", 5);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetName(), "Card0");
    EXPECT_EQ(again->GetLogicParam2(), 0u);
}

TEST_F(CardListTest, SevenCardsInOneRowOfFiveMakeTwoPages)
{
    ASSERT_NE(Build(kButtons, 7), nullptr);
    // Five cards fill a page, and the two left over need a second one.
    EXPECT_EQ(list->GetPageCount(), 2u);
    // Before the first page is set, the targets are their places in the grid.
    EXPECT_FLOAT_EQ(Card(6)->GetTargetState().position.x, 70.0f);
    EXPECT_FLOAT_EQ(Card(6)->GetTargetState().position.y, 100.0f);

    // Page 0 is already current, so no slide starts and the cards go straight to their places:
    // card 4 at 4 * 70 = 280.
    list->SetPage(0);
    EXPECT_EQ(ShownCards(), (Indices{0, 1, 2, 3, 4}));
    EXPECT_FALSE(Shown(list->FindChild("ButtonLeft")));
    EXPECT_TRUE(Shown(list->FindChild("ButtonRight")));
    EXPECT_FLOAT_EQ(Card(4)->GetPosition().x, 280.0f) << "the same page: put at once";
    EXPECT_FALSE(Card(4)->IsSliding());

    Press("ButtonRight");
    EXPECT_EQ(list->GetCurrentPage(), 1u);
    EXPECT_EQ(ShownCards(), (Indices{5, 6}));
    EXPECT_TRUE(Shown(list->FindChild("ButtonLeft")));
    EXPECT_FALSE(Shown(list->FindChild("ButtonRight")));
    // Paging forward, the cards come in from the right.
    EXPECT_FLOAT_EQ(Card(5)->GetPosition().x, 50.0f);
    // Cards coming in start 50 to the right of their place. Card 5 belongs at 0 and starts at 50,
    // card 6 belongs at 70 and starts at 120.
    EXPECT_FLOAT_EQ(Card(6)->GetPosition().x, 120.0f);
    EXPECT_FLOAT_EQ(Card(6)->GetPosition().y, 100.0f);
    EXPECT_TRUE(Card(6)->IsSliding());
    // The loop is capped at 200 steps of 0.016, or 3.2 seconds, so a slide that never ended would
    // fail the position check instead of hanging the test.
    for (int i = 0; i < 200 && Card(6)->IsSliding(); ++i) {
        list->Update(0.016f);
        list->SnapInterpolation();
    }
    EXPECT_NEAR(Card(6)->GetPosition().x, 70.0f, 1e-3f);

    Press("ButtonRight");
    EXPECT_EQ(list->GetCurrentPage(), 1u) << "the last page";
    Press("ButtonLeft");
    EXPECT_EQ(list->GetCurrentPage(), 0u);
    EXPECT_FLOAT_EQ(Card(0)->GetPosition().x, -50.0f) << "paging back: in from the left";
    // The first page stops paging back, as the last one stops paging forward.
    Press("ButtonLeft");
    EXPECT_EQ(list->GetCurrentPage(), 0u);

    // An activation from a control that is not the list's child is not for it.
    GUI::CControl* stranger = GUITest::BuildTree(manager, "*TYPE \"BUTTON\" *LOGIC_DATA \"SLIDER_NEXT\" *SOUND_BANK \"NONE\"\n");
    // It carries the same SLIDER_NEXT word as the list's right button and the list is on page 0 of
    // 2, so a page turn would be possible. Its parentage alone keeps it from working.
    ASSERT_NE(stranger, nullptr);
    manager.SendGUIEvent(GUI::SGUIEvent(stranger, GUI::GUI_EVENT_ACTIVATE, 0));
    EXPECT_EQ(list->GetCurrentPage(), 0u);
    stranger->Release();
}

TEST_F(CardListTest, TwoRowsOfThreeColumnsPlaceCardsByRowWithinThePage)
{
    ASSERT_NE(Build("*COLUMNS 3 *ROWS 2", 11), nullptr);
    // A page holds 3 * 2 = 6 cards, so 11 cards make two pages and the second starts at card 6.
    EXPECT_EQ(list->GetPageCount(), 2u);
    list->SetPage(1);
    EXPECT_EQ(ShownCards(), (Indices{6, 7, 8, 9, 10}));
    // Turning from page 0 to page 1 started a slide. The refresh puts the cards on their places,
    // without which the positions below would still be offset.
    list->RefreshPage();
    EXPECT_FLOAT_EQ(Card(10)->GetPosition().x, 70.0f);
    // Card 10 is number 10 - 6 = 4 on its page: column 4 % 3 = 1 gives x 70 and row 4 / 3 = 1
    // gives y 100. Card 7 is number 1 and stays in row 0.
    EXPECT_FLOAT_EQ(Card(10)->GetPosition().y, 100.0f);
    EXPECT_FLOAT_EQ(Card(7)->GetPosition().x, 70.0f);
    EXPECT_FLOAT_EQ(Card(7)->GetPosition().y, 0.0f);
}

TEST_F(CardListTest, NoColumnsOrNoRowsAreReadAsOne)
{
    struct SCase {
        const char* keys;
        std::uint32_t columns;
        std::uint32_t rows;
        std::uint32_t pages;
    };
    // With four cards, one cell per page makes four pages and a row of five makes one. In the last
    // case 65536 * 65536 is 2 to the power of 32, which is 0 in 32 bits, and the page count must
    // still come out as 1.
    const SCase cases[] = {
        {"*COLUMNS 0", 1, 1, 4},
        {"*ROWS 0", 5, 1, 1},
        {"*COLUMNS 0 *ROWS 0", 1, 1, 4},
        {"*COLUMNS 65536 *ROWS 65536", 65536, 65536, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_NE(Build(c.keys, 4), nullptr);
        EXPECT_EQ(list->GetColumns(), c.columns);
        EXPECT_EQ(list->GetRows(), c.rows);
        EXPECT_EQ(list->GetPageCount(), c.pages);
        // Page numbers start at 0, so this is the last page, and the last card is on it in every
        // case.
        list->SetPage(c.pages - 1);
        list->RefreshPage();
        const std::uint32_t last = 3;
        EXPECT_TRUE(Shown(Card(last)));
        // The card's value still tells which card was chosen.
        EXPECT_EQ(Card(last)->GetLogicParam3(), 100 + last);
        if (c.columns == 1) {
            EXPECT_EQ(ShownCards(), (Indices{3}));
            EXPECT_FLOAT_EQ(Card(last)->GetPosition().x, 0.0f);
            EXPECT_FLOAT_EQ(Card(last)->GetTargetState().position.y, 100.0f);
        }
    }
}

TEST_F(CardListTest, WithoutCardsTheRightButtonKeepsPaging)
{
    ASSERT_NE(Build(kButtons, 0), nullptr);
    // No card was ever added, so the count is still 0, unlike the count that ClearCards keeps.
    EXPECT_EQ(list->GetPageCount(), 0u);
    list->SetPage(0);
    EXPECT_FALSE(Shown(list->FindChild("ButtonLeft")));
    EXPECT_TRUE(Shown(list->FindChild("ButtonRight")));
    Press("ButtonRight");
    Press("ButtonRight");
    EXPECT_EQ(list->GetCurrentPage(), 2u);
    EXPECT_TRUE(Shown(list->FindChild("ButtonLeft")));
}
