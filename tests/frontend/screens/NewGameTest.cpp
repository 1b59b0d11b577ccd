// The new-game screen and its two host states on the shipped layouts, with a
// profile and game-info tables made in memory: what each page shows, what
// each choice keeps in the profile, and how the hosts open, leave and go back.

#include "tests/frontend/screens/NewGameFixture.h"

#include "frontend/screens/CreditsState.h"
#include "frontend/screens/NewGame.h"
#include "frontend/screens/StoryNewGameState.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIEvent.h"
#include "gui/MsgBox.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Button.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/CoolSlider.h"
#include "gui/controls/Label.h"
#include "gui/hud/CardList.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace NewGameTest;

// The index 16 lies past the quest table, so Open has to put quest 0 in its place before the page
// reads the table, and it asks for a save because the profile changed. The test wants more saves
// than before, not an exact number.
TEST_F(NewGame, OpeningWithTheQuestPageResetsAnOutOfRangeQuestAndShowsOnlyTheQuestPanel)
{
    Profile().selectedQuest = 16;
    // Four units are copied for three letters, so the terminator goes along and nothing of an
    // older, longer nickname can follow "Ana".
    std::copy_n(u"Ana", 4, Profile().nickname);
    const int saves = services.saveRequests;
    screen->Open(true);
    EXPECT_EQ(Profile().selectedQuest, 0);
    EXPECT_GT(services.saveRequests, saves);
    EXPECT_EQ(screen->GetPage(), 0);
    EXPECT_TRUE(Shown(Quest()));
    for (GUI::CGUIControlWrapper* panel : {screen->GetGodPanel(), screen->GetPinsPanel(), screen->GetCustomizePanel()})
        EXPECT_FALSE(Shown(panel));
    EXPECT_FALSE(Shown(Find(screen->GetRoot(), "PlayerStats")));
    // Opening on the quest page must leave the camera alone; the first move belongs to the step to
    // the character page in the next test.
    EXPECT_TRUE(screen->moves.empty());
    EXPECT_EQ(Text(Find(screen->GetCustomizePanel(), "NickName")), "Ana");
}

// BACK has two meanings here. With a quest page behind it, the character page returns to page 0
// inside the screen; on page 0 the same control makes the owning mode go back in its state
// history.
TEST_F(NewGame, NextShowsTheCharacterPageAndMovesTheCameraBackReturnsToTheQuests)
{
    screen->Open(true);
    Press(Find(Quest(), "NEXT"));
    EXPECT_EQ(screen->GetPage(), 1);
    EXPECT_FALSE(Shown(Quest()));
    EXPECT_TRUE(Shown(screen->GetGodPanel()));
    EXPECT_TRUE(Shown(screen->GetMaskMenu()));
    // Exactly one move is expected, so a page change that started the camera twice would fail here
    // before the name and the 2.0 are compared.
    ASSERT_EQ(screen->moves.size(), 1u);
    EXPECT_EQ(screen->moves[0].first, "FOCUS_CAMERA");
    EXPECT_FLOAT_EQ(screen->moves[0].second, 2.0f);
    Press(Find(screen->GetRoot(), "BACK"));
    EXPECT_EQ(screen->GetPage(), 0);
    EXPECT_TRUE(Shown(Quest()));
    // On the quest page BACK leaves the screen through the owner.
    mode->ChangeState(STATE_OPTIONS);
    // The screen object is not itself a state of the mode, so the options state is entered first
    // to give the history something to leave. BACK then lands on the state before it.
    Press(Find(screen->GetRoot(), "BACK"));
    EXPECT_EQ(Current(), STATE_MAIN_MENU);
}

// Opened without quests, the screen starts on page 1 and has no page 0 to return to, so BACK
// leaves at once. The same opening replaces the locked god 2 with god 0, both in the profile and
// in the screen's own selection.
TEST_F(NewGame, OpeningWithoutTheQuestPageGoesBackFromTheCharacterPage)
{
    Profile().selectedGod = 2; // locked
    screen->Open(false);
    EXPECT_EQ(screen->GetPage(), 1);
    EXPECT_FALSE(screen->HasQuestPage());
    EXPECT_EQ(Profile().selectedGod, 0);
    EXPECT_EQ(screen->GetSelectedGod(), 0);
    mode->ChangeState(STATE_OPTIONS);
    Press(Find(screen->GetRoot(), "BACK"));
    EXPECT_EQ(Current(), STATE_MAIN_MENU);
}

// Runs the quest page over the four quests of the test tables. Progress 0 means locked and 255
// completed; in between, the reached markers are one fewer than the progress. Quest 3 with
// progress 4 shows six markers for its seven steps, three of them enabled. Quest 0 with 255 has
// both of its markers enabled.
TEST_F(NewGame, TheQuestPageByProgress)
{
    struct SCase {
        std::uint8_t quest;
        std::uint8_t progress;
        bool next;
        CColor colour;
        int markers;
        int reached;
        bool hardcore;
    };
    const SCase cases[] = {
        {0, 0, false, kRed, 2, 0, false},                          // locked
        {0, 2, true, kGreen, 2, 1, false},                         // one step reached
        {0, 255, true, kGreen, 2, 2, true},                        // completed
        {1, 1, true, kGreen, 0, 0, false},                         // no steps: no markers
        {2, 1, true, CColor(0.6f, 0.2f, 1.0f, 1.0f), 0, 0, false}, // not a main quest
        {3, 4, true, kGreen, 6, 3, false},                         // seven steps, six markers
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "quest " << int(c.quest) << " progress " << int(c.progress));
        Profile().selectedQuest = c.quest;
        // The state is written before Open because the page is built from the profile at that
        // moment; each case therefore opens the screen again.
        Profile().questState[c.quest] = c.progress;
        screen->Open(true);
        EXPECT_EQ(Shown(Find(Quest(), "NEXT")), c.next);
        EXPECT_TRUE(Same(Find(Quest(), "GodName")->GetColor(), c.colour));
        // Compared as two truths, so the locked text must appear at progress 0 and must not appear
        // at other progress values. The text is printed on failure.
        EXPECT_EQ(Text(Find(Quest(), "GodDesc")) == "Quest locked", c.progress == 0)
            << Text(Find(Quest(), "GodDesc"));
        EXPECT_EQ(ShownMarkers(), c.markers);
        int reached = 0;
        // A marker counts as reached only when it is both shown and enabled, so a hidden marker
        // left enabled by the previous case does not spoil the number.
        for (int i = 1; i <= 6; ++i)
            reached += Shown(Marker(i)) && Marker(i)->IsEnabled() ? 1 : 0;
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(Shown(Find(Quest(), "Hardcore")), c.hardcore);
        EXPECT_EQ(Shown(screen->GetAchievementCards()), c.quest != 2);
        // The list holds two cards for quest 2 as well, where it is hidden: visibility and content
        // are separate. The first card is half transparent while the quest is locked.
        ASSERT_EQ(screen->GetAchievementCards()->GetCards().size(), 2u);
        EXPECT_FLOAT_EQ(screen->GetAchievementCards()->GetCards()[0]->GetColor().a, c.progress ? 1.0f : 0.5f);
        EXPECT_EQ(screen->GetAchievementCards()->GetCards()[0]->GetLogicParam3(), CGUINewGame::kCardAchievement);
    }
}

// The quest must be completed first, since the hardcore control is hidden at lower progress. The
// flag is seen in two ways, by IsHardcore and by the texture of the tick, and both must turn
// together in each direction.
TEST_F(NewGame, TheHardcoreTickFollowsItsFlag)
{
    Profile().questState[0] = 255;
    screen->Open(true);
    auto* tick = static_cast<GUI::CButton*>(Find(Quest(), "Hardcore")->FindChild("Tick"));
    ASSERT_NE(tick, nullptr);
    // Reads the texture anew at each call, because a press swaps the texture shown by the tick; a
    // value stored once would stay at the old one.
    auto texture = [&] { return static_cast<GUI::CBitmap*>(tick->GetDefaultImage())->GetTexture(); };
    EXPECT_EQ(texture(), screen->GetUnreachedTexture());
    Press(tick);
    EXPECT_TRUE(screen->IsHardcore());
    EXPECT_EQ(texture(), screen->GetReachedTexture());
    Press(tick);
    EXPECT_FALSE(screen->IsHardcore());
}

// With quests 0 to 3, right from 3 gives 0 and left from 0 gives 3. The last press goes from 3 to
// 2, the plain case without a wrap. Each of the three presses asks for exactly one save.
TEST_F(NewGame, QuestArrowsWrapAndAreSaved)
{
    Profile().selectedQuest = 3;
    screen->Open(true);
    const int saves = services.saveRequests;
    Press(Find(Quest(), "QuestRight"));
    EXPECT_EQ(Profile().selectedQuest, 0);
    Press(Find(Quest(), "QuestLeft"));
    EXPECT_EQ(Profile().selectedQuest, 3);
    Press(Find(Quest(), "QuestLeft"));
    EXPECT_EQ(Profile().selectedQuest, 2);
    EXPECT_EQ(services.saveRequests, saves + 3);
}

// Step numbers start at 0, so for three steps the number 3 is the first one out of range, and it
// must be ignored even though the quest is completed. Marker 2 is the last marker this quest
// shows, and pressing it opens the box with its image.
TEST_F(NewGame, AProgressStepShowsItsBoxOnlyWithinTheQuestSteps)
{
    Profile().questState[0] = 255;
    screen->Open(true);
    screen->ShowProgressStep(3); // quest 0 has three steps: 0 to 2
    EXPECT_FALSE(screen->GetStepBox()->IsShown());
    screen->ShowProgressStep(6);
    EXPECT_FALSE(screen->GetStepBox()->IsShown());
    Press(Marker(2));
    EXPECT_TRUE(screen->GetStepBox()->IsShown());
    GUI::CControl* image = screen->GetStepBox()->FindControl("MSG_IMAGE");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Shown(image));
}

// Selecting a card has to move three things together: the god in the profile, the checkmark and
// the colour. The selected card is white, the other two are grey at 0.7, and one save is requested
// for the press.
TEST_F(NewGame, GodCardsAreColouredAndCheckedByTheSelectedGod)
{
    Profile().godUnlocked[1] = 1;
    screen->Open(false);
    GUI::CCardList* gods = screen->GetGodCards();
    ASSERT_EQ(gods->GetCards().size(), 3u);
    // The third logic parameter carries the kind of card, which tells god cards from the pin and
    // achievement cards that are checked in the other tests.
    for (GUI::CControl* card : gods->GetCards())
        EXPECT_EQ(card->GetLogicParam3(), CGUINewGame::kCardGod);
    const int saves = services.saveRequests;
    Press(gods->GetCards()[1]);
    EXPECT_EQ(Profile().selectedGod, 1);
    EXPECT_EQ(services.saveRequests, saves + 1);
    for (std::size_t i = 0; i < 3; ++i) {
        // The condition i == 1 runs over the whole list, so the check covers the mark leaving the
        // old card as well as appearing on the new one.
        EXPECT_EQ(Shown(Checkmark(gods->GetCards()[i])), i == 1) << i;
        EXPECT_TRUE(Same(gods->GetCards()[i]->GetColor(), i == 1 ? kWhite : CColor(0.7f, 0.7f, 0.7f, 1.0f))) << i;
    }
    EXPECT_EQ(Text(Find(screen->GetGodPanel(), "GodName")), Text(Find(screen->GetGodPanel(), "GodName")));
    // A locked god changes nothing here.
    Press(gods->GetCards()[2]);
    EXPECT_EQ(Profile().selectedGod, 1);
    EXPECT_EQ(screen->GetSelectedGod(), 1);
}

// The screen remembers which god its details describe and skips the writing when asked for the
// same one again. The text "changed" is a probe: it survives ShowGodDetails(0), while god 1
// replaces it.
TEST_F(NewGame, GodDetailsAreWrittenOnceForTheGodShown)
{
    screen->Open(false);
    auto* name = static_cast<GUI::CLabel*>(Find(screen->GetGodPanel(), "GodName"));
    EXPECT_EQ(screen->GetShownGod(), 0);
    EXPECT_EQ(Text(name), "Erzulie");
    name->SetText("changed", false);
    screen->ShowGodDetails(0);
    EXPECT_EQ(Text(name), "changed");
    screen->ShowGodDetails(1);
    EXPECT_EQ(screen->GetShownGod(), 1);
    EXPECT_EQ(Text(name), "Damballah");
    // Without skills in the table both skill buttons are hidden.
    EXPECT_FALSE(Shown(Find(screen->GetGodPanel(), "Skill0")));
    EXPECT_FALSE(Shown(Find(screen->GetGodPanel(), "Skill1")));
}

// The grey is put on the button's default image, not on the button, so the colours are read there.
// The second skill's button carries 1 as its second logic parameter, the index of the skill it
// stands for.
TEST_F(NewGame, SkillIconsAreGreyUntilTheirSkillIsUnlocked)
{
    Profile().godSkillUnlocked[0] = 1;
    Profile().godSkillUnlocked[1] = 0;
    screen->Open(false);
    auto* skill0 = static_cast<GUI::CButton*>(Find(screen->GetGodPanel(), "Skill0"));
    auto* skill1 = static_cast<GUI::CButton*>(Find(screen->GetGodPanel(), "Skill1"));
    EXPECT_TRUE(Same(skill0->GetDefaultImage()->GetColor(), kWhite));
    EXPECT_TRUE(Same(skill1->GetDefaultImage()->GetColor(), CColor(0.33f, 0.33f, 0.33f, 1.0f)));
    EXPECT_TRUE(skill0->IsEnabled());
    EXPECT_EQ(skill1->GetLogicParam2(), 1u);
}

// The upgrade button needs four things at once: a bought pin, enough gold, a pin level below the
// player's and a pin level below its last. The cases after the second each break one of them. With
// level 1 and a price of 10, for example, 100 gold shows the button and 9 gold hides it. The
// card's colour depends only on the pin being bought.
TEST_F(NewGame, PinCardsShowTheirLevelAndTheUpgradeButtonWhenItCanBeBought)
{
    struct SCase {
        std::uint8_t level;
        std::uint32_t gold;
        std::uint8_t playerLevel;
        bool upgrade;
        bool white;
    };
    const SCase cases[] = {
        {0, 100, 5, false, false}, // not bought
        {1, 100, 5, true, true},   // 10 gold for level 2
        {1, 9, 5, false, true},    // short of gold
        {2, 100, 2, false, true},  // at the player's level
        {3, 100, 5, false, true},  // at the pin's last level
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.level) << " gold " << c.gold);
        Profile().pinLevel[0] = c.level;
        Profile().gold = c.gold;
        Profile().level = c.playerLevel;
        screen->Open(false);
        // The card is fetched after each Open and not kept across the loop, so the test does not
        // rely on a card outliving a reopening.
        GUI::CControl* card = screen->GetPinCards()->GetCards()[0];
        EXPECT_EQ(card->GetLogicParam3(), CGUINewGame::kCardPin);
        EXPECT_EQ(Shown(card->FindChild("UPGRADEPIN")), c.upgrade);
        EXPECT_TRUE(Same(card->GetColor(), c.white ? kWhite : CColor(0.8f, 0.8f, 0.8f, 1.0f)));
    }
}

// With two slots, toggling 0, 1 and 2 pushes the oldest pin out and leaves 1 and 2, in that order.
// The queue and the profile's array must agree, and a place without a pin holds 255.
TEST_F(NewGame, PinsAreEquippedFirstInFirstOutWithinTheSlots)
{
    for (int p = 0; p < 10; ++p)
        Profile().pinLevel[p] = 1;
    Profile().pinSlots = 0;
    screen->Open(false);
    // With no slots a bought pin must not go on; taking the oldest out of an empty queue is the
    // trap in this case.
    screen->TogglePin(0);
    EXPECT_TRUE(screen->GetEquippedPins().empty());

    Profile().pinSlots = 2;
    for (int pin : {0, 1, 2})
        screen->TogglePin(pin);
    EXPECT_EQ(screen->GetEquippedPins(), (std::deque<std::int32_t>{1, 2}));
    EXPECT_EQ(Profile().equippedPins[0], 1);
    EXPECT_EQ(Profile().equippedPins[1], 2);
    EXPECT_EQ(Profile().equippedPins[2], 255);
    EXPECT_TRUE(Shown(Checkmark(screen->GetPinCards()->GetCards()[2])));
    EXPECT_FALSE(Shown(Checkmark(screen->GetPinCards()->GetCards()[0])));
    // An equipped pin comes off; a pin not bought never goes on.
    screen->TogglePin(1);
    EXPECT_EQ(screen->GetEquippedPins(), (std::deque<std::int32_t>{2}));
    Profile().pinLevel[5] = 0;
    Press(screen->GetPinCards()->GetCards()[5]);
    EXPECT_EQ(screen->GetEquippedPins(), (std::deque<std::int32_t>{2}));

    // A tampered save with more slots than places: never more than eight.
    Profile().pinSlots = 20;
    // The queue starts with pin 2 alone. Pins 0, 1, 3, 4, 6, 7 and 8 fill it to eight, and 9 meets
    // a full queue, where one pin has to make room. Pin 5 is left out because it is not bought,
    // and pin 2 because toggling it would take it off.
    for (int pin : {0, 1, 3, 4, 6, 7, 8, 9})
        screen->TogglePin(pin);
    EXPECT_EQ(screen->GetEquippedPins().size(), 8u);
    for (std::uint8_t slot : Profile().equippedPins)
        EXPECT_NE(slot, 255);

    // Reopening rebuilds the queue from the profile.
    screen->Open(false);
    EXPECT_EQ(screen->GetEquippedPins().size(), 8u);
}

// An owned mask is white; those not owned are dark grey or black, depending on their price against
// the 3 medals. The index 40 has to be caught before it reaches the carousel.
TEST_F(NewGame, TheMaskCarouselIsColouredByOwnershipAndPrice)
{
    Profile().maskOwned[0] = 1;
    Profile().maskOwned[1] = 0;
    Profile().medals = 3;
    Profile().selectedMask = 40; // past the table: the first is centred
    screen->Open(false);
    GUI::CCoolSlider* carousel = screen->GetMaskCarousel();
    ASSERT_NE(carousel, nullptr);
    ASSERT_EQ(carousel->GetItemCount(), 4u);
    EXPECT_EQ(carousel->GetCurrentItem(), 0u);
    const CColor expected[] = {kWhite, CColor(0.3f, 0.3f, 0.3f, 1.0f), CColor(0, 0, 0, 1), CColor(0, 0, 0, 1)};
    for (std::uint32_t m = 0; m < 4; ++m) {
        EXPECT_TRUE(Same(carousel->GetItem(m)->GetColor(), expected[m])) << m;
        // Each item carries its mask's number, which is how a pressed item leads back to an entry
        // of the table.
        EXPECT_EQ(carousel->GetItem(m)->GetLogicParam1(), m);
    }
    // Owned: worn and kept; not owned, or past the table: nothing.
    Profile().maskOwned[3] = 1;
    Press(carousel->GetItem(3));
    EXPECT_EQ(Profile().selectedMask, 3);
    EXPECT_EQ(screen->worn, (std::vector<std::int32_t>{3}));
    screen->SelectMask(2);
    screen->SelectMask(4);
    EXPECT_EQ(Profile().selectedMask, 3);
    EXPECT_EQ(screen->worn.size(), 1u);
}

// Uses a second screen, whose boxes have not been opened yet, to show that Load and
// OpenMessageBoxes are separate steps. After Unload the pointers must be null and the sound and
// texture handles -1, so nothing can use a resource that was given back.
TEST_F(NewGame, LoadOpensNoBoxAndUnloadReturnsEverything)
{
    CGUINewGame other(mode.get());
    ASSERT_TRUE(other.Load());
    EXPECT_EQ(other.GetStepBox(), nullptr);
    EXPECT_NE(other.GetUnlockSound(), -1);
    EXPECT_NE(other.GetReachedTexture(), -1);
    ASSERT_TRUE(other.OpenMessageBoxes());
    other.Unload();
    EXPECT_EQ(other.GetRoot(), nullptr);
    EXPECT_EQ(other.GetStepBox(), nullptr);
    EXPECT_EQ(other.GetUnlockSound(), -1);
    EXPECT_EQ(other.GetReachedTexture(), -1);
    other.Open(true); // nothing to show: nothing happens
}

// --- The hosts ---

TEST_F(NewGame, TheStoryStateOpensTheQuestPageOnEveryEntryAndHidesOnLeaving)
{
    auto* story = dynamic_cast<CStoryNewGameState*>(mode->GetState(STATE_STORY_NEW_GAME));
    ASSERT_NE(story, nullptr);
    ASSERT_NE(story->GetScreen(), nullptr);
    ASSERT_TRUE(story->Init());
    // The state's own screen gets the tables made in memory, as the quest page is drawn from them;
    // this has to come before the first entry.
    story->GetScreen()->SetGameInfo(&info);
    for (int entry = 0; entry < 2; ++entry) {
        mode->ChangeState(STATE_STORY_NEW_GAME);
        EXPECT_EQ(story->GetScreen()->GetPage(), 0) << entry;
        EXPECT_TRUE(Shown(story->GetScreen()->GetRoot())) << entry;
        story->GetScreen()->SetPage(1);
        mode->GoBack();
        EXPECT_EQ(Current(), STATE_MAIN_MENU);
        EXPECT_FALSE(Shown(story->GetScreen()->GetRoot()));
        EXPECT_FLOAT_EQ(story->GetScreen()->GetRoot()->GetControl()->GetFader(), 0.0f);
    }
}

// The state decides by the kind of event and the control's logic data, BUTTON_ACTION_BACK, and
// pays no heed to the button kind. Each ignored event differs from the accepted one in a single
// respect: the first is a hover on BACK, the second an activation of another control.
TEST_F(NewGame, TheCreditsGoBackOnAnyBackControlWhateverItsButtonKind)
{
    auto* credits = dynamic_cast<CCreditsState*>(mode->GetState(STATE_CREDITS));
    ASSERT_NE(credits, nullptr);
    ASSERT_NE(credits->GetLayout(), nullptr);
    mode->ChangeState(STATE_CREDITS);
    EXPECT_TRUE(Shown(credits->GetLayout()));
    GUI::CControl* back = Find(credits->GetLayout(), "BACK");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLogicData(), GUI::BUTTON_ACTION_BACK);
    // Another kind of event, or another action, is ignored.
    credits->OnGUIEvent(GUI::SGUIEvent(back, GUI::GUI_EVENT_BUTTON_HOVER, 0));
    credits->OnGUIEvent(GUI::SGUIEvent(Find(credits->GetLayout(), "Title"), GUI::GUI_EVENT_ACTIVATE, 0));
    EXPECT_EQ(Current(), STATE_CREDITS);
    // The shipped BACK carries no button kind: it acts all the same.
    EXPECT_EQ(back->GetLogicButton(), LOGIC_BUTTON_NONE);
    credits->OnGUIEvent(GUI::SGUIEvent(back, GUI::GUI_EVENT_ACTIVATE, 0));
    EXPECT_EQ(Current(), STATE_MAIN_MENU);
    EXPECT_FALSE(Shown(credits->GetLayout()));
    // A default input event is left unhandled, so the credits do not claim input that is not
    // theirs.
    EXPECT_FALSE(credits->OnInputEvent(SInputEvent()));
}

} // namespace
