/*
 * Stands up the rasterizer, text table, audio and GUI managers, then runs a real CMainMenuState in
 * a small mode whose other states are blank. SetUp installs MakeState as the state factory before
 * Open loads that mode, and TearDown puts the earlier factory back. Tests drive the menu through
 * mode and read outcomes from mode and client.
 */
#pragma once
// The main menu on its shipped layout: the built packs, a recording
// rasterizer, the text table, the audio and the GUI manager, and a menu mode
// whose other screens are stand-ins.

#include "audio/AudioManager.h"
#include "core/TextTable.h"
#include "engine/device/Rasterizer.h"
#include "frontend/screens/MainMenuState.h"
#include "gui/GUIManager.h"
#include "net/Client.h"
#include "net/ClientStandins.h"
#include "net/StartRequests.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/support/BlankGameModeState.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace MainMenuTest {

inline std::unique_ptr<IGameModeState> MakeState(std::int32_t id, IGameMode& mode)
{
    if (id == STATE_MAIN_MENU)
        return std::make_unique<CMainMenuState>(&mode);
    // An id outside the range yields null instead of a blank state.
    if (id < kFirstStateId || id > kLastStateId)
        return nullptr;
    return std::make_unique<TestSupport::CBlankGameModeState>(&mode, id);
}

// A mode that owns the menus' screens and nothing else.
class CScreensMode final : public IGameMode {
public:
    using IGameMode::IGameMode;
    // Shutdown runs here because virtual calls made from the base destructor would no longer reach
    // this class's overrides.
    ~CScreensMode() override { Shutdown(); }
    bool Load() override
    {
        bool loaded = true;
        // CreateState stands left of the &&, so one failure doesn't short-circuit the rest: each
        // id is still tried and the result stays false.
        for (std::int32_t id = STATE_MAIN_MENU; id <= STATE_LIBRARY; ++id)
            loaded = CreateState(id) && loaded;
        return loaded;
    }
    std::int32_t GetModeId() const override { return MODE_MENU; }
};

class CMainMenuFixture : public ContentTest::CDataRootTest {
protected:
    void SetUp() override
    {
        CDataRootTest::SetUp();
        Platform::Gfx::SetSystemFactory(TexturesTest::MakeRecordingSystem);
        ASSERT_TRUE(Engine::CreateRasterizer());
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = ::SDisplayMode(1280, 720, 11);
        ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
        ASSERT_TRUE(CreateTextTable());
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        ASSERT_TRUE(CreateGUIManager());
        previousFactory = GetGameModeStateFactory();
        SetGameModeStateFactory(&MakeState);
        ResetStartRequests();
    }
    void TearDown() override
    {
        // The mode was given the client's address and loaded with the managers up, so it goes
        // before them.
        mode.reset();
        // The address is static and would otherwise carry over into the next test.
        CMainMenuState::SetNewsUrl(nullptr);
        ResetStartRequests();
        SetGameModeStateFactory(previousFactory);
        client.Shutdown();
        DestroyGUIManager();
        DestroyAudioManager();
        DestroyTextTable();
        Engine::DestroyRasterizer();
        Platform::Gfx::SetSystemFactory(nullptr);
        CDataRootTest::TearDown();
    }
    // Loads the screens and opens the main menu.
    CMainMenuState* Open()
    {
        mode = std::make_unique<CScreensMode>(&client);
        if (!mode->Load())
            return nullptr;
        mode->ChangeState(STATE_MAIN_MENU);
        // A failed load and a state of another type both come back as null, so callers need one
        // check.
        return dynamic_cast<CMainMenuState*>(mode->GetState(STATE_MAIN_MENU));
    }
    std::int32_t Current() const
    {
        return mode && mode->GetCurrentState() ? mode->GetCurrentState()->GetStateId() : STATE_NONE;
    }

    TestSupport::CHeadlessWindow window;
    // Declared before client, which keeps its address, and so destroyed after it.
    CStandinClientServices services;
    CClient client{nullptr, &services};
    std::unique_ptr<CScreensMode> mode;
    FGameModeStateFactory previousFactory = nullptr;
};

} // namespace MainMenuTest
