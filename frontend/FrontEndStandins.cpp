/*
 * Runs a mode that draws nothing: Load creates the states its id owns, Init enters the first of
 * them, and Update finishes a fade-out in a single step. SetFade only records the request, which
 * the next Update carries out.
 */
#include "frontend/FrontEndStandins.h"

#include "net/Client.h"

void CStandinFrontEndMode::GetOwnedStates(std::int32_t& first, std::int32_t& last) const
{
    first = last = 0;
    if (id == MODE_MAIN) {
        first = STATE_PLAYING;
        last = STATE_IN_GAME_MENU;
    }
}

bool CStandinFrontEndMode::Load()
{
    std::int32_t first = 0;
    std::int32_t last = 0;
    GetOwnedStates(first, last);
    bool loaded = true;
    // A zero first means no owned states, so the load succeeds with nothing made. CreateState
    // stands before the && so that one failure does not skip the later states.
    for (std::int32_t state = first; first != 0 && state <= last; ++state)
        loaded = CreateState(state) && loaded;
    return loaded;
}

bool CStandinFrontEndMode::Init()
{
    const bool ready = IGameMode::Init();
    std::int32_t first = 0;
    std::int32_t last = 0;
    GetOwnedStates(first, last);
    if (first != 0)
        ChangeState(first);
    return ready;
}

void CStandinFrontEndMode::SetFade(std::int32_t kind)
{
    fade = kind;
    fadeOutDone = kind == kFadeOut;
}

void CStandinFrontEndMode::Update(float dt)
{
    IMainGameMode::Update(dt);
    if (!fadeOutDone)
        return;
    // Nothing is drawn: the fade-out is over as soon as it starts.
    fadeOutDone = false;
    fade = kFadeHoldBlack;
    // Taken and cleared before Disconnect, so one request acts once.
    const std::int32_t action = afterFade;
    afterFade = kAfterFadeNothing;
    if (action == kAfterFadeDisconnect && GetClient())
        GetClient()->Disconnect();
}
