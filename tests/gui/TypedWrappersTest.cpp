// Typed wrappers: each view reaches the control of its kind through a found
// wrapper, holds the control while it lives, and refuses one of another kind.

#include "engine/device/TextureFormat.h"
#include "engine/resources/TextureManager.h"
#include "gui/TypedWrappers.h"
#include "gui/controls/Announcer.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Console.h"
#include "gui/controls/Dialog.h"
#include "gui/controls/ExtendedTable.h"
#include "gui/controls/Label.h"
#include "gui/hud/HUDBuffs.h"
#include "gui/hud/HUDVendor.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace GUI;

namespace {

// Loads a small packed layout through the GUI manager and checks the typed views against it from
// both ends: a view built on a part's wrapper writes, then the concrete control under the same
// name is read to see what arrived. SetUp leaves the loaded tree in top, which owns it, and one
// named texture in picture; Part and Control look the parts up by the names given here. A part
// renamed here fails the lookup in the tests that use it.
const char* const kLayout = R"(*NAME "Hud" *CHILDREN {
  { *TYPE "LABEL" *NAME "Title" *TRANSLATE 0 }
  { *TYPE "BITMAP" *NAME "Icon" }
  { *TYPE "EXTENDED_TABLE" *NAME "Scores" }
  { *TYPE "ANNOUNCER" *NAME "News" }
  { *TYPE "CONSOLE" *NAME "Chat" }
  { *TYPE "DIALOG" *NAME "Talk" *VISIBLE 0 }
  { *TYPE "VENDOR" *NAME "Shop" *VENDOR_ITEM { *CHILDREN {
      { *TYPE "BUTTON" *NAME "ItemButton" *SOUND_BANK "NONE" } { *TYPE "LABEL" *NAME "ItemCost" *TRANSLATE 0 } } }
    *CHILDREN { { *TYPE "LABEL" *NAME "CurrentGold" *TRANSLATE 0 } } }
  { *TYPE "HUDBUFFS" *NAME "Buffs" *SLOT { *TYPE "BUFFS_SLOT"
      *CHILDREN { { *TYPE "BITMAP" *NAME "ItemBitmap" } { *NAME "Cooldown" } } } } }
)";

class TypedWrappers : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        WritePack({{"GUI/Typed.gui", kLayout}});
        ASSERT_TRUE(manager.Init());
        const std::vector<std::uint32_t> pixels(8 * 8, 0xffffffffu);
        // Eight by eight opaque white pixels, one 32-bit word each. The name matters as well as
        // the id: the vendor below is given "Test/Sword" for its item.
        picture = textures->CreateTextureFromData("Test/Sword", pixels.data(), 8, 8, Engine::TEXFMT_A8R8G8B8);
        ASSERT_NE(picture, -1);
        top.reset(manager.LoadGUI("GUI/Typed.gui"));
        ASSERT_NE(top, nullptr);
    }
    void TearDown() override
    {
        // The tree goes before the texture its bitmap may still show, and both before the base
        // fixture closes down.
        top.reset();
        // googletest runs TearDown even when an assert ended SetUp early, so picture may still be
        // -1, and then there is nothing to release.
        if (picture != -1)
            textures->Release(picture);
        ManagerFixture::TearDown();
    }
    // A missing name is recorded as a failure, but the call still has to return a reference, so it
    // falls back to the root. A fatal assert can't be used here because it returns void.
    CGUIControlWrapper& Part(const std::string& name)
    {
        CGUIControlWrapper* part = top->FindChild(name);
        EXPECT_NE(part, nullptr) << name;
        return part ? *part : *top;
    }
    // Null when the part's control is not a T, so T has to match the TYPE the layout gives that
    // name.
    template <typename T> T* Control(const std::string& name) { return dynamic_cast<T*>(Part(name).GetControl()); }

    std::int32_t picture = -1;
    std::unique_ptr<CGUIControlWrapper> top;
};

} // namespace

TEST_F(TypedWrappers, EachViewReachesItsKindAndHoldsItWhileItLives)
{
    using Make = std::function<std::unique_ptr<CTypedControlWrapper>(CGUIControlWrapper&)>;
    // Each maker returns its view as the common base, so one loop can check them all. Card lists,
    // player stats and dungeon stats have no part in kLayout, so the loop asks the manager for a
    // fresh control of each kind.
    const std::vector<std::pair<std::int32_t, Make>> kinds = {
        {CONTROL_TYPE_LABEL, [](CGUIControlWrapper& w) { return std::make_unique<CGUILabelWrapper>(w); }},
        {CONTROL_TYPE_BITMAP, [](CGUIControlWrapper& w) { return std::make_unique<CGUIBitmapWrapper>(w); }},
        {CONTROL_TYPE_CARDLIST, [](CGUIControlWrapper& w) { return std::make_unique<CGUICardListWrapper>(w); }},
        {CONTROL_TYPE_VENDOR, [](CGUIControlWrapper& w) { return std::make_unique<CGUIVendorWrapper>(w); }},
        {CONTROL_TYPE_EXTENDED_TABLE,
         [](CGUIControlWrapper& w) { return std::make_unique<CGUIExtendedTableWrapper>(w); }},
        {CONTROL_TYPE_ANNOUNCER, [](CGUIControlWrapper& w) { return std::make_unique<CGUIAnnouncerWrapper>(w); }},
        {CONTROL_TYPE_HUDBUFFS, [](CGUIControlWrapper& w) { return std::make_unique<CGUIBuffsWrapper>(w); }},
        {CONTROL_TYPE_PLAYER_STATS,
         [](CGUIControlWrapper& w) { return std::make_unique<CHUDPlayerStatsWrapper>(w); }},
        {CONTROL_TYPE_CONSOLE, [](CGUIControlWrapper& w) { return std::make_unique<CConsoleWrapper>(w); }},
        {CONTROL_TYPE_DUNGEON_STATS,
         [](CGUIControlWrapper& w) { return std::make_unique<CHUDDungeonStatsWrapper>(w); }},
        {CONTROL_TYPE_DIALOG, [](CGUIControlWrapper& w) { return std::make_unique<CDialogWrapper>(w); }},
    };
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(ControlTypeName(kind));
        std::unique_ptr<CGUIControlWrapper> found(manager.CreateWrappedControl(kind));
        ASSERT_NE(found, nullptr);
        const std::size_t registered = manager.GetWrapperCount();
        {
            std::unique_ptr<CTypedControlWrapper> view = make(*found);
            EXPECT_TRUE(view->IsOfKind());
            EXPECT_EQ(view->GetControl(), found->GetControl());
            // The view adds a reference of its own: 2 while it lives, 1 again once the inner scope
            // has destroyed it.
            EXPECT_EQ(found->GetControl()->GetRefCount(), 2);
            // A view is never a second top-level wrapper of the tree.
            EXPECT_EQ(manager.GetWrapperCount(), registered);
        }
        EXPECT_EQ(found->GetControl()->GetRefCount(), 1);
        EXPECT_EQ(manager.GetWrapperCount(), registered);
    }
}

TEST_F(TypedWrappers, OperationsForwardToTheFoundPart)
{
    CGUILabelWrapper title(Part("Title"));
    title.SetTextW(u"Dungeon");
    EXPECT_EQ(Control<CLabel>("Title")->GetText(), u"Dungeon");
    EXPECT_EQ(title.GetText(), u"Dungeon");
    title.SetText("Plain", false);
    EXPECT_EQ(title.GetText(), u"Plain");

    CGUIBitmapWrapper icon(Part("Icon"));
    icon.SetTextureId(picture);
    EXPECT_EQ(Control<CBitmap>("Icon")->GetTexture(), picture);

    CGUIExtendedTableWrapper scores(Part("Scores"));
    scores.AddRow({u"Ann", u"12"});
    const std::u16string cells[] = {u"Bob", u"7"};
    scores.AddRow(2, cells);
    ASSERT_EQ(Control<CExtendedTable>("Scores")->GetRows().size(), 2u);
    scores.ClearRows();
    EXPECT_TRUE(Control<CExtendedTable>("Scores")->GetRows().empty());

    CGUIAnnouncerWrapper news(Part("News"));
    news.Announce(u"Wave", CColor::WHITE);
    EXPECT_EQ(Control<CAnnouncer>("News")->GetQueueSize(), 1u);
    news.Clear();
    EXPECT_EQ(Control<CAnnouncer>("News")->GetQueueSize(), 0u);

    CConsoleWrapper chat(Part("Chat"));
    chat.AddLine(0, u"hello");
    // Name and text arrive as one row, so the two calls make 2 rows, not 3.
    chat.AddColoredLine(1, u"Ann: ", CColor::WHITE, u"hi");
    EXPECT_EQ(Control<CConsole>("Chat")->GetRows().size(), 2u);
    chat.Clear();
    EXPECT_TRUE(Control<CConsole>("Chat")->GetRows().empty());

    CDialogWrapper talk(Part("Talk"));
    // The layout starts Talk with VISIBLE 0, so it is Show that makes it visible. No update has
    // run since, so its text is still being typed out.
    talk.Show(-1, u"Hello", DIALOG_BUTTON_OK);
    EXPECT_TRUE(Part("Talk").IsVisible());
    EXPECT_TRUE(Control<CDialog>("Talk")->IsTyping());

    CGUIVendorWrapper shop(Part("Shop"));
    EXPECT_TRUE(shop.AddItem(40, "Test/Sword", 15));
    EXPECT_EQ(Control<CHUDVendor>("Shop")->GetCount(), 1u);

    CGUIBuffsWrapper buffs(Part("Buffs"));
    EXPECT_TRUE(buffs.CreateSlots(3));
    EXPECT_EQ(Control<CHUDBuffs>("Buffs")->GetCount(), 3u);
}

TEST_F(TypedWrappers, AViewOfAnotherKindIsRefused)
{
    // Debug builds stop at the check; release builds leave the part alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the manager runs a worker thread
    // In a debug build the block runs in a child process that must die with a message matching the
    // pattern; in a release build it runs in place and the pattern is not used. The expectations
    // inside therefore decide something only in release builds.
    EXPECT_DEBUG_DEATH(
        {
            CGUILabelWrapper wrong(Part("Icon"));
            EXPECT_FALSE(wrong.IsOfKind());
            wrong.SetTextW(u"x");
            EXPECT_FALSE(wrong.SetFont("Fonts/Missing.fnt"));
            EXPECT_EQ(wrong.GetText(), u"");
        },
        "another kind");
    EXPECT_EQ(Control<CBitmap>("Icon")->GetTexture(), -1);
}
