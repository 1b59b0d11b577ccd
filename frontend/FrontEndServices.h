#pragma once
// What the front end gives the client at start-up: its mode factory, the
// client's own console, and, until their screens land, the client's
// recording stand-ins for the rest (client world services, loading screen,
// profile, challenge window).

#include "net/ClientStandins.h"

#include <memory>

class CClient;

class CFrontEndClientServices final : public CStandinClientServices {
public:
    CFrontEndClientServices() = default;

    std::unique_ptr<IGameMode> CreateGameMode(std::int32_t id, CClient& client) override;
    std::unique_ptr<IClientConsole> CreateConsole(CClient& client) override;
    // Each client step: the input manager's pass, which delivers the keys,
    // pads and posted logic events to the mode and the GUI.
    void UpdateInput(float dt) override;
};

// Installs the state factory and hands the client the front end's services
// (the client keeps them). Before the client's Init.
void InstallFrontEnd(CClient& client);
