#include "game/components/ComponentUsable.h"

void CComponentUsable::SetUser(const CHandle<CEntity>& newUser, std::uint8_t allPlayers)
{
    user = newUser;
    forAllPlayers = allPlayers;
}

void CComponentUsable::Deinit()
{
    user.Reset();
    IComponent::Deinit();
}
