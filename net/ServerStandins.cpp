#include "net/ServerStandins.h"

void CServerGameLinksStandin::SetPlayerInput(std::uint8_t slot, const SPlayerInput& input)
{
    if (slot < inputs.size())
        inputs[slot] = input;
}

SPlayerInput CServerGameLinksStandin::GetLastInput(std::uint8_t slot) const
{
    return slot < inputs.size() ? inputs[slot] : SPlayerInput();
}
