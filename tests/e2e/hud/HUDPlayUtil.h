#pragma once
// What the HUD's end-to-end tests share: the small window they play in, and
// the running game's client world and local player, through the harness.

#include "app/MainApp.h"
#include "app/VirtualInput.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "gui/Control.h"
#include "net/Client.h"
#include "tests/e2e/content/GameHarness.h"
#include "tests/support/Files.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace HUDPlay {

inline const char* const kWindowed = "*FULLSCREEN 0\n*WIDTH 640\n*HEIGHT 360\n*VSYNC 0\n";
inline constexpr float kFrameSeconds = 1.0f / 30.0f;

inline CClientWorld* World()
{
    CClient* client = GetMainApp().GetClient();
    return client ? client->GetClientWorld() : nullptr;
}

inline CClientEntity* LocalPlayer()
{
    CClientWorld* world = World();
    return world ? world->GetLocalPlayerEntity() : nullptr;
}

// A left click in the middle of a control, made as a hand on the mouse makes
// it: the cursor first, then the press and the release, with frames(count)
// running the game between them; false when a frame fails.
inline bool ClickCentre(GUI::CControl& control, const std::function<bool(int)>& frames)
{
    const CVector2 corner = control.GetAbsolutePosition();
    const CVector2 scale = control.GetAbsoluteScale();
    const auto x = static_cast<std::int32_t>(corner.x + control.GetSize().x * scale.x / 2.0f);
    const auto y = static_cast<std::int32_t>(corner.y + control.GetSize().y * scale.y / 2.0f);
    VirtualInput::PushMouseMove(x, y);
    if (!frames(3))
        return false;
    VirtualInput::PushMouseButton(x, y, SDL_BUTTON_LEFT, true);
    if (!frames(3))
        return false;
    VirtualInput::PushMouseButton(x, y, SDL_BUTTON_LEFT, false);
    return true;
}

// Frames until done holds (true), or the frames run out or one fails (false).
// The local server steps on the wall clock while these frames step by
// kFrameSeconds each, however long they take: frames that outrun it would
// give up before it answers, so a wait also lasts its frames' time on the
// wall clock.
inline bool RunUntil(ContentTest::CGameHarness& game, int frames, const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(frames * kFrameSeconds);
    for (int frame = 0; frame < frames || std::chrono::steady_clock::now() < until; ++frame) {
        if (!game.RunFrame(kFrameSeconds))
            return false;
        if (done())
            return true;
    }
    return false;
}

// The game in the small window, started in the main mode with its own local
// server and played from its run map into a level (afterFrame, when given,
// runs after each frame on the way); null, with the failure added, when it
// did not get there.
inline std::unique_ptr<ContentTest::CGameHarness> PlayIntoALevelOfTheMainMode(const std::filesystem::path& scratch,
                                                                               const std::function<void()>& afterFrame = {})
{
    TestSupport::WriteFile(scratch / "home/Quarnel/Full Juvo Tavorak/Config.cfg",
                           "*DEFAULT_GAME_MODE \"MAIN\"\n*CREATE_SERVER 1\n*CREATE_CLIENT 1\n");
    auto game = std::make_unique<ContentTest::CGameHarness>(scratch, kWindowed);
    if (!game->GetFailure().empty()) {
        ADD_FAILURE() << "the game did not start: " << game->GetFailure();
        return nullptr;
    }
    if (!ContentTest::PlayIntoALevel(*game, kFrameSeconds, 1500, afterFrame)) {
        ADD_FAILURE() << "the run never left its map for a level";
        return nullptr;
    }
    return game;
}

} // namespace HUDPlay
