#pragma once
// The game started inside the test process through the entry point's own
// session steps, on the built content, in a fresh save folder, so that a
// test can act between a frame's update and its render and read the back
// buffer before the frame is presented. Header only: the folder's test
// programs are made of its *Test.cpp files.

#include "app/GameSession.h"
#include "app/MainApp.h"
#include "engine/device/Rasterizer.h"
#include "game/runmap/DungeonMasterClient.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "platform/MessageBox.h"
#include "platform/gfx/GfxDevice.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/support/GlDevice.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace ContentTest {

class CGameHarness {
public:
    // The save folder is a fresh one under scratch, holding configPC as its
    // ConfigPC.cfg when that is not empty; the data root is the build tree.
    CGameHarness(const std::filesystem::path& scratch, const std::string& configPC);
    ~CGameHarness();
    CGameHarness(const CGameHarness&) = delete;
    CGameHarness& operator=(const CGameHarness&) = delete;

    // Empty when the start succeeded, else the step that failed.
    const std::string& GetFailure() const { return failure; }

    // One frame with the given time step: the update, beforeRender (queue
    // debug drawing or place the camera here), the application's render in
    // its scene and the present. With image set, the back buffer is read just
    // before the present.
    bool RunFrame(float seconds, TestSupport::SImage* image = nullptr, const std::function<void()>& beforeRender = {});

private:
    std::filesystem::path previousFolder;
    std::string previousHome;
    bool hadHome = false;
    CGameSession session;
    std::string failure;
};

inline CGameHarness::CGameHarness(const std::filesystem::path& scratch, const std::string& configPC)
{
    Platform::SetMessageBoxHeadless(true);
    // The game finds its save folder through XDG_DATA_HOME and enters its
    // data root as the working folder; the destructor puts both back.
    if (const char* home = std::getenv("XDG_DATA_HOME")) {
        hadHome = true;
        previousHome = home;
    }
    const std::filesystem::path home = scratch / "home";
    std::filesystem::create_directories(home / "Quarnel/Full Juvo Tavorak");
    if (!configPC.empty())
        WriteFile(home / "Quarnel/Full Juvo Tavorak/ConfigPC.cfg", configPC);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    std::error_code error;
    previousFolder = std::filesystem::current_path(error);

    const char* argv[] = {"fjt", "+data_root", FJT_BINARY_DIR};
    if (!session.Start(3, argv))
        failure = session.GetFailedStep() ? session.GetFailedStep() : "an unknown step";
}

inline CGameHarness::~CGameHarness()
{
    session.Stop();
    std::error_code error;
    if (!previousFolder.empty())
        std::filesystem::current_path(previousFolder, error);
    if (hadHome)
        setenv("XDG_DATA_HOME", previousHome.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

inline bool CGameHarness::RunFrame(float seconds, TestSupport::SImage* image, const std::function<void()>& beforeRender)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    if (!failure.empty() || !rasterizer || !session.IsRunning())
        return false;
    session.PumpMessages();
    const bool keepRunning = session.Update(seconds) == CMainApp::kKeepRunning;
    if (beforeRender)
        beforeRender();
    session.Render();
    bool read = true;
    if (image) {
        read = TestSupport::ReadBackBuffer(*rasterizer->GetDevice(), rasterizer->GetBackBufferWidth(),
                                           rasterizer->GetBackBufferHeight(), *image);
    }
    session.Present();
    return keepRunning && read;
}

// A local run from its run map into a level, as its player would: the first
// open plain-level node (no vendor, god or challenge) is chosen and entered
// once the party stands on it, asked again every second until the client is
// in the level. True when it got there within the frames; afterFrame, when
// given, runs after each frame.
inline bool PlayIntoALevel(CGameHarness& game, float seconds, int frames,
                           const std::function<void()>& afterFrame = {})
{
    std::int32_t chosen = -1;
    for (int frame = 0; frame < frames; ++frame) {
        CClient* client = GetMainApp().GetClient();
        if (client && client->GetClientState() == CLIENT_STATE_LEVEL)
            return true;
        CClientWorld* world = client ? client->GetClientWorld() : nullptr;
        const CDungeonMasterClient* map =
            world && client->GetClientState() == CLIENT_STATE_RUN_MAP ? world->GetDungeonMasterClient() : nullptr;
        if (map && frame % 30 == 0) {
            for (std::uint32_t i = 0; chosen < 0 && i < map->GetNodeCount(); ++i) {
                const SRunMapNode* node = map->GetNode(i);
                if (node && !node->locked && node->open && !node->done && !node->IsSpecialStop())
                    chosen = static_cast<std::int32_t>(i);
            }
            if (chosen >= 0) {
                client->SendMapNodeChoice(static_cast<std::uint8_t>(chosen));
                client->SendGoToMapNode(static_cast<std::uint8_t>(chosen));
            }
        }
        if (!game.RunFrame(seconds))
            return false;
        if (afterFrame)
            afterFrame();
    }
    CClient* client = GetMainApp().GetClient();
    return client && client->GetClientState() == CLIENT_STATE_LEVEL;
}

} // namespace ContentTest
