#include "game/components/ComponentUsable.h"

void CComponentUsable::SetUser(const CHandle<CEntity>& newUser, std::uint8_t allPlayers)
{
    user = newUser;
    forAllPlayers = allPlayers;
}

bool CComponentUsable::Init()
{
    // Takes down an earlier use: a second Init starts without a user.
    const bool ok = IComponent::Init();
    SetInitialised(ok);
    return ok;
}

void CComponentUsable::Deinit()
{
    user.Reset();
    IComponent::Deinit();
}
