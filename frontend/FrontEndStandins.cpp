#include "frontend/FrontEndStandins.h"

#include "net/Client.h"

void CStandinFrontEndMode::GetOwnedStates(std::int32_t& first, std::int32_t& last) const
{
    first = last = 0;
    if (id == MODE_MENU) {
        first = STATE_MAIN_MENU;
        last = STATE_LIBRARY;
    }
}

bool CStandinFrontEndMode::Load()
{
    std::int32_t first = 0;
    std::int32_t last = 0;
    GetOwnedStates(first, last);
    bool loaded = true;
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

void CStandinFrontEndMode::Update(float dt)
{
    // The menus read the save file again each time they come.
    if (id == MODE_MENU && !profileLoadAsked && GetClient()) {
        profileLoadAsked = true;
        GetClient()->GetServices().RequestProfileLoad();
    }
    IGameMode::Update(dt);
}
