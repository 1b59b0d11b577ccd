// The layouts drawn over the world as the content build packed them: the
// price tag, the use prompt, the use progress and the two notices each hold
// the part their owners write into, with pictures in the pack and texts
// that translate.

#include "audio/AudioManager.h"
#include "core/TextTable.h"
#include "engine/device/Rasterizer.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Label.h"
#include "gui/controls/ProgressBar.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace GUI;

namespace {

// Loads each prompt layout from the content build's pack and lets a check of its own write into it
// the way its owner would. SetUp starts the rasterizer, the texts and the audio before the GUI
// manager, and TearDown ends them in the opposite order once the last wrapper is gone. The single
// test walks one table: load, look for missing pictures anywhere in the tree, run the check, and
// for the notices measure the root against the screen.
class WorldPromptsContent : public ContentTest::CDataRootTest {
protected:
    void SetUp() override
    {
        CDataRootTest::SetUp();
        // Set before the rasterizer is created, so that it runs on the tests' recording system;
        // TearDown sets it back to null once the rasterizer is gone.
        Platform::Gfx::SetSystemFactory(TexturesTest::MakeRecordingSystem);
        ASSERT_TRUE(Engine::CreateRasterizer());
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        // The same 1280 x 720 bounds the notices at the end of the test.
        settings.displayMode = ::SDisplayMode(1280, 720, 11);
        ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
        ASSERT_TRUE(CreateTextTable());
        ASSERT_TRUE(GetTextTable()->Load(1));
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        wrapper.reset();
        manager.Shutdown();
        DestroyAudioManager();
        DestroyTextTable();
        Engine::DestroyRasterizer();
        Platform::Gfx::SetSystemFactory(nullptr);
        CDataRootTest::TearDown();
    }
    // Every bitmap of the tree has its picture.
    static void ExpectPictured(const CControl* control)
    {
        // A control of another kind is passed over, but its children are still visited below.
        if (const auto* bitmap = dynamic_cast<const CBitmap*>(control))
            EXPECT_NE(bitmap->GetTexture(), -1) << bitmap->GetTextureName();
        for (const auto& [name, child] : control->GetChildren())
            ExpectPictured(child);
    }

    TestSupport::CHeadlessWindow window;
    CGUIManager manager;
    std::unique_ptr<CGUIControlWrapper> wrapper;
};

} // namespace

TEST_F(WorldPromptsContent, EachLayoutHoldsThePartItsOwnerWrites)
{
    const struct {
        const char* layout;
        bool fixedOnScreen; // else its owner moves it to a point of the world
        std::function<void(CControl*)> check;
    } cases[] = {
        {"GUI/ItemPrice.gui", false,
         [](CControl* root) {
             // A missing child and a child of another class both end as null here. The assert
             // leaves only this check, so the loop goes on to the next layout.
             auto* price = dynamic_cast<CLabel*>(root->FindChild("Price"));
             ASSERT_NE(price, nullptr);
             price->SetText("Gold: 25", false);
             EXPECT_EQ(price->GetText(), u"Gold: 25");
             EXPECT_GT(price->GetSize().x, 0.0f);
         }},
        {"GUI/Usable.gui", false,
         [](CControl* root) {
             auto* text = dynamic_cast<CLabel*>(root->FindChild("Text"));
             ASSERT_NE(text, nullptr);
             // A key's display name, shown as it stands.
             text->SetText("E", false);
             EXPECT_EQ(text->GetText(), u"E");
         }},
        {"GUI/Using.gui", false,
         [](CControl* root) {
             auto* bar = dynamic_cast<CProgressBar*>(root->FindChild("ProgressBar"));
             ASSERT_NE(bar, nullptr);
             ASSERT_NE(bar->GetFill(), nullptr);
             bar->SetValue(25.0f);
             // 25 fills a quarter of the bar, so the scale runs to 100: a bar 200 wide has a fill
             // of 50, give or take half a unit.
             EXPECT_NEAR(bar->GetFill()->GetSize().x, bar->GetFullSize().x * 0.25f, 0.5f);
         }},
        // The notices' owners set their text only when the root is a label.
        {"GUI/UsableLocked.gui", true,
         [](CControl* root) {
             auto* label = dynamic_cast<CLabel*>(root);
             ASSERT_NE(label, nullptr);
             // The layout's own text, already translated on loading; the check then replaces it by
             // key, as an owner would.
             EXPECT_EQ(label->GetText(), u"Defeat every enemy to open the way");
             label->SetText("TEXT_NO_ACTIVE_ROOM", true);
             EXPECT_EQ(label->GetText(), u"This door opens when the room ahead wakes up");
         }},
        {"GUI/NoEnemyFree.gui", true,
         [](CControl* root) {
             auto* label = dynamic_cast<CLabel*>(root);
             ASSERT_NE(label, nullptr);
             EXPECT_EQ(label->GetText(), u"Defeat every enemy to open the way");
             label->SetText("TEXT_NO_ENOUGH_PLAYERS_GENERIC", true);
             // Together with the next line this rules out both an empty text and the key itself
             // coming back untranslated.
             EXPECT_FALSE(label->GetText().empty());
             EXPECT_NE(label->GetText(), u"TEXT_NO_ENOUGH_PLAYERS_GENERIC");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // The new layout is loaded before reset deletes the previous wrapper, so two trees exist
        // for a moment.
        wrapper.reset(manager.LoadGUI(c.layout));
        ASSERT_NE(wrapper, nullptr);
        CControl* root = wrapper->GetControl();
        ASSERT_NE(root, nullptr);
        ExpectPictured(root);
        c.check(root);
        if (!c.fixedOnScreen)
            continue;
        // A notice lies on a 1280 x 720 screen.
        root->Update(0.0f);
        EXPECT_GE(root->GetAbsolutePosition().x, 0.0f);
        EXPECT_LE(root->GetAbsolutePosition().x + root->GetAbsoluteSize().x, 1280.0f);
        EXPECT_GE(root->GetAbsolutePosition().y, 0.0f);
        EXPECT_LE(root->GetAbsolutePosition().y + root->GetAbsoluteSize().y, 720.0f);
    }
}
