// The shipped message boxes answered without a mouse, over the build tree's
// data root and the input manager on injected devices (its pad watcher is a
// thread): the pad's A and Return answer OK, the pad's B answers Cancel, and
// only from the active pad and only on a button the box shows.

#include "audio/AudioManager.h"
#include "core/input/InputNames.h"
#include "engine/device/Rasterizer.h"
#include "gui/GUIManager.h"
#include "gui/MsgBox.h"
#include "tests/core/input/InputTestSupport.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/gui/GUITestUtil.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <vector>

using namespace GUI;

namespace {

class COpener : public IMsgBoxOpener {
public:
    void OnMsgBoxResult(CMsgBox*, std::int32_t result) override { results.push_back(result); }
    std::vector<std::int32_t> results;
};

class MsgBoxBuiltContentPad : public ContentTest::CDataRootTest {
protected:
    void SetUp() override
    {
        CDataRootTest::SetUp();
        SetInputDevices(&devices);
        ASSERT_TRUE(CreateInputManager());
        input = GetInputManager();
        input->SetActivePad(1);
        Platform::Gfx::SetSystemFactory(TexturesTest::MakeRecordingSystem);
        ASSERT_TRUE(Engine::CreateRasterizer());
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = ::SDisplayMode(1280, 720, 11);
        ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        manager.Shutdown();
        DestroyAudioManager();
        Engine::DestroyRasterizer();
        Platform::Gfx::SetSystemFactory(nullptr);
        DestroyInputManager();
        SetInputDevices(nullptr);
        CDataRootTest::TearDown();
    }
    CMsgBox* Open(int layout, std::uint32_t flags)
    {
        CMsgBox* box = manager.OpenMsgBox(layout, &opener, "", false, flags, 0, 0.0f);
        if (!box)
            return nullptr;
        manager.Update(0.0f);
        box->Show();
        return box;
    }
    bool Send(std::int32_t kind, std::int32_t code, std::int32_t pad)
    {
        return manager.HandleInput(GUITest::MakeEvent(kind, code, pad));
    }

    TestSupport::CHeadlessWindow window;
    CFakeInputDevices devices;
    CInputManager* input = nullptr;
    CGUIManager manager;
    COpener opener;
};

struct SAnswer {
    const char* name;
    std::int32_t kind;
    const char* code; // pad button or key name
    std::int32_t activePad;
    std::int32_t result;
};

std::int32_t CodeOf(const SAnswer& answer)
{
    return answer.kind == EV_KEY_PRESSED ? KeyFromName(answer.code) : GamepadButtonFromName(answer.code);
}

const SAnswer kAnswers[] = {
    // Not the first pad, so an answer taken from the wrong pad shows.
    {"pad A", EV_GAMEPAD_BUTTON_PRESSED, "BUTTON_A", 1, 1},
    {"pad B", EV_GAMEPAD_BUTTON_PRESSED, "BUTTON_B", 1, 0},
    {"pad A of the last pad", EV_GAMEPAD_BUTTON_PRESSED, "BUTTON_A", 3, 1},
    // The keyboard's events come as pad 0's.
    {"Return", EV_KEY_PRESSED, "KEY_RETURN", 0, 1},
};

} // namespace

TEST_F(MsgBoxBuiltContentPad, EveryLayoutIsAnsweredByThePadAndReturn)
{
    for (int layout = 0; layout < CGUIManager::kMsgBoxLayoutCount; ++layout) {
        for (const SAnswer& answer : kAnswers) {
            SCOPED_TRACE(std::string(CGUIManager::kMsgBoxLayouts[layout]) + ", " + answer.name);
            opener.results.clear();
            CMsgBox* box = Open(layout, MSGBOX_OK | MSGBOX_CANCEL);
            ASSERT_NE(box, nullptr);
            input->SetActivePad(answer.activePad);
            ASSERT_EQ(input->GetActivePad(), answer.activePad);
            if (answer.kind == EV_GAMEPAD_BUTTON_PRESSED) {
                // Another pad's press leaves the box waiting.
                Send(answer.kind, CodeOf(answer), answer.activePad == 0 ? 1 : 0);
                EXPECT_TRUE(opener.results.empty());
                EXPECT_TRUE(box->IsShown());
            }
            EXPECT_TRUE(Send(answer.kind, CodeOf(answer), answer.activePad));
            EXPECT_EQ(opener.results, (std::vector<std::int32_t>{answer.result}));
            EXPECT_FALSE(box->IsShown());
            manager.CloseMsgBox(box);
            manager.Update(0.0f);
        }
    }
}

TEST_F(MsgBoxBuiltContentPad, AButtonTheBoxHidesDoesNotAnswer)
{
    const std::int32_t padA = GamepadButtonFromName("BUTTON_A");
    const std::int32_t padB = GamepadButtonFromName("BUTTON_B");
    for (int layout = 0; layout < CGUIManager::kMsgBoxLayoutCount; ++layout) {
        SCOPED_TRACE(CGUIManager::kMsgBoxLayouts[layout]);
        opener.results.clear();
        input->SetActivePad(1);
        const std::int32_t active = input->GetActivePad();
        // OK only: B has no Cancel to press; A still answers.
        CMsgBox* box = Open(layout, MSGBOX_OK);
        ASSERT_NE(box, nullptr);
        Send(EV_GAMEPAD_BUTTON_PRESSED, padB, active);
        EXPECT_TRUE(opener.results.empty());
        EXPECT_TRUE(Send(EV_GAMEPAD_BUTTON_PRESSED, padA, active));
        EXPECT_EQ(opener.results, (std::vector<std::int32_t>{1}));
        manager.CloseMsgBox(box);
        manager.Update(0.0f);

        // A waiting box without buttons takes neither A nor Return.
        opener.results.clear();
        input->SetActivePad(0);
        box = Open(layout, MSGBOX_SPINNING);
        ASSERT_NE(box, nullptr);
        Send(EV_GAMEPAD_BUTTON_PRESSED, padA, 0);
        Send(EV_KEY_PRESSED, KeyFromName("KEY_RETURN"), 0);
        EXPECT_TRUE(opener.results.empty());
        EXPECT_TRUE(box->IsShown());
        manager.CloseMsgBox(box);
        manager.Update(0.0f);
    }
}
