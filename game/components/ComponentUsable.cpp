#include "game/components/ComponentUsable.h"

void CComponentUsable::ApplyUse(const CHandle<CEntity>& newUser, std::uint8_t value)
{
    user = newUser;
    useValue = value;
}

void CComponentUsable::Deinit()
{
    user.Reset();
    IComponent::Deinit();
}
