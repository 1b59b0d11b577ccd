/*
 * Keeps the pause bits and the send limit on the client and passes them to a local server that is
 * ready; otherwise a change is only stored.
 */
#include "net/ClientPauseFlags.h"

#include "net/ClientServices.h"

void CClientPauseFlags::Post(IClientServices& services) const
{
    if (services.IsLocalServerReady())
        services.PostLocalServerEvent(kServerEventPauseFlags, flags);
}

void CClientPauseFlags::SetMenu(IClientServices& services)
{
    // The whole mask is posted: with kOverlay already set, the server receives 3.
    flags |= kMenu;
    Post(services);
}

void CClientPauseFlags::ClearAll(IClientServices& services)
{
    flags = 0;
    Post(services);
}

void CClientPauseFlags::SetSendLimit(IClientServices& services, std::uint32_t kilobytesPerSecond)
{
    sendLimit = kilobytesPerSecond;
    if (services.IsLocalServerReady())
        services.PostLocalServerEvent(kServerEventSendLimit, kilobytesPerSecond);
}
