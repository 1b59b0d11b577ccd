/*
 * Turns numeric ids into new front-end objects: one function picks the mode for a mode id, the
 * other the state for a state id. Both pass ownership to the caller and remember nothing between
 * calls. A mode is built on the client it works for, a state on the mode it belongs to.
 */
#include "frontend/GameModeFactory.h"

#include "frontend/modes/IntroGameMode.h"
#include "frontend/modes/MainGameMode.h"
#include "frontend/modes/MenuGameMode.h"
#include "frontend/modes/TestGameMode.h"
#include "frontend/screens/CreditsState.h"
#include "frontend/screens/CustomizePlayerState.h"
#include "frontend/screens/DeathMatchMenu.h"
#include "frontend/screens/InGameMenu.h"
#include "frontend/screens/LibraryState.h"
#include "frontend/screens/MainMenuState.h"
#include "frontend/screens/MainVeveState.h"
#include "frontend/screens/OptionsMenu.h"
#include "frontend/screens/StoryNewGameState.h"

std::unique_ptr<IGameMode> CreateFrontEndGameMode(std::int32_t id, CClient& client)
{
    switch (id) {
    case MODE_INTRO:
        return std::make_unique<CIntroGameMode>(&client);
    case MODE_MENU:
        return std::make_unique<CMenuGameMode>(&client);
    case MODE_MAIN:
        return std::make_unique<CMainGameMode>(&client);
    case MODE_TEST:
        return std::make_unique<CTestGameMode>(&client);
    // An unknown mode id gives null rather than an error, so the caller has to check the result.
    default:
        return nullptr;
    }
}

std::unique_ptr<IGameModeState> CreateFrontEndState(std::int32_t id, IGameMode& mode)
{
    // Tested ahead of the range check, so this state is made wherever its id lies relative to the
    // two bounds.
    if (id == STATE_MAIN_MENU)
        return std::make_unique<CMainMenuState>(&mode);
    if (id < kFirstStateId || id > kLastStateId)
        return nullptr;
    if (id == STATE_DEATH_MATCH_MENU)
        return std::make_unique<CDeathMatchMenuState>(&mode);
    if (id == STATE_CUSTOMIZE_PLAYER)
        return std::make_unique<CCustomizePlayerState>(&mode);
    if (id == STATE_MAIN_VEVE)
        return std::make_unique<CMainVeveState>(&mode);
    if (id == STATE_LIBRARY)
        return std::make_unique<CLibraryState>(&mode);
    if (id == STATE_OPTIONS)
        return std::make_unique<COptionsState>(&mode);
    if (id == STATE_PLAYING)
        return std::make_unique<CPlayingState>(&mode);
    if (id == STATE_IN_GAME_MENU)
        return std::make_unique<CInGameMenuState>(&mode);
    if (id == STATE_STORY_NEW_GAME)
        return std::make_unique<CStoryNewGameState>(&mode);
    if (id == STATE_CREDITS)
        return std::make_unique<CCreditsState>(&mode);
    // An id can be in range and still have no class here, so passing the range check does not
    // promise a state.
    return nullptr;
}
