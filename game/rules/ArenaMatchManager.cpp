#include "game/rules/ArenaMatchManager.h"

#include "game/session/GameSettings.h"

void CArenaMatchManager::OnFlagEvent(const SWorldEvent& event)
{
    // The capture's parameter is the carrier's slot; AddScore drops a bad one.
    if (GetGameMode() == GAME_MODE_CTF && event.type == WORLD_EVENT_CTF_CAPTURED) {
        AddScore(MATCH_SCORE_CAPTURES, event.param, 1);
        AddScore(MATCH_SCORE_POINTS, event.param, kCapturePoints);
    }
}
