// The start-up layouts as the content build packed them: the manager starts
// over the build tree's data root, and every message-box layout holds the
// parts the boxes look up, with pictures and text keys that exist.

#include "core/TextTable.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "engine/device/Rasterizer.h"
#include "gui/Control.h"
#include "gui/GUIManager.h"
#include "platform/MessageBox.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace GUI;
using DefinitionBlock::CDefNodeRef;

namespace {

// Runs the manager over the built data root with a recording graphics system in place of a real
// device, so these tests check content and lookups, not drawn pixels.
class GUIBuiltLayouts : public ContentTest::CDataRootTest {
protected:
    void SetUp() override
    {
        CDataRootTest::SetUp();
        // The factory must be set before the rasterizer is created and started, so that the
        // recording system is the one it gets.
        Platform::Gfx::SetSystemFactory(TexturesTest::MakeRecordingSystem);
        ASSERT_TRUE(Engine::CreateRasterizer());
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = ::SDisplayMode(1280, 720, 11);
        ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the manager goes while the rasterizer still
        // exists, and the data root is given up last.
        manager.Shutdown();
        Engine::DestroyRasterizer();
        Platform::Gfx::SetSystemFactory(nullptr);
        CDataRootTest::TearDown();
    }

    // The rasterizer settings hold a pointer to this window, so it has to outlive the rasterizer.
    // As a member it lasts until after TearDown.
    TestSupport::CHeadlessWindow window;
    CGUIManager manager;
};

// Every key of the English text sources.
std::set<std::string> TextKeys()
{
    std::set<std::string> keys;
    for (const char* file : {"Menu.txt", "Game.txt"}) {
        // Declared inside the file loop, so a key left without a text at the end of one file
        // cannot pair up with the first line of the next.
        std::string key;
        for (const std::string& line :
             ContentTest::SplitLines(ContentTest::ReadFile(ContentTest::SourceData() / "Text/English" / file))) {
            // Lines are read in pairs: the first non-empty line is a key, the next non-empty line
            // its text, and blank lines between them are skipped. The key is stored once its text
            // turns up, so a key with no text behind it does not count as known.
            if (key.empty()) {
                key = line;
            } else if (!line.empty()) {
                keys.insert(key);
                key.clear();
            }
        }
    }
    return keys;
}

// Checks a block and its subtree: pictures in the pack, translated texts
// known. Counts the pictures and the keys it checked.
void CheckBlock(const CDefNodeRef& block, const std::set<std::string>& keys, int& checked)
{
    const std::string picture = block.GetString("BITMAP", "");
    if (!picture.empty()) {
        ++checked;
        EXPECT_TRUE(GetFileSystem()->IsInPack(picture.c_str())) << picture;
    }
    const std::string text = block.GetString("TEXT", "");
    // TRANSLATE counts as true when absent, so a literal text needs an explicit 0 in the layout or
    // it is looked up as a key here.
    if (!text.empty() && block.GetBool("TRANSLATE", true)) {
        ++checked;
        EXPECT_EQ(keys.count(text), 1u) << text;
    }
    // These pictures hang under keys of their own and not under CHILDREN, so the loop below would
    // miss them. Parts that a block lacks are skipped.
    for (const char* part :
         {"DEFAULT", "SELECTED", "PRESSED", "DEFAULT_BACKGROUND", "SELECTED_BACKGROUND", "PRESSED_BACKGROUND"})
        if (const CDefNodeRef picture = block.GetChild(part); !picture.IsEmpty())
            CheckBlock(picture, keys, checked);
    const CDefNodeRef children = block.GetChild("CHILDREN");
    // The recursion passes the same counter down by reference, so the caller ends with the total
    // for the whole tree.
    for (std::uint32_t i = 0; i < children.GetChildCount(); ++i)
        CheckBlock(children.GetChildAt(i), keys, checked);
}

} // namespace

TEST_F(GUIBuiltLayouts, TheManagerStartsOverTheBuiltContent)
{
    ASSERT_TRUE(manager.Init());
    // -1 stands for a font or layout that was not found, so each check proves that the packed file
    // was loaded.
    EXPECT_NE(manager.GetDefaultFont(), -1);
    for (int i = 0; i < CGUIManager::kMsgBoxLayoutCount; ++i)
        EXPECT_NE(manager.GetMsgBoxLayout(i), -1) << CGUIManager::kMsgBoxLayouts[i];
    ASSERT_NE(manager.GetHelpTooltip(), nullptr);
    EXPECT_FALSE(manager.GetHelpTooltip()->IsVisible());
}

TEST_F(GUIBuiltLayouts, EveryBoxLayoutHoldsTheNamedPartsUnderAPlainRoot)
{
    const std::set<std::string> keys = TextKeys();
    const char* const parts[] = {"MSG_BACKGROUND", "MSG_LABEL",    "MSG_BUTTON_OK",  "MSG_BUTTON_CANCEL",
                                 "MSG_SPINNING",   "MSG_TIME",     "MSG_COUNT_DOWN", "MSG_ICON_ERROR"};
    for (const char* path : CGUIManager::kMsgBoxLayouts) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(GetFileSystem()->IsInPack(path));
        CDefNodeRef layout;
        ASSERT_TRUE(layout.LoadDefFile(path, -1, false));
        EXPECT_STREQ(layout.GetString("TYPE", ""), "NULL");
        EXPECT_STRNE(layout.GetString("SOUND_BANK", ""), "");
        EXPECT_TRUE(GetFileSystem()->IsInPack(layout.GetString("SOUND_BANK", "")));
        // Holds the names of the root's direct children alone, so a part nested deeper in the
        // layout fails the check. The set also folds equal names together, so a duplicate would
        // not show.
        std::set<std::string> names;
        const CDefNodeRef children = layout.GetChild("CHILDREN");
        for (std::uint32_t i = 0; i < children.GetChildCount(); ++i)
            names.insert(children.GetChildAt(i).GetString("NAME", ""));
        for (const char* part : parts)
            EXPECT_EQ(names.count(part), 1u) << part;
        // Blocks with neither a picture nor a translated text leave the counter alone. The minimum
        // below keeps the test from passing on a layout in which nothing was checked.
        int checked = 0;
        CheckBlock(layout, keys, checked);
        // Three pictures, the buttons' four backgrounds and two captions, the wait text.
        EXPECT_GE(checked, 10) << path;
    }
    CDefNodeRef tooltip;
    ASSERT_TRUE(tooltip.LoadDefFile(CGUIManager::kHelpTooltipPath, -1, false));
    const CDefNodeRef children = tooltip.GetChild("CHILDREN");
    // The tooltip's children are checked by index, so their order in the layout matters: the
    // background first, the text second.
    ASSERT_EQ(children.GetChildCount(), 2u);
    EXPECT_STREQ(children.GetChildAt(0).GetString("NAME", ""), "TooltipBack");
    EXPECT_STREQ(children.GetChildAt(0).GetString("TYPE", ""), "BITMAP");
    EXPECT_STREQ(children.GetChildAt(1).GetString("NAME", ""), "TooltipText");
    EXPECT_STREQ(children.GetChildAt(1).GetString("TYPE", ""), "LABEL");
    int checked = 0;
    CheckBlock(tooltip, keys, checked);
    // Exactly one picture or text key is expected in the whole tooltip tree, so adding one to the
    // layout means changing this number.
    EXPECT_EQ(checked, 1);
}
