// The panel content as the build packed it: the panel pictures, and the
// dialog's bank with its open sound loaded through the audio manager.

#include "audio/AudioManager.h"
#include "audio/SoundBank.h"
#include "core/files/FileSystem.h"
#include "gui/controls/Dialog.h"
#include "tests/e2e/content/ContentTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using BuiltPanels = ContentTest::CDataRootTest;

} // namespace

// Checks built content instead of text made by the test. The picture paths are looked up in the
// pack, then an offline audio manager loads the dialog's sound bank by path and the node named by
// the dialog's own constant is inspected. The audio manager has to exist before the bank manager
// is asked for.
TEST_F(BuiltPanels, ThePicturesAndTheDialogSoundAreInThePack)
{
    for (const char* name : {"ArrowLeft", "ArrowRight", "Tab", "Window", "DialogBackground", "SpeakerPortrait"}) {
        const std::string path = std::string("Textures/GUI/Panels/") + name + ".tex";
        EXPECT_TRUE(GetFileSystem()->IsInPack(path.c_str())) << path;
    }

    ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
    Audio::CSoundBankManager* banks = GetSoundBankManager();
    ASSERT_NE(banks, nullptr);
    const std::int32_t handle = banks->Acquire("SoundBanks/Menu/Dialog.def");
    ASSERT_NE(handle, -1);
    const Audio::CSoundBank* bank = banks->GetResource(handle);
    ASSERT_NE(bank, nullptr);
    const Audio::SSoundBankNode* open = bank->FindNode(GUI::CDialog::kOpenSound);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->localPlayerSound);
    ASSERT_EQ(open->variants.size(), 1u);
    EXPECT_NE(open->variants[0].sound, -1);
    // The handle goes back while its bank manager still exists, so nothing reads the bank or the
    // node after this point.
    banks->Release(handle);
    DestroyAudioManager();
}
