// The library, veve and customize screens and the tooltip manager on their
// shipped layouts: what the cards, labels, tooltips and the profile show
// after each step a player takes.

#include "tests/frontend/screens/ScreensFixture.h"

#include "client/hud/TooltipManager.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/presentation/LogicEvent.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIEvent.h"
#include "game/world/Archetype.h"
#include "game/world/World.h"
#include "tests/support/WorldFixture.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Button.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/CoolSlider.h"
#include "gui/controls/Label.h"
#include "gui/hud/CardList.h"

#include <string>

namespace {

using Screens = ScreensTest::CScreensFixture;

// ASCII here; a wrapping label ends its last line with a line break.
std::string Narrow(const std::u16string& text)
{
    std::string narrow(text.begin(), text.end());
    // Only one trailing break is removed; breaks inside a wrapped text stay. The empty check comes
    // first because back() on an empty string is undefined.
    if (!narrow.empty() && narrow.back() == '\n')
        narrow.pop_back();
    return narrow;
}

// Returns a marker text for a missing label, so a comparison fails with a readable message instead
// of a crash. The cast is unchecked: the name must belong to a label.
std::string LabelText(GUI::CGUIControlWrapper* parent, const char* name)
{
    GUI::CGUIControlWrapper* found = parent ? parent->FindChild(name) : nullptr;
    if (!found)
        return "<missing>";
    return Narrow(static_cast<GUI::CLabel*>(found->GetControl())->GetText());
}

// The action goes in payload slot 0 and its argument in slot 1, so
// MenuAction(GUI::BUTTON_ACTION_SELECT_MASK, 2) asks for mask 2.
SInputEvent MenuAction(std::int32_t action, std::int32_t parameter = 0)
{
    SInputEvent event;
    event.Set(EV_LOGIC_EVENT, kLogicEventMenu, 0);
    event.payload[0] = action;
    event.payload[1] = parameter;
    return event;
}

// Nothing is checked for null here, so the library must be loaded when this is called.
GUI::CCardList* Cards(CLibraryState& library)
{
    return static_cast<GUI::CCardList*>(library.GetPanel()->FindChild("JuvosList")->GetControl());
}

// Tests the control's own flag only, not its parents'. A null control counts as hidden, so
// EXPECT_FALSE(Shown(...)) also passes when the control does not exist; look it up with an assert
// where that matters.
bool Shown(GUI::CControl* control) { return control && (control->GetFlags() & GUI::CONTROL_VISIBLE) != 0; }
bool Shown(GUI::CGUIControlWrapper* wrapper) { return wrapper && Shown(wrapper->GetControl()); }
// Shown and not faded out.
bool Drawn(GUI::CControl* control) { return Shown(control) && control->GetTargetState().colour.a > 0.0f; }

// --- Library ---

class Library : public Screens {
protected:
    void SetUp() override
    {
        Screens::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the derived one
        // has to stop by itself before it uses the screen.
        if (HasFatalFailure())
            return;
        AddEntry(table, "A_RELIC", 0, "RELIC");
        AddEntry(table, "B_DOLL", 1, "ZUMBRA");
        AddEntry(table, "C_CHARM", 2, "OBJECT");
        library = OpenState<CLibraryState>(STATE_LIBRARY);
        ASSERT_NE(library, nullptr);
        library->SetLibraryTable(&table);
    }
    // Handed to the screen by address, so a test can change it in place after SetUp and the next
    // visit sees the change.
    CGameInfo::LibraryTable table;
    CLibraryState* library = nullptr;
};

TEST_F(Library, LoadsItsPanelAndKeepsTheTooltipLayout)
{
    ASSERT_NE(library->GetLayout(), nullptr);
    ASSERT_NE(library->GetPanel(), nullptr);
    EXPECT_NE(library->GetPanel()->FindChild("JuvosList"), nullptr);
    EXPECT_NE(library->GetPanel()->FindChild("JuvoCount"), nullptr);
    EXPECT_NE(library->GetTooltipLayout(), -1);
    // This screen creates only window 1 of its tooltip manager. The other two slots are null, so
    // they can't be used without a check.
    ASSERT_NE(library->GetTooltips()->GetWindow(1), nullptr);
    EXPECT_FALSE(library->GetTooltips()->GetWindow(1)->IsVisible());
    EXPECT_EQ(library->GetTooltips()->GetWindow(2), nullptr);
    EXPECT_EQ(library->GetTooltips()->GetWindow(3), nullptr);
    // Unloading twice leaves nothing behind and does not fail.
    library->Unload();
    library->Unload();
    EXPECT_EQ(library->GetLayout(), nullptr);
    EXPECT_EQ(library->GetTooltipLayout(), -1);
}

TEST_F(Library, FoundItemsAreLitTheNewOneMarkedAndLeavingMarksThemSeen)
{
    // The states are set before the screen is entered because the cards are built on entry. The
    // three slots pair with the three table entries in order.
    Profile().libraryCards[0] = CLibraryState::kCardLocked;
    Profile().libraryCards[1] = CLibraryState::kCardNew;
    Profile().libraryCards[2] = CLibraryState::kCardSeen;
    Profile().libraryCards[200] = CLibraryState::kCardNew; // no entry, still seen after the visit
    mode->ChangeState(STATE_LIBRARY);
    ASSERT_EQ(Current(), STATE_LIBRARY);
    EXPECT_TRUE(Shown(library->GetLayout()));

    const std::vector<GUI::CControl*>& cards = Cards(*library)->GetCards();
    ASSERT_EQ(cards.size(), 3u);
    // A locked card keeps full alpha but has its red at 0, so it is darkened rather than faded
    // out. A new and a seen card are both lit and differ only in the mark.
    const struct {
        float colour;
        bool marked;
    } expected[] = {{0.0f, false}, {1.0f, true}, {1.0f, false}};
    for (std::size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cards[i]->GetName(), "Card" + std::to_string(i));
        EXPECT_FLOAT_EQ(cards[i]->GetTargetState().colour.r, expected[i].colour);
        EXPECT_FLOAT_EQ(cards[i]->GetTargetState().colour.a, 1.0f);
        // Drawn is used instead of Shown because a mark may be hidden either by its visible flag
        // or by an alpha of 0.
        EXPECT_EQ(Drawn(cards[i]->FindChild("NewJuvo")), expected[i].marked);
    }
    // The new and the seen card both count as unlocked, which gives 2 of 3. Slot 200 is not locked
    // either, but it has no table entry and so adds to neither number.
    EXPECT_EQ(LabelText(library->GetPanel(), "JuvoCount"), "Unlocked: 2 / 3");

    // Saves are compared with a count taken just before the step, since SetUp or entering the
    // screen may have asked for some already.
    const std::int32_t savesBefore = services.saveRequests;
    mode->GoBack();
    EXPECT_EQ(Current(), STATE_MAIN_MENU);
    // Leaving turns new into seen and must leave locked alone, or a visit would unlock items the
    // player never found.
    EXPECT_EQ(Profile().libraryCards[0], CLibraryState::kCardLocked);
    EXPECT_EQ(Profile().libraryCards[1], CLibraryState::kCardSeen);
    EXPECT_EQ(Profile().libraryCards[2], CLibraryState::kCardSeen);
    EXPECT_EQ(Profile().libraryCards[200], CLibraryState::kCardSeen);
    // Slots 1 and 200 both changed, yet the visit asks for a single save.
    EXPECT_EQ(services.saveRequests, savesBefore + 1);
    EXPECT_FALSE(Shown(library->GetLayout()));

    // The next visit rebuilds the cards: no mark is left.
    mode->ChangeState(STATE_LIBRARY);
    // The list is fetched again because the controls read through the earlier reference belong to
    // the first visit.
    ASSERT_EQ(Cards(*library)->GetCards().size(), 3u);
    EXPECT_FALSE(Drawn(Cards(*library)->GetCards()[1]->FindChild("NewJuvo")));
}

TEST_F(Library, AnEmptyLibraryCountsNothingAndItsBackButtonGoesBackAtOnce)
{
    // Cleared after SetUp has passed the table on, so the screen must cope with a table that
    // became empty later.
    table.clear();
    mode->ChangeState(STATE_LIBRARY);
    EXPECT_TRUE(Cards(*library)->GetCards().empty());
    EXPECT_EQ(LabelText(library->GetPanel(), "JuvoCount"), "Unlocked: 0 / 0");
    // Without a lit card under the cursor the tooltip stays hidden.
    mode->UpdateStates(1.0f / 30.0f);
    EXPECT_FALSE(library->GetTooltips()->GetWindow(1)->IsVisible());

    GUI::CGUIControlWrapper* back = library->GetLayout()->FindChild("BACK");
    ASSERT_NE(back, nullptr);
    // The event goes straight to the screen and no update follows, so the state has to change
    // inside the handler itself.
    library->OnGUIEvent(GUI::SGUIEvent(back->GetControl(), GUI::GUI_EVENT_ACTIVATE, 0));
    EXPECT_EQ(Current(), STATE_MAIN_MENU);
}

// --- Tooltip manager ---

class Tooltips : public Screens {
protected:
    void SetUp() override
    {
        Screens::SetUp();
        if (HasFatalFailure())
            return;
        // The layouts are acquired before Create, which takes their ids. The item layout is passed
        // twice, as windows 1 and 2 share it, and the text layout serves window 3.
        layout = GetGUIManager()->Acquire(CLibraryState::kTooltipLayout);
        ASSERT_NE(layout, -1);
        textLayout = GetGUIManager()->Acquire("GUI/TextTooltip.gui");
        ASSERT_NE(textLayout, -1);
        ASSERT_TRUE(tooltips.Create(layout, layout, textLayout));
    }
    // Undoes SetUp in reverse: the windows go before the layouts they were made from, and the base
    // fixture goes last. GoogleTest runs this even after a fatal failure in SetUp, so the GUI
    // manager may not exist.
    void TearDown() override
    {
        tooltips.DestroyWindows();
        if (GUI::CGUIManager* gui = GetGUIManager()) {
            gui->Release(layout);
            gui->Release(textLayout);
        }
        Screens::TearDown();
    }
    // Neither the window nor the name is checked, so ask only for parts the layout has, and only
    // between Create and DestroyWindows.
    GUI::CControl* Part(int window, const char* name)
    {
        return tooltips.GetWindow(window)->FindChild(name)->GetControl();
    }

    std::int32_t layout = -1;
    std::int32_t textLayout = -1;
    CTooltipManager tooltips;
};

TEST_F(Tooltips, AnAnchoredWindowIsKeptOnTheScreenByItsOwnSize)
{
    GUI::CGUIControlWrapper* window = tooltips.GetWindow(1);
    const CVector2 size = window->GetAbsoluteSize();
    ASSERT_GT(size.x, 0.0f);
    ASSERT_GT(size.y, 0.0f);
    // The position is the window's lower left corner with y growing downwards on a 1280 by 720
    // screen. So x is kept in 0 to 1280 - size.x and y in size.y to 720. The second and third case
    // push the window only if it is wider and higher than 10.
    const struct {
        CVector2 anchor;
        CVector2 placed;
    } cases[] = {
        {CVector2(100.0f, 400.0f), CVector2(100.0f, 400.0f)},          // inside
        {CVector2(1270.0f, 400.0f), CVector2(1280.0f - size.x, 400.0f)}, // pushed left to end at the edge
        {CVector2(100.0f, 10.0f), CVector2(100.0f, size.y)},           // raised to its own height
        {CVector2(-50.0f, 900.0f), CVector2(0.0f, 720.0f)},            // the other two edges
    };
    for (const auto& c : cases) {
        SItemTooltipInfo info;
        info.anchor = c.anchor;
        info.anchored = true;
        tooltips.ShowInfo(info);
        // An anchored item must turn cursor following off, or the next update could move the
        // window away from its anchor.
        EXPECT_FALSE(tooltips.IsFollowingCursor());
        const CVector2 at = tooltips.GetWindowPosition(window);
        EXPECT_FLOAT_EQ(at.x, c.placed.x) << c.anchor.x;
        EXPECT_FLOAT_EQ(at.y, c.placed.y) << c.anchor.y;
    }
    // A null window is accepted and gives position 0.
    EXPECT_EQ(tooltips.GetWindowPosition(nullptr).x, 0.0f);
}

TEST_F(Tooltips, TheBackgroundFitsTheLinesThatAreNotEmpty)
{
    SItemTooltipInfo info;
    info.name = "TEXT_ITEM_NAME_RELIC";
    info.desc1 = "First line";
    tooltips.ShowInfo(info);
    EXPECT_TRUE(tooltips.GetWindow(1)->IsVisible());
    // ShowInfo raises windows 1 and 2 together; window 3 is left to ShowExtraText.
    EXPECT_TRUE(tooltips.GetWindow(2)->IsVisible());
    EXPECT_FALSE(tooltips.GetWindow(3)->IsVisible());
    // The height is read from the label after ShowInfo has laid it out, so the test doesn't depend
    // on the font's size.
    const float line = Part(1, "ItemDesc1")->GetTargetState().size.y;
    ASSERT_GT(line, 0.0f);
    GUI::CGUIControlWrapper* background = tooltips.GetWindow(1)->FindChild("Background");
    EXPECT_FLOAT_EQ(background->GetControl()->GetTargetState().size.y, line + CTooltipManager::kBackgroundPadding);
    // Background2 is a child of Background with a size of its own, so both have to be resized or
    // the frame would come apart.
    EXPECT_FLOAT_EQ(background->FindChild("Background2")->GetControl()->GetTargetState().size.y,
                    line + CTooltipManager::kBackgroundPadding);
    // The lines stack under the first; the equipped mark stays hidden.
    EXPECT_FLOAT_EQ(Part(1, "ItemDesc2")->GetTargetState().position.y,
                    Part(1, "ItemDesc1")->GetTargetState().position.y + line);
    EXPECT_FALSE(Shown(Part(1, "ItemEquipped")));

    info.desc2 = "Second line";
    info.desc3 = "Third line";
    // The flag is negative: false shows the mark. The first showing left it at its default and the
    // mark stayed hidden.
    info.noEquippedMark = false;
    tooltips.ShowInfo(info);
    const float line2 = Part(1, "ItemDesc2")->GetTargetState().size.y;
    const float line3 = Part(1, "ItemDesc3")->GetTargetState().size.y;
    // The first height can be reused because desc1 has not changed. The padding is added once, not
    // once per line: lines of 20, 20 and 40 would give 80 plus one padding.
    EXPECT_FLOAT_EQ(background->GetControl()->GetTargetState().size.y,
                    line + CTooltipManager::kBackgroundPadding + line2 + line3);
    GUI::CControl* kind = Part(1, "ItemType");
    EXPECT_TRUE(Shown(Part(1, "ItemEquipped")));
    // The mark is placed after the measured end of the type text, so it moves along when that text
    // gets longer or shorter.
    EXPECT_FLOAT_EQ(Part(1, "ItemEquipped")->GetTargetState().position.x,
                    kind->GetTargetState().position.x + kind->GetTargetState().size.x +
                        CTooltipManager::kEquippedMarkGap);

    tooltips.Hide();
    EXPECT_FALSE(tooltips.GetWindow(1)->IsVisible());
    EXPECT_FALSE(tooltips.GetWindow(2)->IsVisible());
}

TEST_F(Tooltips, TheTextWindowFitsItsBackgroundAroundTheText)
{
    // The argument is a text table key, not the text itself; the label below shows the looked-up
    // word.
    tooltips.ShowExtraText(300.0f, 200.0f, "TEXT_EQUIPPED");
    ASSERT_TRUE(tooltips.GetWindow(3)->IsVisible());
    EXPECT_EQ(Narrow(static_cast<GUI::CLabel*>(Part(3, "ItemDesc"))->GetText()), "Equipped");
    GUI::CControl* desc = Part(3, "ItemDesc");
    const CVector2 size = desc->GetAbsoluteSize();
    const CVector2 at = desc->GetTargetState().position;
    // The label's offset serves as the margin, on both sides across but only above the text in
    // height. A label of 100 by 20 at (8, 4) gives a background of 116 by 24.
    EXPECT_FLOAT_EQ(Part(3, "Background")->GetTargetState().size.x, size.x + 2.0f * at.x);
    EXPECT_FLOAT_EQ(Part(3, "Background")->GetTargetState().size.y, size.y + at.y);
    EXPECT_FLOAT_EQ(tooltips.GetWindow(3)->GetControl()->GetTargetState().position.x, 300.0f);
    tooltips.HideExtraWindow();
    EXPECT_FALSE(tooltips.GetWindow(3)->IsVisible());
}

TEST(TooltipKinds, EachKindHasItsTextAndColourInTheTablesOrder)
{
    // The order of the choices matters. A unique weapon is still a wand, so the weapon is tested
    // before the unique flag; a unique object is a relic, while the same object without the flag
    // falls through to the plain item, as gold does.
    const struct {
        std::int32_t type;
        bool unique;
        const char* text;
        CColor colour;
    } cases[] = {
        {PICKUP_WEAPON, true, "TEXT_WAND", CColor(0.1f, 0.3f, 0.8f, 1.0f)},
        {PICKUP_OBJECT, true, "TEXT_RELIC_UNIQUE", CColor(0.3f, 1.0f, 0.7f, 1.0f)},
        {PICKUP_ZUMBRA, false, "TEXT_ZUMBRADOLL", CColor(0.4f, 0.9f, 0.45f, 1.0f)},
        {PICKUP_RELIC, false, "TEXT_RELIC", CColor(0.3f, 1.0f, 0.7f, 1.0f)},
        {PICKUP_OBJECT, false, "TEXT_ITEM", CColor(0.9f, 0.7f, 0.3f, 1.0f)},
        {PICKUP_GOLD, false, "TEXT_ITEM", CColor(0.9f, 0.7f, 0.3f, 1.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with alpha 0, while each expected colour has alpha 1, so a call that leaves the
        // colour untouched fails.
        CColor colour(0.0f, 0.0f, 0.0f, 0.0f);
        // The result is the text key and not the translated text, which is why this test needs no
        // fixture and no text table.
        EXPECT_EQ(CTooltipManager::GetItemKindText(c.type, c.unique, colour, nullptr), c.text);
        EXPECT_FLOAT_EQ(colour.r, c.colour.r);
        EXPECT_FLOAT_EQ(colour.g, c.colour.g);
        EXPECT_FLOAT_EQ(colour.b, c.colour.b);
        EXPECT_FLOAT_EQ(colour.a, c.colour.a);
    }
    EXPECT_FALSE(CTooltipManager::IsScrollArchetype(nullptr));
}

TEST_F(Tooltips, AnItemWithoutAPickupShowsNothing)
{
    // An archetype built by hand with no components, so there is no pickup to read a name or kind
    // from and no window may open.
    CArchetype bare(nullptr, 1);
    tooltips.BuildItemText(bare, CVector2(10.0f, 300.0f), true, 0, 0, false, true);
    EXPECT_FALSE(tooltips.GetWindow(1)->IsVisible());
    EXPECT_FALSE(tooltips.GetWindow(2)->IsVisible());
}

TEST_F(Tooltips, AShippedItemShowsItsPickupTextsAndItsKind)
{
    // A world on the shipped archetypes, as the HUD's items come from.
    TestSupport::CRecordingWorldServer server;
    // Declared after the server so that it is destroyed first, while the server it points to still
    // exists.
    CWorld world;
    world.SetServer(&server);
    // The client-only blocks as the game's server thread reads them.
    ASSERT_TRUE(world.Init(7, &CreateClientComponentDef));
    const CArchetype* relic = world.GetArchetypeManager()->FindArchetype("JUVO_RELIC");
    ASSERT_NE(relic, nullptr);
    // The last argument is the negative mark flag again: false here, so the equipped mark is
    // expected to show.
    tooltips.BuildItemText(*relic, CVector2(400.0f, 500.0f), true, 0, 0, false, false);
    ASSERT_TRUE(tooltips.GetWindow(1)->IsVisible());
    auto text = [&](const char* name) { return Narrow(static_cast<GUI::CLabel*>(Part(1, name))->GetText()); };
    EXPECT_EQ(text("ItemName"), "Heart relic");
    EXPECT_EQ(text("ItemDesc1"), "Worn in a relic slot, it raises your health by 25.");
    EXPECT_EQ(text("ItemType"), "Unique relic");
    // The quote takes the third line. It is compared with the text table, so rewording the quote
    // doesn't break the test.
    EXPECT_EQ(text("ItemDesc3"), Narrow(GetTextTable()->GetText("TEXT_ITEM_QUOTE_RELIC")));
    EXPECT_TRUE(Shown(Part(1, "ItemEquipped")));
    EXPECT_FLOAT_EQ(tooltips.GetWindowPosition(tooltips.GetWindow(1)).x, 400.0f);
    // The world and its archetypes are locals that end with this test, so the windows go first.
    // TearDown calls DestroyWindows again, which therefore has to be repeatable.
    tooltips.DestroyWindows();
    world.Clear();
}

// --- Veve screen ---

class Veve : public Screens {
protected:
    void SetUp() override
    {
        Screens::SetUp();
        if (HasFatalFailure())
            return;
        veve = OpenState<CMainVeveState>(STATE_MAIN_VEVE);
        ASSERT_NE(veve, nullptr);
        // Init comes before the first entry, and the message box that the tests read is asserted
        // right after it.
        ASSERT_TRUE(veve->Init());
        ASSERT_NE(veve->GetMsgBox(), nullptr);
        mode->ChangeState(STATE_MAIN_VEVE);
        ASSERT_EQ(Current(), STATE_MAIN_VEVE);
    }
    std::string Answer() const
    {
        GUI::CControl* text = veve->GetMsgBox()->FindControl("MSG_LABEL");
        return text ? Narrow(static_cast<GUI::CLabel*>(text)->GetText()) : "<no text>";
    }
    CMainVeveState* veve = nullptr;
};

TEST_F(Veve, LoadsSixMedallionsOnZeroAndTheTenMedals)
{
    for (int i = 0; i < CMainVeveState::kVeveCount; ++i)
        EXPECT_NE(veve->GetLayout()->FindChild("Veve" + std::to_string(i)), nullptr) << i;
    EXPECT_NE(veve->GetLayout()->FindChild("TrySpell"), nullptr);
    for (int digit = 0; digit < CMainVeveState::kMedalCount; ++digit)
        EXPECT_NE(veve->GetMedalTexture(digit), -1) << digit;
    // Digits{} is value-initialised, so this asks for six zeros, the state of a screen nobody has
    // touched.
    EXPECT_TRUE(veve->MatchesDigits(CMainVeveState::Digits{}));
    EXPECT_FALSE(veve->GetMsgBox()->IsShown());
}

TEST_F(Veve, DigitsWrapBothWaysAndClickingAMedallionTurnsItUp)
{
    // A digit runs from 0 to 9 and wraps: one down from 0 is 9, one up from 9 is 0.
    veve->CycleDigit(0, false);
    EXPECT_EQ(veve->GetDigits()[0], 9);
    veve->CycleDigit(0, true);
    EXPECT_EQ(veve->GetDigits()[0], 0);
    veve->SetDigits({9, 0, 0, 0, 0, 0});
    veve->CycleDigit(0, true);
    EXPECT_EQ(veve->GetDigits()[0], 0);
    // Valid indexes are 0 to 5. One past the end and one before the start must be ignored and
    // leave all six digits alone.
    veve->CycleDigit(6, true); // no such medallion
    veve->CycleDigit(-1, true);
    EXPECT_TRUE(veve->MatchesDigits(CMainVeveState::Digits{}));

    GUI::CControl* third = veve->GetLayout()->FindChild("Veve2")->GetControl();
    // Two activations turn the third digit from 0 to 2. The other event type must not count, or
    // the digit would end at 3.
    veve->OnGUIEvent(GUI::SGUIEvent(third, GUI::GUI_EVENT_ACTIVATE, 0));
    veve->OnGUIEvent(GUI::SGUIEvent(third, GUI::GUI_EVENT_ACTIVATE, 0));
    veve->OnGUIEvent(GUI::SGUIEvent(third, 1, 0)); // not an activation
    EXPECT_TRUE(veve->MatchesDigits({0, 0, 2, 0, 0, 0}));
    // The medallion shows the medal of its digit on every state picture.
    auto* button = static_cast<GUI::CButton*>(third);
    // The default and the pressed picture are separate bitmaps. If only one got the new medal, the
    // medallion would show an old digit while held down.
    EXPECT_EQ(static_cast<GUI::CBitmap*>(button->GetDefaultImage())->GetTexture(), veve->GetMedalTexture(2));
    EXPECT_EQ(static_cast<GUI::CBitmap*>(button->GetPressedImage())->GetTexture(), veve->GetMedalTexture(2));
}

TEST_F(Veve, AMaskSpellUnlocksItsMaskOnceAndAnOwnedMaskCountsAsUsed)
{
    const std::int32_t saves = services.saveRequests;
    veve->SetDigits(CMainVeveState::GetMaskSpell(0));
    veve->TrySpell();
    EXPECT_TRUE(veve->GetMsgBox()->IsShown());
    EXPECT_EQ(Answer(), "A new mask is yours");
    // Spell numbers are not mask numbers: spell 0 gives mask 11 and spell 4 below gives mask 18.
    EXPECT_EQ(Profile().maskOwned[11], 1);
    EXPECT_EQ(services.saveRequests, saves + 1);
    veve->TrySpell();
    EXPECT_EQ(Answer(), "That veve has already been drawn");
    // The second cast changes nothing in the profile, so it must not ask for another save.
    EXPECT_EQ(services.saveRequests, saves + 1);
    EXPECT_TRUE(veve->MatchesDigits(CMainVeveState::GetMaskSpell(0))); // not reset after a cast

    // There is no separate record of spells already cast: owning the mask is what counts, however
    // the player got it.
    Profile().maskOwned[18] = 1; // bought
    veve->SetDigits(CMainVeveState::GetMaskSpell(4));
    veve->TrySpell();
    EXPECT_EQ(Answer(), "That veve has already been drawn");
    EXPECT_EQ(services.saveRequests, saves + 1);
}

TEST_F(Veve, TheJokeAndAnUnknownSpellChangeNothing)
{
    // A copy by value, because comparing the live profile with itself would prove nothing.
    const SProfileData before = Profile();
    veve->SetDigits(CMainVeveState::GetJokeSpell());
    veve->TrySpell();
    EXPECT_EQ(Answer(), "Your head feels strangely large");
    veve->SetDigits({0, 0, 0, 0, 0, 1});
    veve->TrySpell();
    EXPECT_EQ(Answer(), "Nothing answers that veve");
    for (int mask = 0; mask < SProfileData::kMaskCount; ++mask)
        EXPECT_EQ(Profile().maskOwned[mask], before.maskOwned[mask]) << mask;
    // The seven spells are all different.
    for (int a = 0; a < CMainVeveState::kMaskSpellCount; ++a) {
        EXPECT_NE(CMainVeveState::GetMaskSpell(a), CMainVeveState::GetJokeSpell());
        for (int b = a + 1; b < CMainVeveState::kMaskSpellCount; ++b)
            EXPECT_NE(CMainVeveState::GetMaskSpell(a), CMainVeveState::GetMaskSpell(b));
    }
}

TEST_F(Veve, LeavingHidesTheAnswerAndTheDigitsStayForTheNextVisit)
{
    veve->SetDigits({1, 2, 3, 4, 5, 6});
    // These digits need not be a spell: the box opens for an unknown one too, and that is all this
    // test needs.
    veve->TrySpell();
    ASSERT_TRUE(veve->GetMsgBox()->IsShown());
    mode->GoBack();
    EXPECT_FALSE(veve->GetMsgBox()->IsShown());
    EXPECT_FALSE(Shown(veve->GetLayout()));
    mode->ChangeState(STATE_MAIN_VEVE);
    EXPECT_TRUE(veve->MatchesDigits({1, 2, 3, 4, 5, 6}));
    // The digits survive the visit, but the selection is on the first medallion again.
    EXPECT_EQ(veve->GetSelected(), 0);
}

// --- Customize ---

class Customize : public Screens {
protected:
    void SetUp() override
    {
        Screens::SetUp();
        if (HasFatalFailure())
            return;
        // The masks cost 0, 10, 20 and 30. Later tests rely on this: mask 2 costs exactly 20 and
        // mask 3 shows 30.
        for (std::int32_t i = 0; i < 4; ++i) {
            SMaskInfo& mask = masks[i];
            mask.index = i;
            mask.texture = "Textures/GUI/Masks/Mask0" + std::to_string(i) + ".tex";
            mask.price = static_cast<std::uint32_t>(10 * i);
        }
        Profile().maskOwned[0] = 1;
        Profile().selectedMask = 0;
        customize = OpenState<CCustomizePlayerState>(STATE_CUSTOMIZE_PLAYER);
        ASSERT_NE(customize, nullptr);
        // The table has to be set before the popup first opens, because the carousel builds its
        // items from it once and keeps them.
        customize->SetMaskTable(&masks);
        mode->ChangeState(STATE_CUSTOMIZE_PLAYER);
        ASSERT_EQ(Current(), STATE_CUSTOMIZE_PLAYER);
    }
    GUI::CLabel* Nickname()
    {
        return static_cast<GUI::CLabel*>(
            customize->GetLayout()->FindChild("UserInfo")->FindChild("NickName")->GetControl());
    }
    // The screen returns false for these menu actions even when it has carried them out, so the
    // return value says nothing about success; check the profile or the popup instead.
    void Act(std::int32_t action, std::int32_t parameter = 0)
    {
        EXPECT_FALSE(customize->OnInputEvent(MenuAction(action, parameter)));
    }
    CGameInfo::MaskTable masks;
    CCustomizePlayerState* customize = nullptr;
};

TEST_F(Customize, AnEmptyNicknameIsStoredEmptyAndALongOneIsCut)
{
    Nickname()->SetTextW(u"");
    // A leftover letter, so the test sees the empty name overwrite the old one. Skipping the copy
    // for an empty label would leave the X behind.
    Profile().nickname[0] = u'X';
    const std::int32_t saves = services.saveRequests;
    Act(GUI::BUTTON_ACTION_SAVE_DATA);
    EXPECT_EQ(Profile().nickname[0], u'\0');
    EXPECT_EQ(services.saveRequests, saves + 1);
    EXPECT_EQ(Current(), STATE_MAIN_MENU);

    mode->ChangeState(STATE_CUSTOMIZE_PLAYER);
    Nickname()->SetTextW(u"ABCDEFGHIJKLMNOPQRST");
    Act(GUI::BUTTON_ACTION_SAVE_DATA);
    // Twenty letters are cut to sixteen, A to P. Building the string also needs a terminating zero
    // after the sixteenth, so the stored name must keep room for it.
    EXPECT_EQ(std::u16string(Profile().nickname), u"ABCDEFGHIJKLMNOP");
    // The next entry shows what was stored.
    mode->ChangeState(STATE_CUSTOMIZE_PLAYER);
    EXPECT_EQ(Nickname()->GetText(), u"ABCDEFGHIJKLMNOP");
}

TEST_F(Customize, TheCarouselShowsPricesOfUnownedMasksAndCentresOnTheChoice)
{
    Profile().selectedMask = 2;
    Act(GUI::BUTTON_ACTION_OPEN_SELECT_MASK);
    ASSERT_TRUE(customize->GetPopup()->IsVisible());
    GUI::CCoolSlider* carousel = customize->GetCarousel();
    ASSERT_NE(carousel, nullptr);
    ASSERT_EQ(carousel->GetItemCount(), 4u);
    EXPECT_EQ(carousel->GetCurrentItem(), 2u);
    EXPECT_EQ(LabelText(customize->GetPopup(), "Gold"), "Gold: " + std::to_string(Profile().gold));
    const GUI::CLabel* owned = static_cast<GUI::CLabel*>(carousel->GetItem(0)->FindChild("Price"));
    const GUI::CLabel* priced = static_cast<GUI::CLabel*>(carousel->GetItem(3)->FindChild("Price"));
    // Mask 0 is owned and has an empty price; mask 3 is not and shows 10 * 3 = 30. The green
    // channel tells them apart as well, 1 for owned and 0 for not owned.
    EXPECT_EQ(owned->GetText(), u"");
    EXPECT_EQ(priced->GetText(), u"30 G");
    EXPECT_FLOAT_EQ(carousel->GetItem(0)->GetTargetState().colour.g, 1.0f);
    EXPECT_FLOAT_EQ(carousel->GetItem(3)->GetTargetState().colour.g, 0.0f);
    // The item carries its mask's index, the same number the select action takes as its parameter.
    EXPECT_EQ(carousel->GetItem(3)->GetLogicParam1(), 3u);

    Act(GUI::BUTTON_ACTION_CLOSE_SELECT_MASK);
    EXPECT_FALSE(customize->GetPopup()->IsVisible());
    // An out-of-range choice centres the first mask; the items are made once.
    Profile().selectedMask = 9;
    Act(GUI::BUTTON_ACTION_OPEN_SELECT_MASK);
    // Opening a second time must not add the masks again, which would make eight items.
    EXPECT_EQ(carousel->GetItemCount(), 4u);
    EXPECT_EQ(carousel->GetCurrentItem(), 0u);
}

TEST_F(Customize, AMaskCostingAllTheGoldIsBoughtButNotChosen)
{
    // The limit case: gold equal to the price is enough, and 20 - 20 leaves 0.
    Profile().gold = 20;
    Act(GUI::BUTTON_ACTION_OPEN_SELECT_MASK);
    const std::int32_t saves = services.saveRequests;
    Act(GUI::BUTTON_ACTION_SELECT_MASK, 2);
    EXPECT_EQ(Profile().gold, 0u);
    EXPECT_EQ(Profile().maskOwned[2], 1);
    // Buying and choosing are separate steps. The purchase only centres the carousel on the mask;
    // the choice is stored when the popup is confirmed.
    EXPECT_EQ(Profile().selectedMask, 0);
    EXPECT_EQ(services.saveRequests, saves + 1);
    EXPECT_EQ(LabelText(customize->GetPopup(), "Gold"), "Gold: 0");
    EXPECT_EQ(customize->GetCarousel()->GetCurrentItem(), 2u);

    // Too dear, already owned, or no such mask: nothing happens.
    for (std::int32_t mask : {3, 2, 4, -1}) {
        Act(GUI::BUTTON_ACTION_SELECT_MASK, mask);
        EXPECT_EQ(services.saveRequests, saves + 1) << mask;
    }
    EXPECT_EQ(Profile().maskOwned[3], 0);

    Act(GUI::BUTTON_ACTION_CLOSE_SELECT_MASK_OK);
    // Confirming takes the centred mask. That it is still 2 shows that the refused selections
    // didn't move the carousel.
    EXPECT_EQ(Profile().selectedMask, 2);
    EXPECT_FALSE(customize->GetPopup()->IsVisible());
}

TEST_F(Customize, ConfirmingAMaskNotOwnedKeepsThePreviousChoice)
{
    Profile().selectedMask = 0;
    Act(GUI::BUTTON_ACTION_OPEN_SELECT_MASK);
    // Moves the carousel directly, without the select action, so mask 3 is centred but not bought.
    customize->GetCarousel()->SelectItem(3);
    const std::int32_t saves = services.saveRequests;
    Act(GUI::BUTTON_ACTION_CLOSE_SELECT_MASK_OK);
    EXPECT_EQ(Profile().selectedMask, 0);
    // A refused choice changes nothing, so no save is asked for, yet the popup still closes.
    EXPECT_EQ(services.saveRequests, saves);
    EXPECT_FALSE(customize->GetPopup()->IsVisible());
}

TEST_F(Customize, AnOpenDialogDisablesTheScreenUntilItIsAnswered)
{
    customize->OnDialogShown();
    EXPECT_FALSE(customize->GetLayout()->GetControl()->IsEnabled());
    // The screen is enabled again whatever the answer, even with no dialog given. Each
    // OnDialogShown needs its OnDialogResult, or the screen stays disabled.
    customize->OnDialogResult(nullptr, 0, 0);
    EXPECT_TRUE(customize->GetLayout()->GetControl()->IsEnabled());
}

} // namespace
