// Message boxes over the build tree's data root: every shipped layout opens
// as a box whose buttons carry their pictures and captions, sounds its
// opening from its bank and its button's hover from the default button bank.

#include "audio/AudioContext.h"
#include "audio/AudioManager.h"
#include "audio/SoundBankInstance.h"
#include "audio/SoundEmitter.h"
#include "engine/device/Rasterizer.h"
#include "gui/Control.h"
#include "gui/GUIManager.h"
#include "gui/MsgBox.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Button.h"
#include "gui/controls/Label.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

using namespace GUI;

namespace {

class CSilentOpener : public IMsgBoxOpener {
public:
    void OnMsgBoxResult(CMsgBox*, std::int32_t) override {}
};

class MsgBoxBuiltContent : public ContentTest::CDataRootTest {
protected:
    // The factory has to be in place before the rasterizer is created, so that the recording
    // system is the one used. The manager starts last, once graphics and audio exist for its
    // controls.
    void SetUp() override
    {
        CDataRootTest::SetUp();
        Platform::Gfx::SetSystemFactory(TexturesTest::MakeRecordingSystem);
        ASSERT_TRUE(Engine::CreateRasterizer());
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = ::SDisplayMode(1280, 720, 11);
        ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        ASSERT_TRUE(manager.Init());
    }
    // Undoes SetUp backwards: the manager's controls hold sound banks and textures, so they go
    // before the audio manager and the rasterizer.
    void TearDown() override
    {
        manager.Shutdown();
        DestroyAudioManager();
        Engine::DestroyRasterizer();
        Platform::Gfx::SetSystemFactory(nullptr);
        CDataRootTest::TearDown();
    }
    // One-shots started from the control's bank since the last call.
    static int PlayedFrom(const CControl* control)
    {
        // A one-shot carries the resource id of its bank in the high part of its owner, which is
        // compared here. Controls that share a bank cannot be told apart, and a control without a
        // bank counts 0.
        const auto& shots = GetAudioManager()->GetAudioContext()->GetOneShotPlayers();
        int count = 0;
        for (const Audio::CSoundEmitter* shot : shots)
            count += control->GetSoundBank() &&
                     shot->GetOwnerHigh() == static_cast<std::uint32_t>(control->GetSoundBank()->GetResourceId());
        // Clears every player, not just the counted ones, so the next call sees only sounds
        // started after this one.
        GetAudioManager()->GetAudioContext()->DestroyAll();
        return count;
    }

    TestSupport::CHeadlessWindow window;
    CGUIManager manager;
    CSilentOpener opener;
};

} // namespace

TEST_F(MsgBoxBuiltContent, EveryLayoutOpensWithPicturedButtonsAndItsSounds)
{
    for (int layout = 0; layout < CGUIManager::kMsgBoxLayoutCount; ++layout) {
        SCOPED_TRACE(CGUIManager::kMsgBoxLayouts[layout]);
        // The true flag has the text looked up as a translation key; further down the label must
        // show something other than the key itself.
        CMsgBox* box = manager.OpenMsgBox(layout, &opener, "TEXT_MSGBOX_DOOR", true, MSGBOX_OK | MSGBOX_CANCEL, 0, 0.0f);
        ASSERT_NE(box, nullptr);
        manager.Update(0.0f);
        ASSERT_NE(box->GetRoot()->GetSoundBank(), nullptr);
        // Called for its clearing alone, so that the count after Show holds the opening sound and
        // nothing earlier.
        PlayedFrom(box->GetRoot());
        box->Show();
        EXPECT_EQ(PlayedFrom(box->GetRoot()), 1);
        auto* label = dynamic_cast<CLabel*>(box->FindControl("MSG_LABEL"));
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->GetText().empty());
        EXPECT_NE(label->GetText(), u"TEXT_MSGBOX_DOOR");

        for (const char* name : {"MSG_BUTTON_OK", "MSG_BUTTON_CANCEL"}) {
            SCOPED_TRACE(name);
            auto* button = dynamic_cast<CButton*>(box->FindControl(name));
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->IsVisible());
            // Three state images and three backgrounds. Each must be a bitmap with a loaded
            // texture, where -1 means none; the name is printed to show which picture is missing.
            for (CControl* picture : {button->GetDefaultImage(), button->GetSelectedImage(), button->GetPressedImage(),
                                      button->GetBackground(0), button->GetBackground(1), button->GetBackground(2)}) {
                auto* bitmap = dynamic_cast<CBitmap*>(picture);
                ASSERT_NE(bitmap, nullptr);
                EXPECT_NE(bitmap->GetTexture(), -1) << bitmap->GetTextureName();
            }
            // The caption hangs below the default image, which the loop above has already asserted
            // to be there.
            auto* caption = dynamic_cast<CLabel*>(button->GetDefaultImage()->FindChild("Caption"));
            ASSERT_NE(caption, nullptr);
            EXPECT_FALSE(caption->GetText().empty());
            ASSERT_NE(button->GetSoundBank(), nullptr);
            PlayedFrom(button);
            button->OnHoverBegin(false);
            button->OnPress();
            // One sound for the hover and one for the press.
            EXPECT_EQ(PlayedFrom(button), 2);
        }
        // The box is closed and the update run before the next layout opens, so boxes do not pile
        // up across the loop.
        manager.CloseMsgBox(box);
        manager.Update(0.0f);
    }
}
