#pragma once
// What the front end gives the client at start-up: its mode factory, the
// client's own console, the player profile with its synchroniser, and, until
// their screens land, the client's recording stand-ins for the rest (client
// world services, loading screen, challenge window).

#include "game/session/ProfileSync.h"
#include "net/ClientStandins.h"

#include <memory>
#include <optional>

class CClient;

class CFrontEndClientServices final : public CStandinClientServices {
public:
    CFrontEndClientServices() = default;

    std::unique_ptr<IGameMode> CreateGameMode(std::int32_t id, CClient& client) override;
    std::unique_ptr<IClientConsole> CreateConsole(CClient& client) override;

    // The global player profile; without one (tools, tests) the stand-in's
    // record serves.
    bool InitProfileSync(CClientWorld& world) override;
    void UpdateProfileSync(float dt) override;
    void OnProfileUpdate(const CSnapshot& snapshot) override;
    void OnOnlineCommand(std::uint16_t commandId, const std::uint8_t* payload, std::size_t size) override;
    void ReleaseProfileSync() override;
    void RequestProfileLoad() override;
    bool IsProfileLoadDone() const override;
    const SProfileData& GetProfile() const override;
    SProfileData& GetProfileData() override;
    void RequestProfileSave() override;
    void SetProfileGold(std::uint32_t gold) override;
    void SetProfileMedals(std::uint32_t medals) override;

    // Each client step: the input manager's pass, which delivers the keys,
    // pads and posted logic events to the mode and the GUI.
    void UpdateInput(float dt) override;

private:
    std::optional<CProfileSync> profileSync;
};

// Installs the state factory and hands the client the front end's services
// (the client keeps them). Before the client's Init.
void InstallFrontEnd(CClient& client);
